#pragma once

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/render/q7_repaint_request_if.h"
#include "core_engine/render/q7_styled_view.h"
#include "core_engine/render/q7_view_2d.h"
#include "core_engine/styles/q7_colour.h"

#include <memory>
#include <optional>
#include <vector>

namespace Q7_NS {

/// A scroll of the buffer's picture: how far it moved and the rectangles it left to draw,
/// both in device units (y up).
struct BufferScroll {
    PWPosition moved;
    std::vector<PWBounds> exposed;
};

/// The buffer operations of an on-screen view: an off-screen buffer keeps the drawing of the
/// model; the screen is refreshed from it whole or inside dirty rectangles, kept in three
/// lists (model changes, this pass's overlays, the last pass's overlays) in device units.
class ScreenBuffer_IF {
public:
    virtual ~ScreenBuffer_IF() = default;

    /// Fills the drawing target with the background colour at full opacity.
    virtual void clearBuffer() = 0;
    virtual void setBackgroundColour(const ColourVal& colour) = 0;
    virtual const ColourVal& getBackgroundColour() const = 0;
    /// Repaint requests: the whole view, or each region of a list in order.
    virtual void invalidateView() = 0;
    virtual void invalidateModelRegions() = 0;
    virtual void invalidateOverlayRegions() = 0;
    virtual void invalidatePreviousOverlayRegions() = 0;
    /// One request for the union of every valid region of the three lists; the empty
    /// rectangle at the origin when there is none.
    virtual void invalidateDirtyRegionUnion() = 0;
    /// Copies the buffer to the window, whole or inside the regions of one or all lists.
    virtual void updateScreenFromBuffer() = 0;
    virtual void updateScreenFromModelRegions() = 0;
    virtual void updateScreenFromOverlayRegions() = 0;
    virtual void updateScreenFromPreviousOverlayRegions() = 0;
    virtual void updateScreenFromAllRegions() = 0;
    virtual bool hasDirtyRegions() const = 0;
    virtual void clearModelRegions() = 0;
    virtual void clearOverlayRegions() = 0;
    virtual void clearPreviousOverlayRegions() = 0;
    /// Moves the overlay regions, in order, to the end of the previous overlay regions.
    virtual void retireOverlayRegions() = 0;
    /// Moves the buffer's picture by a device offset (y up) rounded to whole buffer pixels, so
    /// that only what comes into view needs drawing. Nothing, when there is no complete
    /// picture, the offset is not whole pixels or nothing of the picture would stay in view.
    virtual std::optional<BufferScroll> scrollBuffer(const PWPosition& deviceOffset) = 0;
    /// After scrollBuffer moved the picture by `deviceOffset` (its `moved`): the window's picture
    /// is moved alike, with the regions of the three lists (what they mark moved along with
    /// it). False, with nothing moved, when the window cannot follow.
    virtual bool scrollDisplay(const PWPosition& deviceOffset) = 0;
    /// While buffered, drawing goes into the buffer; otherwise straight into the window.
    virtual void setBuffered(bool buffered) = 0;
    virtual bool isBuffered() const = 0;
    /// Records world bounds as a device rectangle (at least 1 unit wide and high, then 1 unit
    /// larger on every side) at the end of the list.
    virtual void addModelRegion(const PWBounds& worldBounds) = 0;
    virtual void addOverlayRegion(const PWBounds& worldBounds) = 0;
};

/// The styled view of one on-screen view, with its buffer operations.
class ScreenView_IF : public virtual StyledView_IF, public ScreenBuffer_IF {
public:
    ~ScreenView_IF() override = default;
};

/// The device rectangle recorded for world bounds: the corners mapped by the view into
/// canvas millimetres, then into device units; a width or height below one unit widened by
/// one unit each way; then one unit more on every side.
PWBounds dirtyDeviceRectangle(const PWView_IF& view, const PWBounds& worldBounds, double unitsPerMillimetreX,
                              double unitsPerMillimetreY);
/// The union of every valid region of the lists; (0, 0, 0 x 0) when there is none.
PWBounds dirtyRegionUnion(const std::vector<const std::vector<PWBounds>*>& lists);
/// Each region moved by the offset.
void moveRegions(std::vector<PWBounds>& regions, const PWPosition& by);
/// One repaint request per region, in order; nothing without a requester.
void requestRepaint(RepaintRequest_IF* repaint, const std::vector<PWBounds>& regions);

/// The screen view over a screen-buffer render context. It is the StyledView of a View2D
/// over the canvas, and keeps its dirty regions, background and buffering in the render
/// context, which also copies the buffer to the window. RenderContext provides
/// modelRegions(), overlayRegions(), previousOverlayRegions(), backgroundColour(),
/// isBuffered(), setBuffered(bool), state() (the units per millimetre), clearBuffer(),
/// updateScreenFromBuffer(), updateScreenFromBufferDirtyRegionCache(regions) and
/// scrollBuffer(deviceOffset).
template <class RenderContext>
class ScreenView : public StyledView, public ScreenView_IF {
public:
    /// Owns the canvas (through its View2D) and the buffer context (Q7ProgramError when null),
    /// which the canvas draws into. `repaint` (not owned, may be null) receives the
    /// invalidations.
    ScreenView(std::unique_ptr<Canvas_IF> canvas, std::unique_ptr<RenderContext> buffer,
               RepaintRequest_IF* repaint)
        : StyledView(std::make_unique<View2D>(std::move(canvas))), m_buffer(std::move(buffer)), m_repaint(repaint)
    {
        if (!m_buffer)
            throw Q7ProgramError("ScreenView", "ScreenView()", "illegal state - no screen buffer");
    }
    // The buffer context is destroyed first, then the view with the canvas.
    ~ScreenView() override = default;

    RenderContext& renderContext() { return *m_buffer; }

    void clearBuffer() override { m_buffer->clearBuffer(); }
    void setBackgroundColour(const ColourVal& colour) override { m_buffer->backgroundColour() = colour; }
    const ColourVal& getBackgroundColour() const override { return m_buffer->backgroundColour(); }
    void invalidateView() override
    {
        if (m_repaint)
            m_repaint->setNeedsDisplay();
    }
    void invalidateModelRegions() override { requestRepaint(m_repaint, m_buffer->modelRegions()); }
    void invalidateOverlayRegions() override { requestRepaint(m_repaint, m_buffer->overlayRegions()); }
    void invalidatePreviousOverlayRegions() override
    {
        requestRepaint(m_repaint, m_buffer->previousOverlayRegions());
    }
    void invalidateDirtyRegionUnion() override
    {
        if (m_repaint)
            m_repaint->setNeedsDisplayInRect(dirtyRegionUnion(allLists()));
    }
    void updateScreenFromBuffer() override { m_buffer->updateScreenFromBuffer(); }
    void updateScreenFromModelRegions() override
    {
        m_buffer->updateScreenFromBufferDirtyRegionCache(m_buffer->modelRegions());
    }
    void updateScreenFromOverlayRegions() override
    {
        m_buffer->updateScreenFromBufferDirtyRegionCache(m_buffer->overlayRegions());
    }
    void updateScreenFromPreviousOverlayRegions() override
    {
        m_buffer->updateScreenFromBufferDirtyRegionCache(m_buffer->previousOverlayRegions());
    }
    void updateScreenFromAllRegions() override
    {
        updateScreenFromModelRegions();
        updateScreenFromOverlayRegions();
        updateScreenFromPreviousOverlayRegions();
    }
    bool hasDirtyRegions() const override
    {
        return !m_buffer->modelRegions().empty() || !m_buffer->overlayRegions().empty() ||
               !m_buffer->previousOverlayRegions().empty();
    }
    void clearModelRegions() override { m_buffer->modelRegions().clear(); }
    void clearOverlayRegions() override { m_buffer->overlayRegions().clear(); }
    void clearPreviousOverlayRegions() override { m_buffer->previousOverlayRegions().clear(); }
    void retireOverlayRegions() override
    {
        std::vector<PWBounds>& overlays = m_buffer->overlayRegions();
        std::vector<PWBounds>& previous = m_buffer->previousOverlayRegions();
        previous.insert(previous.end(), overlays.begin(), overlays.end());
        overlays.clear();
    }
    std::optional<BufferScroll> scrollBuffer(const PWPosition& deviceOffset) override
    {
        return m_buffer->scrollBuffer(deviceOffset);
    }
    bool scrollDisplay(const PWPosition& deviceOffset) override
    {
        if (!m_repaint || !m_repaint->scrollDisplay(deviceOffset))
            return false;
        for (std::vector<PWBounds>* list :
             {&m_buffer->modelRegions(), &m_buffer->overlayRegions(), &m_buffer->previousOverlayRegions()})
            moveRegions(*list, deviceOffset);
        return true;
    }
    void setBuffered(bool buffered) override { m_buffer->setBuffered(buffered); }
    bool isBuffered() const override { return m_buffer->isBuffered(); }
    void addModelRegion(const PWBounds& worldBounds) override
    {
        m_buffer->modelRegions().push_back(deviceRectangle(worldBounds));
    }
    void addOverlayRegion(const PWBounds& worldBounds) override
    {
        m_buffer->overlayRegions().push_back(deviceRectangle(worldBounds));
    }

private:
    PWBounds deviceRectangle(const PWBounds& worldBounds) const
    {
        return dirtyDeviceRectangle(*this, worldBounds, m_buffer->state().unitsPerMillimetreX,
                                    m_buffer->state().unitsPerMillimetreY);
    }
    std::vector<const std::vector<PWBounds>*> allLists() const
    {
        return {&m_buffer->modelRegions(), &m_buffer->overlayRegions(), &m_buffer->previousOverlayRegions()};
    }

    std::unique_ptr<RenderContext> m_buffer;
    RepaintRequest_IF* m_repaint;
};

} // namespace Q7_NS

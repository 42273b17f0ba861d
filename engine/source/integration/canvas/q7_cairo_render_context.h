#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/render/q7_render_context.h"
#include "integration/canvas/q7_cairo_glyph_run.h"
#include "integration/canvas/q7_cairo_handles.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace Q7_NS {

class PWRegion_IF;

/// How a render context turns millimetres into device units.
enum class CairoMapping { Points, ScreenPixels };

/// A colour ready for cairo: sRGB components and alpha, each 0 to 1.
struct CairoRGBA {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;
};

/// The contexts that receive a render context's state: at most two (the window and the
/// buffer), held without an allocation since every setter walks them.
class CairoContextList {
public:
    CairoContextList() = default;
    CairoContextList(std::initializer_list<cairo_t*> contexts)
    {
        for (cairo_t* context : contexts)
            push_back(context);
    }
    /// A third context is not kept.
    void push_back(cairo_t* context)
    {
        if (m_count < m_items.size())
            m_items[m_count++] = context;
    }
    cairo_t* const* begin() const { return m_items.data(); }
    cairo_t* const* end() const { return m_items.data() + m_count; }
    std::size_t size() const { return m_count; }

private:
    std::array<cairo_t*, 2> m_items{};
    std::size_t m_count = 0;
};

/// The colour in sRGB with the alpha given; white (keeping the alpha) when asked, for
/// difference blending. Colours of other spaces are converted through their colour space.
CairoRGBA toCairoRGBA(const ColourVal& colour, double alpha, bool white);

/// The drawing state of a canvas and the cairo context it draws into. This base class is
/// the borrowed-context target: the caller's cairo context (neither referenced nor
/// destroyed), flipped once to the engine's y-up device units when it becomes ready.
/// Subclasses supply PDF files and the screen buffer. Main thread only.
class CairoRenderContext {
public:
    /// `context` may be null (prepare then fails). Device extents start at (0, 0).
    CairoRenderContext(cairo_t* context, CairoMapping mapping);
    virtual ~CairoRenderContext();
    CairoRenderContext(const CairoRenderContext&) = delete;
    CairoRenderContext& operator=(const CairoRenderContext&) = delete;

    RenderContextState& state() { return m_state; }
    const RenderContextState& state() const { return m_state; }
    const PWExtents& deviceExtents() const { return m_deviceExtents; }
    void setDeviceExtents(const PWExtents& extents) { m_deviceExtents = extents; }
    bool isCreated() const { return m_created; }
    bool isReady() const { return m_ready; }
    bool isActive() const { return m_active; }
    /// Activating applies the whole state to every context again.
    void setActive(bool active);

    /// Obtains or creates the cairo context; true when it is ready.
    virtual bool prepare();
    virtual void updateMapping();
    virtual bool canDraw() const { return true; }
    /// The context drawing goes to, or null.
    virtual cairo_t* drawingContext() { return m_borrowed; }
    /// Whether gradients with alpha go through a bitmap (PDF and borrowed contexts).
    virtual bool rastersGradientsWithAlpha() const { return true; }
    /// Bitmap pixels per device unit when a shadow is rasterised for blurring.
    virtual double shadowPixelsPerDeviceUnit() const { return 1.0; }
    /// Link records; only PDF files keep them. Rectangles and points in device units.
    virtual void addExternalLink(const std::string& url, const PWBounds& deviceRect);
    virtual void addInternalLink(const std::string& destinationName, const PWBounds& deviceRect);
    virtual void addDestination(const std::string& destinationName, const PWPosition& devicePoint);

    /// Every step below applies one part of the state to one context.
    void applyState(cairo_t* context);
    void applyBlendMode(cairo_t* context);
    void applyStrokeAttributes(cairo_t* context);
    void applyAntialias(cairo_t* context);
    void applyFont(cairo_t* context);
    void applyTextAttributes(cairo_t* context);
    /// Each setter's apply step on every context that receives state.
    void applyToAll(void (CairoRenderContext::*step)(cairo_t*));

    /// Recomputes the cached drawing colours after a colour, alpha or draw-mode change.
    void updateColours();
    const CairoRGBA& strokeRGBA() const { return m_strokeRGBA; }
    const CairoRGBA& fillRGBA() const { return m_fillRGBA; }
    /// The cairo face of the current font, or null (no font, or not drawable by cairo).
    cairo_font_face_t* fontFace() const { return m_fontFace; }
    /// Whether the text size gives cairo an invertible font matrix.
    bool hasUsableTextSize() const { return m_textSizeUsable; }
    /// The text drawing mode in force: the last text mode from 0 to 3 that was applied.
    int textDrawingMode() const { return m_textDrawingMode; }

    /// Context-level halves of the canvas operations, with their active checks.
    void setClippingRegion(const PWRegion_IF& region);
    void restoreClippingRegion();
    void setStrokeAttributes(const StrokeAttributes& attributes);

    /// Checks the drawing context after an operation: a context found in cairo's error
    /// state is logged and, where the context is ours, replaced, so one bad operation never
    /// blanks the rest of the page. False when an error was found.
    bool checkStatus(cairo_t* context, const char* operation);
    /// How many times checkStatus found a context in error: output that must be complete
    /// fails when this is not zero.
    int errorCount() const { return m_errorCount; }

    /// Filled glyphs not yet sent to cairo. Whatever draws into, clips, saves, restores or
    /// ends a page of a context flushes them first, so drawing stays in order.
    CairoGlyphRun& glyphRun() { return m_glyphRun; }
    /// The ink of glyphs about to be queued.
    CairoGlyphInk& glyphInk() { return m_glyphInk; }
    /// Draws the queued glyphs, checking the context afterwards.
    void flushGlyphs();
    /// Whether filled glyphs are queued (the default) or each drawn by itself.
    bool batchesGlyphs() const { return m_batchesGlyphs; }
    void setBatchesGlyphs(bool batches);
    /// Whether glyphs for the context may wait in the run: only for contexts this object
    /// owns, since a borrowed one may be gone before the next flush.
    virtual bool ownsContext(cairo_t* context) const;

protected:
    /// The contexts that receive state, in order (window first for the screen buffer).
    virtual CairoContextList stateContexts();
    /// Makes a context usable: maps device units with y up (height = the device height)
    /// and applies the state.
    void establishDeviceSpace(cairo_t* context, double deviceHeight);
    /// A fresh context on the same target for one found in an error state; null when the
    /// context is borrowed and cannot be replaced.
    virtual cairo_t* replaceBrokenContext(cairo_t* broken);
    /// Forgets saved clips and open groups of a context that was replaced.
    void forgetContext(cairo_t* context);

    void setCreated(bool created) { m_created = created; }
    void setReady(bool ready) { m_ready = ready; }
    cairo_t* borrowed() const { return m_borrowed; }

private:
    void addClipPath(cairo_t* context, const PWRegion_IF& region);

    cairo_t* m_borrowed;
    PWExtents m_deviceExtents;
    bool m_created = false;
    bool m_active = false;
    RenderContextState m_state;
    bool m_ready = false;
    CairoRGBA m_strokeRGBA;
    CairoRGBA m_fillRGBA;
    cairo_font_face_t* m_fontFace = nullptr; // owned by the process-wide face cache
    bool m_textSizeUsable = true;
    int m_textDrawingMode = kFillText;
    int m_errorCount = 0;
    CairoGlyphRun m_glyphRun;
    CairoGlyphInk m_glyphInk;
    bool m_batchesGlyphs = true;
    /// One entry per open clip: the contexts whose state it saved.
    std::vector<std::vector<cairo_t*>> m_clipStack;
};

} // namespace Q7_NS

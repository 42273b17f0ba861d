#pragma once

#include "core_engine/render/q7_bounded_view_if.h"
#include "core_engine/render/q7_screen_view.h"

#include <memory>
#include <utility>

namespace Q7_NS {

/// Something a bounded view can be given to keep and call; the view owns it.
class BoundedViewExtension_IF {
public:
    virtual ~BoundedViewExtension_IF() = default;
    virtual void call() = 0;
};

/// The document window's view: the screen view it wraps (every drawing, mapping and buffer
/// operation is passed on unchanged) with a scroll area. It keeps the bounds of what can be
/// shown and keeps the visible area inside them whenever it scrolls, zooms or is resized:
/// content narrower than the view is centred, content lower than it keeps its top at the top,
/// and otherwise the upper-left corner of the visible area stays put. An axis of the bounds
/// without extent counts as content that fits.
class BoundedView final : public ScreenView_IF, public BoundedView_IF {
public:
    enum Axis : int { kHorizontal = 0, kVertical = 1 };
    /// The scroll mode that moves by the amount; every other mode sets the coordinate.
    static constexpr int kRelative = 1;

    /// Owns the screen view (Q7ProgramError when null); the scroll area starts as the view's
    /// visible area.
    explicit BoundedView(std::unique_ptr<ScreenView_IF> view);
    BoundedView(const BoundedView&) = delete;
    BoundedView& operator=(const BoundedView&) = delete;
    ~BoundedView() override;

    ScreenView_IF& wrappedView() { return *m_screenView; }

    // ---- the scroll area ----
    /// Keeps a copy; the visible area is not moved until it next scrolls, zooms or is resized.
    void setScrollBounds(const PWBounds& bounds);
    const PWBounds& getScrollBounds() const { return m_bounds; }
    /// The visible width and height over the bounds' (infinite on an axis without extent).
    std::pair<double, double> getVisibleToBoundsRatio() const;
    /// Scrolls one axis by (mode kRelative) or to the amount, clamped to the bounds; where the
    /// content fits the view on that axis, only the bounds rule is applied again.
    void scroll(int axis, int mode, const double* amount);
    /// The scroll bar position of one axis, 0 to 1 (0 the top or the left end).
    void scrollToFraction(int axis, const double* fraction);
    /// Takes the extension over, deleting the one held before.
    void attachExtension(std::unique_ptr<BoundedViewExtension_IF> extension);
    /// Calls the extension; nothing without one.
    void callExtension();

    /// The visible area in model millimetres: its lower-left corner, size and centre.
    PWPosition getVisibleOrigin() const { return getLocation().position; }
    PWExtents getVisibleExtents() const { return m_screenView->getExtents(); }
    PWPosition getVisibleCentre() const;

    // ---- BoundedView_IF: the zoom and scroll helpers' view ----
    ViewScale getScale() const override { return m_scale; }
    /// Sets the screen view's extents factor, then applies the bounds rule.
    void setScale(const ViewScale& scale) override;
    PWExtents getDeviceSize() const override { return m_screenView->getCanvasExtents(); }
    PWBounds getVisibleArea() const override { return m_screenView->getBounds(); }
    PWPosition getOffset() const override { return getLocation().position; }
    /// Unclamped, as a location set by a caller is.
    void scrollX(double x) override;
    void scrollY(double y) override;

    // ---- PWView_IF ----
    void activate() override { m_screenView->activate(); }
    void deactivate() override { m_screenView->deactivate(); }
    bool isPrepared() const override { return m_screenView->isPrepared(); }
    bool beginDrawing() override;
    /// The target's size changed: the mapping, then the bounds rule.
    void updateMapping() override;
    bool canDraw() const override { return m_screenView->canDraw(); }
    Canvas_IF* getCanvas() override { return m_screenView->getCanvas(); }
    const Canvas_IF* getCanvas() const override { return m_screenView->getCanvas(); }
    void setCanvas(std::unique_ptr<Canvas_IF> canvas) override { m_screenView->setCanvas(std::move(canvas)); }
    void setLocation(const PWLocation& location) override;
    const PWLocation& getLocation() const override { return m_screenView->getLocation(); }
    const PWLocation& getInverseLocation() const override { return m_screenView->getInverseLocation(); }
    PWPosition getCentre() const override { return m_screenView->getCentre(); }
    void setExtents(const PWExtents& extents) override { m_screenView->setExtents(extents); }
    const PWExtents& getExtents() const override { return m_screenView->getExtents(); }
    const PWExtents& getCanvasExtents() const override { return m_screenView->getCanvasExtents(); }
    const PWBounds& getBounds() const override { return m_screenView->getBounds(); }
    /// The zoom: the same as setScale.
    void setExtentsFactor(const ViewScale& factor) override { setScale(factor); }
    ViewScale getInverseScale() const override { return m_screenView->getInverseScale(); }
    PWPosition deviceToWorld(const PWPosition& device) const override { return m_screenView->deviceToWorld(device); }
    PWPosition deviceExtentToWorld(const PWPosition& device) const override
    {
        return m_screenView->deviceExtentToWorld(device);
    }
    PWPosition worldToCanvas(const PWPosition& world) const override { return m_screenView->worldToCanvas(world); }
    PWPosition worldToDevice(const PWPosition& world) const override { return m_screenView->worldToDevice(world); }
    void setTransform(const PWLocation& placement) override { m_screenView->setTransform(placement); }
    bool isVisible(const PWBounds& bounds, const PWLocation& placement) const override
    {
        return m_screenView->isVisible(bounds, placement);
    }
    bool setClipBounds(const PWBounds& bounds) override { return m_screenView->setClipBounds(bounds); }
    void clearClipBounds() override { m_screenView->clearClipBounds(); }
    PWBounds getClipBounds() const override { return m_screenView->getClipBounds(); }
    double getDeviceScale() const override { return m_screenView->getDeviceScale(); }
    void setAlpha(const double& alpha) override { m_screenView->setAlpha(alpha); }
    double getAlpha() const override { return m_screenView->getAlpha(); }
    void setClippingRegion(const PWRegion_IF& region, bool antialias) override
    {
        m_screenView->setClippingRegion(region, antialias);
    }
    void restoreClippingRegion() override { m_screenView->restoreClippingRegion(); }
    void setAntialias(bool antialias) override { m_screenView->setAntialias(antialias); }
    bool getAntialias() const override { return m_screenView->getAntialias(); }
    void beginShadowGroup() override { m_screenView->beginShadowGroup(); }
    void endShadowGroup() override { m_screenView->endShadowGroup(); }
    uint16_t getDrawMode() const override { return m_screenView->getDrawMode(); }
    void setDrawMode(const uint16_t& mode) override { m_screenView->setDrawMode(mode); }
    ShadowAttributes getShadow() const override { return m_screenView->getShadow(); }
    void setShadow(const ShadowAttributes& shadow) override { m_screenView->setShadow(shadow); }
    void endShadow() override { m_screenView->endShadow(); }
    void beginShadow(const ShadowAttributes& shadow) override { m_screenView->beginShadow(shadow); }
    void setStrokeColour(const ColourVal& colour) override { m_screenView->setStrokeColour(colour); }
    ColourVal getStrokeColour() const override { return m_screenView->getStrokeColour(); }
    void setStrokeAttributes(const StrokeAttributes& attributes) override
    {
        m_screenView->setStrokeAttributes(attributes);
    }
    StrokeAttributes getStrokeAttributes() const override { return m_screenView->getStrokeAttributes(); }
    void setFillColour(const ColourVal& colour) override { m_screenView->setFillColour(colour); }
    ColourVal getFillColour() const override { return m_screenView->getFillColour(); }
    void setSecondaryFillColour(const ColourVal& colour) override { m_screenView->setSecondaryFillColour(colour); }
    ColourVal getSecondaryFillColour() const override { return m_screenView->getSecondaryFillColour(); }
    void setFillAttributes(const FillAttributes& attributes) override { m_screenView->setFillAttributes(attributes); }
    FillAttributes getFillAttributes() const override { return m_screenView->getFillAttributes(); }
    void setFont(const Font_IF* font) override { m_screenView->setFont(font); }
    const Font_IF* getFont() const override { return m_screenView->getFont(); }
    void setTextAttributes(const GlyphRenderAttributes& attributes) override
    {
        m_screenView->setTextAttributes(attributes);
    }
    GlyphRenderAttributes getTextAttributes() const override { return m_screenView->getTextAttributes(); }

    void portray(const PWLineSegment_IF& segment, int flag) override { m_screenView->portray(segment, flag); }
    void portray(const PWPolyLine_IF& polyLine, int flag) override { m_screenView->portray(polyLine, flag); }
    void portray(const PWBezier_IF& bezier, int flag) override { m_screenView->portray(bezier, flag); }
    void portray(const PWContour_IF& contour, int flag) override { m_screenView->portray(contour, flag); }
    void portray(const PWPath_IF& path, int flag) override { m_screenView->portray(path, flag); }
    void portray(const PWRegion_IF& region, bool flag) override { m_screenView->portray(region, flag); }
    void portray(const GlyphRecord& glyph, bool cull) override { m_screenView->portray(glyph, cull); }
    void portray(const std::vector<Glyph>& glyphs, const std::vector<PWPosition>& advances,
                 const PWLocation& placement) override
    {
        m_screenView->portray(glyphs, advances, placement);
    }
    void portray(const RenderImage_IF& image, int displayQuality, const PWExtents& size, const double& alpha,
                 bool flipHorizontally, bool flipVertically, bool cull) override
    {
        m_screenView->portray(image, displayQuality, size, alpha, flipHorizontally, flipVertically, cull);
    }
    void portrayExternalLinkSourceRect(const std::string& url, const PWBounds& bounds) override
    {
        m_screenView->portrayExternalLinkSourceRect(url, bounds);
    }
    void portrayInternalLinkSourceRect(const std::string& destinationName, const PWBounds& bounds) override
    {
        m_screenView->portrayInternalLinkSourceRect(destinationName, bounds);
    }
    void addLinkDestination(const std::string& destinationName, const PWPosition& point) override
    {
        m_screenView->addLinkDestination(destinationName, point);
    }

    // ---- StyledView_IF ----
    void resetGlyphStyle() override { m_screenView->resetGlyphStyle(); }
    void portray(const PWLineSegment_IF& segment, const HandleType<StrokeRenderStyle>& style, int flag) override
    {
        m_screenView->portray(segment, style, flag);
    }
    void portray(const PWPolyLine_IF& polyLine, const HandleType<StrokeRenderStyle>& style, int flag) override
    {
        m_screenView->portray(polyLine, style, flag);
    }
    void portray(const PWBezier_IF& bezier, const HandleType<StrokeRenderStyle>& style, int flag) override
    {
        m_screenView->portray(bezier, style, flag);
    }
    void portray(const PWContour_IF& contour, const HandleType<StrokeRenderStyle>& style, int flag) override
    {
        m_screenView->portray(contour, style, flag);
    }
    void portray(const PWPath_IF& path, const HandleType<StrokeRenderStyle>& style, int flag) override
    {
        m_screenView->portray(path, style, flag);
    }
    void portray(const PWRegion_IF& region, const HandleType<FillRenderStyle>& style, bool flag) override
    {
        m_screenView->portray(region, style, flag);
    }
    void portray(const GlyphRecord& glyph, const HandleType<GlyphRenderStyle>& style, bool cull) override
    {
        m_screenView->portray(glyph, style, cull);
    }
    void portray(const std::vector<Glyph>& glyphs, const HandleType<GlyphRenderStyle>& style,
                 const std::vector<PWPosition>& advances, const PWLocation& placement) override
    {
        m_screenView->portray(glyphs, style, advances, placement);
    }

    // ---- ScreenBuffer_IF ----
    void clearBuffer() override { m_screenView->clearBuffer(); }
    void setBackgroundColour(const ColourVal& colour) override { m_screenView->setBackgroundColour(colour); }
    const ColourVal& getBackgroundColour() const override { return m_screenView->getBackgroundColour(); }
    void invalidateView() override { m_screenView->invalidateView(); }
    void invalidateModelRegions() override { m_screenView->invalidateModelRegions(); }
    void invalidateOverlayRegions() override { m_screenView->invalidateOverlayRegions(); }
    void invalidatePreviousOverlayRegions() override { m_screenView->invalidatePreviousOverlayRegions(); }
    void invalidateDirtyRegionUnion() override { m_screenView->invalidateDirtyRegionUnion(); }
    void updateScreenFromBuffer() override { m_screenView->updateScreenFromBuffer(); }
    void updateScreenFromModelRegions() override { m_screenView->updateScreenFromModelRegions(); }
    void updateScreenFromOverlayRegions() override { m_screenView->updateScreenFromOverlayRegions(); }
    void updateScreenFromPreviousOverlayRegions() override { m_screenView->updateScreenFromPreviousOverlayRegions(); }
    void updateScreenFromAllRegions() override { m_screenView->updateScreenFromAllRegions(); }
    bool hasDirtyRegions() const override { return m_screenView->hasDirtyRegions(); }
    std::optional<BufferScroll> scrollBuffer(const PWPosition& deviceOffset) override
    {
        return m_screenView->scrollBuffer(deviceOffset);
    }
    bool scrollDisplay(const PWPosition& deviceOffset) override { return m_screenView->scrollDisplay(deviceOffset); }
    void clearModelRegions() override { m_screenView->clearModelRegions(); }
    void clearOverlayRegions() override { m_screenView->clearOverlayRegions(); }
    void clearPreviousOverlayRegions() override { m_screenView->clearPreviousOverlayRegions(); }
    void retireOverlayRegions() override { m_screenView->retireOverlayRegions(); }
    void setBuffered(bool buffered) override { m_screenView->setBuffered(buffered); }
    bool isBuffered() const override { return m_screenView->isBuffered(); }
    void addModelRegion(const PWBounds& worldBounds) override { m_screenView->addModelRegion(worldBounds); }
    void addOverlayRegion(const PWBounds& worldBounds) override { m_screenView->addOverlayRegion(worldBounds); }

private:
    /// Keeps the visible area inside the bounds (see the class comment).
    void constrainLocation();
    void moveTo(double x, double y);
    void rememberTopLeft();

    std::unique_ptr<ScreenView_IF> m_screenView;
    PWBounds m_bounds;
    std::unique_ptr<BoundedViewExtension_IF> m_extension;
    PWPosition m_visibleTopLeft;
    ViewScale m_scale;
};

} // namespace Q7_NS

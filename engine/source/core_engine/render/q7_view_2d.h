#pragma once

#include "core_engine/render/q7_view_if.h"

#include <memory>

namespace Q7_NS {

/// The transformed view: maps geometry from the frame being drawn (setTransform) through the
/// world into the view's rectangle (location, zoom) and draws it on the canvas it owns. The
/// stroke, text and shadow state it keeps unscaled, so it can hand them to the canvas again,
/// scaled, whenever the mapping changes; all other state lives in the canvas alone.
class View2D : public PWView_IF {
public:
    /// Owns the canvas (may be null). The extents factor below 1 magnifies; nothing is
    /// derived until the first beginDrawing.
    explicit View2D(std::unique_ptr<Canvas_IF> canvas, const ViewScale& extentsFactor = ViewScale());
    ~View2D() override;
    View2D(const View2D&) = delete;
    View2D& operator=(const View2D&) = delete;

    void activate() override;
    void deactivate() override;
    bool isPrepared() const override;
    bool beginDrawing() override;
    void updateMapping() override;
    bool canDraw() const override;
    Canvas_IF* getCanvas() override { return m_canvas.get(); }
    const Canvas_IF* getCanvas() const override { return m_canvas.get(); }
    void setCanvas(std::unique_ptr<Canvas_IF> canvas) override;
    void setLocation(const PWLocation& location) override;
    const PWLocation& getLocation() const override { return m_location; }
    const PWLocation& getInverseLocation() const override { return m_inverseLocation; }
    PWPosition getCentre() const override;
    void setExtents(const PWExtents& extents) override;
    const PWExtents& getExtents() const override { return m_extents; }
    const PWExtents& getCanvasExtents() const override;
    const PWBounds& getBounds() const override { return m_bounds; }
    void setExtentsFactor(const ViewScale& factor) override;
    ViewScale getInverseScale() const override { return m_inverseScale; }
    PWPosition deviceToWorld(const PWPosition& device) const override;
    PWPosition deviceExtentToWorld(const PWPosition& device) const override;
    PWPosition worldToCanvas(const PWPosition& world) const override;
    PWPosition worldToDevice(const PWPosition& world) const override;
    void setTransform(const PWLocation& placement) override;
    bool isVisible(const PWBounds& bounds, const PWLocation& placement) const override;
    bool setClipBounds(const PWBounds& bounds) override;
    void clearClipBounds() override;
    PWBounds getClipBounds() const override;
    double getDeviceScale() const override;

    void setAlpha(const double& alpha) override;
    double getAlpha() const override;
    void setClippingRegion(const PWRegion_IF& region, bool antialias) override;
    void restoreClippingRegion() override;
    void setAntialias(bool antialias) override;
    bool getAntialias() const override;
    void beginShadowGroup() override;
    void endShadowGroup() override;
    uint16_t getDrawMode() const override;
    void setDrawMode(const uint16_t& mode) override;
    ShadowAttributes getShadow() const override { return m_shadow; }
    void setShadow(const ShadowAttributes& shadow) override;
    void endShadow() override;
    void beginShadow(const ShadowAttributes& shadow) override;
    void setStrokeColour(const ColourVal& colour) override;
    ColourVal getStrokeColour() const override;
    void setStrokeAttributes(const StrokeAttributes& attributes) override;
    StrokeAttributes getStrokeAttributes() const override;
    void setFillColour(const ColourVal& colour) override;
    ColourVal getFillColour() const override;
    void setSecondaryFillColour(const ColourVal& colour) override;
    ColourVal getSecondaryFillColour() const override;
    void setFillAttributes(const FillAttributes& attributes) override;
    FillAttributes getFillAttributes() const override;
    void setFont(const Font_IF* font) override;
    const Font_IF* getFont() const override;
    void setTextAttributes(const GlyphRenderAttributes& attributes) override;
    GlyphRenderAttributes getTextAttributes() const override;

    void portray(const PWLineSegment_IF& segment, int flag) override;
    void portray(const PWPolyLine_IF& polyLine, int flag) override;
    void portray(const PWBezier_IF& bezier, int flag) override;
    void portray(const PWContour_IF& contour, int flag) override;
    void portray(const PWPath_IF& path, int flag) override;
    void portray(const PWRegion_IF& region, bool flag) override;
    void portray(const GlyphRecord& glyph, bool cull) override;
    void portray(const std::vector<Glyph>& glyphs, const std::vector<PWPosition>& advances,
                 const PWLocation& placement) override;
    void portray(const RenderImage_IF& image, int displayQuality, const PWExtents& size, const double& alpha,
                 bool flipHorizontally, bool flipVertically, bool cull) override;
    void portrayExternalLinkSourceRect(const std::string& url, const PWBounds& bounds) override;
    void portrayInternalLinkSourceRect(const std::string& destinationName, const PWBounds& bounds) override;
    void addLinkDestination(const std::string& destinationName, const PWPosition& point) override;

private:
    void deriveMapping();
    /// From the inverse location onwards: the parts of the mapping a new location changes.
    void deriveFromLocation();
    void deriveScales();
    /// Activates the canvas, hands it the scaled state and deactivates it again.
    void applyScaledStateInPass();
    void applyScaledState();
    /// A point in the frame of the current transform, in canvas millimetres.
    PWPosition toCanvas(const PWPosition& point) const;
    /// The current transform's origin and the mapping's angle, in canvas millimetres.
    PWLocation canvasPlacement() const;
    PWBounds canvasRectangle(const PWBounds& bounds) const;
    StrokeAttributes scaled(const StrokeAttributes& attributes) const;
    GlyphRenderAttributes scaled(const GlyphRenderAttributes& attributes) const;
    ShadowAttributes scaled(const ShadowAttributes& shadow) const;

    std::unique_ptr<Canvas_IF> m_canvas;
    ViewScale m_extentsFactor;
    PWExtents m_extents;
    PWBounds m_bounds;
    PWLocation m_location;
    PWLocation m_inverseLocation;
    PWLocation m_transform;
    PWLocation m_mapping;
    ViewScale m_scale;
    ViewScale m_inverseScale;
    StrokeAttributes m_strokeAttributes;
    GlyphRenderAttributes m_textAttributes;
    ShadowAttributes m_shadow;
    bool m_clipping = false;
    PWBounds m_clipBounds;
    bool m_shadowGroupOpen = false;
};

/// Placements: A then B composed (apply B, then A), and the inverse of A. Angles below the
/// engine's tolerance rotate nothing.
PWLocation composeLocations(const PWLocation& a, const PWLocation& b);
PWLocation inverseLocation(const PWLocation& a);

} // namespace Q7_NS

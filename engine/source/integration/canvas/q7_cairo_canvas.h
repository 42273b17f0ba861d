#pragma once

#include "core_engine/render/q7_canvas_if.h"
#include "integration/canvas/q7_cairo_render_context.h"

#include <optional>

namespace Q7_NS {

class DisplayImage;

/// Canvas_IF on cairo, drawing into whatever cairo context its render context supplies
/// (a PDF file, the screen buffer, a borrowed context). Keeps no drawing state of its own
/// besides the prepared flag and an open shadow group.
class PWCairoCanvas : public Canvas_IF {
public:
    /// A box in the drawing context's identity-matrix space.
    struct DeviceBox {
        double left = 0, top = 0, right = 0, bottom = 0;
    };

    /// The render context is not owned and must outlive the canvas.
    explicit PWCairoCanvas(CairoRenderContext& context);
    ~PWCairoCanvas() override;

    void activate() override;
    void deactivate() override;
    bool isPrepared() const override { return m_prepared; }
    bool prepare() override;
    void updateMapping() override;
    bool canDraw() const override;
    const PWExtents& getExtents() const override;
    PWPosition deviceToMillimetres(const PWPosition& device) const override;
    PWPosition deviceExtentToMillimetres(const PWPosition& device) const override;
    PWPosition millimetresToDevice(const PWPosition& millimetres) const override;

    void setAlpha(const double& alpha) override;
    double getAlpha() const override;
    void setClippingRegion(const PWRegion_IF& region) override;
    void restoreClippingRegion() override;
    void setAntialias(bool antialias) override;
    bool getAntialias() const override;
    uint16_t getDrawMode() const override;
    void setDrawMode(const uint16_t& drawMode) override;
    ShadowAttributes getShadow() const override;
    void setShadow(const ShadowAttributes& shadow) override;
    void beginShadowGroup() override;
    void endShadowGroup() override;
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

    void portray(const PWLineSegment_IF& segment) override;
    void portray(const PWCurve_IF& polyline, bool closed) override;
    void portray(const PWCurve_IF& bezier) override;
    void portray(const PWContour_IF& contour) override;
    void portray(const PWPath_IF& path) override;
    void portray(const PWRegion_IF& region, const PWCurve_IF& frame) override;
    void portray(const Glyph& glyph, const PWLocation& location) override;
    void portray(const std::vector<Glyph>& glyphs, const std::vector<PWPosition>& advances,
                 const PWLocation& location) override;
    void portray(const RenderImage_IF& image, int displayQuality, const PWLocation& location,
                 const PWExtents& size, bool flipHorizontally, bool flipVertically,
                 const double& alpha) override;
    void portrayExternalLinkSourceRect(const std::string& url, const PWBounds& bounds) override;
    void portrayInternalLinkSourceRect(const std::string& destinationName, const PWBounds& bounds) override;
    void addLinkDestination(const std::string& destinationName, const PWPosition& point) override;
    void portrayGradient(const PWRegion_IF& region, const PWCurve_IF& frame) override;
    void portrayGradientWithAlpha(const PWRegion_IF& region, const PWCurve_IF& frame) override;

    CairoRenderContext& renderContext() { return m_context; }

private:
    /// The context to draw into, with the queued glyphs drawn first so order is kept.
    cairo_t* drawingContext();
    /// Whether filled glyphs drawn on `cr` may wait in the run.
    bool canQueueGlyphs(cairo_t* cr) const;
    /// Queues a filled glyph drawn with `transform` as the matrix of `cr`; false when it has
    /// to be drawn by itself.
    bool queueGlyph(cairo_t* cr, const Glyph& glyph, const cairo_matrix_t& transform);
    /// Adds the contour to the current path in device units; false (nothing added) when a
    /// point is not finite.
    bool addContour(cairo_t* cr, const PWContour_IF& contour);
    void addRegion(cairo_t* cr, const PWRegion_IF& region);
    /// Strokes the current path with the state's stroke; a dashed hairline is cut into its
    /// dashes first and only those reaching the clip are stroked.
    void strokeCurrentPath(cairo_t* cr);
    /// Strokes the current path solid or with the context's dash.
    void strokePath(cairo_t* cr);
    void fillCurrentPath(cairo_t* cr, const CairoRGBA& colour);
    void setFillRule(cairo_t* cr);
    PWBounds deviceRect(const PWBounds& bounds) const;
    /// The glyph's mirror, skew and flip, on a context or on a matrix standing for one.
    template <class Target>
    bool applyGlyphTransform(Target& target, const Glyph& glyph);
    /// Moves to the location, turns, applies the glyph's transform and its height's ratio.
    template <class Target>
    bool applyGlyphPlacement(Target& target, const Glyph& glyph, const PWLocation& location, double ratio);
    /// Draws one glyph at the location; a collection draws only its first (the text layer
    /// places every glyph by itself).
    void portrayFirstGlyph(const Glyph& glyph, const PWLocation& location);
    void showGlyph(cairo_t* cr, const Glyph& glyph);
    void drawDisplayImage(cairo_t* cr, const DisplayImage& image, double width, double height,
                          int displayQuality, double alpha);
    void drawPlaceholder(cairo_t* cr, double width, double height);
    /// The gradient's pattern in device units, or null when it has nothing to draw.
    cairo_pattern_t* makeGradientPattern(const PWCurve_IF& frame);
    /// `drawnArea`, when known, bounds where the group drew.
    void compositeShadow(cairo_t* cr, cairo_pattern_t* group, const std::optional<DeviceBox>& drawnArea);

    CairoRenderContext& m_context;
    bool m_prepared = true;
    cairo_t* m_shadowContext = nullptr; // the context whose group is open, if any
};

} // namespace Q7_NS

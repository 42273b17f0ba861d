/*
 * Declares a view that wraps another one and adds drawing with pooled styles. Plain view
 * operations go straight to the wrapped view, which holds the real mapping, clipping and canvas
 * state. Styled portrays pass through the private push methods, which compare fill, font and text
 * attributes with the members at the end of the class and send what is needed. Whoever changes the
 * wrapped view's fill behind those members has to clear the matching flag, or a later push may
 * wrongly be skipped.
 */
#pragma once

#include "core_engine/render/q7_render_styles.h"
#include "core_engine/render/q7_styled_view_if.h"

#include <memory>

namespace Q7_NS {

/// The styled view over a transformed view it owns: every view operation is passed on, and
/// the styled portrays push a pooled style first. It remembers the stroke and fill styles,
/// font and text attributes it pushed last, so consecutive objects of one fill or text style
/// cost one push; stroke styles, draw mode and antialiasing are sent with every object.
class StyledView : public virtual StyledView_IF {
public:
    /// Owns the view (Q7ProgramError when null). Starts with the pooled default stroke and fill (black, 1 mm, solid),
    /// no font and 12 x 12 text; they reach the canvas at the first beginDrawing.
    explicit StyledView(std::unique_ptr<PWView_IF> view);
    ~StyledView() override;
    // The wrapped view has one owner, and the held styles describe what that one view was last
    // sent, so a copy would have no meaning.
    StyledView(const StyledView&) = delete;
    StyledView& operator=(const StyledView&) = delete;

    /// The wrapped view's beginDrawing, then the held stroke, fill and font pushed through it.
    bool beginDrawing() override;

    // Sends no styles: only beginDrawing and the push methods do that.
    void activate() override { m_view->activate(); }
    void deactivate() override { m_view->deactivate(); }
    bool isPrepared() const override { return m_view->isPrepared(); }
    void updateMapping() override { m_view->updateMapping(); }
    bool canDraw() const override { return m_view->canDraw(); }
    Canvas_IF* getCanvas() override { return m_view->getCanvas(); }
    const Canvas_IF* getCanvas() const override { return m_view->getCanvas(); }
    // The held styles are not sent to the new canvas here. Call beginDrawing after a swap, so that
    // it receives the held stroke, fill and font.
    void setCanvas(std::unique_ptr<Canvas_IF> canvas) override { m_view->setCanvas(std::move(canvas)); }
    void setLocation(const PWLocation& location) override { m_view->setLocation(location); }
    const PWLocation& getLocation() const override { return m_view->getLocation(); }
    const PWLocation& getInverseLocation() const override { return m_view->getInverseLocation(); }
    PWPosition getCentre() const override { return m_view->getCentre(); }
    void setExtents(const PWExtents& extents) override { m_view->setExtents(extents); }
    const PWExtents& getExtents() const override { return m_view->getExtents(); }
    const PWExtents& getCanvasExtents() const override { return m_view->getCanvasExtents(); }
    const PWBounds& getBounds() const override { return m_view->getBounds(); }
    void setExtentsFactor(const ViewScale& factor) override { m_view->setExtentsFactor(factor); }
    ViewScale getInverseScale() const override { return m_view->getInverseScale(); }
    PWPosition deviceToWorld(const PWPosition& device) const override { return m_view->deviceToWorld(device); }
    PWPosition deviceExtentToWorld(const PWPosition& device) const override
    {
        return m_view->deviceExtentToWorld(device);
    }
    PWPosition worldToCanvas(const PWPosition& world) const override { return m_view->worldToCanvas(world); }
    PWPosition worldToDevice(const PWPosition& world) const override { return m_view->worldToDevice(world); }
    // Styles are independent of the placement, so objects drawn under different transforms can
    // still share one push.
    void setTransform(const PWLocation& placement) override { m_view->setTransform(placement); }
    bool isVisible(const PWBounds& bounds, const PWLocation& placement) const override
    {
        return m_view->isVisible(bounds, placement);
    }
    bool setClipBounds(const PWBounds& bounds) override { return m_view->setClipBounds(bounds); }
    void clearClipBounds() override { m_view->clearClipBounds(); }
    PWBounds getClipBounds() const override { return m_view->getClipBounds(); }
    double getDeviceScale() const override { return m_view->getDeviceScale(); }

    // Alpha is not part of what the push methods send, so a value set here stays in force across
    // styled portrays.
    void setAlpha(const double& alpha) override { m_view->setAlpha(alpha); }
    double getAlpha() const override { return m_view->getAlpha(); }
    void setClippingRegion(const PWRegion_IF& region, bool antialias) override
    {
        m_view->setClippingRegion(region, antialias);
    }
    void restoreClippingRegion() override { m_view->restoreClippingRegion(); }
    // Lasts only until the next styled stroke or fill, which sends the antialiasing of its own
    // style.
    void setAntialias(bool antialias) override { m_view->setAntialias(antialias); }
    bool getAntialias() const override { return m_view->getAntialias(); }
    void beginShadowGroup() override { m_view->beginShadowGroup(); }
    void endShadowGroup() override { m_view->endShadowGroup(); }
    uint16_t getDrawMode() const override { return m_view->getDrawMode(); }
    // Like antialiasing, this is replaced by the draw mode of the next stroke or fill style.
    void setDrawMode(const uint16_t& mode) override { m_view->setDrawMode(mode); }
    ShadowAttributes getShadow() const override { return m_view->getShadow(); }
    // The push methods leave the shadow alone, so it applies to styled objects until it is changed
    // through the shadow calls.
    void setShadow(const ShadowAttributes& shadow) override { m_view->setShadow(shadow); }
    void endShadow() override { m_view->endShadow(); }
    void beginShadow(const ShadowAttributes& shadow) override { m_view->beginShadow(shadow); }
    /// Direct stroke and fill changes make the held style stale, so its next use pushes it.
    void setStrokeColour(const ColourVal& colour) override;
    // Getters ask the wrapped view, not the held style, so they also reflect direct changes and
    // give the values in whatever units that view reports.
    ColourVal getStrokeColour() const override { return m_view->getStrokeColour(); }
    void setStrokeAttributes(const StrokeAttributes& attributes) override;
    StrokeAttributes getStrokeAttributes() const override { return m_view->getStrokeAttributes(); }
    void setFillColour(const ColourVal& colour) override;
    ColourVal getFillColour() const override { return m_view->getFillColour(); }
    void setSecondaryFillColour(const ColourVal& colour) override;
    ColourVal getSecondaryFillColour() const override { return m_view->getSecondaryFillColour(); }
    void setFillAttributes(const FillAttributes& attributes) override;
    FillAttributes getFillAttributes() const override { return m_view->getFillAttributes(); }
    /// Leave the held font and text attributes alone: the next glyph style compares against
    /// what the last glyph style pushed.
    void setFont(const Font_IF* font) override { m_view->setFont(font); }
    const Font_IF* getFont() const override { return m_view->getFont(); }
    void setTextAttributes(const GlyphRenderAttributes& attributes) override { m_view->setTextAttributes(attributes); }
    GlyphRenderAttributes getTextAttributes() const override { return m_view->getTextAttributes(); }

    // The portrays without a style send no state: they draw with whatever the wrapped view has at
    // that moment, which may come from the last styled object or from a direct setter.
    void portray(const PWLineSegment_IF& segment, int flag) override { m_view->portray(segment, flag); }
    void portray(const PWPolyLine_IF& polyLine, int flag) override { m_view->portray(polyLine, flag); }
    void portray(const PWBezier_IF& bezier, int flag) override { m_view->portray(bezier, flag); }
    void portray(const PWContour_IF& contour, int flag) override { m_view->portray(contour, flag); }
    void portray(const PWPath_IF& path, int flag) override { m_view->portray(path, flag); }
    void portray(const PWRegion_IF& region, bool flag) override { m_view->portray(region, flag); }
    void portray(const GlyphRecord& glyph, bool cull) override { m_view->portray(glyph, cull); }
    void portray(const std::vector<Glyph>& glyphs, const std::vector<PWPosition>& advances,
                 const PWLocation& placement) override
    {
        m_view->portray(glyphs, advances, placement);
    }
    // An image takes its alpha as an argument and leaves the held stroke, fill and glyph state as
    // it was.
    void portray(const RenderImage_IF& image, int displayQuality, const PWExtents& size, const double& alpha,
                 bool flipHorizontally, bool flipVertically, bool cull) override
    {
        m_view->portray(image, displayQuality, size, alpha, flipHorizontally, flipVertically, cull);
    }
    void portrayExternalLinkSourceRect(const std::string& url, const PWBounds& bounds) override
    {
        m_view->portrayExternalLinkSourceRect(url, bounds);
    }
    void portrayInternalLinkSourceRect(const std::string& destinationName, const PWBounds& bounds) override
    {
        m_view->portrayInternalLinkSourceRect(destinationName, bounds);
    }
    void addLinkDestination(const std::string& destinationName, const PWPosition& point) override
    {
        m_view->addLinkDestination(destinationName, point);
    }

    // Needed after a direct setFont or setTextAttributes when the next glyph style must be sent
    // for certain. For example, after a style with font A and a direct setFont to B, another style
    // with font A compares equal to the held font and sends none, unless this was called in
    // between.
    void resetGlyphStyle() override;

    // The styled portrays throw Q7ProgramError on a null handle, before anything is sent or drawn.
    // Otherwise the style stays in force afterwards, also for later portrays without a style.
    void portray(const PWLineSegment_IF& segment, const HandleType<StrokeRenderStyle>& style, int flag) override;
    void portray(const PWPolyLine_IF& polyLine, const HandleType<StrokeRenderStyle>& style, int flag) override;
    void portray(const PWBezier_IF& bezier, const HandleType<StrokeRenderStyle>& style, int flag) override;
    void portray(const PWContour_IF& contour, const HandleType<StrokeRenderStyle>& style, int flag) override;
    void portray(const PWPath_IF& path, const HandleType<StrokeRenderStyle>& style, int flag) override;
    void portray(const PWRegion_IF& region, const HandleType<FillRenderStyle>& style, bool flag) override;
    // A glyph style can carry a stroke and a fill, so drawing text can also replace the held
    // stroke and fill styles.
    void portray(const GlyphRecord& glyph, const HandleType<GlyphRenderStyle>& style, bool cull) override;
    void portray(const std::vector<Glyph>& glyphs, const HandleType<GlyphRenderStyle>& style,
                 const std::vector<PWPosition>& advances, const PWLocation& placement) override;

private:
    // The push methods take styles that have already been checked: they dereference the pointer
    // without a test.
    void pushStroke(const StrokeRenderStyle* style);
    // Sends draw mode and antialiasing every time, but colours and attributes only if the style
    // differs from the held one or the held one is stale.
    void pushFill(const FillRenderStyle* style);
    // Goes through pushStroke and pushFill for the parts the style has, then handles font and text
    // attributes itself.
    void pushGlyph(const GlyphRenderStyle& style);

    // Never null once the constructor has finished, which is why the forwarding methods do not
    // test it.
    std::unique_ptr<PWView_IF> m_view;
    // The stroke last pushed, or the default. It is never null, because pushes come from checked
    // handles, so beginDrawing can dereference it.
    HandleType<StrokeRenderStyle> m_stroke;
    // The fill last pushed, or the default, and likewise never null. It serves both the comparison
    // in pushFill and the resend in beginDrawing.
    HandleType<FillRenderStyle> m_fill;
    // Not owned. Null means no font, which is also what beginDrawing sends after resetGlyphStyle.
    const Font_IF* m_font = nullptr;
    bool m_strokeCurrent = true;
    // False once a direct fill setter has changed the wrapped view since the last pushFill, so
    // that even the same style is sent again.
    bool m_fillCurrent = true;
    // False only between resetGlyphStyle and the next pushGlyph. Direct font and text setters do
    // not clear it.
    bool m_glyphCurrent = true;
    // The attributes as the style gave them, before any scaling by the wrapped view, so they can
    // be compared with the next style.
    GlyphRenderAttributes m_textAttributes;
};

} // namespace Q7_NS

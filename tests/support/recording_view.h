/*
 * Implements the styled view interface without a canvas, so drawing code can run in a test and be
 * checked by what it asked for. Queries about readiness answer yes, coordinate conversions return
 * their input, and drawing calls append a line through note(). A test sets the visible area and
 * device scale, runs the code, then reads log(), transforms() and visibilityTests(). Some getters
 * return what a setter stored, while others return fixed defaults, so a value that was set cannot
 * be read back in every case.
 */
#pragma once

#include "core_engine/render/q7_canvas_if.h"
#include "core_engine/render/q7_styled_view_if.h"

#include <memory>

#include <string>
#include <vector>

namespace pw_test {

/// A styled view that draws nothing and logs the calls a portray makes, one line each:
/// "setTransform x y angle", "portray path", "portray region", ... Visibility is tested
/// against a world rectangle (everything is visible until one is set); isVisible calls are
/// counted, not logged, so that the log shows what was drawn and where.
class RecordingView : public Q7_NS::StyledView_IF {
public:
    RecordingView();
    ~RecordingView() override;

    /// Only bounds overlapping this world rectangle (edges included) are visible.
    void setVisibleArea(const Q7_NS::PWBounds& area);
    // Changes what getDeviceScale() reports and nothing else: coordinates are not scaled,
    // getInverseScale() is not adjusted and no line is logged.
    void setDeviceScale(double scale) { m_deviceScale = scale; }

    // Returns a reference to the live log, which grows with further calls and is emptied by
    // clear(). Copy it to compare two passes.
    const std::vector<std::string>& log() const { return m_log; }
    /// The placements handed to setTransform, in order.
    const std::vector<Q7_NS::PWLocation>& transforms() const { return m_transforms; }
    // Counts isVisible() calls since construction or the last clear(), whatever their answer,
    // which lets a test check how much culling work was done.
    int visibilityTests() const { return m_visibilityTests; }
    void clear();

    void activate() override { note("activate"); }
    void deactivate() override { note("deactivate"); }
    // Together with beginDrawing() and canDraw(), always answers true, so code that asks first
    // goes on to make its drawing calls.
    bool isPrepared() const override { return true; }
    bool beginDrawing() override { return true; }
    void updateMapping() override {}
    bool canDraw() const override { return true; }
    // There is no canvas behind this view, so code under test must cope with null here.
    Q7_NS::Canvas_IF* getCanvas() override { return nullptr; }
    const Q7_NS::Canvas_IF* getCanvas() const override { return nullptr; }
    // Takes ownership and keeps nothing: the canvas is destroyed when the call ends, and
    // getCanvas() still returns null afterwards.
    void setCanvas(std::unique_ptr<Q7_NS::Canvas_IF>) override {}
    // Stays at its default value; setLocation() does not compute an inverse into it.
    const Q7_NS::PWLocation& getInverseLocation() const override { return m_inverseLocation; }
    // The centre is the position last given to setLocation(), independent of extents and visible
    // area.
    Q7_NS::PWPosition getCentre() const override { return m_location.position; }
    // The size is ignored, so getExtents() and getCanvasExtents() both keep returning the default
    // m_extents.
    void setExtents(const Q7_NS::PWExtents&) override {}
    const Q7_NS::PWExtents& getExtents() const override { return m_extents; }
    const Q7_NS::PWExtents& getCanvasExtents() const override { return m_extents; }
    // Reports the rectangle from setVisibleArea(), the same one isVisible() tests against, so the
    // two agree.
    const Q7_NS::PWBounds& getBounds() const override { return m_visibleArea; }
    void setExtentsFactor(const Q7_NS::ViewScale&) override {}
    Q7_NS::ViewScale getInverseScale() const override { return {}; }
    // The four conversions are identities: (3, 4) stays (3, 4) whatever the location or device
    // scale. Numbers in a test can thus be compared without undoing a view mapping.
    Q7_NS::PWPosition deviceToWorld(const Q7_NS::PWPosition& device) const override { return device; }
    Q7_NS::PWPosition deviceExtentToWorld(const Q7_NS::PWPosition& device) const override { return device; }
    Q7_NS::PWPosition worldToCanvas(const Q7_NS::PWPosition& world) const override { return world; }
    Q7_NS::PWPosition worldToDevice(const Q7_NS::PWPosition& world) const override { return world; }
    bool setClipBounds(const Q7_NS::PWBounds&) override;
    void clearClipBounds() override { note("clearClipBounds"); }
    // Returns a default value, not the bounds last passed to setClipBounds().
    Q7_NS::PWBounds getClipBounds() const override { return {}; }
    void setLocation(const Q7_NS::PWLocation& location) override;
    const Q7_NS::PWLocation& getLocation() const override { return m_location; }
    void setTransform(const Q7_NS::PWLocation& placement) override;
    // Const in the interface yet counts its calls, which is why the counter is mutable.
    bool isVisible(const Q7_NS::PWBounds& bounds, const Q7_NS::PWLocation& placement) const override;
    double getDeviceScale() const override { return m_deviceScale; }
    void setAlpha(const double& alpha) override;
    double getAlpha() const override { return m_alpha; }
    void setClippingRegion(const Q7_NS::PWRegion_IF& region, bool antialias) override;
    void restoreClippingRegion() override;
    void setAntialias(bool antialias) override;
    bool getAntialias() const override { return m_antialias; }
    uint16_t getDrawMode() const override { return m_drawMode; }
    void setDrawMode(const uint16_t& mode) override;
    void beginShadowGroup() override { note("beginShadowGroup"); }
    void endShadowGroup() override { note("endShadowGroup"); }
    // Reads the attributes last stored by either setShadow() or beginShadow().
    Q7_NS::ShadowAttributes getShadow() const override { return m_shadow; }
    void setShadow(const Q7_NS::ShadowAttributes& shadow) override;
    void endShadow() override { note("endShadow"); }
    void beginShadow(const Q7_NS::ShadowAttributes& shadow) override;
    void setStrokeColour(const Q7_NS::ColourVal& colour) override;
    // Colours are not stored, so this getter and the two fill colour getters return a default
    // value even after a set.
    Q7_NS::ColourVal getStrokeColour() const override { return {}; }
    void setStrokeAttributes(const Q7_NS::StrokeAttributes& attributes) override;
    Q7_NS::StrokeAttributes getStrokeAttributes() const override { return m_strokeAttributes; }
    void setFillColour(const Q7_NS::ColourVal& colour) override;
    Q7_NS::ColourVal getFillColour() const override { return {}; }
    // Logged under its own name, so it can be told apart from setFillColour() in the log.
    void setSecondaryFillColour(const Q7_NS::ColourVal&) override { note("setSecondaryFillColour"); }
    Q7_NS::ColourVal getSecondaryFillColour() const override { return {}; }
    void setFillAttributes(const Q7_NS::FillAttributes& attributes) override;
    Q7_NS::FillAttributes getFillAttributes() const override { return m_fillAttributes; }
    void setFont(const Q7_NS::Font_IF* font) override;
    const Q7_NS::Font_IF* getFont() const override { return m_font; }
    void setTextAttributes(const Q7_NS::GlyphRenderAttributes& attributes) override;
    Q7_NS::GlyphRenderAttributes getTextAttributes() const override { return m_textAttributes; }

    void resetGlyphStyle() override { note("resetGlyphStyle"); }

    // The plain overloads log the kind of shape and ignore the flags; the path overload adds the
    // path's bounds.
    void portray(const Q7_NS::PWLineSegment_IF& segment, int flag) override;
    void portray(const Q7_NS::PWPolyLine_IF& polyLine, int flag) override;
    void portray(const Q7_NS::PWBezier_IF& bezier, int flag) override;
    void portray(const Q7_NS::PWContour_IF& contour, int flag) override;
    void portray(const Q7_NS::PWPath_IF& path, int flag) override;
    void portray(const Q7_NS::PWRegion_IF& region, bool flag) override;
    void portray(const Q7_NS::RenderImage_IF& image, int displayQuality, const Q7_NS::PWExtents& size,
                 const double& alpha, bool flipHorizontally, bool flipVertically, bool cull) override;
    void portray(const Q7_NS::GlyphRecord& glyph, bool cull) override;
    void portray(const std::vector<Q7_NS::Glyph>& glyphs, const std::vector<Q7_NS::PWPosition>& advances,
                 const Q7_NS::PWLocation& placement) override;
    void portrayExternalLinkSourceRect(const std::string& url, const Q7_NS::PWBounds& bounds) override;
    void portrayInternalLinkSourceRect(const std::string& destinationName, const Q7_NS::PWBounds& bounds) override;
    void addLinkDestination(const std::string& destinationName, const Q7_NS::PWPosition& point) override;

    // The styled overloads ignore the contents of the style handle, so a test can see that a style
    // was used but not which.
    void portray(const Q7_NS::PWLineSegment_IF& segment, const Q7_NS::HandleType<Q7_NS::StrokeRenderStyle>& style,
                 int flag) override;
    void portray(const Q7_NS::PWPolyLine_IF& polyLine, const Q7_NS::HandleType<Q7_NS::StrokeRenderStyle>& style,
                 int flag) override;
    void portray(const Q7_NS::PWBezier_IF& bezier, const Q7_NS::HandleType<Q7_NS::StrokeRenderStyle>& style,
                 int flag) override;
    void portray(const Q7_NS::PWContour_IF& contour, const Q7_NS::HandleType<Q7_NS::StrokeRenderStyle>& style,
                 int flag) override;
    void portray(const Q7_NS::PWPath_IF& path, const Q7_NS::HandleType<Q7_NS::StrokeRenderStyle>& style,
                 int flag) override;
    void portray(const Q7_NS::PWRegion_IF& region, const Q7_NS::HandleType<Q7_NS::FillRenderStyle>& style,
                 bool flag) override;
    void portray(const Q7_NS::GlyphRecord& glyph, const Q7_NS::HandleType<Q7_NS::GlyphRenderStyle>& style,
                 bool cull) override;
    void portray(const std::vector<Q7_NS::Glyph>& glyphs, const Q7_NS::HandleType<Q7_NS::GlyphRenderStyle>& style,
                 const std::vector<Q7_NS::PWPosition>& advances, const Q7_NS::PWLocation& placement) override;

private:
    // The single way into the log. It takes the line by value and moves it in, so the text built
    // by a caller is not copied again.
    void note(std::string line) { m_log.push_back(std::move(line)); }

    std::vector<std::string> m_log;
    // Filled by setTransform() alone; setLocation() does not add to it.
    std::vector<Q7_NS::PWLocation> m_transforms;
    // Its valid flag decides whether isVisible() compares anything: while the flag is false,
    // isVisible() returns true.
    Q7_NS::PWBounds m_visibleArea;
    Q7_NS::PWLocation m_location;
    Q7_NS::PWLocation m_inverseLocation;
    Q7_NS::PWExtents m_extents;
    Q7_NS::ShadowAttributes m_shadow;
    Q7_NS::StrokeAttributes m_strokeAttributes;
    Q7_NS::FillAttributes m_fillAttributes;
    Q7_NS::GlyphRenderAttributes m_textAttributes;
    // Not owned; null until setFont() is called.
    const Q7_NS::Font_IF* m_font = nullptr;
    mutable int m_visibilityTests = 0;
    // The initial state is unscaled, opaque and antialiased, and clear() does not bring it back.
    double m_deviceScale = 1.0;
    double m_alpha = 1.0;
    bool m_antialias = true;
    uint16_t m_drawMode = 0;
};

} // namespace pw_test

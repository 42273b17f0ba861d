/*
 * Declares a canvas that stands in for a real one in tests and remembers what it was told. Drawing
 * code drives it through the overridden interface, and the test then reads counts, log lines and
 * last-received values through the accessors at the top. Mutating calls pass through note(),
 * whereas getters and unit conversions leave the counts alone, so a test can inspect the canvas
 * without disturbing them. Resetting the counts does not reset the drawing state.
 */
#pragma once

#include "core_engine/render/q7_canvas_if.h"

#include <map>
#include <string>
#include <vector>

namespace pw_test {

/// A canvas that draws nothing: it keeps the state it is given, counts every call by name
/// and logs the drawing calls with what they received, so view tests can see what reached
/// the canvas. Extents are millimetres; `unitsPerMillimetre` converts to device units.
class RecordingCanvas : public Q7_NS::Canvas_IF {
public:
    RecordingCanvas();
    // Explicit, so that bare extents do not turn into a canvas by accident. With 4.0 units per
    // millimetre, 2.5 mm maps to 10 device units.
    explicit RecordingCanvas(const Q7_NS::PWExtents& extents, double unitsPerMillimetre = 1.0);

    /// Calls by operation name ("setStrokeColour", "portray region", ...).
    int count(const std::string& operation) const;
    // Clears counts and log only. Colours, attributes, clip depth and the last-received values
    // survive, so a test can set up state, reset, and then count just the calls it cares about.
    void resetCounts() { m_counts.clear(); m_log.clear(); }
    /// Drawing calls with their mapped geometry, e.g. "segment 0 0 2 2".
    const std::vector<std::string>& log() const { return m_log; }
    // Takes effect at the next prepare(); until then isPrepared() keeps its old answer.
    void setPrepareResult(bool ok) { m_prepareResult = ok; }
    // Replaces the extents without counting anything, and leaves the unit scale alone.
    void setExtents(const Q7_NS::PWExtents& extents) { m_extents = extents; }
    bool isActive() const { return m_active; }
    // Sets minus restores since construction; 0 means that the two are balanced.
    int clipDepth() const { return m_clipDepth; }

    /// What the canvas received last.
    const Q7_NS::PWLocation& lastPlacement() const { return m_lastPlacement; }
    // Written by the image overload only, unlike the placement, which single glyphs also set.
    const Q7_NS::PWExtents& lastImageSize() const { return m_lastImageSize; }
    // Holds the latest rectangle of either link kind, external or internal.
    const Q7_NS::PWBounds& lastLinkRect() const { return m_lastLinkRect; }
    const Q7_NS::PWPosition& lastDestination() const { return m_lastDestination; }
    // Bounds of the region set most recently. Restoring does not bring back the bounds of the
    // outer region.
    const Q7_NS::PWBounds& lastClipBounds() const { return m_lastClipBounds; }
    // Bounds of the frame passed with the last region, which the log line leaves out.
    const Q7_NS::PWBounds& lastRegionFrame() const { return m_lastRegionFrame; }

    void activate() override;
    void deactivate() override;
    bool isPrepared() const override { return m_prepared; }
    bool prepare() override;
    // Counted only; the extents and the scale do not change.
    void updateMapping() override { note("updateMapping"); }
    // True in every state, even when inactive or after a failed prepare(), so code that asks first
    // goes on to draw.
    bool canDraw() const override { return true; }
    const Q7_NS::PWExtents& getExtents() const override { return m_extents; }
    // Divides by the scale; millimetresToDevice() multiplies by it, which makes the two inverses
    // up to rounding.
    Q7_NS::PWPosition deviceToMillimetres(const Q7_NS::PWPosition& device) const override;
    Q7_NS::PWPosition deviceExtentToMillimetres(const Q7_NS::PWPosition& device) const override;
    Q7_NS::PWPosition millimetresToDevice(const Q7_NS::PWPosition& millimetres) const override;
    void setAlpha(const double& alpha) override;
    double getAlpha() const override { return m_alpha; }
    void setClippingRegion(const Q7_NS::PWRegion_IF& region) override;
    void restoreClippingRegion() override;
    void setAntialias(bool antialias) override;
    bool getAntialias() const override { return m_antialias; }
    uint16_t getDrawMode() const override { return m_drawMode; }
    void setDrawMode(const uint16_t& drawMode) override;
    Q7_NS::ShadowAttributes getShadow() const override { return m_shadow; }
    void setShadow(const Q7_NS::ShadowAttributes& shadow) override;
    // Begin and end are counted separately and no nesting is tracked, so a balance check compares
    // the two counts.
    void beginShadowGroup() override { note("beginShadowGroup"); }
    void endShadowGroup() override { note("endShadowGroup"); }
    void setStrokeColour(const Q7_NS::ColourVal& colour) override;
    Q7_NS::ColourVal getStrokeColour() const override { return m_strokeColour; }
    void setStrokeAttributes(const Q7_NS::StrokeAttributes& attributes) override;
    Q7_NS::StrokeAttributes getStrokeAttributes() const override { return m_stroke; }
    void setFillColour(const Q7_NS::ColourVal& colour) override;
    Q7_NS::ColourVal getFillColour() const override { return m_fillColour; }
    void setSecondaryFillColour(const Q7_NS::ColourVal& colour) override;
    Q7_NS::ColourVal getSecondaryFillColour() const override { return m_secondaryFillColour; }
    void setFillAttributes(const Q7_NS::FillAttributes& attributes) override;
    Q7_NS::FillAttributes getFillAttributes() const override { return m_fill; }
    void setFont(const Q7_NS::Font_IF* font) override;
    const Q7_NS::Font_IF* getFont() const override { return m_font; }
    void setTextAttributes(const Q7_NS::GlyphRenderAttributes& attributes) override;
    Q7_NS::GlyphRenderAttributes getTextAttributes() const override { return m_text; }

    void portray(const Q7_NS::PWLineSegment_IF& segment) override;
    void portray(const Q7_NS::PWCurve_IF& polyline, bool closed) override;
    // Chosen when a curve is passed without the closed flag; adding the flag selects the polyline
    // overload instead.
    void portray(const Q7_NS::PWCurve_IF& bezier) override;
    void portray(const Q7_NS::PWContour_IF& contour) override;
    void portray(const Q7_NS::PWPath_IF& path) override;
    void portray(const Q7_NS::PWRegion_IF& region, const Q7_NS::PWCurve_IF& frame) override;
    void portray(const Q7_NS::Glyph& glyph, const Q7_NS::PWLocation& location) override;
    // Counted as "portray glyphs", a different key from the single glyph's "portray glyph".
    void portray(const std::vector<Q7_NS::Glyph>& glyphs, const std::vector<Q7_NS::PWPosition>& advances,
                 const Q7_NS::PWLocation& location) override;
    void portray(const Q7_NS::RenderImage_IF& image, int displayQuality, const Q7_NS::PWLocation& location,
                 const Q7_NS::PWExtents& size, bool flipHorizontally, bool flipVertically,
                 const double& alpha) override;
    void portrayExternalLinkSourceRect(const std::string& url, const Q7_NS::PWBounds& bounds) override;
    void portrayInternalLinkSourceRect(const std::string& destinationName, const Q7_NS::PWBounds& bounds) override;
    void addLinkDestination(const std::string& destinationName, const Q7_NS::PWPosition& point) override;
    // Gradient calls are counted but not logged, and they do not update the last region frame.
    void portrayGradient(const Q7_NS::PWRegion_IF&, const Q7_NS::PWCurve_IF&) override { note("portrayGradient"); }
    void portrayGradientWithAlpha(const Q7_NS::PWRegion_IF&, const Q7_NS::PWCurve_IF&) override
    {
        note("portrayGradientWithAlpha");
    }

private:
    // operator[] creates a missing entry with 0, so the first call of an operation brings its
    // count to 1.
    void note(const std::string& operation) { ++m_counts[operation]; }

    std::map<std::string, int> m_counts;
    std::vector<std::string> m_log;
    Q7_NS::PWExtents m_extents;
    // Device units per millimetre, fixed at construction because no setter changes it.
    double m_unitsPerMillimetre = 1.0;
    // Starts true, so the canvas counts as prepared without a prepare() call.
    bool m_prepared = true;
    // The answer that prepare() returns and copies into m_prepared.
    bool m_prepareResult = true;
    bool m_active = false;
    int m_clipDepth = 0;
    double m_alpha = 1.0;
    bool m_antialias = true;
    uint16_t m_drawMode = 0;
    Q7_NS::ShadowAttributes m_shadow;
    Q7_NS::StrokeAttributes m_stroke;
    Q7_NS::ColourVal m_strokeColour;
    Q7_NS::FillAttributes m_fill;
    Q7_NS::ColourVal m_fillColour;
    Q7_NS::ColourVal m_secondaryFillColour;
    // Not owned, and null until setFont() is called.
    const Q7_NS::Font_IF* m_font = nullptr;
    Q7_NS::GlyphRenderAttributes m_text;
    // Shared by single glyphs and images.
    Q7_NS::PWLocation m_lastPlacement;
    Q7_NS::PWExtents m_lastImageSize;
    Q7_NS::PWBounds m_lastLinkRect;
    Q7_NS::PWPosition m_lastDestination;
    Q7_NS::PWBounds m_lastClipBounds;
    Q7_NS::PWBounds m_lastRegionFrame;
};

} // namespace pw_test

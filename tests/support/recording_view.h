#pragma once

#include "core_engine/render/q7_styled_view_if.h"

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
    void setDeviceScale(double scale) { m_deviceScale = scale; }

    const std::vector<std::string>& log() const { return m_log; }
    /// The placements handed to setTransform, in order.
    const std::vector<Q7_NS::PWLocation>& transforms() const { return m_transforms; }
    int visibilityTests() const { return m_visibilityTests; }
    void clear();

    Q7_NS::Canvas_IF* getCanvas() override { return nullptr; }
    const Q7_NS::Canvas_IF* getCanvas() const override { return nullptr; }
    void setLocation(const Q7_NS::PWLocation& location) override;
    const Q7_NS::PWLocation& getLocation() const override { return m_location; }
    void setTransform(const Q7_NS::PWLocation& placement) override;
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
    void setStrokeColour(const Q7_NS::ColourVal& colour) override;
    void setFillColour(const Q7_NS::ColourVal& colour) override;

    void portray(const Q7_NS::PWLineSegment_IF& segment, int flag) override;
    void portray(const Q7_NS::PWPolyLine_IF& polyLine, int flag) override;
    void portray(const Q7_NS::PWBezier_IF& bezier, int flag) override;
    void portray(const Q7_NS::PWContour_IF& contour, int flag) override;
    void portray(const Q7_NS::PWPath_IF& path, int flag) override;
    void portray(const Q7_NS::PWRegion_IF& region, bool flag) override;
    void portray(const Q7_NS::RenderImage_IF& image, int displayQuality, const Q7_NS::PWExtents& size,
                 const double& alpha, bool flipHorizontally, bool flipVertically, bool cull) override;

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

private:
    void note(std::string line) { m_log.push_back(std::move(line)); }

    std::vector<std::string> m_log;
    std::vector<Q7_NS::PWLocation> m_transforms;
    Q7_NS::PWBounds m_visibleArea;
    Q7_NS::PWLocation m_location;
    mutable int m_visibilityTests = 0;
    double m_deviceScale = 1.0;
    double m_alpha = 1.0;
    bool m_antialias = true;
    uint16_t m_drawMode = 0;
};

} // namespace pw_test

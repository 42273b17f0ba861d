#pragma once

#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/tools/q7_drawing_tool_support.h"

#include <memory>

namespace Q7_NS {

class PWContourDef;

/// Draws a freehand line: samples the unsnapped pointer while dragging, then keeps only the
/// points where the line turns, closes it when it ends near its start, and appends it as one
/// graphic.
class ScribbleTool : public DrawingToolBase {
public:
    enum State : int {
        kNew = 0, kDeactivated = 1, kOutsideUp = 2, kReady = 3, kOutsideDown = 4, kStarted = 5, kDrawing = 6,
        kExternalDrag = 7,
    };
    /// Samples turning by more than this (5°, in radians) survive thinning.
    static constexpr double kThinningAngle = 0.08726646259971647;

    ScribbleTool();
    ~ScribbleTool() override;

    void mouseDown(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseUp(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags) override;
    void mouseMoved(const PWPosition& position, uint64_t flags, int button) override;
    void cancelOperation() override;
    void flagsChanged(uint64_t flags) override;

    const char* toolName() const override { return "Freeform Scribble Tool"; }
    void activate(DocPresentationContext& context) override;
    bool isDrawingTool() const override { return true; }
    void reset() override {}
    void buildFeedback() override;
    void buildOverlay(std::vector<PWBounds>& regions) override;
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;
    void updateState(int event, uint64_t flags) override;

    bool isDrawing() const { return m_drawing; }
    const PWPolyLineDef& samples() const { return m_samples; }

    /// The outline a scribble of these samples becomes (document coordinates kept): the
    /// samples thinned to the points where the line turns by more than 5°, closed when there
    /// are four or more and the last lies within closeDistance of the first.
    static PWContourDef scribbleContour(const PWPolyLineDef& samples, double closeDistance);

protected:
    uint16_t cursorOf(int state) const override;

private:
    void clearSamples();
    void createLine();
    bool closeHintHolds() const;

    bool m_drawing = false;
    PWPolyLineDef m_samples;
    std::unique_ptr<LE_IF> m_hint;
};

} // namespace Q7_NS

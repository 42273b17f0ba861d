#pragma once

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/tools/q7_drawing_tool_support.h"

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class LE_IF;

/// Draws a smooth curve node by node: each click fixes a node, the mouse drags a floating
/// node behind the last one, a double click ends the curve (closed when it ends near its
/// start) and makes it a new graphic through one command.
class CurveTool : public DrawingToolBase {
public:
    /// The states of the machine: ready for a start node, then adding nodes until the last.
    enum State : int {
        kIdle = 0,
        kDeactivated = 1,
        kOutsideUp = 2,
        kReady = 3,
        kDrawing = 4,
        kNearStart = 5,
        kOutsideDown = 6,
        kPressedFirst = 7,
        kPressedNext = 8,
        kClosing = 9,
        kExternalDrag = 10,
    };

    CurveTool();
    ~CurveTool() override;

    void activate(DocPresentationContext& context) override;
    void deactivate(DocPresentationContext& context) override;
    void mouseDown(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseUp(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags) override;
    void mouseMoved(const PWPosition& position, uint64_t flags, int button) override;
    void flagsChanged(uint64_t flags) override;
    void deleteForward() override { removeLastNode(); }
    void deleteBackward() override { removeLastNode(); }
    void cancelOperation() override;
    void reset() override { resetCurve(); }
    bool isDrawingTool() const override { return true; }
    const char* toolName() const override { return "Bezier Curve Tool"; }
    void buildFeedback() override;
    void buildOverlay(std::vector<PWBounds>& regions) override;
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;
    void updateState(int event, uint64_t flags) override;

    bool isDrawing() const { return m_drawing != 0; }
    bool nearStart() const { return m_nearStart; }
    const std::vector<PWPosition>& nodes() const { return m_nodes; }
    const PWContourDef& curve() const { return m_curve; }
    /// The cursor of each state.
    static int cursorForState(int state);

protected:
    void followView() override;

private:
    void resetCurve();
    void rebuildCurve();
    /// The floating node follows the context's snapped mouse position.
    void followMouse();
    void removeLastNode();
    void commitCurve();
    void setState(int state);
    uint16_t cursorOf(int state) const override { return static_cast<uint16_t>(cursorForState(state)); }
    double viewScale() const;

    int m_drawing = 0;
    /// The source of the node list: the polyline is rebuilt from it.
    std::vector<PWPosition> m_nodes;
    PWPolyLineDef m_polyLine;
    PWContourDef m_curve;
    bool m_nearStart = false;
    std::unique_ptr<LE_IF> m_hintLabel;
};

} // namespace Q7_NS

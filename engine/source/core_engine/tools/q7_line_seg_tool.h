#pragma once

#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/tools/q7_drawing_tool_support.h"

#include <memory>

namespace Q7_NS {

/// Draws one straight line with two clicks: the first sets the start node, the second the end
/// node and appends the line; shift turns it to multiples of 5°, option makes the start node
/// its midpoint, Escape takes the start node back.
class LineSegTool : public DrawingToolBase {
public:
    enum State : int {
        kNew = 0, kDeactivated = 1, kOutsideUp = 2, kNoStartNode = 3, kStartNodePlaced = 4, kOutsideDown = 5,
        kPressedForStart = 6, kPressedForEnd = 7, kExternalDrag = 8,
    };

    LineSegTool();
    ~LineSegTool() override;

    void mouseDown(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseUp(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags) override;
    void mouseMoved(const PWPosition& position, uint64_t flags, int button) override;
    void cancelOperation() override;
    void flagsChanged(uint64_t flags) override;

    const char* toolName() const override { return "Straight Line Tool"; }
    void activate(DocPresentationContext& context) override;
    bool isDrawingTool() const override { return true; }
    void reset() override { m_phase = 0; }
    void buildFeedback() override;
    void buildOverlay(std::vector<PWBounds>& regions) override;
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;
    void updateState(int event, uint64_t flags) override;

    /// 0 waiting for the start node, 1 start node placed.
    int phase() const { return m_phase; }
    const PWLineSegDef& line() const { return m_line; }

protected:
    void followView() override;
    uint16_t cursorOf(int state) const override;

private:
    void copyModifiers(uint64_t flags);
    void aimEndNode();
    /// The line as it will be made: with option, mirrored about the start node.
    PWLineSegDef drawnLine() const;
    void createLine();

    int m_phase = 0;
    PWLineSegDef m_line{PWPosition(), PWPosition()};
    bool m_shiftHeld = false;
    bool m_optionHeld = false;
    std::unique_ptr<LE_IF> m_readout;
};

} // namespace Q7_NS

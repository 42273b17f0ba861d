#pragma once

#include "core_engine/tools/q7_contour_builder.h"
#include "core_engine/tools/q7_drawing_tool_support.h"

#include <memory>

namespace Q7_NS {

/// Draws an open or closed outline node by node: every click fixes the segment that follows
/// the pointer, a double click adds the last node and appends the graphic (closed when it ends
/// near the start). Keys '1' to '7' choose the segment kind, 't', 'n', 'h', 'v' its
/// orientation; Escape discards the line and delete takes back the last node.
class MultiLineTool : public DrawingToolBase {
public:
    enum State : int {
        kNew = 0, kDeactivated = 1, kOutsideUp = 2, kNoLine = 3, kPlacing = 4, kNearStart = 5, kOutsideDown = 6,
        kPressedForStart = 7, kPressedForNode = 8, kClosedByDoubleClick = 9, kExternalDrag = 10,
    };
    /// Clicks closer than this to the last node add no segment.
    static constexpr double kShortestSegment = 1e-6;

    MultiLineTool();
    ~MultiLineTool() override;

    void mouseDown(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseUp(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags) override;
    void mouseMoved(const PWPosition& position, uint64_t flags, int button) override;
    void keyTyped(uint32_t codePoint) override;
    void deleteForward() override { removePreviousNode(); }
    void deleteBackward() override { removePreviousNode(); }
    void cancelOperation() override;
    void flagsChanged(uint64_t flags) override;

    const char* toolName() const override { return "Multi-Line Tool"; }
    void activate(DocPresentationContext& context) override;
    bool isDrawingTool() const override { return true; }
    void reset() override;
    void buildFeedback() override;
    void buildOverlay(std::vector<PWBounds>& regions) override;
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;
    void updateState(int event, uint64_t flags) override;

    bool isBuilding() const { return m_building; }
    int segmentKind() const { return m_kind; }
    int orientation() const { return m_orientation; }
    const ContourBuilder& builder() const { return m_builder; }
    bool closeHint() const { return m_closeHint; }

    /// The finished outline of these segments: closed, its last node moved onto its first,
    /// when the end lies within closeDistance of the start.
    static PWContourDef finishedContour(PWContourDef contour, double closeDistance);

protected:
    void followView() override;
    uint16_t cursorOf(int state) const override;

private:
    void updatePreview();
    void finishLine();
    void removePreviousNode();
    void updateCloseHint();
    std::string hintText() const;

    bool m_building = false;
    int m_kind = 0;
    int m_orientation = 0;
    ContourBuilder m_builder;
    bool m_shiftHeld = false;
    bool m_closeHint = false;
    std::unique_ptr<LE_IF> m_readout;
};

} // namespace Q7_NS

#pragma once

#include "core_engine/tools/q7_selection_tool_base.h"

#include <memory>

namespace Q7_NS {

/// The reshape tool (identifier 6): every selected graphic shows its nodes and Bezier handles;
/// dragging one moves that part of its vertex, and the whole drag is one history entry.
class ReshapeTool : public SelectionToolBase {
public:
    /// The states of the machine; a state's value indexes the table's cursors.
    enum State : int {
        kNotStarted = 0,
        kDeactivated = 1,
        kOutsideUp = 2,
        kEmpty = 3,
        kOverGraphic = 4,
        kOverHandle = 5,
        kOverOwnBody = 6,
        kOutsideDown = 7,
        kPressedEmpty = 8,
        kPressedGraphic = 9,
        kPressedHandle = 10,
        kPressedOwnBody = 11,
        kDraggingRectangle = 12,
        kDraggingHandle = 13,
        kMovingGraphics = 14,
        kExternalDrag = 15,
    };

    ReshapeTool();

    const char* toolName() const override { return "Reshaping Tool"; }
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;

    /// The machine the reshape and rotate tools share: state numbers, cursors, transitions.
    static const SelectionToolStateTable& stateTable();

protected:
    std::unique_ptr<LE_IF> makeController(LE_IF& graphic) override;
    void handleStep(bool afterDrag) override;
    void handleOverlay(std::vector<PWBounds>& regions) override;
    void handleFeedback() override;
};

} // namespace Q7_NS

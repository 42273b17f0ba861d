#pragma once

#include "core_engine/tools/q7_handle_resize.h"
#include "core_engine/tools/q7_selection_tool_base.h"

#include <memory>
#include <vector>

namespace Q7_NS {

/// The selection tool (identifier 0): selects, moves and duplicates graphics, resizes them by
/// their scale handles, moves the ends of lines and the nodes of shapes without area.
class PointerTool : public SelectionToolBase {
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
        kOverShortcut = 7,
        kOutsideDown = 8,
        kPressedEmpty = 9,
        kPressedGraphic = 10,
        kPressedHandle = 11,
        kPressedOwnBody = 12,
        kPressedShortcut = 13,
        kDraggingRectangle = 14,
        kDraggingHandle = 15,
        kMovingGraphics = 16,
        kExternalDrag = 17,
    };

    PointerTool();

    const char* toolName() const override { return "Pointer Tool"; }
    bool usesModifier(uint64_t mask) const override;
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;

    /// The state numbers, cursors and transitions of the pointer tool's machine.
    static const SelectionToolStateTable& stateTable();

protected:
    std::unique_ptr<LE_IF> makeController(LE_IF& graphic) override;
    bool pressHandedOver(const PWPosition& position, uint64_t flags) override;
    void handlePressed() override;
    void handleStep(bool afterDrag) override;
    void handleFinished() override;
    void handleOverlay(std::vector<PWBounds>& regions) override;
    void handleFeedback() override;

private:
    /// The grabbed handle belongs to a node controller (a vertex), not to a scale controller.
    bool grabbedVertex() const;

    HandleResizeContext m_resize;
    std::vector<PWPosition> m_lineVertices;
    bool m_scaleBegun = false;
};

} // namespace Q7_NS

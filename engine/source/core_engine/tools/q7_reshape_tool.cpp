/*
 * Reshapes a graphic by turning the position of a dragged handle into a command that moves one
 * part of one vertex. The base class is driven by the state table built here; makeController
 * supplies the handles for a graphic, handleStep issues the command for a step, and the overlay
 * and feedback hooks mark and draw the result. The step and drawing hooks share the grabbed handle
 * kept by the base class and do nothing without it. The two text methods read the current state
 * number, so they rely on the same numbering as the table.
 */
#include "core_engine/tools/q7_reshape_tool.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_transform_selection_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/portrayal/q7_graphic_control_if.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/tools/q7_selection_action_rows.h"
#include "core_engine/tools/q7_tool_readouts.h"

#include <memory>

namespace Q7_NS {

namespace {

using Table = SelectionToolStateTable;
using S = ReshapeTool;

Table makeTable()
{
    Table t{};
    t.deactivated = S::kDeactivated;
    t.outsideUp = S::kOutsideUp;
    t.empty = S::kEmpty;
    t.overGraphic = S::kOverGraphic;
    t.overHandle = S::kOverHandle;
    t.overOwnBody = S::kOverOwnBody;
    // This machine has no shortcut states, so kUnchanged takes the place of a state number here
    // and for pressedShortcut. As a result kOutsideDown is one lower than in PointerTool and
    // kDraggingRectangle two lower.
    t.overShortcut = Table::kUnchanged;
    t.outsideDown = S::kOutsideDown;
    t.pressedEmpty = S::kPressedEmpty;
    t.pressedGraphic = S::kPressedGraphic;
    t.pressedHandle = S::kPressedHandle;
    t.pressedOwnBody = S::kPressedOwnBody;
    t.pressedShortcut = Table::kUnchanged;
    t.draggingRectangle = S::kDraggingRectangle;
    t.draggingHandle = S::kDraggingHandle;
    t.movingGraphics = S::kMovingGraphics;
    t.externalDrag = S::kExternalDrag;
    // Indexed by state value, so the order must follow the enum: entry 5 is the arrow head for
    // kOverHandle and entry 13 the inverse one for kDraggingHandle. A missing entry would shift
    // the cursors of the states after it.
    t.cursors = {
        MCID_ARROW, // kNotStarted
        MCID_ARROW, // kDeactivated
        MCID_ARROW, // kOutsideUp
        MCID_ARROW, // kEmpty
        MCID_GRAPHIC_DRAG, // kOverGraphic
        MCID_ARROW_HEAD, // kOverHandle
        MCID_GRAPHIC_DRAG, // kOverOwnBody
        MCID_ARROW, // kOutsideDown
        MCID_ARROW, // kPressedEmpty
        MCID_ARROW, // kPressedGraphic
        MCID_ARROW_HEAD_INVERSE, // kPressedHandle
        MCID_HAND, // kPressedOwnBody
        MCID_CROSSHAIR, // kDraggingRectangle
        MCID_ARROW_HEAD_INVERSE, // kDraggingHandle
        MCID_CLOSED_HAND, // kMovingGraphics
        MCID_DRAG_COPY_CURSOR, // kExternalDrag
    };
    t.optionCopyState = S::kPressedOwnBody;
    // A row holds a state, two events, a rule and, for kFixed, the state to enter; the other rules
    // name no target. A drag takes kPressedEmpty to kDraggingRectangle and a release takes it back
    // to kEmpty, while a release from kDraggingHandle uses kHover, because the pointer may by then
    // be over something else.
    t.transitions = {
        {S::kNotStarted, kToolEventContextNotification, kToolEventZoomChanged, Table::kByButton},
        {S::kDeactivated, kToolEventContextNotification, kToolEventActivate, Table::kByButton},
        {S::kDeactivated, kToolEventMouseDown, kToolEventMouseDown, Table::kByButton},
        {S::kOutsideUp, kToolEventMouseMoved, kToolEventMouseMoved, Table::kHover},
        {S::kOutsideUp, kToolEventMouseDown, kToolEventMouseDown, Table::kPress},
        {S::kEmpty, kToolEventContextNotification, kToolEventReset, Table::kHover},
        {S::kEmpty, kToolEventMouseMoved, kToolEventMouseMoved, Table::kHover},
        {S::kEmpty, kToolEventMouseDown, kToolEventMouseDown, Table::kPress},
        {S::kOverHandle, kToolEventContextNotification, kToolEventReset, Table::kHover},
        {S::kOverHandle, kToolEventMouseMoved, kToolEventMouseMoved, Table::kHover},
        {S::kOverHandle, kToolEventMouseDown, kToolEventMouseDown, Table::kPress},
        {S::kOverOwnBody, kToolEventContextNotification, kToolEventReset, Table::kHover},
        {S::kOverOwnBody, kToolEventMouseMoved, kToolEventMouseMoved, Table::kHover},
        {S::kOverOwnBody, kToolEventMouseDown, kToolEventMouseDown, Table::kPress},
        {S::kOverGraphic, kToolEventContextNotification, kToolEventReset, Table::kHover},
        {S::kOverGraphic, kToolEventMouseMoved, kToolEventMouseMoved, Table::kHover},
        {S::kOverGraphic, kToolEventMouseDown, kToolEventMouseDown, Table::kPressOverGraphic},
        {S::kOutsideDown, kToolEventContextNotification, kToolEventReset, Table::kByButton},
        {S::kOutsideDown, kToolEventMouseMoved, kToolEventMouseMoved, Table::kByButton},
        {S::kOutsideDown, kToolEventMouseUp, kToolEventMouseUp, Table::kFixed, S::kOutsideUp},
        {S::kPressedEmpty, kToolEventContextNotification, kToolEventReset, Table::kPress},
        {S::kPressedEmpty, kToolEventMouseDragged, kToolEventMouseDragged, Table::kFixed, S::kDraggingRectangle},
        {S::kPressedEmpty, kToolEventMouseUp, kToolEventMouseUp, Table::kFixed, S::kEmpty},
        {S::kPressedGraphic, kToolEventContextNotification, kToolEventReset, Table::kPress},
        {S::kPressedGraphic, kToolEventMouseUp, kToolEventMouseUp, Table::kHover},
        {S::kPressedHandle, kToolEventContextNotification, kToolEventReset, Table::kPress},
        {S::kPressedHandle, kToolEventMouseDragged, kToolEventMouseDragged, Table::kFixed, S::kDraggingHandle},
        {S::kPressedHandle, kToolEventMouseUp, kToolEventMouseUp, Table::kFixed, S::kOverHandle},
        {S::kPressedOwnBody, kToolEventContextNotification, kToolEventReset, Table::kPress},
        {S::kPressedOwnBody, kToolEventMouseDragged, kToolEventMouseDragged, Table::kFixed, S::kMovingGraphics},
        {S::kPressedOwnBody, kToolEventMouseUp, kToolEventMouseUp, Table::kFixed, S::kOverOwnBody},
        {S::kDraggingRectangle, kToolEventContextNotification, kToolEventActivate, Table::kPress},
        {S::kDraggingRectangle, kToolEventMouseUp, kToolEventMouseUp, Table::kHover},
        {S::kDraggingHandle, kToolEventContextNotification, kToolEventActivate, Table::kPress},
        {S::kDraggingHandle, kToolEventMouseUp, kToolEventMouseUp, Table::kHover},
        {S::kMovingGraphics, kToolEventContextNotification, kToolEventActivate, Table::kPress},
        {S::kMovingGraphics, kToolEventMouseUp, kToolEventMouseUp, Table::kHover},
        {S::kExternalDrag, kToolEventMouseUp, kToolEventMouseUp, Table::kHover},
        {S::kExternalDrag, kToolEventDragConcluded, kToolEventDragExited, Table::kHover},
    };
    return t;
}

} // namespace

const SelectionToolStateTable& ReshapeTool::stateTable()
{
    // Built on the first call and kept for the life of the program, so the reference that the
    // tools' constructors pass to the base class stays valid.
    static const Table kTable = makeTable();
    return kTable;
}

ReshapeTool::ReshapeTool() : SelectionToolBase(stateTable(), false) {}

std::unique_ptr<LE_IF> ReshapeTool::makeController(LE_IF& graphic)
{
    return makeControllerHolder(graphic, /*flag=*/false);
}

// Moves the grabbed part to the snapped pointer. The position is read afresh, so the same code
// serves steps with and without a drag and the parameter is ignored. The owner controller's index
// selects the vertex and the grabbed handle's own index the part of it, which is why both must
// exist before a command is built.
void ReshapeTool::handleStep(bool)
{
    DE_IF* element = grabbedElement();
    const LEGraphicControl_IF* owner = m_grabbed ? m_grabbed->ownerController() : nullptr;
    if (element == nullptr || owner == nullptr || !m_context)
        return;
    runStep<CommandStream>(std::make_unique<SelectionCMD_MoveGraphicCtlVertexToPosition>(
                               SelectionCMD_MoveGraphicCtlVertexToPosition::createDocCMD(
                                   *element, snappedPointerInGrabbedFrame(), static_cast<long>(owner->handleIndex()),
                                   static_cast<long>(m_grabbed->handleIndex()))),
                           StepKeeping::Keep);
}

// Registers the areas to repaint and renews the readout that handleFeedback draws. Both methods
// take the outline from shapeBoundsInSpread and must go on doing so, or the repainted area would
// no longer match what is drawn.
void ReshapeTool::handleOverlay(std::vector<PWBounds>& regions)
{
    if (DE_IF* element = grabbedElement()) {
        addRepairBounds(shapeBoundsInSpread(*element), regions, *m_context, /*moveToModel=*/true, /*screenGrowth=*/false);
        replaceReadout(makeGraphicReadoutAtPointer(*m_context, *element), regions);
    }
}

void ReshapeTool::handleFeedback()
{
    if (DE_IF* element = grabbedElement()) {
        portrayBoundsFeedback(shapeBoundsInSpread(*element), *m_context, /*moveToModel=*/true, /*diagonals=*/false, 0.5, 0.66, 0.66);
        portrayReadout();
    }
}

std::string ReshapeTool::mouseActionText() const
{
    if (!m_context)
        return {};
    // The difference numbers the drag states from 0: kDraggingRectangle gives 0, kDraggingHandle
    // 13 - 12 = 1, kMovingGraphics 2 and kExternalDrag 3. Earlier states give a negative number.
    // The four must therefore stay consecutive in the enum.
    return selectionDragText(*m_context, state() - kDraggingRectangle, "reshape handle", false);
}

// Starts with the rows common to the selection tools and appends those for a hovered, pressed or
// dragged handle. In the modifier rows, active mirrors the held key, while enabled tells whether
// the present key combination allows the action.
std::vector<PWToolUserAction> ReshapeTool::keyActionList() const
{
    if (!m_context)
        return {};
    std::vector<PWToolUserAction> rows = commonSelectionActionRows(*m_context, state(), currentPick());
    const ActionTerms t = actionTerms(*m_context, currentPick());
    const bool optionCommand = t.option && t.command;
    switch (state()) {
    case kOverHandle:
        rows.push_back(PWToolUserAction::clickDragWithMsg("reshape", /*active=*/false, !t.command && !t.shift));
        // Left out when there is no double-click text. Otherwise option alone disables the row,
        // since an option double-click zooms instead; adding shift enables it again, but option
        // with command disables it whatever shift is.
        if (!t.text.empty())
            rows.push_back(
                PWToolUserAction::doubleClickWithMsg(t.text, /*active=*/false, (t.shift || !t.option) && !optionCommand));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, !optionCommand));
        rows.push_back(PWToolUserAction::shiftClickWithMsg("remove from selection", t.shift, !t.command));
        // Disabled while shift is held, unless option and command are both down: shift with option
        // gives false, shift with option and command gives true.
        rows.push_back(
            PWToolUserAction::altDoubleClickWithMsg("zoom to selection", t.option, optionCommand || !t.shift));
        addTextToolRows(rows, t.command, !t.option);
        break;
    case kPressedHandle:
        rows.push_back(PWToolUserAction::dragWithMsg("reshape", /*active=*/false, /*enabled=*/true));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, /*enabled=*/true));
        break;
    case kDraggingHandle:
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, /*enabled=*/true));
        break;
    default:
        break;
    }
    return rows;
}

} // namespace Q7_NS

/*
 * Gives the shared selection tool the pointer's states, cursors and transitions, and does the work
 * of dragging a handle to resize a graphic or move a line's end. A press records the geometry as
 * it was, each step derives a new position or scale from that record and runs it as a command, and
 * the finish closes a scaling that was begun. The press therefore has to come before the steps,
 * and m_scaleBegun ties the begin and end commands together. Overlay and feedback then show the
 * grabbed element's bounds and readout.
 */
#include "core_engine/tools/q7_pointer_tool.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_transform_selection_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/portrayal/q7_graphic_control_if.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/tools/q7_selection_action_rows.h"
#include "core_engine/tools/q7_tool_readouts.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace Q7_NS {

namespace {

using Table = SelectionToolStateTable;
using S = PointerTool;

// Names the pointer's own state for each role the shared selection logic knows, then lists the
// cursors and transitions.
Table makePointerTable()
{
    Table t{};
    t.deactivated = S::kDeactivated;
    t.outsideUp = S::kOutsideUp;
    t.empty = S::kEmpty;
    t.overGraphic = S::kOverGraphic;
    t.overHandle = S::kOverHandle;
    t.overOwnBody = S::kOverOwnBody;
    t.overShortcut = S::kOverShortcut;
    t.outsideDown = S::kOutsideDown;
    t.pressedEmpty = S::kPressedEmpty;
    t.pressedGraphic = S::kPressedGraphic;
    t.pressedHandle = S::kPressedHandle;
    t.pressedOwnBody = S::kPressedOwnBody;
    t.pressedShortcut = S::kPressedShortcut;
    t.draggingRectangle = S::kDraggingRectangle;
    t.draggingHandle = S::kDraggingHandle;
    t.movingGraphics = S::kMovingGraphics;
    t.externalDrag = S::kExternalDrag;
    // One cursor per state, in the order given by the comments at the side. A new state needs its
    // cursor at the matching place, or the ones after it shift.
    t.cursors = {
        MCID_ARROW, // kNotStarted
        MCID_ARROW, // kDeactivated
        MCID_ARROW, // kOutsideUp
        MCID_ARROW, // kEmpty
        MCID_GRAPHIC_DRAG, // kOverGraphic
        MCID_ARROW_HEAD, // kOverHandle
        MCID_GRAPHIC_DRAG, // kOverOwnBody
        MCID_POINTING_HAND, // kOverShortcut
        MCID_ARROW, // kOutsideDown
        MCID_ARROW, // kPressedEmpty
        MCID_ARROW, // kPressedGraphic
        MCID_ARROW_HEAD_INVERSE, // kPressedHandle
        MCID_HAND, // kPressedOwnBody
        MCID_POINTING_HAND, // kPressedShortcut
        MCID_CROSSHAIR, // kDraggingRectangle
        MCID_ARROW_HEAD_INVERSE, // kDraggingHandle
        MCID_CLOSED_HAND, // kMovingGraphics
        MCID_DRAG_COPY_CURSOR, // kExternalDrag
    };
    t.optionCopyState = S::kPressedOwnBody;
    // A row holds a state, the first and last event of a range, and the rule that finds the next
    // state; a single event stands in both places. Only the kFixed rows name their target as a
    // fifth value: a drag from kPressedHandle goes to kDraggingHandle, and a release there goes
    // back to kOverHandle. kPressedGraphic and kPressedShortcut have no row for a drag.
    t.transitions = {
        {S::kNotStarted, kToolEventContextNotification, kToolEventZoomChanged, Table::kByButton},
        {S::kDeactivated, kToolEventContextNotification, kToolEventActivate, Table::kByButton},
        {S::kDeactivated, kToolEventMouseDown, kToolEventMouseDown, Table::kByButton},
        {S::kOutsideUp, kToolEventMouseMoved, kToolEventMouseMoved, Table::kHover},
        {S::kOutsideUp, kToolEventMouseDown, kToolEventMouseDown, Table::kPressAgain},
        {S::kEmpty, kToolEventContextNotification, kToolEventReset, Table::kHover},
        {S::kEmpty, kToolEventMouseMoved, kToolEventMouseMoved, Table::kHover},
        {S::kEmpty, kToolEventMouseDown, kToolEventMouseDown, Table::kPress},
        {S::kOverShortcut, kToolEventContextNotification, kToolEventReset, Table::kHover},
        {S::kOverShortcut, kToolEventMouseMoved, kToolEventMouseMoved, Table::kHover},
        {S::kOverShortcut, kToolEventMouseDown, kToolEventMouseDown, Table::kPress},
        {S::kOverGraphic, kToolEventContextNotification, kToolEventReset, Table::kHover},
        {S::kOverGraphic, kToolEventMouseMoved, kToolEventMouseMoved, Table::kHover},
        {S::kOverGraphic, kToolEventMouseDown, kToolEventMouseDown, Table::kPressOverGraphic},
        {S::kOverHandle, kToolEventContextNotification, kToolEventReset, Table::kHover},
        {S::kOverHandle, kToolEventMouseMoved, kToolEventMouseMoved, Table::kHover},
        {S::kOverHandle, kToolEventMouseDown, kToolEventMouseDown, Table::kPressAgain},
        {S::kOverOwnBody, kToolEventContextNotification, kToolEventReset, Table::kHover},
        {S::kOverOwnBody, kToolEventMouseMoved, kToolEventMouseMoved, Table::kHover},
        {S::kOverOwnBody, kToolEventMouseDown, kToolEventMouseDown, Table::kPressOverSelected},
        {S::kOutsideDown, kToolEventContextNotification, kToolEventReset, Table::kByButton},
        {S::kOutsideDown, kToolEventMouseMoved, kToolEventMouseMoved, Table::kByButton},
        {S::kOutsideDown, kToolEventMouseUp, kToolEventMouseUp, Table::kFixed, S::kOutsideUp},
        {S::kPressedEmpty, kToolEventContextNotification, kToolEventReset, Table::kPress},
        {S::kPressedEmpty, kToolEventMouseDragged, kToolEventMouseDragged, Table::kFixed, S::kDraggingRectangle},
        {S::kPressedEmpty, kToolEventMouseUp, kToolEventMouseUp, Table::kFixed, S::kEmpty},
        {S::kPressedGraphic, kToolEventContextNotification, kToolEventReset, Table::kPress},
        {S::kPressedGraphic, kToolEventMouseUp, kToolEventMouseUp, Table::kReleaseFromGraphic},
        {S::kPressedHandle, kToolEventContextNotification, kToolEventReset, Table::kPressAgain},
        {S::kPressedHandle, kToolEventMouseDragged, kToolEventMouseDragged, Table::kFixed, S::kDraggingHandle},
        {S::kPressedHandle, kToolEventMouseUp, kToolEventMouseUp, Table::kFixed, S::kOverHandle},
        {S::kPressedOwnBody, kToolEventContextNotification, kToolEventReset, Table::kPressAgain},
        {S::kPressedOwnBody, kToolEventMouseDragged, kToolEventMouseDragged, Table::kFixed, S::kMovingGraphics},
        {S::kPressedOwnBody, kToolEventMouseUp, kToolEventMouseUp, Table::kFixed, S::kOverOwnBody},
        {S::kPressedShortcut, kToolEventContextNotification, kToolEventReset, Table::kReleaseFromShortcut},
        {S::kPressedShortcut, kToolEventMouseUp, kToolEventMouseUp, Table::kReleaseFromShortcut},
        {S::kDraggingRectangle, kToolEventContextNotification, kToolEventActivate, Table::kPress},
        {S::kDraggingRectangle, kToolEventMouseUp, kToolEventMouseUp, Table::kReleaseFromShortcut},
        {S::kDraggingHandle, kToolEventContextNotification, kToolEventActivate, Table::kPress},
        {S::kDraggingHandle, kToolEventMouseUp, kToolEventMouseUp, Table::kReleaseFromShortcut},
        {S::kMovingGraphics, kToolEventContextNotification, kToolEventActivate, Table::kPress},
        {S::kMovingGraphics, kToolEventMouseUp, kToolEventMouseUp, Table::kReleaseFromMove},
        {S::kExternalDrag, kToolEventMouseUp, kToolEventMouseUp, Table::kReleaseFromMove},
        {S::kExternalDrag, kToolEventDragConcluded, kToolEventDragExited, Table::kReleaseFromMove},
    };
    return t;
}

// rotationReadout reports through its second argument whether the element is a line. Only that
// flag is wanted here, so the readout itself is dropped.
bool isLine(const DE_IF& element)
{
    bool line = false;
    (void)rotationReadout(element, line);
    return line;
}

} // namespace

// Built on the first call and kept for the life of the program, so the reference given to the base
// class in the constructor stays valid for every pointer tool.
const SelectionToolStateTable& PointerTool::stateTable()
{
    static const Table kTable = makePointerTable();
    return kTable;
}

// A press with Shift already held toggles the graphic in the selection, even on its handle;
// Shift pressed once the handle is dragged keeps the proportions.
PointerTool::PointerTool() : SelectionToolBase(stateTable(), false) {}

// Claims Option alone, and only while a handle is hovered, pressed or dragged, where it changes
// how the drag works. A mask that combines Option with another key does not match. With Option and
// Command both held the answer is false; without a context there are no flags to check, and it is
// true.
bool PointerTool::usesModifier(uint64_t mask) const
{
    if (mask != kModOption || (state() != kOverHandle && state() != kPressedHandle && state() != kDraggingHandle))
        return false;
    return !m_context || (m_context->getModifierFlags() & kModOption) == 0 ||
           (m_context->getModifierFlags() & kModCommand) == 0;
}

// Returns null for a graphic without an element. The caller owns the controller it gets.
std::unique_ptr<LE_IF> PointerTool::makeController(LE_IF& graphic)
{
    const DE_IF* element = graphic.getDE();
    if (element == nullptr)
        return nullptr;
    const PWBounds bounds = element->getBounds();
    // A line, or an element whose bounds are invalid or not an area, has no box to scale, so it
    // gets the holder instead of the scale controller.
    if (isLine(*element) || !bounds.valid || bounds.kind != PWBounds::Area)
        return makeControllerHolder(graphic, /*flag=*/true);
    return makeScaleControllerNode(graphic);
}

// Hands a press on a shortcut over to the image tool and returns true when it has taken the press.
// Needs m_context to be set. Without a selection or any controllers there is nothing to hit, so it
// leaves before the pick.
bool PointerTool::pressHandedOver(const PWPosition& position, uint64_t)
{
    if (m_context->selection().numSelectedGraphics() == 0 || !controllers().hasChildren())
        return false;
    LEToolShortcutAndControllerHandlePicker picker;
    BoundedView& view = m_context->getBoundedView();
    // Taken from the view's horizontal scale, so the reach of the pick follows the zoom.
    double tolerance = view.getScale().x;
    controllers().hit(view, position, tolerance, &picker, /*suppressVisit=*/false);
    if (picker.getShortcutCode() == 0)
        return false;
    // Cleared before the switch, because the press now belongs to the other tool and this one must
    // not go on treating the button as held.
    m_buttonDown = false;
    try {
        // setTool can end this tool's turn, so none of its members are used afterwards. If the
        // tool is not registered the exception is logged, and the press still counts as taken.
        m_context->setTool(kImageToolId);
    } catch (const std::out_of_range&) {
        q7Log("PointerTool::mouseDown() NO IMAGE TOOL REGISTERED, line %d", __LINE__);
    }
    return true;
}

// Tells a vertex drag from a resize: a vertex handle belongs to a controller with the vertex group
// code. It is false when nothing is grabbed, so a true result also means that m_grabbed and its
// owner can be used.
bool PointerTool::grabbedVertex() const
{
    const LEGraphicControl_IF* owner = m_grabbed ? m_grabbed->ownerController() : nullptr;
    return owner && owner->handleCode() == kVertexGroupHandleCode;
}

// Records the geometry before the first step changes it. Later steps measure from this record, so
// small errors do not add up during a long drag.
void PointerTool::handlePressed()
{
    DE_IF* element = grabbedElement();
    // Both are reset before the null check, so nothing from an earlier drag remains even when no
    // element is grabbed.
    m_scaleBegun = false;
    m_lineVertices.clear();
    if (element == nullptr)
        return;
    if (isLine(*element)) {
        // A line without a path leaves the list empty, and handleStep then skips the Shift and
        // Option rules that need both ends.
        if (const PWPathDef* path = element->getPath()) {
            m_lineVertices.push_back(path->startPosition());
            m_lineVertices.push_back(path->endPosition());
        }
    } else {
        initHandleResize(m_resize, element->getBounds());
    }
}

// Runs one step of the drag, either moving a vertex or scaling about an anchor. The modifiers are
// read afresh each time, so pressing or releasing a key in mid-drag counts from the next step.
void PointerTool::handleStep(bool)
{
    DE_IF* element = grabbedElement();
    if (element == nullptr || !m_context)
        return;
    const uint64_t flags = m_context->getModifierFlags();
    PWPosition position = snappedPointerInGrabbedFrame();
    if (grabbedVertex()) {
        const LEGraphicControl_IF* node = m_grabbed->ownerController();
        const long control = static_cast<long>(node->handleIndex());
        const long vertex = static_cast<long>(m_grabbed->handleIndex());
        const bool line = isLine(*element) && m_lineVertices.size() >= 2;
        // Shift keeps the line's direction by putting the pointer on the line through the original
        // ends. For ends (0, 0) and (10, 0), a pointer at (8, 3) becomes (8, 0).
        if ((flags & kModShift) && line) {
            PWPosition foot;
            projectOntoLine(m_lineVertices[0], m_lineVertices[1], position, foot);
            position = foot;
        }
        runStep<CommandStream>(std::make_unique<SelectionCMD_MoveGraphicCtlVertexToPosition>(
                                   SelectionCMD_MoveGraphicCtlVertexToPosition::createDocCMD(*element, position, control,
                                                                                            vertex)),
                               StepKeeping::Keep);
        // Option moves the other end too, so that the original midpoint stays in place: with ends
        // (0, 0) and (10, 0) and this end at (8, 0), the other goes to (2, 0) and the middle
        // remains (5, 0). It comes after the Shift rule and so mirrors the corrected position.
        if ((flags & kModOption) && line) {
            const PWPosition other = (m_lineVertices[0] + m_lineVertices[1]) - position;
            runStep<CommandStream>(std::make_unique<SelectionCMD_MoveGraphicCtlVertexToPosition>(
                                       SelectionCMD_MoveGraphicCtlVertexToPosition::createDocCMD(
                                           *element, other, control == 1 ? 0 : 1, vertex)),
                                   StepKeeping::Keep);
        }
        // Leaves before the scaling below, so m_scaleBegun stays false and handleFinished sends no
        // end command for a vertex drag.
        return;
    }
    const HandleResizeResult result = computeHandleResize(m_resize, m_grabbed->handleCode(), position,
                                                          (flags & kModShift) != 0, (flags & kModOption) != 0);
    // The begin command waits for the first step instead of the press, so a click on a handle
    // without a drag runs no scaling command. It must come before the first scale command and run
    // only once per drag.
    if (!m_scaleBegun) {
        m_scaleBegun = true;
        runStep<GraphicScalerCommandStream>(std::make_unique<SelectionCMD_BeginScaleGraphicAboutPosition>(
                                                SelectionCMD_BeginScaleGraphicAboutPosition::createDocCMD(*element)),
                                            StepKeeping::Keep);
    }
    runStep<GraphicScalerCommandStream>(
        std::make_unique<SelectionCMD_ScaleGraphicAboutPosition>(SelectionCMD_ScaleGraphicAboutPosition::createDocCMD(
            *element, result.anchor, std::make_pair(result.sx, result.sy))),
        StepKeeping::Keep);
}

// Ends the scaling only if a step began it, which leaves out plain clicks and vertex drags. The
// flag is cleared in any case, ready for the next press.
void PointerTool::handleFinished()
{
    DE_IF* element = grabbedElement();
    if (element && m_scaleBegun && !grabbedVertex() && m_context)
        runInStream(std::make_unique<SelectionCMD_EndScaleGraphicAboutPosition>(
                        SelectionCMD_EndScaleGraphicAboutPosition::createDocCMD(*element)),
                    StepKeeping::Keep);
    m_scaleBegun = false;
}

void PointerTool::handleOverlay(std::vector<PWBounds>& regions)
{
    DE_IF* element = grabbedElement();
    if (element == nullptr)
        return;
    // The same bounds that handleFeedback outlines, so the repainted area follows the outline. A
    // change to one call needs the same change in the other.
    addRepairBounds(shapeBoundsInSpread(*element), regions, *m_context, /*moveToModel=*/true, /*screenGrowth=*/false);
    // Made again on every pass, because the element's size and the pointer have moved;
    // handleFeedback paints it through portrayReadout.
    replaceReadout(makeGraphicReadoutAtPointer(*m_context, *element), regions);
}

void PointerTool::handleFeedback()
{
    DE_IF* element = grabbedElement();
    if (element == nullptr)
        return;
    portrayBoundsFeedback(shapeBoundsInSpread(*element), *m_context, /*moveToModel=*/true, /*diagonals=*/false, 0.5, 0.66, 0.66);
    portrayReadout();
}

std::string PointerTool::mouseActionText() const
{
    if (!m_context)
        return {};
    // The difference turns the state into a drag number that starts at 0 for the selection
    // rectangle, with the handle drag and the move after it. The drag states must therefore stay
    // together and in this order.
    return selectionDragText(*m_context, state() - kDraggingRectangle, "resize handle", isDuplicating());
}

// The rows depend on the state, on what is under the pointer and on the tool's own Shift and
// Option flags. Without a context there are none.
std::vector<PWToolUserAction> PointerTool::keyActionList() const
{
    if (!m_context)
        return {};
    return pointerActionRows(*m_context, state(), currentPick(), m_toolShift, m_toolOption);
}

} // namespace Q7_NS

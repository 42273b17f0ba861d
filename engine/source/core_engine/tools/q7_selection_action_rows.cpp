/*
 * Turns a tool state, the pick under the pointer and the modifiers held into rows of gesture
 * hints, and words the short texts shown during a drag. Both row builders first gather those facts
 * with actionTerms, then switch on the state; situations that the pointer and reshape machines
 * have in common go through sharedRows, so their wording and conditions agree. In a row, active
 * says that its modifier is held now and enabled says that the gesture is available with the
 * modifiers held now. Nothing is remembered between calls, so the rows are only as fresh as the
 * last request.
 */
#include "core_engine/tools/q7_selection_action_rows.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/tools/q7_pointer_tool.h"
#include "core_engine/tools/q7_reshape_tool.h"
#include "core_engine/tools/q7_tool_base.h"

namespace Q7_NS {

namespace {

using Rows = std::vector<PWToolUserAction>;

// Command marks these rows active while Option disables them, so with both held they show as held
// but unavailable.
void commandRows(Rows& rows, const ActionTerms& t)
{
    addTextToolRows(rows, t.command, !t.option);
}

/// What the selection tools offer alike in the situations their machines share.
enum class Situation { OverGraphic, OverSelected, RectangleArmed, Moving, Rectangle, Snapping };

// Appends to what rows already holds and leaves out a row whose gesture has no meaning here,
// rather than showing it disabled.
void sharedRows(Rows& rows, const ActionTerms& t, Situation situation)
{
    // Some gestures are lost only when Option and Command are held together, which neither flag
    // tells alone.
    const bool optionCommand = t.option && t.command;
    switch (situation) {
    case Situation::OverGraphic:
        // With a selection, Shift turns the click into "add to selection", so this row gives way
        // to that one. Shift without a selection leaves it enabled, as there is nothing to add to.
        rows.push_back(PWToolUserAction::clickWithMsg("select", /*active=*/false, !t.command && !(t.shift && t.selection)));
        rows.push_back(PWToolUserAction::clickDragWithMsg("move", /*active=*/false, !t.option && !t.command));
        // An empty text means that a double-click has nothing to do with text here.
        if (!t.text.empty())
            rows.push_back(PWToolUserAction::doubleClickWithMsg(t.text, /*active=*/false, !t.option));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, !optionCommand));
        if (t.selection)
            rows.push_back(PWToolUserAction::shiftClickWithMsg("add to selection", t.shift, !t.command));
        rows.push_back(PWToolUserAction::altDragWithMsg("duplicate", t.option, !t.command));
        rows.push_back(PWToolUserAction::altDoubleClickWithMsg(t.zoom, t.option, !t.command));
        commandRows(rows, t);
        break;
    case Situation::OverSelected:
        // Shift disables the move here but not over an unselected graphic: a shift-press takes a
        // selected graphic out of the selection, while it adds an unselected one that can then be
        // dragged.
        rows.push_back(PWToolUserAction::clickDragWithMsg("move", /*active=*/false, !t.shift && !t.option && !t.command));
        // Option alone leaves the double-click to the zoom row below. Option with Shift keeps this
        // row enabled, and Option with Command disables it whatever Shift does.
        if (!t.text.empty())
            rows.push_back(
                PWToolUserAction::doubleClickWithMsg(t.text, /*active=*/false, !optionCommand && !(t.option && !t.shift)));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, !optionCommand));
        rows.push_back(PWToolUserAction::shiftClickWithMsg("remove from selection", t.shift, !t.command));
        rows.push_back(PWToolUserAction::altDragWithMsg("duplicate", t.option, !t.shift && !t.command));
        // Shift alone disables the zoom, but Shift with Option and Command leaves it enabled.
        rows.push_back(
            PWToolUserAction::altDoubleClickWithMsg("zoom to selection", t.option, !t.shift || optionCommand));
        commandRows(rows, t);
        break;
    case Situation::RectangleArmed:
        // On a page without items a rectangle would catch nothing.
        if (t.pageHasItems)
            rows.push_back(PWToolUserAction::dragWithMsg("select shapes within an area", /*active=*/false, /*enabled=*/true));
        break;
    case Situation::Moving:
        // Option decides between the two drags: held, it disables this row and marks the duplicate
        // row active.
        rows.push_back(PWToolUserAction::dragWithMsg("move", /*active=*/false, !t.option));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, /*enabled=*/true));
        rows.push_back(PWToolUserAction::altDragWithMsg("duplicate", t.option, /*enabled=*/true));
        break;
    case Situation::Rectangle:
        rows.push_back(PWToolUserAction::shiftWithMsg("include shapes not fully enclosed", t.shift, /*enabled=*/true));
        break;
    case Situation::Snapping:
        // Option is read when the first step of a move opens its stream, so once graphics are
        // moving only snapping can still be changed.
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, /*enabled=*/true));
        break;
    }
}

} // namespace

// Both rows share one pair of flags; the caller decides when Command is usable, as commandRows
// does by passing the absence of Option.
void addTextToolRows(std::vector<PWToolUserAction>& rows, bool command, bool enabled)
{
    rows.push_back(PWToolUserAction::cmdClickWithMsg("go to Text Tool", command, enabled));
    rows.push_back(PWToolUserAction::cmdClickDragWithMsg("create text box", command, enabled));
}

std::string selectionDragText(DocPresentationContext& context, int step, const char* handleText, bool duplicating)
{
    switch (step) {
    case kDragTextRectangle:
        return "dragging selection rectangle";
    case kDragTextHandle:
        return std::string("dragging ") + handleText;
    case kDragTextGraphics: {
        const std::size_t count = context.selection().numSelectedGraphics();
        if (count < 2)
            return "dragging 1 shape";
        // Three shapes read "dragging 3 shapes", or "dragging 3 duplicate shapes" while
        // duplicating.
        return "dragging " + std::to_string(count) + " " + (duplicating ? "duplicate " : "") + "shapes";
    }
    case kDragTextExternal:
        return kExternalDragActionText;
    default:
        return {};
    }
}

// The tests run from the most specific case to the most general: path text wins over a container
// with a flow, and only a graphic with neither is offered new column text.
std::string textActionOf(const SelectionToolHit& pick)
{
    if (!pick.textGraphic)
        return {};
    if (pick.pathText)
        return "edit path text";
    const LayoutContainer_IF* container = textGraphicContainer(pick);
    if (container && container->hasFlow())
        return "edit column text";
    // rotationReadout is called for its second argument alone; the comma drops its result and
    // tests line. A graphic reported as a line gets no text action, while one without an element
    // keeps line false and falls through.
    const DE_IF* element = pick.textGraphic->getDE();
    bool line = false;
    if (element && (rotationReadout(*element, line), line))
        return {};
    return "add column text";
}

std::string zoomTextOf(const SelectionToolHit& pick)
{
    if (pick.graphic && (pick.graphic->isGroup() || pick.graphic->isInGroup()))
        return "zoom to group";
    return "zoom to shape";
}

// Takes one snapshot, so that all rows of a request are judged by the same modifiers and
// selection.
ActionTerms actionTerms(DocPresentationContext& context, const SelectionToolHit& pick)
{
    const uint64_t flags = context.getModifierFlags();
    // The values must stand in the order of the members of ActionTerms: the first six are all
    // bool, so two swapped ones would still compile.
    return ActionTerms{(flags & kModFunction) != 0,
                       (flags & kModShift) != 0,
                       (flags & kModOption) != 0,
                       (flags & kModCommand) != 0,
                       context.selection().numSelectedGraphics() > 0,
                       context.getCurrentPageItemCount() != 0,
                       textActionOf(pick),
                       zoomTextOf(pick)};
}

// A state without a case gives an empty list. The rows that constrain or centre a resize are
// marked active by toolShift and toolOption, not by the context's modifiers, so they follow the
// tool's last event.
std::vector<PWToolUserAction> pointerActionRows(DocPresentationContext& context, int state,
                                                const SelectionToolHit& pick, bool toolShift, bool toolOption)
{
    const ActionTerms t = actionTerms(context, pick);
    const bool optionCommand = t.option && t.command;
    Rows rows;
    switch (state) {
    case PointerTool::kEmpty:
        if (t.selection)
            rows.push_back(PWToolUserAction::clickWithMsg("clear selection", /*active=*/false, !t.command));
        // The text pick is a field of its own beside the graphic pick, so a double-click on text
        // can be offered even in the empty state.
        if (!t.text.empty())
            rows.push_back(PWToolUserAction::doubleClickWithMsg(t.text, /*active=*/false, !optionCommand));
        if (t.pageHasItems)
            rows.push_back(PWToolUserAction::clickDragWithMsg("select shapes within an area", /*active=*/false, !t.command));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, !t.option));
        commandRows(rows, t);
        break;
    case PointerTool::kOverGraphic:
        sharedRows(rows, t, Situation::OverGraphic);
        break;
    case PointerTool::kOverHandle:
        rows.push_back(PWToolUserAction::clickDragWithMsg("resize", /*active=*/false, !t.command));
        if (!t.text.empty())
            rows.push_back(PWToolUserAction::doubleClickWithMsg(t.text, /*active=*/false, !t.option));
        // Shift held before the press toggles the graphic; held during the drag it constrains.
        rows.push_back(PWToolUserAction::shiftClickWithMsg("remove from selection", t.shift, !t.command));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, !optionCommand));
        rows.push_back(PWToolUserAction::altWithMsg("resize about center", toolOption, !t.command));
        // Only Shift and Command together disable this; either one alone leaves it enabled.
        rows.push_back(PWToolUserAction::altDoubleClickWithMsg("zoom to selection", t.option, !(t.shift && t.command)));
        commandRows(rows, t);
        break;
    case PointerTool::kOverOwnBody:
        sharedRows(rows, t, Situation::OverSelected);
        break;
    case PointerTool::kOverShortcut:
        rows.push_back(PWToolUserAction::clickWithMsg("go to Image Tool", /*active=*/false, !t.command));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, !t.option));
        // The wording follows the size of the selection: two or more graphics zoom to the
        // selection, one to the shape.
        rows.push_back(PWToolUserAction::altDoubleClickWithMsg(context.selection().numSelectedGraphics() > 1
                                                                   ? "go to Image Tool, zoom to selection"
                                                                   : "go to Image Tool, zoom to shape",
                                                               t.option, /*enabled=*/true));
        commandRows(rows, t);
        break;
    case PointerTool::kPressedEmpty:
        sharedRows(rows, t, Situation::RectangleArmed);
        break;
    case PointerTool::kPressedHandle:
        rows.push_back(PWToolUserAction::dragWithMsg("resize", /*active=*/false, /*enabled=*/true));
        rows.push_back(PWToolUserAction::shiftWithMsg("constrain proportions", toolShift, /*enabled=*/true));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, /*enabled=*/true));
        rows.push_back(PWToolUserAction::altWithMsg("resize about center", toolOption, /*enabled=*/true));
        break;
    case PointerTool::kPressedOwnBody:
        sharedRows(rows, t, Situation::Moving);
        break;
    case PointerTool::kDraggingRectangle:
        sharedRows(rows, t, Situation::Rectangle);
        break;
    case PointerTool::kDraggingHandle:
        // The resize is under way, so its own row is gone and only the modifiers that still change
        // it remain.
        rows.push_back(PWToolUserAction::shiftWithMsg("constrain proportions", toolShift, /*enabled=*/true));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, /*enabled=*/true));
        rows.push_back(PWToolUserAction::altWithMsg("resize about center", toolOption, /*enabled=*/true));
        break;
    case PointerTool::kMovingGraphics:
        sharedRows(rows, t, Situation::Snapping);
        break;
    default:
        break;
    }
    return rows;
}

// Handle states of the calling tool match no case and give an empty list, to which the tool adds
// its own rows.
std::vector<PWToolUserAction> commonSelectionActionRows(DocPresentationContext& context, int state,
                                                        const SelectionToolHit& pick)
{
    const ActionTerms t = actionTerms(context, pick);
    const bool optionCommand = t.option && t.command;
    Rows rows;
    switch (state) {
    case ReshapeTool::kEmpty:
        if (t.selection)
            rows.push_back(PWToolUserAction::clickWithMsg("clear selection", /*active=*/false, !t.command));
        // This row is always present, unlike the pointer tool's: without a text action the
        // double-click leads to the Pointer Tool. The condition changes with it. With Command
        // alone held, "go to Pointer Tool" is disabled but "add column text" stays enabled, as
        // that needs Option as well to be disabled.
        rows.push_back(PWToolUserAction::doubleClickWithMsg(t.text.empty() ? std::string("go to Pointer Tool") : t.text,
                                                            /*active=*/false, t.text.empty() ? !t.command : !optionCommand));
        if (t.pageHasItems)
            rows.push_back(PWToolUserAction::clickDragWithMsg("select shapes within an area", /*active=*/false, !t.command));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, !t.option));
        commandRows(rows, t);
        break;
    case ReshapeTool::kOverGraphic:
        sharedRows(rows, t, Situation::OverGraphic);
        break;
    case ReshapeTool::kOverOwnBody:
        sharedRows(rows, t, Situation::OverSelected);
        break;
    case ReshapeTool::kPressedEmpty:
        sharedRows(rows, t, Situation::RectangleArmed);
        break;
    case ReshapeTool::kPressedOwnBody:
        sharedRows(rows, t, Situation::Moving);
        break;
    case ReshapeTool::kDraggingRectangle:
        sharedRows(rows, t, Situation::Rectangle);
        break;
    case ReshapeTool::kMovingGraphics:
        sharedRows(rows, t, Situation::Snapping);
        break;
    default:
        break;
    }
    return rows;
}

} // namespace Q7_NS

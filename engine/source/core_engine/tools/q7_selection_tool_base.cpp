/*
 * Runs press, drag and release for the selection tools, on top of a state table that each concrete
 * tool supplies. Events reach updateState, which picks what lies under the pointer, finds the new
 * state and sets the cursor; the mouse handlers decide separately between a rectangle, a move and
 * a handle drag. Drag steps run at once through m_stream, and the release files that stream as one
 * history entry. m_controllers holds the handles of the selected graphics and is rebuilt when the
 * selection changes, except while a handle is grabbed. Mouse events have no effect before activate
 * has supplied a context.
 */
#include "core_engine/tools/q7_selection_tool_base.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/commands/q7_migration_commands.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/commands/q7_transform_selection_commands.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_engine_defaults.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/portrayal/q7_graphic_control_if.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_main_model.h"
#include "core_engine/presentation/q7_main_view_picker.h"
#include "core_engine/render/q7_image_display_quality.h"
#include "core_engine/selection/q7_clipboard_graphic_collection.h"
#include "core_engine/selection/q7_clipboard_graphics.h"
#include "core_engine/tools/q7_tool_readouts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

namespace Q7_NS {

namespace {

using Table = SelectionToolStateTable;

// Tells the body of a controller from its handles: every other code counts as a handle.
constexpr std::uint16_t kBodyCode = kControllerBodyCode;

// False when the controller under the pointer belongs to another graphic than the one picked, as
// happens where graphics overlap.
bool ownController(const SelectionToolHit& pick)
{
    return pick.controller && pick.graphic && pick.controller->controlledGraphic() == pick.graphic;
}

bool isBody(const SelectionToolHit& pick) { return pick.controller && pick.controller->handleCode() == kBodyCode; }

// Not the opposite of isBody: without a controller both are false.
bool isHandle(const SelectionToolHit& pick) { return pick.controller && pick.controller->handleCode() != kBodyCode; }

// Leaves the text pick out of account, so text under the pointer alone still counts as nothing
// hit.
bool nothingHit(const SelectionToolHit& pick) { return !pick.graphic && !pick.controller && pick.shortcut == 0; }

/// Depth of a node below the top of its layout tree.
int depthOf(const LE_IF* node)
{
    // Counts the ancestors: a node with two of them gives 2, while a root and a null node both
    // give 0.
    int depth = 0;
    for (const LE_IF* parent = node ? node->getParent() : nullptr; parent; parent = parent->getParent())
        ++depth;
    return depth;
}

/// Copies of the selection appended to its spread and selected, for an option-drag; null
/// without a selection.
std::unique_ptr<DocCMD_IF> duplicateSelectionForDrag(DocPresentationContext& context)
{
    const std::vector<LE_IF*>& selected = context.selection().selectedGraphics();
    if (selected.empty())
        return nullptr;
    auto graphics = std::make_unique<ClipboardGraphics>();
    graphics->setFromLEGraphics(selected);
    auto command = createAppendGraphicsCMD(std::make_unique<ClipboardGraphicCollection>(std::move(graphics)),
                                           PWPosition());
    // A null command and an empty selection both answer null, and moveStep then goes on as a plain
    // move.
    if (!command)
        return nullptr;
    return std::make_unique<SelectionCMD_AppendGraphics>(std::move(command), static_cast<int>(context.getToolId()));
}

} // namespace

// Compares nodes by address, not by content. applyState uses it to notice that the pointer went to
// another target although the state stayed the same.
bool samePick(const SelectionToolHit& a, const SelectionToolHit& b)
{
    return a.graphic == b.graphic && a.textGraphic == b.textGraphic && a.controller == b.controller &&
           a.shortcut == b.shortcut && a.inTextSelection == b.inTextSelection && a.pathText == b.pathText;
}

SelectionToolBase::SelectionToolBase(const SelectionToolStateTable& table, bool grabHandlesWithShift)
    : m_table(table), m_grabHandlesWithShift(grabHandlesWithShift)
{
    // The rectangle reports back through dragUpdated and dragRectFinished, so it needs its owner
    // before a press can start it.
    m_dragRect.setOwner(this);
}

SelectionToolBase::~SelectionToolBase()
{
    m_controllers.deleteAllChildren();
}

// ---- the state machine ----

int SelectionToolBase::classify(Table::Rule rule, const SelectionToolHit& pick, bool pressed) const
{
    // Answers a state from the table, or kUnchanged to make updateState keep the state it has. The
    // rules differ mainly in which hit wins when several lie under the pointer: kPressAgain
    // prefers a handle to a graphic that is not the controller's own, while kPressOverSelected
    // prefers that graphic. Reordering the tests inside a rule therefore changes what the tool
    // does.
    const Table& t = m_table;
    const bool own = ownController(pick);
    const bool shortcut = pick.shortcut != 0;
    switch (rule) {
    case Table::kFixed:
        return Table::kUnchanged;
    case Table::kByButton:
        // The lowest bit of the button mask decides between press and hover. The call nests once
        // at most, since neither of those rules comes back here.
        return classify((pressedMouseButtons() & 1) ? Table::kPress : Table::kHover, pick, pressed);
    case Table::kHover:
    case Table::kPress: {
        const bool down = rule == Table::kPress;
        // A picked graphic without its own controller under the pointer wins even over a shortcut.
        if (pick.graphic && (!pick.controller || !own))
            return down ? t.pressedGraphic : t.overGraphic;
        const int onShortcut = down ? t.pressedShortcut : t.overShortcut;
        // The test above took the other graphics, so here the controller hit is the graphic's own.
        if (pick.graphic)
            return shortcut ? onShortcut : isBody(pick) ? (down ? t.pressedOwnBody : t.overOwnBody)
                                                        : (down ? t.pressedHandle : t.overHandle);
        if (!pick.controller)
            return shortcut ? onShortcut : (down ? t.pressedEmpty : t.empty);
        if (shortcut)
            return onShortcut;
        // A controller body without a picked graphic tells nothing new, so the state stays.
        return isBody(pick) ? Table::kUnchanged : (down ? t.pressedHandle : t.overHandle);
    }
    case Table::kPressAgain:
        if (pick.controller && !shortcut) {
            if (isHandle(pick))
                return t.pressedHandle;
            if (own)
                return t.pressedOwnBody;
        }
        if (shortcut)
            return t.pressedShortcut;
        if (pick.graphic)
            return t.pressedGraphic;
        if (!pick.controller)
            return t.pressedEmpty;
        return Table::kUnchanged;
    case Table::kPressOverGraphic:
        if (nothingHit(pick))
            return t.pressedEmpty;
        if (pick.controller && !shortcut) {
            if (isHandle(pick))
                return t.pressedHandle;
            if (own)
                return t.pressedOwnBody;
        }
        if (shortcut)
            return t.pressedShortcut;
        // The remaining case is a graphic without its own controller under the pointer. It goes to
        // pressedOwnBody, where the other press rules answer pressedGraphic.
        if (pick.graphic)
            return t.pressedOwnBody;
        return Table::kUnchanged;
    case Table::kPressOverSelected:
        if (nothingHit(pick))
            return t.pressedEmpty;
        if (shortcut)
            return t.pressedShortcut;
        if (pick.graphic && (!pick.controller || !own))
            return t.pressedGraphic;
        if (isHandle(pick))
            return t.pressedHandle;
        return own ? t.pressedOwnBody : Table::kUnchanged;
    case Table::kReleaseFromGraphic:
        if (pick.graphic && (!pick.controller || !own))
            return t.overGraphic;
        if (nothingHit(pick))
            return t.empty;
        // A release over a shortcut keeps the state here, whereas the rules for releasing from a
        // shortcut and from a move go to overShortcut.
        if (shortcut && (!pick.graphic || own))
            return Table::kUnchanged;
        if (own && isBody(pick))
            return t.overOwnBody;
        return isHandle(pick) ? t.overHandle : Table::kUnchanged;
    case Table::kReleaseFromShortcut:
        if (nothingHit(pick))
            return t.empty;
        if (shortcut)
            return t.overShortcut;
        if (own && isBody(pick))
            return t.overOwnBody;
        if (pick.graphic && (!pick.controller || !own))
            return t.overGraphic;
        return isHandle(pick) ? t.overHandle : Table::kUnchanged;
    case Table::kReleaseFromMove:
        if (nothingHit(pick))
            return t.empty;
        if (shortcut)
            return t.overShortcut;
        // After a move a handle is tested before a graphic that is not its own; the other two
        // release rules test them the other way round.
        if (isHandle(pick))
            return t.overHandle;
        if (pick.graphic && (!pick.controller || !own))
            return t.overGraphic;
        return own ? t.overOwnBody : Table::kUnchanged;
    }
    return Table::kUnchanged;
}

std::uint16_t SelectionToolBase::cursorOf(int state) const
{
    // Option is read at the time of the call, so pressing or releasing it changes the cursor as
    // soon as applyState runs again.
    if (state == m_table.optionCopyState && m_context && (m_context->getModifierFlags() & kModOption))
        return MCID_DRAG_COPY_CURSOR;
    // States the table has no cursor for get the arrow: with 8 cursors, states 0 to 7 are looked
    // up.
    if (state < 0 || static_cast<std::size_t>(state) >= m_table.cursors.size())
        return MCID_ARROW;
    return m_table.cursors[static_cast<std::size_t>(state)];
}

// Works in three steps: note the modifiers and the event, find the new state, then hand over to
// applyState. The state comes from the pointer's place outside the view, from an external drag, or
// from the transition table, in that order.
void SelectionToolBase::updateState(int event, uint64_t flags)
{
    // Deactivation passes 0 for the flags, which says nothing about the keys, so the last known
    // modifiers are kept.
    if (event != kToolEventDeactivate) {
        m_toolShift = (flags & kModShift) != 0;
        m_toolOption = (flags & kModOption) != 0;
    }
    int newState = m_state;
    // applyState reads this to decide whether listeners must be told, so it has to be set before
    // that call.
    m_lastEvent = event;
    SelectionToolHit pick;
    if (event == kToolEventDeactivate) {
        newState = m_table.deactivated;
    } else {
        if (!m_context)
            return;
        if (!m_context->isPositionInView()) {
            // A drag that leaves the view keeps its state and can go on beyond the edge. The pick
            // stays empty outside the view.
            if (m_dragKind == kNoDrag)
                newState = (pressedMouseButtons() & 1) ? m_table.outsideDown : m_table.outsideUp;
        } else if (event == kToolEventDragEntered) {
            newState = m_table.externalDrag;
        } else {
            pick = pickForSelectionTools(*m_context, m_context->getModelPosition(), &m_controllers);
            // The first row that matches both the state and the event range ends the search, even
            // if its rule answers kUnchanged, so the order of the rows in a table matters.
            for (const Table::Transition& row : m_table.transitions) {
                if (row.state != m_state || event < row.firstEvent || event > row.lastEvent)
                    continue;
                // A fixed target has to be taken here, as classify answers kUnchanged for that
                // rule.
                const int next = row.rule == Table::kFixed ? row.target : classify(row.rule, pick, m_buttonDown);
                if (next != Table::kUnchanged)
                    newState = next;
                break;
            }
        }
    }
    // Both picks must be in place before applyState compares them. On deactivation the current
    // pick becomes empty.
    m_previousPick = m_currentPick;
    m_currentPick = pick;
    applyState(newState);
}

void SelectionToolBase::applyState(int newState)
{
    // These events can change the hints while state and pick stay the same: a modifier changes
    // which rows are active, and a selection change adds or removes rows. During a drag only the
    // modifier change still notifies.
    const bool notify = m_lastEvent == kToolEventFlagsChanged ||
                        ((m_lastEvent == kToolEventSelectionChanged || m_lastEvent == kToolEventReset) &&
                         m_dragKind == kNoDrag);
    // While dragging, the pointer passes over other graphics all the time, so a different pick
    // alone does not count as a change then.
    if (newState == m_state && (samePick(m_previousPick, m_currentPick) || m_dragKind != kNoDrag)) {
        // The cursor can differ within one state, because Option swaps it in the state for
        // copying.
        MouseManager::instance().setCursor(cursorOf(m_state));
        if (notify)
            notifyInfoChanged();
        return;
    }
    m_previousState = m_state;
    m_state = newState;
    if (newState != m_table.externalDrag)
        MouseManager::instance().setCursor(cursorOf(newState));
    notifyInfoChanged();
}

// ---- activation and the controllers ----

void SelectionToolBase::activate(DocPresentationContext& context)
{
    // Starts without a press, a stream or a text selection left from earlier use, and builds the
    // controllers before the state is worked out, since the pick takes them into account.
    ToolBase::activate(context);
    context.selection().clearTextSelection(/*notify=*/true);
    clearPress();
    m_stream.reset();
    rebuildControllers();
    // Without a known pointer position there is nothing to pick, so the state waits for a later
    // event.
    if (context.isMouseKnown())
        updateState(kToolEventActivate, context.getModifierFlags());
}

// The order matters: an open stream is recorded and filed while m_context is still set, because
// recordMove and fileStream return at once without it. The deactivated state is set last, by the
// event that updateState handles without a context.
void SelectionToolBase::deactivate(DocPresentationContext& context)
{
    if (m_stream && m_context == &context) {
        // The steps already ran: they go to the history as one entry rather than stay applied
        // where undo cannot reach them.
        if (m_grabbed)
            handleFinished();
        else
            recordMove();
        fileStream();
    }
    m_stream.reset();
    if (m_context == &context) {
        m_context = nullptr;
        notifyDeactivated();
    }
    clearPress();
    m_controllers.deleteAllChildren();
    m_rectangleGraphics.clear();
    updateState(kToolEventDeactivate, 0);
}

// Leaves m_stream alone, so a caller that ends a press this way must file or drop the stream
// itself.
void SelectionToolBase::clearPress()
{
    m_buttonDown = false;
    m_pressed = false;
    m_grabbed = nullptr;
    m_dragKind = kNoDrag;
    m_singleGraphic = nullptr;
    m_dragFailed = false;
}

void SelectionToolBase::reset()
{
    if (!m_context)
        return;
    // During a move or a handle drag the press and its stream are kept, and only the state is
    // worked out again.
    if (!m_pressed) {
        clearPress();
        m_stream.reset();
        rebuildControllers();
    }
    updateState(kToolEventReset, m_context->getModifierFlags());
}

void SelectionToolBase::currentSpreadChanged()
{
    // An empty selection is left alone, so that no needless notification goes out.
    if (m_context && m_context->selection().numSelectedGraphics() > 0)
        m_context->selection().clearGraphicSelection(/*notify=*/true);
}

void SelectionToolBase::selectionChanged()
{
    if (!m_context)
        return;
    rebuildControllers();
    const std::vector<LE_IF*>& selected = m_context->selection().selectedGraphics();
    // A single graphic newly selected while the button is down, such as the copy made by an
    // option-drag, makes the move count from the last pointer position. Remembering the graphic
    // keeps this from happening again at each later notification. In an ordinary press mouseDown
    // sets the press position again afterwards.
    if (m_buttonDown && selected.size() == 1 && selected.front() != m_singleGraphic) {
        m_pressPosition = m_lastPosition;
        m_singleGraphic = selected.front();
    }
    updateState(kToolEventSelectionChanged, m_context->getModifierFlags());
}

PWLocation SelectionToolBase::spreadLocationOf(const LE_IF& graphic)
{
    PWLocation location;
    leLocationToGlobal(graphic, location);
    return location;
}

void SelectionToolBase::rebuildControllers()
{
    // The grabbed handle lives in this tree: while it is dragged the tree stays.
    if (m_grabbed)
        return;
    // The old controllers go before the tests below, so an empty selection ends with an empty
    // tree.
    m_controllers.deleteAllChildren();
    if (!m_context)
        return;
    const std::vector<LE_IF*>& selected = m_context->selection().selectedGraphics();
    LE_IF* spreadNode = m_context->getCurrentSpreadNode();
    if (selected.empty() || spreadNode == nullptr)
        return;
    const PWLocation spread = spreadLocationOf(*spreadNode);
    for (LE_IF* graphic : selected) {
        std::unique_ptr<LE_IF> controller = makeController(*graphic);
        // A tool may have no controller for a graphic, so the tree can hold fewer controllers than
        // there are selected graphics.
        if (!controller)
            continue;
        controller->setLocation(composeLocation(spread, spreadLocationOf(*graphic)));
        m_controllers.appendChild(std::move(controller));
    }
}

// ---- the press ----

LEGraphicControl_IF* SelectionToolBase::hitController(const PWPosition& position)
{
    if (!m_context || m_context->selection().numSelectedGraphics() == 0 || !m_controllers.hasChildren())
        return nullptr;
    LEControllerPicker picker;
    BoundedView& view = m_context->getBoundedView();
    // The view's scale serves as the tolerance, so the reach of a handle in document units follows
    // the zoom.
    double tolerance = view.getScale().x;
    m_controllers.hit(view, position, tolerance, &picker, /*suppressVisit=*/false);
    LE_IF* node = picker.getPicked();
    return node ? interfaceCast<LEGraphicControl_IF>(*node, kLEGraphicControlInterface) : nullptr;
}

// Needs a context: unlike hitController it does not test for one, so its callers must.
LE_IF* SelectionToolBase::pickGraphic(const PWPosition& position)
{
    MainViewPicker<LEGraphicPickerForGraphicTools> picker;
    picker.pick(position, *m_context);
    return picker.getPicked();
}

// m_grabbed is set first because it keeps rebuildControllers from deleting this controller if a
// notification arrives during the calls that follow.
void SelectionToolBase::grab(LEGraphicControl_IF& controller)
{
    m_grabbed = &controller;
    m_pressed = true;
    controller.beginDrag();
    handlePressed();
}

// Settles what a drag will do. A grabbed handle sets m_grabbed and m_pressed, a press on a graphic
// to be moved sets m_pressed alone, and a press on nothing starts the rectangle and leaves both
// unset. mouseDragged and mouseUp choose their path by these members.
void SelectionToolBase::mouseDown(const PWPosition& position, uint64_t flags, int clicks)
{
    if (!m_context)
        return;
    m_buttonDown = true;
    m_dragFailed = false;
    if ((flags & kModCommand) || clicks > 1) {
        // Changing the tool can deactivate this one and clear m_context, so the context is held in
        // a local reference for the calls after it.
        DocPresentationContext& context = *m_context;
        try {
            context.setTool(kTextToolId);
            m_buttonDown = false;
            // The click count is passed on as 1, so a double-click reaches the text tool as a
            // first click.
            if (Tool_IF* tool = context.getTool())
                tool->mouseDown(position, flags, 1);
            return;
        } catch (const std::out_of_range&) {
            // Without a text tool the press selects as a single click would.
            q7Log("SelectionToolBase::mouseDown() NO TEXT TOOL REGISTERED, line %d", __LINE__);
        }
    }
    if (pressHandedOver(position, flags))
        return;
    // Runs before the selection changes, so the press is judged against the selection as the user
    // saw it.
    updateState(kToolEventMouseDown, flags);
    const bool shift = (flags & kModShift) != 0;
    SelectionManager& selection = m_context->selection();
    bool decided = false;
    // With Shift the controllers come first only for tools that grab handles with Shift; for the
    // others a shift-press is about the selection.
    if (!shift || m_grabHandlesWithShift) {
        if (LEGraphicControl_IF* controller = hitController(position)) {
            if (controller->handleCode() != kBodyCode) {
                grab(*controller);
                decided = true;
            } else if (!shift && pickGraphic(position) == controller->controlledGraphic()) {
                // Pressing a graphic that is already selected leaves the selection as it is, so
                // that several graphics can be dragged together. If another graphic is picked at
                // this point, the press goes to that one instead.
                m_pressed = true;
                decided = true;
            }
        }
    }
    if (!decided) {
        LE_IF* graphic = pickGraphic(position);
        // A shift-press on a handle is a shift-click on the graphic it belongs to, wherever in
        // the handle's reach it lands, on the graphic or just beside it.
        if (shift && !m_grabHandlesWithShift)
            if (LEGraphicControl_IF* controller = hitController(position);
                controller && controller->handleCode() != kBodyCode && controller->controlledGraphic())
                graphic = controller->controlledGraphic();
        if (graphic == nullptr) {
            // A press on nothing clears the selection even with Shift held.
            selection.clearGraphicSelection(/*notify=*/true);
            m_dragRect.start(position);
        } else if (!shift) {
            m_pressed = true;
            // This step is silent, so listeners hear of one change and not of an empty selection
            // in between.
            selection.clearGraphicSelection(/*notify=*/false);
            selection.addGraphic(graphic, /*notify=*/true);
        } else {
            const std::vector<LE_IF*>& selected = selection.selectedGraphics();
            if (std::find(selected.begin(), selected.end(), graphic) != selected.end()) {
                // m_pressed stays false and the rectangle is not started, so a drag that follows
                // moves nothing.
                selection.removeGraphic(graphic, /*notify=*/true);
            } else if (selected.empty() || depthOf(selected.front()) == depthOf(graphic)) {
                // A selection takes in graphics of one depth: if the first selected graphic lies
                // at depth 2, a graphic at depth 3 inside a group is not added. An empty selection
                // accepts any depth.
                m_pressed = true;
                selection.addGraphic(graphic, /*notify=*/true);
            }
        }
        // Selecting the graphic can have built its controllers just now, so a handle under the
        // pointer can be grabbed with this same press.
        if (m_pressed && m_context) {
            LEGraphicControl_IF* controller = hitController(position);
            if (controller && controller->handleCode() != kBodyCode)
                grab(*controller);
        }
    }
    // The selection changes and handle calls above notify others, which can end in this tool being
    // deactivated.
    if (!m_context)
        return;
    // Set after the selection changes, because selectionChanged may have put the previous pointer
    // position here.
    m_pressPosition = position;
    m_lastPosition = position;
    const std::vector<LE_IF*>& selected = selection.selectedGraphics();
    if (!selected.empty()) {
        m_singleGraphic = selected.size() == 1 ? selected.front() : nullptr;
        // moveStep measures its targets from this origin, and keptOnPasteboard uses the outline to
        // tell whether the graphics began inside the pasteboard.
        m_pressOutline = selection.getSelectionOutlineBounds();
        m_referenceOrigin = m_pressOutline.origin;
    }
}

// ---- the drag ----

void SelectionToolBase::runInStream(std::unique_ptr<DocCMD_IF> step, StepKeeping keeping)
{
    // The step takes effect on the document at once; keeping says whether the stream also holds on
    // to it for the history. A step that fails ends the whole drag.
    if (!m_stream || !m_context || !m_context->getDocument())
        return;
    if (!m_context->sendStreamStep(*m_stream, std::move(step), keeping))
        abandonDrag();
}

void SelectionToolBase::abandonDrag()
{
    // Later steps would build on changes that no history entry describes any more.
    m_stream.reset();
    // Makes mouseDragged ignore further movement until the release clears it.
    m_dragFailed = true;
    m_dragKind = kNoDrag;
    if (m_context)
        m_context->requestRedraw(RA_ToolOverlay);
}

void SelectionToolBase::mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags)
{
    ToolBase::mouseDragged(position, movement, flags);
    if (!m_context || !m_buttonDown || m_dragFailed)
        return;
    updateState(kToolEventMouseDragged, flags);
    if (!m_pressed) {
        m_dragKind = kRectangleDrag;
        // The rectangle is inactive when the press took a graphic out of the selection, and then
        // there is nothing to update.
        if (m_dragRect.state() == DragRect::kActive)
            m_dragRect.update(position);
    } else if (!m_grabbed) {
        m_dragKind = kMoveDrag;
        moveStep(position);
    } else {
        m_dragKind = kHandleDrag;
        // Passing true marks a step caused by pointer movement; flagsChanged passes false when
        // only the modifiers changed.
        handleStep(true);
    }
    // Updated after the step, because a selection change raised by the step takes this value as
    // its new press position.
    m_lastPosition = position;
    // The step can have dropped the stream or deactivated the tool, so both are tested again.
    if (m_stream && m_context && m_context->getDocument())
        m_stream->finish(*m_context->getDocument());
}

// Works out where the outline should be now and moves it there from where it is, instead of adding
// up pointer movements, so snapping and clamping leave no growing error. With a reference origin
// at x 100, a press at 20 and the pointer at 35, the target is 115 before snapping; an outline
// already at 110 moves by 5.
void SelectionToolBase::moveStep(const PWPosition& position)
{
    SelectionManager& selection = m_context->selection();
    if (selection.numSelectedGraphics() == 0)
        return;
    const PWBounds outline = selection.getSelectionOutlineBounds();
    const PWPosition target =
        keptOnPasteboard(m_context->snapPosition(m_referenceOrigin + (position - m_pressPosition)), outline);
    const PWPosition step = target - outline.origin;
    // A press that hardly moves opens no stream, so mouseUp files nothing and the click leaves no
    // history entry.
    if (std::fabs(step.x) < 1e-6 && std::fabs(step.y) < 1e-6)
        return;
    if (!m_stream) {
        m_stream = std::make_unique<CommandStreamExecAll_2>();
        // Option counts only when the stream is opened; pressing it later in the drag makes no
        // copies.
        if (m_context->getModifierFlags() & kModOption)
            if (std::unique_ptr<DocCMD_IF> duplicate = duplicateSelectionForDrag(*m_context)) {
                m_duplicating = true;
                // This step is kept, unlike the moves: the net move recorded at the release does
                // not create the copies.
                runInStream(std::move(duplicate), StepKeeping::Keep);
            }
        // Taken after the duplication, so that the record describes the copies if the selection
        // has gone over to them. If duplicating failed, m_stream is empty by now and the steps
        // below do nothing.
        m_movedGraphics = m_context->makeSelectedGraphicsRef();
        m_movedOrigin = firstSelectedLocation();
        m_movedLocations.clear();
        for (const DE_IF* graphic : m_movedGraphics.m_Graphics)
            m_movedLocations.push_back(graphic->getLocation());
    }
    // The steps run and are let go: the history gets the net move at the release.
    runInStream(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_Translate>>(step), StepKeeping::LetGo);
    migrateAcrossSpreads(outline.centre);
}

namespace {

/// A node's bounds in model coordinates (spreads are not turned).
PWBounds modelBoundsOf(const LE_IF& node)
{
    PWLocation location;
    leLocationToGlobal(node, location);
    return transformBounds(node.getBounds(), location);
}

/// The origin on one axis that keeps an extent inside [low, high], when it fits there.
double keptWithin(double origin, double extent, double low, double high)
{
    // An extent that does not fit is left where it is; this also guarantees the ordered limits
    // that std::clamp requires. In a range of 0 to 100, an extent of 10 at 95 is moved to 90, and
    // at -5 to 0.
    if (extent > high - low)
        return origin;
    return std::clamp(origin, low, high - extent);
}

} // namespace

PWPosition SelectionToolBase::keptOnPasteboard(const PWPosition& origin, const PWBounds& outline) const
{
    // Beyond the pasteboard nothing is drawn and the rulers end: a graphic dragged past the
    // window's edge stops at the current spread's pasteboard across, and at the first and the
    // last spread's pasteboards down the document (so that it can still move to another spread).
    MainModel& model = m_context->mainModel();
    const LE_IF* current = model.getSpreadCanvas(m_context->getCurrentSpreadIndex());
    if (current == nullptr || !outline.valid)
        return origin;
    // Across, the current spread alone sets the limits; the loop widens only the vertical range.
    // Spreads covering 0 to 10 and 12 to 22 allow 0 to 22, gap included.
    PWBounds allowed = modelBoundsOf(*current);
    for (int64_t spread = 0; const LE_IF* canvas = model.getSpreadCanvas(spread); ++spread) {
        const PWBounds bounds = modelBoundsOf(*canvas);
        const double bottom = std::min(allowed.origin.y, bounds.origin.y);
        const double top = std::max(allowed.origin.y + allowed.extents.height, bounds.origin.y + bounds.extents.height);
        allowed.origin.y = bottom;
        allowed.extents.height = top - bottom;
    }
    const PWPosition spreadOrigin = m_context->getSpreadLocation().position;
    // The outline and the proposed origin are in the spread's frame, so the limits are brought
    // into it as well.
    allowed.origin -= spreadOrigin;
    PWPosition kept = origin;
    // A graphic that already lay beyond the pasteboard on an axis is not pulled in on it.
    const auto inside = [](double start, double extent, double low, double high) {
        // The small slack lets an outline that lies exactly on the edge count as inside despite
        // rounding.
        return start >= low - 1e-6 && start + extent <= high + 1e-6;
    };
    const double left = allowed.origin.x;
    const double right = left + allowed.extents.width;
    const double bottom = allowed.origin.y;
    const double top = bottom + allowed.extents.height;
    // Judged by the outline at the press, so the answer does not change as the graphics move. Each
    // axis is decided for itself: a graphic that began too far left can still be held vertically.
    if (inside(m_pressOutline.origin.x, m_pressOutline.extents.width, left, right))
        kept.x = keptWithin(origin.x, outline.extents.width, left, right);
    if (inside(m_pressOutline.origin.y, m_pressOutline.extents.height, bottom, top))
        kept.y = keptWithin(origin.y, outline.extents.height, bottom, top);
    return kept;
}

// Answers a default location when nothing is selected or the first graphic has no element.
PWLocation SelectionToolBase::firstSelectedLocation() const
{
    const std::vector<LE_IF*>& selected = m_context->selection().selectedGraphics();
    const DE_IF* element = selected.empty() ? nullptr : selected.front()->getDE();
    return element ? element->getLocation() : PWLocation();
}

void SelectionToolBase::migrateAcrossSpreads(const PWPosition& spreadCentre)
{
    PageManager* pages = m_context->getPageManager();
    const PWLocation& spread = m_context->getSpreadLocation();
    PWPosition centre = spreadCentre;
    // The centre comes in the spread's frame; it is turned and then shifted into model
    // coordinates, which the spread lookup needs. A negligible angle skips the turn.
    if (std::fabs(spread.orientation.angle) >= 1e-6)
        centre = centre.rotated(spread.orientation.angle);
    centre += spread.position;
    const int64_t target = m_context->mainModel().pickSpreadIndex(m_context->getBoundedView(), centre);
    const int64_t current = m_context->getCurrentSpreadIndex();
    // A negative index means that no spread was found there, as between two spreads, and the
    // graphics stay on their present one.
    if (pages == nullptr || target < 0 || target == current)
        return;
    runInStream(std::make_unique<SelectionCMD_MigrateGraphicsToSpread>(
                    SelectionCMD_MigrateGraphicsToSpread::createDocCMD(static_cast<long>(target))),
                StepKeeping::LetGo);
    // Spreads are stacked downwards by the pasteboard's height and the spacing between them;
    // the press origin follows the graphics into the new spread's frame.
    const double height = pages->getPasteboardExtents().height;
    ApplicationManager_IF* app = applicationManager();
    const double spacing = app ? app->getEngineDefaults().spreadSpacingFactor : 0.01;
    // With a pasteboard height of 800 and a factor of 0.01 the spacing is 8, so going from spread
    // 0 to spread 2 shifts by 2 times 808, or 1616. Going back to an earlier spread gives a
    // negative shift.
    const PWPosition shift(migrationOffsetX(*pages, static_cast<long>(current), static_cast<long>(target)),
                           static_cast<double>(target - current) * (height + height * spacing));
    // The reference origin and the press outline must shift together: the first gives the next
    // target, the second decides whether the pasteboard limits apply, and both are read in the
    // frame of the current spread.
    m_referenceOrigin += shift;
    m_pressOutline.origin += shift;
    m_pressOutline.updateKind();
}

void SelectionToolBase::dragUpdated(const PWPosition&)
{
    // The overlay reads the rectangle from m_dragRect when it is built, so the position passed in
    // is not needed.
    if (m_context)
        m_context->requestRedraw(RA_ToolOverlay);
}

// ---- the release ----

void SelectionToolBase::recordMove()
{
    if (!m_stream || !m_context || !m_context->getDocument())
        return;
    // The steps move all selected graphics by the same amount, so the first one's offset stands
    // for them all: from x 40 to x 65 records 25. The references from the start and from now are
    // both passed, because the graphics may have changed spread on the way.
    const PWPosition offset = firstSelectedLocation().position - m_movedOrigin.position;
    m_stream->addCommand(std::make_unique<SelectionCMD_MigrateAndTranslateGraphicsToSpread>(
                             SelectionCMD_MigrateAndTranslateGraphicsToSpread::createDocCMD(
                                 offset, m_movedGraphics, m_context->makeSelectedGraphicsRef(), m_movedLocations)),
                         *m_context->getDocument(), true);
}

void SelectionToolBase::fileStream()
{
    // Emptied before anything is sent, so a deactivation or reset set off by the command finds no
    // stream to file a second time.
    std::unique_ptr<DocCMDStream_IF> stream = std::move(m_stream);
    if (!stream || !m_context || !m_context->getDocument())
        return;
    m_context->requestRedraw(RA_ToolOverlay);
    sendCommand(std::move(stream));
}

void SelectionToolBase::mouseUp(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    // Cleared before updateState, which otherwise treats the drag as still going on: it would keep
    // the state outside the view and ignore a new pick.
    m_dragKind = kNoDrag;
    m_duplicating = false;
    updateState(kToolEventMouseUp, flags);
    if (m_pressed) {
        // There is no stream after a plain click or a failed drag, and then nothing goes to the
        // history.
        if (m_stream) {
            if (m_grabbed)
                handleFinished();
            else
                recordMove();
            fileStream();
        }
    } else if (m_dragRect.state() == DragRect::kActive) {
        // Ends in dragRectFinished, which makes the selection.
        m_dragRect.finish(m_dragRect.currentPosition());
    }
    m_stream.reset();
    m_dragFailed = false;
    // Noted before m_grabbed is cleared, since rebuildControllers refuses to run while it is set.
    // The handles were kept through the drag and must now be made anew for the changed graphic.
    const bool wasGrabbed = m_grabbed != nullptr;
    m_buttonDown = false;
    m_pressed = false;
    m_grabbed = nullptr;
    if (wasGrabbed)
        rebuildControllers();
}

void SelectionToolBase::dragRectFinished(const PWPosition&)
{
    if (!m_context || m_dragRect.state() == DragRect::kIdle)
        return;
    const PWPosition& a = m_dragRect.startPosition();
    const PWPosition& b = m_dragRect.currentPosition();
    if (a == b)
        return;
    const PWBounds rectangle(a, b);
    // A rectangle that is flat on one axis has no area and selects nothing.
    if (rectangle.kind != PWBounds::Area)
        return;
    // Without Shift only fully enclosed graphics are taken, the same choice as buildOverlay
    // previews.
    selectGraphicsInRectangle(*m_context, rectangle, (m_context->getModifierFlags() & kModShift) == 0);
}

// ---- the other events ----

void SelectionToolBase::mouseMoved(const PWPosition&, uint64_t flags, int)
{
    if (m_context)
        updateState(kToolEventMouseMoved, flags);
}

void SelectionToolBase::flagsChanged(uint64_t)
{
    if (!m_context)
        return;
    // The modifiers come from the context, and the flags passed in are not used.
    updateState(kToolEventFlagsChanged, m_context->getModifierFlags());
    // Repeats the handle step at the same pointer position, so that a constraint switched by a
    // modifier shows at once and not only at the next movement.
    if (m_pressed && m_dragKind == kHandleDrag && m_grabbed) {
        handleStep(false);
        if (m_stream && m_context->getDocument())
            m_stream->finish(*m_context->getDocument());
    }
    // Shift changes which graphics the rectangle takes in, so the preview has to be built again.
    if (m_dragKind == kRectangleDrag)
        m_context->requestRedraw(RA_ToolOverlay);
}

void SelectionToolBase::deleteSelection()
{
    if (m_context == nullptr || m_context->getSelectionManager().numSelectedGraphics() == 0)
        return;
    // The command is built by the function passed in, which reads the selection when it is called.
    sendCommand([this] {
        return std::make_unique<SelectionCMD_DeleteGraphics>(
            std::make_unique<DocCMD_DeleteGraphics>(m_context->makeSelectedGraphicsRef()));
    });
}

void SelectionToolBase::nudge(int direction)
{
    if (m_context == nullptr)
        return;
    sendCommand([direction] { return std::make_unique<SelectionCMD_NudgeGraphics>(direction); });
}

// ---- the handle helpers ----

DE_IF* SelectionToolBase::grabbedElement() const
{
    // Null when no handle is grabbed, or when its graphic is missing or has no element.
    LE_IF* graphic = m_grabbed ? m_grabbed->controlledGraphic() : nullptr;
    return graphic ? graphic->getDE() : nullptr;
}

PWPosition SelectionToolBase::snappedPointerInGrabbedFrame() const
{
    const LE_IF* graphic = m_grabbed ? m_grabbed->controlledGraphic() : nullptr;
    if (!graphic || !m_context)
        return PWPosition();
    // In the graphic's own frame its sides lie along the axes, so handle code need not allow for
    // its rotation.
    return mapIntoFrame(m_context->getSnappedSpreadPosition(), spreadLocationOf(*graphic));
}

// ---- feedback ----

void SelectionToolBase::replaceReadout(std::unique_ptr<LE_IF> readout, std::vector<PWBounds>& regions)
{
    // Takes ownership, and a null readout removes the old one. It is stored here while the overlay
    // is built and drawn later by portrayReadout, so the regions must already cover it.
    m_readout = std::move(readout);
    if (m_readout && m_context)
        addRepairBounds(transformBounds(m_readout->getRenderBounds(m_context->getBoundedView()),
                                        m_readout->getLocation()),
                        regions, *m_context, /*moveToModel=*/false, /*screenGrowth=*/false);
}

void SelectionToolBase::portrayReadout()
{
    if (!m_readout || !m_context)
        return;
    // A copy, so the label options set here do not reach other drawing that uses the context.
    PortrayContext portray = m_context->getPortrayContext();
    portray.options = kLabelPortrayOptions;
    portray.imageDisplayQuality = kImageQualityNone;
    m_readout->portray(m_context->getBoundedView(), PWLocation(), portray, /*cull=*/false);
}

// Collects the regions that need repainting, while buildFeedback does the drawing. The two switch
// on the same drag kinds and apply the same tests, and a change to what one draws needs the
// matching region in the other.
void SelectionToolBase::buildOverlay(std::vector<PWBounds>& regions)
{
    if (!m_context)
        return;
    switch (m_dragKind) {
    case kNoDrag:
    case kHandleDrag:
        if (m_controllers.hasChildren()) {
            addRepairBounds(m_controllers.getRenderBounds(m_context->getBoundedView()), regions, *m_context, /*moveToModel=*/false,
                            /*screenGrowth=*/false);
            if (m_grabbed)
                handleOverlay(regions);
        }
        break;
    case kRectangleDrag: {
        if (m_dragRect.state() != DragRect::kActive || m_dragRect.startPosition() == m_dragRect.currentPosition())
            break;
        PWBounds rectangle(m_dragRect.startPosition(), m_dragRect.currentPosition());
        if (rectangle.kind != PWBounds::Area)
            break;
        const bool shift = (m_context->getModifierFlags() & kModShift) != 0;
        m_rectangleGraphics = collectGraphicsInRectangle(*m_context, rectangle, !shift);
        if (!m_rectangleGraphics.empty()) {
            // Widens the rectangle by half a scale unit on each side: with a scale of 2 the origin
            // goes back by 1 and each extent grows by 2.
            const double s = m_context->getBoundedView().getScale().x;
            rectangle.origin -= PWPosition(s / 2.0, s / 2.0);
            rectangle.extents = PWExtents(rectangle.extents.width + s, rectangle.extents.height + s);
            rectangle.updateKind();
        }
        addRepairBounds(rectangle, regions, *m_context, /*moveToModel=*/false, /*screenGrowth=*/false);
        // Only with Shift can a graphic in the preview reach outside the rectangle, so only then
        // are the graphics' own bounds added.
        if (shift && !m_rectangleGraphics.empty())
            addGraphicsRepairBounds(m_rectangleGraphics, regions, *m_context, 1.0);
        break;
    }
    case kMoveDrag:
        // The drag kind is set after the state was worked out, so the state is tested too before
        // anything is shown for the move.
        if (m_state == m_table.movingGraphics) {
            const PWBounds bounds = m_context->selection().getSelectionOutlineBounds();
            addRepairBounds(bounds, regions, *m_context, /*moveToModel=*/true, /*screenGrowth=*/false);
            replaceReadout(makePositionReadout(*m_context, bounds, true), regions);
        }
        break;
    default:
        break;
    }
}

void SelectionToolBase::buildFeedback()
{
    if (!m_context)
        return;
    switch (m_dragKind) {
    case kNoDrag:
    case kHandleDrag:
        if (m_controllers.hasChildren()) {
            const PortrayContext& current = m_context->getPortrayContext();
            // Simplified drawing leaves the controllers out, except during a handle drag, when the
            // user needs to see the one being pulled.
            if (m_dragKind == kHandleDrag || !current.simplifiedDrawing) {
                PortrayContext portray = current;
                portray.options = kLabelPortrayOptions | kDrawImages;
                portray.imageDisplayQuality = kImageQualityFull;
                // The controllers already carry their full location from rebuildControllers, so
                // each is drawn from a default one.
                for (auto it = m_controllers.getChildIterator(); !it->isAtEnd(); it->next())
                    it->current()->portray(m_context->getBoundedView(), PWLocation(), portray, /*cull=*/false);
            }
            if (m_grabbed)
                handleFeedback();
        }
        break;
    case kRectangleDrag:
        if (m_dragRect.state() == DragRect::kActive && m_dragRect.startPosition() != m_dragRect.currentPosition()) {
            const PWBounds rectangle(m_dragRect.startPosition(), m_dragRect.currentPosition());
            // The same area test as in buildOverlay: a flat rectangle has no repaint region and is
            // not drawn.
            if (rectangle.kind == PWBounds::Area) {
                portrayBoundsFeedback(rectangle, *m_context, /*moveToModel=*/false, /*diagonals=*/false, 1.0, 4.0, 2.0);
                portrayGraphicsInRectangle(*m_context, rectangle, 1.0);
            }
        }
        break;
    case kMoveDrag:
        if (m_state == m_table.movingGraphics) {
            portrayBoundsFeedback(m_context->selection().getSelectionOutlineBounds(), *m_context, /*moveToModel=*/true, /*diagonals=*/true, 1.0,
                                  0.66, 0.66);
            // Draws the position readout that buildOverlay made for the present outline.
            portrayReadout();
        }
        break;
    default:
        break;
    }
}

} // namespace Q7_NS

/*
 * Places the caret, selects and edits text with the mouse and the keyboard, and draws new text
 * boxes with a command-drag. The mouse handlers run updateState, which picks what lies under the
 * pointer and derives state, cursor and information bar from it. A press on text leaves its ends
 * in m_anchorStart and m_anchorEnd, and a drag extends from there in the unit stored with the
 * selection. A press on a selected range starts m_pressTimer instead: a drag, the release or the
 * timer decides what becomes of it. Keyboard input is ignored while m_pressed is set.
 */
#include "core_engine/tools/q7_text_tool.h"

#include "core_engine/commands/q7_acting_context.h"
#include "core_engine/commands/q7_column_commands.h"
#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_content_stream_item.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_drag_hooks_if.h"
#include "core_engine/presentation/q7_main_view_picker.h"
#include "core_engine/render/q7_image_display_quality.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_word_boundaries.h"
#include "core_engine/tools/q7_selection_action_rows.h"
#include "core_engine/tools/q7_text_box_tool.h"
#include "core_engine/tools/q7_tool_readouts.h"
#include "core_engine/tools/q7_visible_caret.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Q7_NS {

namespace {

/// Runs an arrow key on the window's text selection: step answers where the caret goes, or
/// nothing to leave it. A press in progress or no text selection leaves everything.
template <class Step>
void moveCaret(DocPresentationContext* context, bool pressed, Step step)
{
    if (pressed || !context)
        return;
    SelectionManager& selection = context->selection();
    const TextSelection* text = selection.getTextSelection();
    if (!text)
        return;
    // A range becomes a caret here, as a single cursor is set. Without an answer from step the
    // selection isn't touched and nobody is notified.
    if (const std::optional<FlowCursor> caret = step(*text))
        selection.setTextSelection(*caret, /*notify=*/true);
}

// The units of a selection. selectUnit and extendSelection store them with the range, and
// extendSelection reads them back, so a drag goes on in the unit the press began with. Selecting
// the whole flow also counts as paragraphs.
constexpr int kModeCaret = 0;
constexpr int kModeCharacters = 1;
constexpr int kModeWords = 2;
constexpr int kModeParagraphs = 5;

PWPosition turned(const PWPosition& p, double angle)
{
    // An angle this close to zero returns the point exactly as it came, without the rounding of a
    // rotation.
    return std::fabs(angle) < 1e-6 ? p : p.rotated(angle);
}

/// The point in the own frame of a node, from a point in its spread's frame.
PWPosition intoNode(const LE_IF& node, const PWPosition& spreadPoint)
{
    PWLocation global;
    leLocationToGlobal(node, global);
    // The offset is taken first and turned back afterwards; turning first would also turn the
    // node's own position. For an unturned node at (100, 50), the spread point (130, 70) becomes
    // (30, 20).
    return turned(spreadPoint - global.position, -global.orientation.angle);
}

/// The cursor of a click at a point of the spread on a graphic's text.
FlowCursor cursorAt(Flow* flow, LE_IF& graphic, const PWPosition& spreadPoint)
{
    return FlowCursor(flow, graphic, intoNode(graphic, spreadPoint));
}

// Asks the frame only. A graphic that carries text just along its path answers false, so callers
// deal with path text before they rely on this.
bool hasFlow(const LE_IF* graphic)
{
    const DE_IF* element = graphic ? graphic->getDE() : nullptr;
    const LayoutContainer_IF* frame = element ? element->getBoundedLayoutContainer() : nullptr;
    return frame && frame->hasFlow();
}

bool isStraightLine(const LE_IF* graphic)
{
    const DE_IF* element = graphic ? graphic->getDE() : nullptr;
    return element && element->isStraightLine();
}

/// Whether the laid-out glyph at the cursor stands for part of one content item that several
/// glyphs show (a page number), and whether that item starts at the cursor.
bool mappedItem(const FlowCursor& cursor, bool& startsHere)
{
    const LE_IF* node = cursor.getLayoutItem();
    const auto* item = node ? interfaceCast<const LE_CSItem_IF>(*node, kLECSItemInterface) : nullptr;
    // startsHere is written only when the answer is true, so callers set it to false beforehand. A
    // page number shown as "12" has length 2: at the "1" the index is 0 and startsHere becomes
    // true, at the "2" it becomes false.
    if (!item || item->expansionLength() <= 1)
        return false;
    startsHere = item->expansionIndex() == 0;
    return true;
}

ContentPosition positionOf(const FlowCursor& cursor)
{
    return cursor.getIterator().position();
}

/// Moves to the first item of the cursor's paragraph.
void toParagraphStart(FlowCursor& cursor)
{
    Flow& flow = *cursor.getFlow();
    ContentPosition at = positionOf(cursor);
    // The test for the flow's start comes first, as there is no item before it to look at. In "a b
    // ¶ c d", a cursor on d stops at c, and a cursor on the mark goes back to a, since a mark
    // belongs to the paragraph it ends.
    while (at != flow.begin() && !(*std::prev(at))->isParagraphSeparator())
        --at;
    cursor.setIterator(at);
}

/// Moves past the cursor's paragraph mark (or to the flow's end).
void pastParagraphEnd(FlowCursor& cursor)
{
    Flow& flow = *cursor.getFlow();
    ContentPosition at = positionOf(cursor);
    // In "a b ¶ c ¶", a cursor on a ends at c, so a range up to there includes the mark. Without a
    // further mark the cursor ends at flow.end(), which is never dereferenced or stepped over.
    while (at != flow.end() && !(*at)->isParagraphSeparator())
        ++at;
    if (at != flow.end())
        ++at;
    cursor.setIterator(at);
}

// The result starts out as the cursor's own position. When it comes back equal to that position,
// callers take the cursor to stand on a word boundary already.
ContentPosition forwardBoundary(const FlowCursor& cursor)
{
    Flow& flow = *cursor.getFlow();
    ContentPosition boundary = positionOf(cursor);
    wordBoundaryForward(positionOf(cursor), boundary, flow.begin(), flow.end());
    return boundary;
}

uint16_t textCursor(int state, bool overStraightLine)
{
    switch (state) {
    case TextTool::kOverPathText:
    case TextTool::kPressedPathText:
        return MCID_TEXT_CURSOR_PATH;
    case TextTool::kOverGraphicWithoutFlow:
        // A straight line gets the arrow because mouseDown hands a press on it to the pointer tool
        // instead of creating a column.
        return overStraightLine ? MCID_ARROW : MCID_TEXT_CURSOR_PLUS;
    case TextTool::kOverGraphicWithFlow:
    case TextTool::kOverSelection:
    case TextTool::kPressedGraphic:
    case TextTool::kPressedSelection:
        return MCID_TEXT_CURSOR;
    case TextTool::kCommandHeld:
        return MCID_CROSS_HAND;
    case TextTool::kPressedCommand:
    case TextTool::kDrawingTextBox:
        return MCID_CROSSHAIR;
    case TextTool::kExternalDrag:
        return MCID_DRAG_COPY_CURSOR;
    default:
        return MCID_ARROW;
    }
}

bool internalTextDragUnderWay()
{
    const DragManagerHooks_IF* hooks = dragManagerHooks();
    return hooks && hooks->getDragState() == DragManagerHooks_IF::kInternalTextDrag;
}

} // namespace

// The tool registers itself with both helpers: m_dragRect reports the text box drag through
// dragStarted, dragUpdated and dragRectFinished, and the one-shot timer reports a press held for
// kPressHoldSeconds through timerFired.
TextTool::TextTool()
    : m_dragRect(this), m_pressTimer(std::make_unique<Timer>(TimerMode::OneShot, this, kPressHoldSeconds))
{
}

TextTool::~TextTool()
{
    // The timer holds a pointer to this tool, so it is stopped before the members go.
    m_pressTimer->stop();
}

// Ends a gesture without touching the selection. m_dragGesture is 0 for none, 1 while a text box
// is drawn and 2 while text is being selected; the drawing code and updateState go by these
// values.
void TextTool::gestureReset()
{
    m_pressed = false;
    m_dragGesture = 0;
    m_pressedContainer = nullptr;
    m_pressedNode = nullptr;
    m_pressTimer->stop();
    m_anchorStart.reset();
    m_anchorEnd.reset();
    m_clicks = 0;
}

void TextTool::activate(DocPresentationContext& context)
{
    ToolBase::activate(context);
    // Only the graphic selection goes. A text selection stays, so its caret can be shown by the
    // new VisibleCaret.
    context.selection().clearGraphicSelection(/*notify=*/true);
    m_caret = std::make_unique<VisibleCaret>(context, /*blinking=*/true);
    // The caret rests while the program is in the background; programInFrontChanged keeps this up
    // to date afterwards.
    m_caret->setResting(!context.isProgramInFront());
    gestureReset();
    m_clickCleared = false;
    if (context.isMouseKnown())
        updateState(kToolEventActivate, context.getModifierFlags());
}

void TextTool::deactivate(DocPresentationContext& context)
{
    if (m_context == &context) {
        m_context = nullptr;
        notifyDeactivated();
    }
    // The caret was made for the context being left, so it is released here. Other methods
    // therefore test m_caret before using it.
    m_caret.reset();
    m_pressTimer->stop();
    m_clickCleared = false;
    // The state still becomes kDeactivated with m_context already null, because updateState looks
    // at this event before it looks at the context.
    updateState(kToolEventDeactivate, 0);
}

void TextTool::reset()
{
    gestureReset();
    updateState(kToolEventReset, m_context ? m_context->getModifierFlags() : 0);
}

// Gives the press to the pointer tool. m_context must not be null. The local reference is taken up
// front, since the tool switch may deactivate this tool and clear m_context while the context is
// still needed to find the new tool.
void TextTool::handToPointer(const PWPosition& position, uint64_t flags, int clicks)
{
    DocPresentationContext& context = *m_context;
    m_pressedContainer = nullptr;
    m_pressedNode = nullptr;
    // The press no longer belongs to this tool, so later drags reaching it are ignored and the
    // keyboard isn't blocked.
    m_pressed = false;
    if (context.selection().getTextSelection())
        context.selection().clearTextSelection(/*notify=*/true);
    try {
        context.setTool(kPointerToolId);
    } catch (const std::out_of_range&) {
        q7Log("TextTool::mouseDown() NO POINTER TOOL REGISTERED, line %d", __LINE__);
        return;
    }
    // Without the comparison with this, a switch that left the text tool current would send the
    // press round in a circle.
    if (Tool_IF* tool = context.getTool(); tool && tool != this)
        tool->mouseDown(position, flags, clicks);
}

// A press takes one of four ways: with command it starts a text box, on a selected range it waits
// for the timer, on nothing or on a bare straight line it goes to the pointer tool, and elsewhere
// it sets the caret or selects a unit. Only the last way may create a flow.
void TextTool::mouseDown(const PWPosition& position, uint64_t flags, int clicks)
{
    if (!m_context)
        return;
    DocPresentationContext& context = *m_context;
    SelectionManager& selection = context.selection();
    m_clicks = clicks;
    m_clickCleared = false;
    // The state is updated before the selection changes, so the pressed state reflects what was
    // under the pointer when the button went down.
    updateState(kToolEventMouseDown, flags);
    m_pressed = true;

    if ((flags & kModCommand) && clicks == 1) {
        // The selection has to go: mouseDragged takes a missing text selection as the sign that a
        // text box is being drawn.
        if (selection.getTextSelection())
            selection.clearTextSelection(/*notify=*/true);
        m_dragRect.start(context.getSnappedModelPosition());
        return;
    }

    Flow* selectedFlow = nullptr;
    LE_IF* onText = nullptr;
    // Three things can follow. mouseDragged stops the timer and selects anew from m_anchorStart,
    // mouseUp stops it and clears the selection, and timerFired starts dragging the text. The
    // selection itself stays untouched until one of them happens.
    if (clicks == 1 && selection.hasTextRange() && context.pickTextAt(position, selectedFlow, onText)) {
        // A press on the selection: held, it drags the text; dragged at once, it selects anew.
        m_pressTimer->start();
        MainViewPicker<LEGraphicPickerForTextTool> picker;
        picker.pick(position, context);
        LE_IF* graphic = picker.getPicked() ? picker.getPicked() : onText;
        // Keeps the place of the press, so a drag can begin its selection there and not where the
        // pointer has got to by then.
        m_anchorStart = std::make_unique<FlowCursor>(cursorAt(selectedFlow, *graphic, picker.m_LocalPosition));
        m_anchorEnd.reset();
        return;
    }

    MainViewPicker<LEGraphicPickerForTextTool> picker;
    picker.pick(position, context);
    LE_IF* graphic = picker.getPicked();
    if (!graphic) {
        handToPointer(position, flags, clicks);
        return;
    }
    // No notification here, because setting the new caret or range further down reports the change
    // once.
    if (selection.getTextSelection())
        selection.clearTextSelection(/*notify=*/false);
    const bool onPath = picker.isViaPathContainer();
    // Text along the line's path is still handled here; only a press on the line itself goes to
    // the pointer tool.
    if (isStraightLine(graphic) && !onPath) {
        handToPointer(position, flags, clicks);
        return;
    }
    // A frame without a flow gets one before the caret is placed. Path picks skip this, as their
    // flow comes from the text-on-path tool.
    if (!onPath && !hasFlow(graphic)) {
        sendCommand([graphic]() -> std::unique_ptr<DocCMD_IF> {
            return std::make_unique<SelectionCMD_CreateBoundedFlow>(
                SelectionCMD_CreateBoundedFlow::createDocCMD(graphic, nullptr), kTextToolId, true);
        });
    }

    // The first pick was made before the command and can't know the new flow, so graphic,
    // container, flow and local position are all read again. If the command brought no flow, the
    // press ends here.
    picker.pick(position, context);
    graphic = picker.getPicked();
    LE_IF* containerNode = picker.getPickedLayoutContainer();
    Flow* flow = picker.getPickedFlow();
    if (!graphic || !containerNode || !flow)
        return;
    DE_IF* element = containerNode->getDE();
    // The container is the one the pick went through, path or frame, since an element may have
    // both.
    m_pressedContainer = element ? (picker.isViaPathContainer()
                                        ? static_cast<LayoutContainer_IF*>(element->getPathLayoutContainer())
                                        : static_cast<LayoutContainer_IF*>(element->getBoundedLayoutContainer()))
                                 : nullptr;
    m_pressedNode = graphic;
    FlowCursor cursor = cursorAt(flow, *graphic, picker.m_LocalPosition);
    // A cursor behind the last item sets no caret, the same limit that moveRight keeps.
    if (cursor.atEnd())
        return;
    if (clicks == 1) {
        m_anchorStart = std::make_unique<FlowCursor>(cursor);
        // With no end anchor, extendSelection uses the start for both ends.
        m_anchorEnd.reset();
        selection.setTextSelection(cursor, /*notify=*/true);
    } else if (clicks >= 2) {
        selectUnit(cursor, clicks, picker.m_LocalPosition);
    }
}

// Widens a click to a word (2 clicks), a paragraph (3) or the whole flow (4 or more). Both cursors
// begin at the click; c becomes the start of the range and t its end.
void TextTool::selectUnit(FlowCursor c, int clicks, const PWPosition& spreadPoint)
{
    Flow& flow = *c.getFlow();
    FlowCursor t = c;
    int mode = kModeParagraphs;
    if (clicks == 2) {
        mode = kModeWords;
        bool startsHere = false;
        if (mappedItem(c, startsHere)) {
            // Content shown by several glyphs is taken as a unit instead of a word: at its first
            // glyph the end moves on, at a later one the start moves back.
            if (startsHere)
                t.next();
            else
                c.prev();
        } else {
            // The word's end is found first and its start is searched backwards from there, so
            // both belong to the same word. In "one two", a click at position 5 gives the end 7
            // and then the start 4.
            const ContentPosition e = forwardBoundary(c);
            if (e != positionOf(c)) {
                t.setIterator(e);
                ContentPosition s = e;
                wordBoundaryBackward(s, flow.begin(), flow.end());
                c.setIterator(s);
            } else {
                // On a boundary the word is the one on the side of the click.
                const LE_IF* item = c.getLayoutItem();
                PWLocation at;
                if (item)
                    leLocationToGlobal(*item, at);
                // The click is brought into the item's own frame, so left and right hold for
                // turned text too. An x above 0 selects the word after the boundary, any other
                // value the word before it.
                const PWPosition offset = turned(spreadPoint - at.position, -at.orientation.angle);
                if (offset.x > 0.0) {
                    ContentPosition next = positionOf(c);
                    wordBoundaryScan(next, flow.begin(), flow.end());
                    if (next != flow.end())
                        t.setIterator(next);
                } else {
                    ContentPosition previous = positionOf(c);
                    wordBoundaryBackward(previous, flow.begin(), flow.end());
                    c.setIterator(previous);
                }
            }
        }
    } else if (clicks == 3) {
        toParagraphStart(c);
        pastParagraphEnd(t);
    } else {
        // The mode stays kModeParagraphs. A drag after this finds every cursor between the two
        // anchors and keeps the whole flow selected.
        c.moveToStart();
        t.moveToEnd();
    }
    // Both ends are kept, so a drag in either direction goes on including the unit first selected.
    m_anchorStart = std::make_unique<FlowCursor>(c);
    m_anchorEnd = std::make_unique<FlowCursor>(t);
    m_context->selection().setTextRangeSelection(c, t, /*notify=*/true, mode);
}

void TextTool::mouseDragged(const PWPosition& position, const PWPosition&, uint64_t flags)
{
    // Drags are ignored once the press was given to the pointer tool or the timer has fired, as
    // both clear m_pressed.
    if (!m_context || !m_pressed)
        return;
    DocPresentationContext& context = *m_context;
    updateState(kToolEventMouseDragged, flags);
    SelectionManager& selection = context.selection();
    // The press on the selection moved before the hold time was over. The range gives way to a
    // caret at the place of the press, and the drag then selects from there.
    if (m_pressTimer->isRunning()) {
        m_pressTimer->stop();
        if (m_anchorStart)
            selection.setTextSelection(*m_anchorStart, /*notify=*/true);
    }
    // Read only now, because the step above may have replaced the selection.
    const TextSelection* text = selection.getTextSelection();
    if (!text) {
        // Ctrl-drag draws a text box.
        if (m_dragRect.state() == DragRect::kActive)
            m_dragRect.update(context.getSnappedModelPosition());
        return;
    }
    if (!m_anchorStart)
        return;
    // From here on mouseUp sends a final selection notification.
    m_dragGesture = 2;
    Flow* flow = text->getFirstCursor().getFlow();
    MainViewPicker<LELCWithFlowPicker> picker;
    picker.pick(position, context);
    LE_IF* containerNode = picker.getPicked();
    const DE_IF* element = containerNode ? containerNode->getDE() : nullptr;
    const LayoutContainer_IF* frame = element ? element->getBoundedLayoutContainer() : nullptr;
    const LayoutContainer_IF* path = element ? element->getPathLayoutContainer() : nullptr;
    // A container counts when its frame or its path carries the flow being selected, so a drag can
    // go on into another frame of that flow but not into other text.
    if (containerNode && ((frame && frame->flow() == flow) || (path && path->flow() == flow))) {
        FlowCursor cursor = cursorAt(flow, *containerNode, picker.m_LocalPosition);
        if (!cursor.atEnd()) {
            // Remembered as the frame to fall back on when the pointer leaves the flow's frames.
            m_pressedNode = containerNode;
            extendSelection(cursor);
            return;
        }
    }
    if (!m_pressedNode)
        return;
    // Beyond every frame of the flow the selection follows the nearest laid-out line of the
    // frame last dragged in.
    const PWPosition point = position - context.getSpreadLocation().position;
    // There is no usable pick for this point, so it is brought into the spread's frame by hand:
    // first the offset, then the turn back.
    FlowCursor cursor = cursorAt(flow, *m_pressedNode, turned(point, -context.getSpreadLocation().orientation.angle));
    if (!cursor.atEnd())
        extendSelection(cursor);
}

// Selects from the anchors to c in the current unit. m_context and m_anchorStart must be set,
// which mouseDragged has checked. The cursor comes by value and is moved to the unit's edge.
void TextTool::extendSelection(FlowCursor c)
{
    SelectionManager& selection = m_context->selection();
    Flow& flow = *c.getFlow();
    const int mode = selection.getTextSelectionMode();
    const FlowCursor& start = *m_anchorStart;
    bool startsHere = false;
    // Keeps a range from ending inside content shown by several glyphs. Going forward, its first
    // glyph pushes c on; going back, a later glyph pulls c to the front; on the anchor itself the
    // glyph decides the direction.
    if (mappedItem(c, startsHere)) {
        if (c == start) {
            if (startsHere)
                c.next();
            else
                c.prev();
        } else if (start < c) {
            if (startsHere)
                c.next();
        } else if (!startsHere) {
            c.prev();
        }
    }
    if (mode == kModeCaret || mode == kModeCharacters) {
        // Back at the anchor the selection becomes a caret again instead of an empty range.
        if (c == start)
            selection.setTextSelection(start, /*notify=*/true);
        else
            selection.setTextRangeSelection(start, c, /*notify=*/true, kModeCharacters);
        return;
    }
    const FlowCursor end = m_anchorEnd ? *m_anchorEnd : start;
    // In "one two three", a double click on "two" gives the anchors 4 and 7. Dragging to position
    // 1 finds the boundary 3, then the start 0, and selects 0 to 7. Dragging to position 10
    // selects 4 to 13, and returning into "two" selects 4 to 7 again.
    if (mode == kModeWords) {
        const ContentPosition e = forwardBoundary(c);
        if (c < start) {
            if (positionOf(c) != e) {
                ContentPosition s = e;
                wordBoundaryBackward(s, flow.begin(), flow.end());
                c.setIterator(s);
            }
            selection.setTextRangeSelection(c, end, /*notify=*/true, kModeWords);
        } else if (end < c) {
            c.setIterator(e);
            selection.setTextRangeSelection(start, c, /*notify=*/true, kModeWords);
        } else {
            selection.setTextRangeSelection(start, end, /*notify=*/true, kModeWords);
        }
        return;
    }
    // The same three cases with paragraph edges. Going back, the range begins at the first item of
    // the paragraph reached; going forward, it takes in that paragraph's mark.
    if (mode == kModeParagraphs) {
        if (c < start) {
            toParagraphStart(c);
            selection.setTextRangeSelection(c, end, /*notify=*/true, kModeParagraphs);
        } else if (end < c) {
            pastParagraphEnd(c);
            selection.setTextRangeSelection(start, c, /*notify=*/true, kModeParagraphs);
        } else {
            selection.setTextRangeSelection(start, end, /*notify=*/true, kModeParagraphs);
        }
    }
}

void TextTool::mouseUp(const PWPosition&, uint64_t flags, int clicks)
{
    if (!m_context)
        return;
    DocPresentationContext& context = *m_context;
    m_clicks = clicks;
    updateState(kToolEventMouseUp, flags);
    // A timer still running means the press was neither dragged nor held long enough to drag the
    // text.
    if (m_pressTimer->isRunning()) {
        // A quick click on the selection clears it.
        m_pressTimer->stop();
        context.selection().clearTextSelection(/*notify=*/true);
        m_clickCleared = context.selection().getTextSelection() == nullptr;
    } else {
        const int gesture = m_dragGesture;
        // The gesture is over before its result is reported, so calls coming back into the tool,
        // such as dragRectFinished, already find it at 0.
        m_dragGesture = 0;
        if (gesture == 2) {
            // While the drag lasted, updateState held back information bar updates for selection
            // changes that left the state as it was. This last notification comes with the gesture
            // at 0 and is no longer held back.
            context.selection().notifyTextSelectionChanged();
        } else if (m_dragRect.state() == DragRect::kActive) {
            m_dragRect.finish(context.getSnappedModelPosition());
        }
    }
    m_pressed = false;
    // The release may have changed what lies under the pointer, for instance by creating a text
    // box, so the state is worked out once more.
    updateState(kToolEventSynchMouse, flags);
}

void TextTool::mouseMoved(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    updateState(kToolEventMouseMoved, flags);
    // updateState notifies listeners, so the context is tested again before it is used.
    if (m_context)
        m_context->requestRedraw(RA_ToolOverlay);
}

void TextTool::flagsChanged(uint64_t)
{
    if (!m_context)
        return;
    // Shift and option change the text box without any mouse movement, so the band has to be
    // updated and redrawn here.
    if (m_dragGesture == 1) {
        if (m_dragRect.state() == DragRect::kActive)
            m_dragRect.update(m_context->getSnappedModelPosition());
        m_context->requestRedraw(RA_ToolOverlay);
    }
    updateState(kToolEventFlagsChanged, m_context->getModifierFlags());
}

// Answers for option alone, and only while a text box can be or is being drawn. With command held
// as well the answer is false.
bool TextTool::usesModifier(uint64_t mask) const
{
    if (mask != kModOption)
        return false;
    if (m_state != kCommandHeld && m_state != kPressedCommand && m_state != kDrawingTextBox)
        return false;
    const uint64_t flags = m_context ? m_context->getModifierFlags() : 0;
    return !((flags & kModOption) && (flags & kModCommand));
}

void TextTool::textSelectionChanged()
{
    if (m_context && m_context->selection().getTextSelection() != nullptr)
        m_clickCleared = false;
    if (m_caret)
        m_caret->update();
    // The pointer may now be on or off the selection although it hasn't moved, so the state is
    // worked out again.
    updateState(kToolEventSelectionChanged, m_context ? m_context->getModifierFlags() : 0);
}

void TextTool::programInFrontChanged()
{
    if (m_caret && m_context)
        m_caret->setResting(!m_context->isProgramInFront());
}

void TextTool::dragStarted(const PWPosition&)
{
    // From now until the release, buildFeedback and buildOverlay show the rubber band, and leaving
    // the view doesn't change the state.
    m_dragGesture = 1;
}

void TextTool::dragUpdated(const PWPosition&)
{
    if (m_context)
        m_context->requestRedraw(RA_ToolOverlay);
}

void TextTool::dragRectFinished(const PWPosition&)
{
    if (!m_context)
        return;
    // The modifier keys held at the release decide the shape: shift for a square, option for a box
    // about the press point.
    const uint64_t flags = m_context->getModifierFlags();
    createTextBox(*m_context, m_dragRect, (flags & kModShift) != 0, (flags & kModOption) != 0, kTextToolId);
}

void TextTool::timerFired(Timer&)
{
    // The press has become a text drag. Clearing m_pressed keeps mouseDragged from selecting text
    // with the same movement.
    m_pressed = false;
    if (!m_context)
        return;
    if (DragManagerHooks_IF* hooks = dragManagerHooks())
        hooks->beginTextDrag(*m_context);
    // beginTextDrag hands control to other code, so the context is tested again.
    if (m_context)
        updateState(kToolEventTimer, m_context->getModifierFlags());
}

// ---- the keyboard ----

void TextTool::insertAtSelection(const std::function<std::unique_ptr<DocCMD_IF>()>& make)
{
    // With a caret, the command make builds is sent alone. With a range, the deletion and the
    // insertion are put into one stream.
    const TextSelection* text = m_context ? m_context->selection().getTextSelection() : nullptr;
    if (!text)
        return;
    if (!text->isRange()) {
        sendCommand(make);
        return;
    }
    // Typing over a range replaces it in one step of the history.
    DocPresentationContext& context = *m_context;
    ActingContext acting(context);
    auto stream = std::make_unique<CommandStreamExecAll>();
    // When the deletion isn't taken, make is never called and nothing is inserted.
    if (!context.sendStreamStep(*stream,
                                std::make_unique<SelectionCMD_DeleteSelectedText>(
                                    SelectionCMD_DeleteSelectedText::createDocCMD(/*keepFinalSeparator=*/true)),
                                StepKeeping::Keep))
        return;
    // Built only now, the insertion finds the caret the deletion left.
    if (context.sendStreamStep(*stream, make(), StepKeeping::Keep))
        context.sendDocCommand(std::unique_ptr<DocCMDStream_IF>(std::move(stream)));
}

void TextTool::keyTyped(uint32_t codePoint)
{
    if (m_pressed || !m_context || !m_context->selection().getTextSelection())
        return;
    insertAtSelection([codePoint]() -> std::unique_ptr<DocCMD_IF> {
        return std::make_unique<SelectionCMD_InsertCodepoint>(static_cast<int32_t>(codePoint));
    });
}

void TextTool::insertContentStreamItem(std::unique_ptr<ContentStreamItem_IF> item, bool flag)
{
    if (m_pressed || !m_context || !m_context->selection().getTextSelection())
        return;
    // insertAtSelection builds the command exactly once, so the item moves into it.
    insertAtSelection([&item, flag]() -> std::unique_ptr<DocCMD_IF> {
        return std::make_unique<SelectionCMD_InsertContentStreamItem>(std::move(item), flag);
    });
}

// Unlike keyTyped, this has no test for a text selection; only a press in progress stops it.
void TextTool::deleteForward()
{
    if (m_pressed)
        return;
    sendCommand([]() -> std::unique_ptr<DocCMD_IF> { return std::make_unique<SelectionCMD_DeleteTextForwards>(); });
}

void TextTool::deleteBackward()
{
    if (m_pressed)
        return;
    sendCommand([]() -> std::unique_ptr<DocCMD_IF> { return std::make_unique<SelectionCMD_DeleteTextBackwards>(); });
}

void TextTool::moveUp()
{
    moveCaret(m_context, m_pressed, [](const TextSelection& text) -> std::optional<FlowCursor> {
        if (!text.isRange()) {
            FlowCursor caret = text.getFirstCursor();
            // On the first line the caret stays where it is and no notification goes out.
            if (!caret.moveToPrevLine())
                return std::nullopt;
            return caret;
        }
        // A range collapses to the line above its start. The result of the move is ignored, so the
        // range also collapses when there is no such line.
        FlowCursor start = text.getStart();
        start.moveToPrevLine();
        return start;
    });
}

void TextTool::moveDown()
{
    moveCaret(m_context, m_pressed, [](const TextSelection& text) -> std::optional<FlowCursor> {
        if (!text.isRange()) {
            FlowCursor caret = text.getFirstCursor();
            // A caret in overmatter is left where it is, as is one without a next line.
            if (caret.isInOvermatter() || !caret.moveToNextLine())
                return std::nullopt;
            return caret;
        }
        FlowCursor end = text.getEnd();
        // An end behind the last item is drawn back by one so that the caret lands on an item;
        // otherwise it goes to the next line.
        if (end.atEnd())
            end.prev();
        else
            end.moveToNextLine();
        return end;
    });
}

void TextTool::moveLeft()
{
    moveCaret(m_context, m_pressed, [](const TextSelection& text) -> std::optional<FlowCursor> {
        // A range collapses to its start without a further step; only a caret moves by one.
        if (text.isRange())
            return text.getStart();
        FlowCursor caret = text.getFirstCursor();
        if (caret.atStart())
            return std::nullopt;
        caret.prev();
        return caret;
    });
}

void TextTool::moveRight()
{
    moveCaret(m_context, m_pressed, [](const TextSelection& text) -> std::optional<FlowCursor> {
        if (text.isRange()) {
            // A range collapses to its end, or one item earlier when that lies behind the last
            // item, as after selecting the whole flow.
            FlowCursor end = text.getEnd();
            if (end.atEnd())
                end.prev();
            return end;
        }
        FlowCursor caret = text.getFirstCursor();
        if (caret.atEnd())
            return std::nullopt;
        // In a flow of "a b ¶" the caret goes from 0 to 2 at most; the step from 2 would reach the
        // end and is dropped.
        caret.next();
        // The caret never rests behind the flow's final paragraph mark.
        if (caret.atEnd())
            return std::nullopt;
        return caret;
    });
}

// ---- feedback ----

void TextTool::buildFeedback()
{
    if (!m_context)
        return;
    const uint64_t flags = m_context->getModifierFlags();
    // The rubber band and the hover label exclude each other. The label is the one buildOverlay
    // made last, so none is drawn before its first pass.
    if (m_dragGesture == 1) {
        portrayTextBoxBand(*m_context, m_dragRect, (flags & kModShift) != 0, (flags & kModOption) != 0);
    } else if (m_state == kOverGraphicWithoutFlow && !hoverIsStraightLine() && m_hoverLabel) {
        PortrayContext portrayContext = m_context->getPortrayContext();
        portrayContext.options = kLabelPortrayOptions;
        portrayContext.imageDisplayQuality = kImageQualityNone;
        m_hoverLabel->portray(m_context->getBoundedView(), PWLocation(), portrayContext, /*cull=*/false);
    }
    // Only a caret is drawn here; a range isn't.
    const TextSelection* text = m_context->selection().getTextSelection();
    if (m_caret && text && !text->isRange())
        m_caret->portray();
}

void TextTool::buildOverlay(std::vector<PWBounds>& regions)
{
    if (!m_context)
        return;
    const uint64_t flags = m_context->getModifierFlags();
    // The conditions mirror those in buildFeedback, so what is drawn there has its area reported
    // here. A condition changed in one must be changed in the other.
    if (m_dragGesture == 1) {
        addTextBoxRepair(*m_context, m_dragRect, (flags & kModShift) != 0, (flags & kModOption) != 0, regions);
    } else if (m_state == kOverGraphicWithoutFlow && !hoverIsStraightLine()) {
        const double s = m_context->getBoundedView().getScale().x;
        const std::string text = "Click to add column text";
        m_hoverLabel = makeToolLabel(&text, s);
        if (m_hoverLabel) {
            // The label is placed at an offset from the pointer that grows with the scale: with s
            // = 2 it is (10, -10).
            m_hoverLabel->setLocation(
                PWLocation(m_context->getModelPosition() + PWPosition(5.0 * s, -5.0 * s), PWOrientation()));
            addRepairBounds(transformBounds(m_hoverLabel->getRenderBounds(m_context->getBoundedView()),
                                            m_hoverLabel->getLocation()),
                            regions, *m_context, /*moveToModel=*/false, /*screenGrowth=*/false);
        }
    }
    const TextSelection* text = m_context->selection().getTextSelection();
    if (m_caret && text && !text->isRange())
        regions.push_back(m_caret->getBounds());
}

// ---- the information bar ----

std::string TextTool::mouseActionText() const
{
    if (!m_context)
        return {};
    if (m_state == kDragSelecting) {
        // The text follows the unit stored with the selection, which stays the same for the whole
        // drag; a caret counts as characters.
        const int mode = m_context->selection().getTextSelectionMode();
        if (mode == kModeWords)
            return "dragging to select words";
        if (mode == kModeParagraphs)
            return "dragging to select paragraphs";
        return "dragging to select characters";
    }
    if (m_state == kExternalDrag)
        return internalTextDragUnderWay() ? "drag and drop selected text" : kExternalDragActionText;
    return {};
}

std::vector<PWToolUserAction> TextTool::keyActionList() const
{
    std::vector<PWToolUserAction> rows;
    if (!m_context)
        return rows;
    const uint64_t flags = m_context->getModifierFlags();
    const bool command = (flags & kModCommand) != 0;
    const bool shift = (flags & kModShift) != 0;
    const bool option = (flags & kModOption) != 0;
    const bool fn = (flags & kModFunction) != 0;
    // Shared by editRows and the kOverSelection case, so the click rows keep the same wording and
    // order everywhere.
    const auto unitRows = [&]() {
        rows.push_back(PWToolUserAction::doubleClickWithMsg("select nearest word", /*active=*/false, /*enabled=*/true));
        rows.push_back(PWToolUserAction::tripleClickWithMsg("select nearest paragraph", /*active=*/false, /*enabled=*/true));
        rows.push_back(PWToolUserAction::quadrupleClickWithMsg("select all text in flow", /*active=*/false, /*enabled=*/true));
        rows.push_back(PWToolUserAction::cmdClickDragWithMsg("create text box", command, /*enabled=*/true));
    };
    const auto editRows = [&](const char* edit) {
        rows.push_back(PWToolUserAction::clickWithMsg(edit, /*active=*/false, /*enabled=*/true));
        rows.push_back(PWToolUserAction::clickDragWithMsg("select characters", /*active=*/false, /*enabled=*/true));
        unitRows();
    };
    switch (m_state) {
    case kNoTarget:
        rows.push_back(PWToolUserAction::clickWithMsg("go to Pointer Tool", /*active=*/false, /*enabled=*/true));
        // Selecting an area of shapes is offered only when the page has items to select.
        if (m_context->getCurrentPageItemCount() > 0)
            rows.push_back(PWToolUserAction::clickDragWithMsg("select shapes within an area", /*active=*/false, /*enabled=*/true));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, !option));
        rows.push_back(PWToolUserAction::cmdClickDragWithMsg("create text box", command, /*enabled=*/true));
        break;
    case kOverPathText:
        editRows("edit path text");
        break;
    case kOverGraphicWithoutFlow:
        if (!hoverIsStraightLine())
            rows.push_back(PWToolUserAction::clickWithMsg("add column text", /*active=*/false, /*enabled=*/true));
        rows.push_back(PWToolUserAction::cmdClickDragWithMsg("create text box", command, /*enabled=*/true));
        break;
    case kOverGraphicWithFlow:
        editRows("edit column text");
        break;
    case kOverSelection:
        rows.push_back(PWToolUserAction::clickWithMsg("clear selection", /*active=*/false, /*enabled=*/true));
        rows.push_back(PWToolUserAction::clickDragWithMsg("select characters", /*active=*/false, /*enabled=*/true));
        rows.push_back(PWToolUserAction::clickHoldWithMsg("drag and drop selection", /*active=*/false, /*enabled=*/true));
        unitRows();
        break;
    case kCommandHeld: {
        const bool enabled = !(option && command);
        rows.push_back(PWToolUserAction::clickDragWithMsg("create text box", /*active=*/false, enabled));
        rows.push_back(PWToolUserAction::shiftWithMsg("constrain proportions", shift, enabled));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, enabled));
        break;
    }
    case kPressedPathText:
    case kPressedGraphic:
        rows.push_back(PWToolUserAction::dragWithMsg("select characters", /*active=*/false, /*enabled=*/true));
        break;
    case kPressedSelection:
        // A double or triple click also ends in this state, since it leaves a selection under the
        // pointer. m_clicks tells which one it was; a fourth click adds no row.
        if (m_clicks == 1)
            rows.push_back(PWToolUserAction::holdWithMsg("drag and drop selection", /*active=*/false, /*enabled=*/true));
        else if (m_clicks == 2)
            rows.push_back(PWToolUserAction::dragWithMsg("select words", /*active=*/false, /*enabled=*/true));
        else if (m_clicks == 3)
            rows.push_back(PWToolUserAction::dragWithMsg("select paragraphs", /*active=*/false, /*enabled=*/true));
        break;
    case kDraggingText:
        rows.push_back(PWToolUserAction::dragWithMsg("drag and drop selection", /*active=*/false, !option));
        rows.push_back(PWToolUserAction::altDragWithMsg("drag and drop a copy of selection", option, /*enabled=*/true));
        break;
    case kPressedCommand:
        rows.push_back(PWToolUserAction::dragWithMsg("create text box", /*active=*/false, /*enabled=*/true));
        [[fallthrough]];
    case kDrawingTextBox:
        rows.push_back(PWToolUserAction::shiftWithMsg("constrain proportions", shift, /*enabled=*/true));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, /*enabled=*/true));
        rows.push_back(PWToolUserAction::altWithMsg("create about center", option, /*enabled=*/true));
        break;
    case kExternalDrag:
        if (internalTextDragUnderWay())
            rows.push_back(PWToolUserAction::altWithMsg("copy selection", option, /*enabled=*/true));
        break;
    default:
        break;
    }
    return rows;
}

// ---- the state machine ----

bool TextTool::hoverIsStraightLine() const
{
    return isStraightLine(m_hover.textGraphic);
}

// The order sets the precedence: a selection counts before path text, and path text before the
// frame. hasFlow looks only at the frame and would misjudge path text if asked earlier.
int TextTool::hoverClass() const
{
    if (!m_hover.textGraphic)
        return kNoTarget;
    if (m_hover.inTextSelection)
        return kOverSelection;
    if (m_hover.pathText)
        return kOverPathText;
    return hasFlow(m_hover.textGraphic) ? kOverGraphicWithFlow : kOverGraphicWithoutFlow;
}

// The counterpart of hoverClass for a held button. Frames with and without a flow share one state
// here, because mouseDown gives the frame a flow anyway.
int TextTool::pressClass() const
{
    if (!m_hover.textGraphic)
        return kPressedNoTarget;
    if (m_hover.inTextSelection)
        return kPressedSelection;
    if (m_hover.pathText)
        return kPressedPathText;
    return kPressedGraphic;
}

int TextTool::hoverOrCommand(uint64_t flags) const
{
    return (flags & kModCommand) ? kCommandHeld : hoverClass();
}

// Works in three steps: pick what is under the pointer, derive the next state from the current one
// and the event, then set cursor and information bar. The flags argument is ignored; the modifier
// keys are read from the context. Deactivation is handled first, as it comes without a context.
void TextTool::updateState(int event, uint64_t)
{
    m_lastEvent = event;
    const bool buttonDown = (pressedMouseButtons() & 1U) != 0;
    int next = m_state;
    bool picked = false;
    if (event == kToolEventDeactivate) {
        next = kDeactivated;
    } else if (!m_context) {
        return;
    } else if (!m_context->isPositionInView()) {
        // A running drag keeps its state outside the view, so a text box or a selection can be
        // pulled past the edge.
        if (m_dragGesture == 0)
            next = buttonDown ? kOutsideDown : kOutsideUp;
    } else if (event == kToolEventDragEntered) {
        next = kExternalDrag;
    } else {
        m_hover = pickForSelectionTools(*m_context, m_context->getModelPosition(), nullptr);
        picked = true;
        const uint64_t flags = m_context->getModifierFlags();
        const bool cmd = (flags & kModCommand) != 0;
        const bool hoverEvent = toolEventBetween(event, kToolEventContextNotification, kToolEventViewMoved) || event == kToolEventReset ||
                                event == kToolEventMouseMoved;
        // Derives a state from the button, the command key and the pick alone, for states that say
        // nothing about what is under the pointer.
        const auto fromRest = [&]() { return buttonDown ? (cmd ? kPressedCommand : pressClass())
                                                        : (cmd ? kCommandHeld : hoverClass()); };
        switch (m_state) {
        case kConstructed:
        case kDeactivated:
            if (isContextEvent(event) || event == kToolEventMouseMoved || event == kToolEventMouseDown ||
                event == kToolEventMouseUp)
                next = fromRest();
            break;
        case kOutsideUp:
            if (event == kToolEventSynchMouse || event == kToolEventMouseMoved)
                next = hoverOrCommand(flags);
            else if (event == kToolEventMouseDown)
                next = kOutsideDown;
            break;
        case kNoTarget:
        case kOverPathText:
        case kOverGraphicWithoutFlow:
        case kOverGraphicWithFlow:
        case kOverSelection:
            if (hoverEvent) {
                next = hoverClass();
            } else if (event == kToolEventFlagsChanged) {
                if (cmd)
                    next = kCommandHeld;
            } else if (event == kToolEventSelectionChanged) {
                // Only states that already lie over text turn into kOverSelection, and only when
                // the new selection is under the pointer.
                if (m_state != kNoTarget && m_state != kOverGraphicWithoutFlow && m_hover.inTextSelection)
                    next = kOverSelection;
            } else if (event == kToolEventMouseDown) {
                switch (m_state) {
                case kNoTarget:
                    next = kPressedNoTarget;
                    break;
                case kOverPathText:
                    next = kPressedPathText;
                    break;
                case kOverGraphicWithoutFlow:
                    // A straight line keeps its state, as mouseDown hands the press to the pointer
                    // tool.
                    next = hoverIsStraightLine() ? kOverGraphicWithoutFlow : kPressedGraphic;
                    break;
                case kOverGraphicWithFlow:
                    next = pressClass();
                    break;
                default:
                    next = kPressedSelection;
                    break;
                }
            }
            break;
        case kCommandHeld:
            if (event == kToolEventFlagsChanged)
                next = cmd ? kCommandHeld : hoverClass();
            else if (event == kToolEventMouseDown)
                next = kPressedCommand;
            break;
        case kOutsideDown:
            if (isContextEvent(event) || event == kToolEventMouseMoved || event == kToolEventMouseDragged ||
                event == kToolEventMouseDown)
                next = fromRest();
            else if (event == kToolEventMouseUp)
                next = kOutsideUp;
            break;
        case kPressedPathText:
        case kPressedGraphic:
            // A double or triple click selects under the held button and so moves on to
            // kPressedSelection, where keyActionList offers dragging by words or paragraphs.
            if (event == kToolEventSelectionChanged && m_hover.inTextSelection)
                next = kPressedSelection;
            else if (event == kToolEventMouseDragged)
                next = kDragSelecting;
            else if (event == kToolEventMouseUp)
                next = m_state == kPressedPathText ? kOverPathText : hoverClass();
            else if (event == kToolEventTimer)
                next = kDraggingText;
            break;
        case kPressedSelection:
            if (event == kToolEventMouseDragged) {
                next = kDragSelecting;
            } else if (event == kToolEventMouseUp) {
                // hoverClass isn't used here: mouseUp clears the selection only after this call,
                // so it would still answer kOverSelection for a selection about to go.
                if (!m_hover.textGraphic)
                    next = kNoTarget;
                else if (m_hover.pathText)
                    next = kOverPathText;
                else
                    next = hasFlow(m_hover.textGraphic) ? kOverGraphicWithFlow : kOverGraphicWithoutFlow;
            } else if (event == kToolEventTimer) {
                next = kDraggingText;
            }
            break;
        case kDraggingText:
            if (event == kToolEventMouseUp)
                next = hoverClass();
            break;
        case kPressedCommand:
            if (event == kToolEventMouseDragged)
                next = kDrawingTextBox;
            else if (event == kToolEventMouseUp)
                next = hoverOrCommand(flags);
            break;
        case kDragSelecting:
        case kDrawingTextBox:
            if (event == kToolEventMouseUp)
                next = hoverOrCommand(flags);
            break;
        case kExternalDrag:
            if (event == kToolEventMouseUp || event == kToolEventDragConcluded || event == kToolEventDragExited)
                next = hoverOrCommand(flags);
            break;
        default:
            break;
        }
    }
    // Without a fresh pick the old hit is dropped, so hoverIsStraightLine and the overlay don't go
    // by a graphic the pointer has left.
    if (!picked)
        m_hover = SelectionToolHit();
    // Even with the state unchanged, modifier keys, a new selection or a reset can change the rows
    // of the information bar. During a drag only the modifier keys count.
    const bool tell = m_lastEvent == kToolEventFlagsChanged ||
                      ((m_lastEvent == kToolEventSelectionChanged || m_lastEvent == kToolEventReset) &&
                       m_dragGesture == 0);
    if (next == m_state) {
        // The cursor is set again because one state can need two: kOverGraphicWithoutFlow shows
        // the arrow over a straight line and the plus cursor elsewhere. An internal text drag
        // keeps its own cursor.
        if (!internalTextDragUnderWay())
            MouseManager::instance().setCursor(textCursor(m_state, hoverIsStraightLine()));
        if (tell)
            notifyInfoChanged();
        return;
    }
    m_previousState = m_state;
    m_state = next;
    if (m_state != kExternalDrag)
        MouseManager::instance().setCursor(textCursor(m_state, hoverIsStraightLine()));
    notifyInfoChanged();
}

} // namespace Q7_NS

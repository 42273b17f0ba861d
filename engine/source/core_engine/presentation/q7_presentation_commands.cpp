/*
 * Carries out the presentation commands as small functions on the presentation context and
 * registers a prototype for each table row under its identifier; makePresentationCommand later
 * clones the prototype it finds. View and page commands work out an index or bounds and leave the
 * showing to the context. Text commands pass through three templates, for scopes, extensions and
 * caret moves: each takes copies of the selection's cursors from textEnds, lets a plain cursor
 * function move them, and only then writes the result to the selection manager. The cursor
 * functions therefore never touch the selection themselves.
 */
#include "core_engine/presentation/q7_presentation_commands.h"

#include "core_engine/commands/q7_command_envelopes.h"
#include "core_engine/commands/q7_command_ids.h"
#include "core_engine/commands/q7_presentation_command_registry.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/presentation/q7_view_manager_if.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_word_boundaries.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace Q7_NS {

namespace {

using P = PresentationCommandId;

/// The margin around the selected graphics when the view is fitted to them.
constexpr double kZoomToSelectionMargin = 1.1550000000000002;

// ---- view ----

void zoomToShapeSelection(DocPresentationContext_IF& context)
{
    const std::vector<LE_IF*> selected = context.getSelectionManager().getSelectedGraphics();
    if (selected.empty())
        return;
    // Fitting needs the context to be a view manager as well. If it is not, the fit is skipped,
    // but the refresh, notification and redraw below still run.
    auto* viewManager = dynamic_cast<BoundedViewManager_IF*>(&context);
    if (viewManager != nullptr) {
        BoundedView& view = viewManager->getBoundedView();
        // Stays at its default when the current spread has no node, and the graphics are then
        // placed without a spread offset.
        PWLocation spreadLocation;
        if (LE_IF* spreadNode = context.getMainModel().getSpreadNode(context.getCurrentSpreadIndex()))
            leLocationToGlobal(*spreadNode, spreadLocation);
        PWBounds united;
        for (LE_IF* graphic : selected) {
            // The location starts as the graphic's own, is taken through the parent if there is
            // one, and is then composed with the spread's. Graphics with different parents are so
            // united in one common frame.
            PWLocation location = graphic->getLocation();
            if (const LE_IF* parent = graphic->getParent())
                leLocationToGlobal(*parent, location);
            // The rotated outline of the render box counts, not the unrotated box.
            const PWLocation placed = composeLocation(spreadLocation, location);
            const PWPathDef box(graphic->getRenderBounds(view));
            united.unite(pathBoundsAtLocation(box, placed));
        }
        // The limits go in with the maximum before the minimum.
        zoomToBounds(united, view, kZoomToSelectionMargin, AppRuntimeConfig::kMaximumZoom,
                     AppRuntimeConfig::kMinimumZoom);
    }
    context.refreshMousePosition();
    context.notifyAllZoomChange();
    context.requestRedraw(RA_Zoom);
}

// The fit commands are navigation to the page or spread that is already current; kShowFitted asks
// for the fit, where the goto commands below pass kShowAtCurrentZoom.
void zoomToCurrentPage(DocPresentationContext_IF& context)
{
    context.gotoPage(context.getCurrentPageIndex(), kShowFitted);
}

void zoomToCurrentPageWidth(DocPresentationContext_IF& context)
{
    context.zoomToCurrentPageWidth(context.getCurrentPageIndex(), kShowFitted);
}

void zoomToCurrentSpread(DocPresentationContext_IF& context)
{
    context.gotoSpread(context.getCurrentSpreadIndex(), kShowFitted);
}

void zoomToCurrentCanvas(DocPresentationContext_IF& context)
{
    context.zoomToCurrentCanvas(context.getCurrentSpreadIndex(), kShowFitted);
}

// The count is signed so that callers can subtract one from it: without a page manager, count - 1
// is -1 and not a huge unsigned number.
int64_t pageCount(DocPresentationContext_IF& context)
{
    PageManager* pages = context.getPageManager();
    return pages != nullptr ? static_cast<int64_t>(pages->getPageCount()) : 0;
}

int64_t spreadCount(DocPresentationContext_IF& context)
{
    PageManager* pages = context.getPageManager();
    return pages != nullptr ? static_cast<int64_t>(pages->getSpreadCount()) : 0;
}

void gotoFirstPage(DocPresentationContext_IF& context) { context.gotoPage(0, kShowAtCurrentZoom); }

// On page 0 the index stays 0, but gotoPage is still called, so the page is shown again.
void gotoPrevPage(DocPresentationContext_IF& context)
{
    const int64_t page = context.getCurrentPageIndex();
    context.gotoPage(page > 0 ? page - 1 : page, kShowAtCurrentZoom);
}

// With 3 pages, page 1 goes to 2, and page 2 stays because 2 < 3 - 1 is false.
void gotoNextPage(DocPresentationContext_IF& context)
{
    const int64_t page = context.getCurrentPageIndex();
    context.gotoPage(page < pageCount(context) - 1 ? page + 1 : page, kShowAtCurrentZoom);
}

void gotoLastPage(DocPresentationContext_IF& context)
{
    context.gotoPage(pageCount(context) - 1, kShowAtCurrentZoom);
}

void gotoPrevSpread(DocPresentationContext_IF& context)
{
    const int64_t spread = context.getCurrentSpreadIndex();
    context.gotoSpread(spread > 0 ? spread - 1 : spread, kShowAtCurrentZoom);
}

void gotoNextSpread(DocPresentationContext_IF& context)
{
    const int64_t spread = context.getCurrentSpreadIndex();
    context.gotoSpread(spread < spreadCount(context) - 1 ? spread + 1 : spread, kShowAtCurrentZoom);
}

// ---- graphic selection ----

/// The children of the current layer's layout host, back to front.
std::vector<LE_IF*> layerChildren(DocPresentationContext_IF& context)
{
    // The list holds plain pointers to nodes of the layout tree and owns none of them. Without a
    // page manager it stays empty.
    std::vector<LE_IF*> children;
    PageManager* pages = context.getPageManager();
    if (pages == nullptr)
        return children;
    const int64_t spreadIndex = context.getCurrentSpreadIndex();
    const int64_t layerIndex = context.getCurrentLayerIndex();
    // Negative indices become huge ones, which the range checks refuse.
    Spread& spread = pages->getSpread(static_cast<std::size_t>(spreadIndex));
    WorkspaceLayer& layer = spread.getWorkspace().getLayer(static_cast<std::size_t>(layerIndex));
    for (auto child = layer.getLayoutRoot().getChildIteratorRO(); !child->isAtEnd(); child->next())
        children.push_back(child->current());
    return children;
}

// Filtering keeps the back-to-front order, which stepShapeSelection relies on when it takes the
// last element as the front-most graphic.
std::vector<LE_IF*> graphicChildren(DocPresentationContext_IF& context)
{
    std::vector<LE_IF*> graphics = layerChildren(context);
    // The null test must come first, because supports() is called through the pointer.
    std::erase_if(graphics, [](const LE_IF* child) { return child == nullptr || !child->supports(kLEGraphicInterface); });
    return graphics;
}

/// Replaces the graphic selection by the graphics, telling the selection's owner once.
void replaceGraphicSelection(SelectionManager_IF& selection, const std::vector<LE_IF*>& graphics)
{
    // With nothing to add, no addGraphic call would carry the notification, so the clearing has to
    // do it.
    if (graphics.empty()) {
        selection.clearGraphicSelection(/*notify=*/true);
        return;
    }
    selection.clearGraphicSelection(/*notify=*/false);
    // Only the last addition notifies: for three graphics the flag is false, false, true.
    for (std::size_t i = 0; i < graphics.size(); ++i)
        selection.addGraphic(graphics[i], i + 1 == graphics.size());
}

void selectAllShapes(DocPresentationContext_IF& context)
{
    if (!context.canSelectGraphics())
        return;
    replaceGraphicSelection(context.getSelectionManager(), graphicChildren(context));
}

// With A, B and C on the layer and B selected, A and C become selected. If all of them were
// selected, the remaining list is empty and the selection is cleared.
void selectInverseShapes(DocPresentationContext_IF& context)
{
    if (!context.canSelectGraphics())
        return;
    SelectionManager_IF& selection = context.getSelectionManager();
    // Read before replaceGraphicSelection clears the selection, and kept as a separate vector.
    const std::vector<LE_IF*> previous = selection.getSelectedGraphics();
    std::vector<LE_IF*> graphics = graphicChildren(context);
    std::erase_if(graphics, [&previous](const LE_IF* graphic) {
        return std::find(previous.begin(), previous.end(), graphic) != previous.end();
    });
    replaceGraphicSelection(selection, graphics);
}

// The silent clearing and the notifying addition reach the owner as one change. Scrolling comes
// last because it works on the graphic that is selected by then.
void selectOnly(DocPresentationContext_IF& context, LE_IF* graphic)
{
    SelectionManager_IF& selection = context.getSelectionManager();
    selection.clearGraphicSelection(/*notify=*/false);
    selection.addGraphic(graphic, /*notify=*/true);
    context.scrollSelectedGraphicIntoView();
}

/// Steps the single selected graphic one place along the layer's graphics (towards the back
/// for -1, the front for +1), wrapping; anything but one selected graphic selects the
/// front-most. Children that are not graphics (guides, feedback) are never chosen.
void stepShapeSelection(DocPresentationContext_IF& context, int direction)
{
    if (!context.canSelectGraphics())
        return;
    const std::vector<LE_IF*> graphics = graphicChildren(context);
    if (graphics.empty())
        return;
    const std::vector<LE_IF*> selected = context.getSelectionManager().getSelectedGraphics();
    const auto n = static_cast<long>(graphics.size());
    // A single selected graphic that is not a child of the current layer is not found either, and
    // is treated like no selection.
    const auto found =
        selected.size() == 1 ? std::find(graphics.begin(), graphics.end(), selected.front()) : graphics.end();
    if (found == graphics.end()) {
        selectOnly(context, graphics.back());
        return;
    }
    // The layer's only graphic is already the selected one, so neither a notification nor a scroll
    // is caused.
    if (n == 1)
        return;
    const long i = std::distance(graphics.begin(), found);
    // Adding n keeps the dividend from going negative, since % would then give a negative result.
    // With n = 4, stepping -1 from 0 gives 3 % 4 = 3, and +1 from 3 gives 8 % 4 = 0.
    selectOnly(context, graphics[static_cast<std::size_t>((i + direction + n) % n)]);
}

// Next walks towards the back and previous towards the front, so repeated next commands run down
// from the front-most graphic where stepping begins.
void selectNextShape(DocPresentationContext_IF& context) { stepShapeSelection(context, -1); }
void selectPrevShape(DocPresentationContext_IF& context) { stepShapeSelection(context, +1); }
void deselectAll(DocPresentationContext_IF& context) { context.getSelectionManager().clearSelection(/*notify=*/true); }

// ---- text positions ----

constexpr int32_t kParagraphSeparator = 0x2029;

ContentPosition positionOf(const FlowCursor& cursor) { return cursor.getIterator().position(); }
ContentPosition flowBegin(const FlowCursor& cursor) { return cursor.getFlow()->begin(); }
ContentPosition flowEnd(const FlowCursor& cursor) { return cursor.getFlow()->end(); }

// Reads the item at position, so the position must not be the flow's end; callers test for that
// first.
bool isSeparator(ContentPosition position) { return (*position)->getCodePoint() == kParagraphSeparator; }

/// The first item of the paragraph that holds position (of the last paragraph for the end).
ContentPosition paragraphStart(const FlowCursor& cursor, ContentPosition position)
{
    // Only the item before position is examined. A separator thus belongs to the paragraph it
    // closes: in "ab¶cd¶", counted from 0, positions 0 to 2 give 0, and 3 to 5 give 3.
    const ContentPosition begin = flowBegin(cursor);
    while (position != begin && !isSeparator(std::prev(position)))
        --position;
    return position;
}

/// The position after the separator that closes the paragraph holding position; the end
/// position at the latest.
ContentPosition afterParagraphEnd(const FlowCursor& cursor, ContentPosition position)
{
    // The end is tested before the item is read. In "ab¶cd¶", positions 0 to 2 give 3, and 3 to 5
    // give 6, the end.
    const ContentPosition end = flowEnd(cursor);
    while (position != end && !isSeparator(position))
        ++position;
    return position != end ? std::next(position) : end;
}

// Callers compare the result with position. If the two are equal the search has not moved, and
// they turn to wordScan or wordBackward for a boundary further away.
ContentPosition wordForward(const FlowCursor& cursor, ContentPosition position)
{
    ContentPosition boundary;
    wordBoundaryForward(position, boundary, flowBegin(cursor), flowEnd(cursor));
    return boundary;
}

// Here and in wordBackward the by-value parameter is what the boundary function moves, so the
// caller's own position is unchanged.
ContentPosition wordScan(const FlowCursor& cursor, ContentPosition position)
{
    wordBoundaryScan(position, flowBegin(cursor), flowEnd(cursor));
    return position;
}

ContentPosition wordBackward(const FlowCursor& cursor, ContentPosition position)
{
    wordBoundaryBackward(position, flowBegin(cursor), flowEnd(cursor));
    return position;
}

/// The next boundary after a word boundary, or the end of the word the position lies in.
ContentPosition nextWordEnd(const FlowCursor& cursor)
{
    const ContentPosition from = positionOf(cursor);
    const ContentPosition boundary = wordForward(cursor, from);
    return boundary == from ? wordScan(cursor, from) : boundary;
}

// Cursors step item by item to where they go: placing a cursor anew looks its layout position
// up from the flow's start, which in a long story costs far more than the few items a word or
// a paragraph spans.

/// Forward to a position at or after the cursor's.
void moveForwardTo(FlowCursor& cursor, ContentPosition position)
{
    // If the walk reaches the end without meeting the position, setIterator places the cursor
    // there directly, so the loop ends and the cursor still arrives. A position behind the cursor
    // would cost a walk through the whole rest of the flow first.
    while (positionOf(cursor) != position) {
        if (cursor.atEnd()) {
            cursor.setIterator(position);
            return;
        }
        cursor.next();
    }
}

/// Back to a position at or before the cursor's.
void moveBackTo(FlowCursor& cursor, ContentPosition position)
{
    while (positionOf(cursor) != position) {
        if (cursor.atStart()) {
            cursor.setIterator(position);
            return;
        }
        cursor.prev();
    }
}

/// Forward one item at a time until the cursor is in overmatter or at the end position.
void moveToFirstUnplaced(FlowCursor& cursor)
{
    // Line commands fall back on this when there is no following line: the cursor then stops just
    // behind the last placed item. A cursor already in overmatter does not move.
    while (!cursor.isInOvermatter() && !cursor.atEnd())
        cursor.next();
}

/// The text selection's cursors as the commands start from them.
struct TextEnds {
    // All three are copies, so moving them has no effect on the selection until a command sets it
    // anew.
    FlowCursor anchor;
    FlowCursor active;
    // Whichever of anchor and active comes first in the flow. With the anchor at 8 and the active
    // end at 3 it is 3; for a caret all three are equal.
    FlowCursor start;
};

std::optional<TextEnds> textEnds(DocPresentationContext_IF& context)
{
    const SelectionManager_IF& selection = context.getSelectionManager();
    const FlowCursor* first = selection.getTextCursor();
    // Without a text cursor there is no text selection, and the empty result makes the calling
    // command do nothing.
    if (first == nullptr)
        return std::nullopt;
    const FlowCursor* second = selection.getSecondTextCursor();
    // A missing second cursor means a caret. One in another flow is dropped as well, because the
    // two positions would have no order between them.
    if (second == nullptr || second->getFlow() != first->getFlow())
        second = first;
    // A caret needs no ordering, which in overmatter costs a walk through the flow.
    const bool secondFirst = second != first && *second < *first;
    return TextEnds{*first, *second, secondFirst ? *second : *first};
}

// ---- scopes ----

/// The new selection of a scope or extension command: a range even when its ends meet, so
/// that a further extension has an anchor and an active end to work from.
void setRange(DocPresentationContext_IF& context, const FlowCursor& first, const FlowCursor& second, int mode)
{
    // The cursors are passed on in the order given, so a range extended backwards keeps its anchor
    // as the first cursor even though it lies later in the flow.
    if (first == second)
        context.getSelectionManager().setEmptyTextRange(first, true, mode);
    else
        context.getSelectionManager().setTextRangeSelection(first, second, true, mode);
}

// Compute receives both cursors at the start of the present selection, so the scope is that of the
// selection's start, however far a range reaches. It moves first back and second forward as
// needed; a scope that leaves mode alone gets character mode. Being a template argument, Compute
// makes each instance a plain function that fits StatelessPresCMD::Action.
template <void (*Compute)(FlowCursor& first, FlowCursor& second, int& mode)>
void selectScope(DocPresentationContext_IF& context)
{
    std::optional<TextEnds> ends = textEnds(context);
    if (!ends)
        return;
    FlowCursor first = ends->start;
    FlowCursor second = ends->start;
    int mode = SelectionManager_IF::kCharacterMode;
    Compute(first, second, mode);
    setRange(context, first, second, mode);
}

void scopeWord(FlowCursor& first, FlowCursor& second, int& mode)
{
    const ContentPosition start = positionOf(first);
    const ContentPosition boundary = wordForward(first, start);
    // No movement means the start already is a boundary, so first stays and second goes to the
    // next one. Otherwise the start lies inside a word, whose end is boundary: from 5 in "one two"
    // the boundary is 7, going back from there gives 4, and the range is 4 to 7.
    if (boundary == start) {
        moveForwardTo(second, wordScan(first, start));
    } else {
        moveBackTo(first, wordBackward(first, boundary));
        moveForwardTo(second, boundary);
    }
    mode = SelectionManager_IF::kWordMode;
}

void scopeLine(FlowCursor& first, FlowCursor& second, int&)
{
    // The line start must be reached before second is copied: moving down from there gives the
    // next line's start, which is the end of this line's range.
    first.moveToLineStart();
    second = first;
    if (!second.moveToNextLine())
        moveToFirstUnplaced(second);
}

void scopeParagraph(FlowCursor& first, FlowCursor& second, int& mode)
{
    // Kept before first moves, because both ends are worked out from the same position. The range
    // takes in the closing separator: from 4 in "ab¶cd¶" it runs from 3 to 6.
    const ContentPosition start = positionOf(first);
    moveBackTo(first, paragraphStart(first, start));
    moveForwardTo(second, afterParagraphEnd(second, start));
    mode = SelectionManager_IF::kParagraphMode;
}

void scopeCollapse(FlowCursor&, FlowCursor&, int&) {}

void scopeFlow(FlowCursor& first, FlowCursor& second, int& mode)
{
    first.moveToStart();
    second.moveToEnd();
    mode = SelectionManager_IF::kParagraphMode;
}

// ---- extensions: the anchor stays, the active end moves ----

template <void (*Move)(FlowCursor& active)>
void extendSelection(DocPresentationContext_IF& context)
{
    // The active end may pass the anchor: from anchor 5 and active 6, two steps back give 5 and 4,
    // with the anchor still first. The result is in character mode, even if the selection was made
    // by word or paragraph.
    std::optional<TextEnds> ends = textEnds(context);
    if (!ends)
        return;
    Move(ends->active);
    setRange(context, ends->anchor, ends->active, SelectionManager_IF::kCharacterMode);
}

void extendCharForward(FlowCursor& active) { active.next(); }
void extendCharBackward(FlowCursor& active) { active.prev(); }
void extendWordForward(FlowCursor& active) { moveForwardTo(active, nextWordEnd(active)); }

void extendWordBackward(FlowCursor& active)
{
    const ContentPosition from = positionOf(active);
    // Going forward first and then back finds the start of the word the active end lies in, or the
    // boundary before it when the active end already is on one.
    ContentPosition boundary = wordBackward(active, wordForward(active, from));
    // A trip that ends where it began has not moved the active end, so one more boundary back is
    // taken. caretWordStart has no such step.
    if (boundary == from)
        boundary = wordBackward(active, boundary);
    moveBackTo(active, boundary);
}

void extendNextLine(FlowCursor& active)
{
    if (!active.moveToNextLine())
        moveToFirstUnplaced(active);
}

void extendPrevLine(FlowCursor& active)
{
    // Without a previous line the extension takes the rest of the text up to the flow's start.
    if (!active.moveToPrevLine())
        active.moveToStart();
}

void extendLineEnd(FlowCursor& active)
{
    // Going through the line start makes the move down land on the next line's first position,
    // which closes this line's range. Repeating the command adds one whole line each time, as the
    // active end then belongs to the next line.
    active.moveToLineStart();
    if (!active.moveToNextLine())
        moveToFirstUnplaced(active);
}

void extendLineStart(FlowCursor& active)
{
    const ContentPosition from = positionOf(active);
    active.moveToLineStart();
    // Already at a line start, the active end goes on to the start of the previous line. At the
    // flow's start there is none, and it stays.
    if (positionOf(active) == from && !active.atStart())
        active.moveToPrevLine();
}

// Repeating this adds a paragraph each time, because the active end stops on the first item of the
// next one: in "ab¶cd¶" it goes from 0 to 3 and then to 6.
void extendParagraphEnd(FlowCursor& active) { moveForwardTo(active, afterParagraphEnd(active, positionOf(active))); }

/// The start of the position's paragraph; from a paragraph start, the previous one's.
ContentPosition previousParagraphStart(const FlowCursor& cursor)
{
    const ContentPosition from = positionOf(cursor);
    const ContentPosition start = paragraphStart(cursor, from);
    // In "ab¶cd¶", 4 gives 3, while 3 is itself a start and gives 0 by asking again from the
    // separator at 2. The test against the beginning guards std::prev.
    if (start == from && from != flowBegin(cursor))
        return paragraphStart(cursor, std::prev(from));
    return start;
}

void extendParagraphStart(FlowCursor& active) { moveBackTo(active, previousParagraphStart(active)); }
void extendFlowEnd(FlowCursor& active) { active.moveToEnd(); }
void extendFlowStart(FlowCursor& active) { active.moveToStart(); }

// ---- caret moves: from the selection's start, to a caret ----

template <void (*Move)(FlowCursor& caret)>
void moveCaret(DocPresentationContext_IF& context)
{
    // The move begins at the earlier end of a range, not at the active one, and setting a caret
    // drops the range: with 3 to 8 selected, every caret move counts from 3.
    std::optional<TextEnds> ends = textEnds(context);
    if (!ends)
        return;
    Move(ends->start);
    context.getSelectionManager().setTextSelection(ends->start, /*notify=*/true);
}

void caretWordEnd(FlowCursor& caret)
{
    moveForwardTo(caret, nextWordEnd(caret));
    // The caret never stands after the final separator.
    if (caret.atEnd())
        caret.prev();
}

// From inside a word this gives the word's start; from a boundary, the boundary before it.
void caretWordStart(FlowCursor& caret)
{
    moveBackTo(caret, wordBackward(caret, wordForward(caret, positionOf(caret))));
}

void caretLineEnd(FlowCursor& caret)
{
    // A probe finds the last item of the caret's line, so that the caret itself is still in its
    // place for the comparison below.
    FlowCursor lineEnd = caret;
    lineEnd.moveToLineStart();
    if (!lineEnd.moveToNextLine()) {
        // The caret is on the last line, so it goes behind the placed text and the final step back
        // puts it on the last placed item.
        moveToFirstUnplaced(caret);
    } else {
        lineEnd.prev();
        // Take lines starting at 0, 5 and 10. From 2 the probe gives 4; the caret goes to 0, then
        // 5, and back to 4. From 4 the two are equal, so it goes to 5, then 10, and back to 9.
        if (positionOf(caret) == positionOf(lineEnd)) {
            // Already on its line's last item: on to the end of the following line.
            caret.next();
            if (!caret.moveToNextLine())
                moveToFirstUnplaced(caret);
        } else {
            caret.moveToLineStart();
            caret.moveToNextLine();
        }
    }
    // The branches above leave the caret one item past its target, so this step belongs to them
    // all.
    caret.prev();
}

void caretLineStart(FlowCursor& caret)
{
    const ContentPosition from = positionOf(caret);
    caret.moveToLineStart();
    // With lines starting at 0 and 5, a caret at 7 goes to 5. From 5 it steps to 4, the previous
    // line's last item, and from there to 0.
    if (positionOf(caret) == from && !caret.atStart()) {
        caret.prev();
        caret.moveToLineStart();
    }
}

void caretParagraphEnd(FlowCursor& caret)
{
    const ContentPosition from = positionOf(caret);
    ContentPosition target = afterParagraphEnd(caret, from);
    // The caret's place at a paragraph end is on the separator, so from a separator the search
    // must start one item later or the caret would not move. In "ab¶cd¶", 0 goes to 2 and 2 goes
    // to 5; 5 stays, as the target is the end. The end is tested first because isSeparator reads
    // the item.
    if (from != flowEnd(caret) && isSeparator(from))
        target = afterParagraphEnd(caret, std::next(from));
    moveForwardTo(caret, target);
    caret.prev();
}

void caretParagraphStart(FlowCursor& caret) { moveBackTo(caret, previousParagraphStart(caret)); }

// The end position lies behind the last item, so one step back puts the caret on that item, in
// keeping with caretWordEnd.
void caretFlowEnd(FlowCursor& caret)
{
    caret.moveToEnd();
    caret.prev();
}

void caretFlowStart(FlowCursor& caret) { caret.moveToStart(); }

void doNothing(DocPresentationContext_IF&) {}

struct StatelessEntry {
    PresentationCommandId id;
    // StatelessPresCMD stores only this pointer and its clones share it, so the text must live as
    // long as the program, as a string literal does.
    const char* name;
    StatelessPresCMD::Action action;
};

// A command without data is added by a row here; registration walks the whole table. The name is
// what the command's getName returns.
const StatelessEntry kStatelessCommands[] = {
    {P::ZoomToShapeSelection, "PresCMD_ZoomToShapeSelection", &zoomToShapeSelection},
    {P::ZoomToCurrentPage, "PresCMD_ZoomToCurrentPage", &zoomToCurrentPage},
    {P::ZoomToCurrentPageWidth, "PresCMD_ZoomToCurrentPageWidth", &zoomToCurrentPageWidth},
    {P::ZoomToCurrentSpread, "PresCMD_ZoomToCurrentSpread", &zoomToCurrentSpread},
    {P::ZoomToCurrentCanvas, "PresCMD_ZoomToCurrentCanvas", &zoomToCurrentCanvas},
    {P::GotoFirstPage, "PresCMD_GotoFirstPage", &gotoFirstPage},
    {P::GotoPrevPage, "PresCMD_GotoPrevPage", &gotoPrevPage},
    {P::GotoNextPage, "PresCMD_GotoNextPage", &gotoNextPage},
    {P::GotoLastPage, "PresCMD_GotoLastPage", &gotoLastPage},
    {P::GotoPrevSpread, "PresCMD_GotoPrevSpread", &gotoPrevSpread},
    {P::GotoNextSpread, "PresCMD_GotoNextSpread", &gotoNextSpread},
    {P::SelectAllShapesOnCanvas, "PresCMD_SelectAllShapesOnCanvas", &selectAllShapes},
    {P::SelectInverseShapesOnCanvas, "PresCMD_SelectInverseShapesOnCanvas", &selectInverseShapes},
    {P::SelectNextShapeOnCanvas, "PresCMD_SelectNextShapeOnCanvas", &selectNextShape},
    {P::SelectPrevShapeOnCanvas, "PresCMD_SelectPrevShapeOnCanvas", &selectPrevShape},
    {P::DeselectAll, "PresCMD_DeselectAll", &deselectAll},
    {P::SelectWord, "PresCMD_SelectWord", &selectScope<&scopeWord>},
    {P::SelectLine, "PresCMD_SelectLine", &selectScope<&scopeLine>},
    {P::SelectParagraph, "PresCMD_SelectParagraph", &selectScope<&scopeParagraph>},
    {P::SelectAllInColumn, "PresCMD_SelectAllInColumn", &doNothing},
    {P::SelectAllInFlowContainer, "PresCMD_SelectAllInFlowContainer", &selectScope<&scopeCollapse>},
    {P::SelectAllInFlow, "PresCMD_SelectAllInFlow", &selectScope<&scopeFlow>},
    {P::SelectForwardsOneChar, "PresCMD_SelectForwardsOneChar", &extendSelection<&extendCharForward>},
    {P::SelectBackwardsOneChar, "PresCMD_SelectBackwardsOneChar", &extendSelection<&extendCharBackward>},
    {P::SelectForwardsOneWord, "PresCMD_SelectForwardsOneWord", &extendSelection<&extendWordForward>},
    {P::SelectBackwardsOneWord, "PresCMD_SelectBackwardsOneWord", &extendSelection<&extendWordBackward>},
    {P::SelectForwardsToNextLine, "PresCMD_SelectForwardsToNextLine", &extendSelection<&extendNextLine>},
    {P::SelectBackwardsToPrevLine, "PresCMD_SelectBackwardsToPrevLine", &extendSelection<&extendPrevLine>},
    {P::SelectForwardsToLineEnd, "PresCMD_SelectForwardsToLineEnd", &extendSelection<&extendLineEnd>},
    {P::SelectBackwardsToLineStart, "PresCMD_SelectBackwardsToLineStart", &extendSelection<&extendLineStart>},
    {P::SelectForwardsToSentenceEnd, "PresCMD_SelectForwardsToSentenceEnd", &doNothing},
    {P::SelectBackwardsToSentenceStart, "PresCMD_SelectBackwardsToSentenceStart", &doNothing},
    {P::SelectForwardsToParagraphEnd, "PresCMD_SelectForwardsToParagraphEnd", &extendSelection<&extendParagraphEnd>},
    {P::SelectBackwardsToParagraphStart, "PresCMD_SelectBackwardsToParagraphStart", &extendSelection<&extendParagraphStart>},
    {P::SelectForwardsToColumnEnd, "PresCMD_SelectForwardsToColumnEnd", &doNothing},
    {P::SelectBackwardsToColumnStart, "PresCMD_SelectBackwardsToColumnStart", &doNothing},
    {P::SelectForwardsToFlowEnd, "PresCMD_SelectForwardsToFlowEnd", &extendSelection<&extendFlowEnd>},
    {P::SelectBackwardsToFlowStart, "PresCMD_SelectBackwardsToFlowStart", &extendSelection<&extendFlowStart>},
    {P::MoveForwardsToWordEnd, "PresCMD_MoveForwardsToWordEnd", &moveCaret<&caretWordEnd>},
    {P::MoveBackwardsToWordStart, "PresCMD_MoveBackwardsToWordStart", &moveCaret<&caretWordStart>},
    {P::MoveForwardsToLineEnd, "PresCMD_MoveForwardsToLineEnd", &moveCaret<&caretLineEnd>},
    {P::MoveBackwardsToLineStart, "PresCMD_MoveBackwardsToLineStart", &moveCaret<&caretLineStart>},
    {P::MoveForwardsToSentenceEnd, "PresCMD_MoveForwardsToSentenceEnd", &doNothing},
    {P::MoveBackwardsToSentenceStart, "PresCMD_MoveBackwardsToSentenceStart", &doNothing},
    {P::MoveForwardsToParagraphEnd, "PresCMD_MoveForwardsToParagraphEnd", &moveCaret<&caretParagraphEnd>},
    {P::MoveBackwardsToParagraphStart, "PresCMD_MoveBackwardsToParagraphStart", &moveCaret<&caretParagraphStart>},
    {P::MoveForwardsToColumnEnd, "PresCMD_MoveForwardsToColumnEnd", &doNothing},
    {P::MoveBackwardsToColumnStart, "PresCMD_MoveBackwardsToColumnStart", &doNothing},
    {P::MoveForwardsToFlowEnd, "PresCMD_MoveForwardsToFlowEnd", &moveCaret<&caretFlowEnd>},
    {P::MoveBackwardsToFlowStart, "PresCMD_MoveBackwardsToFlowStart", &moveCaret<&caretFlowStart>},
};

// The value is a percentage in kZoomToValues and a factor in kZoomByValues.
struct ValueEntry {
    PresentationCommandId id;
    double value;
};

const ValueEntry kZoomToValues[] = {{P::ZoomTo100, 100},   {P::ZoomTo200, 200},   {P::ZoomTo300, 300},
                                    {P::ZoomTo400, 400},   {P::ZoomTo500, 500},   {P::ZoomTo750, 750},
                                    {P::ZoomTo1000, 1000}, {P::ZoomTo2500, 2500}, {P::ZoomTo5000, 5000}};

// The factors are reciprocal, so zooming in and then out returns to the same zoom apart from
// rounding and the zoom limits: 100 becomes 110 and then 100.
const ValueEntry kZoomByValues[] = {{P::ZoomIn, 1.1}, {P::ZoomOut, 1.0 / 1.1}};

struct ToolEntry {
    PresentationCommandId id;
    long tool;
};

// The tool list is expanded into rows that keep just the command and the tool's id, so a tool
// added to the .def file gets its selection command here without further code. The macro is
// undefined again so that the list can be expanded differently elsewhere.
const ToolEntry kTools[] = {
#define Q7_TOOL(id, value, cls, displayName, command, ...) {P::command, id},
#include "core_engine/commands/q7_tools.def"
#undef Q7_TOOL
};

} // namespace

void PresCMD_ZoomToValue::execute(DocPresentationContext_IF& context) { context.setZoom(m_Value); }

// The factor applies to the zoom at the time of execution, so repeated runs compound: 100, 110,
// 121.
void PresCMD_ZoomByValue::execute(DocPresentationContext_IF& context) { context.setZoom(context.getZoom() * m_Value); }

void PresCMD_GotoPage::execute(DocPresentationContext_IF& context)
{
    // With 5 pages the last index is 4, so a request for page index 9 shows 4.
    const int64_t last = pageCount(context) - 1;
    context.gotoPage(m_PageIndex > last ? last : m_PageIndex, kShowAtCurrentZoom);
}

void PresCMD_SelectTool::execute(DocPresentationContext_IF& context) { context.setTool(m_ToolID); }

std::unique_ptr<PresCMD_IF> makePresentationCommand(long commandId)
{
    // The prototype is only read and the caller gets its own copy, so changing a public value such
    // as m_Value in the copy leaves later commands unaffected.
    const PresCMD* prototype = presentationCommandPrototypes().find(commandId);
    return prototype != nullptr ? prototype->clone() : nullptr;
}

void registerPresentationCommands()
{
    PresentationCommandRegistry& registry = presentationCommandPrototypes();
    // Start-up may run more than once in one process (tests); the prototypes are added once.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Each row becomes a command object whose ownership passes to a PresCMD envelope, and the
    // envelope is what the registry is given.
    for (const ValueEntry& entry : kZoomToValues)
        registry.add(toLong(entry.id), PresCMD(std::make_unique<PresCMD_ZoomToValue>(entry.value)));
    for (const ValueEntry& entry : kZoomByValues)
        registry.add(toLong(entry.id), PresCMD(std::make_unique<PresCMD_ZoomByValue>(entry.value)));
    for (const ToolEntry& entry : kTools)
        registry.add(toLong(entry.id), PresCMD(std::make_unique<PresCMD_SelectTool>(entry.tool)));
    for (const StatelessEntry& entry : kStatelessCommands)
        registry.add(toLong(entry.id), PresCMD(std::make_unique<StatelessPresCMD>(entry.name, entry.action)));
}

} // namespace Q7_NS

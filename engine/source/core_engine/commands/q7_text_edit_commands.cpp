/*
 * Inserts and deletes runs of items in a flow, undoably, and wraps these document commands for use
 * at the caret or on the selection. A document command keeps a text range, resolves it against the
 * document on each execute and undo, and stores what the opposite step needs: the item count, the
 * removed items or a replaced paragraph style. The selection commands read the current context
 * once, while being built, and hold a null document command when it offers nothing to act on.
 * Throughout, a non-empty flow must go on ending in a paragraph mark, which explains most of the
 * special cases.
 */
#include "core_engine/commands/q7_text_edit_commands.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/commands/q7_tool_ids.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_style_at_position.h"

#include <iterator>
#include <optional>

namespace Q7_NS {

namespace {

/// Resolves the range of an insertion. A position after the final paragraph mark becomes the
/// mark itself, and the range records it, so undo and the caret find what was inserted.
ContentPosition resolveInsertionPoint(TextRangeRef& range, Document& document)
{
    // Positions are looked up anew on every run, because edits made since the last one may have
    // replaced the items they pointed at.
    range.resolve(document);
    Flow& flow = *range.m_Flow;
    ContentPosition at = *range.m_StartPos;
    // In a flow of five characters and a mark, index 6 is the end and becomes 5, so new text lands
    // before the mark. An empty flow has no mark to step back to and keeps its end position.
    if (at == flow.end() && !flow.isEmpty()) {
        at = std::prev(flow.end());
        // Indices and positions change together; a later resolve works from the indices, so undo
        // and redo start at 5 as well.
        range.m_Start = range.m_End = flow.size() - 1;
        range.m_EndIsFlowEnd = false;
        range.m_StartPos = range.m_EndPos = at;
    }
    return at;
}

/// The paragraph mark that closes the paragraph of the position; end when none follows.
ContentPosition closingSeparator(Flow& flow, ContentPosition position)
{
    // The search includes the position itself: a position on a mark yields that same mark.
    while (position != flow.end() && !(*position)->isParagraphSeparator())
        ++position;
    return position;
}

// The end counts as a paragraph start because the item before it is the final mark. The begin test
// comes before std::prev, which has no valid result there.
bool atParagraphStart(Flow& flow, ContentPosition position)
{
    return position == flow.begin() || position == flow.end() || (*std::prev(position))->isParagraphSeparator();
}

/// Undo leaves the item at the range's start where the removed items go back.
void eraseAt(Flow& flow, ContentPosition position, std::size_t count)
{
    // The count is cut off at the flow's end, so a flow shorter than expected loses only what it
    // has.
    ContentPosition last = position;
    for (std::size_t i = 0; i < count && last != flow.end(); ++i)
        ++last;
    if (last != position)
        flow.erase(position, last);
}

/// The caret of the current context and its range, when the context has a caret and no range.
std::optional<TextRangeRef> caretRangeWithoutSelection()
{
    // Typing commands get their place here. A selected range yields nothing, so inserting never
    // replaces text; the selection has to be deleted by a command of its own first.
    DocPresentationContext_IF* context = actingPresentationContext();
    if (context == nullptr || context->getSelectionManager().getTextCursor() == nullptr ||
        hasNonEmptyTextSelection(*context))
        return std::nullopt;
    TextRangeRef range = context->getCaretTextRange();
    // A caret that stands in no flow gives a range without one, which no document command could
    // resolve.
    if (range.m_Flow == nullptr)
        return std::nullopt;
    return range;
}

} // namespace

// Needs a text cursor, a flow and two different indices; a bare caret has equal indices and counts
// as empty.
bool hasNonEmptyTextSelection(DocPresentationContext_IF& context)
{
    if (context.getSelectionManager().getTextCursor() == nullptr)
        return false;
    const TextRangeRef range = context.getSelectedTextRange();
    return range.m_Flow != nullptr && range.m_Start != range.m_End;
}

// Insertions.

DocCMD_InsertCodepoint::DocCMD_InsertCodepoint(TextRangeRef range, int32_t codePoint)
    : DocCMD_TextRangeBase(std::move(range)), m_CodePoint(codePoint)
{
}

std::unique_ptr<DocCMD_IF> DocCMD_InsertCodepoint::clone() const
{
    return std::make_unique<DocCMD_InsertCodepoint>(*this);
}

// The style lookups use the resolved position, before the insertion shifts anything, so the new
// item takes its styles from the surroundings it is about to enter.
void DocCMD_InsertCodepoint::execute(Document& document)
{
    const ContentPosition at = resolveInsertionPoint(m_TextRange, document);
    Flow& flow = *m_TextRange.m_Flow;
    flow.insertItem(at, std::make_unique<CodePointCSItem>(m_CodePoint, insertionStyleIndexAt(m_CodePoint, flow, at),
                                                          insertionParaStyleAt(m_CodePoint, flow, at)));
}

// The inserted item sits at the start index that execute recorded, so removing one item there
// reverses it.
void DocCMD_InsertCodepoint::undo(Document& document)
{
    m_TextRange.resolve(document);
    eraseAt(*m_TextRange.m_Flow, *m_TextRange.m_StartPos, 1);
}

DocCMD_InsertContentStreamItem::DocCMD_InsertContentStreamItem(TextRangeRef range,
                                                               std::unique_ptr<ContentStreamItem_IF> item,
                                                               bool keepItemStyle)
    : DocCMD_TextRangeBase(std::move(range)), m_Item(std::move(item)), m_KeepItemStyle(keepItemStyle)
{
}

// Items are polymorphic and solely owned, so the copy clones its item; a command without an item
// copies to another without one.
DocCMD_InsertContentStreamItem::DocCMD_InsertContentStreamItem(const DocCMD_InsertContentStreamItem& other)
    : DocCMD_TextRangeBase(other), m_Item(other.m_Item ? other.m_Item->clone() : nullptr),
      m_KeepItemStyle(other.m_KeepItemStyle)
{
}

std::unique_ptr<DocCMD_IF> DocCMD_InsertContentStreamItem::clone() const
{
    return std::make_unique<DocCMD_InsertContentStreamItem>(*this);
}

void DocCMD_InsertContentStreamItem::execute(Document& document)
{
    const ContentPosition at = resolveInsertionPoint(m_TextRange, document);
    Flow& flow = *m_TextRange.m_Flow;
    // The flow receives a clone, and m_Item stays behind for the next redo.
    std::unique_ptr<ContentStreamItem_IF> copy = m_Item->clone();
    // Without keepItemStyle the item is restyled to suit the insertion point, looked up by its own
    // code point. With it, the style index stays, and index 0 names no font to record as recent.
    if (!m_KeepItemStyle)
        copy->setStyleIndex(insertionStyleIndexAt(copy->getCodePoint(), flow, at));
    else if (copy->styleIndex() != 0)
        // The item brings its own font into the text: it counts as used.
        FontManagerImpl::instance().addRecentFont(
            ContentStyleManagerImpl::instance().getCSItemStyleHandle(static_cast<uint32_t>(copy->styleIndex()))->font.font);
    flow.insertItem(at, std::move(copy));
}

// Just the one inserted item leaves; m_Item was never given away, so nothing has to be saved here.
void DocCMD_InsertContentStreamItem::undo(Document& document)
{
    m_TextRange.resolve(document);
    eraseAt(*m_TextRange.m_Flow, *m_TextRange.m_StartPos, 1);
}

// Clones the caller's items, so the source range may change or vanish once the command is built.
DocCMD_InsertText::DocCMD_InsertText(TextRangeRef range, ContentItemPosition first, ContentItemPosition last,
                                     bool restyle)
    : DocCMD_TextRangeBase(std::move(range)), m_Restyle(restyle), m_StyledItems(false)
{
    for (; first != last; ++first) {
        // One character item with a nonzero style index marks the whole run as styled. Paragraph
        // marks are left out, since their index refers to a paragraph style.
        m_StyledItems = m_StyledItems || (!(*first)->isParagraphSeparator() && (*first)->styleIndex() != 0);
        m_Items.appendItem((*first)->clone());
    }
    m_ItemCount = m_Items.size();
}

// Takes the items over without cloning and trusts the caller's styledItems instead of scanning
// them. The count is read from the member, as the parameter has been moved from, so m_Items must
// be declared before m_ItemCount.
DocCMD_InsertText::DocCMD_InsertText(TextRangeRef range, ContentStream&& items, bool restyle, bool styledItems,
                                     LoneMark loneMark)
    : DocCMD_TextRangeBase(std::move(range)), m_Items(std::move(items)), m_ItemCount(m_Items.size()),
      m_Restyle(restyle), m_StyledItems(styledItems), m_LoneMark(loneMark)
{
}

std::unique_ptr<DocCMD_IF> DocCMD_InsertText::clone() const
{
    return std::make_unique<DocCMD_InsertText>(*this);
}

std::unique_ptr<DocCMD_InsertText> DocCMD_InsertText::createAtIndex(ContentItemPosition first,
                                                                    ContentItemPosition last, unsigned long index,
                                                                    Flow& flow, Document& document, long master,
                                                                    bool restyle)
{
    // A nonzero master picks the master pages, zero the body pages.
    PageManager& pages = master != 0 ? document.getMasterPages() : document.getBodyPages();
    return std::make_unique<DocCMD_InsertText>(TextRangeRef(pages, flow, index), first, last, restyle);
}

// Moves the stored items into the flow instead of copying them. Between execute and undo m_Items
// no longer holds the text, and undo has to fetch it back before a redo can work.
void DocCMD_InsertText::execute(Document& document)
{
    const ContentPosition at = resolveInsertionPoint(m_TextRange, document);
    Flow& flow = *m_TextRange.m_Flow;
    // The point is resolved even for an empty run; after that there is nothing to insert, and a
    // count of 0 makes undo return early too.
    if (m_Items.isEmpty())
        return;
    bool styled = m_StyledItems;
    if (m_Restyle) {
        // Inserted marks take the style of the paragraph they land in, found at its closing mark;
        // with no mark ahead they get index 0.
        const ContentPosition closing = closingSeparator(flow, at);
        const int32_t paragraphIndex = closing != flow.end() ? (*closing)->styleIndex() : 0;
        // One character index serves the whole run, looked up once for code point 0x41. Directly
        // before a paragraph mark the index is 0, so the run then counts as unstyled.
        const int32_t characterIndex =
            (at != flow.end() && (*at)->isParagraphSeparator()) ? 0 : insertionStyleIndexAt(0x41, flow, at);
        for (ContentPosition item = m_Items.begin(); item != m_Items.end(); ++item)
            (*item)->setStyleIndex((*item)->isParagraphSeparator() ? paragraphIndex : characterIndex);
        styled = characterIndex != 0;
    }
    // Counted before the items move out, because undo must know how many to take back.
    m_ItemCount = m_Items.size();
    m_TookLoneMark = false;
    // The story's lone mark may go only if the new text ends in a mark of its own, otherwise the
    // flow would end without one. The early return above guarantees that there is a last item to
    // look at.
    if (m_LoneMark == LoneMark::GivesWay && flow.holdsOnlyItsMark() &&
        (*std::prev(m_Items.end()))->isParagraphSeparator()) {
        takeLoneMark(flow, styled);
        return;
    }
    flow.insertTaking(at, m_Items, styled);
}

// Replaces the only mark of a story by text that brings its own. With the three items H, i and
// mark, the flow goes from one item to four and then to three, and the text starts at index 0.
void DocCMD_InsertText::takeLoneMark(Flow& flow, bool styled)
{
    // Both indices are copied out while the mark still exists; the reference dangles after the
    // erase, and undo rebuilds the mark from the copies.
    const ContentStreamItem_IF& lone = **flow.begin();
    m_LoneMarkStyle = lone.styleIndex();
    m_LoneMarkCustom = lone.customIndex();
    // Put in after the mark, which is then no longer the story's final one and may leave.
    flow.insertTaking(flow.end(), m_Items, styled);
    flow.eraseItem(flow.begin());
    m_TookLoneMark = true;
}

// Takes the inserted run back into m_Items, which leaves the command as it was before execute and
// ready to run again.
void DocCMD_InsertText::undo(Document& document)
{
    m_TextRange.resolve(document);
    Flow& flow = *m_TextRange.m_Flow;
    const ContentPosition first = *m_TextRange.m_StartPos;
    // Nothing stands at the start, or nothing was inserted: the flow and the stored items are left
    // alone.
    if (first == flow.end() || m_ItemCount == 0)
        return;
    // Emptied first, so that the items taken back are the only ones a redo inserts.
    m_Items.clear();
    if (m_TookLoneMark) {
        // The mark comes back at the end first: the text's last mark may then leave the story.
        flow.pushBack(std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, m_LoneMarkStyle,
                                                        m_LoneMarkCustom));
        // The text fills indices 0 to m_ItemCount - 1 and the returned mark follows it. For three
        // items, 0 to 2 leave and the mark at 3 remains alone.
        flow.eraseTaking(flow.begin(), 0, m_ItemCount, m_Items);
        m_TookLoneMark = false;
        return;
    }
    // The very items execute moved in come back, ready for a redo, moved as one run: neither
    // handed over one by one nor, when they are most of the flow, walked.
    flow.eraseTaking(first, m_TextRange.m_Start, m_ItemCount, m_Items);
}

// Deletion.

DocCMD_DeleteText::DocCMD_DeleteText(TextRangeRef range, bool keepFinalSeparator)
    : DocCMD_TextRangeBase(std::move(range)), m_KeepFinalSeparator(keepFinalSeparator)
{
}

std::unique_ptr<DocCMD_IF> DocCMD_DeleteText::clone() const
{
    return std::make_unique<DocCMD_DeleteText>(*this);
}

std::unique_ptr<DocCMD_DeleteText> DocCMD_DeleteText::createForRange(ContentPosition start, ContentPosition end,
                                                                     Flow& flow, Document& document, long master,
                                                                     bool keepFinalSeparator)
{
    // As for insertion at an index, a nonzero master means the master pages.
    PageManager& pages = master != 0 ? document.getMasterPages() : document.getBodyPages();
    return std::make_unique<DocCMD_DeleteText>(TextRangeRef(pages, flow, start, end), keepFinalSeparator);
}

ContentPosition DocCMD_DeleteText::appendDefaultParagraphSeparator(Flow& flow)
{
    // The fresh mark gets the default paragraph style; a caller that wants another style sets it
    // on the returned position.
    const auto styleIndex = static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex());
    flow.pushBack(std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, styleIndex, 0));
    return std::prev(flow.end());
}

// Settles where the erased run really ends and which mark closes the remaining paragraph, then
// moves the run into m_SavedItems. The cases depend on whether each end of the range stands at a
// paragraph start.
void DocCMD_DeleteText::execute(Document& document)
{
    ContentPosition end = m_TextRange.resolve(document);
    Flow& flow = *m_TextRange.m_Flow;
    ContentPosition start = *m_TextRange.m_StartPos;
    // All undo state is reset before the first return, so a redo does not add to the previous
    // run's items, and a run that finds nothing leaves undo nothing to restore.
    m_SavedItems.clear();
    m_SavedParaStyleIdx = 0;
    m_AppendedSeparator = false;
    m_EndMovedBack = false;
    if (start == flow.end())
        return;
    // A caret range stands for the single item after it: with the caret at 4, item 4 goes.
    if (m_TextRange.m_Start == m_TextRange.m_End)
        end = std::next(start);

    // The final paragraph mark never leaves the flow: a range reaching it either stops short of
    // it or ends at a fresh mark appended first.
    if (atParagraphStart(flow, start) && atParagraphStart(flow, end)) {
        // The range covers the entire flow. With keep, all but the final mark goes; without it,
        // the old mark goes too and a default-styled one takes its place.
        if (start == flow.begin() && end == flow.end()) {
            if (m_KeepFinalSeparator) {
                end = std::prev(end);
                // Records that the erased run is one item shorter than the range.
                m_EndMovedBack = true;
            } else {
                m_AppendedSeparator = true;
                end = appendDefaultParagraphSeparator(flow);
            }
        } else if (m_KeepFinalSeparator || end == flow.end()) {
            // A whole last paragraph deleted without keep would take the final mark with it;
            // its mark stays, as with keep.
            end = std::prev(end);
            // In a flow of "ab", mark, "cd", mark, deleting 3 to 6 removes only "cd" and leaves an
            // empty last paragraph. If that paragraph was already empty, start and end meet and
            // nothing is erased.
            m_EndMovedBack = true;
        }
    } else if (atParagraphStart(flow, start)) {
        // The rest of the end's paragraph keeps its own mark and style.
    } else if (end == flow.end()) {
        // The text before the start stays and needs a closing mark in its own style. That style is
        // read first, because the paragraph's old mark is among the items to be erased.
        const int32_t firstStyle = (*closingSeparator(flow, start))->styleIndex();
        m_AppendedSeparator = true;
        end = appendDefaultParagraphSeparator(flow);
        (*end)->setStyleIndex(firstStyle);
    } else {
        // Start lies inside a paragraph and end before the flow's end, so both searches find a
        // mark.
        const ContentPosition startSeparator = closingSeparator(flow, start);
        const ContentPosition endSeparator = closingSeparator(flow, end);
        // The range ends just behind a mark, which keep leaves in place. In "ab", mark, "cd",
        // mark, "ef", mark, deleting 1 to 6 stops at 5, and mark 5 closes the "a" in the style of
        // mark 2.
        if (atParagraphStart(flow, end) && m_KeepFinalSeparator) {
            end = std::prev(end);
            m_EndMovedBack = true;
            // The old style is saved before it is overwritten; undo reads 0 as no mark to restyle.
            // A range inside a single paragraph finds the same mark twice and changes no style. In
            // "ab", mark, "cd", mark, deleting 1 to 4 leaves "ad", whose mark at 5 takes the style
            // of mark 2.
            m_SavedParaStyleIdx = static_cast<uint32_t>((*end)->styleIndex());
            (*end)->setStyleIndex((*startSeparator)->styleIndex());
        } else if (endSeparator != startSeparator) {
            // The joined paragraph takes the style of the first one.
            m_SavedParaStyleIdx = static_cast<uint32_t>((*endSeparator)->styleIndex());
            (*endSeparator)->setStyleIndex((*startSeparator)->styleIndex());
        }
    }
    // The flow hands over ownership of the erased items; they move in order into m_SavedItems,
    // which keeps them for undo.
    ErasedContentItems removed;
    flow.erase(start, end, removed);
    for (std::unique_ptr<ContentStreamItem_IF>& item : removed)
        m_SavedItems.appendItem(std::move(item));
}

// Reverses execute in the opposite order: first the restyled mark, then the removed items, and
// last the appended mark if there was one.
void DocCMD_DeleteText::undo(Document& document)
{
    // The start alone is resolved, because the end index counts items that are still missing from
    // the flow.
    m_TextRange.resolveStart(document);
    Flow& flow = *m_TextRange.m_Flow;
    const ContentPosition start = *m_TextRange.m_StartPos;
    // This has to precede the reinsertion. With the removed items back, the search from start
    // could stop at a mark among them instead of the one that was restyled.
    if (m_SavedParaStyleIdx != 0) {
        const ContentPosition separator = closingSeparator(flow, start);
        if (separator != flow.end())
            (*separator)->setStyleIndex(static_cast<int32_t>(m_SavedParaStyleIdx));
    }
    if (m_AppendedSeparator) {
        // The appended mark is the flow's last item; the removed items go back after it, so
        // that it is no longer final when it is taken out.
        flow.insert(flow.end(), m_SavedItems.begin(), m_SavedItems.end());
        // Execute erased everything from start up to the appended mark, so start is that mark.
        flow.eraseItem(start);
    } else {
        flow.insert(start, m_SavedItems.begin(), m_SavedItems.end());
    }
    // The positions found above date from before the reinsertion; resolving again makes both ends
    // of the range fit the restored text.
    m_TextRange.resolve(document);
}

// Selection commands.

std::unique_ptr<DocCMDText_IF> SelectionCMD_InsertCodepoint::createDocCMD(int32_t codePoint)
{
    // With no caret, or with selected text, the wrapper is still built but holds no document
    // command.
    std::optional<TextRangeRef> caret = caretRangeWithoutSelection();
    if (!caret)
        return nullptr;
    return std::make_unique<DocCMD_InsertCodepoint>(std::move(*caret), codePoint);
}

SelectionCMD_InsertCodepoint::SelectionCMD_InsertCodepoint(int32_t codePoint)
    : SelectionCMD_TextBase(createDocCMD(codePoint))
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_InsertCodepoint::clone() const
{
    return std::make_unique<SelectionCMD_InsertCodepoint>(*this);
}

std::unique_ptr<DocCMDText_IF> SelectionCMD_InsertContentStreamItem::createDocCMD(
    std::unique_ptr<ContentStreamItem_IF> item, bool keepItemStyle)
{
    // The item was passed by value, so it is destroyed here when there is no caret to insert it
    // at.
    std::optional<TextRangeRef> caret = caretRangeWithoutSelection();
    if (!caret || item == nullptr)
        return nullptr;
    return std::make_unique<DocCMD_InsertContentStreamItem>(std::move(*caret), std::move(item), keepItemStyle);
}

SelectionCMD_InsertContentStreamItem::SelectionCMD_InsertContentStreamItem(std::unique_ptr<ContentStreamItem_IF> item,
                                                                           bool keepItemStyle)
    : SelectionCMD_TextBase(createDocCMD(std::move(item), keepItemStyle))
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_InsertContentStreamItem::clone() const
{
    return std::make_unique<SelectionCMD_InsertContentStreamItem>(*this);
}

std::unique_ptr<DocCMDText_IF> SelectionCMD_InsertText::createDocCMD(ContentItemPosition first,
                                                                     ContentItemPosition last, bool restyle)
{
    std::optional<TextRangeRef> caret = caretRangeWithoutSelection();
    if (!caret)
        return nullptr;
    return std::make_unique<DocCMD_InsertText>(std::move(*caret), first, last, restyle);
}

std::unique_ptr<DocCMDText_IF> SelectionCMD_InsertText::createDocCMD(ContentStream&& items, bool restyle,
                                                                     bool styledItems, LoneMark loneMark)
{
    // The items are moved from only once a caret is found; on a null result the caller's stream is
    // untouched.
    std::optional<TextRangeRef> caret = caretRangeWithoutSelection();
    if (!caret)
        return nullptr;
    return std::make_unique<DocCMD_InsertText>(std::move(*caret), std::move(items), restyle, styledItems, loneMark);
}

std::unique_ptr<DocCMDText_IF> SelectionCMD_DeleteSelectedText::createDocCMD(bool keepFinalSeparator)
{
    // Unlike the delete keys, this one does nothing at a bare caret.
    DocPresentationContext_IF* context = actingPresentationContext();
    if (context == nullptr || !hasNonEmptyTextSelection(*context))
        return nullptr;
    return std::make_unique<DocCMD_DeleteText>(context->getSelectedTextRange(), keepFinalSeparator);
}

// Deletes the selection if there is one, otherwise the item after the caret. hadSelection tells
// the caller which it was, so that undo can bring back the same kind of selection.
std::unique_ptr<DocCMDText_IF> SelectionCMD_DeleteTextForwards::createDocCMD(bool& hadSelection)
{
    // Set before any return, so the flag is valid even when the result is null.
    hadSelection = false;
    DocPresentationContext_IF* context = actingPresentationContext();
    if (context == nullptr)
        return nullptr;
    if (hasNonEmptyTextSelection(*context)) {
        hadSelection = true;
        return std::make_unique<DocCMD_DeleteText>(context->getSelectedTextRange(), /*keepFinalSeparator=*/false);
    }
    const FlowCursor* caret = context->getSelectionManager().getTextCursor();
    // A caret that is not before the last item gets no command, which spares the final mark.
    if (caret == nullptr || !caret->isBeforeLastItem())
        return nullptr;
    // The caret range is empty, and DocCMD_DeleteText widens it to the one item that follows.
    return std::make_unique<DocCMD_DeleteText>(context->getCaretTextRange(), /*keepFinalSeparator=*/false);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_DeleteTextForwards::clone() const
{
    return std::make_unique<SelectionCMD_DeleteTextForwards>(*this);
}

// Like the forward version, but for a bare caret it steps back one item first and deletes the item
// it then stands before: with the caret at 5, item 4 goes.
std::unique_ptr<DocCMDText_IF> SelectionCMD_DeleteTextBackwards::createDocCMD(bool& hadSelection)
{
    hadSelection = false;
    DocPresentationContext_IF* context = actingPresentationContext();
    if (context == nullptr)
        return nullptr;
    if (hasNonEmptyTextSelection(*context)) {
        hadSelection = true;
        return std::make_unique<DocCMD_DeleteText>(context->getSelectedTextRange(), /*keepFinalSeparator=*/false);
    }
    const FlowCursor* caret = context->getSelectionManager().getTextCursor();
    if (caret == nullptr || caret->atStart())
        return nullptr;
    // The step is made on a copy and handed to the selection manager. The caret therefore moves
    // while the command is being built, not when it executes.
    FlowCursor before = *caret;
    before.prev();
    context->getSelectionManager().setTextSelection(before, false);
    PageManager* pages = context->getPageManager();
    if (pages == nullptr || before.getFlow() == nullptr)
        return nullptr;
    return std::make_unique<DocCMD_DeleteText>(TextRangeRef(*pages, *before.getFlow(), before.getIterator().position()),
                                               /*keepFinalSeparator=*/false);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_DeleteTextBackwards::clone() const
{
    return std::make_unique<SelectionCMD_DeleteTextBackwards>(*this);
}

// Runs the maker once and keeps its command and flag together, since the base class needs the one
// and a member the other.
SelectionCMD_DeleteKeyBase::Built SelectionCMD_DeleteKeyBase::build(CommandMaker make)
{
    Built built;
    built.command = make(built.hadSelection);
    return built;
}

SelectionCMD_DeleteKeyBase::SelectionCMD_DeleteKeyBase(CommandMaker make, bool caretBefore)
    : SelectionCMD_DeleteKeyBase(build(make), caretBefore)
{
}

// Only the command is moved out of built, so its flag can still be read after the base is
// constructed.
SelectionCMD_DeleteKeyBase::SelectionCMD_DeleteKeyBase(Built built, bool caretBefore)
    : SelectionCMD_TextBase(std::move(built.command)), m_HadSelection(built.hadSelection), m_caretBefore(caretBefore)
{
}

// Selected text is selected again after undo. A single item removed at the caret leaves just a
// caret, and m_caretBefore goes to the placement as its advance argument.
void SelectionCMD_DeleteKeyBase::afterUndoHook(Document&)
{
    if (m_HadSelection)
        restoreTextSelection(/*notify=*/true);
    else
        placeCaretAfterCommand(/*notify=*/true, m_caretBefore);
}

// Works on an explicit range instead of the current selection, and without keeping the final
// separator.
SelectionCMD_DeleteText::SelectionCMD_DeleteText(ContentPosition start, ContentPosition end, Flow& flow,
                                                 Document& document, long master)
    : SelectionCMD_TextBase(DocCMD_DeleteText::createForRange(start, end, flow, document, master, false))
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_DeleteText::clone() const
{
    return std::make_unique<SelectionCMD_DeleteText>(*this);
}

// Text at an explicit index.

SelectionCMD_InsertTextAtIndex::SelectionCMD_InsertTextAtIndex(ContentItemPosition first, ContentItemPosition last,
                                                               unsigned long index, Flow& flow, Document& document,
                                                               long master)
    : SelectionCMD_TextBase(DocCMD_InsertText::createAtIndex(first, last, index, flow, document, master, false)),
      m_ItemCount(static_cast<uint64_t>(std::distance(first, last))), m_StartIndex(index)
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_InsertTextAtIndex::clone() const
{
    return std::make_unique<SelectionCMD_InsertTextAtIndex>(*this);
}

// The order matters: context() is dereferenced only once the page set is known to be shown. The
// hooks below leave the view alone when it shows another document.
bool SelectionCMD_InsertTextAtIndex::showsDocument(Document& document) const
{
    return isPageSetShown() && context()->getDocument() == &document;
}

void SelectionCMD_InsertTextAtIndex::beforeExecuteHook(Document& document)
{
    if (showsDocument(document))
        clearTextSelection(/*notify=*/false);
}

// Switches to the text tool and selects the inserted items. The selection is built from the start
// that execute may have corrected and the count taken at construction.
void SelectionCMD_InsertTextAtIndex::afterExecuteHook(Document& document)
{
    if (!showsDocument(document))
        return;
    DocPresentationContext_IF& shown = *context();
    shown.setTool(kTextToolId);
    // An index after the final paragraph mark went in before it: the range says where.
    const TextRangeRef& range = getTextRange();
    // Without a page manager or flow no range can be formed, so the selection is left as it is.
    if (range.m_PageManager == nullptr || range.m_Flow == nullptr)
        return;
    TextRangeRef inserted(*range.m_PageManager, *range.m_Flow, range.m_Start, static_cast<unsigned long>(m_ItemCount));
    shown.selectTextAfterCommand(inserted, true, m_TextSelectionMode);
}

void SelectionCMD_InsertTextAtIndex::beforeUndoHook(Document& document)
{
    if (showsDocument(document))
        clearTextSelection(/*notify=*/false);
}

// The inserted text is gone, so there is nothing to select and the caret returns to the insertion
// point.
void SelectionCMD_InsertTextAtIndex::afterUndoHook(Document& document)
{
    if (showsDocument(document))
        placeCaretAfterCommand(/*notify=*/true, /*advance=*/false);
}

// Sample text.

namespace {

// The strings carry no paragraph marks; buildTestText closes each one with its own.
const char* const kTestParagraphs[] = {
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit. Senectus id mollit vel ac nostrud "
    "quis vel est. Integer quis incididunt mollit reprehenderit aliqua tempor pretium aliquet "
    "donec consectetur. Non mollit mauris integer mauris ad viverra ipsum feugiat sed. Amet "
    "nostrud ex turpis sit id. Deserunt ac exercitation orci aliquip donec in porta. Posuere "
    "eiusmod anim mauris aute sunt. Eiusmod sapien commodo velit aliquip vel irure sit sed "
    "netus. Posuere aliquet orci fames magna ac amet.",
    "Suspendisse lacinia, massa a rutrum finibus, est pariatur purus voluptate amet dolor. "
    "Donec do laborum sed voluptate velit magna do do mollit. Sint consectetur sapien dolore "
    "fugiat pariatur eiusmod vitae est do. Culpa sit porta malesuada ipsum viverra posuere "
    "occaecat occaecat fames ipsum egestas. Eiusmod tempor donec labore commodo culpa. Cillum "
    "cupidatat aliquet fames anim deserunt id morbi eiusmod orci vel. Voluptate turpis tempor "
    "laborum dolor aliquip. Labore porta integer posuere vivamus commodo ipsum sint "
    "reprehenderit aliqua quam. Exercitation orci minim fugiat posuere deserunt porta ex esse "
    "proident. Commodo exercitation donec officia exercitation laboris cupidatat nisi fames "
    "velit ullamco. Magna porta nulla consectetur sed aute minim. Mollit est aute laboris sunt "
    "occaecat. Proident anim nostrud sit.",
    "Ut tincidunt arcu nisl, nec dictum felis mattis quis. Duis ex aliqua adipiscing lectus "
    "labore mollit ut lectus pretium mauris donec. Sint do vitae exercitation exercitation est "
    "commodo veniam ipsum est pretium amet. Nisi duis nulla morbi purus orci nibh. Ad non purus "
    "nisi tempor sunt cupidatat dolore mollit anim. Lectus lorem occaecat tristique netus "
    "mauris nibh. Fugiat id esse mauris ullamco incididunt rhoncus et laboris ea cupidatat "
    "tempor. Pretium esse consequat dolor nulla nibh eiusmod amet. Fugiat tristique culpa aute "
    "vivamus sit laboris sed qui. Ipsum pariatur donec.",
};

} // namespace

void SelectionCMD_InsertTestText::buildTestText(ContentStream& items)
{
    const auto markStyle = static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex());
    for (const char* paragraph : kTestParagraphs) {
        // The cast to unsigned char keeps a byte above 127 from becoming a negative code point
        // where char is signed.
        for (const char* c = paragraph; *c != 0; ++c)
            items.appendItem(std::make_unique<CodePointCSItem>(static_cast<unsigned char>(*c), 0, 0));
        items.appendItem(std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, markStyle, 0));
    }
}

// The items must be built before the command, which clones them from the iterators, so m_Items
// stays complete. Without a caret m_Command still exists and only its document command is null, so
// the copy constructor can call clone on it untested.
SelectionCMD_InsertTestText::SelectionCMD_InsertTestText()
{
    buildTestText(m_Items);
    m_Command = std::make_unique<SelectionCMD_InsertText>(
        SelectionCMD_InsertText::createDocCMD(m_Items.begin(), m_Items.end(), false), m_Items.size());
}

SelectionCMD_InsertTestText::SelectionCMD_InsertTestText(const SelectionCMD_InsertTestText& other)
    : DocCMD_IF(), m_Command(other.m_Command->clone()), m_Items(other.m_Items)
{
}

std::unique_ptr<DocCMD_IF> SelectionCMD_InsertTestText::clone() const
{
    return std::make_unique<SelectionCMD_InsertTestText>(*this);
}

} // namespace Q7_NS

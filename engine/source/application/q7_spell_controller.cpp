/*
 * Walks a document's words past a spelling checker, shows what it finds in a panel, and changes or
 * ignores words. checkSpelling runs checkPages over one page sequence and then, if needed, the
 * other; a word found becomes the window's text selection, and changeSpelling and the
 * selected-word calls work from that selection. Ignored words are held by the document and also
 * given to the checker under a tag stored in the document. getSpellDocumentTag sends the
 * document's list when it first assigns the tag, and later changes go to both sides.
 */
#include "application/q7_spell_controller.h"

#include "core_engine/commands/q7_acting_context.h"
#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/commands/q7_tool_ids.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_flow_words.h"
#include "core_engine/text/q7_spell_checker_if.h"

#include <memory>

namespace Q7_NS {

namespace {

constexpr int32_t kParagraphSeparator = 0x2029;

Document* documentOf(DocPresentationContext* context)
{
    return context != nullptr ? context->getDocument() : nullptr;
}

/// The selected range (not a caret); null otherwise.
const TextSelection* selectedRange(DocPresentationContext* context)
{
    if (context == nullptr)
        return nullptr;
    const TextSelection* text = context->selection().getTextSelection();
    return text != nullptr && text->isRange() ? text : nullptr;
}

/// The range's items as a word of their own.
ContentStream rangeWord(const TextSelection& range)
{
    ContentStream word;
    const ContentPosition end = range.getEnd().getIterator().position();
    // The end position lies one past the last item and is not copied. Cloning leaves the flow's
    // own items where they are.
    for (ContentPosition item = range.getStart().getIterator().position(); item != end; ++item)
        word.pushBack((*item)->clone());
    return word;
}

/// The UTF-8 text's code points; line ends become paragraph separators, as typed text does.
std::vector<int32_t> codePointsOf(const std::string& text)
{
    std::vector<int32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the length: 0 starts one byte, 110 two, 1110 three
        // and 11110 four. Continuation bytes and other values give 0.
        int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
        // The size test also catches a sequence cut short by the end of the text, which the loop
        // below would otherwise read past.
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
            ++i; // a stray byte is no character
            continue;
        }
        // The mask keeps the lead byte's own bits. For C3 A9 the length is 2, the mask 0x1F and c
        // starts as 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
        int32_t c = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(length);
        // A carriage return and line feed together are one line end, so the pair gives one
        // separator instead of two.
        if (c == '\r' && i < text.size() && text[i] == '\n')
            ++i;
        if (c == '\r' || c == '\n' || c == 0x0C || c == 0x85)
            c = kParagraphSeparator;
        points.push_back(c);
    }
    return points;
}

} // namespace

// Turns each ignored word into UTF-8 and sends the whole list under the tag. Words that yield no
// text are left out.
void SpellController::giveIgnoredWords(Document& document, int64_t tag) const
{
    std::vector<std::string> words;
    words.reserve(64);
    for (const ContentStream& word : document.getIgnoredWords()) {
        std::string text = utf8Text(word.begin(), word.end());
        if (!text.empty())
            words.push_back(std::move(text));
    }
    m_checker->setIgnoredWords(words, tag);
}

int64_t SpellController::getSpellDocumentTag(DocPresentationContext* context) const
{
    Document* document = documentOf(context);
    if (document == nullptr)
        return 0;
    // A separate flag records the assignment, so no tag value has to be set aside to mean "none
    // yet".
    if (document->spellCheckerTagAssigned)
        return document->spellCheckerTag;
    const int64_t tag = m_checker->uniqueSpellDocumentTag();
    // Sent before the tag is returned, so the caller's first check under it already follows the
    // hand-over of the ignored words.
    giveIgnoredWords(*document, tag);
    document->spellCheckerTag = tag;
    document->spellCheckerTagAssigned = true;
    return tag;
}

bool SpellController::checkSpelling(DocPresentationContext* context, bool findNext)
{
    if (documentOf(context) == nullptr || !m_checker->isAvailable())
        return false;
    context->setTool(kTextToolId);
    // 0 stands for the body pages and 1 for the master pages, so 1 - shown below is the other
    // sequence. A window without a page manager counts as showing the body.
    const int shown = context->getPageManager() != nullptr && context->getPageManager()->getMaster() != 0 ? 1 : 0;
    // checkPages returns true when it finds nothing, hence the negation. The other sequence is
    // read only if this one had no misspelt word.
    bool found = !checkPages(*context, shown, findNext);
    if (!found)
        found = !checkPages(*context, 1 - shown, findNext);
    if (!found) {
        m_panel->updateWithMisspelledWord({}, {});
        m_panel->hidePanel();
        m_panel->spellingComplete();
    }
    context->performRedraw();
    return found;
}

// Tests words from the selection onward, wrapping from the last word to the first, until one is
// misspelt or the starting place comes round again. On a find it switches the view if needed,
// fills the panel, selects the word and returns false.
bool SpellController::checkPages(DocPresentationContext& context, int master, bool findNext)
{
    Document& document = *context.getDocument();
    PageManager& pages = master != 0 ? document.getMasterPages() : document.getBodyPages();
    const FlowCollectionWords words(pages);
    const FlowCollectionWords::Position begin = words.begin();
    const FlowCollectionWords::Position end = words.end();

    FlowCollectionWords::Position position = begin;
    if (const TextSelection* text = context.selection().getTextSelection()) {
        // A caret starts the search where it stands. A range starts it at its end for findNext,
        // which passes over the selected word, and otherwise at its start, which tests that word
        // again.
        const FlowCursor& at = !text->isRange() ? text->getFirstCursor() : findNext ? text->getEnd() : text->getStart();
        // A cursor in the other sequence's flows leaves this one to be read from its start.
        if (!words.synch(at, position) && context.getPageManager() == &pages)
            q7Log("ItStratFlowCollectionWords::synch() FAILED TO SYNCH, line %d", __LINE__);
    }
    const FlowCollectionWords::Position start = position;
    // With no words begin equals end, and it returns before a tag is asked for.
    if (start == end)
        return true;
    const int64_t tag = getSpellDocumentTag(&context);
    for (;;) {
        // atEnd is tested first so that no text is read from an end position, and words without
        // letters never reach the checker.
        if (!position.atEnd && FlowCollectionWords::hasLetters(position) &&
            m_checker->isMisspelled(FlowCollectionWords::wordText(position), tag))
            break;
        words.advance(position);
        // The wrap has to come before the comparison with start. When the search began at the
        // first word, comparing first would miss the return to it and the loop would not end. With
        // three words and a start at the second, the order is 2, 3, 1, then stop.
        if (position == end)
            position = begin;
        if (position == start)
            return true;
    }

    // The view changes only once a word is found, so a fruitless search of the other sequence
    // leaves the user's pages on show.
    if (context.getPageManager() != &pages)
        context.setBodyOrMasterView(master);
    const std::string word = FlowCollectionWords::wordText(position);
    if (!m_panel->isPanelVisible())
        m_panel->showPanel();
    m_panel->updateWithMisspelledWord(word, m_checker->suggestions(word));
    Flow& flow = words.flow(position);
    FlowCursor first(&flow);
    first.setIterator(position.start);
    FlowCursor second(&flow);
    second.setIterator(position.end);
    // Clearing stays silent and the new text selection notifies, so listeners are not told of the
    // moment in between.
    context.selection().clearGraphicSelection(/*notify=*/false);
    context.selection().setTextRangeSelection(first, second, /*notify=*/true, SelectionManager_IF::kWordMode);
    context.scrollTextSelectionIntoView();
    return false;
}

// Puts the deletion and the insertion into one command stream, so that undo takes back both
// together. Returns false without a selected range or when a step is refused.
bool SpellController::changeSpelling(DocPresentationContext* context, const std::string& word)
{
    const TextSelection* range = selectedRange(context);
    if (range == nullptr)
        return false;
    // The steps are made for the window asked, whose selection they change, and go into its
    // document's history, whichever window is in front.
    ActingContext acting(*context);
    ContentStream items;
    for (const int32_t c : codePointsOf(word))
        items.pushBack(std::make_unique<CodePointCSItem>(c, 0, 0));
    auto stream = std::make_unique<CommandStreamExecAll>();
    if (!context->sendStreamStep(*stream,
                                 std::make_unique<SelectionCMD_DeleteSelectedText>(
                                     SelectionCMD_DeleteSelectedText::createDocCMD(/*keepFinalSeparator=*/false)),
                                 StepKeeping::Keep))
        return false;
    // An empty word, or one made only of stray bytes, gives no items; the change is then a plain
    // deletion.
    if (!items.isEmpty()) {
        const ContentStream& inserted = items;
        if (!context->sendStreamStep(*stream,
                                     std::make_unique<SelectionCMD_InsertText>(
                                         SelectionCMD_InsertText::createDocCMD(inserted.begin(), inserted.end(),
                                                                               /*restyle=*/true),
                                         items.size()),
                                     StepKeeping::Keep))
            return false;
    }
    // Ownership of the stream passes on here, so it must not be used afterwards.
    context->sendDocCommand(std::unique_ptr<DocCMDStream_IF>(std::move(stream)));
    return true;
}

void SpellController::ignoreSpelling(DocPresentationContext* context, const std::string& word)
{
    Document* document = documentOf(context);
    if (document == nullptr || word.empty())
        return;
    // The tag is fetched before the document gains the word. If this is its first use, the list
    // handed over holds only the older words, and this one reaches the checker through ignoreWord.
    m_checker->ignoreWord(word, getSpellDocumentTag(context));
    ContentStream stream;
    for (const int32_t c : codePointsOf(word))
        stream.pushBack(std::make_unique<CodePointCSItem>(c, 0, 0));
    document->addIgnoredWord(stream);
}

// True when the selection is exactly one word of its flow and the document does not hold it yet; a
// caret, several words or part of a word give false.
bool SpellController::canIgnoreWord(DocPresentationContext* context) const
{
    const TextSelection* range = selectedRange(context);
    if (range == nullptr || documentOf(context) == nullptr)
        return false;
    Flow* flow = range->getStart().getFlow();
    if (flow == nullptr ||
        !FlowCollectionWords::isOneWord(*flow, range->getStart().getIterator().position(),
                                        range->getEnd().getIterator().position()))
        return false;
    return !context->getDocument()->isIgnoredWord(rangeWord(*range));
}

void SpellController::ignoreSelectedWord(DocPresentationContext* context)
{
    // Passing this test means there is a range and a document, so the dereferences below are
    // valid, and that the word is not yet in the list, so it is not added twice.
    if (!canIgnoreWord(context))
        return;
    const ContentStream word = rangeWord(*selectedRange(context));
    context->getDocument()->addIgnoredWord(word);
    // The document was changed first here, so a tag assigned by this call already brings the word
    // along in the list.
    m_checker->ignoreWord(utf8Text(word.begin(), word.end()), getSpellDocumentTag(context));
}

bool SpellController::isSelectionAnIgnoredWord(DocPresentationContext* context) const
{
    // Unlike canIgnoreWord, this does not ask for a single whole word; the selected items are
    // compared with the list as they are.
    const TextSelection* range = selectedRange(context);
    if (range == nullptr || documentOf(context) == nullptr)
        return false;
    return context->getDocument()->isIgnoredWord(rangeWord(*range));
}

bool SpellController::removeSelectedIgnoredWord(DocPresentationContext* context)
{
    const TextSelection* range = selectedRange(context);
    Document* document = documentOf(context);
    if (range == nullptr || document == nullptr)
        return false;
    const bool removed = document->removeIgnoredWord(rangeWord(*range));
    // Follows the removal, so the checker receives the list without the word. It is sent even when
    // nothing was removed.
    giveIgnoredWords(*document, getSpellDocumentTag(context));
    return removed;
}

} // namespace Q7_NS

/*
 * Restyles text by giving items other style indices instead of editing a shared style: a style is
 * copied, the styler changes the copy, and the index of the pooled copy goes into the item. A
 * character with index 0 follows the character style inside its paragraph's style, which the
 * closing mark names. Each execute resolves its range, saves the old indices in item order, writes
 * new ones and lays the range out. Undo writes them back by position, so the flow must hold the
 * same items in the same order as after execute.
 */
#include "core_engine/commands/q7_text_style_commands.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace Q7_NS {

namespace {

ContentStyleManagerImpl& styles() { return ContentStyleManagerImpl::instance(); }

const CSParaStyle& paraStyleOf(int32_t index)
{
    return *styles().getCSParaStyleHandle(static_cast<uint32_t>(index));
}

// A position already on a mark is returned as it is; the flow's end means that no mark follows.
ContentPosition closingMark(Flow& flow, ContentPosition position)
{
    while (position != flow.end() && !(*position)->isParagraphSeparator())
        ++position;
    return position;
}

// Looks at the item before the position, so a mark belongs to the paragraph it closes. In a flow a
// b ¶ c d ¶, index 4 gives 3, index 2 gives 0, and the end position 6 stays 6.
ContentPosition paragraphStart(Flow& flow, ContentPosition position)
{
    while (position != flow.begin() && !(*std::prev(position))->isParagraphSeparator())
        --position;
    return position;
}

std::vector<int32_t> indicesOf(ContentPosition first, ContentPosition last)
{
    std::vector<int32_t> indices;
    for (; first != last; ++first)
        indices.push_back((*first)->styleIndex());
    return indices;
}

/// Writes the saved indices back from first on and lays the range out again.
void restoreIndices(Flow& flow, ContentPosition first, const std::vector<int32_t>& indices)
{
    ContentPosition at = first;
    for (std::size_t i = 0; i < indices.size() && at != flow.end(); ++i, ++at)
        (*at)->setStyleIndex(indices[i]);
    flow.relayoutRange(first, at);
}

int32_t pooled(const CSItemStyle& style) { return static_cast<int32_t>(styles().registerCSItemStyle(style)); }

int32_t pooled(CSParaStyle& style)
{
    // Refreshed before registering, so that the pooled style carries a line height worked out
    // after the styler's change.
    style.updateLineHeight();
    return static_cast<int32_t>(styles().registerCSParaStyle(style));
}

/// The whole paragraphs that [start, end) touches: a range ending at a paragraph start does not
/// take in that paragraph, and a caret covers its own.
std::pair<ContentPosition, ContentPosition> wholeParagraphs(Flow& flow, ContentPosition start, ContentPosition end)
{
    // A caret behind the final mark is moved onto it; otherwise the paragraph found would be the
    // empty one at the flow's end.
    if (start == flow.end() && !flow.isEmpty())
        start = std::prev(flow.end());
    const ContentPosition first = paragraphStart(flow, start);
    ContentPosition last = end;
    // The comparisons with the flow's end and beginning come first, because nothing precedes the
    // first item for std::prev to reach.
    const bool endAtStart = end == flow.end() || end == flow.begin() || (*std::prev(end))->isParagraphSeparator();
    if (end == flow.end())
        last = flow.end();
    else if (!endAtStart || paragraphStart(flow, end) == first) {
        // With a b ¶ c d ¶, the range [1, 4) ends inside the second paragraph and grows to [0, 6),
        // while [1, 3) ends at its start and becomes [0, 3). A caret at 3 also ends at a paragraph
        // start, but that paragraph is its own, so it gives [3, 6).
        last = closingMark(flow, end);
        if (last != flow.end())
            ++last;
    }
    return {first, last};
}

} // namespace

DocCMD_StyleCSItems::DocCMD_StyleCSItems(TextRangeRef range, bool paragraphMode, const CSItemStyler& styler)
    : DocCMD_TextRangeBase(std::move(range)), m_ParagraphMode(paragraphMode), m_Styler(styler)
{
}

std::unique_ptr<DocCMD_StyleCSItems> DocCMD_StyleCSItems::create(const CSItemStyler& styler)
{
    DocPresentationContext_IF* context = actingPresentationContext();
    if (context == nullptr || !hasNonEmptyTextSelection(*context))
        return nullptr;
    const bool paragraphs = context->getSelectionManager().getTextSelectionMode() == SelectionManager_IF::kParagraphMode;
    return std::make_unique<DocCMD_StyleCSItems>(context->getSelectedTextRange(), paragraphs, styler);
}

void DocCMD_StyleCSItems::execute(Document& document)
{
    const ContentPosition end = m_TextRange.resolve(document);
    Flow& flow = *m_TextRange.m_Flow;
    const ContentPosition start = *m_TextRange.m_StartPos;
    // Saved for character mode; the paragraph branch below replaces both values when its range
    // differs.
    m_SavedFrom = m_TextRange.m_Start;
    m_SavedIndices = indicesOf(start, end);
    if (!m_ParagraphMode) {
        // Every flow ends with a paragraph mark, so every character has one after it. Equal
        // styles restyle alike: each is styled and pooled once (a whole story holds few).
        std::unordered_map<int64_t, int32_t> restyled;
        // Keys for paragraph styles are negative (style 0 gives -1, style 5 gives -6), which keeps
        // them apart from the character indices sharing the map.
        const auto baseOf = [&](ContentPosition from, int64_t& key) -> const CSItemStyle* {
            const ContentPosition mark = closingMark(flow, from);
            if (mark == flow.end())
                return nullptr;
            key = -1 - static_cast<int64_t>((*mark)->styleIndex());
            return &paraStyleOf((*mark)->styleIndex()).itemStyle;
        };
        int64_t baseKey = 0;
        const CSItemStyle* base = baseOf(start, baseKey);
        for (ContentPosition at = start; at != end; ++at) {
            // Marks keep their index in character mode and only switch the base to the next
            // paragraph's style. After the flow's last mark there is none, and the base stays.
            if ((*at)->isParagraphSeparator()) {
                if (const CSItemStyle* next = baseOf(std::next(at), baseKey))
                    base = next;
                continue;
            }
            const int32_t index = (*at)->styleIndex();
            if (index == 0 && base == nullptr)
                continue;
            // For example, the first index 0 character under a mark of style 3 has key -4 and
            // starts from that style's character style; later ones with that key take the pooled
            // index straight from the map.
            const int64_t key = index != 0 ? index : baseKey;
            const auto known = restyled.find(key);
            if (known != restyled.end()) {
                (*at)->setStyleIndex(known->second);
                continue;
            }
            CSItemStyle style = index != 0 ? *styles().getCSItemStyleHandle(static_cast<uint32_t>(index)) : *base;
            m_Styler.apply(style);
            (*at)->setStyleIndex(restyled[key] = pooled(style));
        }
    } else {
        // A paragraph-mode selection covers whole paragraphs up to the one where it ends, which
        // it does not take in; a range inside one paragraph therefore concerns none. The end
        // position's paragraph is empty, so a range to the flow's end covers every one from S's.
        const ContentPosition first = start == flow.end() ? start : paragraphStart(flow, start);
        // With a b ¶ c d ¶ and the range [1, 4), first is 0 and last is 3, so only the first
        // paragraph changes.
        const ContentPosition last = end == flow.end() ? end : paragraphStart(flow, end);
        if (first == last) {
            // No index was changed, so the emptied list leaves undo nothing to write.
            m_SavedIndices.clear();
            flow.relayoutRange(start, end);
            return;
        }
        // The first paragraph may begin before the selection, so undo has to start from here and
        // not from the range's start.
        m_SavedFrom = flow.indexOf(first);
        m_SavedIndices = indicesOf(first, last);
        for (ContentPosition at = first; at != last; ++at) {
            if ((*at)->isParagraphSeparator()) {
                CSParaStyle style = paraStyleOf((*at)->styleIndex());
                m_Styler.apply(style.itemStyle);
                (*at)->setStyleIndex(pooled(style));
            } else if ((*at)->styleIndex() != 0) {
                // Characters of index 0 are left alone: they follow the paragraph style, which
                // changes at their mark.
                CSItemStyle style = *styles().getCSItemStyleHandle(static_cast<uint32_t>((*at)->styleIndex()));
                m_Styler.apply(style);
                (*at)->setStyleIndex(pooled(style));
            }
        }
        flow.relayoutRange(first, last);
        return;
    }
    flow.relayoutRange(start, end);
}

void DocCMD_StyleCSItems::undo(Document& document)
{
    m_TextRange.resolve(document);
    restoreIndices(*m_TextRange.m_Flow, m_TextRange.m_Flow->iteratorAt(m_SavedFrom), m_SavedIndices);
}

DocCMD_StyleCSParas::DocCMD_StyleCSParas(TextRangeRef range, const CSParaStyler& styler)
    : DocCMD_TextRangeBase(std::move(range)), m_Styler(styler)
{
}

std::unique_ptr<DocCMD_StyleCSParas> DocCMD_StyleCSParas::create(const CSParaStyler& styler)
{
    DocPresentationContext_IF* context = actingPresentationContext();
    if (context == nullptr || context->getSelectionManager().getTextCursor() == nullptr)
        return nullptr;
    // A caret is enough here, unlike for character styles, since it stands for its whole
    // paragraph.
    TextRangeRef range = hasNonEmptyTextSelection(*context) ? context->getSelectedTextRange() : context->getCaretTextRange();
    if (range.m_Flow == nullptr)
        return nullptr;
    return std::make_unique<DocCMD_StyleCSParas>(std::move(range), styler);
}

void DocCMD_StyleCSParas::execute(Document& document)
{
    const ContentPosition end = m_TextRange.resolve(document);
    Flow& flow = *m_TextRange.m_Flow;
    const auto [first, last] = wholeParagraphs(flow, *m_TextRange.m_StartPos, end);
    // Saves characters too, although only marks change, because undo matches indices to items by
    // counting from the first.
    m_SavedIndices = indicesOf(first, last);
    for (ContentPosition at = first; at != last; ++at) {
        if (!(*at)->isParagraphSeparator())
            continue;
        CSParaStyle style = paraStyleOf((*at)->styleIndex());
        m_Styler.apply(style);
        (*at)->setStyleIndex(pooled(style));
    }
    flow.relayoutRange(first, last);
}

void DocCMD_StyleCSParas::undo(Document& document)
{
    const ContentPosition end = m_TextRange.resolve(document);
    Flow& flow = *m_TextRange.m_Flow;
    // Styling moves no mark, so the same range leads to the same first paragraph as in execute.
    restoreIndices(flow, wholeParagraphs(flow, *m_TextRange.m_StartPos, end).first, m_SavedIndices);
}

void DocCMD_RemoveCSItemStyles::execute(Document& document)
{
    const ContentPosition end = m_TextRange.resolve(document);
    Flow& flow = *m_TextRange.m_Flow;
    const ContentPosition start = *m_TextRange.m_StartPos;
    m_SavedIndices = indicesOf(start, end);
    // Marks are skipped because their index names a paragraph style; for a character, 0 means
    // following that style.
    for (ContentPosition at = start; at != end; ++at)
        if (!(*at)->isParagraphSeparator())
            (*at)->setStyleIndex(0);
    flow.relayoutRange(start, end);
}

void DocCMD_RemoveCSItemStyles::undo(Document& document)
{
    m_TextRange.resolve(document);
    restoreIndices(*m_TextRange.m_Flow, *m_TextRange.m_StartPos, m_SavedIndices);
}

} // namespace Q7_NS

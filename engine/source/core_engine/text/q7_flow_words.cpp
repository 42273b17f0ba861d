/*
 * Cuts the text of a list of flows into segments at word boundaries and walks them in list order.
 * Starting, advancing and synchronising with a cursor all end in wordAt, which finds a segment's
 * end and passes on to the next usable flow when the current one is used up. The flow list is
 * filled at construction and not refreshed, and the flows are not owned, so they must outlive the
 * walker.
 */
#include "core_engine/text/q7_flow_words.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_text_character_classes.h"
#include "core_engine/text/q7_word_boundaries.h"

#include <algorithm>
#include <iterator>

namespace Q7_NS {

namespace {

// The text engine's own placeholders (page number field, hyperlink) are no letters.
constexpr int32_t kFirstMarker = 0xE666;
// Both ends are included. The values lie in Unicode's private use area, so skipping them drops no
// standard character.
constexpr int32_t kLastMarker = 0xE667;

// Null flows are turned away here, and wordAt relies on that when it dereferences its flow.
bool isWalked(const Flow* flow)
{
    if (flow == nullptr || flow->size() == 0)
        return false;
    return std::any_of(flow->lcInfos().begin(), flow->lcInfos().end(),
                       [](const LCInfo& info) { return info.hasLayoutContainer(); });
}

// Picks one to four bytes by the size of the value: 0x20AC falls in the third band and becomes E2
// 82 AC. Values from 0x110000 up, which include negative code points after the cast, append
// nothing.
void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

bool FlowCollectionWords::Position::operator==(const Position& other) const
{
    // Items are compared only within the same flow, and not at all for end positions, whose items
    // are mere defaults.
    if (flow != other.flow || atEnd != other.atEnd)
        return false;
    return atEnd || (start == other.start && end == other.end);
}

FlowCollectionWords::FlowCollectionWords(PageManager& pages)
{
    FlowManager& flows = pages.getFlowManager();
    for (std::size_t i = 0; i < flows.size(); ++i)
        m_flows.push_back(&flows.flowAt(i));
}

FlowCollectionWords::FlowCollectionWords(std::vector<Flow*> flows) : m_flows(std::move(flows)) {}

FlowCollectionWords::Position FlowCollectionWords::end() const
{
    Position position;
    // One past the last index, so flow() throws for an end position instead of returning a flow.
    position.flow = m_flows.size();
    return position;
}

FlowCollectionWords::Position FlowCollectionWords::wordAt(std::size_t flowIndex, ContentPosition start) const
{
    Flow& flow = *m_flows[flowIndex];
    // The last word of a flow ends at the flow's end, so advancing from it arrives here and moves
    // on to the next flow.
    if (start == flow.end())
        return firstWordFrom(flowIndex + 1);
    Position position;
    position.flow = flowIndex;
    position.atEnd = false;
    position.start = start;
    // The scan moves this position forward from the word's start to the next boundary.
    position.end = start;
    wordBoundaryScan(position.end, flow.begin(), flow.end());
    return position;
}

FlowCollectionWords::Position FlowCollectionWords::firstWordFrom(std::size_t flowIndex) const
{
    for (std::size_t i = flowIndex; i < m_flows.size(); ++i)
        if (isWalked(m_flows[i]))
            return wordAt(i, m_flows[i]->begin());
    return end();
}

FlowCollectionWords::Position FlowCollectionWords::begin() const { return firstWordFrom(0); }

void FlowCollectionWords::advance(Position& position) const
{
    // An end position stays as it is; its flow index would be out of range in wordAt.
    if (position.atEnd)
        return;
    position = wordAt(position.flow, position.end);
}

bool FlowCollectionWords::synch(const FlowCursor& cursor, Position& position) const
{
    const auto found = std::find(m_flows.begin(), m_flows.end(), cursor.getFlow());
    // A flow in the list that has no text or no frame is treated like one that is not in it.
    if (found == m_flows.end() || !isWalked(*found)) {
        position = begin();
        return false;
    }
    Flow& flow = **found;
    ContentPosition start{};
    // From inside a word this finds the boundary behind it: a cursor before the "a" of "cat sat"
    // gives the blank, not "cat". At the flow's end, wordAt goes on to a later flow or the end
    // position, and the result is still true.
    wordBoundaryForward(cursor.getIterator().position(), start, flow.begin(), flow.end());
    position = wordAt(static_cast<std::size_t>(std::distance(m_flows.begin(), found)), start);
    return true;
}

std::string FlowCollectionWords::wordText(const Position& position)
{
    if (position.atEnd)
        return {};
    return utf8Text(position.start, position.end);
}

std::string utf8Text(ContentItemPosition first, ContentItemPosition last)
{
    std::string text;
    for (ContentItemPosition item = first; item != last; ++item) {
        const int32_t c = (*item)->getCodePoint();
        if (c >= kFirstMarker && c <= kLastMarker)
            continue;
        appendUtf8(text, static_cast<uint32_t>(c));
    }
    return text;
}

bool FlowCollectionWords::hasLetters(const Position& position)
{
    if (position.atEnd)
        return false;
    for (ContentPosition item = position.start; item != position.end; ++item) {
        const WordBreakClass c = TextCharacterClasses::wordBreakClass(static_cast<CodePoint>((*item)->getCodePoint()));
        // Other classes do not count, so a segment of digits, blanks or punctuation alone gives
        // false.
        if (c == WordBreak::ALetter || c == WordBreak::Katakana)
            return true;
    }
    return false;
}

bool FlowCollectionWords::isOneWord(Flow& flow, ContentPosition start, ContentPosition end)
{
    if (start == end)
        return false;
    ContentPosition first{};
    wordBoundaryForward(start, first, flow.begin(), flow.end());
    ContentPosition next = first;
    wordBoundaryScan(next, flow.begin(), flow.end());
    // The range must stop exactly at the next boundary: in "cat sat", "cat" passes, while "ca" and
    // "cat " do not.
    return next == end;
}

} // namespace Q7_NS

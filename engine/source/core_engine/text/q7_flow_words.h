#pragma once

#include "core_engine/document/q7_content_stream.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Q7_NS {

class Flow;
class FlowCursor;
class PageManager;

/// Walks the words of every flow of one page sequence (body or master pages), flow by flow
/// in the sequence's own order, for the spelling checker. A word is every segment between two
/// word boundaries, so blanks and punctuation come as words of their own; flows without a
/// frame or without text are passed over.
class FlowCollectionWords {
public:
    /// One word: the flow's index among the walked flows and its items [start, end). The end
    /// position has the index of the flow count and no items.
    struct Position {
        std::size_t flow = 0;
        ContentPosition start{};
        ContentPosition end{};
        bool atEnd = true;
        bool operator==(const Position& other) const;
    };

    explicit FlowCollectionWords(PageManager& pages);
    explicit FlowCollectionWords(std::vector<Flow*> flows);

    Position begin() const;
    Position end() const;
    /// The next word; the end position after the last word of the last flow.
    void advance(Position& position) const;
    /// The word at a cursor: from the boundary at or after it to the next boundary. A cursor
    /// at the very end of its flow continues with the next flow. Without the cursor's flow
    /// among these flows, the begin position and false.
    bool synch(const FlowCursor& cursor, Position& position) const;

    Flow& flow(const Position& position) const { return *m_flows.at(position.flow); }
    /// The word's text in UTF-8 (the text engine's markers left out).
    static std::string wordText(const Position& position);
    /// Whether the word holds a letter at all: only such words are worth asking the checker.
    static bool hasLetters(const Position& position);
    /// Whether the items [start, end) of the flow are exactly one word.
    static bool isOneWord(Flow& flow, ContentPosition start, ContentPosition end);

private:
    Position firstWordFrom(std::size_t flowIndex) const;
    Position wordAt(std::size_t flowIndex, ContentPosition start) const;

    std::vector<Flow*> m_flows;
};

/// The items' text in UTF-8, the text engine's markers left out.
std::string utf8Text(ContentItemPosition first, ContentItemPosition last);

} // namespace Q7_NS

/*
 * Checks the word boundary functions on short texts held in a content stream. The fixture turns a
 * string into one stream item per code point, so an index into the string is also an index into
 * the stream. The tests either cut the whole text with the scanning function and compare the
 * pieces, or ask the forward, backward and pair functions about single positions, with the
 * stream's begin and end as limits.
 */
#include "core_engine/text/q7_word_boundaries.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/foundation/q7_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

class WordBoundaries : public ::testing::Test {
protected:
    void setText(const std::u32string& text)
    {
        m_stream.clear();
        for (char32_t c : text)
            m_stream.appendItem(std::make_unique<CodePointCSItem>(static_cast<int32_t>(c), 1, 0));
    }
    ContentPosition at(std::size_t index) { return m_stream.iteratorAt(index); }
    std::size_t indexOf(ContentPosition position) { return m_stream.indexOf(position); }

    /// The text cut at every boundary that wordBoundaryScan finds from the start.
    std::vector<std::string> words()
    {
        std::vector<std::string> result;
        for (ContentPosition position = m_stream.begin(); position != m_stream.end();) {
            CodepointString word;
            const ContentPosition start = position;
            // The scan moves position itself, so start keeps the old place and the piece is the
            // half-open range between them. The loop ends only if every scan moves on by at least
            // one item.
            wordBoundaryScan(position, m_stream.begin(), m_stream.end());
            for (ContentPosition c = start; c != position; ++c)
                word.push_back(static_cast<char32_t>((*c)->getCodePoint()));
            result.push_back(encodeUTF8(word));
        }
        return result;
    }

    ContentStream m_stream;
};

TEST_F(WordBoundaries, ApostrophesDecimalPointsAndUnderscoresStayInsideWords)
{
    setText(U"can't stop 3.14 a_b");
    EXPECT_EQ(words(), (std::vector<std::string>{"can't", " ", "stop", " ", "3.14", " ", "a_b"}));
    // A full stop ends a sentence, not a word: "end." is a word and a stop.
    setText(U"end. 3,x");
    EXPECT_EQ(words(), (std::vector<std::string>{"end", ".", " ", "3", ",", "x"}));
    // A combining mark belongs to its letter; CR LF stays together.
    setText(U"e\u0301t\r\nb");
    EXPECT_EQ(words(), (std::vector<std::string>{"e\u0301t", "\r\n", "b"}));
}

TEST_F(WordBoundaries, ForwardFindsTheEndOfTheWordAndBackwardItsStart)
{
    setText(U"one two  three");
    ContentPosition boundary;
    // "two" fills indices 4 to 6, so the answer from 5 is 7, the blank after the word.
    wordBoundaryForward(at(5), boundary, m_stream.begin(), m_stream.end()); // inside "two"
    EXPECT_EQ(indexOf(boundary), 7u);
    // A position that is already a boundary comes back unchanged.
    wordBoundaryForward(at(4), boundary, m_stream.begin(), m_stream.end()); // where "two" starts
    EXPECT_EQ(indexOf(boundary), 4u);
    wordBoundaryForward(m_stream.begin(), boundary, m_stream.begin(), m_stream.end());
    EXPECT_TRUE(boundary == m_stream.begin());

    ContentPosition position = at(6); // inside "two"
    wordBoundaryBackward(position, m_stream.begin(), m_stream.end());
    EXPECT_EQ(indexOf(position), 4u);
    // "three" fills indices 9 to 13 and the end is 14, so going back from the end gives 9.
    position = m_stream.end();
    wordBoundaryBackward(position, m_stream.begin(), m_stream.end());
    EXPECT_EQ(indexOf(position), 9u);
    position = at(2);
    wordBoundaryBackward(position, m_stream.begin(), m_stream.end());
    EXPECT_TRUE(position == m_stream.begin());
}

TEST_F(WordBoundaries, PairTestLooksPastTheNeighbours)
{
    setText(U"a'b a' 1.2 1.");
    // The pair is a and the apostrophe; only the b at index 2, beyond the pair, shows that the
    // word goes on.
    EXPECT_FALSE(isWordBoundary(at(0), at(1), m_stream.begin(), m_stream.end())); // a'|b
    EXPECT_FALSE(isWordBoundary(at(1), at(2), m_stream.begin(), m_stream.end()));
    EXPECT_TRUE(isWordBoundary(at(4), at(5), m_stream.begin(), m_stream.end()));  // a' then a space
    EXPECT_FALSE(isWordBoundary(at(7), at(8), m_stream.begin(), m_stream.end())); // 1.2
    // The stop at index 12 is the last item, so no digit follows to hold it to the 1 as in 1.2.
    EXPECT_TRUE(isWordBoundary(at(11), at(12), m_stream.begin(), m_stream.end())); // 1. at the end
}

} // namespace
} // namespace Q7_NS::test

/*
 * Checks where paragraphs are cut into lines and how wide a range of items measures. TextParagraph
 * turns text into a list of glyphs, blanks, marks and breaks; the search functions walk such a
 * list and return the position where the line ends. A table of cases breaks whole paragraphs, and
 * the other tests call the measuring and searching functions on ranges picked by index, so they
 * depend on the exact order of the items.
 */
#include "core_engine/text/q7_line_breaking.h"

#include "core_engine/styles/q7_content_style_manager.h"
#include "text_layout_fixture.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {
namespace {

using LineBreakingTest = TextLayoutTest;
using Lines = std::vector<std::string>;

/// Every glyph and blank is 1 mm wide; a blank stretches to 1.5 mm and shrinks to 0.5 mm.
struct LineCase {
    const char* name;
    std::u32string text;
    const char* patterns; ///< hyphenation patterns, or null for none
    LineSearch search;
    double width;
    // The lines as text: a hyphen added at a break shows as "-", blanks at a line end are dropped,
    // and a hard break keeps its own character.
    Lines expected;
};

TEST_F(LineBreakingTest, RaggedAndJustifiedParagraphsBreakIntoTheExpectedLines)
{
    const LineSearch ragged = LineSearch::Ragged;
    const LineSearch justified = LineSearch::Justified;
    // The widths sit on the limits. "aa bb cc" is 8 mm and its two blanks can give up 0.5 each, so
    // 7 fits and 6.9 does not. "aa cde-" is 7 mm with its hyphen, 6.5 compressed, so 6 is too
    // narrow for it. "a b c d e f g h" is 15 mm and its seven blanks can add 3.5, so it reaches 17
    // without a hyphenation point.
    const LineCase cases[] = {
        {"ragged: a line exactly as wide as the width is taken", U"aa bb cc", nullptr, ragged, 5, {"aa bb", "cc"}},
        {"ragged: a wider one steps back", U"aa bb cc", nullptr, ragged, 4.99, {"aa", "bb", "cc"}},
        {"ragged: the paragraph end ends the line with room left", U"ab", nullptr, ragged, 10, {"ab"}},
        {"ragged: a hard break ends the line", U"ab\u2028cd", nullptr, ragged, 10, {"ab\u2028", "cd"}},
        {"ragged: a first word wider than the line is split", U"abcdefgh ij", nullptr, ragged, 5,
         {"abcde", "fgh", "ij"}},
        {"ragged: steps back to a hyphenation point", U"ab cdef", "d1e", ragged, 6, {"ab cd-", "ef"}},
        {"ragged: the hyphen counts in the width", U"ab cdef", "d1e", ragged, 5.5, {"ab", "cdef"}},
        {"justified: natural width equal to the width", U"aa bb cc", nullptr, justified, 5, {"aa bb", "cc"}},
        {"justified: compressed with blanks at half width", U"aa bb cc", nullptr, justified, 7, {"aa bb cc"}},
        {"justified: too tight even compressed", U"aa bb cc", nullptr, justified, 6.9, {"aa bb", "cc"}},
        {"justified: a loose line takes a hyphenation point", U"aa cdefgh", "e1f", justified, 7,
         {"aa cde-", "fgh"}},
        {"justified: a point that fits only compressed", U"aa cdefgh", "e1f", justified, 6.5,
         {"aa cde-", "fgh"}},
        {"justified: no point fits, the loose line stays", U"aa cdefgh", "e1f", justified, 6, {"aa", "cdefgh"}},
        {"justified: a line that stretches to the width needs no point", U"a b c d e f g h cdefgh", "c1d",
         justified, 17, {"a b c d e f g h", "cdefgh"}},
        {"justified: a first word wider than the line breaks at its point", U"cdefgh", "e1f", justified, 4,
         {"cde-", "fgh"}},
        {"justified: a first word without points is split", U"abcdefgh ij", nullptr, justified, 5,
         {"abcde", "fgh", "ij"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool hyphenate = c.patterns != nullptr;
        // A pattern such as "d1e" allows a break between d and e. Cases without patterns get only
        // the first line of the dictionary text.
        const TestHyphenator hyphenator(hyphenate ? std::string("1 1\n") + c.patterns + "\n" : "1 1\n");
        const int32_t justification =
            c.search == justified ? ParagraphLayoutAttributes::FullJustify : ParagraphLayoutAttributes::LeftRagged;
        // The paragraph receives a pointer to the hyphenator, which is declared before it and so
        // outlives it.
        const TextParagraph paragraph(c.text, paraStyle(justification, hyphenate), 0, &hyphenator.get());
        EXPECT_EQ(paragraph.lines(c.width, c.search), c.expected);
    }
}

TEST_F(LineBreakingTest, HyphenAtTheLineEndCountsOnceAndMovesTheTabPositions)
{
    const TestHyphenator hyphenator("1 1\nd1e\n");
    const TextParagraph paragraph(U"\tcdef", paraStyle(ParagraphLayoutAttributes::LeftRagged, true), 0,
                                  &hyphenator.get());
    // Items: tab, break, c, d, hyphenation break, e, f, mark, forced break.
    ASSERT_TRUE(paragraph.items[4]->breakSpec().hyphen);
    // The range ends with the hyphenation break, so the hyphen counts. Placed ahead of the tab it
    // is absorbed by the tab, and the total is 12.7 + 2 = 14.7; added at the end it would give
    // 15.7.
    const LineMeasure measure = measureItems(paragraph.items.begin(), paragraph.items.begin() + 5);
    // The hyphen (1) first; the tab then starts at 1 and reaches the stop at 12.7.
    EXPECT_NEAR(measure.natural, 1.0 + 11.7 + 2.0, 1e-9);
}

TEST_F(LineBreakingTest, MeasureLeavesOutTrailingBlanksAndStretchesOnlyBlanks)
{
    const TextParagraph paragraph(U"ab  cd", paraStyle());
    // a, b, blank, blank, break, c, d, mark, forced break.
    const LineMeasure firstWord = measureItems(paragraph.items.begin(), paragraph.items.begin() + 5);
    // The range also holds two blanks and a break, but only a and b count.
    EXPECT_DOUBLE_EQ(firstWord.natural, 2.0);
    const LineMeasure whole = measureItems(paragraph.items.begin(), paragraph.items.end());
    // Once text follows, the blanks count: 4 letters and 2 blanks make 6, and each blank can grow
    // or shrink by 0.5, giving 7 and 5.
    EXPECT_DOUBLE_EQ(whole.natural, 6.0);
    EXPECT_DOUBLE_EQ(whole.stretched, 7.0);
    EXPECT_DOUBLE_EQ(whole.shrunk, 5.0);
    // An empty range measures 0.
    EXPECT_EQ(measureItems(paragraph.items.begin(), paragraph.items.begin()).natural, 0.0);
}

TEST_F(LineBreakingTest, SplitSumsIncludeTracking)
{
    CSItemStyle tracked(m_font, kSize);
    tracked.tracking = 50.0; // every glyph 1.5 mm
    const auto index = static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSItemStyle(tracked));
    const TextParagraph paragraph(U"abcdef", paraStyle(), index);
    BreakSearchState state(paragraph.items.begin(), paragraph.items.end());
    // Without tracking four letters would fit in 4.4 mm; with it only two do.
    const LayoutItemPosition end = findRaggedBreak(4.4, state);
    // Two letters take 3.0 mm, and a third would bring the sum to 4.5, just over 4.4.
    EXPECT_EQ(end - paragraph.items.begin(), 2);
}

TEST_F(LineBreakingTest, ShortSplitPieceWaitsForAWiderSegmentOnlyWhenOneFollows)
{
    // One word of thirty letters without a blank, so the search has to cut inside it.
    const TextParagraph paragraph(std::u32string(30, U'x'), paraStyle());
    const auto split = [&](double width, bool widerFollows) {
        // A new state for each call, because a search leaves its findings in it.
        BreakSearchState state(paragraph.items.begin(), paragraph.items.end());
        const LayoutItemPosition end = findRaggedBreak(width, state);
        // The end differs from the candidate break, which shows that the word was really cut.
        EXPECT_NE(end, state.candidateEnd);
        // The result is the number of items placed; 0 means that the word waits for the next
        // segment.
        return placeSplitWord(state, end, widerFollows) - paragraph.items.begin();
    };
    EXPECT_EQ(split(25, /*widerFollows=*/true), 25);  // 20 items or more are placed
    EXPECT_EQ(split(10, /*widerFollows=*/true), 0);   // fewer wait for the wider segment
    EXPECT_EQ(split(10, /*widerFollows=*/false), 10); // none is wider: placed here
    EXPECT_EQ(split(0.5, /*widerFollows=*/false), 1); // nothing fits: at least one item
    // The minimum of one item does not apply while a wider segment follows.
    EXPECT_EQ(split(0.5, /*widerFollows=*/true), 0);
}

TEST_F(LineBreakingTest, EmptyListGivesItsEnd)
{
    const LayoutItemList none;
    // Begin and end are the same here, so the searches must return without reading an item.
    BreakSearchState state(none.begin(), none.end());
    EXPECT_TRUE(findRaggedBreak(10, state) == none.end());
    EXPECT_TRUE(findJustifiedBreak(10, state) == none.end());
}

} // namespace
} // namespace Q7_NS::test

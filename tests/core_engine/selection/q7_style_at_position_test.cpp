// Which style applies at a text position and which indices typed text takes there.

#include "styled_text_fixture.h"

#include "core_engine/text/q7_style_at_position.h"

#include <gtest/gtest.h>

#include <iterator>

namespace Q7_NS::test {
namespace {

class StyleAtPositionTest : public StyledTextTest {
protected:
    ContentItemPosition item(const ContentStream& stream, long index)
    {
        return std::next(stream.begin(), index);
    }
};

TEST_F(StyleAtPositionTest, TypedTextTakesTheStyleOfItsNeighbourInTheParagraphButNeverALinks)
{
    // Items: 0 'a'(4) 1 link 2 'b'(5) 3 separator(3) | 4 link 5 'c'(7) 6 'd'(0) 7 separator(3) |
    //        8 separator(2), an empty paragraph.
    const ContentStream stream = streamOf({{U'a', 4, 11}, {kLink, 9, 12}, {U'b', 5, 13}, {kSeparator, 3},
                                           {kLink, 9, 14}, {U'c', 7}, {U'd', 0, 16}, {kSeparator, 3},
                                           {kSeparator, 2}});
    struct Case {
        char32_t codePoint;
        long at;
        int32_t style;
        int32_t secondary;
    };
    const Case cases[] = {
        {U'x', 2, 4, 12},        // just after a link that follows a character of style 4
        {U'x', 4, 7, 0},         // a paragraph's start: the link skipped, the character after it
        {U'x', 0, 4, 11},        // the stream's first item: its own secondary index
        {U'x', 8, 0, 0},         // an empty paragraph: its own character style
        {U'x', 7, 0, 16},        // after 'd' of style 0
        {kSeparator, 1, 3, 0},   // a new separator takes the style of the paragraph it splits
        {kSeparator, 8, 2, 0},
        {U'x', 9, 0, 0},         // the stream's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const ContentItemPosition position = c.at == 9 ? stream.end() : item(stream, c.at);
        EXPECT_EQ(insertionStyleIndexAt(static_cast<int32_t>(c.codePoint), stream, position), c.style);
        if (c.at != 9) {
            EXPECT_EQ(insertionParaStyleAt(static_cast<int32_t>(c.codePoint), stream, position), c.secondary);
        }
    }

    EXPECT_EQ(markerStyleIndexAt(stream, item(stream, 1)), 4) << "a link's text keeps its neighbour's style";
    EXPECT_EQ(markerStyleIndexAt(stream, item(stream, 4)), 7);
    EXPECT_EQ(markerStyleIndexAt(stream, item(stream, 2)), 0) << "not a link";
    EXPECT_EQ(markerStyleIndexAt(stream, stream.end()), 0);

    const ContentStream empty;
    EXPECT_EQ(insertionStyleIndexAt(U'x', empty, empty.end()), 0);
    EXPECT_EQ(insertionParaStyleAt(U'x', empty, empty.end()), 0);
}

TEST_F(StyleAtPositionTest, TheStyleInForceAtAnItem)
{
    const int32_t large = itemStyle("FakeSans", 6.0);
    const int32_t paragraph = paraStyle(3.0, [](CSParaStyle&) {});
    const ContentStream stream = streamOf({{U'a', large}, {U'b', 0}, {kSeparator, paragraph}});
    const CSItemStyle& own = pooledPara(paragraph).itemStyle;

    CSItemStyle style(font("FakeSerif"), 1.0);
    itemStyleAt(style, stream, item(stream, 0));
    EXPECT_EQ(style, pooledItem(large));
    itemStyleAt(style, stream, item(stream, 1));
    EXPECT_EQ(style, own);
    style = pooledItem(large);
    itemStyleAt(style, stream, item(stream, 2));
    EXPECT_EQ(style, own) << "a separator shows its paragraph's own style";
    style = pooledItem(large);
    itemStyleAt(style, stream, stream.end());
    EXPECT_EQ(style, pooledItem(large)) << "the end leaves the output";
}

TEST_F(StyleAtPositionTest, TheStylesAtACaretFollowTheCharacterBeforeItOrStartingItsParagraph)
{
    const int32_t first = paraStyle(3.0, [](CSParaStyle&) {});
    const int32_t second = paraStyle(4.0, [](CSParaStyle&) {});
    const int32_t bold = itemStyle("FakeSans-Bold", 3.0);
    const int32_t italic = itemStyle("FakeSans-Italic", 3.0);
    // 0 'a'(0) 1 'b'(bold) 2 sep(first) | 3 sep(second) | 4 'c'(italic) 5 'd'(0) 6 sep(first)
    setItems({{U'a', 0}, {U'b', bold}, {kSeparator, first}, {kSeparator, second}, {U'c', italic}, {U'd', 0},
              {kSeparator, first}});
    struct Case {
        long at;
        const CSItemStyle* item;
        int32_t paragraph;
        bool own;
    };
    const Case cases[] = {
        {0, &pooledPara(first).itemStyle, first, true},   // the flow's start: the item there
        {2, &pooledItem(bold), first, false},             // a paragraph's end: the last character
        {3, &pooledPara(second).itemStyle, second, true}, // an empty paragraph
        {4, &pooledItem(italic), first, false},           // just after a separator: the item there
        {7, &pooledPara(first).itemStyle, first, true},   // after the final separator: kept on it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        CSItemStyle itemStyle(font("FakeSerif"), 1.0);
        CSParaStyle paragraphStyle;
        EXPECT_EQ(paraStyleAt(itemStyle, paragraphStyle, at(c.at)), c.own);
        EXPECT_EQ(itemStyle, *c.item);
        EXPECT_EQ(paragraphStyle.layout.line_spacing, pooledPara(c.paragraph).layout.line_spacing);
        EXPECT_EQ(paragraphStyle.itemStyle, pooledPara(c.paragraph).itemStyle);
    }

    Flow empty;
    CSItemStyle untouched(font("FakeSerif"), 1.0);
    CSParaStyle paragraphStyle;
    EXPECT_TRUE(paraStyleAt(untouched, paragraphStyle, FlowCursor(&empty)));
    EXPECT_EQ(untouched, CSItemStyle(font("FakeSerif"), 1.0));
}

} // namespace
} // namespace Q7_NS::test

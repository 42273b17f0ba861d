#include "reflow_fixture.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_paragraph_iterator.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/text/q7_baseline_manager.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_line_alignment.h"
#include "core_engine/text/q7_reflow.h"
#include "support/fake_graphic_node.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

using Lines = std::vector<std::string>;

std::vector<double> depths(const LEFlowContainer_IF& container)
{
    std::vector<double> result;
    for (std::size_t i = 0; i < container.baselineCount(); ++i)
        result.push_back(container.baselineAt(i).depth());
    return result;
}

TEST_F(ReflowTest, LinesStepByLineHeightAndParagraphsByTheLargerSpace)
{
    auto& column = addColumn(20, 100);
    struct Case {
        double after;  // of the first paragraph
        double before; // of the second
    };
    for (const Case& c : {Case{3.0, 1.0}, Case{1.0, 4.0}, Case{0.0, 0.0}}) {
        const int32_t first = paraStyleIndex([&](CSParaStyle& s) { s.layout.padding_after = c.after; });
        const int32_t second = paraStyleIndex([&](CSParaStyle& s) { s.layout.padding_before = c.before; });
        setText(U"aaaa bbbb cccc dddd eeee\nffff", {first, second});
        EXPECT_EQ(lines(column), (Lines{"aaaa bbbb cccc dddd", "eeee", "ffff"}));

        const LineMetrics metrics = lineMetricsForStyle(*ContentStyleManagerImpl::instance().getCSParaStyleHandle(
            static_cast<uint32_t>(first)));
        const std::vector<double> at = depths(column);
        ASSERT_EQ(at.size(), 3U);
        EXPECT_DOUBLE_EQ(at[0], metrics.topAscent);
        EXPECT_DOUBLE_EQ(at[1] - at[0], metrics.lineHeight);
        EXPECT_DOUBLE_EQ(at[2] - at[1], metrics.descent + metrics.lineGap + std::max(c.after, c.before) +
                                            metrics.ascent);
        EXPECT_FALSE(m_flow->overflow());
    }
}

TEST_F(ReflowTest, TextRunsThroughTheColumnsAndTheRestStaysInOvermatter)
{
    // Lines of 10 mm, three to a column of 8 mm.
    addColumn(10, 8);
    addColumn(10, 8);
    setText(U"one two three four five six seven eight nine ten eleven twelve");
    EXPECT_EQ(lines(*m_columns[0]), (Lines{"one two", "three four", "five six"}));
    EXPECT_EQ(lines(*m_columns[1]), (Lines{"seven", "eight nine", "ten eleven"}));
    EXPECT_TRUE(m_flow->overflow());
    EXPECT_FALSE(m_columns[0]->hasOverflowMarker());
    EXPECT_TRUE(m_columns[1]->hasOverflowMarker());
    EXPECT_EQ(indexOf(*m_flow, m_columns[1]->overflowPosition()), 56); // the "t" of "twelve"

    // Deleting everything but the final mark leaves one empty line and no marker.
    m_flow->erase(m_flow->begin(), std::prev(m_flow->end()));
    EXPECT_EQ(lines(*m_columns[0]), (Lines{""}));
    EXPECT_TRUE(lines(*m_columns[1]).empty());
    EXPECT_FALSE(m_flow->overflow());
    EXPECT_FALSE(m_columns[1]->hasOverflowMarker());
}

TEST_F(ReflowTest, AFlowWithNoRoomOverflowsAtItsFirstItem)
{
    struct Case {
        const char* name;
        double width;
        double height;
        int columns;
    };
    for (const Case& c : {Case{"too low", 50, 1, 2}, Case{"no width", 0, 50, 1}, Case{"no containers", 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        m_flow->flowContainers().clear();
        for (int i = 0; i < c.columns; ++i)
            addColumn(c.width, c.height);
        setText(U"some text\nmore");
        EXPECT_TRUE(m_flow->overflow());
        for (const LEFlowContainer_IF* container : m_flow->flowContainers())
            EXPECT_EQ(container->baselineCount(), 0U);
        if (c.columns > 0) {
            EXPECT_EQ(indexOf(*m_flow, m_flow->flowContainers().back()->overflowPosition()), 0);
        }
    }
}

TEST_F(ReflowTest, AParagraphMarkedTopOfContainerStartsTheNextContainer)
{
    addColumn(20, 30);
    addColumn(20, 30);
    const int32_t top = paraStyleIndex([](CSParaStyle& s) { s.layout.top_of_container = true; });
    setText(U"first\nsecond\nthird", {top, top, m_styleIndex});
    // The first paragraph is at a container's start already: the setting changes nothing.
    EXPECT_EQ(lines(*m_columns[0]), (Lines{"first"}));
    EXPECT_EQ(lines(*m_columns[1]), (Lines{"second", "third"}));
    EXPECT_DOUBLE_EQ(m_columns[1]->baselineAt(0).depth(), lineMetricsForStyle(paraStyle()).topAscent);
}

TEST_F(ReflowTest, ALongWordIsSplitOnlyWhenTwentyItemsFitOrNothingWiderFollows)
{
    const std::u32string word45(45, U'x');
    const std::u32string word15(15, U'y');
    auto& column = addColumn(30, 50);
    setText(U"ab " + word45 + U" cd");
    EXPECT_EQ(lines(column), (Lines{"ab", std::string(30, 'x'), std::string(15, 'x') + " cd"}));

    // Fewer than 20 items of the word fit; no later line is wider, so waiting would push the
    // whole rest of the flow into overmatter: the piece is placed.
    m_flow->flowContainers().clear();
    auto& narrow = addColumn(10, 50);
    setText(word15 + U" z");
    EXPECT_EQ(lines(narrow), (Lines{std::string(10, 'y'), std::string(5, 'y') + " z"}));
    EXPECT_FALSE(m_flow->overflow());
}

TEST_F(ReflowTest, AWordBesideARunaroundWaitsForTheWiderStretch)
{
    // Runaround across x 10..25 at the first lines: segments [0, 10] and [25, 40].
    auto& column = addColumn(40, 30);
    pw_test::FakeGraphicNode graphic("runaround");
    graphic.enableRunaround(10, 24, 15, 6, 0.0);
    std::set<LEGraphic_IF*> graphics{&graphic};
    ASSERT_TRUE(column.applyRunarounds(graphics));
    setText(U"ab abcdefghijkl mn");
    const LEBaseline_IF& first = column.baselineAt(0);
    ASSERT_EQ(first.segments().size(), 2U);
    EXPECT_EQ(lines(column).at(0), "ab abcdefghijkl mn");
    // "ab" in the first stretch; the 12-letter word moved on to the second instead of splitting.
    std::unique_ptr<IterRO_IF<LE_IF*>> nodes = first.getChildIteratorRO();
    nodes->first();
    nodes->next();
    nodes->next();
    nodes->next(); // past "ab" and its blank
    EXPECT_DOUBLE_EQ(nodes->current()->getLocation().position.x, 25.0);
}

TEST_F(ReflowTest, ALineWithNoFreeStretchStaysEmptyAndTheFirstLineIndentWaits)
{
    auto& column = addColumn(40, 30);
    pw_test::FakeGraphicNode graphic("runaround");
    graphic.enableRunaround(-5, 26, 50, 10, 0.0); // covers the column's first line
    std::set<LEGraphic_IF*> graphics{&graphic};
    ASSERT_TRUE(column.applyRunarounds(graphics));
    const int32_t indented = paraStyleIndex([](CSParaStyle& s) {
        s.layout.first_indent = 3.0;
        s.layout.left_indent = 1.0;
    });
    setText(std::u32string(U"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii"), {indented});
    const Lines text = lines(column);
    ASSERT_GE(text.size(), 3U);
    EXPECT_EQ(text[0], "");
    EXPECT_TRUE(column.baselineAt(0).segments().empty());
    std::unique_ptr<IterRO_IF<LE_IF*>> second = column.baselineAt(1).getChildIteratorRO();
    second->first();
    EXPECT_DOUBLE_EQ(second->current()->getLocation().position.x, 3.0);
    std::unique_ptr<IterRO_IF<LE_IF*>> third = column.baselineAt(2).getChildIteratorRO();
    third->first();
    EXPECT_DOUBLE_EQ(third->current()->getLocation().position.x, 1.0);
}

} // namespace
} // namespace Q7_NS::test

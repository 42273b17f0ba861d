/*
 * Walks a cursor through the text of a flow of three columns and checks where it lands. The
 * fixture fills the columns with short named lines, and at() turns the cursor's place back into
 * such a name, so the tests compare plain strings. Stepping, line moves with a remembered
 * distance, lookup by content position and construction from a container cursor are covered, with
 * the arguments that make a constructor throw. The flow lists its columns by raw pointer, so a
 * column has to stay alive while it is listed.
 */
#include "text_layout_fixture.h"
#include "text_nodes_fixture.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/text/q7_column_flow_container.h"
#include "core_engine/text/q7_le_flow_cursor.h"
#include "core_engine/text/q7_le_straight_baseline.h"
#include "core_engine/text/q7_line_alignment.h"

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace Q7_NS::test {
namespace {

using pw_test::rect;

/// Three columns of one flow: the first holds the lines "a0 a1 a2" and "b0", the second no
/// text, the third the line "c0 c1 c2"; every item is 2 mm wide and stands for its own
/// content position.
class FlowCursorTest : public TextLayoutTest {
protected:
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        // The flow comes first because the columns are constructed with a pointer to it.
        m_flow = std::make_unique<Flow>(1);
        for (int i = 0; i < 3; ++i) {
            m_columns.push_back(std::make_unique<LEColumnFlowContainer>(
                nullptr, m_flow.get(), PWPathDef(rect(0, 0, 50, 50)), rect(0, 0, 50, 50), nullptr));
            // The list gets a plain pointer; m_columns keeps the ownership.
            m_flow->flowContainers().push_back(m_columns.back().get());
        }
        addLine(*m_columns[0], 5.0, {"a0", "a1", "a2"});
        addLine(*m_columns[0], 10.0, {"b0"});
        addLine(*m_columns[2], 5.0, {"c0", "c1", "c2"});
    }

    // Members are destroyed in reverse order, columns before the flow, so the list is emptied
    // first and holds no pointer to a destroyed column.
    void TearDown() override { m_flow->flowContainers().clear(); }

    // Appends one line at the given depth, its items set edge to edge: three names land at offsets
    // 0, 2 and 4.
    void addLine(LEColumnFlowContainer& column, double depth, const std::vector<std::string>& names)
    {
        auto baseline = column.createBaselineAt(depth, 2.0, 1.0, LineMetrics{});
        ASSERT_NE(baseline, nullptr);
        double offset = 0.0;
        for (const std::string& name : names) {
            // The character is the same for all items, so a lookup can tell them apart only by
            // their position in the list.
            m_items.push_back(std::make_unique<CodePointCSItem>('x', 0, 0));
            m_positions.push_back(m_items.back().get());
            // The iterator is kept for later lookups and must stay valid while further items are
            // appended.
            m_named.emplace(name, std::prev(m_positions.end()));
            baseline->segments().at(0)->addItemNode(contentNode(name, 2.0, std::prev(m_positions.end())), offset, 2.0);
            offset += 2.0;
        }
        column.appendBaseline(std::move(baseline), LineMetrics{});
    }

    // Takes the two characters after the last '[' of the debug name, so a name ending in "[a0]]"
    // gives "a0". Item names must therefore be two characters long.
    static std::string at(const LEFlowCursor& cursor)
    {
        if (cursor.isAtEnd())
            return "end";
        const std::string name = cursor.currentNode()->getDebugName();
        return name.substr(name.rfind('[') + 1, 2);
    }

    std::unique_ptr<Flow> m_flow;
    std::vector<std::unique_ptr<LEColumnFlowContainer>> m_columns;
    std::vector<std::unique_ptr<CodePointCSItem>> m_items;
    ContentItemList m_positions;
    std::map<std::string, ContentPosition> m_named;
};

TEST_F(FlowCursorTest, StepsThroughEveryItemSkippingEmptyContainers)
{
    LEFlowCursor cursor(m_flow.get(), 1);
    std::vector<std::string> forward;
    for (; !cursor.isAtEnd(); cursor.next())
        forward.push_back(at(cursor));
    EXPECT_EQ(forward, (std::vector<std::string>{"a0", "a1", "a2", "b0", "c0", "c1", "c2"}));
    // A step past the end changes nothing.
    cursor.next();
    EXPECT_TRUE(cursor.isAtEnd());
    EXPECT_EQ(cursor.currentCSItem(), nullptr);

    std::vector<std::string> backward;
    // The begin is the first item itself, while the end lies behind the last one. The test
    // therefore comes before the step, and a0 is still recorded.
    while (!cursor.isAtBegin()) {
        cursor.prev();
        backward.push_back(at(cursor));
    }
    EXPECT_EQ(backward, (std::vector<std::string>{"c2", "c1", "c0", "b0", "a2", "a1", "a0"}));
    cursor.prev();
    EXPECT_EQ(at(cursor), "a0");

    LEFlowCursor begin(m_flow.get(), 1);
    // The copy moves on its own; begin stays on a0.
    LEFlowCursor later = begin;
    later.next();
    EXPECT_TRUE(begin < later);
    EXPECT_FALSE(later < begin);
    EXPECT_FALSE(begin == later);
}

TEST_F(FlowCursorTest, MovingDownAndUpKeepsTheGoalDistance)
{
    LEFlowCursor cursor(m_flow.get(), 1);
    cursor.next();
    cursor.next(); // a2, 4 mm along its line
    ASSERT_TRUE(cursor.moveToNextLine());
    EXPECT_EQ(at(cursor), "b0"); // the short line between
    // b0 covers only 0 to 2 mm, yet the goal stays at 4, which is what brings the next move to c2
    // and not to c0.
    EXPECT_DOUBLE_EQ(cursor.goalDistance(), 4.0);
    ASSERT_TRUE(cursor.moveToNextLine());
    EXPECT_EQ(at(cursor), "c2"); // across the empty container
    // There is no line below; the cursor stays on the last line, since the next move up reaches
    // b0.
    EXPECT_FALSE(cursor.moveToNextLine());
    ASSERT_TRUE(cursor.moveToPrevLine());
    EXPECT_EQ(at(cursor), "b0");
    ASSERT_TRUE(cursor.moveToPrevLine());
    EXPECT_EQ(at(cursor), "a2");
    EXPECT_FALSE(cursor.moveToPrevLine());
    EXPECT_EQ(at(cursor), "a2");

    // Any other move forgets the goal.
    cursor.next();
    EXPECT_FALSE(cursor.hasGoal());
}

TEST_F(FlowCursorTest, ContentPositionsAreFoundInBothDirections)
{
    LEFlowCursor cursor(m_flow.get(), 1);
    EXPECT_TRUE(cursor.findContentPosition(m_named.at("c1")));
    EXPECT_EQ(at(cursor), "c1");
    // The search runs back from c1, where the previous one stopped, across the empty column.
    EXPECT_TRUE(cursor.findContentPositionBackwards(m_named.at("a1")));
    EXPECT_EQ(at(cursor), "a1");
    CodePointCSItem elsewhere('x', 0, 0);
    // Same character, but another list: no item of the flow has this position, and the failed
    // search leaves the cursor at the end.
    ContentItemList other{&elsewhere};
    EXPECT_FALSE(cursor.findContentPosition(other.begin()));
    EXPECT_TRUE(cursor.isAtEnd());
    EXPECT_FALSE(cursor.findContentPositionBackwards(other.begin()));
    EXPECT_TRUE(cursor.isAtEnd());
}

TEST_F(FlowCursorTest, AContainerCursorAtItsEndLandsOnTheNearestText)
{
    // A column without text has its start at its end, and the nearest text before it is b0.
    LEFlowContainerCursor emptyEnd = m_columns[1]->cursorAtStart(1);
    LEFlowCursor fromEmpty(m_flow.get(), emptyEnd);
    EXPECT_EQ(at(fromEmpty), "b0");

    LEFlowContainerCursor firstEnd = m_columns[0]->cursorAtStart(1);
    firstEnd.moveToEnd();
    // Takes the first column out of the flow only; m_columns still owns it, so firstEnd keeps
    // pointing to a live container that the flow no longer lists.
    m_flow->flowContainers().erase(m_flow->flowContainers().begin());
    // Only the empty column precedes: the cursor goes on to the first item after it.
    LEFlowCursor forward(m_flow.get(), m_columns[1]->cursorAtStart(1));
    EXPECT_EQ(at(forward), "c0");
    EXPECT_THROW(LEFlowCursor(m_flow.get(), firstEnd), Q7ProgramError);
    EXPECT_THROW(LEFlowCursor(nullptr, 1), Q7ProgramError);
}

TEST_F(FlowCursorTest, AFlowWithoutTextHasItsBeginAtItsEnd)
{
    Flow empty(2);
    LEColumnFlowContainer column(nullptr, &empty, PWPathDef(rect(0, 0, 50, 50)), rect(0, 0, 50, 50), nullptr);
    empty.flowContainers().push_back(&column);
    LEFlowCursor cursor(&empty, 1);
    EXPECT_TRUE(cursor.isAtEnd());
    // With no item to stand on, begin and end are the same place, so both answers are true.
    EXPECT_TRUE(cursor.isAtBegin());
    cursor.next();
    cursor.prev();
    EXPECT_TRUE(cursor.isAtEnd());
    EXPECT_FALSE(cursor.moveToNextLine());
    EXPECT_FALSE(cursor.moveToPrevLine());
    // The column is declared after the flow and destroyed before it, so its pointer is removed
    // here.
    empty.flowContainers().clear();
}

TEST_F(FlowCursorTest, ContainerCursorOnABaselineItDoesNotHoldIsRefused)
{
    auto stray = std::make_unique<LEStraightBaseline>(PWPosition(0, 0), PWPosition(10, 0), 1.0, nullptr, 1.0, 1.0);
    stray->addSegment(0.0, 10.0);
    // The stray line has text and gives a working cursor, so the only ground for the exception is
    // that column 0 does not hold the line.
    fillSegment(*stray->segments()[0], 1, 2.0);
    auto cursor = stray->createCursor(1);
    EXPECT_THROW(LEFlowContainerCursor(*m_columns[0], *cursor), Q7ProgramError);
}

} // namespace
} // namespace Q7_NS::test

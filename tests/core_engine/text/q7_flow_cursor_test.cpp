/*
 * Checks that a FlowCursor keeps two places in step: an iterator in the flow's content and the
 * laid-out item that stands for it. The fixture turns both into plain content indices, so a test
 * can compare them with numbers read off its text. A test adds its columns first and sets the text
 * afterwards, since the expectations rest on where the lines break. The cursor is moved by items
 * and by lines, put on text that fits no column, compared with a walk through the laid-out nodes,
 * and built from a click on a frame.
 */
#include "reflow_fixture.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_page_context_if.h"
#include "support/layout_fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

class ContentFlowCursorTest : public ReflowTest {
protected:
    // Gives -1 at the end, where no item is left to point to, so an index expected by a test also
    // proves that the cursor has not run off the flow.
    long at(const FlowCursor& cursor) const
    {
        return cursor.atEnd() ? -1 : indexOf(*m_flow, cursor.getIterator().position());
    }

    /// The content index the laid-out item at the cursor stands for; -1 in overmatter.
    long layoutAt(const FlowCursor& cursor) const
    {
        if (cursor.isInOvermatter())
            return -1;
        return indexOf(*m_flow, cursor.layoutCursor().currentContentPosition());
    }

    FlowCursor cursorAt(long index)
    {
        FlowCursor cursor(m_flow.get());
        cursor.setIterator(m_flow->iteratorAt(static_cast<std::size_t>(index)));
        return cursor;
    }
};

TEST_F(ContentFlowCursorTest, StepsItemByItemWithItsLayoutAndStopsAtBothEnds)
{
    addColumn(4, 20);
    setText(U"ab cd\nef");
    FlowCursor cursor(m_flow.get());
    EXPECT_TRUE(cursor.atStart());
    cursor.prev();
    EXPECT_EQ(at(cursor), 0);

    const long size = static_cast<long>(m_flow->size());
    for (long i = 0; i < size; ++i, cursor.next()) {
        SCOPED_TRACE(i);
        ASSERT_EQ(at(cursor), i);
        EXPECT_EQ(layoutAt(cursor), i);
        EXPECT_EQ(cursor.isBeforeLastItem(), i < size - 1);
    }
    EXPECT_TRUE(cursor.atEnd());
    // Past the last item nothing is laid out, so the end counts as overmatter even though the loop
    // found every item on a line.
    EXPECT_TRUE(cursor.isInOvermatter());
    EXPECT_FALSE(cursor.isBeforeLastItem());
    cursor.next();
    EXPECT_TRUE(cursor.atEnd());

    cursor.prev();
    EXPECT_EQ(at(cursor), size - 1);
    EXPECT_EQ(layoutAt(cursor), size - 1);
    cursor.moveToStart();
    EXPECT_EQ(at(cursor), 0);
    EXPECT_EQ(layoutAt(cursor), 0);
}

TEST_F(ContentFlowCursorTest, MovesByLinesKeepingItsPlaceAlongThem)
{
    addColumn(5, 40);
    setText(U"aaaa bbbb cc dddd");
    // The lines hold items 0 to 4, 5 to 9, 10 to 12 and from 13 on. Item 7 stands two places into
    // its line, and the moves keep those two: 10 + 2 = 12, 13 + 2 = 15, and three lines up 0 + 2 =
    // 2.
    FlowCursor cursor = cursorAt(7); // the third "b"
    ASSERT_TRUE(cursor.moveToNextLine());
    EXPECT_EQ(at(cursor), 12); // "cc" is shorter: its trailing blank
    ASSERT_TRUE(cursor.moveToNextLine());
    EXPECT_EQ(at(cursor), 15); // back at the third letter
    EXPECT_FALSE(cursor.moveToNextLine());
    ASSERT_TRUE(cursor.moveToPrevLine());
    ASSERT_TRUE(cursor.moveToPrevLine());
    ASSERT_TRUE(cursor.moveToPrevLine());
    EXPECT_EQ(at(cursor), 2);
    EXPECT_FALSE(cursor.moveToPrevLine());
    cursor = cursorAt(8);
    cursor.moveToLineStart();
    EXPECT_EQ(at(cursor), 5);
}

TEST_F(ContentFlowCursorTest, ATextInOvermatterHasNoPlaceButStillAnOrder)
{
    addColumn(5, 5); // two lines
    setText(U"aaaa bbbb cccc");
    ASSERT_TRUE(m_flow->overflow());
    FlowCursor laidOut = cursorAt(5);
    FlowCursor hidden = cursorAt(11);
    EXPECT_FALSE(laidOut.isInOvermatter());
    EXPECT_TRUE(hidden.isInOvermatter());
    {
        ScopedLogCapture log;
        EXPECT_EQ(hidden.getSpread(), nullptr);
        const PWLocation zero = hidden.getLocation();
        EXPECT_EQ(zero.position, PWPosition(0, 0));
        EXPECT_EQ(zero.orientation.angle, 0.0);
        EXPECT_TRUE(log.contains("FlowCursor: WARNING: in overmatter, no current spread"));
        EXPECT_TRUE(log.contains("FlowCursor: WARNING: returning default zero location, "));
    }
    FlowCursor moved = hidden;
    EXPECT_FALSE(moved.moveToNextLine());
    moved.moveToLineStart();
    EXPECT_EQ(at(moved), 11);

    struct Case {
        long left;
        long right;
        bool before;
    };
    // The pairs cover both cursors laid out, one hidden and both hidden. With 11 and 12 there is
    // no layout to compare, so the order has to come from the content; equal places are not before
    // each other.
    for (const Case& c : {Case{5, 11, true}, Case{11, 5, false}, Case{11, 11, false}, Case{11, 12, true},
                          Case{12, 11, false}, Case{2, 5, true}, Case{5, 2, false}}) {
        SCOPED_TRACE(std::to_string(c.left) + " < " + std::to_string(c.right));
        EXPECT_EQ(cursorAt(c.left) < cursorAt(c.right), c.before);
    }
    FlowCursor end(m_flow.get());
    end.moveToEnd();
    EXPECT_TRUE(hidden < end);
    EXPECT_FALSE(end < hidden);

    // Back from overmatter, a line move lands on the last laid-out item.
    ASSERT_TRUE(moved.moveToPrevLine());
    EXPECT_EQ(at(moved), 9);
}

/// Each item of the flow's content is laid out where a walk from the flow's start finds it,
/// through edits that move paragraph ends from line to line and container to container.
TEST_F(ContentFlowCursorTest, EveryItemIsFoundOnTheLineAWalkFromTheStartFindsIt)
{
    addColumn(6, 6);
    addColumn(6, 1); // no line fits
    addColumn(6, 8);
    setText(U"ab cd ef\n\ngh ij kl mn\nop qr st uv wx");
    ASSERT_TRUE(m_flow->overflow());

    // Compares the place a cursor reports with the one a fresh walk finds, for every item. A
    // failed ASSERT leaves just this lambda, so the edits after it still run.
    const auto expectAgreement = [this](const std::string& state) {
        SCOPED_TRACE(state);
        const long size = static_cast<long>(m_flow->size());
        for (long i = 0; i < size; ++i) {
            SCOPED_TRACE(i);
            const FlowCursor cursor = cursorAt(i);
            LEFlowCursor walked(m_flow.get(), 1);
            const bool laidOut = walked.findContentPosition(m_flow->iteratorAt(static_cast<std::size_t>(i)));
            ASSERT_EQ(!cursor.isInOvermatter(), laidOut);
            if (laidOut) {
                EXPECT_EQ(cursor.layoutCursor().currentNode(), walked.currentNode());
            }
        }
    };
    expectAgreement("as set");
    m_flow->insertItem(m_flow->iteratorAt(1), std::make_unique<CodePointCSItem>('x', 0, 0));
    expectAgreement("a letter typed into the first paragraph");
    // The letter has moved everything after it up by one, so 13 is now the blank after "gh"; a
    // separator put before it makes "gh" a paragraph of its own.
    m_flow->insertItem(m_flow->iteratorAt(13), std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, m_styleIndex, 0));
    expectAgreement("a paragraph split");
    // Items 9 and 10 are the two separators in a row. Item 10 goes first, which leaves 9 as the
    // index of the one that ends the first paragraph.
    m_flow->eraseItem(m_flow->iteratorAt(10));
    expectAgreement("the empty paragraph joined to the next");
    m_flow->eraseItem(m_flow->iteratorAt(9));
    expectAgreement("the first paragraph joined to the next");
}

TEST_F(ContentFlowCursorTest, ReportsTheLocationOfItsContainer)
{
    addColumn(10, 10);
    auto& second = addColumn(10, 10);
    second.setLocation(PWLocation(PWPosition(30, 5), PWOrientation()));
    // The second paragraph has to open a container, so "two" goes to the second column although
    // the first has room for it. Item 5 is its w.
    const int32_t top = paraStyleIndex([](CSParaStyle& s) { s.layout.top_of_container = true; });
    setText(U"one\ntwo", {m_styleIndex, top});
    EXPECT_EQ(cursorAt(1).getLocation().position, PWPosition(0, 0));
    EXPECT_EQ(cursorAt(5).getLocation().position, PWPosition(30, 5));
    EXPECT_EQ(cursorAt(5).getLayoutHost(), &second);
}

/// Every container lies on page 12 of a body spread.
class PageTwelve : public PageContext_IF {
public:
    bool isOnMasterSpread(const LE_IF&) const override { return false; }
    int64_t pageNumberOf(const LE_IF&) const override { return 12; }
};

TEST_F(ContentFlowCursorTest, AClickFindsTheNearestBoundaryOfAnItem)
{
    const PageContextSeam::Scoped pages(std::make_shared<PageTwelve>());
    // A frame node holding two columns of 10 x 10 mm side by side, 5 mm apart.
    LEGroupHost frame;
    std::vector<LEColumnFlowContainer*> columns;
    for (double x : {0.0, 15.0}) {
        auto* column = new LEColumnFlowContainer(nullptr, m_flow.get(), PWPathDef(pw_test::rect(0, 0, 10, 10)),
                                                 pw_test::rect(0, 0, 10, 10), &frame);
        column->setLocation(PWLocation(PWPosition(x, 0), PWOrientation()));
        frame.appendChild(std::unique_ptr<LE_IF>(column));
        m_flow->flowContainers().push_back(column);
    }
    frame.setLocation(PWLocation(PWPosition(100, 100), PWOrientation()));
    const int32_t top = paraStyleIndex([](CSParaStyle& s) { s.layout.top_of_container = true; });
    setText(U"abcdef\nxyz", {m_styleIndex, top});
    // "ab", the page number "12", "cd" in the second column's first line.
    m_flow->insertItem(m_flow->iteratorAt(9), std::make_unique<PageNumberCSItem>(0, 0));
    ASSERT_EQ(lines(*m_flow->flowContainers()[1]), (std::vector<std::string>{"xy##z"}));
    const double y = 10.0 - 1.5; // on the first baseline

    // The nearest item edge decides: 15.2 is nearer 15, item 7, and 15.7 nearer 16, item 8. The
    // page number spans 17 to 19, and the edge between its digits, at 18, still means item 9, so
    // 18.3 gives 9 but 18.7 gives 10. At 12.0 the first column, 2 mm away, beats the second, 3 mm
    // away, and the click lands on the separator ending its line.
    struct Case {
        double x;
        long expected;
    };
    // Items are 1 mm wide from x = 15 in the frame: x, y, "1", "2", z.
    for (const Case& c : {Case{15.2, 7}, Case{15.7, 8}, Case{17.2, 9}, Case{17.7, 9}, Case{18.3, 9},
                          Case{18.7, 10}, Case{1.2, 1}, Case{12.0, 6}, Case{60.0, 11}}) {
        SCOPED_TRACE(c.x);
        FlowCursor cursor(m_flow.get(), frame, PWPosition(c.x, y));
        EXPECT_EQ(at(cursor), c.expected);
        EXPECT_FALSE(cursor.isInOvermatter());
    }
    LEGroupHost empty;
    FlowCursor nowhere(m_flow.get(), empty, PWPosition(1, 1));
    EXPECT_TRUE(nowhere.atEnd());
    EXPECT_TRUE(nowhere.isInOvermatter());

    // The frame and its columns end with this test while the flow belongs to the fixture, so its
    // list must let go of them first.
    m_flow->flowContainers().clear();
}

TEST_F(ContentFlowCursorTest, AClickOnAFrameShowingNoTextLandsInOvermatter)
{
    LEGroupHost frame;
    auto* column = new LEColumnFlowContainer(nullptr, m_flow.get(), PWPathDef(pw_test::rect(0, 0, 10, 1)),
                                             pw_test::rect(0, 0, 10, 1), &frame);
    frame.appendChild(std::unique_ptr<LE_IF>(column));
    m_flow->flowContainers().push_back(column);
    setText(U"too tall for the frame");
    ASSERT_EQ(column->baselineCount(), 0U);
    // The point lies inside the column's outline; the cursor goes to the end because the column
    // has no line at all, not because the click missed.
    FlowCursor cursor(m_flow.get(), frame, PWPosition(1, 0.5));
    EXPECT_TRUE(cursor.atEnd());
    EXPECT_TRUE(cursor.isInOvermatter());
    m_flow->flowContainers().clear();
}

} // namespace
} // namespace Q7_NS::test

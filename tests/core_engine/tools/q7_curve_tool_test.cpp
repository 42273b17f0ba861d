// The curve tool in an active context: nodes by clicks, a double click that commits one open
// or closed curve as a new graphic, the curve in progress when nothing can be committed, and
// the keys that remove nodes or abandon the curve.

#include "tool_context_fixture.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/tools/q7_curve_tool.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Q7_NS::test {
namespace {

// Starts each test with the curve tool active. Positions go through at(), which turns page
// coordinates into those the context expects.
class CurveToolTest : public ToolContextFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because use() works on the context and application it
        // provides.
        ToolContextFixture::SetUp();
        use(tool, kCurveToolId);
    }

    /// The outline of the newest graphic of the first spread.
    const PWPathDef& newestOutline()
    {
        // Walks to the last child of the first layer, where a committed curve is appended. The
        // reference returned belongs to that graphic, so it must not be used after an undo has
        // removed it.
        DE_IF* root = document.getBodyPages().getSpread(0).getWorkspace().getLayer(0).getDocumentRoot().asDE();
        auto it = root->getChildIterator();
        DE_IF* last = nullptr;
        for (; !it->isAtEnd(); it->next())
            last = it->current();
        EXPECT_NE(last, nullptr);
        EXPECT_NE(last->getOutline(), nullptr);
        return *last->getOutline();
    }

    CurveTool tool;
};

// Follows one curve through commit, undo and redo, then a second one through a third click that
// comes too late.
TEST_F(CurveToolTest, ADoubleClickAfterOneNodeCommitsOneOpenSegmentAndALateClickNothingMore)
{
    click(at(20, 20));
    move(at(60, 40));
    EXPECT_EQ(tool.state(), CurveTool::kDrawing);
    click(at(60, 40));
    // The double click lands on the node its first click has just set. It adds no segment of its
    // own, so the curve runs only from (20, 20) to (60, 40).
    click(at(60, 40), 2);
    ASSERT_EQ(graphicCount(), 1u);
    const PWPathDef& outline = newestOutline();
    ASSERT_EQ(outline.contours().size(), 1u);
    EXPECT_EQ(outline.contours().front().get()->curves().size(), 1u);
    EXPECT_FALSE(outline.contours().front().get()->isClosed());
    EXPECT_FALSE(tool.isDrawing());
    EXPECT_EQ(context->getToolId(), kPointerToolId) << "the pointer tool follows a commit without the tool lock";
    // One entry in the context's own history, which takes the graphic back and brings it again.
    ASSERT_EQ(document.getUndoCount(), 1u);
    const DocCMD_IF* undone = document.undo();
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->getName(), "SelectionCMD_AppendGraphics");
    EXPECT_EQ(graphicCount(), 0u);
    ASSERT_NE(document.redo(), nullptr);
    EXPECT_EQ(graphicCount(), 1u);

    // A triple click arrives after the double click committed. A context that hears the
    // commit's model change resets its tool; this one no longer hears its document, so nothing
    // resets the tool but the tool itself, which must not send the curve again.
    use(tool, kCurveToolId);
    document.detach(context.get());
    click(at(20, 20), 1, kModCapsLock);
    move(at(60, 40), kModCapsLock);
    click(at(60, 40), 1, kModCapsLock);
    click(at(60, 40), 2, kModCapsLock);
    // The redo brought the first graphic back, so this commit makes two graphics and two history
    // entries. The third click must leave both counts alone.
    ASSERT_EQ(graphicCount(), 2u);
    ASSERT_EQ(document.getUndoCount(), 2u);
    click(at(60, 40), 3, kModCapsLock);
    EXPECT_EQ(document.getUndoCount(), 2u) << "no second commit, shifted by the spread origin";
    EXPECT_EQ(graphicCount(), 2u);
}

TEST_F(CurveToolTest, ADoubleClickOnTheStartPointCommitsNothingAndKeepsTheCurve)
{
    click(at(30, 30));
    // Presses are sent without releases, all at the start point, so the curve never gains a second
    // distinct node.
    context->mouseDown(at(30, 30), 0, 1);
    context->mouseDown(at(30, 30), 0, 2);
    EXPECT_EQ(graphicCount(), 0u);
    EXPECT_TRUE(tool.isDrawing());
    EXPECT_TRUE(tool.curve().curves().empty()) << "equal successive nodes give no segment";
}

TEST_F(CurveToolTest, EndingNearTheStartClosesOnlyWithThreeNodesOrMore)
{
    // Distances from the start are given in multiples of the view scale, so nearness does not
    // depend on the zoom.
    const double u = view->getScale().x;
    struct Case {
        const char* name;
        // The last position is where the double click ends the curve; the ones before it are
        // clicked as nodes.
        std::vector<PWPosition> nodes;
        bool closed;
    };
    // The first two rows end half a unit from the start and differ only in their number of nodes.
    // The third has enough nodes but ends five units away, so it stays open.
    const Case cases[] = {
        {"three nodes and back to the start", {{20, 20}, {80, 20}, {50, 70}, {20 + 0.5 * u, 20}}, true},
        {"start and one more, near the start", {{20, 20}, {20 + 0.5 * u, 20}}, false},
        {"three nodes, far from the start", {{20, 20}, {80, 20}, {50, 70}, {20 + 5 * u, 20}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A commit hands over to the pointer tool, so each row has to activate the curve tool
        // again.
        use(tool, kCurveToolId);
        // Graphics from earlier rows stay in the document, so each row counts from where it began.
        const std::size_t before = graphicCount();
        for (std::size_t i = 0; i + 1 < c.nodes.size(); ++i) {
            move(at(c.nodes[i].x, c.nodes[i].y));
            click(at(c.nodes[i].x, c.nodes[i].y));
        }
        const PWPosition end = at(c.nodes.back().x, c.nodes.back().y);
        move(end);
        click(end);
        context->mouseDown(end, 0, 2);
        context->mouseUp(end, 0, 2);
        ASSERT_EQ(graphicCount(), before + 1);
        const PWContour_IF& contour = *newestOutline().contours().front().get();
        EXPECT_EQ(contour.isClosed(), c.closed);
        if (c.closed) {
            // The comparison is exact. The pointer stopped at 20 + 0.5 * u, so the last point must
            // have been moved onto the first node and not merely left close to it.
            EXPECT_EQ(contour.curves().back().get()->lastPoint(), contour.curves().front().get()->firstPoint())
                << "the last segment ends exactly at the first node";
        }
    }
}

TEST_F(CurveToolTest, BackspaceAndEscapeTakeNodesAwayAndReturnToTheStart)
{
    click(at(20, 20));
    move(at(40, 40));
    click(at(40, 40));
    move(at(60, 20));
    // Two clicks give two nodes; the third is the one that follows the pointer.
    ASSERT_EQ(tool.nodes().size(), 3u);
    context->deleteBackward();
    EXPECT_EQ(tool.nodes().size(), 2u);
    EXPECT_TRUE(tool.isDrawing());
    // Going from two nodes to one would leave a start without a curve, so this step empties the
    // tool.
    context->deleteBackward();
    EXPECT_FALSE(tool.isDrawing()) << "with two nodes left the curve is abandoned";
    EXPECT_EQ(tool.state(), CurveTool::kReady);

    click(at(20, 20));
    move(at(40, 40));
    EXPECT_EQ(tool.state(), CurveTool::kDrawing);
    context->cancelOperation();
    EXPECT_EQ(tool.state(), CurveTool::kReady);
    EXPECT_TRUE(tool.nodes().empty());
    // The list has to be non-empty before its front is read.
    ASSERT_FALSE(tool.keyActionList().empty());
    EXPECT_EQ(tool.keyActionList().front().m_Message, "set start node");
    EXPECT_EQ(graphicCount(), 0u);
}

TEST_F(CurveToolTest, CommandWithOptionDisablesEveryInformationEntry)
{
    click(at(20, 20));
    move(at(40, 40));
    ASSERT_EQ(tool.state(), CurveTool::kDrawing);
    EXPECT_EQ(tool.keyActionList().size(), 5u);
    context->flagsChanged(kModCommand | kModOption);
    for (const PWToolUserAction& entry : tool.keyActionList())
        EXPECT_FALSE(entry.m_Enabled) << entry.m_Message;
    // The new flags replace the earlier ones, so Command and Option count as released and the
    // entries become enabled again.
    context->flagsChanged(kModFunction);
    const std::vector<PWToolUserAction> entries = tool.keyActionList();
    // A fatal check, because the entries are read by index below.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_TRUE(entries[2].m_Active) << "the fn entry while fn is held";
    EXPECT_TRUE(entries[0].m_Enabled);
    // The two arrays run parallel to the entries: the first two are mouse actions without a key,
    // the last three keys without a mouse action.
    const char* const keys[] = {"", "", "fn", "esc", "Backspace"};
    const char* const mice[] = {"Click", "Double-click", "", "", ""};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].actionKey(), keys[i]) << entries[i].m_Message;
        EXPECT_EQ(entries[i].actionMouse(), mice[i]) << entries[i].m_Message;
    }
}

TEST_F(CurveToolTest, NearTheStartTheToolOffersToCloseAndDrawsEveryNode)
{
    const double u = view->getScale().x;
    for (const PWPosition& node : {PWPosition(20, 20), PWPosition(80, 20), PWPosition(50, 70)}) {
        move(at(node.x, node.y));
        click(at(node.x, node.y));
    }
    // One unit from the start, with three nodes already set, is close enough to close the shape.
    move(at(20 + u, 20));
    std::vector<PWBounds> regions;
    tool.buildOverlay(regions);
    EXPECT_TRUE(tool.nearStart());
    ASSERT_FALSE(regions.empty());
    // The overlay's regions include the spread's location, so it is added to the page position
    // before comparing.
    const PWPosition start = context->getSpreadLocation().position + PWPosition(20, 20);
    const PWBounds& area = regions.front();
    // The nodes reach from x = 20 to x = 80, which is start.x to start.x + 60. The area must go
    // more than 3.25 units beyond them on either side.
    EXPECT_LT(area.origin.x, start.x - 3.25 * u) << "the nodes' area, grown";
    EXPECT_GT(area.origin.x + area.extents.width, start.x + 60 + 3.25 * u);
    // The move is repeated because the state is read only after buildOverlay() has worked out the
    // nearness; the same pattern returns at the end of the test.
    move(at(20 + u, 20));
    EXPECT_EQ(tool.state(), CurveTool::kNearStart);
    ASSERT_EQ(tool.keyActionList().size(), 4u);
    EXPECT_EQ(tool.keyActionList()[1].m_Message, "add final node and close shape");

    // Only what buildFeedback() draws is to be counted, not earlier drawing.
    canvas->resetCounts();
    tool.buildFeedback();
    // The expected number follows nodes(), which includes the node under the pointer: four nodes
    // would mean five regions.
    EXPECT_EQ(canvas->count("portray region"), static_cast<int>(tool.nodes().size()) + 1)
        << "one disc per node and the box of the hint label";
    EXPECT_EQ(canvas->count("portray contour"), 1) << "the curve";

    move(at(150, 150));
    tool.buildOverlay(regions);
    EXPECT_FALSE(tool.nearStart());
    move(at(150, 150));
    EXPECT_EQ(tool.state(), CurveTool::kDrawing);
}

} // namespace
} // namespace Q7_NS::test

// The flow link tool in an active context over three text frames: the first two linked into
// one flow, the third in a flow of its own. Linking, unlinking, refusing an earlier frame of
// the source's flow, and handing command clicks to the text tool.

#include "tool_context_fixture.h"

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/portrayal/q7_le_graphic.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_container_if.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/tools/q7_flow_link_tool.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>


namespace Q7_NS::test {
namespace {

/// Records the presses it is handed.
class RecordingTextTool : public IdleTool {
public:
    const char* toolName() const override { return "Text Tool"; }
    // Keeps just the click count, which is what shows whether a double click was passed on as a
    // single one.
    void mouseDown(const PWPosition&, uint64_t, int clicks) override { presses.push_back(clicks); }
    std::vector<int> presses;
};

// Sets up three frames and makes the flow link tool active. Frames 0 and 1 share a flow in that
// order; frame 2 is alone in the second.
class FlowLinkToolTest : public ToolContextFixture {
protected:
    void SetUp() override
    {
        ToolContextFixture::SetUp();
        PageManager& body = document.getBodyPages();
        Flow& first = body.getFlowManager().createFlow();
        Flow& second = body.getFlowManager().createFlow();
        // A braced list is evaluated from left to right, so frame 0 joins the first flow before
        // frame 1. The tests on earlier and later frames rely on this order.
        frames = {addFrame(20, 200, first), addFrame(120, 200, first), addFrame(20, 80, second)};
        // Registered under the text tool's id, so that a switch to that tool reaches the recorder.
        app.tools[kTextToolId] = &text;
        use(tool, kFlowLinkToolId);
    }

    LayoutContainer_IF* addFrame(double x, double y, Flow& flow)
    {
        auto frame = makeDefaultTextDE();
        frame->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
        frame->setShape(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 60, 30)), false));
        frame->update();
        // The container is fetched before the element is moved into the layer. The move passes on
        // ownership but leaves the object where it is, so the pointer stays good while the layer
        // keeps the frame.
        LayoutContainer_IF* container = frame->getBoundedLayoutContainer();
        container->appendToFlow(flow, document.getBodyPages().getFlowManager());
        document.getBodyPages().getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(frame));
        return container;
    }
    /// The middle of frame i.
    PWPosition frame(int i)
    {
        // Each frame is 60 by 30, so its middle is its corner plus (30, 15): (20, 200) gives (50,
        // 215) and (20, 80) gives (50, 95). A change in SetUp() must be repeated here.
        const double xs[] = {50, 150, 50};
        const double ys[] = {215, 215, 95};
        return at(xs[i], ys[i]);
    }
    FlowLinkTool tool;
    RecordingTextTool text;
    // Non-owning pointers; the elements belong to the document's layer.
    std::vector<LayoutContainer_IF*> frames;
};

TEST_F(FlowLinkToolTest, AnEarlierFrameOfTheSourcesFlowIsRefused)
{
    // Frame 1 is the source because it has a frame before it in its flow; frame 0 as source would
    // have none to refuse.
    move(frame(1));
    EXPECT_EQ(tool.state(), FlowLinkTool::kChooseOverColumn) << "over a frame while choosing";
    click(frame(1));
    ASSERT_TRUE(tool.isLinking());
    move(frame(0));
    EXPECT_EQ(tool.state(), FlowLinkTool::kTargetEarlier);
    EXPECT_EQ(cursors.back(), MCID_NO_ENTRY_CURSOR);
    EXPECT_EQ(tool.mouseActionText(), "can't connect: destination is earlier in same flow");
    click(frame(0));
    EXPECT_TRUE(tool.isLinking()) << "nothing sent, the link goes on";
    EXPECT_EQ(document.getUndoCount(), 0u);
    move(frame(2));
    EXPECT_EQ(tool.state(), FlowLinkTool::kTargetOverColumn) << "a frame of another flow is a destination";
}

TEST_F(FlowLinkToolTest, ClickingASourceThenADestinationSendsOneLink)
{
    // Kept from before the link, so the test can tell that frame 2 moved into the source's flow
    // and not the other way round.
    Flow* flow = frames[0]->flow();
    click(frame(0));
    move(frame(2));
    click(frame(2));
    EXPECT_FALSE(tool.isLinking());
    EXPECT_EQ(frames[2]->flow(), flow);
    // Index 1 belonged to frame 1 before, so the new frame is inserted behind the source and not
    // added at the end.
    EXPECT_EQ(flow->indexOfLayoutContainer(frames[2]), 1) << "right after the source";
    ASSERT_EQ(document.getUndoCount(), 1u);
    EXPECT_EQ(lastCommand(), "SelectionCMD_LinkFlowContainers");
    EXPECT_EQ(frames[2]->flow(), flow) << "linked again by the redo";
}

TEST_F(FlowLinkToolTest, EmptySpaceCutsTheSourcesLinkOnlyWhenItHasOne)
{
    struct Case {
        int source;
        long unlinks;
        int hoverState;
    };
    // Frame 0 has frame 1 after it, so there is a link to cut and one command is sent. Frame 1 is
    // the last of its flow, so the click only ends the linking.
    const Case cases[] = {{0, 1, 9}, {1, 0, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::size_t history = document.getUndoCount();
        move(frame(c.source));
        click(frame(c.source));
        EXPECT_EQ(tool.state(), FlowLinkTool::kTargetSourceColumn) << "over the source itself";
        // This point lies right of frame 2 and below frame 1, outside all three frames.
        move(at(190, 20));
        EXPECT_EQ(tool.state(), c.hoverState);
        click(at(190, 20));
        EXPECT_FALSE(tool.isLinking());
        // The history grows from row to row, so the count is compared with the one taken at the
        // start of the row.
        ASSERT_EQ(document.getUndoCount(), history + static_cast<std::size_t>(c.unlinks));
        if (c.unlinks != 0) {
            EXPECT_EQ(lastCommand(), "SelectionCMD_UnlinkFlowContainer");
        }
    }
    EXPECT_NE(frames[1]->flow(), frames[0]->flow()) << "the first frame's link was cut";
}

TEST_F(FlowLinkToolTest, CommandClickAndDoubleClickGoToTheTextTool)
{
    click(frame(0), 1, kModCommand);
    EXPECT_EQ(context->getToolId(), kTextToolId);
    EXPECT_EQ(text.presses, std::vector<int>{1});

    // The command click left the text tool active, so the link tool is chosen again before the
    // double click.
    use(tool, kFlowLinkToolId);
    context->mouseDown(frame(2), 0, 2);
    EXPECT_EQ(context->getToolId(), kTextToolId);
    EXPECT_EQ(text.presses, (std::vector<int>{1, 1})) << "handed over as a single click";
}

TEST_F(FlowLinkToolTest, EscapeResetsAndTheListsFollowTheState)
{
    move(frame(0));
    ASSERT_EQ(tool.state(), FlowLinkTool::kChooseOverColumn);
    std::vector<PWToolUserAction> entries = tool.keyActionList();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].m_Message, "edit column text");
    EXPECT_EQ(entries[2].m_Message, "go to Text Tool");
    click(frame(0));
    // Escape comes while a source is chosen, so it has a started link to drop.
    context->cancelOperation();
    EXPECT_FALSE(tool.isLinking());
    EXPECT_EQ(tool.state(), FlowLinkTool::kIdle);
}

TEST_F(FlowLinkToolTest, AShapeWithoutTextTakesTheLinkAndItsColumnsJoinTheFlow)
{
    // The box fills the free place right of frame 2, from (120, 80) to (180, 110), and its middle
    // (150, 95) is the point clicked below.
    auto shape = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(120, 80, 60, 30)), false));
    LayoutContainer_IF* target = shape->getBoundedLayoutContainer();
    WorkspaceLayer& layer = document.getBodyPages().getSpread(0).getWorkspace().getLayer(0);
    layer.appendGraphic(std::move(shape));
    // The newest graphic is the last child of the layout root. The cast is to a reference, so a
    // node of another type would end the test with an exception.
    auto& node = dynamic_cast<LEGraphic&>(*layer.getLayoutRoot().getLastChild());
    ASSERT_NE(node.textFrameNode(), nullptr);
    EXPECT_EQ(node.textFrameNode()->getChildCount(), 0u);

    Flow* flow = frames[0]->flow();
    move(frame(0));
    click(frame(0));
    move(at(150, 95));
    EXPECT_EQ(tool.state(), FlowLinkTool::kTargetOverColumn) << "the shape's frame is a target";
    click(at(150, 95));
    ASSERT_EQ(target->flow(), flow);
    // The text frame node is asked for again after the link instead of being kept from before.
    LELayoutContainer_IF* linked = node.textFrameNode();
    ASSERT_NE(linked, nullptr);
    std::list<LEFlowContainer_IF*> columns;
    linked->collectFlowContainers(columns);
    ASSERT_FALSE(columns.empty());
    // The layout is reset before the flow's containers are searched, so the columns must still be
    // known to the flow afterwards.
    flow->resetLayout();
    for (LEFlowContainer_IF* column : columns)
        EXPECT_NE(std::find(flow->flowContainers().begin(), flow->flowContainers().end(), column),
                  flow->flowContainers().end());

    document.undo();
    EXPECT_FALSE(target->hasFlow());
    ASSERT_NE(node.textFrameNode(), nullptr);
    EXPECT_EQ(node.textFrameNode()->getChildCount(), 0u);
    // The list still holds the columns from before the undo and is emptied, so that whatever it
    // contains next comes from the new call.
    columns.clear();
    node.textFrameNode()->collectFlowContainers(columns);
    EXPECT_TRUE(columns.empty());
}

} // namespace
} // namespace Q7_NS::test

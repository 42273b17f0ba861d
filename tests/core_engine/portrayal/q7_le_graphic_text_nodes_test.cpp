/*
 * Checks the text side of a graphic's node: its frame and path children, the flow they serve,
 * wrapping around runarounds, and the markers put around a selection. A flow looks up the node
 * that stands for a container and lists the flow containers to be filled. Nodes leave both when
 * they are replaced or destroyed, and resetLayout() gathers the list again from the nodes that
 * exist. The tests therefore start the flows first, then create the node, and call resetLayout()
 * before counting containers.
 */
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_element_layout_factory.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/portrayal/q7_le_graphic.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/text/q7_column_flow_container.h"
#include "core_engine/text/q7_path_flow_container.h"
#include "core_engine/text/q7_flow_io_markers.h"
#include "core_engine/text/q7_le_bounded_lc.h"
#include "core_engine/text/q7_le_path_lc.h"
#include "portrayal_fixture.h"
#include "support/fake_graphic_node.h"
#include "support/layout_fakes.h"
#include "support/flow_container_text_layout.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

// The box is 40 wide and 30 high with its origin at (0, 0); the hit point and the runaround
// positions used below are chosen against it.
std::unique_ptr<DEGraphic> frameElement()
{
    return makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 40, 30)), false));
}

class GraphicTextNodesTest : public pw_test::ElementNodesTest {
protected:
    // Gives null when the slot holds another type, so callers either check the result or rely on a
    // frame being there.
    static LEBoundedLC* frameOf(LEGraphic& node)
    {
        return dynamic_cast<LEBoundedLC*>(node.childAt(LEGraphic::kTextFrameSlot));
    }

    pw_test::FlowContainerTextLayout m_layout;
    // The fixture owns the manager, so it outlives the elements that a test body creates and
    // starts flows for.
    FlowManager m_flows;
};

TEST_F(GraphicTextNodesTest, TheFrameNodeFollowsTheFrameAndLeavesTheFlowClean)
{
    auto element = frameElement();
    BoundedLayoutContainer& frame = *element->getBoundedLayoutContainer();
    // The columns are set before the node is created, so the first frame node is built with two of
    // them.
    frame.setNoColumns(2);
    frame.startNewFlow(m_flows);
    Flow& flow = *frame.flow();
    // The path joins the frame's own flow, so one flow serves both children of the graphic.
    element->getPathLayoutContainer()->appendToFlow(flow, m_flows);
    std::unique_ptr<LE_IF> created = element->createLE();
    auto& node = dynamic_cast<LEGraphic&>(*created);

    LEBoundedLC* frameNode = frameOf(node);
    ASSERT_NE(frameNode, nullptr);
    EXPECT_EQ(node.textFrameNode(), frameNode);
    EXPECT_EQ(frameNode->columns().size(), 2u);
    EXPECT_TRUE(frameNode->columnsBox().valid) << "the graphic's node refreshes a new frame node";
    auto* pathNode = dynamic_cast<LEPathLC*>(node.childAt(LEGraphic::kTextPathSlot));
    ASSERT_NE(pathNode, nullptr);
    EXPECT_EQ(node.textPathNode(), pathNode);
    EXPECT_EQ(flow.getFlowContainer(&frame), frameNode);
    // The reset collects the containers of both nodes: two columns from the frame and one from the
    // path, three in all.
    flow.resetLayout();
    EXPECT_EQ(flow.flowContainers().size(), 3u);

    // New settings give a new frame node; the old one's columns leave the flow with it.
    frame.setNoColumns(3);
    element->boundedLCSettingsChanged();
    // The pointer in frameNode is stale after the settings change, so the node is fetched again
    // from its slot.
    LEBoundedLC* rebuilt = frameOf(node);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(flow.getFlowContainer(&frame), rebuilt);
    // Right after the change only the path's container is listed. The three new columns come in
    // with the next resetLayout(), which makes 3 + 1 = 4.
    EXPECT_EQ(flow.flowContainers(), std::vector<LEFlowContainer_IF*>{pathNode->pathContainer()});
    flow.resetLayout();
    EXPECT_EQ(flow.flowContainers().size(), 4u);

    // A clone shows no text and takes nothing from the flow.
    std::unique_ptr<LE_IF> copy;
    ASSERT_NO_THROW(copy = node.clone());
    LELayoutContainer_IF* copiedFrame = dynamic_cast<LEGraphic&>(*copy).textFrameNode();
    ASSERT_NE(copiedFrame, nullptr);
    EXPECT_EQ(copiedFrame->graphic(), element.get());
    // The list starts with a null entry, so an empty result shows that collecting clears what was
    // there and does not merely add nothing.
    std::list<LEFlowContainer_IF*> copiedColumns{nullptr};
    copiedFrame->collectFlowContainers(copiedColumns);
    EXPECT_TRUE(copiedColumns.empty());
    EXPECT_EQ(flow.getFlowContainer(&frame), rebuilt);
    // Destroying the clone must not unregister the frame, because the flow's entry belongs to the
    // original's node. The four containers stay listed too.
    copy.reset();
    EXPECT_EQ(flow.getFlowContainer(&frame), rebuilt);
    EXPECT_EQ(flow.flowContainers().size(), 4u);

    // Once the graphic's node goes, the flow names none of its nodes or containers.
    created.reset();
    EXPECT_EQ(flow.getFlowContainer(&frame), nullptr);
    EXPECT_EQ(flow.getFlowContainer(element->getPathLayoutContainer()), nullptr);
    EXPECT_TRUE(flow.flowContainers().empty());
    // Both calls run on a flow whose nodes are gone. They must cope with having no containers and
    // must not bring old ones back.
    flow.resetLayout();
    flow.setOverflow(flow.end());
    EXPECT_TRUE(flow.flowContainers().empty());
}

TEST_F(GraphicTextNodesTest, TheFrameWrapsAroundTheRunaroundsAboveIt)
{
    pw_test::TrackedSpread spread;
    auto element = frameElement();
    element->getBoundedLayoutContainer()->startNewFlow(m_flows);
    auto* node = pw_test::appendOwned(spread.root, std::make_unique<LEGraphic>(*element));
    element->joinedHierarchy();
    // The fake graphic is added after the node and so lies above it, which is what makes its
    // runaround count for the frame.
    pw_test::FakeGraphicNode& above = spread.add("above");
    above.enableRunaround(10, 10, 10, 5, 0.0);
    // The scan makes the tracker list the new runaround before the node asks for its wrap regions.
    spread.tracker.rescan();
    auto* column = dynamic_cast<LEColumnFlowContainer*>(frameOf(*node)->columns().front());
    ASSERT_NE(column, nullptr);

    // The update returns true, marks the node as changed and wraps the column, all in one step.
    EXPECT_TRUE(node->updateWrapRegions());
    EXPECT_TRUE(node->wrapChanged());
    EXPECT_TRUE(column->isWrapped());

    // Applying the change clears the node's flag and also takes the wrap off the column, so the
    // next update starts from an unwrapped frame.
    node->applyWrapChange();
    EXPECT_FALSE(node->wrapChanged());
    EXPECT_FALSE(column->isWrapped());

    // A runaround that does not reach the frame leaves it unwrapped.
    above.moveRunaround(200, 200);
    // At (200, 200) the runaround is far from the 40 by 30 frame, so nothing is found and the
    // update returns false.
    EXPECT_FALSE(node->updateWrapRegions());
    EXPECT_FALSE(column->isWrapped());
    element->leavingHierarchy();
}

// Each case puts the frame, the path, both or neither into a flow and compares the outermost node
// returned. With both in flows the path's marker is on the outside. With neither, the controller
// must come back unwrapped.
TEST_F(GraphicTextNodesTest, SelectionsOfFramesAndPathsInFlowsGetPortMarkers)
{
    struct Case {
        const char* what;
        bool frameInFlow;
        bool pathInFlow;
        const char* outer;
    };
    for (const Case& c : {Case{"neither", false, false, "controller"},
                          Case{"frame", true, false, "LEBoundedFlowIOMarker"},
                          Case{"path", false, true, "LEPathFlowIOMarker"},
                          Case{"both", true, true, "LEPathFlowIOMarker"}}) {
        auto element = frameElement();
        if (c.frameInFlow)
            element->getBoundedLayoutContainer()->startNewFlow(m_flows);
        if (c.pathInFlow)
            element->getPathLayoutContainer()->startNewFlow(m_flows);
        auto controller = std::make_unique<pw_test::TargetLeaf>("controller", box(0, 0, 40, 30));
        // The address is taken before the controller is moved away, since it is the only way to
        // tell afterwards whether the same node was returned.
        LE_IF* original = controller.get();
        std::unique_ptr<LE_IF> node = addFlowIOMarkers(std::move(controller), *element);
        EXPECT_EQ(node->getDebugName(), c.outer) << c.what;
        EXPECT_EQ(node.get() == original, !c.frameInFlow && !c.pathInFlow) << c.what;
        double tolerance = 0.5;
        // The point (20, 15) is the centre of the controller's box. The hit must still get through
        // when markers are wrapped around it.
        EXPECT_TRUE(node->hit(view, PWPosition(20, 15), tolerance, nullptr, false)) << c.what;
    }
}

} // namespace
} // namespace Q7_NS::test

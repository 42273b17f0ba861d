// The graphic side of a window's selection: stacking order however graphics are added, the
// notifications the owner hears, the element lists and bounds the tools and commands read.

#include "selection_fixture.h"

#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/text/q7_flow_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <memory>
#include <vector>

namespace Q7_NS::test {
namespace {

using Nodes = std::vector<LE_IF*>;
using Log = std::vector<std::string>;

// The pairs go in out of order on purpose: 5 before 2, then 0 ahead of everything and 3 between
// two held graphics. A list that merely appended would fail both comparisons.
TEST_F(SelectionGraphicsTest, KeepsStackingOrderWhateverOrderGraphicsAreAddedIn)
{
    const Nodes nodes = addRectangles(6);
    m_selection.addGraphic(nodes[5], true);
    m_selection.addGraphic(nodes[2], true);
    m_selection.addGraphic(nodes[2], true);
    EXPECT_EQ(m_selection.getSelectedGraphics(), (Nodes{nodes[2], nodes[5]})) << "a graphic is held once";
    // The third entry comes from the repeated nodes[2]: the list did not change, yet the true flag
    // still produced a notice. An owner must therefore not take a notice as proof of a change.
    EXPECT_EQ(m_sink.log, (Log{"graphics", "graphics", "graphics"})) << "adding always tells the owner";

    m_selection.addGraphic(nodes[0], false);
    m_selection.addGraphic(nodes[3], false);
    EXPECT_EQ(m_selection.selectedGraphics(), (Nodes{nodes[0], nodes[2], nodes[3], nodes[5]}));
    EXPECT_EQ(m_sink.log.size(), 3u) << "silent additions stay silent";
}

TEST_F(SelectionGraphicsTest, GraphicsOfEqualStackingIndexKeepTheOrderTheyWereAddedIn)
{
    Document twoLayers(210.0, 297.0, 1, 2, false);
    Workspace& workspace = twoLayers.getBodyPages().getSpread(0).getWorkspace();
    const auto rectangle = [] {
        return makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 5, 5)), false));
    };
    // The place compared is the one inside a graphic's own layer. Here back and front are each
    // first in their layer, so they tie, while second follows back in layer 0.
    LE_IF* back = workspace.getLayer(0).appendGraphic(rectangle());
    LE_IF* front = workspace.getLayer(1).appendGraphic(rectangle());
    LE_IF* second = workspace.getLayer(0).appendGraphic(rectangle());
    // Because front is added before back, it wins the tie even though the result ignores which
    // layer lies on top. The graphic second is added before back too, but its higher place still
    // sorts it last.
    m_selection.addGraphic(front, false);
    m_selection.addGraphic(second, false);
    m_selection.addGraphic(back, false);
    EXPECT_EQ(m_selection.selectedGraphics(), (Nodes{front, back, second}));
}

TEST_F(SelectionGraphicsTest, SelectingAWholeLayerSilentlyKeepsItsOrderAndFollowsGraphicsAddedMeanwhile)
{
    const Nodes nodes = addRectangles(40);
    m_selection.clearGraphicSelection(false);
    // Adding from the last to the first makes each new graphic belong ahead of all those already
    // held, the opposite of plain appending.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        m_selection.addGraphic(*it, false);
    EXPECT_EQ(m_selection.selectedGraphics(), nodes);
    EXPECT_TRUE(m_sink.log.empty());

    // A graphic put at the back of the layer between two silent additions shifts the others.
    m_selection.clearGraphicSelection(false);
    m_selection.addGraphic(nodes[10], false);
    LE_IF* added = addRectangle(box(0, 0, 1, 1));
    // Once added is at the back, nodes[0] moves from place 0 to 1 and nodes[10] from 10 to 11.
    // Places read before the move no longer hold for the additions that follow.
    CompositeUtils::sendChildToBack(*added);
    m_selection.addGraphic(added, false);
    m_selection.addGraphic(nodes[0], false);
    EXPECT_EQ(m_selection.selectedGraphics(), (Nodes{added, nodes[0], nodes[10]}));
}

TEST_F(SelectionGraphicsTest, AGraphicRestackedSinceItWasSelectedTakesItsNewPlaceAtTheNextAddition)
{
    const Nodes nodes = addRectangles(3);
    m_selection.addGraphic(nodes[0], false);
    m_selection.addGraphic(nodes[2], true);
    // The stacking is now nodes[2], nodes[0], nodes[1]. The two graphics already selected have
    // swapped, so the next addition has to reorder what it holds and not only find a slot for
    // nodes[1].
    CompositeUtils::sendChildToBack(*nodes[2]);
    m_selection.addGraphic(nodes[1], true);
    EXPECT_EQ(m_selection.selectedGraphics(), (Nodes{nodes[2], nodes[0], nodes[1]}));
}

TEST_F(SelectionGraphicsTest, AGraphicTakenOutOfTheTreeSinceItWasSelectedDoesNotStopTheNextAddition)
{
    const Nodes nodes = addRectangles(2);
    LEGroupHost other;
    // This group is a parent of its own, outside the layer, so its child can be detached without
    // disturbing the rectangles.
    other.appendChild(std::make_unique<LEGroupHost>());
    LE_IF* leaving = other.getFirstChild();
    m_selection.addGraphic(leaving, true);
    m_selection.addGraphic(nodes[1], true);
    ASSERT_TRUE(other.detachChild(leaving));
    // Detaching leaves the node without an owner in the tree, so the test takes it over and
    // deletes it at the end of the scope.
    const std::unique_ptr<LE_IF> owned(leaving);
    m_selection.addGraphic(nodes[0], true);
    // A graphic without a parent has no stacking place left to compare; it stays selected and
    // sorts behind those that have one.
    EXPECT_EQ(m_selection.selectedGraphics(), (Nodes{nodes[0], nodes[1], leaving}));
    // The selection is a fixture member and outlives this scope, so it has to let go of the
    // pointer before owned deletes the node.
    m_selection.removeGraphic(leaving, false);
}

TEST_F(SelectionGraphicsTest, AGraphicWithoutAParentIsRefusedAndChangesNothing)
{
    const Nodes nodes = addRectangles(2);
    m_selection.addGraphic(nodes[1], false);
    LEGroupHost loose;
    try {
        // The call asks for a notice, so the empty log checked below shows that the refusal comes
        // before the owner is told anything.
        m_selection.addGraphic(&loose, true);
        FAIL() << "no exception";
    } catch (const Q7ProgramError& error) {
        // Only a fragment of the message is matched, so text around it may change without breaking
        // the test.
        EXPECT_NE(std::string(error.what()).find("Child has no parent"), std::string::npos) << error.what();
    }
    EXPECT_EQ(m_selection.selectedGraphics(), Nodes{nodes[1]});
    EXPECT_TRUE(m_sink.log.empty());
}

TEST_F(SelectionGraphicsTest, TellsItsOwnerOnlyWhatChangedGraphicsFirst)
{
    const Nodes nodes = addRectangles(2);
    m_selection.clearSelection(true);
    m_selection.clearGraphicSelection(true);
    m_selection.clearTextSelection(true);
    EXPECT_TRUE(m_sink.log.empty()) << "clearing nothing is no change";

    m_selection.removeGraphic(nodes[0], true);
    EXPECT_EQ(m_sink.log, Log{"graphics"}) << "removing asks for a notice even when nothing was selected";

    Flow flow(1);
    m_selection.addGraphic(nodes[0], false);
    m_selection.addGraphic(nodes[1], false);
    // The selection now holds a cursor into a local flow. The clearSelection call below drops it
    // before the flow goes out of scope.
    m_selection.setTextSelection(FlowCursor(&flow), false);
    m_sink.log.clear();
    // This removal is silent, so both entries expected below come from the single clearSelection
    // call, graphics before text.
    m_selection.removeGraphic(nodes[0], false);
    EXPECT_EQ(m_selection.selectedGraphics(), Nodes{nodes[1]});
    m_selection.clearSelection(true);
    EXPECT_EQ(m_sink.log, (Log{"graphics", "text"}));
    EXPECT_EQ(m_selection.numSelectedGraphics(), 0u);
    EXPECT_EQ(m_selection.getTextSelection(), nullptr);
}

TEST_F(SelectionGraphicsTest, ElementsAndBoundsOfTheSelectedGraphics)
{
    // With nothing selected the bounds are marked invalid, so callers have to check valid before
    // reading origin or extents.
    EXPECT_FALSE(m_selection.getGraphicSelectionBounds().valid);
    EXPECT_FALSE(m_selection.getSelectionOutlineBounds().valid);

    LE_IF* square = addRectangle(box(0, 0, 10, 10), PWLocation(PWPosition(20, 30), PWOrientation(0)));
    // A 10 x 2 bar turned a quarter turn about its origin spans x -2..0, y 0..10 before placing.
    LE_IF* bar = addRectangle(box(0, 0, 10, 2), PWLocation(PWPosition(100, 0), PWOrientation(std::numbers::pi / 2)));
    m_selection.addGraphic(bar, false);
    m_selection.addGraphic(square, false);
    // The bar was selected first but the square was placed on the layer first, so the elements
    // come in stacking order.
    EXPECT_EQ(m_selection.getSelectedDENodes(), (std::vector<DE_IF*>{square->getDE(), bar->getDE()}));
    EXPECT_FALSE(m_selection.containsGroup());

    // The square covers x 20..30 and y 30..40, the placed bar x 98..100 and y 0..10. Their union
    // runs from 20 to 100 and from 0 to 40, hence 80 by 40.
    const PWBounds bounds = m_selection.getGraphicSelectionBounds();
    ASSERT_TRUE(bounds.valid);
    EXPECT_NEAR(bounds.origin.x, 20.0, 1e-9);
    EXPECT_NEAR(bounds.origin.y, 0.0, 1e-9);
    EXPECT_NEAR(bounds.extents.width, 80.0, 1e-9);
    EXPECT_NEAR(bounds.extents.height, 40.0, 1e-9);
    const PWBounds outline = m_selection.getSelectionOutlineBounds();
    ASSERT_TRUE(outline.valid);
    // The outline may reach further than the plain bounds but must not be narrower. Only the left
    // and right edges are compared, with a small tolerance for rounding.
    EXPECT_LE(outline.origin.x, bounds.origin.x + 1e-9);
    EXPECT_GE(outline.origin.x + outline.extents.width, bounds.origin.x + bounds.extents.width - 1e-9);

    auto group = std::make_unique<DEGrouper>();
    group->addMember(makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 5, 5)), false)));
    group->updateGroup();
    // The two rectangles stay selected, so one group among other graphics is enough for
    // containsGroup to report true.
    m_selection.addGraphic(layer().appendGraphic(std::move(group)), false);
    EXPECT_TRUE(m_selection.containsGroup());
}

} // namespace
} // namespace Q7_NS::test

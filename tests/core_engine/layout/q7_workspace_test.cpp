/*
 * Checks the layout tree that a workspace builds, from its root through the layer roots down to
 * the graphics, and the helpers that search or reorder such a tree. A graphic exists twice, as an
 * element in a layer's document root and as a twin in its layout root, and several tests check
 * that the two stay paired when added, relocated and destroyed. Changes recorded on a node climb
 * to the workspace root, which gathers them per node. Tests often hand a node to its parent as a
 * unique_ptr but keep a raw pointer, which stays usable while the parent holds the node.
 */
#include "core_engine/layout/q7_workspace.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "support/layout_fakes.h"
#include "support/persisted.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numbers>
#include <utility>

using namespace Q7_NS;
using pw_test::at;
using pw_test::rect;

namespace {

// Counts entries equal to the whole line, so a caller can tell "exactly once" from a missing or a
// doubled event, which a plain find could not.
long countOf(const std::vector<std::string>& log, const std::string& line)
{
    return std::count(log.begin(), log.end(), line);
}

TEST(Workspace, LayersHangUnderTheRootInLayerOrder)
{
    Workspace workspace(nullptr, nullptr, 3, pw_test::fakeLayerRoots());

    ASSERT_EQ(workspace.getLayerCount(), 3u);
    const LEWorkspaceRoot& root = workspace.getRoot();
    EXPECT_EQ(root.getDebugName(), "LEWorkspaceRoot[LEHostImpl]");
    ASSERT_EQ(root.getChildCount(), 3u);
    size_t index = 0;
    // Compares addresses, so the root's children must be the very objects the layers hand out, in
    // index order.
    for (auto it = root.getChildIteratorRO(); !it->isAtEnd(); it->next(), ++index)
        EXPECT_EQ(it->current(), &workspace.getLayer(index).getLayoutRoot()) << "layer " << index;
    // Three layers have the indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(workspace.getLayer(3), Q7RangeError);
}

TEST(Workspace, AppendGraphicHangsBothTwinsThenTellsTheElement)
{
    std::vector<std::string> log;
    Workspace workspace(nullptr, nullptr, 1, pw_test::fakeLayerRoots());
    WorkspaceLayer& layer = workspace.getLayer(0);
    auto owned = std::make_unique<pw_test::FakeTwinElement>("a", log);
    // Taken before the move below empties the unique_ptr; the element itself lives on in the
    // layer's document root.
    auto* element = owned.get();

    LE_IF* twin = layer.appendGraphic(std::move(owned));

    // The twin must exist and hang in the tree before the element is told that it joined, so this
    // order is part of the contract.
    EXPECT_EQ(log, std::vector<std::string>({"createLE a", "joined a"}));
    EXPECT_EQ(twin->getParent(), &layer.getLayoutRoot());
    EXPECT_EQ(twin->getDE(), element->asDE());
    // The cast is made on a reference, so a layer root of another type throws bad_cast instead of
    // giving a null pointer.
    auto& documentRoot = dynamic_cast<pw_test::FakeLayerElementRoot&>(layer.getDocumentRoot());
    ASSERT_EQ(documentRoot.elements.size(), 1u);
    EXPECT_EQ(documentRoot.elements[0].get(), element);

    EXPECT_THROW(layer.appendGraphic(nullptr), Q7ProgramError);
}

TEST(Workspace, DestroyingItDeletesEveryGraphicOfEveryLayerOnceTwinsFirst)
{
    // Declared outside the block because the fakes still write to it while the workspace is being
    // destroyed, and it is read after that.
    std::vector<std::string> log;
    {
        // Layer 1 stays empty, so the teardown also passes a layer without graphics between two
        // filled ones.
        Workspace workspace(nullptr, nullptr, 3, pw_test::fakeLayerRoots());
        workspace.getLayer(0).appendGraphic(std::make_unique<pw_test::FakeTwinElement>("a", log));
        workspace.getLayer(2).appendGraphic(std::make_unique<pw_test::FakeTwinElement>("b", log));
        workspace.getLayer(2).appendGraphic(std::make_unique<pw_test::FakeTwinElement>("c", log));
        // Drops the lines logged while appending, which leaves just those of the destruction.
        log.clear();
    }
    for (const char* name : {"a", "b", "c"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(countOf(log, std::string("delete twin ") + name), 1);
        EXPECT_EQ(countOf(log, std::string("delete element ") + name), 1);
    }
    const auto twinOfB = std::find(log.begin(), log.end(), "delete twin b");
    const auto elementOfB = std::find(log.begin(), log.end(), "delete element b");
    // This comparison relies on the counts checked above: if the element's line were missing, find
    // would return end() and the comparison would still hold.
    EXPECT_LT(twinOfB, elementOfB);
}

TEST(Workspace, LayerWritesItsElementsInOrder)
{
    std::vector<std::string> log;
    Workspace workspace(nullptr, nullptr, 2, pw_test::fakeLayerRoots());
    workspace.getLayer(1).appendGraphic(std::make_unique<pw_test::FakeTwinElement>("a", log));
    workspace.getLayer(1).appendGraphic(std::make_unique<pw_test::FakeTwinElement>("b", log));

    EXPECT_EQ(pw_test::persisted(workspace.getLayer(1)),
              "<Layer>\n<Fake name=\"a\" />\n<Fake name=\"b\" />\n</Layer>\n");
    // A layer without elements still writes its opening and closing tag.
    EXPECT_EQ(pw_test::persisted(workspace.getLayer(0)), "<Layer>\n</Layer>\n");
}

TEST(Workspace, PortrayDrawsTheLayersInOrderWithCulling)
{
    Workspace workspace(nullptr, nullptr, 2, pw_test::fakeLayerRoots());
    // Layer 1 is filled before layer 0, so the expected drawing order can come from the layer
    // index and not from the order of insertion.
    workspace.getLayer(1).getLayoutRoot().appendChild(pw_test::boxLeaf(rect(0, 0, 5, 5), at(30, 0)));
    workspace.getLayer(0).getLayoutRoot().appendChild(pw_test::boxLeaf(rect(0, 0, 5, 5), at(10, 0)));
    // This box spans x from 500 to 505, while the visible area below ends at 100, so culling has
    // to drop it.
    workspace.getLayer(0).getLayoutRoot().appendChild(pw_test::boxLeaf(rect(0, 0, 5, 5), at(500, 0)));
    pw_test::RecordingView view;
    view.setVisibleArea(rect(0, 0, 100, 100));

    workspace.portray(view, PWLocation(), PortrayContext(), /*cull=*/true);

    // One x per recorded transform, in drawing order: workspace root 0, layer 0 at 0, its near box
    // at 10, layer 1 at 0, its box at 30. A culled node must not leave a transform behind either.
    std::vector<double> drawnAt;
    for (const PWLocation& placement : view.transforms())
        drawnAt.push_back(placement.position.x);
    // The root and both layer roots sit at the origin; the far graphic is culled.
    EXPECT_EQ(drawnAt, std::vector<double>({0, 0, 10, 0, 30}));
}

TEST(LEWorkspaceRoot, BoundsAndHitAreNotSupported)
{
    LEWorkspaceRoot root(nullptr, nullptr);
    pw_test::RecordingView view;
    double tolerance = 0.0;
    struct Case {
        const char* operation;
        std::function<void()> call;
    };
    // The text of a case is both the trace label and the exact method name the exception must
    // carry, including the "(view)" of the third one.
    const Case cases[] = {
        {"getBounds()", [&] { root.getBounds(); }},
        {"getStyledBounds()", [&] { root.getStyledBounds(); }},
        {"getRenderBounds(view)", [&] { root.getRenderBounds(view); }},
        {"hit()", [&] { root.hit(view, PWPosition(), tolerance, nullptr, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        try {
            c.call();
            // Reached when the call returns normally. An exception of another type is not caught
            // here and fails the test through the framework.
            ADD_FAILURE() << "no exception";
        } catch (const Q7NotImplementedError& e) {
            EXPECT_EQ(e.className(), "LEWorkspaceRoot");
            EXPECT_EQ(e.methodName(), c.operation);
            EXPECT_EQ(e.furtherInfo(), "not supported");
        }
    }
}

TEST(LEWorkspaceRoot, RecordsChangesPerNodeInSpreadCoordinates)
{
    Workspace workspace(nullptr, nullptr, 1, pw_test::fakeLayerRoots());
    LEGroupHost& layer = workspace.getLayer(0).getLayoutRoot();
    // Moves the layer away from the origin, so an area that was not converted through both parent
    // steps would show up in the result.
    layer.setLocation(at(100, 0));
    LE_IF* moved = pw_test::appendOwned(layer, pw_test::boxLeaf(rect(0, 0, 10, 10), at(5, 5)));

    const PWBounds first = rect(0, 0, 1, 1);
    const PWBounds second = rect(8, 8, 2, 2);
    // Both areas are in the node's own coordinates. Their union runs from (0, 0) to (10, 10); the
    // node's offset (5, 5) and the layer's (100, 0) shift its origin to (105, 5).
    moved->recordChange(moved, &first);
    moved->recordChange(moved, &second);

    const LEWorkspaceRoot::ChangeBounds& changes = workspace.getRoot().getChangeBounds();
    // Two changes of one node share one entry, because the map is keyed by the node and the areas
    // are united.
    ASSERT_EQ(changes.size(), 1u);
    const PWBounds& recorded = changes.at(moved);
    EXPECT_EQ(recorded.origin, PWPosition(105, 5));
    EXPECT_DOUBLE_EQ(recorded.extents.width, 10.0);
    EXPECT_DOUBLE_EQ(recorded.extents.height, 10.0);

    workspace.getRoot().clearChangeBounds();
    EXPECT_TRUE(workspace.getRoot().getChangeBounds().empty());
}

TEST(LEWorkspaceRoot, ChangeWithoutAreaRecordsTheRotatedStyledBounds)
{
    Workspace workspace(nullptr, nullptr, 1, pw_test::fakeLayerRoots());
    // Kept as a raw pointer because the node is placed before it is appended and later serves as
    // the key to its own change.
    auto* node = new pw_test::BoxLeaf(pw_test::BoxImpl(rect(0, 0, 10, 4), /*styledMargin=*/1.0));
    node->setLocation(at(20, 0, std::numbers::pi / 2));
    workspace.getLayer(0).getLayoutRoot().appendChild(std::unique_ptr<LE_IF>(node));

    // A null area stands for the node's whole styled bounds. A quarter turn takes (x, y) to (-y,
    // x): y from -1 to 5 becomes x from -5 to 1, and the offset of 20 makes that 15 to 21.
    node->recordChange(node, nullptr);

    // Styled bounds (-1, -1) 12 × 6 turned a quarter: x from 15 to 21, y from -1 to 11.
    const PWBounds& recorded = workspace.getRoot().getChangeBounds().at(node);
    // Compared with a tolerance because the cosine of the rounded pi / 2 is not exactly zero.
    EXPECT_NEAR(recorded.origin.x, 15.0, 1e-9);
    EXPECT_NEAR(recorded.origin.y, -1.0, 1e-9);
    EXPECT_NEAR(recorded.extents.width, 6.0, 1e-9);
    EXPECT_NEAR(recorded.extents.height, 12.0, 1e-9);
}

TEST(LEWorkspaceRoot, LookupLeadsFromAnyNodeToItsSpreadAndTracker)
{
    // Just the addresses of these two ints matter: they serve as distinct identities that the
    // lookups must hand back unchanged.
    int spread = 0;
    int tracker = 0;
    Workspace workspace(pw_test::token<Spread>(&spread), pw_test::token<RunaroundTracker>(&tracker), 1,
                        pw_test::fakeLayerRoots());
    auto* group = new LEGroupHost();
    workspace.getLayer(0).getLayoutRoot().appendChild(std::unique_ptr<LE_IF>(group));
    auto* leaf = new LELeafHost();
    group->appendChild(std::unique_ptr<LE_IF>(leaf));

    // The search climbs from the leaf through the group and the layer root until a node supports
    // the workspace lookup.
    EXPECT_EQ(findAncestorSupporting(leaf, kWorkspaceLookupInterface), &workspace.getRoot());
    EXPECT_EQ(runaroundTrackerOf(leaf), pw_test::token<RunaroundTracker>(&tracker));
    EXPECT_EQ(workspace.getSpread(), pw_test::token<Spread>(&spread));
    // A group with no parent has no workspace above it, and the tracker lookup answers that with
    // null instead of throwing.
    LEGroupHost loose;
    EXPECT_EQ(runaroundTrackerOf(&loose), nullptr);
    // No node on the path from leaf to root offers the graphic interface, so the climb ends with
    // null.
    EXPECT_EQ(findEnclosingGraphic(leaf), nullptr);
}

/// A node that offers the graphic interface id, as graphic nodes will.
class GraphicLike : public LEHost<LENullImpl, LE_IF, CompositeNodeImpl> {
public:
    // Replaces the inherited answer altogether: any other interface id gets false from this node.
    bool supports(int id) const override { return id == kLEGraphicInterface; }
};

// Traces layer, outer, inner, leaf. From the leaf the search stops at inner and not at the farther
// outer; starting at inner it returns inner itself. From the layer it finds nothing, since it
// climbs and does not look down at children.
TEST(LEWorkspaceRoot, EnclosingGraphicIsTheNodeItselfOrItsNearestGraphicAncestor)
{
    LEGroupHost layer;
    auto* outer = new GraphicLike();
    auto* inner = new GraphicLike();
    auto* leaf = new LELeafHost();
    layer.appendChild(std::unique_ptr<LE_IF>(outer));
    outer->appendChild(std::unique_ptr<LE_IF>(inner));
    inner->appendChild(std::unique_ptr<LE_IF>(leaf));

    EXPECT_EQ(findEnclosingGraphic(leaf), inner);
    EXPECT_EQ(findEnclosingGraphic(inner), inner);
    EXPECT_EQ(findEnclosingGraphic(&layer), nullptr);
}

TEST(LEWorkspaceRoot, CloneKeepsSpreadTrackerAndChangesAndCopiesChildren)
{
    int spread = 0;
    LEWorkspaceRoot root(pw_test::token<Spread>(&spread), nullptr);
    // Released and wrapped again below because the test needs the pointer after the root has taken
    // the node.
    auto* leaf = pw_test::boxLeaf(rect(0, 0, 1, 1)).release();
    root.appendChild(std::unique_ptr<LE_IF>(leaf));
    leaf->recordChange(leaf, nullptr);

    std::unique_ptr<LE_IF> copy = root.clone();
    auto& copiedRoot = dynamic_cast<LEWorkspaceRoot&>(*copy);
    EXPECT_EQ(copiedRoot.getSpread(), pw_test::token<Spread>(&spread));
    EXPECT_EQ(copiedRoot.getChildCount(), 1u);
    EXPECT_NE(copiedRoot.getFirstChild(), leaf);
    // The copied change map still has the original's leaf as its key, not the copied child. Those
    // keys point into the original tree, so they must not be followed once that tree is gone.
    EXPECT_EQ(copiedRoot.getChangeBounds().count(leaf), 1u);
}

TEST(LERoot, IsATwinWhoseLocationIsItsElements)
{
    std::vector<std::string> log;
    // Declared before the parent so that it is destroyed after it: the twin refers to this element
    // for its location as long as it lives.
    pw_test::FakeTwinElement element("root", log);
    LEGroupHost parent;
    auto* root = new LERoot(element);
    parent.appendChild(std::unique_ptr<LE_IF>(root));
    root->appendChild(pw_test::boxLeaf(rect(0, 0, 2, 2)));

    EXPECT_EQ(root->getDebugName(), "LERoot");
    EXPECT_TRUE(root->hasDE());
    EXPECT_EQ(root->getDE(), element.asDE());
    EXPECT_EQ(root->getDEOwner(), root);

    // Location is shared in both directions. Setting it on the twin changes the element, and
    // setting it on the element below is seen through the twin, so neither may cache a value of
    // its own.
    root->setLocation(at(7, 8));
    EXPECT_EQ(element.getLocation().position, PWPosition(7, 8));
    // The box inside the root starts at (0, 0), so the parent's bounds begin exactly where the
    // root was moved.
    EXPECT_EQ(parent.getBounds().origin, PWPosition(7, 8));
    element.setLocation(at(1, 2));
    EXPECT_EQ(root->getLocation().position, PWPosition(1, 2));

    // The copy gets its own children but stays tied to the same element, and it starts outside any
    // tree.
    std::unique_ptr<LE_IF> copy = root->clone();
    EXPECT_EQ(copy->getDE(), element.asDE());
    EXPECT_EQ(copy->getChildCount(), 1u);
    EXPECT_FALSE(copy->hasParent());
}

TEST(CompositeUtils, ChildIndexCountsTheSiblingsBefore)
{
    LEGroupHost parent;
    auto* a = new LELeafHost();
    auto* b = new LELeafHost();
    parent.appendChild(std::unique_ptr<LE_IF>(a));
    parent.appendChild(std::unique_ptr<LE_IF>(b));
    EXPECT_EQ(CompositeUtils::getChildIndex(*a), 0);
    EXPECT_EQ(CompositeUtils::getChildIndex(*b), 1);

    // Has a parent pointer without being in that parent's list. The count then passes both real
    // children and ends at 2, so an index equal to the child count means "not listed".
    LELeafHost unlisted;
    unlisted.setParent(&parent);
    EXPECT_EQ(CompositeUtils::getChildIndex(unlisted), 2) << "a node the parent does not list";
}

TEST(CompositeUtils, ReorderingMovesTheNodeToEitherEnd)
{
    LEGroupHost parent;
    LE_IF* nodes[3];
    for (LE_IF*& node : nodes) {
        node = new LELeafHost();
        parent.appendChild(std::unique_ptr<LE_IF>(node));
    }
    // Walks the child list anew on each call, so the checks see the real order after every move.
    // The front is the end of this list and the back its beginning.
    auto order = [&] {
        std::vector<LE_IF*> children;
        for (auto it = parent.getChildIteratorRO(); !it->isAtEnd(); it->next())
            children.push_back(it->current());
        return children;
    };

    CompositeUtils::bringChildToFront(*nodes[2]);
    EXPECT_EQ(order(), std::vector<LE_IF*>({nodes[0], nodes[1], nodes[2]})) << "last stays last";
    CompositeUtils::sendChildToBack(*nodes[0]);
    EXPECT_EQ(order(), std::vector<LE_IF*>({nodes[0], nodes[1], nodes[2]})) << "first stays first";

    // Traced from 0 1 2: bringing 0 to the front gives 1 2 0, then sending 2 to the back gives 2 1
    // 0.
    CompositeUtils::bringChildToFront(*nodes[0]);
    EXPECT_EQ(order(), std::vector<LE_IF*>({nodes[1], nodes[2], nodes[0]}));
    CompositeUtils::sendChildToBack(*nodes[2]);
    EXPECT_EQ(order(), std::vector<LE_IF*>({nodes[2], nodes[1], nodes[0]}));
    // Moving a node takes it through the list without losing its parent link.
    for (LE_IF* node : nodes)
        EXPECT_EQ(node->getParent(), &parent);
}

TEST(CompositeUtils, NodeWithoutParentIsAProgramError)
{
    LELeafHost orphan;
    struct Case {
        const char* operation;
        std::function<void()> call;
    };
    // As above, the case text is also the method name expected in the exception, while the class
    // name is that of the shared helper.
    const Case cases[] = {
        {"getChildIndex()", [&] { CompositeUtils::getChildIndex(orphan); }},
        {"bringChildToFront()", [&] { CompositeUtils::bringChildToFront(orphan); }},
        {"sendChildToBack()", [&] { CompositeUtils::sendChildToBack(orphan); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const Q7ProgramError& e) {
            EXPECT_EQ(e.className(), "CompositeUtils");
            EXPECT_EQ(e.methodName(), c.operation);
            EXPECT_EQ(e.furtherInfo(), "Child has no parent");
        }
    }
}

TEST(CompositeUtils, GraphicUnderIndexFollowsTheTwinLists)
{
    // Two lists in step, standing for a layer's element list and its layout list.
    LEGroupHost elements;
    LEGroupHost twins;
    std::vector<LE_IF*> elementNodes;
    std::vector<LE_IF*> twinNodes;
    for (int i = 0; i < 3; ++i) {
        elementNodes.push_back(new LELeafHost());
        elements.appendChild(std::unique_ptr<LE_IF>(elementNodes.back()));
        twinNodes.push_back(new LELeafHost());
        twins.appendChild(std::unique_ptr<LE_IF>(twinNodes.back()));
    }
    // The element's position in its own parent's list selects the node at the same position in the
    // other list: element 2 leads to twin 2.
    EXPECT_EQ(graphicUnderIndex(*elementNodes[2], twins), twinNodes[2]);
    EXPECT_EQ(graphicUnderIndex(*elementNodes[0], twins), twinNodes[0]);

    // Two twins are left, with indexes 0 and 1, so index 2 of the element has no counterpart and
    // yields null.
    twins.deleteChild(twinNodes[2]);
    EXPECT_EQ(graphicUnderIndex(*elementNodes[2], twins), nullptr) << "lists out of step";
}

} // namespace

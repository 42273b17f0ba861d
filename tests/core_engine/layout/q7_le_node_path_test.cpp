/*
 * Checks that LENodePath turns a node in a spread's workspace into a list of child indices and can
 * later find a node again from that list. A path is built for one spread index, given a node with
 * setNode, filled by record and read back by resolve, so a useful resolve needs an earlier record.
 * The tests reorder or delete graphics between those two calls, or break a precondition, and check
 * which exception comes out.
 */
#include "core_engine/layout/q7_le_node_path.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_workspace.h"
#include "support/layout_fakes.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Q7_NS;

namespace {

/// Two spreads; the second has two layers, the second layer holding graphics a, b, c.
class NodePathTest : public ::testing::Test {
protected:
    NodePathTest()
    {
        pageManager.addSpread(1);
        // Spread and layer indices count from 0, so this workspace is later reached as
        // getSpreadWorkspace(1), and getLayer(1) is its second layer.
        Workspace& workspace = pageManager.addSpread(2);
        for (const char* name : {"a", "b", "c"}) {
            auto element = std::make_unique<pw_test::FakeTwinElement>(name, log);
            graphics.push_back(workspace.getLayer(1).appendGraphic(std::move(element)));
        }
    }

    LEGroupHost& secondLayer() { return pageManager.getSpreadWorkspace(1).getLayer(1).getLayoutRoot(); }

    // Declared before pageManager so that it is destroyed after it: the elements handed to the
    // layers were given this log.
    std::vector<std::string> log;
    pw_test::FakePageManager pageManager;
    std::vector<LE_IF*> graphics;
};

TEST_F(NodePathTest, RecordAndResolveRoundTrip)
{
    LENodePath path(pageManager, 1);
    path.setNode(graphics[2]);
    path.record();
    // Layer 1, then child 2 (graphic c) inside it; the spread index is not part of the list.
    EXPECT_EQ(path.getPath(), std::deque<long>({1, 2}));
    EXPECT_EQ(path.getElement(), graphics[2]->getDE());

    LENodePath again(path);
    // With the node cleared, resolve has to work from the indices that came across with the copy.
    again.setNode(nullptr);
    again.resolve();
    EXPECT_EQ(again.getNode(), graphics[2]);
    EXPECT_EQ(again.getElement(), graphics[2]->getDE());
    EXPECT_EQ(again.getRoot(), &pageManager.getSpreadWorkspace(1).getRoot());
    EXPECT_EQ(again.getSpread(), pageManager.getSpreadWorkspace(1).getSpread());
}

TEST_F(NodePathTest, ResolvesToWhicheverNodeNowHoldsThePosition)
{
    LENodePath path(pageManager, 1);
    path.setNode(graphics[1]);
    path.record();

    CompositeUtils::bringChildToFront(*graphics[0]); // b, c, a
    path.resolve();
    // The recorded path is {1, 1}, a position and not the identity of b, and child 1 of the layer
    // is now c.
    EXPECT_EQ(path.getNode(), graphics[2]);
}

TEST_F(NodePathTest, EmptyPathFailsAsTheDequeRangeCheck)
{
    LENodePath path(pageManager, 1);
    try {
        path.resolve();
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        // EXPECT_STREQ compares the whole text, so the message may carry no index or size after
        // this.
        EXPECT_STREQ(e.what(), "deque::_M_range_check");
    }
}

TEST_F(NodePathTest, TreeThatHasShrunkIsARangeErrorNotAReadPastTheEnd)
{
    LENodePath path(pageManager, 1);
    path.setNode(graphics[2]);
    path.record();

    secondLayer().deleteChild(graphics[2]);
    secondLayer().deleteChild(graphics[1]);

    try {
        path.resolve();
        FAIL() << "no exception";
    } catch (const Q7RangeError& e) {
        EXPECT_EQ(e.className(), "LENodePath");
        // Only graphic a is left, so index 2 of the recorded path {1, 2} meets a child list of
        // size 1.
        EXPECT_EQ(e.furtherInfo(), "index out of range: 2, current size: 1");
    }
}

TEST_F(NodePathTest, PathThroughALeafIsARangeError)
{
    LENodePath path(pageManager, 1);
    path.setNode(graphics[0]);
    path.record();
    // Walked from a graphic, which has no children, the first step already finds none.
    EXPECT_THROW(path.nodeAt(*graphics[0], 0), Q7RangeError);
}

TEST_F(NodePathTest, SpreadIndexThatNamesNoSpreadIsTheSequencesRangeError)
{
    LENodePath path(pageManager, 2);
    path.setNode(graphics[0]);
    try {
        path.record();
        FAIL() << "no exception";
    } catch (const Q7RangeError& e) {
        // The fixture has spreads 0 and 1. Index 2 is accepted by the constructor and setNode, and
        // the error comes from the sequence being indexed, not from LENodePath.
        EXPECT_EQ(e.className(), "ArraySequence");
    }
    EXPECT_THROW(path.resolve(), Q7RangeError);
}

TEST_F(NodePathTest, RecordWithoutANodeIsAProgramError)
{
    LENodePath path(pageManager, 1);
    EXPECT_THROW(path.record(), Q7ProgramError);
}

} // namespace

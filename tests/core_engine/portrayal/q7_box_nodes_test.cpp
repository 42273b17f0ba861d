/*
 * Checks two wrapper nodes, one painting a filled box behind the node it owns and one stroking a
 * box around it. Each test wraps a leaf of known size, so the expected box follows from the leaf's
 * rectangle plus the margin. Drawing goes to the fixture's recording view, whose log shows what
 * was drawn and in which order. Hit tests pass a visitor that collects the nodes reported, the
 * inner node before its wrapper.
 */
#include "core_engine/portrayal/q7_box_nodes.h"

#include "core_engine/layout/q7_portray_context.h"
#include "portrayal_fixture.h"

#include <memory>

using namespace Q7_NS;
using namespace pw_test;

namespace {

using BoxNodesTest = PortrayalTest;

} // namespace

// The margin is added on both sides of each axis: a width of 10 becomes 12, and the origin moves
// to -1.
TEST_F(BoxNodesTest, BackgroundIsTheNodesBoundsGrownByTheMargin)
{
    LEBackground background(boxLeaf(rect(0, 0, 10, 4)), fill(), PWExtents(1, 1), BoxCorners{}, 0.0f);
    expectBounds(background.getBounds(), -1, -1, 12, 6);
    expectBounds(background.getStyledBounds(), -1, -1, 12, 6);
    expectBounds(background.getOutline().bounds(), -1, -1, 12, 6);
    EXPECT_EQ(background.getDebugName(), "LEBackground[D: LEHost[BoxImpl]]");
    expectBounds(background.clone()->getBounds(), -1, -1, 12, 6);
}

TEST_F(BoxNodesTest, RoundedCornersAreCutToHalfTheShorterSide)
{
    const BoxCorners all{true, true, true, true};
    // The requested radius of 100 is held to 2, half the height of 4. With zero tolerance the
    // outline alone decides the hits below.
    LEBackground rounded(boxLeaf(rect(0, 0, 10, 4)), fill(), PWExtents(0, 0), all, 100.0f);
    expectBounds(rounded.getBounds(), 0, 0, 10, 4, 1e-3);
    double tolerance = 0.0;
    // A corner of radius 2 leaves the very corner outside; the middle of an edge is inside.
    EXPECT_FALSE(rounded.hit(view, PWPosition(0.05, 0.05), tolerance, nullptr, false));
    EXPECT_TRUE(rounded.hit(view, PWPosition(5, 0.05), tolerance, nullptr, false));

    // No corner is selected here, so the radius has no effect and the point missed above is hit.
    LEBackground square(boxLeaf(rect(0, 0, 10, 4)), fill(), PWExtents(0, 0), BoxCorners{}, 100.0f);
    EXPECT_TRUE(square.hit(view, PWPosition(0.05, 0.05), tolerance, nullptr, false));
}

TEST_F(BoxNodesTest, ZeroOrInvalidSizesFromAFileBuildAnEmptyBox)
{
    LEBackground empty(std::make_unique<LELeafHost>(), fill(), PWExtents(-3, 2), BoxCorners{true, true, true, true},
                       -1.0f);
    EXPECT_FALSE(empty.getBounds().extents.width > 0);
    // A margin of -3 on a zero-sized box would give a width of -6; the result must stay at zero
    // size and keep its origin.
    LEBackground flat(boxLeaf(rect(0, 0, 0, 0)), fill(), PWExtents(-3, -3), BoxCorners{true, true, true, true}, 2.0f);
    expectBounds(flat.getBounds(), 0, 0, 0, 0);
    double tolerance = 0.1;
    EXPECT_FALSE(flat.hit(view, PWPosition(1, 1), tolerance, nullptr, false));
}

TEST_F(BoxNodesTest, BackgroundIsDrawnBehindTheNodeAndHitInsideTheBox)
{
    LEBackground background(std::make_unique<TargetLeaf>("label", rect(0, 0, 10, 4)), fill(), PWExtents(1, 1),
                            BoxCorners{}, 0.0f);
    background.portray(view, PWLocation(), PortrayContext(), false);
    const auto& log = view.log();
    // Log positions stand for drawing order. The iterators point into the view's own log, so
    // nothing may draw before they are compared.
    const auto box = std::find(log.begin(), log.end(), "portray styled region");
    const auto label = std::find(log.begin(), log.end(), "portray path 0 0 10 4");
    ASSERT_NE(box, log.end());
    EXPECT_LT(box, label);

    HitRecorder visitor;
    double tolerance = 0.1;
    EXPECT_TRUE(background.hit(view, PWPosition(-0.5, -0.5), tolerance, &visitor, false)); // margin only
    ASSERT_EQ(visitor.visited.size(), 1u);
    EXPECT_EQ(visitor.visited[0], &background);
    // The visitor accumulates across calls, so the margin hit must be cleared before counting two
    // visits.
    visitor.visited.clear();
    EXPECT_TRUE(background.hit(view, PWPosition(5, 2), tolerance, &visitor, false));
    ASSERT_EQ(visitor.visited.size(), 2u); // the label first, then the background
    EXPECT_EQ(visitor.visited[1], &background);
}

TEST_F(BoxNodesTest, BoundingBoxStyledBoundsFollowJoinAndCap)
{
    struct Case {
        int join;
        int cap;
        double growth;
    };
    // Growth per side at width 1, where half the width is 0.5: ten times that, about 1.414 times
    // that, and exactly that. The last case gives an 11 by 5 box at -0.5.
    const Case cases[] = {{0, 0, 5.0}, {1, 1, 0.70710675}, {2, 0, 0.5}};
    for (const Case& c : cases) {
        LEBoundingBox box(boxLeaf(rect(0, 0, 10, 4)), stroke(1.0, c.join, c.cap), PWExtents(0, 0));
        expectBounds(box.getBounds(), 0, 0, 10, 4);
        expectBounds(box.getStyledBounds(), -c.growth, -c.growth, 10 + 2 * c.growth, 4 + 2 * c.growth);
    }
}

TEST_F(BoxNodesTest, BoundingBoxHitsOnItsOutlineNotInItsMiddle)
{
    // The left edge lies at x = 3. Half the stroke width plus the tolerance reaches 0.7 from it,
    // so 0.65 hits and 0.75 misses on either side.
    LEBoundingBox box(std::make_unique<TargetLeaf>("small", rect(4, 1, 2, 2)), stroke(1.0, 1, 0), PWExtents(1, 1));
    expectBounds(box.getBounds(), 3, 0, 4, 4);
    HitRecorder visitor;
    double tolerance = 0.2;
    EXPECT_TRUE(box.hit(view, PWPosition(2.35, 2), tolerance, &visitor, false)); // 0.65 from the left edge
    EXPECT_FALSE(box.hit(view, PWPosition(2.25, 2), tolerance, &visitor, false));
    EXPECT_FALSE(box.hit(view, PWPosition(3.75, 2), tolerance, &visitor, false)); // in the middle, off the node
    EXPECT_TRUE(box.hit(view, PWPosition(5, 2), tolerance, &visitor, false));   // on the node
    EXPECT_EQ(visitor.visited.back(), &box);
}

TEST_F(BoxNodesTest, CulledBoundingBoxStillAsksTheNodeToDraw)
{
    view.setVisibleArea(rect(500, 500, 1, 1));
    LEBoundingBox box(boxLeaf(rect(0, 0, 10, 4)), stroke(1.0), PWExtents(0, 0));
    box.portray(view, PWLocation(), PortrayContext(), true);
    // The log is never cleared, so the count of 1 after the second pass also confirms that the
    // culled pass drew no contour.
    EXPECT_EQ(count("portray styled contour"), 0);
    EXPECT_GE(view.visibilityTests(), 2);
    view.setVisibleArea(rect(0, 0, 100, 100));
    box.portray(view, PWLocation(), PortrayContext(), true);
    EXPECT_EQ(count("portray styled contour"), 1);
}

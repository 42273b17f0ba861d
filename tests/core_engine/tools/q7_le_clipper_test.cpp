/*
 * Builds a clipper over a 5 by 5 region holding one 20 by 20 leaf, then checks that bounds, hits,
 * drawing and cloning all keep to the smaller region. SquareImpl gives the leaf its geometry and a
 * drawing call that shows up in the view's log; Square adds the hit test and reports itself to a
 * visitor, and Picked remembers the node it was given. One clipper serves the whole test, so the
 * location set for the drawing checks is the one the clone must carry.
 */
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/tools/q7_le_clipper.h"
#include "core_engine/portrayal/portrayal_fixture.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Q7_NS::test {
namespace {

/// A leaf with a square of its own, reporting itself when hit.
struct SquareImpl {
    static const char* name() { return "SquareImpl"; }
    PWBounds getBounds() const { return box(0, 0, 20, 20); }
    PWBounds getStyledBounds() const { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF&) const { return getBounds(); }
    void draw(StyledView_IF& view) const { view.setAlpha(0.5); }
};

class Square : public LEHost<SquareImpl, LE_IF, CompositeLeafImpl> {
public:
    bool hit(PWView_IF&, const PWPosition& point, double&, LEVisitor_IF* visitor, bool suppress) override
    {
        const bool inside = isPositionInBounds(getBounds(), point);
        if (inside && visitor && !suppress)
            visitor->visit(*this);
        return inside;
    }
};

class Picked : public LEVisitor_IF {
public:
    void visit(LE_IF& node) override { last = &node; }
    LE_IF* last = nullptr;
};

class ClipperTest : public pw_test::PortrayalTest {};

TEST_F(ClipperTest, ClipsItsChildrenToTheRegionInDrawingHitsAndBounds)
{
    LEClipper clipper(box(0, 0, 5, 5));
    auto* square = new Square;
    // The clipper takes ownership; the raw pointer stays behind only for identity checks and is
    // good as long as the clipper keeps its child.
    clipper.appendChild(std::unique_ptr<LE_IF>(square));
    pw_test::expectBounds(clipper.getBounds(), 0, 0, 5, 5);
    pw_test::expectBounds(clipper.getRenderBounds(view), 0, 0, 5, 5);

    // A point outside the region never hits, even where the child would.
    double tolerance = 0.0;
    Picked picked;
    EXPECT_FALSE(clipper.hit(view, PWPosition(10, 10), tolerance, &picked, false));
    EXPECT_EQ(picked.last, nullptr);
    EXPECT_TRUE(clipper.hit(view, PWPosition(2, 2), tolerance, &picked, false));
    EXPECT_EQ(picked.last, square);

    // The child draws between setting and restoring the clip, in the composed frame.
    clipper.setLocation(PWLocation(PWPosition(1, 1), PWOrientation(0.0)));
    // The outer position (10, 0) and the clipper's own (1, 1) add up to the (11, 1) expected
    // below.
    clipper.portray(view, PWLocation(PWPosition(10, 0), PWOrientation(0.0)), PortrayContext(), false);
    const auto& log = view.log();
    const auto clip = std::find(log.begin(), log.end(), "setClippingRegion");
    const auto restore = std::find(log.begin(), log.end(), "restoreClippingRegion");
    ASSERT_NE(clip, log.end());
    ASSERT_NE(restore, log.end());
    // The search stops at the restore entry, so a child drawn too late counts as not found.
    const auto drawn = std::find(clip, restore, "setAlpha");
    EXPECT_NE(drawn, restore) << "the child draws inside the clip";
    ASSERT_FALSE(view.transforms().empty());
    EXPECT_EQ(view.transforms().front().position, PWPosition(11, 1));

    // Invisible region: nothing at all is drawn.
    view.clear();
    view.setVisibleArea(box(100, 100, 5, 5));
    clipper.portray(view, PWLocation(), PortrayContext(), true);
    EXPECT_EQ(std::count(view.log().begin(), view.log().end(), "setClippingRegion"), 0);

    const std::unique_ptr<LE_IF> copy = clipper.clone();
    EXPECT_EQ(copy->getDebugName(), "LEClipper[LEHostImpl]");
    ASSERT_EQ(copy->getChildCount(), 1u);
    // A different address shows that the child was cloned too, not shared with the original.
    EXPECT_NE(copy->getFirstChild(), square);
    pw_test::expectBounds(copy->getBounds(), 0, 0, 5, 5);
    EXPECT_EQ(copy->getLocation().position, PWPosition(1, 1));
}

} // namespace
} // namespace Q7_NS::test

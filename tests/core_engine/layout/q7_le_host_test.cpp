/*
 * Builds small layout trees from hosts, wrappers and fakes, then checks how they draw, unite and
 * cache bounds, answer hits, clone, and own their children. Drawing is read back from a
 * RecordingView, hits from a HitRecorder, and deletions from a string log that LoggedGroup nodes
 * write to. Most trees are built with appendOwned, which gives the group the node and returns a
 * plain pointer for the checks; listAtEnd adds an entry for a node that exists already. The last
 * part tests interfaceCast against dynamic_cast over objects of differing layout.
 */
#include "core_engine/layout/q7_le_host.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_subject_observer.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_le_wrapper.h"
#include "support/layout_fakes.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <utility>
#include <vector>

using namespace Q7_NS;
using pw_test::at;
using pw_test::boxLeaf;
using pw_test::rect;

namespace {

// In radians. A turn by this angle carries local (x, y) to (-y, x), so a child's +x axis points
// along its parent's +y; the worked positions in the tests below rest on that.
constexpr double kQuarterTurn = std::numbers::pi / 2.0;

::testing::AssertionResult sameBounds(const PWBounds& actual, const PWBounds& expected, double tolerance = 1e-9)
{
    // Kind and centre are left out here, so tests that care about them compare them separately.
    // The tolerance absorbs rounding such as the cosine of a quarter turn coming out near 6e-17
    // instead of 0.
    const bool same = actual.valid == expected.valid && std::abs(actual.origin.x - expected.origin.x) <= tolerance &&
                      std::abs(actual.origin.y - expected.origin.y) <= tolerance &&
                      std::abs(actual.extents.width - expected.extents.width) <= tolerance &&
                      std::abs(actual.extents.height - expected.extents.height) <= tolerance;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "bounds (" << actual.origin.x << ", " << actual.origin.y << ") "
                                         << actual.extents.width << " x " << actual.extents.height << " valid "
                                         << actual.valid << ", expected (" << expected.origin.x << ", "
                                         << expected.origin.y << ") " << expected.extents.width << " x "
                                         << expected.extents.height << " valid " << expected.valid;
}

std::unique_ptr<pw_test::BoxGroup> boxGroup(const PWBounds& box, const PWLocation& location)
{
    auto group = std::make_unique<pw_test::BoxGroup>(pw_test::BoxImpl(box));
    group->setLocation(location);
    return group;
}

/// A group of three box leaves at x = 0, 20 and 40, each 10 × 10.
std::unique_ptr<LEGroupHost> rowOfThree()
{
    // The group has no geometry of its own, so whatever bounds it reports come from the leaves: x
    // from 0 to 50, y from 0 to 10.
    auto group = std::make_unique<LEGroupHost>();
    for (double x : {0.0, 20.0, 40.0})
        group->appendChild(boxLeaf(rect(0, 0, 10, 10), at(x, 0)));
    return group;
}

// The x of each frame set on the view, in drawing order. With boxes at distinct places this list
// tells which nodes were drawn.
std::vector<double> transformXs(const pw_test::RecordingView& view)
{
    std::vector<double> xs;
    for (const PWLocation& placement : view.transforms())
        xs.push_back(placement.position.x);
    return xs;
}

TEST(LEHostPortray, DrawsEachNodeInItsComposedFrameBeforeItsChildrenInChildOrder)
{
    auto group = boxGroup(rect(0, 0, 5, 5), at(10, 0));
    group->appendChild(boxLeaf(rect(0, 0, 1, 1), at(1, 0)));
    group->appendChild(boxLeaf(rect(0, 0, 2, 2), at(2, 3)));
    pw_test::RecordingView view;

    group->portray(view, at(100, 0), PortrayContext(), /*cull=*/false);

    // Frames are composed from the parent, not from the sibling before: 100 + 10 = 110 for the
    // group, 110 + 1 = 111 for the first leaf, and 110 + 2 = 112 for the second, whose y of 3 is
    // its own. The group's box comes ahead of both leaves, so children paint over their parent.
    const std::vector<std::string> expected = {
        "setTransform 110 0 0", "portray path 0 0 5 5", "setTransform 111 0 0",
        "portray path 0 0 1 1", "setTransform 112 3 0", "portray path 0 0 2 2",
    };
    EXPECT_EQ(view.log(), expected);
}

TEST(LEHostPortray, RotatedParentPlacesChildrenInItsRotatedFrame)
{
    auto group = std::make_unique<LEGroupHost>();
    group->setLocation(at(10, 0, kQuarterTurn));
    group->appendChild(boxLeaf(rect(0, 0, 1, 1), at(1, 0)));
    pw_test::RecordingView view;

    group->portray(view, PWLocation(), PortrayContext(), /*cull=*/false);

    ASSERT_EQ(view.transforms().size(), 2u);
    // Entry 0 is the group's own frame and entry 1 the leaf's. The leaf's (1, 0) turns to (0, 1)
    // in the group's frame and is then moved by (10, 0), which gives (10, 1). The leaf has no
    // angle of its own and so takes over the group's.
    const PWLocation child = view.transforms()[1];
    EXPECT_NEAR(child.position.x, 10.0, 1e-12);
    EXPECT_NEAR(child.position.y, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(child.orientation.angle, kQuarterTurn);
}

TEST(LEHostPortray, CullingSkipsSubtreesOutsideTheViewAndDrawsWhatIsInside)
{
    auto group = rowOfThree();
    pw_test::RecordingView view;
    // The view covers x from 15 to 25, while the boxes cover 0 to 10, 20 to 30 and 40 to 50. The
    // middle one is only partly inside, which must be enough for it to be drawn.
    view.setVisibleArea(rect(15, 0, 10, 10)); // only the middle box

    group->portray(view, PWLocation(), PortrayContext(), /*cull=*/true);

    // The group's own (empty) geometry sits at the origin, outside the view, so only the
    // middle child sets a frame and draws.
    EXPECT_EQ(transformXs(view), std::vector<double>({20.0}));
    EXPECT_EQ(std::count(view.log().begin(), view.log().end(), "portray path 0 0 10 10"), 1);
}

TEST(LEHostPortray, GroupOutsideTheViewDrawsNothingAndSetsNoFrame)
{
    auto group = rowOfThree();
    pw_test::RecordingView view;
    // The view begins at y = 100 and the row ends at y = 10, so no child can be visible.
    view.setVisibleArea(rect(0, 100, 50, 50));

    group->portray(view, PWLocation(), PortrayContext(), /*cull=*/true);

    EXPECT_TRUE(view.log().empty());
    // One test of the whole subtree's bounds is enough to reject it.
    EXPECT_EQ(view.visibilityTests(), 1);
}

TEST(LEHostPortray, WithoutCullingEverythingIsDrawnWhateverIsVisible)
{
    auto group = rowOfThree();
    pw_test::RecordingView view;
    view.setVisibleArea(rect(0, 100, 50, 50));

    group->portray(view, PWLocation(), PortrayContext(), /*cull=*/false);

    // The first 0 is the group's own frame, set although the group has nothing to draw; the second
    // belongs to the child at x = 0. With culling off the view must not even be asked about
    // visibility, which the count of tests below confirms.
    EXPECT_EQ(transformXs(view), std::vector<double>({0.0, 0.0, 20.0, 40.0}));
    EXPECT_EQ(view.visibilityTests(), 0);
}

TEST(LEHostBounds, UniteChildrenPlacedByTheirLocations)
{
    // The group's own 5 × 5 box takes part in the union. Own box, first leaf (x 20 to 30, y 10 to
    // 14) and turned leaf together span x from -4 to 30 and y from -10 to 14, hence 34 × 24.
    auto group = boxGroup(rect(0, 0, 5, 5), PWLocation());
    group->appendChild(boxLeaf(rect(0, 0, 10, 4), at(20, 10)));
    group->appendChild(boxLeaf(rect(0, 0, 10, 4), at(0, -10, kQuarterTurn)));

    // The rotated box spans x from -4 to 0 and y from -10 to 0.
    EXPECT_TRUE(sameBounds(group->getBounds(), rect(-4, -10, 34, 24)));
    EXPECT_EQ(group->getBounds().kind, PWBounds::Area);
}

// A line unites one child per character: its bounds are computed without temporaries, and
// must still be those that uniting each child's moved bounds in turn gives, to the last bit
// (centre and kind included), whether children turn, lie flat, are empty or invalid.
TEST(LEHostBounds, UnitedBoundsAreBitForBitThoseOfUnitingEachChildInTurn)
{
    // A fixed seed makes a failing group come back on the next run; SCOPED_TRACE names which one
    // it was.
    std::mt19937 random(65);
    // The odd divisors used on these numbers below give values with full mantissas, so that a
    // different order of additions would show in the last bit.
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    std::uniform_real_distribution<double> size(0.0, 7.3);
    for (int group = 0; group < 50; ++group) {
        SCOPED_TRACE(group);
        LEGroupHost host;
        // An empty host's bounds are invalid, so the reference starts from the same state as a
        // host that has no children yet.
        PWBounds expected = host.getBounds();
        // Groups hold 1 to 40 children. The box varies with a period of 7 and the angle with a
        // period of 5, so a group of 35 or more meets each pairing of box and angle.
        for (int child = 0; child < 1 + group % 40; ++child) {
            PWBounds box = rect(coordinate(random) / 3.0, coordinate(random) / 7.0, size(random) / 3.0, size(random));
            switch (child % 7) {
            case 1: box.extents.width = 0.0; box.updateKind(); break; // a line
            case 2: box = rect(0.1, 0.2, 0.0, 0.0); break;            // a point
            // The numbers stay in place and only the flag changes, so a union that failed to look
            // at the flag would come out too large.
            case 3: box.valid = false; break;
            default: break;
            }
            // Child 4 of each five gets a real turn that differs from group to group, child 3 a
            // turn so small that it counts as a translation, and the rest lie flat. These are the
            // cases in which the moved box may be computed differently.
            const double angle = child % 5 == 4 ? 0.3 * (group + 1) : (child % 5 == 3 ? 1e-9 : 0.0);
            const PWLocation location(PWPosition(coordinate(random) / 11.0, coordinate(random) / 13.0),
                                      PWOrientation(angle));
            // The reference takes the plain way: move the box into the parent's frame as a
            // temporary, then unite it. The order must match that of appendChild, since rounding
            // depends on it.
            expected.unite(transformBounds(box, location));
            host.appendChild(boxLeaf(box, location));
        }
        const PWBounds united = host.getBounds();
        EXPECT_EQ(united.valid, expected.valid);
        EXPECT_EQ(united.kind, expected.kind);
        EXPECT_EQ(united.origin.x, expected.origin.x);
        EXPECT_EQ(united.origin.y, expected.origin.y);
        EXPECT_EQ(united.extents.width, expected.extents.width);
        EXPECT_EQ(united.extents.height, expected.extents.height);
        EXPECT_EQ(united.centre.x, expected.centre.x);
        EXPECT_EQ(united.centre.y, expected.centre.y);
    }
}

TEST(LEHostBounds, StyledAndRenderBoundsUseTheChildrensOwnKinds)
{
    auto group = std::make_unique<LEGroupHost>();
    group->appendChild(std::make_unique<pw_test::BoxLeaf>(pw_test::BoxImpl(rect(0, 0, 10, 10), /*styledMargin=*/1.0,
                                                              /*renderMarginDevice=*/2.0)));
    pw_test::RecordingView view;
    // The render margin is given in device units and scaled by this factor, then added to the
    // styled margin: 1 + 2 × 0.5 = 2 on each side, so 10 grows to 14. At scale 1 it is 1 + 2 = 3,
    // and 10 grows to 16.
    view.setDeviceScale(0.5);

    EXPECT_TRUE(sameBounds(group->getBounds(), rect(0, 0, 10, 10)));
    EXPECT_TRUE(sameBounds(group->getStyledBounds(), rect(-1, -1, 12, 12)));
    EXPECT_TRUE(sameBounds(group->getRenderBounds(view), rect(-2, -2, 14, 14)));

    // Render bounds follow the zoom, also when the group has answered before.
    view.setDeviceScale(1.0);
    EXPECT_TRUE(sameBounds(group->getRenderBounds(view), rect(-3, -3, 16, 16)));
}

TEST(LEHostBounds, EmptyGroupHasInvalidBoundsAndIsNeverHit)
{
    LEGroupHost group;
    pw_test::RecordingView view;
    EXPECT_FALSE(group.getBounds().valid);
    EXPECT_FALSE(group.getStyledBounds().valid);
    EXPECT_FALSE(group.getRenderBounds(view).valid);
    double tolerance = 1.0;
    // The point (0, 0) would be hit, and (-1, 0.5) too within the tolerance of 1, if a group
    // without children were taken for a box of size zero at the origin.
    for (const PWPosition& point : {PWPosition(0, 0), PWPosition(5, 5), PWPosition(-1, 0.5)})
        EXPECT_FALSE(group.hit(view, point, tolerance, nullptr, false));
}

// The bounds are read at the top after each change, two levels above the leaf. Each read fills the
// caches on the way, so the next change has something to invalidate; leaving one out would weaken
// the step that follows it.
TEST(LEHostBounds, CachedBoundsFollowEveryKindOfTreeChange)
{
    auto top = std::make_unique<LEGroupHost>();
    auto* middle = pw_test::appendOwned(*top, std::make_unique<LEGroupHost>());
    auto* leaf = pw_test::appendOwned(*middle, boxLeaf(rect(0, 0, 10, 10)));
    EXPECT_TRUE(sameBounds(top->getBounds(), rect(0, 0, 10, 10)));

    leaf->setLocation(at(5, 0));
    EXPECT_TRUE(sameBounds(top->getBounds(), rect(5, 0, 10, 10))) << "child moved";

    middle->appendChild(boxLeaf(rect(0, 0, 1, 1), at(-10, 0)));
    EXPECT_TRUE(sameBounds(top->getBounds(), rect(-10, 0, 25, 10))) << "grandchild appended";

    // A new iterator stands on the first entry, the leaf, so next() reaches the small box just
    // appended. Removing it also deletes it, and the union falls back to the leaf alone.
    std::unique_ptr<IterRWI_IF<LE_IF*>> it = middle->getChildIterator();
    it->next();
    it->remove();
    EXPECT_TRUE(sameBounds(top->getBounds(), rect(5, 0, 10, 10))) << "removed through an iterator";

    auto inserted = boxLeaf(rect(0, 0, 1, 1), at(0, 30));
    // The iterator had run to the end with the removal and is put back on an entry before it
    // serves as a position. The union is then x from 0 to 15 and y from 0 to 31.
    it->first();
    middle->insertChild(*it, std::move(inserted));
    EXPECT_TRUE(sameBounds(top->getBounds(), rect(0, 0, 15, 31))) << "inserted";

    // Detaching hands the node back without deleting it, so the caller has to delete it. The order
    // matters: deleted first, it would still be listed in its parent.
    middle->detachChild(leaf);
    delete leaf;
    EXPECT_TRUE(sameBounds(top->getBounds(), rect(0, 30, 1, 1))) << "detached";

    // The middle group stays in the tree but has nothing left to bound, so the top group must
    // report invalid bounds and not the last valid ones.
    middle->deleteAllChildren();
    EXPECT_FALSE(top->getBounds().valid) << "emptied";
}


/// Whether two bounds hold the same bits, signs of zero included.
::testing::AssertionResult sameBits(const PWBounds& actual, const PWBounds& expected)
{
    // Copying the six numbers into arrays keeps padding out of the byte comparison. Unlike ==,
    // memcmp tells 0.0 from -0.0, so this check is stricter than sameBounds and has no tolerance.
    const std::array<double, 6> a{actual.origin.x,  actual.origin.y,  actual.extents.width, actual.extents.height,
                                  actual.centre.x, actual.centre.y};
    const std::array<double, 6> e{expected.origin.x,  expected.origin.y,  expected.extents.width,
                                  expected.extents.height, expected.centre.x, expected.centre.y};
    if (actual.valid == expected.valid && actual.kind == expected.kind && std::memcmp(a.data(), e.data(), sizeof(a)) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "origin (" << a[0] << ", " << a[1] << ") extents " << a[2] << " x " << a[3]
                                         << " centre (" << a[4] << ", " << a[5] << ") instead of (" << e[0] << ", "
                                         << e[1] << ") " << e[2] << " x " << e[3] << " (" << e[4] << ", " << e[5]
                                         << ")";
}


// The cache may keep one set of numbers for kinds that are equal. Each case replays a series of
// sets, and afterwards every kind must return the value last set for it, whatever was stored for
// the others.
TEST(LEBoundsCacheKinds, EachKindGivesBackWhatWasSetWhetherItSharesTheNumbersOrNot)
{
    const PWBounds a = rect(0, 0, 10, 10);
    const PWBounds b = rect(-1, -1, 12, 12);
    const PWBounds c = rect(-3, -3, 16, 16);
    PWBounds zero = rect(0, 0, 4, 4);
    // The two values are equal under == but differ in one sign bit. If sharing were decided with
    // ==, the styled bounds would come back with the plain value's sign.
    PWBounds negativeZero = zero;
    negativeZero.origin.x = -0.0;
    PWBounds point = rect(2, 3, 0, 0);
    point.kind = PWBounds::Point;

    // The enumerators also serve as indices into the array of expected values below, so they must
    // stay 0, 1 and 2.
    enum Kind { Plain, Styled, Render };
    struct Step {
        Kind kind;
        PWBounds value;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // In the fourth case, for example, all three kinds hold a before the plain one becomes b.
    // Styled and render bounds must still read a, so the write may not go through to numbers that
    // others share.
    const std::vector<Case> cases = {
        {"all the same", {{Plain, a}, {Styled, a}, {Render, a}}},
        {"all different", {{Plain, a}, {Styled, b}, {Render, c}}},
        {"styled first, then a different plain", {{Styled, b}, {Plain, a}}},
        {"a shared value changed under the others", {{Plain, a}, {Styled, a}, {Render, a}, {Plain, b}}},
        {"a kind aside set back to the shared value", {{Plain, a}, {Styled, b}, {Styled, a}, {Plain, c}}},
        {"the sole sharer changed while the others lie aside", {{Plain, a}, {Styled, b}, {Render, c}, {Plain, c}}},
        {"a zero's sign tells values apart", {{Plain, zero}, {Styled, negativeZero}}},
        {"invalid and point bounds", {{Plain, PWBounds()}, {Styled, point}, {Render, PWBounds()}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LEBoundsCache cache;
        EXPECT_TRUE(cache.isEmpty());
        // An empty entry means that the kind was not set in this case, and the cache must then say
        // that it has none. A kind set twice keeps the later value.
        std::array<std::optional<PWBounds>, 3> expected;
        for (const Step& step : test.steps) {
            if (step.kind == Plain)
                cache.setBounds(step.value);
            else if (step.kind == Styled)
                cache.setStyledBounds(step.value);
            else
                cache.setRenderBounds(step.value, 2.0);
            expected[step.kind] = step.value;
        }
        // Render bounds were stored for scale 2.0. Asking with 1.0 must fail both when they were
        // set and when they were not, because the margin in them depends on the scale.
        EXPECT_EQ(cache.hasBounds(), expected[Plain].has_value());
        EXPECT_EQ(cache.hasStyledBounds(), expected[Styled].has_value());
        EXPECT_EQ(cache.hasRenderBounds(2.0), expected[Render].has_value());
        EXPECT_FALSE(cache.hasRenderBounds(1.0)) << "render bounds are kept for their own scale only";
        if (expected[Plain]) {
            EXPECT_TRUE(sameBits(cache.bounds(), *expected[Plain])) << "plain";
        }
        if (expected[Styled]) {
            EXPECT_TRUE(sameBits(cache.styledBounds(), *expected[Styled])) << "styled";
        }
        if (expected[Render]) {
            EXPECT_TRUE(sameBits(cache.renderBounds(), *expected[Render])) << "render";
        }

        // Cleared, the room aside is reused for the next values.
        cache.clear();
        EXPECT_TRUE(cache.isEmpty());
        EXPECT_FALSE(cache.hasBounds() || cache.hasStyledBounds() || cache.hasRenderBounds());
        // Styled bounds go in while no plain ones exist, and the plain value that follows differs.
        // It must neither overwrite them nor bring back anything from before the clear.
        cache.setStyledBounds(c);
        cache.setBounds(b);
        EXPECT_TRUE(sameBits(cache.styledBounds(), c));
        EXPECT_TRUE(sameBits(cache.bounds(), b));
        EXPECT_FALSE(cache.hasRenderBounds());
    }
}

TEST(LEHostBounds, AGroupsKindsStayApartWhenTheyCameOutTheSameBefore)
{
    // A plain child: the group's three kinds come out the same, then a styled child parts them.
    auto group = std::make_unique<LEGroupHost>();
    group->appendChild(boxLeaf(rect(0, 0, 10, 10)));
    pw_test::RecordingView view;
    view.setDeviceScale(1.0);
    // Asking for all three kinds fills the cache while they are equal, which is the state the next
    // append has to part. Without these reads the test would start from an empty cache.
    EXPECT_TRUE(sameBits(group->getBounds(), group->getStyledBounds()));
    EXPECT_TRUE(sameBits(group->getBounds(), group->getRenderBounds(view)));

    // The new box spans x from 20 to 30. Its styled margin of 1 carries the union to x = 31 and y
    // from -1 to 11; the render margin of 1 + 2 = 3 carries it to x = 33 and y from -3 to 13. On
    // the left the plain child still sets the edge at 0.
    group->appendChild(std::make_unique<pw_test::BoxLeaf>(pw_test::BoxImpl(rect(20, 0, 10, 10), /*styledMargin=*/1.0,
                                                              /*renderMarginDevice=*/2.0)));
    EXPECT_TRUE(sameBounds(group->getStyledBounds(), rect(0, -1, 31, 12)));
    EXPECT_TRUE(sameBounds(group->getBounds(), rect(0, 0, 30, 10)));
    EXPECT_TRUE(sameBounds(group->getRenderBounds(view), rect(0, -3, 33, 16)));
    // Asked a second time, after plain and render bounds were stored, to show that storing those
    // left the styled value alone.
    EXPECT_TRUE(sameBounds(group->getStyledBounds(), rect(0, -1, 31, 12)));
}

TEST(LEHostRotation, RotationBelowTheToleranceIsATranslationInDrawingBoundsAndHits)
{
    // Taken as a real rotation, this angle would lift the target at x = 1000 by 1000 × 1e-7 =
    // 0.0001 and widen its box by about 1e-6. The comparisons below leave no room for either, so
    // drawing, bounds and hits must all ignore the angle in the same way.
    constexpr double kTiny = 1e-7;
    auto group = std::make_unique<LEGroupHost>();
    group->setLocation(at(0, 0, kTiny));
    auto target = std::make_unique<pw_test::TargetLeaf>("target", rect(0, 0, 10, 10));
    target->setLocation(at(1000, 0, kTiny));
    group->appendChild(std::move(target));
    pw_test::RecordingView view;

    group->portray(view, PWLocation(), PortrayContext(), /*cull=*/false);
    ASSERT_EQ(view.transforms().size(), 2u);
    EXPECT_EQ(view.transforms()[1].position, PWPosition(1000, 0));

    const PWBounds bounds = group->getBounds();
    EXPECT_EQ(bounds.origin, PWPosition(1000, 0));
    EXPECT_EQ(bounds.extents.width, 10.0);
    EXPECT_EQ(bounds.extents.height, 10.0);

    // The far corner: a real rotation of the point by -1e-7 would carry it off the box.
    double tolerance = 0.0;
    EXPECT_TRUE(group->hit(view, PWPosition(1010, 10), tolerance, nullptr, false));
}

TEST(LEHostHit, OverlappingChildrenBothReportFirstChildFirst)
{
    LEGroupHost group;
    auto* back = pw_test::appendOwned(group, std::make_unique<pw_test::TargetLeaf>("back", rect(0, 0, 10, 10)));
    auto* front = pw_test::appendOwned(group, std::make_unique<pw_test::TargetLeaf>("front", rect(5, 5, 10, 10)));
    pw_test::RecordingView view;
    pw_test::HitRecorder recorder;
    double tolerance = 0.0;

    // The boxes cover 0 to 10 and 5 to 15 on both axes, so (7, 7) lies in both. A hit on the first
    // child must not end the search, and the visitor sees the children in list order.
    EXPECT_TRUE(group.hit(view, PWPosition(7, 7), tolerance, &recorder, false));
    EXPECT_EQ(recorder.visited, std::vector<LE_IF*>({back, front}));

    // No visitor, or visits suppressed: still a hit.
    EXPECT_TRUE(group.hit(view, PWPosition(7, 7), tolerance, nullptr, false));
    recorder.visited.clear();
    EXPECT_TRUE(group.hit(view, PWPosition(7, 7), tolerance, &recorder, true));
    EXPECT_EQ(recorder.visited.size(), 2u) << "a plain host hands its children suppressVisit false";
}

TEST(LEHostHit, PointsAreMappedIntoEachChildsFrameAndTheToleranceWidensTheTest)
{
    LEGroupHost group;
    auto* target = pw_test::appendOwned(group, std::make_unique<pw_test::TargetLeaf>("rotated", rect(0, 0, 10, 2)));
    target->setLocation(at(50, 0, kQuarterTurn)); // occupies x 48..50, y 0..10
    pw_test::RecordingView view;
    pw_test::HitRecorder recorder;

    struct Case {
        const char* name;
        PWPosition point;
        double tolerance;
        bool hit;
    };
    // In the box's own frame (49, 5) becomes (5, 1), which is inside 10 × 2, while (55, 1) becomes
    // (1, -5), which is outside. The point at x = 50.3 is 0.3 beyond the edge: a tolerance of 0.2
    // misses it, 0.5 reaches it.
    const Case cases[] = {
        {"inside the rotated box", PWPosition(49, 5), 0.0, true},
        {"where the unrotated box would be", PWPosition(55, 1), 0.0, false},
        {"just outside, beyond the tolerance", PWPosition(50.3, 5), 0.2, false},
        {"just outside, within the tolerance", PWPosition(50.3, 5), 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double tolerance = c.tolerance;
        // The recorder gathers visits over several calls, so it is emptied before each case;
        // otherwise a visit from an earlier case would be counted again.
        recorder.visited.clear();
        EXPECT_EQ(group.hit(view, c.point, tolerance, &recorder, false), c.hit);
        EXPECT_EQ(recorder.visited.size(), c.hit ? 1u : 0u);
    }
}

TEST(LEHostClone, CopiesLocationAndChildrenInOrderWithoutParent)
{
    // The source is given a parent so that the check for a missing parent on the copy means
    // something.
    LEGroupHost parent;
    auto group = rowOfThree();
    group->setLocation(at(3, 4, 0.5));
    LE_IF* source = group.get();
    parent.appendChild(std::move(group));

    std::unique_ptr<LE_IF> copy = source->clone();

    EXPECT_EQ(copy->getDebugName(), "LEHost[LENullImpl]");
    EXPECT_FALSE(copy->hasParent());
    EXPECT_EQ(copy->getLocation().position, PWPosition(3, 4));
    EXPECT_EQ(copy->getLocation().orientation.angle, 0.5);
    ASSERT_EQ(copy->getChildCount(), 3u);
    std::vector<double> xs;
    // Each copied child must point to the copy as its parent and be absent from the source's list.
    // That rules out a copy that merely lists the source's children, which both trees would then
    // try to delete.
    for (auto it = copy->getChildIteratorRO(); !it->isAtEnd(); it->next()) {
        const LE_IF* child = it->current();
        EXPECT_EQ(child->getParent(), copy.get());
        EXPECT_FALSE(source->hasChild(child));
        xs.push_back(child->getLocation().position.x);
    }
    EXPECT_EQ(xs, std::vector<double>({0.0, 20.0, 40.0}));
    EXPECT_EQ(source->getChildCount(), 3u);
}

TEST(LEHostLeaf, RejectsChildrenAndHandsOutAnEmptyIterator)
{
    pw_test::BoxLeaf leaf(pw_test::BoxImpl(rect(0, 0, 1, 1)));
    EXPECT_TRUE(leaf.getChildIterator()->isAtEnd());
    EXPECT_TRUE(leaf.getChildIteratorRO()->isAtEnd());
    EXPECT_FALSE(leaf.isComposite());
    EXPECT_EQ(leaf.getFirstChild(), nullptr);
    EXPECT_EQ(leaf.getDebugName(), "LEHost[BoxImpl]");

    // This node is not a child of the leaf. The leaf must still refuse to detach it with an
    // exception, where a group would just answer false.
    LELeafHost child;
    auto iterator = leaf.getChildIterator();
    struct Case {
        const char* operation;
        std::function<void()> call;
    };
    // The calls are wrapped in lambdas so that they run inside the try block below and not while
    // the table is built. The operation's name doubles as the method name expected in the
    // exception.
    const Case cases[] = {
        {"appendChild", [&] { leaf.appendChild(std::make_unique<LELeafHost>()); }},
        {"insertChild", [&] { leaf.insertChild(*iterator, std::make_unique<LELeafHost>()); }},
        {"detachChild", [&] { leaf.detachChild(&child); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const Q7ProgramError& e) {
            EXPECT_EQ(e.className(), "CompositeLeafImpl");
            EXPECT_EQ(e.methodName(), c.operation);
            EXPECT_EQ(e.furtherInfo(), "illegal call on this object");
        }
    }
    EXPECT_FALSE(child.hasParent());
}

TEST(LEHostChildren, ARefusedChildGoesWithTheExceptionAndAnAcceptedOneWithItsParent)
{
    // Declared ahead of the nodes, because LoggedGroup writes to it when it is deleted; it has to
    // outlive whatever may still own one. The same order is kept in the later tests.
    std::vector<std::string> log;
    LELeafHost leaf;
    // The call takes over ownership before it refuses, so the node is gone by the time the
    // exception has been caught. A caller has nothing left to free and must not use the node
    // again.
    EXPECT_THROW(leaf.appendChild(std::make_unique<pw_test::LoggedGroup>("refused", log)), Q7ProgramError);
    EXPECT_EQ(log, std::vector<std::string>({"delete refused"}));

    log.clear();
    LE_IFWrapper aroundLeaf(std::make_unique<LELeafHost>());
    EXPECT_THROW(aroundLeaf.appendChild(std::make_unique<pw_test::LoggedGroup>("refused", log)), Q7ProgramError);
    EXPECT_EQ(log, std::vector<std::string>({"delete refused"})) << "a wrapper hands the refusal on";

    // Inserting refuses as appending does, directly and through a wrapper.
    for (LE_IF* refusing : {static_cast<LE_IF*>(&leaf), static_cast<LE_IF*>(&aroundLeaf)}) {
        SCOPED_TRACE(refusing->getDebugName());
        log.clear();
        // The position is taken from the node under test, since insertChild expects an iterator
        // over that node's own children. Both nodes hand one out although they accept no child.
        auto position = refusing->getChildIterator();
        EXPECT_THROW(refusing->insertChild(*position, std::make_unique<pw_test::LoggedGroup>("refused", log)),
                     Q7ProgramError);
        EXPECT_EQ(log, std::vector<std::string>({"delete refused"}));
    }
    log.clear();
    {
        LEGroupHost group;
        // In an empty group the iterator is at its end from the start, and inserting there must
        // work as well.
        auto position = group.getChildIterator();
        group.insertChild(*position, std::make_unique<pw_test::LoggedGroup>("inserted", log));
        ASSERT_EQ(group.getChildCount(), 1u);
        EXPECT_EQ(group.getFirstChild()->getParent(), &group);
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, std::vector<std::string>({"delete inserted"})) << "the group owns what it took";

    log.clear();
    {
        LEGroupHost group;
        auto* child = pw_test::appendOwned(group, std::make_unique<pw_test::LoggedGroup>("accepted", log));
        EXPECT_EQ(child->getParent(), &group);
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, std::vector<std::string>({"delete accepted"}));
}

TEST(LEHostChildren, ChildAppendedTwiceIsListedTwiceAndDetachedTogether)
{
    LEGroupHost group;
    // The child lives on the stack, while a group deletes the children it still lists. It
    // therefore has to be detached before the test ends, which the first detachChild does for both
    // entries at once; the second call finds nothing and answers false.
    LELeafHost child;
    pw_test::listAtEnd(group, &child);
    pw_test::listAtEnd(group, &child);
    EXPECT_EQ(group.getChildCount(), 2u);

    EXPECT_TRUE(group.detachChild(&child));
    EXPECT_EQ(group.getChildCount(), 0u);
    EXPECT_FALSE(child.hasParent());
    EXPECT_FALSE(group.detachChild(&child));
}

TEST(LEHostChildren, ChildAppendedTwiceIsDeletedOnce)
{
    std::vector<std::string> log;
    {
        LEGroupHost group;
        auto* child = pw_test::appendOwned(group, std::make_unique<pw_test::LoggedGroup>("child", log));
        // A further entry for the same node, not a further owner. When the group goes, the node
        // must be deleted once although the list names it twice.
        pw_test::listAtEnd(group, child);
    }
    EXPECT_EQ(log, std::vector<std::string>({"delete child"}));

    log.clear();
    LEGroupHost group;
    // The other child comes first so that the repeated one does not begin the list. This half
    // empties the group by a call, where the first half let its destructor do it.
    group.appendChild(std::make_unique<LELeafHost>());
    auto* child = pw_test::appendOwned(group, std::make_unique<pw_test::LoggedGroup>("child", log));
    pw_test::listAtEnd(group, child);
    group.deleteAllChildren();
    EXPECT_EQ(log, std::vector<std::string>({"delete child"}));
}

namespace {

/// "c" and the number, appended: "c" + std::to_string(i) draws a false gcc 12 -O3 warning.
std::string childName(std::size_t i)
{
    std::string name = "c";
    name += std::to_string(i);
    return name;
}

} // namespace

TEST(LEHostChildren, DeletingAllChildrenDeletesEachOnceInFirstEntryOrderInShortAndLongLists)
{
    // Short and long child lists are checked for repeats in different ways.
    for (const std::size_t count : {std::size_t(3), std::size_t(16), std::size_t(17), std::size_t(80)}) {
        SCOPED_TRACE(count);
        std::vector<std::string> log;
        LEGroupHost group;
        std::vector<LE_IF*> children;
        for (std::size_t i = 0; i < count; ++i)
            children.push_back(pw_test::appendOwned(group, std::make_unique<pw_test::LoggedGroup>(childName(i), log)));
        // With three children the list reads c0, c1, c2, c1. Four entries must give three
        // deletions, in the order in which each child is first listed, so the late entry for c1
        // adds nothing to the log.
        pw_test::listAtEnd(group, children[1]); // listed again, at the end
        group.deleteAllChildren();
        // Checked with ASSERT because the loop below indexes the log by child; a shorter log would
        // be read past its end.
        ASSERT_EQ(log.size(), count);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(log[i], "delete " + childName(i));
        EXPECT_EQ(group.getChildCount(), 0u);
    }
}

TEST(LEHostChildren, RemovingThroughTheIteratorMovesItToTheEntryThatFollowed)
{
    // "a" is listed twice; removing either entry drops both, wherever the iterator stands.
    const struct {
        const char* name;
        std::size_t at;
        const char* next;
    } cases[] = {
        {"first entry", 0, "b"},
        {"second entry, its twin before it", 2, "c"},
        {"the last", 3, nullptr},
    };
    // The list is a, b, a, c. Removing a at entry 0 leaves b, c with the iterator on b. Removing
    // it at entry 2 leaves the same list with the iterator on c, although c has moved up by two
    // places. Removing c at entry 3 leaves three entries and the iterator at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        LEGroupHost group;
        auto* a = pw_test::appendOwned(group, std::make_unique<pw_test::LoggedGroup>("a", log));
        auto* b = pw_test::appendOwned(group, std::make_unique<pw_test::LoggedGroup>("b", log));
        pw_test::listAtEnd(group, a);
        auto* cc = pw_test::appendOwned(group, std::make_unique<pw_test::LoggedGroup>("c", log));
        // Pointers are noted by name before the removal. Afterwards just the survivors are looked
        // up, and they are compared without being followed.
        const std::map<std::string, LE_IF*> byName = {{"a", a}, {"b", b}, {"c", cc}};

        auto it = group.getChildIterator();
        for (std::size_t i = 0; i < c.at; ++i)
            it->next();
        const std::string removed = c.at == 3 ? "c" : "a";
        it->remove();
        EXPECT_EQ(log, std::vector<std::string>({std::string("delete ").append(removed)}));
        EXPECT_EQ(group.getChildCount(), removed == "a" ? 2u : 3u);
        if (c.next)
            EXPECT_EQ(it->current(), byName.at(c.next));
        else
            EXPECT_TRUE(it->isAtEnd());
    }
}

TEST(LEHostChildren, RemovingATwiceListedChildThroughTheIteratorDeletesItOnceAndDropsBothEntries)
{
    std::vector<std::string> log;
    LEGroupHost group;
    auto* child = pw_test::appendOwned(group, std::make_unique<pw_test::LoggedGroup>("child", log));
    auto* other = pw_test::appendOwned(group, std::make_unique<LELeafHost>());
    // The list is now child, other, child. Once the first entry is removed the third must be gone
    // too, or the iterator would go on from other to a node that has been deleted.
    pw_test::listAtEnd(group, child);

    auto it = group.getChildIterator();
    it->remove();

    EXPECT_EQ(log, std::vector<std::string>({"delete child"}));
    ASSERT_EQ(group.getChildCount(), 1u);
    EXPECT_EQ(it->current(), other);
    it->next();
    EXPECT_TRUE(it->isAtEnd());
}

TEST(LEHostChildren, DetachingLeavesOrClearsParentsAsEachOperationSays)
{
    LEGroupHost group;
    LELeafHost a;
    LELeafHost b;
    pw_test::listAtEnd(group, &a);
    pw_test::listAtEnd(group, &b);

    // This empties the list and nothing else: the nodes are neither deleted nor told. A caller who
    // keeps them must not rely on getParent() afterwards, while detachChild, tried below, does
    // clear the pointer.
    group.detachAllChildren();
    EXPECT_EQ(group.getChildCount(), 0u);
    EXPECT_EQ(a.getParent(), &group) << "detachAllChildren leaves the parent pointers";

    pw_test::listAtEnd(group, &a);
    group.detachChild(&a);
    EXPECT_EQ(a.getParent(), nullptr);
}

TEST(LEHostChildren, DeletingAGroupDeletesItsChildrenUnlessDetachedFirst)
{
    std::vector<std::string> log;
    // Declared outside the block so that the detached node can outlive the group it came from.
    std::unique_ptr<LE_IF> kept;
    {
        LEGroupHost group;
        group.appendChild(std::make_unique<pw_test::LoggedGroup>("owned", log));
        LE_IF* listed = pw_test::appendOwned(group, std::make_unique<pw_test::LoggedGroup>("kept", log));
        // Detaching gives ownership back, so the plain pointer has to go into an owner right
        // after. The log then shows "owned" deleted with the group and "kept" not before its own
        // reset.
        group.detachChild(listed);
        kept.reset(listed);
    }
    EXPECT_EQ(log, std::vector<std::string>({"delete owned"}));
    kept.reset();
    EXPECT_EQ(log, std::vector<std::string>({"delete owned", "delete kept"}));
}

/// A group twin, as group nodes will be: a twin (LERoot) that answers isGroup.
class GroupTwin : public LERoot {
public:
    using LERoot::LERoot;
    bool isGroup() const override { return true; }
};

TEST(LEHostGroups, OutermostGroupAndDocumentElementsAreFoundThroughTheParents)
{
    std::vector<std::string> log;
    // The elements are declared before the tree, so the twins that refer to them are destroyed
    // first. The tree is layer > A > B > G > decoration, with L directly under the layer.
    pw_test::FakeTwinElement outerElement("A", log), innerElement("B", log), graphicElement("G", log),
        looseElement("L", log);
    LEGroupHost layer;
    auto* outer = pw_test::appendOwned(layer, std::make_unique<GroupTwin>(outerElement));
    auto* inner = pw_test::appendOwned(*outer, std::make_unique<GroupTwin>(innerElement));
    auto* graphic = pw_test::appendOwned(*inner, std::make_unique<LERoot>(graphicElement));
    auto* decoration = pw_test::appendOwned(*graphic, std::make_unique<LELeafHost>());
    auto* loose = pw_test::appendOwned(layer, std::make_unique<LERoot>(looseElement));

    // The search goes on past the inner group B up to A, and A is its own outermost group. The
    // layer holds children but does not answer isGroup, so it is not counted and the loose node
    // has no group at all.
    EXPECT_EQ(graphic->getOutermostGroup(), outer);
    EXPECT_EQ(decoration->getOutermostGroup(), outer);
    EXPECT_EQ(outer->getOutermostGroup(), outer);
    EXPECT_EQ(loose->getOutermostGroup(), nullptr);
    EXPECT_TRUE(graphic->isInGroup());
    EXPECT_FALSE(loose->isInGroup());

    // The decoration has no element of its own, so getDE and getDEOwner climb to the nearest
    // ancestor that has one. Above the layer there is none, which gives null for both.
    EXPECT_FALSE(decoration->hasDE());
    EXPECT_EQ(decoration->getDE(), graphicElement.asDE());
    EXPECT_EQ(decoration->getDEOwner(), graphic);
    EXPECT_EQ(layer.getDE(), nullptr);
    EXPECT_EQ(layer.getDEOwner(), nullptr);
}

TEST(LEHostLocation, LocationToGlobalAppliesEachAncestorInTurn)
{
    LEGroupHost top;
    top.setLocation(at(100, 0));
    auto* rotated = pw_test::appendOwned(top, std::make_unique<LEGroupHost>());
    rotated->setLocation(at(10, 0, kQuarterTurn));
    auto* leaf = pw_test::appendOwned(*rotated, boxLeaf(rect(0, 0, 1, 1), at(5, 0)));

    // The leaf's own location counts as the first step: (1, 0) + (5, 0) = (6, 0). The quarter turn
    // makes that (0, 6), the move by 10 gives (10, 6), and the top group's 100 gives (110, 6). The
    // angles simply add up.
    PWLocation location(PWPosition(1, 0), PWOrientation(0.25));
    leLocationToGlobal(*leaf, location);

    EXPECT_NEAR(location.position.x, 110.0, 1e-12);
    EXPECT_NEAR(location.position.y, 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(location.orientation.angle, kQuarterTurn + 0.25);
}

TEST(LEHostInterfaces, NoNodeSupportsAnUnassignedIdentifier)
{
    std::vector<std::string> log;
    pw_test::FakeTwinElement element("E", log);
    LEGroupHost group;
    LELeafHost leaf;
    LERoot root(element);
    LEWorkspaceRoot workspaceRoot(nullptr, nullptr);
    LE_IFWrapper wrapper(std::make_unique<LEGroupHost>());
    // The list's type is spelled out because the five pointers have different types and no common
    // one could be deduced from the braces.
    for (const LE_IF* node : std::initializer_list<const LE_IF*>{&group, &leaf, &root, &workspaceRoot, &wrapper}) {
        SCOPED_TRACE(node->getDebugName());
        EXPECT_FALSE(node->supports(28));
        EXPECT_EQ(node->getInterface(28), nullptr);
        EXPECT_EQ(node->getObjectID(), -1);
    }
}

// Declared ahead because observer and subject interfaces each name the other as a template
// argument.
class ElementSubject_IF;
class ElementObserver_IF : public ObserverBase_IF<ElementSubject_IF> {};
class ElementSubject_IF : public SubjectBase_IF<ElementObserver_IF> {};
using ElementSubject = SubjectBaseImpl<ElementSubject_IF, ElementObserver_IF>;

/// A twin that observes its element, as graphic and group nodes do.
class ObservingNode : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl>,
                      public ObserverBaseImpl<ElementObserver_IF> {
public:
    // Needed because the copy constructor declared below keeps the compiler from supplying a
    // default one.
    ObservingNode() = default;
    std::unique_ptr<LE_IF> clone() const override
    {
        // The copy constructor is private, so make_unique could not call it. It copies the node
        // itself; the children are then cloned one by one, which gives the copy nodes of its own
        // to delete.
        std::unique_ptr<ObservingNode> copy(new ObservingNode(*this));
        layout_detail::appendClonesOf(childList(), *copy);
        return copy;
    }

private:
    // Private, so that code outside copies through clone() and cannot end up with a node whose
    // children were left out.
    ObservingNode(const ObservingNode&) = default;
};

TEST(LEHostClone, CloneStartsUnattachedToTheSourcesSubjects)
{
    // Held by pointer so that the element can be destroyed in the middle of the test, while its
    // observers still exist.
    auto element = std::make_unique<ElementSubject>();
    ObservingNode source;
    source.subscribe(element.get());

    std::unique_ptr<LE_IF> copy = source.clone();
    auto& observingCopy = dynamic_cast<ObservingNode&>(*copy);
    EXPECT_EQ(observingCopy.subjectCount(), 0u);
    // One observer means that the source is still subscribed and the copy did not add itself. A
    // copied subscription would be known to one side alone: the element could not tell the copy
    // when it goes.
    EXPECT_EQ(element->observerCount(), 1u);

    // The element goes first; the copy must not reach it when it goes.
    element.reset();
    EXPECT_EQ(source.subjectCount(), 0u);
    copy.reset();
}

} // namespace

namespace {

/// Interfaces and offering objects with several bases each, so that the interface sits at a
/// different place in each kind of object, and one kind that offers the wrong interface.
class CastFirst_IF : public Q7_NS::ObjectInterface_IF {
public:
    virtual int first() const = 0;
};
class CastSecond_IF : public Q7_NS::ObjectInterface_IF {
public:
    virtual int second() const = 0;
};
struct CastPadding {
    // Makes the type polymorphic and, with the numbers below, gives it a size. As the first base
    // it pushes the interfaces away from the start of the object, so a cast has to adjust the
    // pointer.
    virtual ~CastPadding() = default;
    double pad[3] = {};
};

template <int N>
class CastOffering : public CastPadding, public CastFirst_IF, public CastSecond_IF {
public:
    // The size of the number tells which kind of object answered and its sign which interface, so
    // a pointer adjusted wrongly shows up in the value returned.
    int first() const override { return N; }
    int second() const override { return -N; }
    Q7_NS::ObjectInterface_IF* offer(int which)
    {
        // The cast names the way up. Both interfaces bring their own ObjectInterface_IF, so a
        // direct conversion of this would be ambiguous, and the two choices give different
        // addresses within the same object.
        if (which == 1)
            return static_cast<CastFirst_IF*>(this);
        return static_cast<CastSecond_IF*>(this);
    }
    // Gives the kinds different sizes on top of their different types.
    double extra[N] = {};
};

class CastOnlyFirst : public CastPadding, public CastFirst_IF {
public:
    // This kind has no second interface, so asking it for CastSecond_IF must give null.
    int first() const override { return 9; }
};

class CastOfferer : public Q7_NS::ObjectID_IF {
public:
    // Keeps the pointer without owning it and returns it for whatever identifier is asked, so the
    // tests alone decide what interfaceCast gets to see.
    explicit CastOfferer(Q7_NS::ObjectInterface_IF* offered) : m_offered(offered) {}
    std::string getDebugName() const override { return "CastOfferer"; }
    bool supports(int) const override { return m_offered != nullptr; }
    const Q7_NS::ObjectInterface_IF* getInterface(int) const override { return m_offered; }
    Q7_NS::ObjectInterface_IF* getInterface(int) override { return m_offered; }
    int getObjectID() const override { return -1; }

private:
    Q7_NS::ObjectInterface_IF* m_offered;
};

} // namespace

// interfaceCast remembers casts by kind of object: over many kinds in turn, each offering its
// interfaces from different places, every answer must still be the cast's own.
TEST(InterfaceCast, AnswersAsACastForEveryKindOfObjectInTurn)
{
    CastOffering<1> a;
    CastOffering<2> b;
    CastOffering<3> c;
    CastOffering<4> d;
    CastOffering<5> e;
    CastOnlyFirst f;
    // From the second round on, each kind has been seen before and others have come in between, so
    // remembered answers are put to use and must not be mixed up.
    for (int round = 0; round < 3; ++round) {
        // Objects a and e appear twice, offered once from each interface. The kind of object is
        // then the same but the starting address is not, so an adjustment remembered for one must
        // not be applied to the other.
        for (const auto& [offering, n] : {std::pair<Q7_NS::ObjectInterface_IF*, int>{a.offer(1), 1},
                                          {b.offer(1), 2}, {c.offer(1), 3}, {d.offer(1), 4}, {e.offer(1), 5},
                                          {a.offer(2), 1}, {e.offer(2), 5},
                                          {static_cast<CastFirst_IF*>(&f), 9}}) {
            CastOfferer offerer(offering);
            const CastOfferer& constant = offerer;
            CastFirst_IF* first = Q7_NS::interfaceCast<CastFirst_IF>(offerer, 1);
            const CastSecond_IF* second = Q7_NS::interfaceCast<CastSecond_IF>(constant, 1);
            // dynamic_cast is the reference, also across the object: an offer made through the
            // first interface must still lead to the second where the object has both.
            EXPECT_EQ(first, dynamic_cast<CastFirst_IF*>(offering)) << n;
            EXPECT_EQ(second, dynamic_cast<CastSecond_IF*>(offering)) << n;
            // At least one cast has to succeed; otherwise both value checks below would be skipped
            // and the round would pass without testing anything.
            ASSERT_TRUE(first || second);
            if (first) {
                EXPECT_EQ(first->first(), n);
            }
            if (second) {
                EXPECT_EQ(second->second(), -n);
            }
        }
    }
    // An object that offers no interface must give null from the cast and not be looked at any
    // further.
    CastOfferer nothing(nullptr);
    EXPECT_EQ(Q7_NS::interfaceCast<CastFirst_IF>(nothing, 1), nullptr);
}

/*
 * Checks how straight and path baselines accept segments, place items along their geometry, and
 * answer questions about bounds, cursor, selection and drawing. Items are handed to a segment, so
 * a segment has to be added to the baseline first; the items then become children of the baseline,
 * directly on a straight line and inside a locator on a path. Distances given to a segment count
 * from its own start, while baselineDistance counts from the start of the baseline. The last test
 * puts several lines into a collection, which owns them and passes hits on to them.
 */
#include "text_layout_fixture.h"
#include "text_nodes_fixture.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_curve.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/text/q7_baseline_collection.h"
#include "core_engine/text/q7_le_path_baseline.h"
#include "core_engine/text/q7_le_straight_baseline.h"
#include "support/recording_view.h"

#include "core_engine/text/q7_locator_nodes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace Q7_NS::test {
namespace {

using pw_test::rect;

// The line is short and level so that expected values can be worked out by hand: an offset along
// it is also an x coordinate, and its text band runs from y = 10 - 1 = 9 to y = 10 + 2 = 12.
class BaselineTest : public TextLayoutTest {
protected:
    /// A 30 mm line at y = 10, ascent 2, descent 1.
    static std::unique_ptr<LEStraightBaseline> line()
    {
        return std::make_unique<LEStraightBaseline>(PWPosition(0, 10), PWPosition(30, 10), 5.0, nullptr, 2.0, 1.0);
    }
};

TEST_F(BaselineTest, SegmentRequestsClampRoundingAndRefuseTheRest)
{
    struct Case {
        double start;
        double end;
        bool made;
        double clampedStart;
        double clampedEnd;
    };
    // An overshoot of 5e-7 counts as rounding and is pulled back to the line's end, while 0.001
    // past the end or 0.01 before the start is refused. Empty and reversed ranges are refused too.
    // NAN has its own case because ordered comparisons with it are false, so a check written as
    // "refuse if start < 0" would let it through.
    for (const Case& c : {Case{0.0, 30.0, true, 0.0, 30.0}, Case{-5e-7, 30.0 + 5e-7, true, 0.0, 30.0},
                          Case{5.0, 30.001, false, 0, 0}, Case{-0.01, 10.0, false, 0, 0},
                          Case{10.0, 10.0, false, 0, 0}, Case{12.0, 10.0, false, 0, 0},
                          Case{NAN, 10.0, false, 0, 0}}) {
        auto baseline = line();
        EXPECT_EQ(baseline->addSegment(c.start, c.end), c.made) << c.start << " " << c.end;
        // Asserted rather than expected, because the checks below index the first segment. A
        // refused request must also leave the list empty.
        ASSERT_EQ(baseline->segments().size(), c.made ? 1u : 0u);
        if (c.made) {
            // Exact equality is meant: a start of -5e-7 has to be stored as 0.0, not merely as
            // something close to it.
            EXPECT_EQ(baseline->segments()[0]->startOffset(), c.clampedStart);
            EXPECT_EQ(baseline->segments()[0]->length(), c.clampedEnd - c.clampedStart);
        }
    }
    EXPECT_THROW(segmentAt(line()->segments(), 0), Q7RangeError);
}

TEST_F(BaselineTest, SegmentsKeepTheirOrderAndPlaceItemsOnTheirLine)
{
    // The first segment is held by the line itself, the later ones apart: all read alike.
    for (const std::size_t count : {1u, 2u, 3u}) {
        auto baseline = line();
        // Segments cover 0 to 8, 10 to 18 and 20 to 28, leaving gaps of 2, so a segment that
        // reported its neighbour's offset would show up at once.
        for (std::size_t index = 0; index < count; ++index)
            ASSERT_TRUE(baseline->addSegment(10.0 * static_cast<double>(index), 10.0 * static_cast<double>(index) + 8.0));
        const LEBaselineSegments& segments = baseline->segments();
        ASSERT_EQ(segments.size(), count);
        std::size_t index = 0;
        for (const auto& segment : segments) {
            // Iteration and indexing must give the same segment at each step, wherever that
            // segment is held.
            ASSERT_EQ(segment, segments[index]);
            EXPECT_EQ(segment->startOffset(), 10.0 * static_cast<double>(index));
            EXPECT_EQ(segment->length(), 8.0);
            EXPECT_EQ(segment->startPoint(), PWPosition(10.0 * static_cast<double>(index), 10.0));
            EXPECT_EQ(segment->endPoint(), PWPosition(10.0 * static_cast<double>(index) + 8.0, 10.0));
            ++index;
        }
        EXPECT_EQ(index, count);
        EXPECT_EQ(segments.front(), segments[0]);
        EXPECT_EQ(segments.back(), segments[count - 1]);
        // The list's own at() reports a bad index with std::out_of_range, unlike segmentAt, which
        // throws Q7RangeError for the same mistake.
        EXPECT_THROW(static_cast<void>(segments.at(count)), std::out_of_range);

        auto node = contentNode("last", 1.0);
        // The raw pointer is taken before the move, since node is null afterwards. It stays usable
        // because the item lives on as a child of the baseline.
        LE_CSItem* item = node.get();
        segments.back()->addItemNode(std::move(node), 1.0, 1.0);
        EXPECT_EQ(item->getParent(), baseline.get());
        // The item sits 1.0 into the last segment, so with three segments its distance is 20 + 1 =
        // 21.
        EXPECT_DOUBLE_EQ(item->baselineDistance(), 10.0 * static_cast<double>(count - 1) + 1.0);
    }
    // A line whose ends meet has no direction to lay text along.
    EXPECT_TRUE(line()->hasGeometry());
    EXPECT_FALSE(LEStraightBaseline(PWPosition(4, 4), PWPosition(4, 4), 0.0, nullptr, 1, 1).hasGeometry());
}

TEST_F(BaselineTest, LocationAtStopsAtTheLineEndAndItemsAreSetAlongTheLine)
{
    // The ends form a 3-4-5 triangle: the line is 5 long and each unit along it moves by (0.6,
    // 0.8).
    auto baseline = std::make_unique<LEStraightBaseline>(PWPosition(0, 0), PWPosition(3, 4), 0.0, nullptr, 1, 1);
    // 7.0 lies 2 beyond the end. The position stops at the end point, but the angle is still that
    // of the line.
    const PWLocation end = baseline->locationAt(7.0);
    EXPECT_EQ(end.position, PWPosition(3, 4));
    EXPECT_DOUBLE_EQ(end.orientation.angle, std::atan2(4.0, 3.0));

    ASSERT_TRUE(baseline->addSegment(1.0, 5.0));
    auto node = contentNode("a", 1.0);
    LE_CSItem* item = node.get();
    baseline->segments()[0]->addItemNode(std::move(node), 1.5, 1.0);
    // The segment starts at 1.0 and the item 1.5 into it, giving 2.5 along the line. That is the
    // point (2.5 * 0.6, 2.5 * 0.8) = (1.5, 2.0) expected below.
    EXPECT_DOUBLE_EQ(item->baselineDistance(), 2.5);
    EXPECT_NEAR(item->getLocation().position.x, 1.5, 1e-12);
    EXPECT_NEAR(item->getLocation().position.y, 2.0, 1e-12);
    EXPECT_EQ(baseline->getFirstChild(), item);
}

TEST_F(BaselineTest, AngleAndLengthAreTheMeasuresOfTheEndsToTheBit)
{
    // The line keeps its ends only: what it places along them must come out as a measured
    // segment between them, down to the sign of a zero angle.
    struct Case {
        PWPosition start;
        PWPosition end;
    };
    // Besides ordinary slopes, the cases include a line running backwards, one whose ends meet,
    // and two only about 1e-12 long that differ in direction.
    for (const Case& c : {Case{PWPosition(0, 10), PWPosition(30, 10)}, Case{PWPosition(-17.3, 251.7), PWPosition(-8.3, 251.7)},
                          Case{PWPosition(30, 10), PWPosition(0, 10)}, Case{PWPosition(0, 0), PWPosition(3, 4)},
                          Case{PWPosition(5, 0), PWPosition(5, -7)}, Case{PWPosition(4, 4), PWPosition(4, 4)},
                          Case{PWPosition(1, 2), PWPosition(1 + 1e-12, 2)}, Case{PWPosition(1, 2), PWPosition(1 - 1e-12, 2)}}) {
        const PWLineSegDef::Measures measures = PWLineSegDef::measure(c.start, c.end);
        LEStraightBaseline baseline(c.start, c.end, 0.0, nullptr, 1, 1);
        const PWLocation inside = baseline.locationAt(measures.length / 2);
        const PWLocation beyond = baseline.locationAt(measures.length + 1);
        // Comparing bit patterns tells 0.0 from -0.0, which == treats as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(inside.orientation.angle), std::bit_cast<std::uint64_t>(measures.angle))
            << c.end.x << " " << c.end.y;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(beyond.orientation.angle), std::bit_cast<std::uint64_t>(measures.angle));
        EXPECT_EQ(beyond.position, c.end);
        const PWPosition along(std::cos(measures.angle), std::sin(measures.angle));
        // With no length there is no halfway point to compute, so the end itself is expected. The
        // other cases repeat the same arithmetic as the baseline and are compared exactly.
        EXPECT_EQ(inside.position, measures.length > 0 ? c.start + along * (measures.length / 2) : c.end);
        // Lines of 1e-6 or less are left out, as their whole length is of the order of the
        // rounding that segment requests forgive.
        if (measures.length > 1e-6) {
            // Each request goes to a fresh line, so the second is judged on its length alone and
            // not on a segment already present.
            EXPECT_TRUE(LEStraightBaseline(c.start, c.end, 0.0, nullptr, 1, 1).addSegment(0.0, measures.length));
            EXPECT_FALSE(LEStraightBaseline(c.start, c.end, 0.0, nullptr, 1, 1).addSegment(0.0, measures.length + 1e-3));
        }
    }
}

TEST_F(BaselineTest, ALineGivenALocationKeepsItAndItsParentBoundsFollow)
{
    LEGroupHost parent;
    auto owned = line();
    LEStraightBaseline* baseline = owned.get();
    ASSERT_TRUE(baseline->addSegment(0.0, 30.0));
    fillSegment(*baseline->segments()[0], 3, 2.0);
    parent.appendChild(std::move(owned));
    // The location starts at the origin although the line runs at y = 10: the ends are coordinates
    // within the baseline's own frame, and the location moves that frame.
    EXPECT_EQ(baseline->getLocation().position, PWPosition(0, 0));
    EXPECT_EQ(baseline->getLocation().orientation.angle, 0.0);
    // Reading the bounds before the move matters: a parent that cached them must notice the
    // child's new location, or the second reading would repeat the first.
    const PWBounds before = parent.getBounds();
    ASSERT_TRUE(before.valid);

    baseline->setLocation(PWLocation(PWPosition(5, -2), PWOrientation(0.0)));
    EXPECT_EQ(baseline->getLocation().position, PWPosition(5, -2));
    const PWBounds after = parent.getBounds();
    EXPECT_DOUBLE_EQ(after.origin.x, before.origin.x + 5);
    EXPECT_DOUBLE_EQ(after.origin.y, before.origin.y - 2);

    // A selection made afterwards leaves the location as it was.
    baseline->setSelection(nullptr, nullptr, 1);
    EXPECT_EQ(baseline->getLocation().position, PWPosition(5, -2));
    baseline->setLocation(PWLocation(PWPosition(1, 1), PWOrientation(0.25)));
    EXPECT_EQ(baseline->getLocation().orientation.angle, 0.25);
    // The order is also tried the other way round: giving a location after selecting must not drop
    // the selection.
    EXPECT_TRUE(baseline->hasSelection());
}

TEST_F(BaselineTest, SelectionOverTheMiddleOfThreeSegmentsGivesOneClippedRegion)
{
    auto baseline = line();
    ASSERT_TRUE(baseline->addSegment(0.0, 8.0));
    ASSERT_TRUE(baseline->addSegment(10.0, 20.0));
    ASSERT_TRUE(baseline->addSegment(22.0, 30.0));
    fillSegment(*baseline->segments()[0], 4, 2.0, 0.0, "l");
    LE_IF* middleLast = nullptr;
    {
        auto& middle = *baseline->segments()[1];
        for (int i = 0; i < 5; ++i) {
            auto node = contentNode("m" + std::to_string(i), 2.0);
            middleLast = node.get();
            // Offsets are relative to the middle segment, which starts at 10, so m0 to m4 stand at
            // 12 - 2 = 10, then 12, 14, 16 and 18 along the line.
            middle.addItemNode(std::move(node), i * 2.0, 2.0);
        }
    }
    fillSegment(*baseline->segments()[2], 4, 2.0, 0.0, "r");
    const LE_IF* middleFirst = nullptr;
    // The item is looked up by name among the baseline's children, which hold the items of all
    // three segments. The prefixes l, m and r keep the names apart.
    for (auto it = baseline->getChildIteratorRO(); !it->isAtEnd(); it->next())
        if (it->current()->getDebugName() == nodeName("m1"))
            middleFirst = it->current();
    ASSERT_NE(middleFirst, nullptr);

    // The region starts at the left edge of m1, at 12, and ends at the left edge of m4, at 18. An
    // explicit last item thus marks where the selection stops and is not itself covered.
    baseline->setSelection(middleFirst, middleLast, 0);
    ASSERT_EQ(baseline->selectionRegions().size(), 1u);
    const PWBounds region = baseline->selectionRegions()[0]->getBounds();
    EXPECT_DOUBLE_EQ(region.origin.x, 12.0);
    EXPECT_DOUBLE_EQ(region.origin.x + region.extents.width, 18.0);
    // Vertically the region takes the line's band, from 10 - 1 = 9 with a height of 2 + 1 = 3, and
    // not the size of the items.
    EXPECT_DOUBLE_EQ(region.origin.y, 9.0);
    EXPECT_DOUBLE_EQ(region.extents.height, 3.0);
    EXPECT_EQ(baseline->selectionRegions()[0]->getParent(), baseline.get());

    // The whole line: one region per segment, the last running to the last item's right edge.
    baseline->setSelection(nullptr, nullptr, 0);
    // Null for both ends selects from the first item to the last, this time including it: the
    // right segment starts at 22 and holds four items of width 2, so it ends at 30.
    ASSERT_EQ(baseline->selectionRegions().size(), 3u);
    const PWBounds last = baseline->selectionRegions()[2]->getBounds();
    EXPECT_DOUBLE_EQ(last.origin.x + last.extents.width, 30.0);
    EXPECT_DOUBLE_EQ(baseline->getStyledBounds().origin.y, 9.0);

    baseline->clearSelection();
    EXPECT_FALSE(baseline->hasSelection());
    // Clearing must also forget the stored end item, not just remove the regions.
    EXPECT_EQ(baseline->selectionFirst(), nullptr);
}

TEST_F(BaselineTest, SelectionOnAnEmptyLineChangesNothing)
{
    auto baseline = line();
    baseline->addSegment(0.0, 30.0);
    // The line has a segment but no items, so there is nothing for null ends to stand for and no
    // selection comes about.
    baseline->setSelection(nullptr, nullptr, 0);
    EXPECT_FALSE(baseline->hasSelection());
    EXPECT_FALSE(baseline->hasItems(1));
    EXPECT_FALSE(baseline->hasItems(2));
}

TEST_F(BaselineTest, HighlightRegionsTakeTheirKindsColourAndHitOnlyInside)
{
    ColourManagerBody& colours = ColourManagerBody::instance();
    const LETextSelectionRegion second(rect(0, 0, 4, 2), 5);
    const LETextSelectionRegion first(rect(0, 0, 4, 2), 1);
    const LETextSelectionRegion other(rect(1, 1, 4, 2), 7);
    EXPECT_TRUE(second.fillStyle()->primaryColour == colours.makeRGBColour(211 / 255.0, 190 / 255.0, 226 / 255.0));
    EXPECT_TRUE(first.fillStyle()->primaryColour == colours.makeRGBColour(181 / 255.0, 213 / 255.0, 1.0));
    // Kinds 1 and 7 yield the same fill style even though the rectangles differ, so the style
    // depends on the kind alone here.
    EXPECT_EQ(first.fillStyle(), other.fillStyle());
    EXPECT_TRUE(first.supports(kLETextSelectionInterface));
    EXPECT_FALSE(first.supports(kLECSItemInterface));

    LETextSelectionRegion region(rect(0, 0, 4, 2), 0);
    pw_test::RecordingView view;
    pw_test::HitRecorder visitor;
    double tolerance = 0.5;
    EXPECT_TRUE(region.hit(view, PWPosition(2, 1), tolerance, &visitor, false));
    // The point is only 0.2 outside the right edge and the tolerance is 0.5, yet it misses: the
    // tolerance does not widen a highlight.
    EXPECT_FALSE(region.hit(view, PWPosition(4.2, 1), tolerance, &visitor, false));
    // The visitor was given both tries, so a count of one shows that a miss reports nothing.
    EXPECT_EQ(visitor.visited.size(), 1u);
    EXPECT_THROW(region.appendChild(nullptr), Q7ProgramError);
}

TEST_F(BaselineTest, CursorAtFindsTheNearestItemAndTrailsPastTheLastOne)
{
    auto baseline = line();
    baseline->addSegment(0.0, 30.0);
    fillSegment(*baseline->segments()[0], 3, 2.0, 4.0); // items at 4, 6 and 8
    struct Case {
        double x;
        const char* item;
        bool trailing;
    };
    // The switch from one item to the next comes at an item's middle: i0 spans 4 to 6, so 4.9
    // gives i0 and 5.1 gives i1. The last item has no successor, so past its middle at 9 the
    // cursor stays on i2 and turns trailing.
    for (const Case& c : {Case{0.0, "i0", false}, Case{4.9, "i0", false}, Case{5.1, "i1", false},
                          Case{8.9, "i2", false}, Case{9.1, "i2", true}, Case{29.0, "i2", true}}) {
        for (int mode : {1, 2}) {
            auto cursor = baseline->cursorAt(PWPosition(c.x, 10.0), mode);
            ASSERT_FALSE(cursor->isAtEnd());
            EXPECT_EQ(cursor->currentNode()->getDebugName(), nodeName(c.item)) << c.x;
            EXPECT_EQ(cursor->isTrailing(), c.trailing) << c.x;
        }
    }
}

TEST_F(BaselineTest, CachedBoundsFollowTheChildrenAndDecorationsAreKeptApart)
{
    auto baseline = line();
    baseline->addSegment(0.0, 30.0);
    LE_IF* last = fillSegment(*baseline->segments()[0], 3, 2.0);
    EXPECT_DOUBLE_EQ(baseline->getBounds().extents.width, 6.0);
    // The width was read just before, so this deletion has to invalidate the cached value: 6 drops
    // to 4.
    baseline->deleteChild(last);
    EXPECT_DOUBLE_EQ(baseline->getBounds().extents.width, 4.0);

    DecorationRun run;
    // The two entries join into one decoration reaching from 1.0 to 3.0, hence the single child
    // and the width of 2.0 below.
    run.entries = {{1.0, 1.5, 2.0}, {2.0, 2.5, 3.0}};
    run.verticalOffset = -0.5;
    baseline->segments()[0]->addDecorationLine(run);
    ASSERT_EQ(baseline->decorations().getChildCount(), 1u);
    const LE_IF* decoration = baseline->decorations().getFirstChild();
    // The decoration is placed at the line's start and keeps its bounds in its own frame, so their
    // y is just the offset of -0.5, not 9.5.
    EXPECT_EQ(decoration->getLocation().position, PWPosition(0, 10));
    EXPECT_DOUBLE_EQ(decoration->getBounds().origin.x, 1.0);
    EXPECT_DOUBLE_EQ(decoration->getBounds().extents.width, 2.0);
    EXPECT_DOUBLE_EQ(decoration->getBounds().origin.y, -0.5);

    baseline->clearLine();
    EXPECT_FALSE(baseline->hasChildren());
    EXPECT_FALSE(baseline->getBounds().valid);
    // Decorations are held apart from the children, so clearLine has to empty both.
    EXPECT_EQ(baseline->decorations().getChildCount(), 0u);
    EXPECT_THROW(baseline->clone(), Q7NotImplementedError);
}

TEST_F(BaselineTest, PortrayDrawsHighlightsUnderTheTextAndGuidesOnRequest)
{
    auto baseline = line();
    baseline->addSegment(0.0, 30.0);
    fillSegment(*baseline->segments()[0], 2, 2.0);
    baseline->setSelection(nullptr, nullptr, 0);
    pw_test::RecordingView view;
    baseline->portray(view, PWLocation(), PortrayContext{kShowTextSelection | kShowBaselineGuides, 0,
                                                         false, false},
                      false);
    const auto& log = view.log();
    // Gives the index of the first log entry that begins with the text, or -1. rfind with position
    // 0 can only match at the very start, which makes it a prefix test.
    const auto find = [&](const std::string& text) {
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].rfind(text, 0) == 0)
                return static_cast<long>(i);
        return -1L;
    };
    // Both entries must be present before their order is compared: a missing highlight would give
    // -1, which is less than any index and would pass the order check.
    ASSERT_GE(find("portray styled region"), 0);
    ASSERT_GE(find("portray segment"), 0);
    EXPECT_LT(find("portray styled region"), find("portray segment"));

    // Entries of the first drawing would otherwise still be found. The selection stays set on the
    // baseline, so the second drawing shows that the context's flags decide what is drawn.
    view.clear();
    baseline->portray(view, PWLocation(), PortrayContext{}, false);
    EXPECT_EQ(find("portray styled region"), -1);
    EXPECT_EQ(find("portray segment"), -1);
}

// ---- path baselines ----

/// A counter-clockwise circle of radius r about the origin, starting at (r, 0).
PWPathDef circle(double r)
{
    PWPolyLineDef polyLine;
    const int steps = 720;
    // The loop includes i = steps, giving 721 points, so that the last one returns to the start
    // and closes the ring.
    for (int i = 0; i <= steps; ++i) {
        const double a = 2.0 * std::numbers::pi * i / steps;
        polyLine.appendPoint(PWPosition(r * std::cos(a), r * std::sin(a)));
    }
    polyLine.update();
    PWPathDef path;
    path.appendContour(polyLine, true);
    path.update();
    return path;
}

TEST_F(BaselineTest, ItemsOnACircleAreTurnedByTheTangentAtTheirCentres)
{
    const CSParaStyle style = paraStyle();
    std::unique_ptr<LEPathBaseline> baseline;
    {
        // The baseline keeps its own copy: the path it was made from goes away at once.
        const PWPathDef path = circle(10.0);
        baseline = std::make_unique<LEPathBaseline>(path, &style);
    }
    ASSERT_TRUE(baseline->hasGeometry());
    ASSERT_TRUE(baseline->addSegment(0.0, baseline->getPath().length()));
    fillSegment(*baseline->segments()[0], 3, 2.0, 1.0);

    int index = 0;
    // The children met here are locators, not the items themselves; the item inside is reached
    // through its layout interface.
    for (auto it = baseline->getChildIteratorRO(); !it->isAtEnd(); it->next(), ++index) {
        const LE_IF& locator = *it->current();
        ASSERT_NE(dynamic_cast<const LELocator*>(&locator), nullptr);
        const auto* item = interfaceCast<LELayoutItem_IF>(locator, kLELayoutItemInterface);
        ASSERT_NE(item, nullptr);
        const double s = 1.0 + index * 2.0;
        EXPECT_DOUBLE_EQ(item->baselineDistance(), s);
        // The item's placement in the baseline's frame: the locator's composed with its own.
        const PWLocation placed = composeLocation(locator.getLocation(), static_cast<const LE_IF*>(item)->getLocation());
        // On a circle of radius 10 an arc length s turns by s / 10, and the tangent is a quarter
        // turn ahead. The first item starts at 1 and is 2 wide, so its centre is at 2 and its
        // angle is 0.2 + pi / 2.
        const double centreAngle = (s + 1.0) / 10.0 + std::numbers::pi / 2.0; // tangent at the centre
        // A chord's direction differs from the true tangent by at most half a step, pi / 720 or
        // about 0.0044, which the tolerance of 0.005 just admits.
        EXPECT_NEAR(placed.orientation.angle, centreAngle, 5e-3) << index; // a 720-sided circle
        // Its centre lies on the circle.
        const PWPosition centre = placed.apply(PWPosition(1.0, 0.0));
        // The middle of a chord lies at most 10 * (1 - cos(pi / 720)), about 0.0001, inside the
        // circle.
        EXPECT_NEAR(std::hypot(centre.x, centre.y), 10.0, 1e-3) << index;
    }
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(baseline->hasItems(1));

    baseline->setSelection(nullptr, nullptr, 0);
    // There is only one segment, yet three regions: on a path each item gets its own, turned with
    // that item, where a straight line needs one per segment.
    ASSERT_EQ(baseline->selectionRegions().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(baseline->selectionRegions()[i]->getLocation().orientation.angle,
                    (1.0 + 2.0 * i + 1.0) / 10.0 + std::numbers::pi / 2.0, 5e-3);
    EXPECT_TRUE(baseline->getStyledBounds().valid);
    baseline->clearSelection();
    EXPECT_FALSE(baseline->hasSelection());
}

TEST_F(BaselineTest, PathBaselineRefusesSegmentsBeyondItsPathAndTrailsPastTheLastItem)
{
    const CSParaStyle style = paraStyle();
    PWPathDef path;
    path.appendContour(PWLineSegDef(PWPosition(0, 0), PWPosition(20, 0)), true);
    path.update();
    LEPathBaseline baseline(path, &style);
    EXPECT_FALSE(baseline.addSegment(2.0, 25.0));
    EXPECT_FALSE(baseline.addSegment(5.0, 5.0));
    // As on a straight line, an end 1e-7 past the path's length of 20 is taken as rounding.
    EXPECT_TRUE(baseline.addSegment(2.0, 20.0 + 1e-7));
    fillSegment(*baseline.segments()[0], 2, 2.0); // items at 2 and 4
    auto cursor = baseline.cursorAt(PWPosition(19, 0), 1);
    EXPECT_NE(dynamic_cast<const LELocator*>(cursor->currentNode()), nullptr);
    EXPECT_TRUE(cursor->isTrailing());
    // A trailing cursor still reports the start of its item, 4, and not the right edge at 6.
    EXPECT_DOUBLE_EQ(cursor->currentDistance(), 4.0);
    auto near = baseline.cursorAt(PWPosition(2.2, 0), 1);
    EXPECT_DOUBLE_EQ(near->currentDistance(), 2.0);
    EXPECT_FALSE(near->isTrailing());
    // No ascent is passed in for a path baseline; it comes from the font metrics of the paragraph
    // style.
    EXPECT_DOUBLE_EQ(baseline.ascent(), style.itemStyle.font.stretchedMetrics.ascent);
}

// ---- the collection ----

TEST_F(BaselineTest, CollectionOwnsItsLinesAndHitsThemInOrder)
{
    LEBaseLineCollection collection;
    pw_test::RecordingView view;
    pw_test::HitRecorder visitor;
    double tolerance = 0.0;
    // An empty collection has no valid bounds and is hit nowhere, not even at the origin.
    EXPECT_FALSE(collection.getBounds().valid);
    EXPECT_FALSE(collection.hit(view, PWPosition(0, 0), tolerance, &visitor, false));

    for (int i = 0; i < 3; ++i) {
        auto baseline = line();
        baseline->addSegment(0.0, 30.0);
        fillSegment(*baseline->segments()[0], 2, 2.0);
        collection.appendBaseline(std::move(baseline));
    }
    EXPECT_EQ(collection.at(0).getParent(), &collection);
    EXPECT_THROW(collection.at(3), Q7RangeError);
    EXPECT_THROW(collection.appendChild(nullptr), Q7ProgramError);

    // The three lines overlap: a hit in them reports an item and the line each, then the collection.
    EXPECT_TRUE(collection.hit(view, PWPosition(1, 10.5), tolerance, &visitor, false));
    // Three lines with two reports each, plus the collection, make 7. The item comes before its
    // line, so the lines sit at the odd indices 1, 3 and 5.
    ASSERT_EQ(visitor.visited.size(), 7u);
    EXPECT_EQ(visitor.visited[1], &collection.at(0));
    EXPECT_EQ(visitor.visited[5], &collection.at(2));
    EXPECT_EQ(visitor.visited[6], &collection);

    // A start beyond the last line removes nothing and is not an error.
    collection.removeBaselines(5, 9);
    EXPECT_EQ(collection.count(), 3u);
    collection.removeBaselines(1, 2);
    EXPECT_EQ(collection.count(), 2u);
    // An end past the last line is cut to the number of lines, so this empties the collection.
    collection.removeBaselines(0, 10);
    EXPECT_EQ(collection.count(), 0u);
}

} // namespace
} // namespace Q7_NS::test

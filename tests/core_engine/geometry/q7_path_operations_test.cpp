/*
 * Checks boolean operations and offsets on paths, their conversion to and from Clipper's integer
 * polygons, and a shortcut that cuts a horizontal band out of a region. Results are judged by
 * area, bounds, point tests or sorted rectangles, so the order and winding of the output contours
 * do not matter. An empty result counts as success, whereas input that cannot be converted must
 * return false, write to the log and leave the output empty. For the band tests the boolean is the
 * reference: BandIntersector either matches pathIntersection exactly or declines, and a declined
 * band is left to the boolean.
 */
#include "core_engine/geometry/q7_path_operations.h"

#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path_operations_p.h"
#include "core_engine/geometry/q7_polyline.h"
#include "support/geometry.h"

#include "core_engine/foundation/q7_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <list>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

using namespace Q7_NS;
using namespace Q7_NS::test;

namespace {

/// Shoelace area of a contour's outline, signed by winding.
double signedArea(const PWContour_IF& contour)
{
    std::list<PWPosition> points;
    contour.appendPoints(points);
    const std::vector<PWPosition> v = toVector(points);
    double twice = 0.0;
    // The modulo joins the last point to the first, so the outline need not repeat its start. If
    // it does, the extra term is a point crossed with itself, which is 0.
    for (size_t i = 0; i < v.size(); ++i)
        twice += v[i].cross(v[(i + 1) % v.size()]);
    return twice / 2;
}

PWRegionDef regionOf(const PWPath_IF& path)
{
    PWRegionDef region(path);
    region.update();
    return region;
}

} // namespace

TEST(PathBoolean, DifferenceOfConcentricSquaresHasOuterAndHoleBoundary)
{
    PWPathDef result;
    ASSERT_TRUE(pathDifference(result, PWPathDef(box(0, 0, 100, 100)), PWPathDef(box(25, 25, 50, 50))));
    ASSERT_EQ(result.contours().size(), 2u);
    // The inner boundary carries no hole flag either. That it encloses a hole shows only in the
    // region test below, where {50, 50} is outside and {10, 50} inside.
    for (const PWContour_IF& contour : result.contours()) {
        EXPECT_TRUE(contour.isClosed());
        EXPECT_FALSE(contour.isHole());
    }
    EXPECT_DOUBLE_EQ(result.bounds().extents.width, 100.0);
    EXPECT_DOUBLE_EQ(result.length(), 400.0 + 200.0);
    const PWRegionDef region = regionOf(result);
    EXPECT_FALSE(isPositionInRegion(region, {50, 50}));
    EXPECT_TRUE(isPositionInRegion(region, {10, 50}));
}

TEST(PathBoolean, IntersectionKeepsTheOverlapAndDisjointGivesNothing)
{
    PWPathDef result;
    ASSERT_TRUE(pathIntersection(result, PWPathDef(box(0, 0, 10, 10)), PWPathDef(box(5, 5, 10, 10))));
    ASSERT_EQ(result.contours().size(), 1u);
    // The boxes overlap from 5 to 10 on both axes, 5 x 5 = 25. The sign depends on the winding,
    // which this test leaves open.
    EXPECT_NEAR(std::fabs(signedArea(result.contours().front())), 25.0, 1e-9);

    // The result still holds the overlap from above, so the call must empty it. Finding no overlap
    // is a success with no contours and invalid bounds.
    ASSERT_TRUE(pathIntersection(result, PWPathDef(box(0, 0, 10, 10)), PWPathDef(box(20, 0, 10, 10))));
    EXPECT_TRUE(result.isEmpty());
    EXPECT_FALSE(result.bounds().valid);

    ASSERT_TRUE(pathDifference(result, PWPathDef(), PWPathDef(box(0, 0, 1, 1))));
    EXPECT_TRUE(result.isEmpty());
}

TEST(PathBoolean, OutputMayBeAnInput)
{
    PWPathDef path(box(0, 0, 10, 10));
    // The path is read as an operand and written as the result, so its points must be taken before
    // the output is cleared. Removing x from 5 to 15 leaves a width of 5.
    ASSERT_TRUE(pathDifference(path, path, PWPathDef(box(5, 0, 10, 10))));
    EXPECT_NEAR(path.bounds().extents.width, 5.0, 1e-9);
}

TEST(PathConversion, TruncatesTowardZeroAndDividesBack)
{
    PWPathDef path;
    // Chosen to tell truncation from its neighbours: 1.9 and -1.9 must become 1 and -1, where
    // rounding would give 2 and -2 and floor would give 1 and -2.
    path.appendContour(polyLine({{1.9, -1.9}, {3.2, 0}}), true);
    ClipperLib::Paths polygons;
    ASSERT_TRUE(pathToPolygons(polygons, path, 1.0));
    ASSERT_EQ(polygons.size(), 1u);
    ASSERT_EQ(polygons[0].size(), 2u);
    EXPECT_EQ(polygons[0][0], ClipperLib::IntPoint(1, -1));
    EXPECT_EQ(polygons[0][1], ClipperLib::IntPoint(3, 0));

    PWPathDef back;
    // Dividing by the scale of 10 turns (15, -5) into {1.5, -0.5}. The contour comes back closed
    // with a single curve of three points, so the start is not repeated at the end.
    polygonsToPath(back, {{ClipperLib::IntPoint(15, -5), ClipperLib::IntPoint(20, 0), ClipperLib::IntPoint(0, 10)}},
                   10.0);
    ASSERT_EQ(back.contours().size(), 1u);
    EXPECT_TRUE(back.contours().front().isClosed());
    EXPECT_TRUE(near(back.contours().front().startPosition(), {1.5, -0.5}));
    EXPECT_EQ(back.contours().front().curves().front().pointCount(), 3u);
}

TEST(PathOffset, SquareGrownByTwoHasRoundCorners)
{
    PWPathDef grown;
    ASSERT_TRUE(offsetPathOutward(grown, PWPathDef(box(0, 0, 10, 10)), 2.0));
    ASSERT_EQ(grown.contours().size(), 1u);
    EXPECT_NEAR(grown.bounds().origin.x, -2.0, 1e-3);
    EXPECT_NEAR(grown.bounds().origin.y, -2.0, 1e-3);
    EXPECT_NEAR(grown.bounds().extents.width, 14.0, 1e-3);
    EXPECT_NEAR(grown.bounds().extents.height, 14.0, 1e-3);
    // Square, four 10 x 2 bands and four quarter circles of radius 2; Clipper's chords stay
    // within 0.25 um of the arc, which loses well under 0.01 mm^2.
    EXPECT_NEAR(std::fabs(signedArea(grown.contours().front())), 100 + 80 + 4 * std::numbers::pi, 0.01);
    // Every point lies 2 mm from the square (arcs approximated within the tolerance).
    std::list<PWPosition> points;
    grown.contours().front().appendPoints(points);
    for (const PWPosition& p : points) {
        // How far the point lies outside 0 to 10 on each axis, or 0 within that range. {5, 12}
        // gives 0 and 2; a corner point such as {11, -1.732} gives 1 and 1.732. Both have a length
        // of about 2.
        const double dx = std::max({0.0 - p.x, 0.0, p.x - 10.0});
        const double dy = std::max({0.0 - p.y, 0.0, p.y - 10.0});
        ASSERT_NEAR(std::hypot(dx, dy), 2.0, 2e-3);
    }
}

TEST(PathOffset, ShrinkingBeyondHalfTheWidthLeavesNothing)
{
    PWPathDef shrunk;
    // Both sides move inward, so the width is 10 - 2 * 2 = 6.
    ASSERT_TRUE(offsetPathInward(shrunk, PWPathDef(box(0, 0, 10, 10)), 2.0));
    EXPECT_NEAR(shrunk.bounds().extents.width, 6.0, 1e-3);
    // 6 is more than half the width of 10, so the opposite sides pass each other. The call still
    // succeeds and must replace the square left from the call before.
    ASSERT_TRUE(offsetPathInward(shrunk, PWPathDef(box(0, 0, 10, 10)), 6.0));
    EXPECT_TRUE(shrunk.isEmpty());
}

TEST(PathOffset, StraightLineEnclosesNothing)
{
    PWPathDef line;
    line.appendContour(PWLineSegDef(PWPosition(0, 0), PWPosition(10, 0)), true);
    PWPathDef result;
    // A line has no area to grow from, so it does not turn into a band of width 2. The
    // intersection below gives nothing for the same reason, although the box contains the whole
    // line.
    ASSERT_TRUE(offsetPathOutward(result, line, 1.0));
    EXPECT_TRUE(result.isEmpty());
    ASSERT_TRUE(pathIntersection(result, line, PWPathDef(box(-5, -5, 20, 20))));
    EXPECT_TRUE(result.isEmpty());
}

TEST(PathOffset, OverlappingContoursMergeEvenOddFirst)
{
    PWPathDef path(box(0, 0, 10, 10));
    // The squares overlap from 5 to 10 on both axes. Points there lie in two contours, an even
    // number, and so count as outside before the offset is applied.
    path.appendContour(PWContourDef(box(5, 5, 10, 10)), true);
    PWPathDef grown;
    ASSERT_TRUE(offsetPathOutward(grown, path, 0.5));
    const PWRegionDef region = regionOf(grown);
    // Growing by 0.5 narrows the hole from each side to 5.5 to 9.5, which still leaves its centre
    // open. {-0.25, 5} below lies only in the margin that was added.
    EXPECT_FALSE(isPositionInRegion(region, {7.5, 7.5})) << "the overlap becomes a hole";
    EXPECT_TRUE(isPositionInRegion(region, {2, 2}));
    EXPECT_TRUE(isPositionInRegion(region, {13, 13}));
    EXPECT_TRUE(isPositionInRegion(region, {-0.25, 5}));
}

TEST(PathOperations, UnconvertibleCoordinatesFailInsteadOfReportingSuccess)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { const char* name; PWPosition corner; };
    // 1e16 is an ordinary finite double; it fails only because the coordinates have to become
    // Clipper integers.
    const Case kCases[] = {
        {"not a number", {nan, 0}},
        {"infinite", {0, std::numeric_limits<double>::infinity()}},
        {"beyond Clipper's range", {1e16, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PWPathDef bad;
        bad.appendContour(polyLine({{0, 0}, c.corner, {1, 1}}), true);
        // Starts with a box in it, so the emptiness check proves that a failing call clears the
        // old contents.
        PWPathDef result(box(0, 0, 1, 1));
        ScopedLogCapture log;
        EXPECT_FALSE(pathDifference(result, bad, PWPathDef(box(0, 0, 1, 1))));
        EXPECT_TRUE(result.isEmpty());
        // The bad path must be caught as the second operand as well as the first, and by
        // offsetting too.
        EXPECT_FALSE(pathIntersection(result, PWPathDef(box(0, 0, 1, 1)), bad));
        EXPECT_FALSE(offsetPathOutward(result, bad, 1.0));
        EXPECT_TRUE(result.isEmpty());
        EXPECT_TRUE(log.contains("COORDINATE NOT FINITE OR OUTSIDE CLIPPER RANGE, line "));
    }
    PWPathDef result;
    ScopedLogCapture log;
    // The path is fine here and the distance is not a number. Every ordering comparison with NaN
    // is false, so a bare check against an upper limit would let it through.
    EXPECT_FALSE(offsetPathInward(result, PWPathDef(box(0, 0, 10, 10)), nan));
    // One failed call writes exactly one line.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(PathOffset, GiantDistanceFailsInsteadOfExhaustingMemory)
{
    // A distance of 1e9 mm would need millions of points on each round corner.
    const PWPathDef square(box(0, 0, 10, 10));
    PWPathDef result(box(0, 0, 1, 1));
    ScopedLogCapture log;
    EXPECT_FALSE(offsetPathOutward(result, square, 1e9));
    EXPECT_TRUE(result.isEmpty());
    // The limit applies inward too, even though shrinking a square of 10 by that much would simply
    // leave nothing.
    EXPECT_FALSE(offsetPathInward(result, square, 1e9));
    EXPECT_TRUE(log.contains("offsetPath() OFFSET DISTANCE NOT A NUMBER OR BEYOND TEN METRES, line "));
    // Ten metres itself is still accepted: 10 + 2 * 10000 = 20010.
    EXPECT_TRUE(offsetPathOutward(result, square, 10000.0));
    EXPECT_NEAR(result.bounds().extents.width, 20010.0, 1e-2);
}

namespace {

/// The rectangles a boolean result consists of, as (left, right, bottom, top) with the exact
/// coordinates of their corners; false when a contour is not an axis-parallel rectangle.
bool rectanglesOf(const PWPath_IF& path, std::vector<std::array<double, 4>>& rectangles)
{
    for (const PWContour_IF& contour : path.contours()) {
        std::list<PWPosition> points;
        contour.appendPoints(points);
        std::vector<double> xs;
        std::vector<double> ys;
        for (const PWPosition& p : points) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        // std::unique drops only equal neighbours, so the values are sorted first. The comparison
        // is exact: two corners that differ in the last bit count as two coordinates and fail the
        // shape check.
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        std::sort(ys.begin(), ys.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
        // A rectangle has two distinct values on each axis and four points, or five if the start
        // is repeated. An L shape has three values on an axis and is refused.
        if (xs.size() != 2 || ys.size() != 2 || points.size() < 4 || points.size() > 5)
            return false;
        rectangles.push_back({xs[0], xs[1], ys[0], ys[1]});
    }
    // Orders by the left edge first, which lets the caller compare index by index with the ranges
    // of BandPieces, whatever order the contours came in.
    std::sort(rectangles.begin(), rectangles.end());
    return true;
}

} // namespace

// A column keeps one intersector and one set of pieces for all its lines: each answer must be
// the band's own, whatever the band before gave, and a band declined leaves the last answer.
TEST(BandIntersection, AnswersEachBandAfreshWhenTheIntersectorAndPiecesAreKept)
{
    // A frame with a hole from x 30 to 70, y 20 to 80.
    PWPathDef framed(box(0.0, 0.0, 100.0, 100.0));
    framed.appendContour(PWContourDef(box(30.0, 20.0, 40.0, 60.0)), /*update=*/true);
    framed.update();
    const BandIntersector kept(framed);
    BandPieces pieces;
    using Ranges = std::vector<std::pair<double, double>>;
    struct Step {
        double bottom;
        double top;
        bool answered;
        Ranges ranges; ///< what pieces holds after the step
    };
    // 30 to 34 passes beside the hole and leaves a piece on either side of it; 5 to 9 passes below
    // and stays whole. 18 to 22 contains the edge at y = 20 and is declined, so the ranges of the
    // step before must still stand. The count changes between the answered steps, 2, 1, 2, 1, so
    // leftover ranges would show.
    const Step steps[] = {
        {30.0, 34.0, true, {{0.0, 30.0}, {70.0, 100.0}}},
        {5.0, 9.0, true, {{0.0, 100.0}}},
        {18.0, 22.0, false, {{0.0, 100.0}}}, // the hole's lower edge lies inside the band
        {40.0, 44.0, true, {{0.0, 30.0}, {70.0, 100.0}}},
        {85.0, 90.0, true, {{0.0, 100.0}}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        // Reaches 5 past the frame on both sides, so the outer range ends come from the walls of
        // the frame and not from the band.
        const PWBounds band(PWPosition(-5.0, step.bottom), PWPosition(105.0, step.top));
        ASSERT_EQ(kept.intersect(band, pieces), step.answered) << "step " << i;
        EXPECT_EQ(pieces.ranges, step.ranges) << "step " << i;
        if (!step.answered)
            continue;
        // A new intersector with empty pieces has no earlier band behind it, so any difference
        // from the kept pair comes from what that pair carried over.
        BandPieces fresh;
        ASSERT_TRUE(BandIntersector(framed).intersect(band, fresh)) << "step " << i;
        EXPECT_EQ(pieces.ranges, fresh.ranges) << "step " << i;
        EXPECT_EQ(pieces.bottom, fresh.bottom) << "step " << i;
        EXPECT_EQ(pieces.top, fresh.top) << "step " << i;
    }
}

// Lines that no runaround reaches skip the polygon boolean: what they get instead must be
// the boolean's answer to the last bit, and the boolean must still answer every other band.
TEST(BandIntersection, GivesExactlyWhatTheBooleanGivesOrDeclines)
{
    const PWPathDef column(box(20.0, 20.0, 82.5, 257.0));
    PWPathDef notched;
    // The cut runs from x = 60 to 130, past the column's right wall at 102.5, so the notch is open
    // on that side. Its horizontal edges lie at y = 150 and 180.25.
    ASSERT_TRUE(pathDifference(notched, column, PWPathDef(box(60.0, 150.0, 70.0, 30.25))));
    PWPathDef slanted;
    // The triangle enters through the left wall at x = 20 and leaves slanting edges behind. Bands
    // that meet them have pieces which are not rectangles.
    ASSERT_TRUE(pathDifference(
        slanted, column,
        PWPathDef(segmentContour({{10.0, 100.0}, {70.0, 110.0}, {30.0, 155.0}, {10.0, 100.0}}, true))));
    // Two columns in one outline, side by side sharing an edge, and a frame with a hole.
    PWPathDef pair(box(0.0, 0.0, 40.0, 100.0));
    pair.appendContour(PWContourDef(box(40.0, 0.0, 45.0, 100.0)), /*update=*/true);
    pair.update();
    PWPathDef framed(box(0.0, 0.0, 100.0, 100.0));
    framed.appendContour(PWContourDef(box(30.0, 20.0, 40.0, 60.0)), /*update=*/true);
    framed.update();

    struct Case {
        const char* name;
        const PWPathDef* region;
        /// Some bands within the region's height meet its outline in more than walls.
        bool declinesWithin;
    };
    // Between their bottom and top, column and pair have only upright walls. The other three have
    // horizontal or slanting edges there, which a band may contain.
    const Case cases[] = {{"column", &column, false},
                          {"notched", &notched, true},
                          {"slanted", &slanted, true},
                          {"pair", &pair, false},
                          {"framed", &framed, true}};
    // The fixed seed makes runs repeatable, so the band number in a failure message leads back to
    // the same band with the same standard library.
    std::mt19937 random(7);
    // The draws reach beyond the regions in both directions, so bands miss them, straddle their
    // ends or cut through the middle.
    std::uniform_real_distribution<double> along(-10.0, 130.0);
    std::uniform_real_distribution<double> up(-10.0, 290.0);
    std::uniform_real_distribution<double> height(0.5, 6.0);
    for (const Case& c : cases) {
        const BandIntersector bands(*c.region);
        const PWBounds extent = c.region->bounds();
        int fast = 0;
        int declinedWithin = 0;
        // Every fifth band spans x from 20 to 102.5, the column's own walls, and starts at y =
        // 150, the lower edge of the notch. Random doubles would hardly ever produce such
        // coinciding edges.
        for (int i = 0; i < 3000; ++i) {
            double x0 = along(random);
            // The lower left corner is passed first, so the two draws must be in ascending order.
            double x1 = along(random);
            if (x1 < x0)
                std::swap(x0, x1);
            const double bottom = up(random);
            // Some bands sit exactly on the region's own coordinates.
            const PWBounds band = i % 5 == 0 ? PWBounds(PWPosition(20.0, 150.0), PWPosition(102.5, 150.0 + height(random)))
                                             : PWBounds(PWPosition(x0, bottom), PWPosition(x1, bottom + height(random)));
            BandPieces pieces;
            if (!bands.intersect(band, pieces)) {
                // Counts only bands strictly between the region's bottom and top. One that touches
                // or contains those ends meets a horizontal edge even in the plain column, so
                // declining it says nothing about the shape.
                if (band.origin.y > extent.origin.y &&
                    band.origin.y + band.extents.height < extent.origin.y + extent.extents.height)
                    ++declinedWithin;
                continue;
            }
            ++fast;
            PWPathDef expected;
            ASSERT_TRUE(pathIntersection(expected, PWPathDef(band), *c.region));
            std::vector<std::array<double, 4>> rectangles;
            // An answered band must have produced rectangles only; a slanting piece in the
            // boolean's result fails here.
            ASSERT_TRUE(rectanglesOf(expected, rectangles)) << c.name << " band " << i;
            ASSERT_EQ(pieces.ranges.size(), rectangles.size()) << c.name << " band " << i;
            // A single bottom and top serve all the ranges, so each rectangle must agree with
            // them. Random band edges come back from the boolean cut to Clipper's integers and
            // scaled back, and the pieces must show that same rounding instead of the raw
            // coordinates.
            for (std::size_t r = 0; r < rectangles.size(); ++r) {
                EXPECT_EQ(pieces.ranges[r].first, rectangles[r][0]) << c.name << " band " << i;
                EXPECT_EQ(pieces.ranges[r].second, rectangles[r][1]) << c.name << " band " << i;
                EXPECT_EQ(pieces.bottom, rectangles[r][2]) << c.name << " band " << i;
                EXPECT_EQ(pieces.top, rectangles[r][3]) << c.name << " band " << i;
            }
        }
        // Declining every band would skip all the comparisons above, so more than a third of the
        // 3000 bands must be answered.
        EXPECT_GT(fast, 1000) << c.name;
        // Works both ways: the shapes with inner edges must decline at least one band within their
        // height, the others none.
        EXPECT_EQ(declinedWithin > 0, c.declinesWithin) << c.name;
    }
}

/*
 * Pins down the numeric results of free geometry helpers: fitting, angles, crossings, distances,
 * bounds, turning sense, contour conversion, smoothing and slicing into rectangles. Cases that
 * differ only in numbers sit in tables and run under SCOPED_TRACE, so a failure names its row.
 * Helpers that answer through reference arguments get those arguments seeded with telling values,
 * which shows whether a call overwrote, extended or left them alone. Coordinates have y pointing
 * up, and that decides which edge is the top and which turn is clockwise. The tests share no state
 * and can run in any order.
 */
#include "core_engine/geometry/q7_geometry_utilities.h"

#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <list>
#include <numbers>
#include <vector>

using namespace Q7_NS;
using namespace Q7_NS::test;

namespace {

// Follows the curve's read-only iterator, so a Bezier yields its control points and not points on
// the drawn curve. The smoothing tests rely on that to reach the handles.
std::vector<PWPosition> controlPoints(const PWCurve_IF& curve)
{
    std::vector<PWPosition> points;
    for (auto it = curve.pointsRO(); !it->isAtEnd(); it->next())
        points.push_back(it->current());
    return points;
}

/// The angle at which the handle leaves (or reaches) the joint, for collinearity checks.
double direction(const PWPosition& from, const PWPosition& to)
{
    // Radians from -pi to pi. Callers subtract these angles without wrapping them, so the
    // directions they compare must stay clear of the jump at pi.
    return std::atan2(to.y - from.y, to.x - from.x);
}

} // namespace

TEST(FitExtents, WithinShrinksOnlyAndIntoScalesBothWays)
{
    struct Case { const char* name; bool into; PWExtents limit, extents, expected; };
    // The scale is the smaller of the two ratios limit / extents. {200, 100} gives min(0.5, 1) =
    // 0.5 and so {100, 50}; {50, 20} may grow by min(2, 5) = 2 to {100, 40}, but only in the into
    // mode. Content of zero width must give {0, 0}, although its ratio 100 / 0 has no finite
    // value.
    const Case kCases[] = {
        {"within: fits unchanged", false, {100, 100}, {50, 20}, {50, 20}},
        {"within: shrinks", false, {100, 100}, {200, 100}, {100, 50}},
        {"within: tall", false, {100, 100}, {50, 400}, {12.5, 100}},
        {"into: grows", true, {100, 100}, {50, 20}, {100, 40}},
        {"into: zero width content", true, {100, 100}, {0, 20}, {0, 0}},
        {"into: zero container", true, {0, 0}, {10, 20}, {0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const PWExtents r = c.into ? fitExtentsInto(c.limit, c.extents) : fitExtentsWithin(c.limit, c.extents);
        EXPECT_NEAR(r.width, c.expected.width, 1e-5);
        EXPECT_NEAR(r.height, c.expected.height, 1e-5);
    }
}

TEST(Angles, BetweenVectorsAndCurveChords)
{
    EXPECT_NEAR(angleBetweenVectors({1, 0}, {0, 1}), std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(angleBetweenVectors({1, 0}, {-1, 0}), std::numbers::pi, 1e-12);
    // A zero vector has no direction. The answer is exactly 0, where dividing by the product of
    // the lengths would give NaN.
    EXPECT_EQ(angleBetweenVectors({0, 0}, {0, 1}), 0.0);
    EXPECT_EQ(angleBetweenVectors({3, 3}, {1, 1}), 0.0) << "a quotient a hair above 1 gives 0, not NaN";
    EXPECT_NEAR(angleBetweenCurveDirections(PWLineSegDef({0, 0}, {10, 0}), PWLineSegDef({10, 0}, {10, 5})),
                std::numbers::pi / 2, 1e-12);
}

TEST(IntersectLineSegments, CrossingsParallelsAndInfiniteLines)
{
    struct Case {
        const char* name; PWPosition a0, a1, b0, b1; bool segmentsOnly;
        bool result, collinear, parallel; PWPosition crossing;
    };
    // A crossing of {-9, -9} means the call must leave the argument alone, as parallel and
    // collinear lines have no single crossing. The last row returns false yet still stores {2, 0},
    // where the infinite lines meet, because x = 2 lies past the first segment's end at x = 1.
    // Collinear input sets only collinear, not parallel as well.
    const Case kCases[] = {
        {"diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, true, false, false, {1, 1}},
        {"parallel", {0, 0}, {1, 0}, {2, 1}, {3, 1}, true, false, false, true, {-9, -9}},
        {"collinear", {0, 0}, {1, 0}, {2, 0}, {3, 0}, true, false, true, false, {-9, -9}},
        {"beyond the segment, lines", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, true, false, false, {2, 0}},
        {"beyond the segment, segments", {0, 0}, {1, 0}, {2, -1}, {2, 1}, true, false, false, false, {2, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both flags start as true, so a row that expects false proves that the call clears them.
        bool collinear = true;
        bool parallel = true;
        PWPosition crossing(-9, -9);
        EXPECT_EQ(intersectLineSegments(c.a0, c.a1, c.b0, c.b1, c.segmentsOnly, collinear, parallel, crossing),
                  c.result);
        EXPECT_EQ(collinear, c.collinear);
        EXPECT_EQ(parallel, c.parallel);
        EXPECT_TRUE(near(crossing, c.crossing));
    }
}

TEST(IntersectRayWithBoxEdges, RayRunsPastItsSecondPoint)
{
    bool collinear = false;
    bool parallel = false;
    PWPosition hit;
    // {6, 5} only gives the direction. Both points lie inside the box, and the hit is still found
    // further on, at the right edge.
    EXPECT_TRUE(intersectRayWithBoxEdges({5, 5}, {6, 5}, box(0, 0, 10, 10), collinear, parallel, hit));
    EXPECT_TRUE(near(hit, {10, 5}));
    EXPECT_TRUE(intersectRayWithBoxEdges({5, 5}, {5, 4}, box(0, 0, 10, 10), collinear, parallel, hit));
    EXPECT_TRUE(near(hit, {5, 0}));
    // The line through these points would cross the box, but the ray starts to its right and
    // points away. What lies behind the start does not count.
    EXPECT_FALSE(intersectRayWithBoxEdges({20, 5}, {21, 5}, box(0, 0, 10, 10), collinear, parallel, hit));
}

TEST(SegmentCrossings, PolyLineHitsComeNearestFirst)
{
    const PWPolyLineDef zigzag = polyLine({{0, -1}, {2, 1}, {4, -1}, {6, 1}});
    // Runs from x = 6 back to x = 0, so nearest first means 5, 3, 1, the reverse of the order in
    // which the zigzag itself meets the axis.
    const PWLineSegDef segment({6, 0}, {0, 0});
    // The entry present beforehand must survive in front: hits are appended, not assigned.
    std::list<PWPosition> hits{{99, 99}};
    EXPECT_TRUE(intersectPolyLineWithSegment(zigzag, segment, hits));
    const std::vector<PWPosition> expected{{99, 99}, {5, 0}, {3, 0}, {1, 0}};
    ASSERT_EQ(hits.size(), expected.size());
    size_t i = 0;
    for (const PWPosition& p : hits)
        EXPECT_TRUE(near(p, expected[i++]));
    EXPECT_FALSE(intersectPolyLineWithSegment(PWPolyLineDef(), segment, hits));
}

TEST(SegmentCrossings, PathAgainstSegmentsAndBoxEdges)
{
    const PWPathDef square(box(0, 0, 10, 10));
    EXPECT_TRUE(segmentCrossesPath(square, PWLineSegDef({5, 5}, {15, 5})));
    // Both ends lie inside the square. Only meeting the outline counts, not lying within the area.
    EXPECT_FALSE(segmentCrossesPath(square, PWLineSegDef({2, 2}, {8, 8})));
    EXPECT_TRUE(segmentCrossesPath(square, PWLineSegDef({5, -5}, {5, 0.5}))) << "the bottom side";
    EXPECT_TRUE(pathCrossesBoundsEdges(square, box(5, 5, 10, 10)));
    // A box wholly inside the square, and below one wholly around it (-5 to 25), share area with
    // it but no edge crossing, so both give false.
    EXPECT_FALSE(pathCrossesBoundsEdges(square, box(2, 2, 3, 3)));
    EXPECT_FALSE(pathCrossesBoundsEdges(square, box(-5, -5, 30, 30)));
}

TEST(HorizontalCrossings, ScanLineThroughASquare)
{
    PWPathDef square;
    square.appendContour(closedPolyLineContour({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), true);
    struct Case { const char* name; double y; std::vector<PWPosition> crossings; };
    // An upright side counts at its upper end but not at its lower one, so y = 10 gives two
    // crossings and y = 0 gives none. The horizontal sides add nothing of their own, and the
    // number of crossings stays even.
    const Case kCases[] = {
        {"middle", 5, {{0, 5}, {10, 5}}},
        {"top edge", 10, {{0, 10}, {10, 10}}},
        {"bottom edge", 0, {}},
        {"above", 11, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::list<PWPosition> crossings;
        EXPECT_EQ(intersectPathWithHorizontal(c.y, square, crossings), !c.crossings.empty());
        EXPECT_EQ(toVector(crossings), c.crossings);
    }
    // The list already holds x = -1 and x = 7. The new crossings 0 and 10 must be slotted in by x,
    // so several paths can be gathered into one ordered list.
    std::list<PWPosition> sorted{{-1, 5}, {7, 5}};
    intersectPathWithHorizontal(5, square, sorted);
    const std::vector<PWPosition> merged{{-1, 5}, {0, 5}, {7, 5}, {10, 5}};
    EXPECT_EQ(toVector(sorted), merged);
}

TEST(Distances, ClampedToSegmentAndProjectedOnLine)
{
    EXPECT_DOUBLE_EQ(distanceToSegment({0, 0}, {10, 0}, {5, 5}), 5.0);
    // The foot of the perpendicular falls before the start, so the distance runs to the end point
    // {0, 0}: sides 3 and 4 give 5, where the infinite line would give 4. The next check does the
    // same past the other end.
    EXPECT_DOUBLE_EQ(distanceToSegment({0, 0}, {10, 0}, {-3, 4}), 5.0);
    EXPECT_DOUBLE_EQ(distanceToSegment({0, 0}, {10, 0}, {13, 4}), 5.0);
    PWPosition foot;
    EXPECT_DOUBLE_EQ(projectOntoLine({0, 0}, {10, 0}, {5, 5}, foot), 5.0);
    EXPECT_TRUE(near(foot, {5, 0}));
    // Nothing is clamped here: the foot at x = 15 lies beyond the second point and the distance
    // stays the perpendicular 5.
    EXPECT_DOUBLE_EQ(projectOntoLine({0, 0}, {10, 0}, {15, 5}, foot), 5.0);
    EXPECT_TRUE(near(foot, {15, 0}));
}

TEST(Distances, ZeroLengthSegmentMeasuresToItsPoint)
{
    EXPECT_DOUBLE_EQ(distanceToSegment({1, 1}, {1, 1}, {4, 5}), 5.0);
    // Seeded away from the answer, so the last check shows that foot is set even when the two
    // points give no direction to project on.
    PWPosition foot(9, 9);
    EXPECT_DOUBLE_EQ(projectOntoLine({1, 1}, {1, 1}, {4, 5}, foot), 5.0);
    EXPECT_TRUE(near(foot, {1, 1}));
}

TEST(Bounds, PointTestAndIntersection)
{
    const PWBounds square = box(0, 0, 10, 10);
    // Corners and edges count as inside.
    for (PWPosition p : {PWPosition(0, 0), PWPosition(10, 10), PWPosition(0, 5), PWPosition(5, 10)})
        EXPECT_TRUE(isPositionInBounds(square, p));
    EXPECT_FALSE(isPositionInBounds(square, {10.0001, 5}));
    PWBounds invalid = square;
    invalid.valid = false;
    // Clearing valid does not by itself turn a point within the extents into one outside.
    EXPECT_TRUE(isPositionInBounds(invalid, {5, 5}));

    const PWBounds overlap = intersectBounds(square, box(5, 5, 10, 10));
    EXPECT_TRUE(overlap.valid);
    EXPECT_TRUE(near(overlap.origin, {5, 5}));
    EXPECT_DOUBLE_EQ(overlap.extents.width, 5.0);
    // The boxes share only the edge x = 10. The result is still valid, but of kind Line, while the
    // gap from 10 to 11 in the last check makes it invalid.
    const PWBounds touching = intersectBounds(square, box(10, 0, 5, 5));
    EXPECT_TRUE(touching.valid);
    EXPECT_EQ(touching.kind, PWBounds::Line);
    EXPECT_FALSE(intersectBounds(square, box(11, 0, 5, 5)).valid);
}

TEST(Turning, ClockwiseWithYUp)
{
    EXPECT_TRUE(isPolyLineClockwise(polyLine({{0, 0}, {0, 1}, {1, 1}, {1, 0}})));
    EXPECT_FALSE(isPolyLineClockwise(polyLine({{1, 0}, {1, 1}, {0, 1}, {0, 0}})));
    // Two points enclose no area and so have no turning sense; the answer settles on clockwise.
    EXPECT_TRUE(isPolyLineClockwise(polyLine({{0, 0}, {5, 5}})));
    EXPECT_TRUE(isContourClockwise(PWContourDef(box(0, 0, 3, 3))));
    EXPECT_FALSE(isContourClockwise(segmentContour({{0, 0}, {3, 0}, {3, 3}}, true)));
}

TEST(FilletContours, SplitCloseAndMirror)
{
    // Three sides of a 10 x 10 square, held as a polyline of two segments and one line. The
    // contour is flagged closed although its last curve ends at {10, 0}, so the fourth side is
    // only implied.
    PWContourDef mixed;
    mixed.appendCurve(polyLine({{0, 0}, {0, 10}, {10, 10}}), false);
    mixed.appendCurve(PWLineSegDef({10, 10}, {10, 0}), true);
    mixed.setClosed(true);
    mixed.setHole(true);
    mixed.update();
    EXPECT_TRUE(containsPolyLine(mixed));
    PWContourDef split = splitPolyLinesIntoSegments(mixed);
    EXPECT_FALSE(containsPolyLine(split));
    // Two segments from the polyline and the line that was there already. The closed and hole
    // flags must pass to the new contour too.
    EXPECT_EQ(split.curves().size(), 3u);
    EXPECT_TRUE(split.isClosed());
    EXPECT_TRUE(split.isHole());
    // The three drawn sides add up to 30; the length of a closed contour includes the implied side
    // from {10, 0} to {0, 0}, which makes 40.
    EXPECT_DOUBLE_EQ(split.length(), 40.0);

    // Changes split in place by drawing the implied side as a fourth curve. A second call finds
    // the end on the start and adds nothing.
    EXPECT_TRUE(appendClosingSegment(split));
    EXPECT_EQ(split.curves().size(), 4u);
    EXPECT_TRUE(near(split.curves().back().lastPoint(), {0, 0}));
    EXPECT_FALSE(appendClosingSegment(split)) << "already ends on its start";
    // The ends differ here as well, but a contour that is not flagged closed gets no closing side.
    PWContourDef open = segmentContour({{0, 0}, {1, 0}}, false);
    EXPECT_FALSE(appendClosingSegment(open));

    PWContourDef arc;
    // The chord runs along the x axis from {0, 0} to {10, 0}, so mirroring only flips the sign of
    // y: the handle at {0, 5} moves to {0, -5} and the end points stay.
    PWBezierDef bulge(4, 20);
    bulge.pointAt(0) = PWPosition(0, 0);
    bulge.pointAt(1) = PWPosition(0, 5);
    bulge.pointAt(2) = PWPosition(10, 5);
    bulge.pointAt(3) = PWPosition(10, 0);
    bulge.update();
    arc.appendCurve(bulge, false);
    arc.update();
    const PWContourDef mirrored = mirrorContourAboutChord(arc);
    const std::vector<PWPosition> expected{{0, 0}, {0, -5}, {10, -5}, {10, 0}};
    const std::vector<PWPosition> got = controlPoints(mirrored.curves().front());
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(near(got[i], expected[i], 1e-12));
}

TEST(Smoothing, TwoPointsGiveOneStraightBezier)
{
    PWContourDef contour;
    contourFromPolyLineSmoothed(polyLine({{0, 0}, {0, 0}, {10, 0}}), contour);
    ASSERT_EQ(contour.curves().size(), 1u) << "the repeated point is skipped";
    // Each handle is 0.4 of the chord long. The chord measures 10, so the handles end 4 from
    // either end, at x = 4 and x = 6.
    const std::vector<PWPosition> expected{{0, 0}, {4, 0}, {6, 0}, {10, 0}};
    EXPECT_EQ(controlPoints(contour.curves().front()), expected);
    EXPECT_NEAR(contour.length(), 10.0, 1e-9);
}

TEST(Smoothing, HandlesAtAJointLieOnOneLine)
{
    PWContourDef contour;
    contourFromPolyLineSmoothed(polyLine({{0, 0}, {10, 0}, {10, 10}}), contour);
    ASSERT_EQ(contour.curves().size(), 2u);
    const std::vector<PWPosition> first = controlPoints(contour.curves().front());
    const std::vector<PWPosition> second = controlPoints(contour.curves().back());
    const PWPosition joint = first[3];
    EXPECT_TRUE(near(joint, {10, 0}));
    EXPECT_TRUE(near(second[0], joint));
    // Arriving direction equals leaving direction, at the mean of the two chords (45 degrees).
    EXPECT_NEAR(direction(first[2], joint), direction(joint, second[1]), 1e-9);
    EXPECT_NEAR(direction(joint, second[1]), std::numbers::pi / 4, 1e-9);
    EXPECT_NEAR(distance(first[2], joint), 4.0, 1e-9) << "handles keep their length";
    EXPECT_NEAR(distance(joint, second[1]), 4.0, 1e-9);
    // The outer handles mirror, about each curve's chord, the direction at its other end.
    const double chordAngle = direction(first[0], joint);
    // The chord angle is 0 and the curve arrives at the joint at 45 degrees, so the first handle
    // must leave at -45 degrees. The handles then end near {2.83, -2.83} and {7.17, -2.83},
    // symmetric about the middle of the chord.
    EXPECT_NEAR(direction(first[0], first[1]) - chordAngle, -(direction(first[2], joint) - chordAngle), 1e-9);
}

TEST(LinkRectangles, RectangleBecomesOneAndSlopeBecomesStrips)
{
    std::list<PWBounds> rectangles;
    buildLinkRectangles(PWPathDef(box(0, 0, 30, 9)), rectangles);
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_NEAR(rectangles.front().extents.width, 30.0, 1e-6);
    EXPECT_NEAR(rectangles.front().extents.height, 9.0, 1e-6);

    // The slope from {10, 0} to {0, 10} makes the width at height y equal to 10 - y, so no single
    // rectangle can stand for the shape.
    PWContourDef triangle = segmentContour({{0, 0}, {10, 0}, {0, 10}}, true);
    rectangles.clear();
    buildLinkRectangles(PWPathDef(triangle), rectangles);
    EXPECT_EQ(rectangles.size(), 6u) << "(10 + 2) / 2 strips, each narrower than the last";

    rectangles.clear();
    // A single horizontal line has neither height nor area, and must add no rectangle.
    PWPathDef flat;
    flat.appendContour(PWLineSegDef({0, 0}, {10, 0}), true);
    buildLinkRectangles(flat, rectangles);
    EXPECT_TRUE(rectangles.empty());
}

TEST(LinkRectangles, GiantPathGetsBoundedStripsThatStillCoverIt)
{
    // Half a million 2 mm strips would each clip the whole path; a damaged document must not
    // stall the program on them.
    PWContourDef tall = segmentContour({{0, 0}, {10, 0}, {0, 1e6}}, true);
    std::list<PWBounds> rectangles;
    buildLinkRectangles(PWPathDef(tall), rectangles);
    ASSERT_FALSE(rectangles.empty());
    // Holds only if strips grow with the path: 1e6 shared among 10000 strips is 100 each on
    // average.
    EXPECT_LE(rectangles.size(), 10000u);
    // Strips come from the bottom up. The first must start at the base with its full width and the
    // last must reach the apex, so coarse strips lose nothing at either end.
    EXPECT_TRUE(near(rectangles.front().origin, {0, 0}, 1e-6));
    EXPECT_NEAR(rectangles.front().extents.width, 10.0, 1e-6);
    const PWBounds& top = rectangles.back();
    EXPECT_NEAR(top.origin.y + top.extents.height, 1e6, 1e-3);
}

// Columns cross their region with every line through HorizontalCrossings: it must find what
// intersectPathWithHorizontal finds, in the same order, for outlines of lines and of curves.
TEST(HorizontalCrossings, FindWhatTheListSearchFinds)
{
    PWPathDef path(box(0.0, 0.0, 50.0, 80.0));
    path.appendContour(segmentContour({{10.0, 10.0}, {30.0, 15.0}, {20.0, 40.0}, {10.0, 10.0}}, true), true);
    PWBezierDef bend(4, 20);
    bend.pointAt(0) = PWPosition(60.0, 0.0);
    bend.pointAt(1) = PWPosition(90.0, 20.0);
    bend.pointAt(2) = PWPosition(40.0, 60.0);
    bend.pointAt(3) = PWPosition(70.0, 80.0);
    bend.update();
    PWContourDef curved;
    curved.appendCurve(bend, false);
    curved.appendCurve(PWLineSegDef(PWPosition(70.0, 80.0), PWPosition(60.0, 0.0)), true);
    curved.update();
    path.appendContour(curved, true);
    // A vertex exactly on a line, and an edge lying along one.
    path.appendContour(segmentContour({{5.0, 50.0}, {15.0, 60.0}, {25.0, 50.0}, {5.0, 50.0}}, true), true);
    // Built once for the whole path and then asked about each height in turn.
    const HorizontalCrossings crossings(path);
    // Reused without being cleared, so each call must replace its contents; leftovers would fail
    // the size check.
    std::vector<double> xs;
    // Starts below and ends above the outlines, which span 0 to 80, so empty answers are compared
    // as well.
    for (double y = -5.0; y <= 85.0; y += 0.37) {
        // The step is smaller than 1, so rounding reaches each whole height in the range, among
        // them 10, 15, 40, 50 and 60, where the vertices lie.
        for (const double at : {y, std::round(y)}) {
            std::list<PWPosition> expected;
            intersectPathWithHorizontal(at, path, expected);
            crossings.crossingsAt(at, xs);
            ASSERT_EQ(xs.size(), expected.size()) << at;
            std::size_t i = 0;
            // The coordinates are compared without tolerance, so both searches must arrive at the
            // same double.
            for (const PWPosition& p : expected)
                EXPECT_EQ(xs[i++], p.x) << at;
        }
    }
}

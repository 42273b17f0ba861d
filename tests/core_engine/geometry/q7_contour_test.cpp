/*
 * Tests how a contour keeps its curves connected and what it reports as one outline. Appending,
 * inserting and erasing shift whole curves so that each starts where the previous one ends, while
 * closing adds a straight side from the last point to the first without storing a curve for it.
 * Length, location and point output are checked with that side included. Further tests cover the
 * groups of editable points, the persisted flags, rotation and the independence of copies.
 */
#include "core_engine/geometry/q7_contour.h"

#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_polyline.h"
#include "support/geometry.h"
#include "support/persisted.h"

#include "core_engine/foundation/q7_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <numbers>

using namespace Q7_NS;
using namespace Q7_NS::test;

namespace {

// Updates after the last control point is set, so that the contour receives a curve that is
// already flattened.
PWBezierDef cubic(PWPosition a, PWPosition b, PWPosition c, PWPosition d)
{
    PWBezierDef curve(4, 20);
    curve.pointAt(0) = a;
    curve.pointAt(1) = b;
    curve.pointAt(2) = c;
    curve.pointAt(3) = d;
    curve.update();
    return curve;
}

} // namespace

TEST(PWContourDef, AppendWithJoinMovesTheCloneOntoThePreviousEnd)
{
    PWContourDef contour;
    contour.appendCurve(PWLineSegDef(PWPosition(0, 0), PWPosition(10, 0)), true);
    const PWLineSegDef away(PWPosition(13, 0), PWPosition(13, 5));
    // Joining shifts the clone by (-3, 0), from (13, 0) to the previous end (10, 0), so its far
    // end moves from (13, 5) to (10, 5). The same curve appended without joining stays at x = 13
    // and leaves a gap.
    contour.appendCurve(away, /*join=*/true);
    contour.appendCurve(away, /*join=*/false);
    EXPECT_TRUE(near(curveAt(contour, 1).firstPoint(), {10, 0}));
    EXPECT_TRUE(near(curveAt(contour, 1).lastPoint(), {10, 5}));
    EXPECT_TRUE(near(curveAt(contour, 2).firstPoint(), {13, 0}));
    EXPECT_TRUE(near(away.firstPoint(), {13, 0})) << "the caller's curve is never moved";
}

TEST(PWContourDef, InsertCurveJoinsAndDragsTheFollowingCurves)
{
    PWContourDef contour = segmentContour({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
    auto second = std::next(contour.curves().begin());
    // Only the offset (2, 3) of the new segment matters: it becomes (10, 0) to (12, 3). Every
    // later curve is shifted by (2, 3) as well, which takes the final point from (0, 10) to (2,
    // 13).
    auto inserted = contour.insertCurve(second, PWLineSegDef(PWPosition(50, 50), PWPosition(52, 53)));
    EXPECT_EQ(inserted, std::next(contour.curves().begin()));
    EXPECT_TRUE(near(curveAt(contour, 1).firstPoint(), {10, 0}));
    EXPECT_TRUE(near(curveAt(contour, 1).lastPoint(), {12, 3}));
    EXPECT_TRUE(near(curveAt(contour, 2).firstPoint(), {12, 3}));
    EXPECT_TRUE(near(curveAt(contour, 2).lastPoint(), {12, 13}));
    EXPECT_TRUE(near(curveAt(contour, 3).lastPoint(), {2, 13}));

    PWContourDef other = segmentContour({{0, 0}, {1, 0}}, false);
    // The iterator belongs to another contour, so it names no place in this one and the segment
    // goes to the end. Its offset (0, -1) starts from (2, 13) and ends at (2, 12).
    contour.insertCurve(other.curves().begin(), PWLineSegDef(PWPosition(0, 0), PWPosition(0, -1)));
    EXPECT_EQ(contour.curves().size(), 5u);
    EXPECT_TRUE(near(contour.curves().back().lastPoint(), {2, 12})) << "a foreign position appends";
}

TEST(PWContourDef, EraseCurveJoinsTheFollowingCurve)
{
    PWContourDef contour = segmentContour({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
    // Removing the side from (10, 0) to (10, 10) leaves a gap, which is closed by shifting the
    // next curve by (0, -10). It then runs from (10, 0) to (0, 0), and the returned iterator
    // points to it.
    auto following = contour.eraseCurve(std::next(contour.curves().begin()));
    ASSERT_EQ(contour.curves().size(), 2u);
    EXPECT_TRUE(near(following->firstPoint(), {10, 0}));
    EXPECT_TRUE(near(following->lastPoint(), {0, 0}));
    // Neither the end iterator nor one from another contour removes anything; both calls return
    // this contour's end.
    EXPECT_EQ(contour.eraseCurve(contour.curves().end()), contour.curves().end());
    PWContourDef other = segmentContour({{0, 0}, {1, 0}}, false);
    EXPECT_EQ(contour.eraseCurve(other.curves().begin()), contour.curves().end());
    EXPECT_EQ(contour.curves().size(), 2u);
    EXPECT_EQ(other.curves().size(), 1u);
}

TEST(PWContourDef, ClosedLengthIncludesTheClosingSide)
{
    struct Case { const char* name; PWContourDef contour; double length; };
    // The second outline has sides of 10 + 10 + 10 + 9 = 39, and closing adds the missing 1 from
    // (1, 0) to (0, 0). In the first that side has zero length and so adds nothing, and the third
    // is open and stays at 39.
    Case cases[] = {
        {"explicitly closed", segmentContour({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, true), 40},
        {"one mm short", segmentContour({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {1, 0}}, true), 40},
        {"open and short", segmentContour({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {1, 0}}, false), 39},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.contour.length(), c.length, 1e-12);
        EXPECT_DOUBLE_EQ(c.contour.bounds().extents.width, 10.0);
    }
}

TEST(PWContourDef, ControllersOfClosedBeziersStartWithTheClosingJoint)
{
    PWContourDef contour;
    contour.appendCurve(cubic({0, 0}, {0, 5}, {10, 5}, {10, 0}), true);
    contour.appendCurve(cubic({10, 0}, {10, -5}, {0, -5}, {0, 0}), true);
    contour.setClosed(true);
    // Marks the end points as one, so the closing joint is reported as a single group like the
    // joint at (10, 0).
    contour.setEndPointsCoincident(true);
    std::list<PWVertexGroup> groups;
    contour.getControllers(groups);
    // Two cubics hold 8 control points. Each of the two joints merges an end and a start into one
    // group, which leaves 6.
    ASSERT_EQ(groups.size(), 6u);
    struct Expected { size_t members; PWPosition at; bool vertex; bool both; };
    const Expected kExpected[] = {
        {2, {0, 0}, true, true},   {1, {0, 5}, false, false},  {1, {10, 5}, false, false},
        {2, {10, 0}, true, true},  {1, {10, -5}, false, false}, {1, {0, -5}, false, false},
    };
    size_t i = 0;
    for (const PWVertexGroup& g : groups) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.points.size(), kExpected[i].members);
        EXPECT_TRUE(near(*g.points.front(), kExpected[i].at));
        EXPECT_EQ(g.isVertex, kExpected[i].vertex);
        EXPECT_EQ(g.hasBothNeighbours, kExpected[i].both);
        EXPECT_EQ(g.contour, &contour);
        ++i;
    }
    // Addresses are compared, not positions: the group must refer to the contour's own points. The
    // end of the last curve comes before the start of the first.
    EXPECT_EQ(groups.front().points[0], &curveAt(contour, 1).lastPoint());
    EXPECT_EQ(groups.front().points[1], &curveAt(contour, 0).firstPoint());
}

TEST(PWContourDef, ControllersOfAnOpenPolyLineAreSinglePoints)
{
    PWContourDef contour;
    contour.appendCurve(polyLine({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), false);
    std::list<PWVertexGroup> groups;
    contour.getControllers(groups);
    ASSERT_EQ(groups.size(), 4u);
    size_t i = 0;
    for (const PWVertexGroup& g : groups) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.points.size(), 1u);
        EXPECT_TRUE(g.isVertex);
        // False even for the inner corners (1, 0) and (1, 1), because they lie within one curve
        // and do not join two.
        EXPECT_FALSE(g.hasBothNeighbours);
        ++i;
    }
    // The groups point into the curve itself, so writing through them edits the outline.
    *groups.back().points[0] = PWPosition(5, 5);
    EXPECT_TRUE(near(contour.curves().front().lastPoint(), {5, 5}));
}

TEST(PWContourDef, ControllersOfASinglePointCurveAreReported)
{
    PWContourDef contour;
    contour.appendCurve(polyLine({{3, 3}}), false);
    ScopedLogCapture log;
    std::list<PWVertexGroup> groups;
    contour.getControllers(groups);
    // The lone point is still handed out as a group, in addition to the logged error. The expected
    // text stops before the line number so that it does not depend on the source position.
    EXPECT_EQ(groups.size(), 1u);
    EXPECT_TRUE(log.contains("ERROR: getControllers(): illegal contour configuration, line "));
}

TEST(PWContourDef, PosTanNormalPastTheEnd)
{
    const PWContourDef open = segmentContour({{0, 0}, {10, 0}, {10, 10}}, false);
    // The open contour is 20 long, so 100 stops at its last point and keeps the upward direction
    // of the last segment. A distance of 15 lies 5 into the second segment.
    PWLocation at = open.getPosTanNormal(100);
    EXPECT_TRUE(near(at.position, {10, 10}));
    EXPECT_NEAR(at.orientation.angle, std::numbers::pi / 2, 1e-12);
    EXPECT_TRUE(near(open.getPosTanNormal(15).position, {10, 5}));

    const PWContourDef closed = segmentContour({{0, 0}, {10, 0}, {10, 10}}, true);
    // Past the end of a closed contour the position is the start point again, with the direction
    // of the closing side from (10, 10) to (0, 0).
    at = closed.getPosTanNormal(100);
    EXPECT_TRUE(near(at.position, {0, 0}));
    EXPECT_NEAR(at.orientation.angle, std::atan2(-1.0, -1.0), 1e-12);
    // The closing side is the square root of 200 long, and the square root of 50 is half of that,
    // so the point lies midway at (5, 5).
    at = closed.getPosTanNormal(20 + std::sqrt(50.0));
    EXPECT_TRUE(near(at.position, {5, 5}, 1e-9));
}

TEST(PWContourDef, PosTanNormalOnAZeroClosingSideFallsBack)
{
    PWContourDef contour;
    // Both points coincide, so neither the curve nor the closing side gives a direction. The angle
    // falls back to 0 and the fallback is logged.
    contour.appendCurve(polyLine({{0, 0}, {0, 0}}), false);
    contour.setClosed(true);
    contour.update();
    ScopedLogCapture log;
    const PWLocation at = contour.getPosTanNormal(5);
    EXPECT_TRUE(near(at.position, {0, 0}));
    EXPECT_EQ(at.orientation.angle, 0.0);
    EXPECT_TRUE(log.contains("2nd level test failed: setting arbitrary tan"));
}

TEST(PWContourDef, EndPointsCoincidentMovesTheLastPointOnce)
{
    PWContourDef contour = segmentContour({{0, 0}, {10, 0}, {10, 10}, {1, 1}}, true);
    contour.setEndPointsCoincident(true);
    EXPECT_TRUE(near(contour.curves().back().lastPoint(), {0, 0}));
    contour.curves().back().lastPoint() = PWPosition(2, 2);
    // The flag is already set, so this second call changes nothing and the edit to (2, 2)
    // survives. Only switching the flag on moves the last point.
    contour.setEndPointsCoincident(true);
    EXPECT_TRUE(near(contour.curves().back().lastPoint(), {2, 2}));
}

TEST(PWContourDef, AppendPointsDropsJointsAndCloses)
{
    const PWContourDef contour = segmentContour({{0, 0}, {10, 0}, {10, 10}}, true);
    std::list<PWPosition> points;
    contour.appendPoints(points);
    // The joint (10, 0) is stored in both segments but must appear once. Closing repeats the first
    // point at the end, so three corners give four points.
    const std::vector<PWPosition> expected{{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    EXPECT_EQ(toVector(points), expected);
}

TEST(PWContourDef, PersistsFlagsAndCurvesAndReadsOnlyTrue)
{
    PWContourDef contour = segmentContour({{0, 0}, {1, 0}}, true);
    contour.setHole(true);
    const std::string xml = persisted(contour);
    // With a start position of 0, rfind can only match at the very beginning, which makes this a
    // prefix check.
    EXPECT_EQ(xml.rfind("<Contour is_closed=\"true\" is_hole=\"true\" >\n<LineSeg>", 0), 0u);
    EXPECT_NE(xml.find("</LineSeg>\n</Contour>\n"), std::string::npos);
    // A flag that is false is left out of the output entirely.
    EXPECT_EQ(persisted(PWContourDef()).find("is_"), std::string::npos);

    PWContourDef read;
    // Only the exact text "true" sets a flag; "yes" leaves the contour open.
    read.readAttributes({{"is_closed", "yes"}, {"is_hole", "true"}, {"end_points_coincident", "true"}});
    EXPECT_FALSE(read.isClosed());
    EXPECT_TRUE(read.isHole());
    EXPECT_TRUE(read.endPointsCoincident());
}

TEST(PWContourDef, RotateMovesEachJointOnce)
{
    PWContourDef contour = segmentContour({{1, 0}, {2, 0}, {2, 1}}, false);
    // A quarter turn maps (x, y) to (-y, x), so the joint (2, 0) must land on (0, 2). The joint is
    // stored as the end of one segment and the start of the next, and turning it twice would give
    // (-2, 0).
    rotateContour(PWOrientation(std::numbers::pi / 2), contour);
    contour.update();
    EXPECT_TRUE(near(contour.startPosition(), {0, 1}));
    EXPECT_TRUE(near(curveAt(contour, 0).lastPoint(), {0, 2}));
    EXPECT_TRUE(near(curveAt(contour, 1).firstPoint(), {0, 2}));
    EXPECT_TRUE(near(contour.endPosition(), {-1, 2}));
}

TEST(PWContourDef, CloneAndWrapperOwnIndependentCurves)
{
    const PWContourDef contour = segmentContour({{0, 0}, {1, 0}}, false);
    PWContour_IFWrapper wrapper(contour.clone());
    PWContour_IFWrapper copy(wrapper);
    // Editing through the second wrapper must not reach the first. The new length shows only after
    // update, so the copy reads 4 while the first wrapper stays at 1.
    copy.curves().front().lastPoint() = PWPosition(4, 0);
    copy.update();
    EXPECT_DOUBLE_EQ(wrapper.length(), 1.0);
    EXPECT_DOUBLE_EQ(copy.length(), 4.0);
}

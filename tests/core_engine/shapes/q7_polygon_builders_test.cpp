/*
 * Builds outlines with fixed or simple arguments and compares their points, curves and bounds with
 * coordinates worked out by hand. Outlines made of a single closed poly-line go through
 * polyLinePoints, which checks that form and hands back the vertices; shapes with arcs or several
 * contours are examined curve by curve. Those composite tests read curves and contours by
 * position, so the order in which a builder appends its pieces is part of what they pin. Counts
 * are asserted before indexing, so a wrong count ends the test instead of reading past the end.
 * The tests share no state.
 */
#include "core_engine/shapes/q7_polygon_builders.h"

#include "core_engine/shapes/q7_shape_builders.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Q7_NS {
namespace {

using test::curveAt;
using test::definingPoints;
using test::polar;

constexpr double kPi = std::numbers::pi;

/// The one poly-line of a poly-line outline, after checking the outline's form.
std::vector<PWPosition> polyLinePoints(const PWContourDef& contour)
{
    // These checks are EXPECTs because gtest's ASSERT macros return void and cannot be used in a
    // function that returns a vector. A failure here is recorded and the caller carries on with
    // whatever points come back.
    EXPECT_TRUE(contour.isClosed());
    EXPECT_FALSE(contour.isHole());
    // The closing edge is implied: the first vertex is not repeated at the end, which is why
    // callers can compare the number of points directly with the number of corners.
    EXPECT_FALSE(contour.endPointsCoincident());
    EXPECT_EQ(contour.curves().size(), 1u);
    // front() on an empty list would be undefined behaviour, and the failed count above does not
    // stop the function.
    if (contour.curves().empty())
        return {};
    EXPECT_EQ(contour.curves().front().typeCode(), PWCurveType::PolyLine);
    return definingPoints(contour);
}

// Checks position and order together: vertex i is compared with the angle for step i, so the right
// points in counter-clockwise order, or started from another vertex, would fail.
TEST(RegularPolygon, VerticesLieOnTheCircleAndRunClockwise)
{
    for (unsigned sides = 3; sides <= 12; ++sides) {
        SCOPED_TRACE(sides);
        const double radius = 2.5;
        const std::vector<PWPosition> vertices = polyLinePoints(buildRegularPolygonContour(radius, sides));
        ASSERT_EQ(vertices.size(), sides);
        // An odd polygon has its first vertex at the top. An even one is turned clockwise by half
        // a step, which gives it a flat top edge: for 6 sides the half step is 30 degrees, so
        // vertex 0 lies at 60 degrees, or (0.5, 0.866) on a unit circle.
        const double halfStep = sides % 2 == 0 ? kPi / sides : 0.0;
        for (unsigned i = 0; i < sides; ++i) {
            EXPECT_NEAR(vertices[i].length(), radius, 1e-12);
            // Angles measured clockwise from +y.
            const double angle = kPi / 2 - halfStep - 2 * kPi * i / sides;
            EXPECT_POSITION_NEAR(vertices[i], polar(radius, angle), 1e-12);
        }
    }
}

TEST(RegularPolygon, FirstVerticesAndDegenerateCounts)
{
    const std::vector<PWPosition> pentagon = polyLinePoints(buildRegularPolygonContour(1, 5));
    // The tolerance of 0 asks for the exact top point. Going through cos(pi / 2) would leave an x
    // of about 6e-17 in double arithmetic, whereas sin(0), with the angle measured from +y, gives
    // a true 0.
    EXPECT_POSITION_NEAR(pentagon[0], PWPosition(0.0, 1.0), 0.0);
    EXPECT_POSITION_NEAR(pentagon[1], PWPosition(0.9510565162951535, 0.30901699437494745), 1e-12);
    EXPECT_POSITION_NEAR(polyLinePoints(buildRegularPolygonContour(1, 6))[0], PWPosition(0.5, 0.8660254037844386), 1e-12);
    const std::vector<PWPosition> decagon = polyLinePoints(buildRegularPolygonContour(1, 10));
    EXPECT_EQ(decagon.size(), 10u);
    EXPECT_POSITION_NEAR(decagon[0], PWPosition(std::sin(kPi / 10), std::cos(kPi / 10)), 1e-12);

    // Counts below 3 follow the same rule instead of being rejected. One side is odd and gives the
    // top point; two is even, so the half step of 90 degrees puts the first point at (1, 0) and
    // the second opposite.
    const std::vector<PWPosition> one = polyLinePoints(buildRegularPolygonContour(1, 1));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_POSITION_NEAR(one[0], PWPosition(0.0, 1.0), 1e-12);
    const std::vector<PWPosition> two = polyLinePoints(buildRegularPolygonContour(1, 2));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_POSITION_NEAR(two[0], PWPosition(1.0, 0.0), 1e-12);
    EXPECT_POSITION_NEAR(two[1], PWPosition(-1.0, 0.0), 1e-12);
    // Zero sides must still yield a closed contour holding one poly-line, only without points,
    // because polyLinePoints also fails on a missing curve.
    EXPECT_TRUE(polyLinePoints(buildRegularPolygonContour(1, 0)).empty());
}

TEST(PolyLineOutlines, PointCountsAndTips)
{
    struct Case {
        const char* name;
        PWContourDef contour;
        size_t points;
        // A selection of vertices that must occur somewhere in the outline; their order and the
        // remaining vertices are not compared.
        std::vector<PWPosition> includes;
    };
    const Case cases[] = {
        {"isosceles triangle", buildIsoscelesTriangleContour(2, 3), 3, {{0, 0}, {1, 3}, {2, 0}}},
        {"right-angle triangle", buildRightAngleTriangleContour(2, 3), 3, {{0, 3}, {2, 0}}},
        {"rhombus", buildRhombusContour(2, 4), 4, {{0, 2}, {1, 4}, {2, 2}, {1, 0}}},
        {"parallelogram", buildParallelogramContour(10, 1), 4, {{2, 1}, {8, 0}}},
        {"trapezoid short side is not centred", buildTrapezoidContour(1, 1), 4, {{0.25, 1}, {0.6, 1}}},
        {"single arrow", buildSingleArrowContour(), 7, {{6, 2}}},
        {"two-way arrow", buildTwoWayArrowContour(), 10, {{0, 2}, {8, 2}}},
        {"two-way 90 arrow", buildTwoWayRightAngleArrowContour(), 12, {{0, 2}, {5, 7}}},
        {"three-way 90 arrow", buildThreeWayRightAngleArrowContour(), 17, {{0, 0}, {10, 0}, {5, -5}}},
        {"four-way 90 arrow", buildFourWayRightAngleArrowContour(), 24, {{0, 0}, {5, 5}, {10, 0}, {5, -5}, {3, -3}, {2, -2}}},
        {"chevron arrow", buildArrowWithChevronContour(), 8, {{6, 2}, {2, 2}}},
        {"rectangular callout", buildRectangularCalloutContour(), 7, {{4, 0}, {0, -5}, {2, 0}}},
        {"cross", buildCrossContour(), 12, {{0, 1}, {1, 3}, {3, 2}, {2, 0}}},
        {"block right angle", buildBlockRightAngleContour(), 6, {{60, 90}, {30, 60}}},
        {"block N", buildBlockNContour(), 8, {{90, 0}, {60, 60}}},
        {"splat", buildSplatContour(), 20, {{1.5, 0.5}, {9, 4}, {8, -4}, {0, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PWPosition> points = polyLinePoints(c.contour);
        EXPECT_EQ(points.size(), c.points);
        // std::find compares with PWPosition's own ==, so no tolerance is passed here, unlike in
        // the polygon tests.
        for (const PWPosition& p : c.includes)
            EXPECT_NE(std::find(points.begin(), points.end(), p), points.end()) << p.x << ", " << p.y;
    }
}

TEST(PolyLineOutlines, FourWayArrowHeadsAreMirrorImages)
{
    const std::vector<PWPosition> points = polyLinePoints(buildFourWayRightAngleArrowContour());
    for (const PWPosition& p : points) {
        // Points on the x axis are their own mirror images, and those below it serve as the
        // partners searched for.
        if (p.y <= 0)
            continue;
        EXPECT_NE(std::find(points.begin(), points.end(), PWPosition(p.x, -p.y)), points.end()) << p.x << ", " << p.y;
    }
}

TEST(CompositeOutlines, ArrowWithBarsIsThreeBarsThenTheArrow)
{
    const PWPathDef path = buildArrowWithBarsContour();
    ASSERT_EQ(path.contours().size(), 4u);
    // Each part starts 0.5 after the previous one ends: the second bar covers 1.0 to 2.0 and the
    // third begins at 2.5. Changing one width therefore moves the starts after it.
    const double barStarts[] = {0.0, 1.0, 2.5, 4.5};
    const double barWidths[] = {0.5, 1.0, 1.5, 4.0};
    size_t i = 0;
    for (const PWContour_IFWrapper& contour : path.contours()) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(contour.isClosed());
        EXPECT_NEAR(contour.bounds().origin.x, barStarts[i], 1e-12);
        EXPECT_NEAR(contour.bounds().extents.width, barWidths[i], 1e-12);
        ++i;
    }
    EXPECT_NEAR(path.bounds().extents.height, 4.0, 1e-12);
}

TEST(CompositeOutlines, CurvedArrowIsAHalfRingWithItsHeadOnTop)
{
    const PWContourDef arrow = buildCurvedArrowContour();
    EXPECT_TRUE(arrow.isClosed());
    ASSERT_EQ(arrow.curves().size(), 5u);
    // Outer half circle about (0, 1) on the -x side, from (0, 0) to (0, 2).
    EXPECT_POSITION_NEAR(curveAt(arrow, 0).firstPoint(), PWPosition(0, 0), 1e-12);
    EXPECT_POSITION_NEAR(curveAt(arrow, 0).lastPoint(), PWPosition(-1, 1), 1e-12);
    EXPECT_POSITION_NEAR(curveAt(arrow, 1).lastPoint(), PWPosition(0, 2), 1e-12);
    // The head is one poly-line of five points, so index 2 is its middle point, the tip. It ends
    // at (0, 1.5), where the inner half circle of radius 0.5 begins its way back.
    const PWCurve_IF& tip = curveAt(arrow, 2);
    ASSERT_EQ(tip.pointCount(), 5u);
    EXPECT_POSITION_NEAR(tip.pointAt(2), PWPosition(0.5, 1.75), 1e-12);
    EXPECT_POSITION_NEAR(tip.lastPoint(), PWPosition(0, 1.5), 1e-12);
    // The control offset is 0.5 * 0.5522847 = 0.27614235. At this tolerance the rounded constant
    // itself is pinned: a more precise 0.5522847498 would shift the point by about 2.5e-8 and
    // fail.
    EXPECT_POSITION_NEAR(curveAt(arrow, 3).pointAt(1), PWPosition(-0.27614235, 1.5), 1e-12);
    EXPECT_POSITION_NEAR(curveAt(arrow, 3).lastPoint(), PWPosition(-0.5, 1.0), 1e-12);
    EXPECT_POSITION_NEAR(curveAt(arrow, 4).pointAt(1), PWPosition(-0.5, 0.72385765), 1e-12);
    EXPECT_POSITION_NEAR(curveAt(arrow, 4).lastPoint(), PWPosition(0, 0.5), 1e-12);
}

TEST(CompositeOutlines, EllipticalCalloutLeavesTheCircleThroughAGap)
{
    const PWContourDef callout = buildEllipticalCalloutContour();
    EXPECT_TRUE(callout.isClosed());
    ASSERT_EQ(callout.curves().size(), 5u);
    const PWPosition centre(4, 4);
    // The circle is open between 230 and 250 degrees. Four curves run from the 250 degree start to
    // this point, and the fifth goes on to the tail's tip, 5 units away at about (-1.57, -3.06).
    // The implied closing edge leads from there back to the start.
    const PWPosition arcEnd = polar(4.0, 230.0 * kPi / 180.0, centre);
    EXPECT_POSITION_NEAR(callout.startPosition(), polar(4.0, 250.0 * kPi / 180.0, centre), 1e-12);
    EXPECT_POSITION_NEAR(curveAt(callout, 3).lastPoint(), arcEnd, 1e-12);
    EXPECT_POSITION_NEAR(callout.curves().back().lastPoint(), arcEnd + PWPosition(-3, -4), 1e-12);
}

TEST(CompositeOutlines, CloudBumpsCloseARegularNonagon)
{
    const PWContourDef cloud = buildCloudContour();
    EXPECT_TRUE(cloud.isClosed());
    ASSERT_EQ(cloud.curves().size(), 9u);
    // Nine chords of length 9, each turned a further 360 / 9 = 40 degrees, add up to zero.
    // Rounding builds up along the chain, so closure is checked less tightly than the first bump's
    // end.
    EXPECT_POSITION_NEAR(cloud.curves().back().lastPoint(), cloud.startPosition(), 1e-9);
    for (const PWCurve_IFWrapper& bump : cloud.curves())
        EXPECT_NEAR((bump.lastPoint() - bump.firstPoint()).length(), 9.0, 1e-9);
    // The first bump is already turned by -40 degrees.
    EXPECT_POSITION_NEAR(cloud.curves().front().lastPoint(), polar(9.0, -40.0 * kPi / 180.0), 1e-12);
}

TEST(CompositeOutlines, CloudCalloutBubblesShrinkAwayFromTheCloud)
{
    const PWPathDef path = buildCloudCalloutContour();
    ASSERT_EQ(path.contours().size(), 5u);
    const PWBounds cloud = path.contours().front().bounds();
    // The centre of the last bubble: level with the cloud's origin in x and 0.65 of its height
    // below it. The others lie on the line from the cloud's centre to this point, at the fractions
    // in shares.
    const PWPosition last = PWPosition(cloud.origin.x, cloud.origin.y - 0.65 * cloud.extents.height);
    const double radii[] = {2.0, 1.66, 1.33, 1.0};
    const double shares[] = {0.5, 0.666, 0.833, 1.0};
    // Contour 0 is the cloud, so the bubbles start at the second; the asserted count of 5 keeps
    // the four steps within the list.
    auto bubble = std::next(path.contours().begin());
    for (int i = 0; i < 4; ++i, ++bubble) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(bubble->isClosed());
        EXPECT_POSITION_NEAR(bubble->bounds().centre, cloud.centre + (last - cloud.centre) * shares[i], 1e-9);
        EXPECT_NEAR(bubble->bounds().extents.width, 2.0 * radii[i], 1e-9);
    }
}

TEST(CompositeOutlines, PageAndRectangleWithHole)
{
    const PWContourDef page = buildPageContour();
    EXPECT_TRUE(page.isClosed());
    ASSERT_EQ(page.curves().size(), 2u);
    EXPECT_POSITION_NEAR(page.curves().back().lastPoint(), PWPosition(0, 0), 0.0);

    const PWPathDef holed = buildRectangleWithHoleContour();
    ASSERT_EQ(holed.contours().size(), 2u);
    const PWContour_IF& square = holed.contours().front();
    const PWContour_IF& circle = holed.contours().back();
    EXPECT_TRUE(square.isClosed());
    EXPECT_TRUE(circle.isClosed());
    // The inner circle is expected to be an ordinary contour without the hole flag, although it
    // forms the hole of the shape.
    EXPECT_FALSE(circle.isHole());
    EXPECT_EQ(square.curves().front().typeCode(), PWCurveType::PolyLine);
    // 400 is the perimeter of a square of side 100, which puts the circle of diameter 50 at its
    // middle, (50, 50).
    EXPECT_NEAR(square.length(), 400.0, 1e-9);
    EXPECT_POSITION_NEAR(circle.bounds().centre, PWPosition(50, 50), 1e-9);
    EXPECT_NEAR(circle.bounds().extents.width, 50.0, 1e-9);
}

} // namespace
} // namespace Q7_NS

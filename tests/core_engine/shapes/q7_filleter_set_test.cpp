#include "core_engine/shapes/q7_filleter_set.h"

#include "core_engine/shapes/q7_polygon_builders.h"
#include "core_engine/shapes/q7_shape_builders.h"
#include "support/geometry.h"

#include "core_engine/geometry/q7_line_segment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace Q7_NS {
namespace {

using test::bezierAt;

constexpr double kPi = std::numbers::pi;

PWContourFilletSpecification corners(int type, int units, double size, unsigned ranges = PWAngleAll,
                                     int smoothing = 0, bool matchMinSize = false)
{
    return PWContourFilletSpecification(PWFilletSpecification(type, units, size, smoothing), matchMinSize, ranges);
}

PWPathDef polygon(const std::vector<PWPosition>& points)
{
    return PWPathDef(closedPolyLineContour(points));
}

PWPathDef decorate(const PWPath_IF& source, const PWContourFilletSpecification& settings, bool expected = true)
{
    PWPathDef output;
    EXPECT_EQ(PWFilleterSet::instance().applyFillets(source, settings, output), expected);
    return output;
}

std::vector<const PWCurve_IF*> curvesOfType(const PWPath_IF& path, PWCurveType typeCode)
{
    std::vector<const PWCurve_IF*> found;
    for (const PWContour_IFWrapper& contour : path.contours()) {
        for (const PWCurve_IFWrapper& curve : contour.curves()) {
            if (curve.typeCode() == typeCode)
                found.push_back(curve.get());
        }
    }
    return found;
}

/// The curves of the path's only contour, each with its predecessor's end point checked.
std::vector<const PWCurve_IF*> chain(const PWPath_IF& path)
{
    EXPECT_EQ(path.contours().size(), 1u);
    std::vector<const PWCurve_IF*> curves;
    for (const PWCurve_IFWrapper& curve : path.contours().front().curves()) {
        if (!curves.empty()) {
            EXPECT_POSITION_NEAR(curve.firstPoint(), curves.back()->lastPoint(), 1e-9);
        }
        curves.push_back(curve.get());
    }
    return curves;
}

/// Some straight segment of the contour ends at the point: a corner left sharp there.
bool endsNear(const PWContour_IF& contour, const PWPosition& point)
{
    for (const PWCurve_IFWrapper& curve : contour.curves()) {
        if (curve.typeCode() == PWCurveType::LineSegment && (curve.lastPoint() - point).length() < 1e-5)
            return true;
    }
    return false;
}

/// A quarter-turn arc piece: ends, tangency to the edges it leaves and joins, and radius.
void expectQuarterArc(const PWCurve_IF& arc, const PWPosition& from, const PWPosition& to, const PWPosition& centre,
                      double radius)
{
    // Corner sizes are single precision: a few micrometres on edges of tens of millimetres.
    EXPECT_POSITION_NEAR(arc.firstPoint(), from, 1e-5);
    EXPECT_POSITION_NEAR(arc.lastPoint(), to, 1e-5);
    // The handles run along the radii' normals, so the arc leaves and joins its edges tangentially.
    EXPECT_NEAR((arc.pointAt(1) - arc.firstPoint()).dot(from - centre), 0.0, 1e-5 * radius);
    EXPECT_NEAR((arc.pointAt(2) - arc.lastPoint()).dot(to - centre), 0.0, 1e-5 * radius);
    for (double t : {0.25, 0.5, 0.75})
        EXPECT_NEAR((bezierAt(arc, t) - centre).length(), radius, 2e-3 * radius);
}

TEST(FilleterSet, RectangleRadiusCornersAtTenPercentAreTangentArcsOfRadiusFive)
{
    const PWPathDef result = decorate(PWPathDef(PWBounds(100, 50)), corners(PWCornerRadius, PWCornerPercent, 10));
    const std::vector<const PWCurve_IF*> curves = chain(result);
    ASSERT_EQ(curves.size(), 8u);
    EXPECT_TRUE(result.contours().front().isClosed());
    // Edges and arcs alternate from the left edge, clockwise.
    expectQuarterArc(*curves[1], {0, 45}, {5, 50}, {5, 45}, 5.0);
    expectQuarterArc(*curves[3], {95, 50}, {100, 45}, {95, 45}, 5.0);
    expectQuarterArc(*curves[5], {100, 5}, {95, 0}, {95, 5}, 5.0);
    expectQuarterArc(*curves[7], {5, 0}, {0, 5}, {5, 5}, 5.0);
    // Sizes are single precision, so the outline closes to within a micrometre.
    EXPECT_POSITION_NEAR(curves[0]->firstPoint(), PWPosition(0, 5), 1e-6);
    EXPECT_POSITION_NEAR(curves[7]->lastPoint(), curves[0]->firstPoint(), 1e-6);
    EXPECT_NEAR(result.bounds().extents.width, 100.0, 1e-6);
    EXPECT_NEAR(result.bounds().extents.height, 50.0, 1e-6);
}

TEST(FilleterSet, CutIsLimitedToHalfTheShorterEdge)
{
    // At 80 percent the cut of 40 is held to 25: the short edges become half circles.
    const PWPathDef result = decorate(PWPathDef(PWBounds(100, 50)), corners(PWCornerRadius, PWCornerPercent, 80));
    const std::vector<const PWCurve_IF*> curves = chain(result);
    ASSERT_EQ(curves.size(), 8u);
    EXPECT_NEAR(curves[0]->length(), 0.0, 1e-9);
    expectQuarterArc(*curves[1], {0, 25}, {25, 50}, {25, 25}, 25.0);
    expectQuarterArc(*curves[7], {25, 0}, {0, 25}, {25, 25}, 25.0);
    expectQuarterArc(*curves[3], {75, 50}, {100, 25}, {75, 25}, 25.0);

    // An exact radius is limited the same way: a square of 20 takes at most radius 10.
    struct Case {
        double size;
        double radius;
    };
    for (const Case& c : {Case{4, 4}, Case{15, 10}}) {
        SCOPED_TRACE(c.size);
        const PWPathDef decorated = decorate(PWPathDef(PWBounds(20, 20)), corners(PWCornerRadius, PWCornerExact, c.size));
        const std::vector<const PWCurve_IF*> square = chain(decorated);
        ASSERT_EQ(square.size(), 8u);
        expectQuarterArc(*square[1], {0, 20 - c.radius}, {c.radius, 20}, {c.radius, 20 - c.radius}, c.radius);
    }
}

TEST(FilleterSet, AngleRangesSelectTheCorners)
{
    const PWPathDef triangle = polygon({{0, 0}, {0, 10}, {10, 0}});
    const PWPathDef square(PWBounds(20, 20));
    // An L whose inner corner at (10, 10) is the only reflex one.
    const PWPathDef ell = polygon({{0, 0}, {0, 20}, {10, 20}, {10, 10}, {20, 10}, {20, 0}});
    struct Case {
        const char* name;
        const PWPathDef* path;
        unsigned ranges;
        size_t arcPieces;
    };
    // A corner turning by more than a quarter turn takes two arc pieces.
    const Case cases[] = {
        {"triangle, acute only", &triangle, PWAngleAcute, 4},
        {"triangle, right only", &triangle, PWAngleRight, 1},
        {"triangle, obtuse only", &triangle, PWAngleObtuse, 0},
        {"square, right", &square, PWAngleRight, 4},
        {"square, acute", &square, PWAngleAcute, 0},
        {"L, 270 degrees", &ell, PWAngleThreeQuarter, 1},
        {"L, all", &ell, PWAngleAll, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filletable corners exist in every case, so the chain reports success even when the
        // ranges select none of them.
        const PWPathDef decorated = decorate(*c.path, corners(PWCornerRadius, PWCornerPercent, 10, c.ranges));
        EXPECT_EQ(curvesOfType(decorated, PWCurveType::Bezier).size(), c.arcPieces);
    }
    // The reflex corner's arc runs round (11, 11), outside the outline.
    const PWPathDef reflex = decorate(ell, corners(PWCornerRadius, PWCornerPercent, 10, PWAngleThreeQuarter));
    const std::vector<const PWCurve_IF*> arcs = curvesOfType(reflex, PWCurveType::Bezier);
    ASSERT_EQ(arcs.size(), 1u);
    expectQuarterArc(*arcs[0], {10, 11}, {11, 10}, {11, 11}, 1.0);
}

TEST(FilleterSet, InteriorAngleRangeDoesNotDependOnTravelDirection)
{
    const PWPathDef clockwise = polygon({{0, 0}, {0, 10}, {10, 0}});
    const PWPathDef counterClockwise = polygon({{0, 0}, {10, 0}, {0, 10}});
    for (const PWPathDef* path : {&clockwise, &counterClockwise}) {
        PWFilletContour record;
        ASSERT_TRUE(PWFilleterSet::instance().analyseContour(path->contours().front(), PWContourFilletSpecification(),
                                                              record));
        ASSERT_EQ(record.angleRanges.size(), 3u);
        unsigned right = 0;
        unsigned acute = 0;
        for (unsigned bit : record.angleRanges) {
            right += bit == PWAngleRight;
            acute += bit == PWAngleAcute;
        }
        EXPECT_EQ(right, 1u);
        EXPECT_EQ(acute, 2u);
    }
}

TEST(FilleterSet, ChamferSmoothingRoundsOnlyTheCornersTheCutsMade)
{
    const PWPathDef triangle = polygon({{0, 0}, {0, 10}, {10, 0}});
    const PWPathDef smoothed = decorate(triangle, corners(PWCornerChamfer, PWCornerPercent, 20, PWAngleAcute, 50));
    EXPECT_EQ(curvesOfType(smoothed, PWCurveType::Bezier).size(), 4u);
    // The right angle at the origin was not cut and stays sharp.
    EXPECT_TRUE(endsNear(smoothed.contours().front(), PWPosition(0, 0)));

    const PWPathDef plain = decorate(triangle, corners(PWCornerChamfer, PWCornerPercent, 20, PWAngleAcute, 0));
    EXPECT_TRUE(curvesOfType(plain, PWCurveType::Bezier).empty());
    EXPECT_EQ(curvesOfType(plain, PWCurveType::LineSegment).size(), 5u);

    // Smoothing only applies to the cutting filleters: two pieces for each acute corner.
    const PWPathDef acute = decorate(triangle, corners(PWCornerRadius, PWCornerPercent, 20, PWAngleAcute, 50));
    EXPECT_EQ(curvesOfType(acute, PWCurveType::Bezier).size(), 4u);
}

TEST(FilleterSet, SmoothingMarksStayAlignedPastAContourThatLostItsCorners)
{
    // A full-size chamfer cuts the equilateral triangle's edges down to nothing: on the
    // smoothing pass it has no corner left to decorate. The right triangle after it must
    // still have only its cut corners smoothed, and its right angle kept sharp.
    PWPathDef path(buildIsoscelesTriangleContour(20.0, 17.320508075688767));
    PWContourDef right = PWContourDef(polygon({{100, 0}, {100, 10}, {110, 0}}).contours().front());
    path.appendContour(right, /*update=*/true);

    const PWPathDef smoothed = decorate(path, corners(PWCornerChamfer, PWCornerPercent, 100, PWAngleAcute, 50));
    ASSERT_EQ(smoothed.contours().size(), 2u);
    const PWContour_IF& second = smoothed.contours().back();
    size_t arcs = 0;
    for (const PWCurve_IFWrapper& curve : second.curves())
        arcs += curve.typeCode() == PWCurveType::Bezier;
    EXPECT_EQ(arcs, 4u);
    EXPECT_TRUE(endsNear(second, PWPosition(100, 0)));
}

TEST(FilleterSet, MatchingGivesEveryCornerTheSmallestExactSize)
{
    // Radii each corner can take at size 20: 3, 3, 12, 5, 5 and 15.
    const PWPathDef ell = polygon({{0, 0}, {0, 40}, {6, 40}, {6, 10}, {30, 10}, {30, 0}});
    auto radii = [&](const PWContourFilletSpecification& settings) {
        std::vector<double> found;
        const PWPathDef decorated = decorate(ell, settings);
        for (const PWCurve_IF* arc : curvesOfType(decorated, PWCurveType::Bezier))
            found.push_back((arc->lastPoint() - arc->firstPoint()).length() / std::sqrt(2.0));
        return found;
    };
    const std::vector<double> matched = radii(corners(PWCornerRadius, PWCornerExact, 20, PWAngleAll, 0, true));
    ASSERT_EQ(matched.size(), 6u);
    for (double r : matched)
        EXPECT_NEAR(r, 3.0, 1e-5);

    const std::vector<double> own = radii(corners(PWCornerRadius, PWCornerExact, 20, PWAngleAll, 0, false));
    const std::vector<double> ownExpected = {3, 3, 12, 5, 5, 15};
    ASSERT_EQ(own.size(), 6u);
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_NEAR(own[i], ownExpected[i], 1e-5) << i;

    // With percent units matching has no effect: 20 percent of each corner's shorter edge.
    const std::vector<double> percent = radii(corners(PWCornerRadius, PWCornerPercent, 20, PWAngleAll, 0, true));
    const std::vector<double> percentExpected = {1.2, 1.2, 4.8, 2, 2, 6};
    ASSERT_EQ(percent.size(), 6u);
    for (size_t i = 0; i < percent.size(); ++i)
        EXPECT_NEAR(percent[i], percentExpected[i], 1e-5) << i;
}

TEST(FilleterSet, MatchedChamfersShareOneChord)
{
    // Exact 5 on a right isosceles triangle: the acute corners give the shorter chord
    // (2 * 5 * cos 67.5), and the right angle is cut to the same chord.
    const PWPathDef triangle = polygon({{0, 0}, {0, 10}, {10, 0}});
    const double chord = 10.0 * std::cos(67.5 * kPi / 180.0);
    const PWPathDef result = decorate(triangle, corners(PWCornerChamfer, PWCornerExact, 5, PWAngleAll, 0, true));
    const std::vector<const PWCurve_IF*> curves = chain(result);
    ASSERT_EQ(curves.size(), 6u);
    for (size_t i = 1; i < 6; i += 2)
        EXPECT_NEAR(curves[i]->length(), chord, 1e-5) << i;

    // Unmatched, the right angle's chamfer is 5 times the square root of 2.
    const PWPathDef unmatched = decorate(triangle, corners(PWCornerChamfer, PWCornerExact, 5));
    const std::vector<const PWCurve_IF*> own = chain(unmatched);
    ASSERT_EQ(own.size(), 6u);
    EXPECT_NEAR(own[5]->length(), 5.0 * std::sqrt(2.0), 1e-5);
}

TEST(FilleterSet, OutlinesWithoutStraightCornersAreLeftToTheCaller)
{
    PWPathDef output(PWBounds(1, 1));
    EXPECT_FALSE(PWFilleterSet::instance().applyFillets(PWPathDef(buildEllipseContour(1, 400, PWPosition())),
                                                        PWContourFilletSpecification(), output));
    EXPECT_TRUE(output.isEmpty());
    EXPECT_FALSE(PWFilleterSet::instance().applyFillets(PWPathDef(buildSpiralContour()),
                                                        PWContourFilletSpecification(), output));
    EXPECT_FALSE(PWFilleterSet::instance().applyFillets(PWPathDef(), PWContourFilletSpecification(), output));
}

TEST(FilleterSet, ContoursWithoutCornersAreCopiedUnchanged)
{
    PWPathDef path(buildEllipseContour(1, 400, PWPosition(50, 50)));
    path.appendContour(PWContourDef(PWBounds(10, 10)), /*update=*/true);
    const PWPathDef result = decorate(path, PWContourFilletSpecification());
    ASSERT_EQ(result.contours().size(), 2u);
    const PWContour_IF& circle = result.contours().front();
    const std::vector<PWPosition> before = test::definingPoints(path.contours().front());
    EXPECT_EQ(test::definingPoints(circle), before);
    EXPECT_TRUE(circle.endPointsCoincident());
    EXPECT_EQ(result.contours().back().curves().size(), 8u);
}

TEST(FilleterSet, OpenOutlinesKeepTheirEnds)
{
    PWPolyLineDef zigzag;
    for (const PWPosition& p : {PWPosition(0, 0), PWPosition(10, 10), PWPosition(20, 0)})
        zigzag.appendPoint(p);
    zigzag.update();
    PWPathDef path;
    path.appendContour(zigzag, /*update=*/true);
    const PWPathDef result = decorate(path, corners(PWCornerRadius, PWCornerPercent, 50));
    const std::vector<const PWCurve_IF*> curves = chain(result);
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_FALSE(PWPathDef(path).contours().front().isClosed());
    EXPECT_POSITION_NEAR(curves.front()->firstPoint(), PWPosition(0, 0), 1e-12);
    EXPECT_POSITION_NEAR(curves.back()->lastPoint(), PWPosition(20, 0), 1e-5);
    // The only corner is isolated: it may use its whole shorter edge, so 50 percent is a
    // cut of half the edge rather than a quarter.
    EXPECT_NEAR(curves.front()->length(), 0.5 * std::sqrt(200.0), 1e-6);
}

TEST(FilleterSet, DecoratingAPathInPlaceKeepsItsOutline)
{
    PWPathDef path(PWBounds(10, 10));
    ASSERT_TRUE(PWFilleterSet::instance().applyFillets(path, PWContourFilletSpecification(), path));
    EXPECT_EQ(curvesOfType(path, PWCurveType::Bezier).size(), 4u);
    EXPECT_NEAR(path.bounds().extents.width, 10.0, 1e-6);
}

TEST(FilleterSet, UnknownTypeFallsBackToRadius)
{
    const PWFilleterSet& set = PWFilleterSet::instance();
    EXPECT_TRUE(set.canApply());
    EXPECT_EQ(&set.getFilleter(9), &set.getFilleter(-1));
    EXPECT_NE(&set.getFilleter(9), &set.getFilleter(PWCornerRadius));
    EXPECT_EQ(set.getFilleter(9).maxPercentSize(), 100u);
    EXPECT_EQ(set.getFilleter(PWCornerTwist).maxPercentSize(), 1000u);
    const PWPathDef viaUnknown = decorate(PWPathDef(PWBounds(10, 10)), corners(9, PWCornerPercent, 10));
    EXPECT_EQ(curvesOfType(viaUnknown, PWCurveType::Bezier).size(), 4u);
}

/// One contour decorated corner by corner with the pieces inserted through the contour
/// itself, each insertion joining every later curve at once.
PWContourDef decoratedThroughContour(const PWContour_IF& source, const PWContourFilletSpecification& settings)
{
    const PWFilleterSet& set = PWFilleterSet::instance();
    PWFilletContour record;
    if (!set.analyseContour(source, settings, record))
        return PWContourDef(source);
    const PWFilleter_IF& filleter = set.getFilleter(settings.corner.type);
    for (size_t j = 0; j < record.corners.size(); ++j) {
        if (record.corners[j].filletable && (record.angleRanges[j] & settings.angle_ranges) != 0)
            filleter.applyCorner(settings.corner, record.corners[j], record.sizes[j]);
    }
    return record.contour;
}

/// Alternating outer and inner points: acute corners outside, reflex ones inside.
std::vector<PWPosition> starPoints(int count)
{
    std::vector<PWPosition> points;
    for (int i = 0; i < count; ++i)
        points.push_back(test::polar(i % 2 ? 31.0 : 47.0, 2 * kPi * i / count, PWPosition(3, -2)));
    return points;
}

/// Line segments through the points, each starting a little off the previous end.
PWContourDef raggedSegments(const std::vector<PWPosition>& points, bool closed)
{
    PWContourDef contour;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        contour.appendCurve(PWLineSegDef(points[i] + PWPosition(1e-4 / (i + 3), 0), points[i + 1]), false);
    contour.setClosed(closed);
    contour.update();
    return contour;
}

// Deferring the joins may change only the rounding they carry along.
TEST(FilleterSet, DecoratesAsInsertingEveryPieceThroughTheContour)
{
    const PWContourDef star(polygon(starPoints(24)).contours().front());
    PWContourDef openStar(star);
    openStar.setClosed(false);
    const struct {
        const char* name;
        PWContourDef contour;
        unsigned ranges;
    } shapes[] = {
        {"polygon", buildRegularPolygonContour(40, 30), PWAngleAll},
        {"star", star, PWAngleAll},
        {"star, acute corners", star, PWAngleAcute},
        {"open star", openStar, PWAngleAll},
        {"ragged, closed", raggedSegments(starPoints(24), true), PWAngleAll},
        {"ragged, open, reflex corners", raggedSegments(starPoints(24), false), PWAngleReflexHigh},
    };
    for (const auto& shape : shapes) {
        for (int type = PWCornerRadius; type <= PWCornerSwirl; ++type) {
            SCOPED_TRACE(std::string(shape.name) + ", type " + std::to_string(type));
            const PWContourFilletSpecification settings = corners(type, PWCornerPercent, 30, shape.ranges);
            const PWPathDef decorated = decorate(PWPathDef(shape.contour), settings);
            ASSERT_EQ(decorated.contours().size(), 1u);
            EXPECT_TRUE(test::sameCurvesWithin(decorated.contours().front(),
                                               decoratedThroughContour(shape.contour, settings), 1e-9));
        }
    }
}

} // namespace
} // namespace Q7_NS

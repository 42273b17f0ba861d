/*
 * Checks the contour builders through their results: number and kind of curves, joints, direction
 * of travel, bounds, and whether a contour is open or closed. Arcs come first, since quarter-turn
 * Bezier pieces recur in the rounded shapes after them. Joints are tested by end points, and
 * roundness by evaluating a piece at its middle, which must lie at the radius. Where the ends of a
 * closed contour do not meet, the last straight edge is implied rather than stored, so the curve
 * count is one lower than the edges seen on a drawing.
 */
#include "core_engine/shapes/q7_shape_builders.h"

#include "support/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace Q7_NS {
namespace {

using test::bezierAt;
using test::curveAt;
using test::definingPoints;
using test::outlinePoints;
using test::polar;

constexpr double kPi = std::numbers::pi;

// The count is the sweep, less whole turns, divided by a quarter turn and rounded up: 3 pi / 4
// gives 1.5, so two pieces of 67.5 degrees. Exactly one turn stays a circle of four pieces instead
// of being reduced to nothing.
TEST(CircularArc, SplitsIntoFewestQuarterTurnPieces)
{
    struct Case {
        const char* name;
        double sweep;
        size_t curves;
        // Where the last piece ends when the start angle is 0: the sweep after whole turns are
        // taken off, so 5 pi / 2 ends at pi / 2.
        double endAngle;
    };
    const Case cases[] = {
        {"quarter", kPi / 2, 1, kPi / 2},
        {"three eighths", 3 * kPi / 4, 2, 3 * kPi / 4},
        {"full turn", 2 * kPi, 4, 2 * kPi},
        {"half turn clockwise", -kPi, 2, -kPi},
        {"more than a turn is normalised", 5 * kPi / 2, 1, kPi / 2},
        {"just over a quarter", kPi / 2 + 1e-3, 2, kPi / 2 + 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PWContourDef arc = buildCircularArcContour(c.sweep, 0.0, 1.0, PWPosition());
        ASSERT_EQ(arc.curves().size(), c.curves);
        // An arc is left open even for the full turn, whose ends meet.
        EXPECT_FALSE(arc.isClosed());
        EXPECT_POSITION_NEAR(arc.curves().front().firstPoint(), PWPosition(1.0, 0.0), 1e-12);
        EXPECT_POSITION_NEAR(arc.curves().back().lastPoint(), polar(1.0, c.endAngle), 1e-12);
        // Every piece is the same fraction of the circle: its mid point lies on it.
        for (const PWCurve_IFWrapper& piece : arc.curves())
            EXPECT_NEAR(bezierAt(piece, 0.5).length(), 1.0, 1e-3);
    }
}

TEST(CircularArc, NegativeSweepRunsClockwise)
{
    const PWContourDef arc = buildCircularArcContour(-kPi, 0.0, 1.0, PWPosition());
    ASSERT_EQ(arc.curves().size(), 2u);
    // The end of the whole arc cannot show the direction, since -pi and pi both end at (-1, 0).
    // The first joint can: clockwise it lies at (0, -1), the other way at (0, 1).
    EXPECT_POSITION_NEAR(arc.curves().front().lastPoint(), PWPosition(0.0, -1.0), 1e-12);
}

// No sweep means no curve: the result is empty rather than a single point at the start angle,
// whatever the radius and centre.
TEST(CircularArc, ZeroSweepGivesEmptyContour)
{
    EXPECT_TRUE(buildCircularArcContour(0.0, 1.0, 5.0, PWPosition(2, 2)).isEmpty());
}

// NaN and the infinities have no number of quarter turns, so the builder must answer them with an
// empty contour.
TEST(CircularArc, NonFiniteOrHugeSweepNeitherHangsNorMisbehaves)
{
    EXPECT_TRUE(buildCircularArcContour(std::nan(""), 0.0, 1.0, PWPosition()).isEmpty());
    EXPECT_TRUE(buildCircularArcContour(INFINITY, 0.0, 1.0, PWPosition()).isEmpty());
    EXPECT_TRUE(buildCircularArcContour(-INFINITY, 0.0, 1.0, PWPosition()).isEmpty());
    // Whole turns are shed: a quarter turn plus a million turns is one quarter-turn piece.
    const PWContourDef arc = buildCircularArcContour(kPi / 2 + 2e6 * kPi, 0.0, 1.0, PWPosition());
    ASSERT_EQ(arc.curves().size(), 1u);
    // The tolerance is wider than in the other arc tests because doubles near 6.28e6 are about
    // 1e-9 apart, so the quarter turn left after shedding the turns has lost digits.
    EXPECT_POSITION_NEAR(arc.curves().back().lastPoint(), PWPosition(0.0, 1.0), 1e-6);
}

TEST(CircularArc, QuarterArcHandlesAreTheCircleApproximation)
{
    // kappa, about 0.5523, puts the middle of a quarter Bezier on the circle: for the unit circle
    // both coordinates there are (4 + 3 * kappa) / 8 = 0.7071. With radius 2 the handles are
    // 1.1046 long, so about the centre (1, 1) the first one lies at (3, 2.1046).
    const double kappa = 4.0 * (std::sqrt(2.0) - 1.0) / 3.0;
    const PWContourDef arc = buildCircularArcContour(kPi / 2, 0.0, 2.0, PWPosition(1.0, 1.0));
    ASSERT_EQ(arc.curves().size(), 1u);
    const std::vector<PWPosition> points = definingPoints(arc);
    EXPECT_POSITION_NEAR(points[0], PWPosition(3.0, 1.0), 1e-9);
    EXPECT_POSITION_NEAR(points[1], PWPosition(3.0, 1.0 + 2.0 * kappa), 1e-9);
    EXPECT_POSITION_NEAR(points[2], PWPosition(1.0 + 2.0 * kappa, 3.0), 1e-9);
    EXPECT_POSITION_NEAR(points[3], PWPosition(1.0, 3.0), 1e-9);
}

TEST(CircularArc, StartsAtTheStartAngleAndMovesJointsOnce)
{
    const PWPosition centre(-2.0, 5.0);
    const PWContourDef arc = buildCircularArcContour(kPi, kPi / 4, 3.0, centre);
    ASSERT_EQ(arc.curves().size(), 2u);
    EXPECT_POSITION_NEAR(arc.curves().front().firstPoint(), polar(3.0, kPi / 4, centre), 1e-12);
    // Both pieces hold the joint, so moving the arc to its centre must shift each copy once. A
    // copy shifted twice would be off by (-2, 5) and the pieces would part.
    EXPECT_POSITION_NEAR(arc.curves().front().lastPoint(), arc.curves().back().firstPoint(), 1e-12);
    // Start angle plus sweep: pi / 4 + pi = 5 pi / 4.
    EXPECT_POSITION_NEAR(arc.curves().back().lastPoint(), polar(3.0, 5 * kPi / 4, centre), 1e-12);
}

TEST(ArcJoinedSegments, IsARingSector)
{
    // Takes the inner radius, the outer radius and the sweep in degrees. The band runs clockwise
    // along the outside from (0, 2) to (2, 0), in along y = 0, and back along the inside to (0,
    // 1); the edge from there to (0, 2) is the closing one.
    const PWContourDef band = buildArcJoinedSegments(1.0, 2.0, 90.0f);
    EXPECT_TRUE(band.isClosed());
    ASSERT_EQ(band.curves().size(), 3u);
    EXPECT_POSITION_NEAR(curveAt(band, 0).firstPoint(), PWPosition(0.0, 2.0), 1e-9);
    EXPECT_POSITION_NEAR(curveAt(band, 0).lastPoint(), PWPosition(2.0, 0.0), 1e-9);
    EXPECT_POSITION_NEAR(curveAt(band, 1).lastPoint(), PWPosition(1.0, 0.0), 1e-9);
    EXPECT_POSITION_NEAR(curveAt(band, 2).lastPoint(), PWPosition(0.0, 1.0), 1e-9);
}

TEST(CurveToolBezier, IsTheSCurveTemplate)
{
    PWBezierDef bezier(4, 10);
    // The caller supplies the object and the builder fills it. The step count must read 100
    // afterwards, whatever the object was constructed with.
    buildCurveToolBezier(bezier);
    EXPECT_EQ(bezier.stepCount(), 100u);
    // A tolerance of 0.0 asks for the exact constants 23/48, 83/96 and 25/48. The two handles
    // mirror each other through (0.5, 0), which gives the S its symmetry.
    EXPECT_POSITION_NEAR(bezier.pointAt(1), PWPosition(0.47916666666666663, 0.8645833333333333), 0.0);
    EXPECT_POSITION_NEAR(bezier.pointAt(2), PWPosition(0.5208333333333333, -0.8645833333333333), 0.0);
    EXPECT_POSITION_NEAR(bezier.pointAt(3), PWPosition(1.0, 0.0), 0.0);
}

TEST(RoundedRectangle, RadiusIsLimitedToHalfTheShorterSide)
{
    // Half of the shorter side is 4 / 2 = 2, so the radius of 3 asked for becomes 2.
    const PWContourDef all = buildRoundedRectangleContour(10, 4, 3, true, true, true, true);
    EXPECT_TRUE(all.isClosed());
    // Four corners and three sides (the fourth is the closing edge); the two sides of
    // length H - 2r = 0 are still there.
    ASSERT_EQ(all.curves().size(), 7u);
    EXPECT_EQ(curveAt(all, 1).typeCode(), PWCurveType::LineSegment);
    EXPECT_NEAR(curveAt(all, 1).length(), 0.0, 1e-12);
    EXPECT_EQ(curveAt(all, 5).typeCode(), PWCurveType::LineSegment);
    EXPECT_NEAR(curveAt(all, 5).length(), 0.0, 1e-12);
    // Rounding the start corner shifts the outline by (r, r): the plain rectangle spans -10..0 by
    // -4..0, and with r = 2 this one spans -8..2 by -2..2.
    EXPECT_POSITION_NEAR(all.bounds().origin, PWPosition(-8.0, -2.0), 1e-3);
    EXPECT_NEAR(all.bounds().extents.width, 10.0, 1e-3);
    EXPECT_NEAR(all.bounds().extents.height, 4.0, 1e-3);
    EXPECT_POSITION_NEAR(all.startPosition(), PWPosition(0.0, 2.0), 1e-12);
}

TEST(RoundedRectangle, WithoutCornersIsThreeSidesAndTheClosingEdge)
{
    const PWContourDef plain = buildRoundedRectangleContour(10, 4, 3, false, false, false, false);
    ASSERT_EQ(plain.curves().size(), 3u);
    EXPECT_POSITION_NEAR(plain.bounds().origin, PWPosition(-10.0, -4.0), 1e-12);
    EXPECT_NEAR(plain.bounds().extents.width, 10.0, 1e-12);
    // length() counts the closing edge: the stored sides give 4 + 10 + 4 = 18 and the edge along
    // the top adds 10. The radius of 3 has no effect without a flag.
    EXPECT_NEAR(plain.length(), 28.0, 1e-12);
}

TEST(RoundedRectangle, OnlyFlaggedCornersAreRounded)
{
    // Rounded only at (max x, min y): the start corner stays sharp at the origin.
    const PWContourDef one = buildRoundedRectangleContour(10, 4, 1, false, false, false, true);
    // One corner and three sides. The path goes down the right side first, so the corner is curve
    // 1, and it ends at x = -1 because it takes one radius off the bottom side.
    ASSERT_EQ(one.curves().size(), 4u);
    EXPECT_EQ(curveAt(one, 1).typeCode(), PWCurveType::Bezier);
    EXPECT_POSITION_NEAR(one.startPosition(), PWPosition(0.0, 0.0), 1e-12);
    EXPECT_POSITION_NEAR(curveAt(one, 1).lastPoint(), PWPosition(-1.0, -4.0), 1e-12);
}

TEST(Ellipse, IsFourQuartersOfACircle)
{
    const PWContourDef circle = buildEllipseContour(1.0, 400, PWPosition());
    ASSERT_EQ(circle.curves().size(), 4u);
    // The point count is shared among the quarters by integer division: 400 / 4 = 100 here, and 50
    // / 4 = 12 for the coarse circle below. The cast to a reference throws std::bad_cast if a
    // quarter is another kind of curve.
    for (const PWCurve_IFWrapper& quarter : circle.curves())
        EXPECT_EQ(dynamic_cast<const PWBezierDef&>(*quarter.get()).stepCount(), 100u);
    EXPECT_TRUE(circle.isClosed());
    EXPECT_TRUE(circle.endPointsCoincident());
    // Start and end are compared exactly, since the contour declares its end points coincident;
    // the joints between quarters may carry rounding up to 1e-12.
    EXPECT_POSITION_NEAR(circle.startPosition(), PWPosition(0.0, 1.0), 0.0);
    EXPECT_POSITION_NEAR(circle.curves().back().lastPoint(), PWPosition(0.0, 1.0), 0.0);
    // The quarters run clockwise: top, right, bottom, left and back to the top.
    EXPECT_POSITION_NEAR(curveAt(circle, 0).lastPoint(), PWPosition(1.0, 0.0), 1e-12);
    EXPECT_POSITION_NEAR(curveAt(circle, 1).lastPoint(), PWPosition(0.0, -1.0), 1e-12);
    EXPECT_POSITION_NEAR(curveAt(circle, 2).lastPoint(), PWPosition(-1.0, 0.0), 1e-12);
    EXPECT_POSITION_NEAR(circle.bounds().origin, PWPosition(-1.0, -1.0), 1e-12);
    EXPECT_NEAR(circle.bounds().extents.width, 2.0, 1e-12);

    const PWContourDef coarse = buildEllipseContour(2.0, 50, PWPosition(3.0, 4.0));
    EXPECT_EQ(dynamic_cast<const PWBezierDef&>(*coarse.curves().front().get()).stepCount(), 12u);
    EXPECT_POSITION_NEAR(coarse.startPosition(), PWPosition(3.0, 6.0), 1e-12);
    EXPECT_POSITION_NEAR(coarse.bounds().centre, PWPosition(3.0, 4.0), 1e-12);
}

TEST(EllipseFamily, PartialEllipsesCloseThroughTheCentreOrDiameter)
{
    // outlinePoints ends with a repeat of the start, so the last three points are the end of the
    // arc, the centre and the start again.
    const std::vector<PWPosition> threeQuarter = outlinePoints(buildThreeQuarterEllipseContour(1.0));
    EXPECT_POSITION_NEAR(threeQuarter.front(), PWPosition(0.0, -1.0), 1e-12);
    // Comes before the indexing because size() - 3 is unsigned and would wrap round for a shorter
    // list.
    ASSERT_GE(threeQuarter.size(), 3u);
    EXPECT_POSITION_NEAR(threeQuarter[threeQuarter.size() - 3], PWPosition(1.0, 0.0), 1e-12);
    EXPECT_POSITION_NEAR(threeQuarter[threeQuarter.size() - 2], PWPosition(0.0, 0.0), 1e-12);
    EXPECT_POSITION_NEAR(threeQuarter.back(), PWPosition(0.0, -1.0), 1e-12);

    const PWContourDef half = buildHalfEllipseContour(1.0);
    // Two quarters to the left of the diameter, which is the closing edge and so is not stored.
    ASSERT_EQ(half.curves().size(), 2u);
    EXPECT_POSITION_NEAR(half.curves().back().lastPoint(), PWPosition(0.0, 1.0), 1e-12);
    EXPECT_NEAR(half.bounds().origin.x, -1.0, 1e-12);
    EXPECT_NEAR(half.bounds().extents.width, 1.0, 1e-12);

    const std::vector<PWPosition> quarter = definingPoints(buildQuarterEllipseContour(1.0));
    // Four points of the arc, then two of the line to the centre. (0, 1) stands twice because both
    // curves list their own end points. The edge from the centre back to (-1, 0) is implied.
    const std::vector<PWPosition> expected = {{-1, 0}, {-1, kPWQuarterArcHandle}, {-kPWQuarterArcHandle, 1},
                                              {0, 1},  {0, 1},                     {0, 0}};
    ASSERT_EQ(quarter.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_POSITION_NEAR(quarter[i], expected[i], 1e-12);
}

TEST(EllipseFamily, QuarterAnnulusInnerArcIsJoinedToTheSide)
{
    const PWContourDef band = buildQuarterAnnularEllipseContour(2.0);
    ASSERT_EQ(band.curves().size(), 3u);
    // The inner arc comes last and runs back from the end of the straight side to (1, 0). Checking
    // a handle as well as the ends shows that the curve was moved onto the side as a whole, not
    // just by its first point.
    const PWCurve_IF& inner = curveAt(band, 2);
    EXPECT_POSITION_NEAR(inner.firstPoint(), PWPosition(2.0, 1.0), 1e-12);
    EXPECT_POSITION_NEAR(inner.pointAt(1), PWPosition(2.0 - kPWQuarterArcHandle, 1.0), 1e-12);
    EXPECT_POSITION_NEAR(inner.lastPoint(), PWPosition(1.0, 0.0), 1e-12);
    // Both arcs are quarter circles about (R, 0).
    EXPECT_NEAR((bezierAt(inner, 0.5) - PWPosition(2.0, 0.0)).length(), 1.0, 1e-3);
    EXPECT_NEAR((bezierAt(curveAt(band, 0), 0.5) - PWPosition(2.0, 0.0)).length(), 2.0, 1e-3);
}

TEST(CurvedOutlines, CrescentInnerArcIsScaledAndJoinedToTheHorns)
{
    const PWContourDef crescent = buildCrescentContour();
    EXPECT_TRUE(crescent.isClosed());
    EXPECT_TRUE(crescent.endPointsCoincident());
    // The outer arc spans 260 - 100 = 160 degrees, more than a quarter turn, so it takes two
    // pieces; the inner arc is the third curve.
    ASSERT_EQ(crescent.curves().size(), 3u);
    EXPECT_POSITION_NEAR(crescent.startPosition(), polar(1.0, 100.0 * kPi / 180.0), 1e-12);
    EXPECT_POSITION_NEAR(curveAt(crescent, 1).lastPoint(), polar(1.0, 260.0 * kPi / 180.0), 1e-12);
    // The inner arc is the 150..210 degree arc stretched by s = 2 sin 80 (the ratio of the
    // two arcs' heights), mirrored and moved onto the lower horn: its middle lies at
    // x = cos 260 + s cos 180 - s cos 150.
    const double s = 2.0 * std::sin(80.0 * kPi / 180.0);
    // With s about 1.9696 this is -0.1736 - 1.9696 * 0.1340 = -0.4375.
    const double middleX = std::cos(260.0 * kPi / 180.0) - s * (1.0 + std::cos(150.0 * kPi / 180.0));
    EXPECT_POSITION_NEAR(bezierAt(curveAt(crescent, 2), 0.5), PWPosition(middleX, 0.0), 2e-3);
}

TEST(CurvedOutlines, TeardropTipAndRoundEnd)
{
    const PWContourDef drop = buildTeardropContour(2.0, 123.0);
    EXPECT_TRUE(drop.isClosed());
    EXPECT_TRUE(drop.endPointsCoincident());
    ASSERT_EQ(drop.curves().size(), 4u);
    // Curve 2 reaches the tip, at 4 * (sqrt(2) - 1) = 1.6568542, and curve 3 leads from there back
    // to the start. The start at x = 1 and the lowest point at y = -1 show the size 2.0 to be the
    // width of the round end.
    EXPECT_POSITION_NEAR(curveAt(drop, 2).lastPoint(), PWPosition(0.0, 1.6568541), 1e-7);
    EXPECT_POSITION_NEAR(drop.startPosition(), PWPosition(1.0, 0.0), 1e-12);
    EXPECT_NEAR(drop.bounds().origin.y, -1.0, 1e-6);
}

TEST(CurvedOutlines, EggAndHeartFollowTheirControlPoints)
{
    const PWContourDef egg = buildEggContour();
    // The egg reaches from y = -1 to y = 1.5, so it is longer above the x axis than below it.
    EXPECT_NEAR(egg.bounds().origin.y, -1.0, 1e-12);
    EXPECT_NEAR(egg.bounds().extents.height, 2.5, 1e-12);
    EXPECT_NEAR(egg.bounds().extents.width, 2.0, 1e-12);

    const PWContourDef heart = buildHeartContour();
    ASSERT_EQ(heart.curves().size(), 6u);
    EXPECT_TRUE(heart.endPointsCoincident());
    // Curve 2 ends at the notch between the lobes, where the left half begins. The notch is
    // sqrt(5) away from (2, 6), so the curve into it leaves the lobe's circle of radius 2.
    EXPECT_POSITION_NEAR(curveAt(heart, 2).lastPoint(), PWPosition(0.0, 7.0), 0.0);
    // The lobes are quarter circles of radius 2 about (±2, 6).
    EXPECT_NEAR((bezierAt(curveAt(heart, 1), 0.5) - PWPosition(2.0, 6.0)).length(), 2.0, 1e-3);
    EXPECT_NEAR((bezierAt(curveAt(heart, 4), 0.5) - PWPosition(-2.0, 6.0)).length(), 2.0, 1e-3);
    // The lobes are widest at x = 2 + 2 and x = -2 - 2, and their tops reach y = 6 + 2 = 8.
    EXPECT_NEAR(heart.bounds().extents.width, 8.0, 1e-12);
    EXPECT_NEAR(heart.bounds().extents.height, 8.0, 1e-4);
}

TEST(OpenOutlines, AreOpenAndEndWhereTheirTablesSay)
{
    struct Case {
        const char* name;
        PWContourDef contour;
        PWPosition start;
        PWPosition end;
        size_t curves;
    };
    // The wave uses 1.57 for a quarter period, so its four curves end at 4 * 1.57 = 6.28. At a
    // tolerance of 1e-12 a comparison with 2 pi would fail.
    const Case cases[] = {
        {"quarter arc", buildQuarterEllipticalArcContour(), {0, 0}, {1, 1}, 1},
        {"half arc", buildHalfEllipticalArcContour(), {-1, 0}, {1, 0}, 2},
        {"wave ends at 6.28, not 2 pi", buildWavyLineContour(), {0, 0}, {6.28, 0}, 4},
        {"spiral", buildSpiralContour(), {131.233, 213.435}, {172.524, 213.455}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.contour.isClosed());
        EXPECT_EQ(c.contour.curves().size(), c.curves);
        EXPECT_POSITION_NEAR(c.contour.startPosition(), c.start, 1e-12);
        EXPECT_POSITION_NEAR(c.contour.endPosition(), c.end, 1e-12);
    }
}

TEST(OpenOutlines, WaveCrestsAndSpiralWindsOutwards)
{
    const PWContourDef wave = buildWavyLineContour();
    EXPECT_POSITION_NEAR(curveAt(wave, 0).lastPoint(), PWPosition(1.57, 1.0), 1e-12);
    EXPECT_POSITION_NEAR(curveAt(wave, 1).lastPoint(), PWPosition(3.14, 0.0), 1e-12);
    EXPECT_POSITION_NEAR(curveAt(wave, 2).lastPoint(), PWPosition(4.71, -1.0), 1e-12);

    // Each half turn of the spiral ends farther from its centre than the one before.
    const PWContourDef spiral = buildSpiralContour();
    // The centre is also the spiral's start, so the first curve has to get away from a reach of 0.
    // The last one ends about 172.524 - 131.233 = 41.29 from it.
    const PWPosition centre(131.233, 213.435);
    double previous = 0.0;
    // An empty spiral would run the loop zero times and pass, so it is ruled out first.
    ASSERT_FALSE(spiral.curves().empty());
    for (const PWCurve_IFWrapper& curve : spiral.curves()) {
        const double reach = (curve.lastPoint() - centre).length();
        EXPECT_GT(reach, previous);
        previous = reach;
    }
}

} // namespace
} // namespace Q7_NS

#include "core_engine/shapes/q7_filleters.h"

#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/shapes/q7_filleter_set.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace Q7_NS {
namespace {

using test::bezierAt;
using test::curveAt;

constexpr double kPi = std::numbers::pi;

/// An open outline of two edges of length 10 meeting at the origin, the second turned by
/// the given angle (positive: to the left).
PWContourDef corner(double turnDegrees, double firstLength = 10.0)
{
    const double turn = turnDegrees * kPi / 180.0;
    PWContourDef contour;
    contour.appendCurve(PWLineSegDef(PWPosition(-firstLength, 0), PWPosition(0, 0)), /*join=*/false);
    contour.appendCurve(PWLineSegDef(PWPosition(0, 0), PWPosition(10 * std::cos(turn), 10 * std::sin(turn))),
                        /*join=*/true);
    contour.update();
    return contour;
}

struct Decorated {
    PWContourDef contour;
    PWFilletSize size;
    bool filleted = false;
};

/// Analyses and decorates the single joint of an outline.
Decorated decorateCorner(const PWContourDef& source, int type, int units, double size)
{
    Decorated result{source, {}, false};
    const PWFilleter_IF& filleter = PWFilleterSet::instance().getFilleter(type);
    std::vector<PWFilletCorner> corners;
    analyseCorners(result.contour, corners, filleter);
    EXPECT_EQ(corners.size(), 1u);
    if (corners.empty())
        return result;
    const PWFilletSpecification settings(type, units, size, 0);
    result.size = filleter.computeSize(settings, corners[0]);
    result.filleted = filleter.applyCorner(settings, corners[0], result.size);
    return result;
}

TEST(CornerAnalysis, TooFlatTooSharpOrTooShortStaysSharp)
{
    struct Case {
        const char* name;
        double turn;
        double firstLength;
        bool filletable;
    };
    const Case cases[] = {
        {"right angle", 90, 10, true},
        {"near reversal", 179.95, 10, false},
        {"sharp but allowed", 179.8, 10, true},
        {"nearly straight", 0.005, 10, false},
        {"slight bend", 0.5, 10, true},
        {"clockwise right angle", -90, 10, true},
        {"edge of 5 micrometres", 90, 0.005, false},
        {"edge of 20 micrometres", 90, 0.02, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PWContourDef contour = corner(c.turn, c.firstLength);
        std::vector<PWFilletCorner> corners;
        EXPECT_EQ(analyseCorners(contour, corners, PWRadiusFilleter()), c.filletable);
        ASSERT_EQ(corners.size(), 1u);
        EXPECT_EQ(corners[0].filletable, c.filletable);
        if (!c.filletable)
            continue;
        EXPECT_NEAR(corners[0].turnDegrees, std::fabs(c.turn), 1e-4);
        EXPECT_EQ(corners[0].signedTurn < 0, c.turn < 0);
    }
}

TEST(CornerAnalysis, BezierJointsAreNeverCorners)
{
    PWContourDef contour;
    contour.appendCurve(PWLineSegDef(PWPosition(-10, 0), PWPosition(0, 0)), false);
    PWBezierDef bend(4, 100);
    bend.pointAt(1) = PWPosition(0, 3);
    bend.pointAt(2) = PWPosition(3, 6);
    bend.pointAt(3) = PWPosition(6, 6);
    bend.update();
    contour.appendCurve(bend, /*join=*/true);
    std::vector<PWFilletCorner> corners;
    EXPECT_FALSE(analyseCorners(contour, corners, PWRadiusFilleter()));
    ASSERT_EQ(corners.size(), 1u);
}

TEST(CornerAnalysis, SharedEdgesHalveTheCutUnlessTheCornerIsIsolated)
{
    // Closed square of side 10: every corner has filletable neighbours.
    PWContourDef square(PWBounds(10, 10));
    square = PWContourDef(square);
    PWFilletContour record;
    ASSERT_TRUE(PWFilleterSet::instance().analyseContour(square, PWContourFilletSpecification(), record));
    ASSERT_EQ(record.corners.size(), 4u);
    for (const PWFilletCorner& c : record.corners) {
        EXPECT_FLOAT_EQ(c.maxCut, 5.0f);
        EXPECT_NEAR(c.maxRadius, 5.0f, 1e-5);
    }

    // The twist and the knot never share: ten times the shorter edge. 300 percent of 10
    // is a cut of 30.
    for (int type : {PWCornerTwist, PWCornerKnot}) {
        SCOPED_TRACE(type);
        const PWContourFilletSpecification loops(PWFilletSpecification(type, PWCornerPercent, 300, 0), false, PWAngleAll);
        PWFilletContour loopRecord;
        ASSERT_TRUE(PWFilleterSet::instance().analyseContour(square, loops, loopRecord));
        EXPECT_FLOAT_EQ(loopRecord.corners[0].maxCut, 100.0f);
        EXPECT_FLOAT_EQ(loopRecord.sizes[0].cut, 30.0f);
    }

    // A lone corner between straight edges, its other joints touching a Bezier, may use its
    // whole shorter edge.
    PWContourDef lone;
    lone.appendCurve(PWLineSegDef(PWPosition(0, 0), PWPosition(0, 10)), false);
    lone.appendCurve(PWLineSegDef(PWPosition(0, 10), PWPosition(10, 10)), true);
    PWBezierDef back(4, 100);
    back.pointAt(0) = PWPosition(10, 10);
    back.pointAt(1) = PWPosition(10, 5);
    back.pointAt(2) = PWPosition(5, 0);
    back.update();
    lone.appendCurve(back, true);
    lone.setClosed(true);
    lone.update();
    std::vector<PWFilletCorner> corners;
    ASSERT_TRUE(analyseCorners(lone, corners, PWRadiusFilleter()));
    ASSERT_EQ(corners.size(), 3u);
    EXPECT_TRUE(corners[0].fullEdge);
    EXPECT_FLOAT_EQ(corners[0].maxCut, 10.0f);
    EXPECT_FALSE(corners[1].filletable);
}

TEST(Filleters, EveryDecorationRejoinsTheOutgoingEdge)
{
    // If a decoration ended anywhere but where its outgoing edge was trimmed to, joining
    // would drag that edge, and its far end would move.
    for (double turn : {90.0, -90.0, 45.0, -135.0}) {
        for (int type = PWCornerRadius; type <= PWCornerSwirl; ++type) {
            SCOPED_TRACE(testing::Message() << PWFilletSpecification::typeWord(type) << " turning " << turn);
            const PWContourDef source = corner(turn);
            const Decorated result = decorateCorner(source, type, PWCornerPercent, 20);
            EXPECT_TRUE(result.filleted);
            EXPECT_GT(result.contour.curves().size(), 2u);
            EXPECT_POSITION_NEAR(result.contour.curves().back().lastPoint(), source.curves().back().lastPoint(), 1e-5);
            EXPECT_POSITION_NEAR(result.contour.startPosition(), PWPosition(-10, 0), 0.0);
        }
    }
}

TEST(Filleters, RadiusAndScoopShareEndsAndBulgeOppositeWays)
{
    const Decorated radius = decorateCorner(corner(90), PWCornerRadius, PWCornerExact, 4);
    const Decorated scoop = decorateCorner(corner(90), PWCornerScoop, PWCornerExact, 4);
    const PWCurve_IF& round = curveAt(radius.contour, 1);
    const PWCurve_IF& hollow = curveAt(scoop.contour, 1);
    EXPECT_POSITION_NEAR(round.firstPoint(), PWPosition(-4, 0), 1e-6);
    EXPECT_POSITION_NEAR(round.lastPoint(), PWPosition(0, 4), 1e-6);
    EXPECT_POSITION_NEAR(hollow.firstPoint(), round.firstPoint(), 1e-6);
    EXPECT_POSITION_NEAR(hollow.lastPoint(), round.lastPoint(), 1e-6);
    // The round corner's centre is (-4, 4); the scoop's circle is its mirror image about
    // the chord, centred on the vertex.
    EXPECT_NEAR((bezierAt(round, 0.5) - PWPosition(-4, 4)).length(), 4.0, 1e-2);
    EXPECT_NEAR(bezierAt(hollow, 0.5).length(), 4.0, 1e-2);
    // Seen from the vertex, the round corner lies nearer than the chord, the scoop farther.
    const double chordMid = PWPosition(-2, 2).length();
    EXPECT_LT(bezierAt(round, 0.5).length(), chordMid - 1.0);
    EXPECT_GT(bezierAt(hollow, 0.5).length(), chordMid + 1.0);
}

TEST(Filleters, ChamferAndNotchGeometry)
{
    const Decorated chamfer = decorateCorner(corner(90), PWCornerChamfer, PWCornerExact, 5);
    EXPECT_NEAR(chamfer.size.chord, 5.0 * std::sqrt(2.0), 1e-5);
    ASSERT_EQ(chamfer.contour.curves().size(), 3u);
    EXPECT_NEAR(curveAt(chamfer.contour, 1).length(), 5.0 * std::sqrt(2.0), 1e-5);

    // The notch point lies 3 mm from both edges and the notch sides stand square on them.
    const Decorated notch = decorateCorner(corner(90), PWCornerNotch, PWCornerExact, 3);
    ASSERT_EQ(notch.contour.curves().size(), 4u);
    const PWCurve_IF& in = curveAt(notch.contour, 1);
    const PWCurve_IF& out = curveAt(notch.contour, 2);
    EXPECT_POSITION_NEAR(in.firstPoint(), PWPosition(-3, 0), 1e-6);
    EXPECT_POSITION_NEAR(in.lastPoint(), PWPosition(-3, 3), 1e-6);
    EXPECT_POSITION_NEAR(out.lastPoint(), PWPosition(0, 3), 1e-6);
}

TEST(Filleters, EarIsAnArcAboutTheVertexOutsideTheCorner)
{
    const Decorated ear = decorateCorner(corner(90), PWCornerEar, PWCornerExact, 2);
    ASSERT_EQ(ear.contour.curves().size(), 5u);  // two edges and three quarter-turn pieces
    for (size_t i = 1; i <= 3; ++i) {
        const PWCurve_IF& piece = curveAt(ear.contour, i);
        EXPECT_NEAR(bezierAt(piece, 0.5).length(), 2.0, 1e-3);
        // The corner's inside is x < 0, y > 0: the ear keeps out of it.
        EXPECT_FALSE(bezierAt(piece, 0.5).x < -1e-9 && bezierAt(piece, 0.5).y > 1e-9);
    }
    EXPECT_POSITION_NEAR(curveAt(ear.contour, 1).firstPoint(), PWPosition(-2, 0), 1e-6);
    EXPECT_POSITION_NEAR(curveAt(ear.contour, 3).lastPoint(), PWPosition(0, 2), 1e-6);
}

TEST(Filleters, TwistLoopsOutsideTangentToTheExtendedEdges)
{
    // Square corner, cut 1: the loop's radius is 1 / (sqrt 2 + 1) and it touches both edges
    // extended past the vertex at t = r from it.
    const Decorated twist = decorateCorner(corner(90), PWCornerTwist, PWCornerExact, 1);
    const double r = 1.0 / (std::sqrt(2.0) + 1.0);
    const double reach = 1.0 - r;
    EXPECT_POSITION_NEAR(curveAt(twist.contour, 0).lastPoint(), PWPosition(r, 0), 1e-6);
    const PWPosition loopCentre = PWPosition(0, 0) - PWPosition(-1, 1) * (reach / std::sqrt(2.0));
    const size_t pieces = twist.contour.curves().size() - 2;
    EXPECT_EQ(pieces, 3u);
    for (size_t i = 1; i <= pieces; ++i)
        EXPECT_NEAR((bezierAt(curveAt(twist.contour, i), 0.5) - loopCentre).length(), r, 1e-3);
    EXPECT_POSITION_NEAR(curveAt(twist.contour, pieces + 1).firstPoint(), PWPosition(0, -r), 1e-6);
}

TEST(Filleters, KnotLeavesAndReturnsToTheVertex)
{
    const Decorated knot = decorateCorner(corner(90), PWCornerKnot, PWCornerExact, 2);
    EXPECT_POSITION_NEAR(curveAt(knot.contour, 0).lastPoint(), PWPosition(0, 0), 1e-9);
    EXPECT_POSITION_NEAR(knot.contour.curves().back().firstPoint(), PWPosition(0, 0), 1e-6);
    // Leaves along the incoming direction, returns along the outgoing one.
    const PWCurve_IF& first = curveAt(knot.contour, 1);
    EXPECT_NEAR((first.pointAt(1) - first.firstPoint()).cross(PWPosition(1, 0)), 0.0, 1e-6);
    EXPECT_GT((first.pointAt(1) - first.firstPoint()).x, 0.0);
}

TEST(Filleters, SwirlCirclesASmallLoopInsideTheCorner)
{
    // Cut 4 on a left-turning square corner: the loop of radius 1 sits 3 mm along the
    // bisector, between two quarter-turn curls.
    const Decorated swirl = decorateCorner(corner(90), PWCornerSwirl, PWCornerExact, 4);
    ASSERT_EQ(swirl.contour.curves().size(), 7u);
    const PWPosition loopCentre = PWPosition(-1, 1) * (3.0 / std::sqrt(2.0));
    for (size_t i = 2; i <= 4; ++i)
        EXPECT_NEAR((bezierAt(curveAt(swirl.contour, i), 0.5) - loopCentre).length(), 1.0, 1e-3) << i;
    // The curls leave and rejoin the edges along them.
    const PWCurve_IF& curlIn = curveAt(swirl.contour, 1);
    EXPECT_NEAR((curlIn.pointAt(1) - curlIn.firstPoint()).y, 0.0, 1e-6);
    const PWCurve_IF& curlOut = curveAt(swirl.contour, 5);
    EXPECT_NEAR((curlOut.lastPoint() - curlOut.pointAt(2)).x, 0.0, 1e-6);
}

TEST(Filleters, MaximumPercentagesAndNewCorners)
{
    const PWFilleterSet& set = PWFilleterSet::instance();
    struct Case {
        int type;
        bool smoothing;
        bool shares;
        unsigned maxPercent;
        unsigned newCorners;
    };
    const Case cases[] = {
        {PWCornerRadius, false, true, 100, 0}, {PWCornerScoop, false, true, 100, 0},
        {PWCornerChamfer, true, true, 100, 2}, {PWCornerNotch, true, true, 100, 3},
        {PWCornerTwist, false, false, 1000, 0}, {PWCornerEar, false, true, 100, 0},
        {PWCornerKnot, false, false, 1000, 0}, {PWCornerSwirl, false, true, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PWFilletSpecification::typeWord(c.type));
        const PWFilleter_IF& filleter = set.getFilleter(c.type);
        EXPECT_EQ(filleter.needsSmoothing(), c.smoothing);
        EXPECT_EQ(filleter.sharesEdges(), c.shares);
        EXPECT_EQ(filleter.maxPercentSize(), c.maxPercent);
        EXPECT_EQ(filleter.newCornerCount(), c.newCorners);
    }
}

} // namespace
} // namespace Q7_NS

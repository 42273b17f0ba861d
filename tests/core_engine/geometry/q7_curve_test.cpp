/*
 * Tests the three curve kinds one by one and then through what they share: persistence, the owning
 * wrapper and type codes. Poly-lines and segments are checked for positions along their length,
 * above all at and beyond the ends and where points coincide. Bezier samples are compared with an
 * independent formula. Lengths and bounds of poly-lines and Beziers come from caches, so the
 * builders call update before a curve is read.
 */
#include "core_engine/geometry/q7_curve.h"

#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_polyline.h"
#include "support/geometry.h"
#include "support/persisted.h"

#include "core_engine/foundation/q7_exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Q7_NS;
using namespace Q7_NS::test;

namespace {

// The constructor fixes the number of control points, so the points are filled in by index and
// update then takes the samples.
PWBezierDef bezier(std::initializer_list<PWPosition> controls, unsigned steps)
{
    PWBezierDef curve(controls.size(), steps);
    size_t i = 0;
    for (const PWPosition& p : controls)
        curve.pointAt(i++) = p;
    curve.update();
    return curve;
}

/// The Bernstein form, an independent oracle for de Casteljau sampling.
PWPosition bernstein(const std::vector<PWPosition>& c, double t)
{
    // Needs at least one control point, as an empty list would wrap around here.
    const size_t n = c.size() - 1;
    PWPosition sum;
    for (size_t i = 0; i <= n; ++i) {
        // tgamma(k + 1) is k!, so for n = 3 and i = 1 this gives 6 / (1 * 2) = 3. At t = 0 and t =
        // 1 the formula relies on pow(0, 0) being 1, which leaves exactly the end control point.
        const double binomial = std::tgamma(n + 1.0) / (std::tgamma(i + 1.0) * std::tgamma(n - i + 1.0));
        sum += binomial * std::pow(1 - t, double(n - i)) * std::pow(t, double(i)) * c[i];
    }
    return sum;
}

} // namespace

TEST(PWPolyLineDef, LocationAtDistanceWalksSegments)
{
    const PWPolyLineDef line = polyLine({{0, 0}, {3, 4}, {3, 10}});
    EXPECT_DOUBLE_EQ(line.length(), 11.0);
    struct Case { const char* name; double distance; PWPosition position; double angle; };
    // The segments are 5 and 6 long. Distance 5 falls on the corner and keeps the first segment's
    // direction; 8 lies 3 into the second, at (3, 7). The ends are treated differently: past the
    // end the position stops at the last point, but -5 continues backwards along the first
    // segment.
    const Case kCases[] = {
        {"segment end stays on first segment", 5, {3, 4}, std::atan2(0.8, 0.6)},
        {"inside second segment", 8, {3, 7}, std::numbers::pi / 2},
        {"past the end", 20, {3, 10}, std::numbers::pi / 2},
        {"before the start extrapolates", -5, {-3, -4}, std::atan2(0.8, 0.6)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const PWLocation at = line.locationAtDistance(c.distance);
        EXPECT_TRUE(near(at.position, c.position));
        EXPECT_NEAR(at.orientation.angle, c.angle, 1e-12);
    }
}

TEST(PWPolyLineDef, CoincidentLastPointsGiveAngleZero)
{
    const PWPolyLineDef line = polyLine({{0, 0}, {0, 5}, {0, 5}});
    EXPECT_TRUE(near(line.locationAtDistance(5).position, {0, 5}));
    // Distance 5 ends the first segment, but it is also the whole length, so the direction comes
    // from the last pair of points. They coincide, hence 0 and not the upward angle found at the
    // start.
    EXPECT_EQ(line.locationAtDistance(5).orientation.angle, 0.0);
    EXPECT_EQ(line.endLocation().orientation.angle, 0.0);
    EXPECT_NEAR(line.startLocation().orientation.angle, std::numbers::pi / 2, 1e-12);
}

TEST(PWPolyLineDef, FewerThanTwoPointsGiveThePointWithAngleZero)
{
    const PWPolyLineDef empty;
    const PWPolyLineDef single = polyLine({{2, 3}});
    for (double d : {-1.0, 0.0, 4.0}) {
        SCOPED_TRACE(d);
        EXPECT_TRUE(near(empty.locationAtDistance(d).position, {0, 0}));
        EXPECT_EQ(empty.locationAtDistance(d).orientation.angle, 0.0);
        EXPECT_TRUE(near(single.locationAtDistance(d).position, {2, 3}));
        EXPECT_EQ(single.locationAtDistance(d).orientation.angle, 0.0);
    }
    EXPECT_TRUE(near(single.startLocation().position, {2, 3}));
    EXPECT_TRUE(near(single.endLocation().position, {2, 3}));
    // Locations on an empty line fall back to the origin, but asking for a point itself throws.
    EXPECT_THROW(empty.firstPoint(), Q7RangeError);
    EXPECT_FALSE(empty.bounds().valid);
}

TEST(PWPolyLineDef, RectangleOutlineClosesOnItsFirstCorner)
{
    const PWPolyLineDef rectangle(PWBounds(PWPosition(0, 0), PWPosition(10, 5)));
    std::list<PWPosition> points;
    rectangle.appendPoints(points);
    // The walk goes up the left side first and repeats the first corner, so the length is the full
    // perimeter, 2 * (10 + 5) = 30.
    const std::vector<PWPosition> expected{{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}};
    EXPECT_EQ(toVector(points), expected);
    EXPECT_DOUBLE_EQ(rectangle.length(), 30.0);
    // Bounds that were never set have no corners, so the line stays empty.
    EXPECT_EQ(PWPolyLineDef(PWBounds()).pointCount(), 0u);
}

TEST(PWPolyLineDef, CachesChangeOnlyOnUpdate)
{
    PWPolyLineDef line = polyLine({{0, 0}, {10, 0}});
    line.appendPoint(PWPosition(10, 10));
    // The point count follows the append at once, while length and bounds keep the values of the
    // last update.
    EXPECT_EQ(line.pointCount(), 3u);
    EXPECT_DOUBLE_EQ(line.length(), 10.0);
    EXPECT_DOUBLE_EQ(line.bounds().extents.height, 0.0);
    line.update();
    EXPECT_DOUBLE_EQ(line.length(), 20.0);
    EXPECT_TRUE(near(line.pointAt(2), {10, 10}));
}

TEST(PWPolyLineDef, WritableIteratorEditsAndInsertsPoints)
{
    PWPolyLineDef line = polyLine({{0, 0}, {10, 0}});
    std::unique_ptr<IterRW_IF<PWPosition>> it = line.pointsRW();
    it->current() = PWPosition(1, 1);
    auto* inserting = dynamic_cast<IterRWI_IF<PWPosition>*>(it.get());
    ASSERT_NE(inserting, nullptr);
    // Moves past the last point first, so that the insertion adds a new end point.
    inserting->toEnd();
    inserting->insert(PWPosition(20, 0));
    line.update();
    EXPECT_EQ(line.pointCount(), 3u);
    EXPECT_TRUE(near(line.firstPoint(), {1, 1}));
    EXPECT_TRUE(near(line.lastPoint(), {20, 0}));
}

TEST(PWLineSegDef, LocationAndDirection)
{
    const PWLineSegDef segment(PWPosition(0, 0), PWPosition(10, 0));
    EXPECT_TRUE(near(segment.locationAtDistance(4).position, {4, 0}));
    // A segment extrapolates before its start but stops at its end, as a poly-line does.
    EXPECT_TRUE(near(segment.locationAtDistance(-2).position, {-2, 0}));
    EXPECT_TRUE(near(segment.locationAtDistance(12).position, {10, 0}));
    EXPECT_TRUE(segment.hasDirection());

    // At 5e-7 the segment counts as too short to have a direction, so its angle is 0, though its
    // length is still reported. A position worked out along angle 0 would move in x, so the zero
    // tolerance below requires the stored end point itself.
    const PWLineSegDef tiny(PWPosition(1, 1), PWPosition(1, 1 + 5e-7));
    EXPECT_FALSE(tiny.hasDirection());
    EXPECT_EQ(tiny.angle(), 0.0);
    EXPECT_NEAR(tiny.length(), 5e-7, 1e-15);
    EXPECT_TRUE(near(tiny.locationAtDistance(tiny.length()).position, {1, 1 + 5e-7}, 0));
    EXPECT_TRUE(near(tiny.locationAtDistance(3).position, {1, 1 + 5e-7}, 0));
}

TEST(PWBezierDef, CubicSamplesMatchTheBernsteinForm)
{
    const std::vector<PWPosition> controls{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const PWBezierDef curve = bezier({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 100);
    std::list<PWPosition> points;
    curve.appendPoints(points);
    ASSERT_EQ(points.size(), 100u);
    const std::vector<PWPosition> samples = toVector(points);
    EXPECT_EQ(samples.front(), PWPosition(0, 0));
    EXPECT_EQ(samples.back(), PWPosition(10, 0));
    // 100 samples include both ends and so leave 99 intervals, which makes sample i lie at t = i /
    // 99.
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_TRUE(near(samples[i], bernstein(controls, i / 99.0), 1e-12)) << "sample " << i;
    // The height is 30 * t * (1 - t), with its peak of 7.5 at t = 0.5. No sample falls there; the
    // nearest, at 49 / 99, is about 0.0008 lower, hence the wider tolerance. The control points
    // reach 10, so the two kinds of bounds differ.
    EXPECT_NEAR(curve.bounds().extents.height, 7.5, 1e-3);
    EXPECT_DOUBLE_EQ(curve.controlBounds().extents.width, 10.0);
    EXPECT_DOUBLE_EQ(curve.controlBounds().extents.height, 10.0);
    // The end direction is that of the last chord, which is off the true tangent by about 0.01.
    // The first chord would be off by as much, so the tight tolerance at the start holds only if
    // that direction comes from the control points.
    EXPECT_NEAR(curve.locationAtDistance(curve.length()).orientation.angle, -std::numbers::pi / 2, 0.02);
    EXPECT_NEAR(curve.startLocation().orientation.angle, std::numbers::pi / 2, 1e-12);
}

TEST(PWBezierDef, ConicResamplesWithTheGivenCount)
{
    const std::vector<PWPosition> controls{{0, 0}, {5, 10}, {10, 0}};
    const PWBezierDef curve = bezier({{0, 0}, {5, 10}, {10, 0}}, 10);
    std::list<PWPosition> points;
    // The count given here overrides the 10 steps of the constructor, and 7 samples lie at t = i /
    // 6.
    curve.appendFlattened(points, 7);
    ASSERT_EQ(points.size(), 7u);
    const std::vector<PWPosition> samples = toVector(points);
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_TRUE(near(samples[i], bernstein(controls, i / 6.0), 1e-12)) << "sample " << i;
}

TEST(PWBezierDef, StepCountBelowTwoSamplesBothEnds)
{
    // All of these counts, including 65536, must give just the two end points. The curve then
    // reads as the straight chord of length 10, and the middle control point has no effect.
    for (unsigned steps : {0u, 1u, 65536u}) {
        SCOPED_TRACE(steps);
        const PWBezierDef curve = bezier({{0, 0}, {5, 10}, {10, 0}}, steps);
        std::list<PWPosition> points;
        curve.appendPoints(points);
        const std::vector<PWPosition> expected{{0, 0}, {10, 0}};
        EXPECT_EQ(toVector(points), expected);
        EXPECT_DOUBLE_EQ(curve.length(), 10.0);
    }
}

TEST(CurvePersistence, ElementsNameTheKindAndListDefiningPoints)
{
    const PWBezierDef cubic(4, 100);
    const PWBezierDef conic(3, 100);
    EXPECT_EQ(cubic.pointCount(), 4u);
    EXPECT_EQ(conic.pointCount(), 3u);
    EXPECT_NE(persisted(cubic).find("<CubicBezier>"), std::string::npos);
    EXPECT_NE(persisted(conic).find("<ConicBezier>"), std::string::npos);
    // The element name depends on the number of control points: four and three have names of their
    // own, and five falls back to the general one.
    EXPECT_NE(persisted(PWBezierDef(5, 10)).find("<Bezier>"), std::string::npos);
    const std::string segment = persisted(PWLineSegDef(PWPosition(1, 2), PWPosition(3.5, -4)));
    EXPECT_EQ(segment, "<LineSeg>\n<Position x=\"1.000000\" y=\"2.000000\" />\n"
                       "<Position x=\"3.500000\" y=\"-4.000000\" />\n</LineSeg>\n");
    const std::string line = persisted(polyLine({{0, 0}, {1, 1}, {2, 0}}));
    EXPECT_EQ(line.rfind("<PolyLine>", 0), 0u);
    size_t positions = 0;
    // The search resumes one character after each hit, so every element is counted once.
    for (size_t at = line.find("<Position"); at != std::string::npos; at = line.find("<Position", at + 1))
        ++positions;
    EXPECT_EQ(positions, 3u);
}

TEST(PWCurve_IFWrapper, CopiesOwnIndependentClones)
{
    PWCurve_IFWrapper original(std::make_unique<PWLineSegDef>(PWPosition(0, 0), PWPosition(1, 0)));
    PWCurve_IFWrapper copy(original);
    // Writes to the copy's own clone. Only the copy is updated, and the original must still read
    // 1.
    copy.lastPoint() = PWPosition(5, 0);
    copy.update();
    EXPECT_DOUBLE_EQ(original.length(), 1.0);
    EXPECT_DOUBLE_EQ(copy.length(), 5.0);
    EXPECT_STREQ(copy.typeName(), "LINE SEGMENT");
    // A wrapper that holds no curve throws when used.
    EXPECT_THROW(PWCurve_IFWrapper().length(), Q7ProgramError);
}

TEST(PWCurve_IF, EachKindReportsItsNameAndItsFixedTypeCode)
{
    // The numbers are what stored and exchanged outlines carry: they must never shift.
    const PWLineSegDef segment(PWPosition(0, 0), PWPosition(1, 0));
    const PWPolyLineDef polyLine;
    const PWBezierDef bezier(4, 10);
    struct Case { const PWCurve_IF* curve; const char* name; PWCurveType type; int32_t code; };
    const Case kCases[] = {
        {&segment, "LINE SEGMENT", PWCurveType::LineSegment, 0},
        {&polyLine, "POLYLINE", PWCurveType::PolyLine, 1},
        {&bezier, "BEZIER", PWCurveType::Bezier, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.curve->typeName(), c.name);
        // Comparing enumerators alone would still pass if they were renumbered, so the next check
        // compares the plain number as well.
        EXPECT_EQ(c.curve->typeCode(), c.type);
        EXPECT_EQ(static_cast<int32_t>(c.curve->typeCode()), c.code);
    }
}

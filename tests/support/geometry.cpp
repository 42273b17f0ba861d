/*
 * Builds points, contours and paths for geometry tests and compares the results within a
 * tolerance. The builders append points or curves first and call update last, so the object they
 * return is ready to query. Comparison of whole contours goes curve by curve and rests on the
 * single-position check, whose message it passes on.
 */
#include "support/geometry.h"

#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_line_segment.h"

#include <cmath>
#include <iterator>

namespace Q7_NS {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of the enum. A value outside the three cases falls through to its number.
void PrintTo(PWCurveType type, std::ostream* out)
{
    switch (type) {
    case PWCurveType::LineSegment:
        *out << "LineSegment";
        return;
    case PWCurveType::PolyLine:
        *out << "PolyLine";
        return;
    case PWCurveType::Bezier:
        *out << "Bezier";
        return;
    }
    *out << "curve type " << static_cast<int32_t>(type);
}

} // namespace Q7_NS

namespace Q7_NS::test {

::testing::AssertionResult near(const PWPosition& actual, const PWPosition& expected, double tolerance)
{
    // The tolerance is inclusive and applies to each axis, not to the distance: with tolerance 1,
    // (1, 1) is near (0, 0) although it lies about 1.41 away. A NaN coordinate makes the
    // comparison false and so fails.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not within " << tolerance
                                         << " of (" << expected.x << ", " << expected.y << ")";
}

PWBounds box(double x, double y, double width, double height)
{
    return PWBounds(PWPosition(x, y), PWPosition(x + width, y + height));
}

PWPolyLineDef polyLine(std::initializer_list<PWPosition> points)
{
    PWPolyLineDef line;
    for (const PWPosition& p : points)
        line.appendPoint(p);
    line.update();
    return line;
}

PWContourDef segmentContour(std::initializer_list<PWPosition> points, bool closed)
{
    PWContourDef contour;
    const std::vector<PWPosition> v(points);
    // Testing i + 1 rather than size() - 1 keeps an empty list from wrapping around; zero or one
    // point gives no segments, three points give two. No segment is added from the last point back
    // to the first: closing is left to the flag set below.
    for (size_t i = 0; i + 1 < v.size(); ++i)
        contour.appendCurve(PWLineSegDef(v[i], v[i + 1]), /*join=*/true);
    contour.setClosed(closed);
    contour.update();
    return contour;
}

std::vector<PWPosition> toVector(const std::list<PWPosition>& points)
{
    return std::vector<PWPosition>(points.begin(), points.end());
}

std::vector<PWPosition> definingPoints(const PWContour_IF& contour)
{
    std::vector<PWPosition> points;
    for (const PWCurve_IFWrapper& curve : contour.curves()) {
        for (size_t i = 0; i < curve.pointCount(); ++i)
            points.push_back(curve.pointAt(i));
    }
    return points;
}

std::vector<PWPosition> outlinePoints(const PWContour_IF& contour)
{
    std::list<PWPosition> points;
    contour.appendPoints(points);
    return toVector(points);
}

PWPosition polar(double radius, double angle, const PWPosition& centre)
{
    // Angles run from the x axis towards positive y: radius 2 at a quarter turn around (1, 1)
    // gives (1, 3), up to rounding.
    return centre + PWPosition(radius * std::cos(angle), radius * std::sin(angle));
}

PWPosition bezierAt(const PWCurve_IF& curve, double t)
{
    // Weights the four control points with the cubic Bernstein polynomials, so the curve must have
    // points 0 to 3. At t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125, which sum to 1.
    const double u = 1.0 - t;
    return curve.pointAt(0) * (u * u * u) + curve.pointAt(1) * (3 * u * u * t) + curve.pointAt(2) * (3 * u * t * t)
        + curve.pointAt(3) * (t * t * t);
}

const PWCurve_IFWrapper& curveAt(const PWContour_IF& contour, size_t index)
{
    // Walks the curve list from its start without a range check, so the caller must keep the index
    // below the curve count.
    return *std::next(contour.curves().begin(), static_cast<long>(index));
}

::testing::AssertionResult sameCurvesWithin(const PWContour_IF& actual, const PWContour_IF& expected,
                                            double tolerance)
{
    // Equal counts are settled first because the loop below tests only the actual iterator against
    // its end; the expected one relies on having as many curves.
    if (actual.curves().size() != expected.curves().size())
        return ::testing::AssertionFailure() << actual.curves().size() << " curves, expected "
                                             << expected.curves().size();
    size_t index = 0;
    for (auto a = actual.curves().begin(), e = expected.curves().begin(); a != actual.curves().end();
         ++a, ++e, ++index) {
        // Matching point counts let the inner loop read both curves with one index.
        if (a->typeCode() != e->typeCode() || a->pointCount() != e->pointCount())
            return ::testing::AssertionFailure() << "curve " << index << " differs in kind or point count";
        for (size_t i = 0; i < a->pointCount(); ++i) {
            const ::testing::AssertionResult close = near(a->pointAt(i), e->pointAt(i), tolerance);
            if (!close)
                return ::testing::AssertionFailure() << "curve " << index << " point " << i << ": "
                                                     << close.message();
        }
    }
    return ::testing::AssertionSuccess();
}

// Each curve starts where the one before ends: the poly-line stops at (10, 5), the cubic at (0,
// 10), the conic at (0, 5), and the segment returns to (0, 0). Changing an end point means
// changing the next curve's first point too.
PWPathDef curvedPath()
{
    PWContourDef contour;
    PWPolyLineDef line;
    line.appendPoint({0, 0});
    line.appendPoint({10, 0});
    line.appendPoint({10, 5});
    line.update();
    contour.appendCurve(line, false);
    PWBezierDef cubic(4, 10);
    cubic.pointAt(0) = {10, 5};
    cubic.pointAt(1) = {10, 12.5};
    cubic.pointAt(2) = {2.25, 12};
    cubic.pointAt(3) = {0, 10};
    cubic.update();
    contour.appendCurve(cubic, false);
    PWBezierDef conic(3, 10);
    conic.pointAt(0) = {0, 10};
    conic.pointAt(1) = {-3, 7};
    conic.pointAt(2) = {0, 5};
    conic.update();
    contour.appendCurve(conic, false);
    PWLineSegDef segment({0, 5}, {0, 0});
    segment.update();
    contour.appendCurve(segment, false);
    contour.setClosed(true);
    contour.update();
    PWPathDef path;
    path.appendContour(contour, true);
    return path;
}

} // namespace Q7_NS::test

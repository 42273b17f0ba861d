/*
 * Answers the geometric questions that come up around cutting a corner: how far the path turns,
 * which way it runs and where a curve lies once mirrored. splitPolyLinesIntoSegments and
 * appendClosingSegment bring a contour into a form in which its corners lie between separate
 * curves, the closing one included. Triangles and contours are judged by one sum, so the same sign
 * rule holds for both.
 */
#include "core_engine/shapes/q7_fillet_geometry_p.h"

#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/shapes/q7_contour_transform_p.h"

#include <cmath>
#include <iterator>
#include <list>
#include <vector>

namespace Q7_NS::shapes_detail {

namespace {

bool sumSaysClockwise(const std::vector<PWPosition>& points)
{
    // The closing edge is not added here, so a list that stops short of its first point is summed
    // without it. The points (0,0), (0,1), (1,0), (0,0) give 0 + 1 + 0 = 1, which is clockwise.
    if (points.size() < 3)
        return true;
    double sum = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        sum += (points[i + 1].x - points[i].x) * (points[i + 1].y + points[i].y);
    return sum >= 0.0;
}

bool isZeroVector(const PWPosition& v)
{
    return std::fabs(v.x) < kPWTolerance && std::fabs(v.y) < kPWTolerance;
}

} // namespace

double angleBetweenCurveDirections(const PWCurve_IF& first, const PWCurve_IF& second)
{
    const PWPosition a = first.lastPoint() - first.firstPoint();
    const PWPosition b = second.lastPoint() - second.firstPoint();
    if (isZeroVector(a) || isZeroVector(b))
        return 0.0;
    // Rounding can push the quotient just past 1 or -1, where acos gives NaN. The 0 returned then
    // is a turn that analyseCorner leaves sharp.
    const double angle = std::acos(a.dot(b) / (a.length() * b.length()));
    return std::isnan(angle) ? 0.0 : angle;
}

bool isTriangleClockwise(const PWPosition& a, const PWPosition& b, const PWPosition& c)
{
    return sumSaysClockwise({a, b, c, a});
}

bool isContourClockwise(const PWContour_IF& contour)
{
    std::list<PWPosition> points;
    contour.appendFlattened(points, 2);
    return sumSaysClockwise(std::vector<PWPosition>(points.begin(), points.end()));
}

bool containsPolyLine(const PWContour_IF& contour)
{
    for (const PWCurve_IFWrapper& curve : contour.curves()) {
        if (curve.typeCode() == 1)
            return true;
    }
    return false;
}

PWContourDef splitPolyLinesIntoSegments(const PWContour_IF& source)
{
    PWContourDef result;
    for (const PWCurve_IFWrapper& curve : source.curves()) {
        switch (curve.typeCode()) {
        case 1:
            // A poly-line of n points yields n - 1 segments. Writing the bound as i + 1 keeps a
            // count of 0 from wrapping around.
            for (size_t i = 0; i + 1 < curve.pointCount(); ++i)
                result.appendCurve(PWLineSegDef(curve.pointAt(i), curve.pointAt(i + 1)), /*join=*/true);
            break;
        case 0:
        case 2:
            result.appendCurve(curve, /*join=*/true);
            break;
        // Curves with another type code do not reach the result.
        default:
            break;
        }
    }
    result.setClosed(source.isClosed());
    result.setHole(source.isHole());
    result.update();
    return result;
}

bool appendClosingSegment(PWContour_IF& contour)
{
    if (!contour.isClosed() || contour.isEmpty())
        return false;
    const PWPosition start = contour.startPosition();
    const PWPosition end = contour.curves().back().lastPoint();
    if (std::fabs(end.x - start.x) < kPWTolerance && std::fabs(end.y - start.y) < kPWTolerance)
        return false;
    contour.appendCurve(PWLineSegDef(end, start), /*join=*/true);
    contour.update();
    return true;
}

PWContourDef mirrorContourAboutChord(const PWContourDef& source)
{
    PWContourDef mirrored(source);
    const PWPosition s = source.startPosition();
    const PWPosition e = source.endPosition();
    const PWPosition chord = e - s;
    // Without a chord direction the mirror line is the horizontal through s.
    const double a = isZeroVector(chord) ? 0.0 : std::atan2(chord.y, chord.x);
    mapContourPoints(mirrored, [&](const PWPosition& p) {
        // Once the chord lies on the x axis, changing the sign of y is the reflection, and both
        // ends stay where they are. For a chord from (0,0) to (2,0) the point (1,0.5) goes to
        // (1,-0.5).
        const PWPosition local = rotateAboutOrigin(p - s, -a);
        return rotateAboutOrigin(PWPosition(local.x, -local.y), a) + s;
    });
    return mirrored;
}

} // namespace Q7_NS::shapes_detail

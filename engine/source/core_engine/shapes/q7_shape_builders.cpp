/*
 * Turns radii, sizes and fixed point tables into contours and paths made of cubic Beziers and line
 * segments. The round shapes start from one arc template that is rotated about the origin and
 * appended again after each turn; the table shapes are appended row by row. A joined append shifts
 * the new curve to start where the contour ends, so such a piece contributes its shape and not its
 * stated position. Moving points does not refresh a curve or contour, so update has to follow the
 * edits wherever derived data such as bounds is needed. The builders share constants but no
 * mutable state.
 */
#include "core_engine/shapes/q7_shape_builders.h"

#include "core_engine/shapes/q7_contour_transform_p.h"

#include <array>
#include <cmath>
#include <numbers>

namespace Q7_NS {

using namespace shapes_detail;

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
/// Sweeps up to this many whole turns are reduced one turn at a time, so that a sweep of
/// exactly two turns still draws the full circle.
constexpr double kLargeSweep = 64.0 * kTwoPi;

// Scaling comes before the move, so the offset is in final units: (1, 0) with scale 5 and offset
// (2, 3) becomes (7, 3). The contour is not updated here.
void scaleAndMoveContour(PWContour_IF& contour, double scale, const PWPosition& offset)
{
    mapContourPoints(contour, [&](const PWPosition& p) { return p * scale + offset; });
}

// Callers pass a template they have just rotated, which leaves its derived data stale, so it is
// updated before the contour takes it.
void appendJoined(PWContourDef& contour, PWCurve_IF& curve)
{
    curve.update();
    contour.appendCurve(curve, /*join=*/true);
}

/// Appends Beziers given by their four control points, each joined to the previous curve.
template <size_t N>
void appendBeziersJoined(PWContourDef& contour, const std::array<std::array<PWPosition, 4>, N>& table)
{
    for (const auto& row : table) {
        PWBezierDef bezier = cubicBezier(row[0], row[1], row[2], row[3]);
        contour.appendCurve(bezier, /*join=*/true);
    }
}

// For outlines whose last curve already ends on the first point, so that closing adds no straight
// edge. Shapes that rely on a straight closing edge call setClosed alone. Both flags are set
// before the update so that it sees them.
void closeCoincident(PWContourDef& contour)
{
    contour.setClosed(true);
    contour.setEndPointsCoincident(true);
    contour.update();
}

/// The first two quarters of the three-quarter ellipse: (0, -R) through (-R, 0) to (0, R).
/// The template is left after its second rotation for the caller to continue.
void appendLeftHalfCircle(PWContourDef& contour, PWBezierDef& quarter)
{
    // The template runs from (0, R) to (R, 0). Two turns of -90° take it to (0, -R) and (-R, 0),
    // the first piece; a third gives (-R, 0) to (0, R). A caller that turns it once more gets the
    // quarter from (0, R) to (R, 0).
    const PWOrientation turn(-kHalfPi);
    rotateCurveAboutOrigin(turn, quarter);
    rotateCurveAboutOrigin(turn, quarter);
    quarter.update();
    contour.appendCurve(quarter, /*join=*/false);
    rotateCurveAboutOrigin(turn, quarter);
    appendJoined(contour, quarter);
}

} // namespace

void placeCurveAtLocation(const PWLocation& location, PWCurve_IF& curve)
{
    // The rotation has to come first: it is about the origin, so a point already moved would swing
    // the position round as well.
    forEachDefiningPoint(curve, [&](PWPosition& p) {
        p = rotateAboutOrigin(p, location.orientation.angle) + location.position;
    });
}

void rotateCurveAboutOrigin(const PWOrientation& angle, PWCurve_IF& curve)
{
    forEachDefiningPoint(curve, [&](PWPosition& p) { p = rotateAboutOrigin(p, angle.angle); });
}

PWLineSegDef lineSegmentFromOrigin(const PWPosition& v)
{
    return PWLineSegDef(PWPosition(0.0, 0.0), v);
}

PWBezierDef quarterArcBezier(double r, unsigned stepCount)
{
    const double k = kPWQuarterArcHandle;
    PWBezierDef bezier(4, stepCount);
    // The points run clockwise with y up. The handles lie along the tangents at both ends: for r =
    // 2 they are (1.1045694, 2) and (2, 1.1045694).
    bezier.pointAt(0) = PWPosition(0.0, r);
    bezier.pointAt(1) = PWPosition(k * r, r);
    bezier.pointAt(2) = PWPosition(r, k * r);
    bezier.pointAt(3) = PWPosition(r, 0.0);
    bezier.update();
    return bezier;
}

PWBezierDef cubicBezier(const PWPosition& p0, const PWPosition& p1, const PWPosition& p2,
                        const PWPosition& p3)
{
    PWBezierDef bezier(4, 100);
    bezier.pointAt(0) = p0;
    bezier.pointAt(1) = p1;
    bezier.pointAt(2) = p2;
    bezier.pointAt(3) = p3;
    bezier.update();
    return bezier;
}

PWContourDef buildCircularArcContour(double sweep, double start, double radius, const PWPosition& centre)
{
    PWContourDef contour;
    // A sweep that is no number has no arc to draw, and whole turns beyond the last add
    // nothing: shedding them first keeps an infinite or enormous sweep from looping for ever.
    if (!std::isfinite(sweep))
        return contour;
    double e = std::fabs(sweep) > kLargeSweep ? std::fmod(sweep, kTwoPi) : sweep;
    // Both loops keep the sign of the sweep, and so its direction: 5π goes to 3π and then π, -5π
    // ends at -π. Exactly ±2π is left alone and draws a full circle.
    while (e < -kTwoPi)
        e += kTwoPi;
    while (e > kTwoPi)
        e -= kTwoPi;

    // The fewest equal pieces of at most a quarter turn each.
    const double f = std::fabs(e / kHalfPi);
    // For a sweep of 160°, f is about 1.78, so n goes from 1 to 2 and each piece covers 80°. A
    // remainder below the tolerance is spread over the existing pieces instead of adding a sliver.
    // With no whole quarter either, the sweep counts as zero and the contour stays empty, which
    // also keeps n from being 0 in the division below. A full circle gives n = 4 and skips the
    // adjustment.
    unsigned n = static_cast<unsigned>(f);
    if (n <= 3) {
        if (f - n >= kPWTolerance)
            ++n;
        else if (n == 0)
            return contour;
    }

    // The piece angle keeps the sign of the sweep. For a negative one sinH and handleY are
    // negative too, which makes the piece run clockwise without a separate case.
    const double c = e / n;
    const double h = c / 2.0;
    const double cosH = std::cos(h);
    const double sinH = std::sin(h);
    // The piece is laid out symmetrically about angle 0, from -h to h on the unit circle. These
    // handles lie on the end tangents and put the curve's midpoint exactly at (1, 0). For h = 45°
    // they are about (1.0976, ±0.3166). sinH cannot be 0, because zero sweeps have returned and
    // |h| is about 45° at most.
    const double handleX = (4.0 - cosH) / 3.0;
    const double handleY = (1.0 - cosH) * (3.0 - cosH) / (3.0 * sinH);
    PWBezierDef piece = cubicBezier(PWPosition(cosH, -sinH), PWPosition(handleX, -handleY),
                                    PWPosition(handleX, handleY), PWPosition(cosH, sinH));

    // Turning by h + start moves the beginning of the piece from -h to start. Each later turn by c
    // then begins where the previous piece ended.
    rotateCurveAboutOrigin(PWOrientation(h + start), piece);
    piece.update();
    contour.appendCurve(piece, /*join=*/false);
    for (unsigned i = 1; i < n; ++i) {
        rotateCurveAboutOrigin(PWOrientation(c), piece);
        appendJoined(contour, piece);
    }
    // This update happens on the unit arc, before scaling and moving, so the derived data does not
    // match the returned points until the caller updates again.
    contour.update();
    scaleAndMoveContour(contour, radius, centre);
    return contour;
}

PWContourDef buildArcJoinedSegments(double r1, double r2, float angleDegrees)
{
    const double a = static_cast<double>(angleDegrees) * 0.017453292519943295;
    // The inner arc runs from 0 to a and the outer one back from a to 0, so the pieces chain head
    // to tail. For 90° the outline goes (0, r2) to (r2, 0), along the radial line to (r1, 0), then
    // to (0, r1), and closing supplies the other radial edge. With an angle of 0 both arcs are
    // empty and only the radial line remains.
    const PWContourDef inner = buildCircularArcContour(a, 0.0, r1, PWPosition(0.0, 0.0));
    const PWContourDef outer = buildCircularArcContour(-a, a, r2, PWPosition(0.0, 0.0));
    PWContourDef contour(outer);
    PWLineSegDef radial(PWPosition(r2, 0.0), PWPosition(r1, 0.0));
    contour.appendCurve(radial, /*join=*/true);
    for (const PWCurve_IFWrapper& curve : inner.curves())
        contour.appendCurve(curve, /*join=*/true);
    contour.setClosed(true);
    // Refreshes the bounds and length, which the copied outer arc still holds for radius 1.
    contour.update();
    return contour;
}

void buildCurveToolBezier(PWBezierDef& bezier)
{
    // The handles mirror each other through (0.5, 0), so the curve crosses the axis at its middle
    // and its two halves match. The assignment replaces the caller's whole Bezier, including its
    // flattening count.
    bezier = cubicBezier(PWPosition(0.0, 0.0), PWPosition(0.47916666666666663, 0.8645833333333333),
                         PWPosition(0.5208333333333333, -0.8645833333333333), PWPosition(1.0, 0.0));
}

PWContourDef buildRoundedRectangleContour(double width, double height, double radius,
                                          bool cornerMinXMinY, bool cornerMinXMaxY,
                                          bool cornerMaxXMaxY, bool cornerMaxXMinY)
{
    // The cap stops opposite corners from overlapping. A 10 by 6 rectangle with radius 5 gets r =
    // 3, which leaves its vertical edges with length 0 when all corners are round.
    const double r = std::min(height / 2.0, std::min(width / 2.0, radius));
    const double rA = cornerMinXMinY ? r : 0.0;
    const double rB = cornerMinXMaxY ? r : 0.0;
    const double rC = cornerMaxXMaxY ? r : 0.0;
    const double rD = cornerMaxXMinY ? r : 0.0;
    const PWLocation quarterTurn(PWPosition(0.0, 0.0), PWOrientation(-1.5707963267948966));

    PWContourDef contour;
    PWBezierDef corner = quarterArcBezier(r);
    if (cornerMaxXMaxY)
        contour.appendCurve(corner, /*join=*/false);
    // Each edge is shortened by the radii at its two ends. For 10 by 6 with r = 2 everywhere, the
    // outline goes (0, 2), (2, 0), (2, -2), (0, -4), (-6, -4), (-8, -2), (-8, 0), (-6, 2).
    PWLineSegDef edge = lineSegmentFromOrigin(PWPosition(0.0, -(height - rC - rD)));
    contour.appendCurve(edge, /*join=*/true);

    // The template is turned even when the corner is square, because the later corners count on
    // having had one turn for each corner passed.
    placeCurveAtLocation(quarterTurn, corner);
    corner.update();
    if (cornerMaxXMinY)
        contour.appendCurve(corner, /*join=*/true);
    edge = lineSegmentFromOrigin(PWPosition(-(width - rA - rD), 0.0));
    contour.appendCurve(edge, /*join=*/true);

    placeCurveAtLocation(quarterTurn, corner);
    corner.update();
    if (cornerMinXMinY)
        contour.appendCurve(corner, /*join=*/true);
    edge = lineSegmentFromOrigin(PWPosition(0.0, height - rB - rA));
    contour.appendCurve(edge, /*join=*/true);

    placeCurveAtLocation(quarterTurn, corner);
    corner.update();
    if (cornerMinXMaxY)
        contour.appendCurve(corner, /*join=*/true);
    // The top edge is never appended: closing draws it from the end of the last corner back to the
    // start.
    contour.setClosed(true);
    contour.update();
    return contour;
}

PWContourDef buildEllipseContour(double radius, unsigned steps, const PWPosition& centre)
{
    // The step count is for the whole circle and each quarter gets a fourth of it, rounded down:
    // 400 gives 100, and so does 403.
    PWBezierDef quarter = quarterArcBezier(radius, static_cast<unsigned>(steps * 0.25));
    PWContourDef contour;
    contour.appendCurve(quarter, /*join=*/false);
    for (int i = 0; i < 3; ++i) {
        rotateCurveAboutOrigin(PWOrientation(-kHalfPi), quarter);
        appendJoined(contour, quarter);
    }
    contour.setClosed(true);
    contour.setEndPointsCoincident(true);
    // The move waits until all quarters are in place, since the turns are about the origin and
    // would carry an offset template round with them.
    translateContour(centre, contour);
    contour.update();
    return contour;
}

PWPathDef buildAnnularEllipseContour(double radius)
{
    PWPathDef path;
    // Both circles run in the same direction, so the hole shows only under an even-odd fill; a
    // non-zero winding fill would cover it. The path is updated once, after both are in.
    path.appendContour(buildEllipseContour(radius, 400, PWPosition(0.0, 0.0)), /*update=*/false);
    path.appendContour(buildEllipseContour(0.6 * radius, 400, PWPosition(0.0, 0.0)), /*update=*/false);
    path.update();
    return path;
}

PWContourDef buildThreeQuarterEllipseContour(double radius)
{
    PWBezierDef quarter = quarterArcBezier(radius);
    PWContourDef contour;
    appendLeftHalfCircle(contour, quarter);
    rotateCurveAboutOrigin(PWOrientation(-kHalfPi), quarter);
    appendJoined(contour, quarter);
    // The arc has ended at (radius, 0), so this relative move lands on the centre. Closing then
    // draws the second straight side down to (0, -radius).
    PWLineSegDef toCentre = lineSegmentFromOrigin(PWPosition(-radius, 0.0));
    contour.appendCurve(toCentre, /*join=*/true);
    contour.setClosed(true);
    contour.update();
    return contour;
}

PWContourDef buildHalfEllipseContour(double radius)
{
    PWBezierDef quarter = quarterArcBezier(radius);
    PWContourDef contour;
    appendLeftHalfCircle(contour, quarter);
    // Closing draws the flat side, from (0, radius) straight back to (0, -radius).
    contour.setClosed(true);
    contour.update();
    return contour;
}

PWContourDef buildQuarterEllipseContour(double radius)
{
    PWBezierDef quarter = quarterArcBezier(radius);
    // Turned the other way from the rest of the family, the arc runs from (-radius, 0) to (0,
    // radius). The line then goes to the centre, and closing returns along the x axis.
    rotateCurveAboutOrigin(PWOrientation(kHalfPi), quarter);
    quarter.update();
    PWContourDef contour;
    contour.appendCurve(quarter, /*join=*/false);
    PWLineSegDef toCentre(PWPosition(0.0, radius), PWPosition(0.0, 0.0));
    contour.appendCurve(toCentre, /*join=*/true);
    contour.setClosed(true);
    contour.update();
    return contour;
}

PWContourDef buildQuarterAnnularEllipseContour(double radius)
{
    const double k = kPWQuarterArcHandle;
    const double r = radius;
    PWContourDef contour;
    PWBezierDef outer = cubicBezier(PWPosition(0.0, 0.0), PWPosition(0.0, k * r),
                                    PWPosition(r - k * r, r), PWPosition(r, r));
    contour.appendCurve(outer, /*join=*/false);
    PWLineSegDef side(PWPosition(r, r), PWPosition(r, 0.5 * r));
    contour.appendCurve(side, /*join=*/true);
    // The join moves this arc by (0.5r, 0), so it runs from (r, 0.5r) to (0.5r, 0). Both arcs then
    // share the centre (r, 0), with radii r and 0.5r, and closing draws the short edge back to (0,
    // 0).
    PWBezierDef inner = cubicBezier(PWPosition(0.5 * r, 0.5 * r), PWPosition(0.5 * r - 0.5 * k * r, 0.5 * r),
                                    PWPosition(0.0, 0.5 * k * r), PWPosition(0.0, 0.0));
    contour.appendCurve(inner, /*join=*/true);
    contour.setClosed(true);
    contour.update();
    return contour;
}

PWContourDef buildCrescentContour()
{
    const PWPosition origin(0.0, 0.0);
    // The outer arc sweeps 160° and is turned by 100°, so it covers 100° to 260°. The inner one
    // sweeps 60° and is turned by 150°, covering 150° to 210°. Both must be updated after the turn
    // because the scale below is read from their bounds.
    PWContourDef outer = buildCircularArcContour(2.792526803190927, 0.0, 1.0, origin);
    rotateContour(PWOrientation(1.7453292519943295), outer);
    outer.update();

    PWContourDef inner = buildCircularArcContour(1.0471975511965976, 0.0, 1.0, origin);
    rotateContour(PWOrientation(2.6179938779914944), inner);
    inner.update();

    // The heights are about 1.97 and 1, so the inner arc grows until its chord equals the outer
    // one's. Negating y makes it run upwards; joined to the lower end of the outer arc, it
    // finishes on the outline's start, as closeCoincident expects.
    const double s = outer.bounds().extents.height / inner.bounds().extents.height;
    mapContourPoints(inner, [s](const PWPosition& p) { return PWPosition(p.x * s, -p.y * s); });

    PWContourDef contour(outer);
    for (const PWCurve_IFWrapper& curve : inner.curves())
        contour.appendCurve(curve, /*join=*/true);
    closeCoincident(contour);
    return contour;
}

PWContourDef buildTeardropContour(double a, double /*b*/)
{
    const double c = a / 2.0;
    const double k = kPWQuarterArcHandle;
    PWBezierDef quarter = quarterArcBezier(c);
    PWContourDef contour;
    rotateCurveAboutOrigin(PWOrientation(-kHalfPi), quarter);
    quarter.update();
    contour.appendCurve(quarter, /*join=*/false);
    rotateCurveAboutOrigin(PWOrientation(-kHalfPi), quarter);
    appendJoined(contour, quarter);

    // The two quarters have drawn the lower half from (c, 0) to (-c, 0). The join moves these rows
    // left by c, so the tip is at (0, 3kc) and the last point returns to (c, 0). For a = 2 the tip
    // height is about 1.657.
    const std::array<std::array<PWPosition, 4>, 2> tip = {{
        {{{0.0, 0.0}, {0.0, k * c}, {k * c, 2.0 * k * c}, {c, 3.0 * k * c}}},
        {{{c, 3.0 * k * c}, {a - k * c, 2.0 * k * c}, {a, k * c}, {a, 0.0}}},
    }};
    appendBeziersJoined(contour, tip);
    closeCoincident(contour);
    return contour;
}

PWContourDef buildEggContour()
{
    const double k = kPWQuarterArcHandle;
    // Runs anticlockwise with y up, reaching 1.5 at the top and -1 at the bottom. The handles at x
    // = ±1 are vertical on both sides, so the unequal halves meet without a corner.
    const std::array<std::array<PWPosition, 4>, 4> egg = {{
        {{{1.0, 0.0}, {1.0, 0.75}, {k, 1.5}, {0.0, 1.5}}},
        {{{0.0, 1.5}, {-k, 1.5}, {-1.0, 0.75}, {-1.0, 0.0}}},
        {{{-1.0, 0.0}, {-1.0, -0.75}, {-0.5, -1.0}, {0.0, -1.0}}},
        {{{0.0, -1.0}, {0.5, -1.0}, {1.0, -0.75}, {1.0, 0.0}}},
    }};
    PWContourDef contour;
    appendBeziersJoined(contour, egg);
    closeCoincident(contour);
    return contour;
}

PWContourDef buildHeartContour()
{
    // Starts at the bottom point and runs anticlockwise with y up. The last three rows are the
    // first three mirrored in x and reversed, so an edit to one side needs its counterpart. The
    // second row is a quarter circle of radius 2 about (2, 6); the lobes meet in the notch at (0,
    // 7).
    const std::array<std::array<PWPosition, 4>, 6> heart = {{
        {{{0.0, 0.0}, {2.5, 2.0}, {4.0, 4.0}, {4.0, 6.0}}},
        {{{4.0, 6.0}, {4.0, kPWSixPlusTwoHandles}, {kPWTwoPlusTwoHandles, 8.0}, {2.0, 8.0}}},
        {{{2.0, 8.0}, {kPWTwoMinusTwoHandles, 8.0}, {0.5, 7.5}, {0.0, 7.0}}},
        {{{0.0, 7.0}, {-0.5, 7.5}, {-kPWTwoMinusTwoHandles, 8.0}, {-2.0, 8.0}}},
        {{{-2.0, 8.0}, {-kPWTwoPlusTwoHandles, 8.0}, {-4.0, kPWSixPlusTwoHandles}, {-4.0, 6.0}}},
        {{{-4.0, 6.0}, {-4.0, 4.0}, {-2.5, 2.0}, {0.0, 0.0}}},
    }};
    PWContourDef contour;
    appendBeziersJoined(contour, heart);
    closeCoincident(contour);
    return contour;
}

PWContourDef buildQuarterEllipticalArcContour()
{
    // A quarter of the unit circle about (1, 0), left open.
    const std::array<std::array<PWPosition, 4>, 1> arc = {{
        {{{0.0, 0.0}, {0.0, kPWQuarterArcHandle}, {kPWOneMinusHandle, 1.0}, {1.0, 1.0}}},
    }};
    PWContourDef contour;
    appendBeziersJoined(contour, arc);
    contour.update();
    return contour;
}

PWContourDef buildHalfEllipticalArcContour()
{
    const double k = kPWQuarterArcHandle;
    // Runs clockwise over the top of the unit circle and stays open, so no edge joins (1, 0) back
    // to (-1, 0).
    const std::array<std::array<PWPosition, 4>, 2> arc = {{
        {{{-1.0, 0.0}, {-1.0, k}, {-k, 1.0}, {0.0, 1.0}}},
        {{{0.0, 1.0}, {k, 1.0}, {1.0, k}, {1.0, 0.0}}},
    }};
    PWContourDef contour;
    appendBeziersJoined(contour, arc);
    contour.update();
    return contour;
}

PWContourDef buildWavyLineContour()
{
    // Each quarter wave is given about its own end point; the join strings them together,
    // which is why the wave ends at 6.28 rather than 2π.
    const std::array<std::array<PWPosition, 4>, 4> wave = {{
        {{{0.0, 0.0}, {0.56, 0.56}, {1.03, 1.0}, {1.57, 1.0}}},
        {{{-1.57, 1.0}, {-1.03, 1.0}, {-0.56, 0.56}, {0.0, 0.0}}},
        {{{0.0, 0.0}, {0.56, -0.56}, {1.03, -1.0}, {1.57, -1.0}}},
        {{{-1.57, -1.0}, {-1.03, -1.0}, {-0.56, -0.56}, {0.0, 0.0}}},
    }};
    PWContourDef contour;
    // The second row, for instance, is shifted by 3.14 so that its start (-1.57, 1) meets the
    // crest at (1.57, 1), and it then ends at (3.14, 0).
    appendBeziersJoined(contour, wave);
    contour.update();
    return contour;
}

PWContourDef buildSpiralContour()
{
    // Twelve quarter turns make three widening revolutions. Each row starts exactly where the
    // previous one ends, so the join shifts nothing and an edited end point must be changed in
    // both rows. The coordinates surround roughly (131, 213) and not the origin, so placing the
    // outline has to go by its bounds.
    const std::array<std::array<PWPosition, 4>, 12> spiral = {{
        {{{131.233, 213.435}, {133.025, 213.306}, {133.004, 216.031}, {131.233, 216.89}}},
        {{{131.233, 216.89}, {128.816, 218.063}, {125.376, 216.466}, {124.508, 213.439}}},
        {{{124.508, 213.439}, {123.186, 208.829}, {126.473, 203.976}, {131.233, 203.071}}},
        {{{131.233, 203.071}, {138.398, 201.709}, {144.431, 207.2}, {145.139, 213.435}}},
        {{{145.139, 213.435}, {146.143, 222.275}, {139.959, 229.446}, {131.205, 230.543}}},
        {{{131.205, 230.543}, {120.636, 231.867}, {111.821, 223.196}, {110.712, 213.483}}},
        {{{110.712, 213.483}, {109.384, 201.843}, {118.278, 190.637}, {131.253, 189.286}}},
        {{{131.253, 189.286}, {145.681, 187.783}, {158.018, 199.853}, {158.866, 213.443}}},
        {{{158.866, 213.443}, {159.917, 230.28}, {146.631, 243.412}, {131.241, 244.313}}},
        {{{131.241, 244.313}, {112.902, 245.386}, {97.999, 230.606}, {96.983, 213.418}}},
        {{{96.983, 213.418}, {95.784, 193.146}, {111.921, 176.634}, {131.24, 175.562}}},
        {{{131.24, 175.562}, {153.875, 174.307}, {171.685, 192.435}, {172.524, 213.455}}},
    }};
    PWContourDef contour;
    appendBeziersJoined(contour, spiral);
    contour.update();
    return contour;
}

} // namespace Q7_NS

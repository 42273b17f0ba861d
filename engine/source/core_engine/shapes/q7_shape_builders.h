#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_curve.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/geometry/q7_path.h"

namespace Q7_NS {

/// The handle factor that makes a cubic Bezier approximate a quarter circle, rounded to
/// seven decimals as the preset outlines were first drawn with it; the derived constants
/// keep the digits those outlines used.
constexpr double kPWQuarterArcHandle = 0.5522847;
constexpr double kPWOneMinusHandle = 0.44771530000000004;
constexpr double kPWSixPlusTwoHandles = 7.1045694;
constexpr double kPWTwoPlusTwoHandles = 3.1045694;
constexpr double kPWTwoMinusTwoHandles = 0.8954306000000001;
constexpr double kPWHalfHandle = 0.27614235;
constexpr double kPWHalfMinusHalfHandle = 0.22385765000000002;

/// Rotates every defining point about the origin by the location's angle (not below the
/// tolerance), then moves it by the location's position. The curve is not updated.
void placeCurveAtLocation(const PWLocation& location, PWCurve_IF& curve);
/// Rotates every defining point about the origin; the curve is not updated.
void rotateCurveAboutOrigin(const PWOrientation& angle, PWCurve_IF& curve);
/// The segment from (0, 0) to v: appended joined, it is a relative move by v.
PWLineSegDef lineSegmentFromOrigin(const PWPosition& v);

/// The quarter circle of radius r about the origin from (0, r) to (r, 0), as a cubic Bezier
/// with the given flattening count, updated.
PWBezierDef quarterArcBezier(double r, unsigned stepCount = 100);
/// A cubic Bezier through the four control points, flattening count 100, updated.
PWBezierDef cubicBezier(const PWPosition& p0, const PWPosition& p1, const PWPosition& p2,
                        const PWPosition& p3);

/// An open contour of 1 to 4 Bezier pieces approximating the arc of a circle from the angle
/// start (radians) through sweep (normalised into [-2π, 2π]); empty for a zero sweep. The
/// contour's bounds and length describe the unit arc: callers that need them update it.
PWContourDef buildCircularArcContour(double sweep, double start, double radius, const PWPosition& centre);
/// A closed sector of the ring between the radii r1 and r2 about the origin, from the
/// angle 0 to angleDegrees.
PWContourDef buildArcJoinedSegments(double r1, double r2, float angleDegrees);
/// The multi-line tool's S-curve template from (0, 0) to (1, 0).
void buildCurveToolBezier(PWBezierDef& bezier);
/// A closed W by H rectangle with quarter-circle corners of radius min(radius, W/2, H/2)
/// where flagged. It spans x from rC - W to rC and y from rC - H to rC (rC the radius at
/// the corner of max x, max y) and starts at (0, rC), running clockwise.
PWContourDef buildRoundedRectangleContour(double width, double height, double radius,
                                          bool cornerMinXMinY, bool cornerMinXMaxY,
                                          bool cornerMaxXMaxY, bool cornerMaxXMinY);

// Curved preset outlines. The ellipse family builds circles of radius R; the drawn shape
// stretches them to the dragged rectangle.
PWContourDef buildEllipseContour(double radius, unsigned steps, const PWPosition& centre);
PWPathDef buildAnnularEllipseContour(double radius);
PWContourDef buildThreeQuarterEllipseContour(double radius);
PWContourDef buildHalfEllipseContour(double radius);
PWContourDef buildQuarterEllipseContour(double radius);
PWContourDef buildQuarterAnnularEllipseContour(double radius);
PWContourDef buildCrescentContour();
/// b is accepted for the preset table's sake and does not shape the outline.
PWContourDef buildTeardropContour(double a, double b);
PWContourDef buildEggContour();
PWContourDef buildHeartContour();
PWContourDef buildQuarterEllipticalArcContour();
PWContourDef buildHalfEllipticalArcContour();
PWContourDef buildWavyLineContour();
PWContourDef buildSpiralContour();

} // namespace Q7_NS

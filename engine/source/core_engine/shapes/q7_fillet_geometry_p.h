#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_curve.h"

namespace Q7_NS::shapes_detail {

// The contour questions the corner machinery asks. Kept here, under names of their own, so
// that the filleters do not wait on the general geometry utilities.

/// Unsigned angle between the chords (last point minus first point) of two curves; 0 when
/// either chord is shorter than the tolerance.
double angleBetweenCurveDirections(const PWCurve_IF& first, const PWCurve_IF& second);
/// The orientation of the closed triangle a, b, c: true when the sum over its edges of
/// (x2 - x1)(y2 + y1) is zero or more (clockwise with y up; degenerate counts as clockwise).
bool isTriangleClockwise(const PWPosition& a, const PWPosition& b, const PWPosition& c);
/// The same sum over the contour's points, each Bezier reduced to its two ends.
bool isContourClockwise(const PWContour_IF& contour);
bool containsPolyLine(const PWContour_IF& contour);
/// A new contour in which every poly-line is replaced by the segments between its points;
/// it takes the source's closed and hole flags.
PWContourDef splitPolyLinesIntoSegments(const PWContour_IF& source);
/// Draws a closed contour explicitly back to its start with a line segment when its last
/// point is not already there; returns whether a segment was added.
bool appendClosingSegment(PWContour_IF& contour);
/// The contour reflected in the line through its start and end points (bounds and length
/// are copied, not recomputed).
PWContourDef mirrorContourAboutChord(const PWContourDef& source);

} // namespace Q7_NS::shapes_detail

#pragma once

// The segments of the multi-line tool, each a cubic Bezier (or a straight line) from a start
// to an end point, and the rules that pick and orient them after the previous segment.

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_bezier.h"

#include <memory>

namespace Q7_NS {

class PWCurve_IF;

/// The segment kinds, keys '1' to '7'.
enum MultiLineSegmentKind : int {
    kStraightLineSegment = 0, kFilletSegment = 1, kBalancedCurveSegment = 2, kSmoothedBalancedSegment = 3,
    kStraightCurveSegment = 4, kWavySegment = 5, kSkiSlopeSegment = 6,
};
/// The orientations of the curved kinds, keys 't', 'n', 'h', 'v'.
enum MultiLineOrientation : int { kTangential = 0, kNormal = 1, kHorizontal = 2, kVertical = 3 };

/// A quarter-ellipse arc leaving horizontally (or vertically) and arriving the other way.
PWBezierDef quarterArcSegment(const PWPosition& start, const PWPosition& end, bool verticalFirst);
/// A curve that leaves horizontally (or vertically) and bends evenly into the end.
PWBezierDef balancedCurveSegment(const PWPosition& start, const PWPosition& end, bool verticalFirst);
/// The balanced curve for an orientation: vertical first for normal and vertical; a leftward
/// horizontal curve is built mirrored so that it still leaves along its own direction.
PWBezierDef balancedCurveFromPoint(const PWPosition& start, const PWPosition& end, int orientation);
/// A balanced curve continuing the previous segment (three or more points): it leaves along
/// the previous segment's chord turned by half the bend, and turns the previous segment's last
/// handle to match.
PWBezierDef smoothedBalancedSegment(PWCurve_IF& previous, const PWPosition& end);
/// A straight Bezier: its handles lie on the chord.
PWBezierDef straightCurveSegment(const PWPosition& start, const PWPosition& end);
/// One S-shaped wave ending level with the start, swinging by the end's height difference.
PWBezierDef waveSegment(const PWPosition& start, const PWPosition& end);
/// An S-curve with horizontal end tangents.
PWBezierDef skiSlopeSegment(const PWPosition& start, const PWPosition& end);
/// The wave (or ski slope) for an orientation: running vertically for normal and vertical.
PWBezierDef waveOrSkiFromPoint(const PWPosition& start, const PWPosition& end, int orientation, bool wave);

/// The segment of a kind and orientation from the last node to the end: after the previous
/// fixed segment when there is one (which a smoothed segment may adjust), else from the start.
std::unique_ptr<PWCurve_IF> buildMultiLineSegment(int kind, int orientation, PWCurve_IF* previous,
                                                  const PWPosition& startNode, const PWPosition& end);

} // namespace Q7_NS

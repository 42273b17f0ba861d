/*
 * Builds one segment of a path, from the last point of the previous curve or from a start node, as
 * a cubic curve or a straight line. buildMultiLineSegment picks the shape by kind and orientation,
 * and the other functions place its control points. With a previous curve, tangential and normal
 * segments of most curve kinds are solved in the frame at its end and then turned and moved into
 * place. The smoothed kind also bends the previous curve, which is why that one is passed as
 * changeable.
 */
#include "core_engine/tools/q7_multi_line_segments.h"

#include "core_engine/geometry/q7_line_segment.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace Q7_NS {

namespace {

constexpr double kTiny = 1e-6;
// Handle length for a quarter of a unit circle drawn as one cubic, 4/3 · (√2 − 1).
constexpr double kCircleHandle = 0.5522847;
constexpr double kPi = std::numbers::pi;

PWPosition turned(const PWPosition& p, double angle) { return std::fabs(angle) < kTiny ? p : p.rotated(angle); }

PWPosition turnedAbout(const PWPosition& p, const PWPosition& centre, double angle)
{
    return centre + turned(p - centre, angle);
}

/// Into (-pi, pi].
double wrapped(double angle)
{
    while (angle > kPi)
        angle -= 2.0 * kPi;
    // The two tests differ so that -pi itself becomes pi; 3pi/2 comes out as -pi/2.
    while (angle <= -kPi)
        angle += 2.0 * kPi;
    return angle;
}

bool degenerate(const PWPosition& d) { return std::fabs(d.x) < kTiny && std::fabs(d.y) < kTiny; }

PWBezierDef cubic(const PWPosition& p0, const PWPosition& p1, const PWPosition& p2, const PWPosition& p3,
                  unsigned steps = 50)
{
    PWBezierDef curve(4, steps);
    curve.pointAt(0) = p0;
    curve.pointAt(1) = p1;
    curve.pointAt(2) = p2;
    curve.pointAt(3) = p3;
    curve.update();
    return curve;
}

/// Every control point turned about the origin, then moved.
PWBezierDef placed(PWBezierDef curve, double angle, const PWPosition& offset)
{
    for (std::size_t i = 0; i < curve.pointCount(); ++i)
        curve.pointAt(i) = turned(curve.pointAt(i), angle) + offset;
    curve.update();
    return curve;
}

/// Built from (0, 0) in the frame at the previous segment's end (turned further by extra).
PWBezierDef inEndFrame(const PWCurve_IF& previous, const PWPosition& end, double extra,
                       const std::function<PWBezierDef(const PWPosition&)>& build)
{
    const PWLocation frame = previous.endLocation();
    const double angle = frame.orientation.angle + extra;
    // Undoes the frame's move and turn, which placed then applies again. With a frame at (10, 0)
    // turned by pi/2, an end of (10, 5) is (5, 0) locally, straight ahead.
    const PWPosition local = turned(end - frame.position, -angle);
    return placed(build(local), angle, frame.position);
}

/// Direction, angle and length of a vector; a degenerate one points along +x with no length.
struct Heading {
    PWPosition unit{1.0, 0.0};
    double angle = 0.0;
    double length = 0.0;
};

Heading headingOf(const PWPosition& d)
{
    Heading h;
    // Keeps the defaults, which also avoids dividing by a zero length.
    if (degenerate(d))
        return h;
    h.length = d.length();
    h.unit = d / h.length;
    h.angle = std::atan2(d.y, d.x);
    return h;
}

} // namespace

// Leaves along one axis and arrives along the other. From (0, 0) to (10, 10) with the horizontal
// first, the handles are (5.52, 0) and (10, 4.48); unequal sides give a quarter ellipse.
PWBezierDef quarterArcSegment(const PWPosition& s, const PWPosition& e, bool verticalFirst)
{
    const PWPosition d = e - s;
    if (verticalFirst)
        return cubic(s, PWPosition(s.x, s.y + kCircleHandle * d.y), PWPosition(e.x - kCircleHandle * d.x, e.y), e);
    return cubic(s, PWPosition(s.x + kCircleHandle * d.x, s.y), PWPosition(e.x, e.y - kCircleHandle * d.y), e);
}

PWBezierDef balancedCurveSegment(const PWPosition& s, const PWPosition& e, bool verticalFirst)
{
    const Heading h = headingOf(e - s);
    const double a = h.angle;
    const double sign = a < 0.0 ? -1.0 : 1.0;
    const PWPosition c = s + 0.55817224 * h.length * h.unit;
    PWPosition p1;
    double r = 0.0;
    if (!verticalFirst) {
        p1 = PWPosition(s.x + 0.44182776 * h.length, s.y);
        // The turn is a - a²/(2pi), with the sign of a kept: 0 for a level chord, which leaves the
        // curve straight, and 3pi/8 for a = pi/2.
        r = a + sign * a * a * -0.5 * 0.318309888618;
    } else {
        p1 = PWPosition(s.x, s.y + sign * 0.44182776 * h.length);
        // The same rule, with the angle measured from the vertical, so a chord straight up or down
        // is the one that stays straight.
        const double a2 = a < 0.0 ? a + kPi / 2.0 : a - kPi / 2.0;
        const double sign2 = a2 >= 0.0 ? 1.0 : -1.0;
        r = a2 - sign2 * a2 * a2 / (2.0 * kPi);
    }
    return cubic(s, p1, turnedAbout(c, e, r), e);
}

PWBezierDef balancedCurveFromPoint(const PWPosition& s, const PWPosition& e, int orientation)
{
    const bool verticalFirst = orientation == kNormal || orientation == kVertical;
    // The horizontal handle points towards +x, away from an end on the left. The curve is
    // therefore solved half a turn round, with (-10, 5) as (10, -5), and turned back.
    if (!verticalFirst && e.x < s.x)
        return placed(balancedCurveSegment(PWPosition(), turned(e - s, kPi), false), kPi, s);
    return balancedCurveSegment(s, e, verticalFirst);
}

PWBezierDef smoothedBalancedSegment(PWCurve_IF& previous, const PWPosition& e)
{
    const PWPosition p = previous.lastPoint();
    const PWPosition a0 = previous.firstPoint();
    const PWPosition offset = e - p;
    const Heading h = headingOf(offset);
    const double chord = degenerate(p - a0) ? 0.0 : std::atan2(p.y - a0.y, p.x - a0.x);
    // Half the turn between the previous chord and the new one, taken the short way round. A chord
    // along +x followed by one along +y gives pi/4, so the curve leaves at 45°.
    const double half = wrapped(h.angle - chord) / 2.0;
    const PWPosition p1 = turnedAbout(p + 0.358985055 * h.length * h.unit, p, -half);
    const PWPosition p2 = turnedAbout(p + 0.641014945 * h.length * h.unit, e, half / 2.0);
    if (!degenerate(offset) && previous.pointCount() >= 2) {
        PWPosition& r = previous.pointAt(previous.pointCount() - 2);
        const PWPosition pr = p - r;
        const double g = wrapped((degenerate(pr) ? 0.0 : std::atan2(pr.y, pr.x)) - chord);
        // Turns the previous curve's last handle about the joint to the direction of chord + half,
        // which is also that of p1, so both curves share a tangent there. The handle keeps its
        // length.
        r = turnedAbout(r, p, half - g);
        previous.update();
    }
    return cubic(p, p1, p2, e);
}

// All four points lie on the chord, so the curve is straight but has handles: at 5.52 and 4.48 on
// a length of 10.
PWBezierDef straightCurveSegment(const PWPosition& s, const PWPosition& e)
{
    const Heading h = headingOf(e - s);
    return cubic(s, s + kCircleHandle * h.length * h.unit, s + 0.44771530000000004 * h.length * h.unit, e);
}

PWBezierDef waveSegment(const PWPosition& s, const PWPosition& e)
{
    const PWPosition d = e - s;
    const double sx = d.x / 1.0;
    const double sy = 2.0 * d.y / 1.7291666666666665;
    // The factors for y cancel to d.y, so e sets the width and the swing, while the curve ends
    // level with s: from (0, 0) with e at (10, 4), the handles are (4.79, 4) and (5.21, -4) and
    // the end is (10, 0).
    return cubic(s, s + PWPosition(0.47916666666666663 * sx, 0.8645833333333333 * sy),
                 s + PWPosition(0.5208333333333333 * sx, -0.8645833333333333 * sy), s + PWPosition(d.x, 0.0), 100);
}

PWBezierDef skiSlopeSegment(const PWPosition& s, const PWPosition& e)
{
    const double a = kCircleHandle * (e.x - s.x);
    return cubic(s, PWPosition(s.x + a, s.y), PWPosition(e.x - a, e.y), e);
}

PWBezierDef waveOrSkiFromPoint(const PWPosition& s, const PWPosition& e, int orientation, bool wave)
{
    const auto base = [wave](const PWPosition& from, const PWPosition& to) {
        return wave ? waveSegment(from, to) : skiSlopeSegment(from, to);
    };
    if (orientation == kTangential || orientation == kHorizontal)
        return base(s, e);
    const PWPosition d = e - s;
    // Solves the segment a quarter turn round and turns it back, so the axis that was horizontal
    // becomes vertical: d = (0, 10) is built as (-10, 0) and lands on (0, 10) again.
    return placed(base(PWPosition(), PWPosition(-d.y, d.x)), -kPi / 2.0, s);
}

std::unique_ptr<PWCurve_IF> buildMultiLineSegment(int kind, int orientation, PWCurve_IF* previous,
                                                  const PWPosition& startNode, const PWPosition& e)
{
    const PWPosition p = previous ? previous->lastPoint() : startNode;
    const bool framed = previous && (orientation == kTangential || orientation == kNormal);
    const bool normal = orientation == kNormal;
    const auto make = [](const PWBezierDef& curve) { return curve.clone(); };
    switch (kind) {
    case kFilletSegment:
        if (framed)
            return make(inEndFrame(*previous, e, 0.0, [normal](const PWPosition& local) {
                return quarterArcSegment(PWPosition(), local, normal);
            }));
        // With a previous curve, normal was handled above; without one it has no tangent to refer
        // to and counts as vertical.
        return make(quarterArcSegment(p, e, previous ? orientation == kVertical
                                                     : orientation == kNormal || orientation == kVertical));
    case kSmoothedBalancedSegment:
        // Smoothing needs a handle to turn in the previous curve. With fewer than three points, as
        // in a straight line, the balanced curve is used instead.
        if (previous && previous->pointCount() >= 3)
            return make(smoothedBalancedSegment(*previous, e));
        [[fallthrough]];
    case kBalancedCurveSegment:
        if (framed)
            return make(inEndFrame(*previous, e, 0.0, [normal](const PWPosition& local) {
                return balancedCurveSegment(PWPosition(), local, normal);
            }));
        return make(balancedCurveFromPoint(p, e, orientation));
    case kStraightCurveSegment:
        return make(straightCurveSegment(p, e));
    case kWavySegment:
    case kSkiSlopeSegment: {
        const bool wave = kind == kWavySegment;
        // Normal is reached here by turning the frame a quarter turn further, not by a flag as in
        // the arcs.
        if (framed)
            return make(inEndFrame(*previous, e, normal ? kPi / 2.0 : 0.0, [wave](const PWPosition& local) {
                return wave ? waveSegment(PWPosition(), local) : skiSlopeSegment(PWPosition(), local);
            }));
        return make(waveOrSkiFromPoint(p, e, orientation, wave));
    }
    // Any other kind becomes a straight line, whatever the orientation.
    default: {
        PWLineSegDef line(p, e);
        line.update();
        return line.clone();
    }
    }
}

} // namespace Q7_NS

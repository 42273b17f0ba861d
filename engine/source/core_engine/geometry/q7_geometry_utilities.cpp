/*
 * Plane geometry on positions, boxes, curves, contours and paths: fitting, crossing tests,
 * distances, turning sense, joint smoothing and covering a path with rectangles. The segment and
 * ray tests all rest on one line-crossing routine that yields a parameter along each line, and
 * callers differ only in the ranges they accept. Curves and contours are first copied into point
 * vectors so that neighbouring points can be read by index. Horizontal crossings use their own
 * half-open rule, kept identical in the list version and the cached one. Functions that edit
 * contours change points first and refresh the caches last, except the mirror and the joint
 * smoothing, which leave the refresh to the caller.
 */
#include "core_engine/geometry/q7_geometry_utilities.h"

#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <vector>

namespace Q7_NS {

namespace {

/// 10,000 strips of 2 mm cover a path 20 m tall, more than any page; taller paths get
/// taller strips.
constexpr double kMaxLinkStrips = 10000.0;

// Tests each component, not the length, against the tolerance.
bool isZero(const PWPosition& v)
{
    return std::fabs(v.x) < kPWTolerance && std::fabs(v.y) < kPWTolerance;
}

/// The smaller ratio in single precision; the height ratio on a tie or a NaN.
double smallerRatio(double widthRatio, double heightRatio)
{
    const float w = static_cast<float>(widthRatio);
    const float h = static_cast<float>(heightRatio);
    return static_cast<double>(w < h ? w : h);
}

/// The line parameters of the crossing of a0-a1 with b0-b1: t along a, u along b.
struct LineCrossing {
    bool parallel = false;
    bool collinear = false;
    double t = 0.0;
    double u = 0.0;
};

// Solves a0 + t*d1 = b0 + u*d2 with cross products. For a from (0, 0) to (4, 0) and b from (1, -1)
// to (1, 3), den is 16 and the numerator 4, so t = 0.25 and u = 0.25, which meet at (1, 0).
LineCrossing crossLines(const PWPosition& a0, const PWPosition& a1, const PWPosition& b0, const PWPosition& b1)
{
    const PWPosition d1 = a1 - a0;
    const PWPosition d2 = b1 - b0;
    const PWPosition w = a0 - b0;
    const double den = d1.x * d2.y - d1.y * d2.x;
    const double numerator = w.y * d2.x - w.x * d2.y;
    LineCrossing crossing;
    // den grows with both lengths as well as with the angle between them, so very short segments
    // also count as parallel. t and u then stay 0 and must not be used.
    if (std::fabs(den) < kPWTolerance) {
        crossing.parallel = true;
        crossing.collinear = std::fabs(numerator) < kPWTolerance;
        return crossing;
    }
    crossing.t = numerator / den;
    crossing.u = (w.y * d1.x - w.x * d1.y) / den;
    return crossing;
}

bool inUnitRange(double v)
{
    return v >= 0.0 && v <= 1.0;
}

// Ends are included, so merely touching counts as a hit; parallel segments give none, even when
// they overlap.
bool segmentHitsSegment(const PWPosition& s0, const PWPosition& s1, const PWPosition& p, const PWPosition& q)
{
    const LineCrossing c = crossLines(s0, s1, p, q);
    return !c.parallel && inUnitRange(c.t) && inUnitRange(c.u);
}

// For a Bezier these are the control points, not points on the curve; the crossing tests that use
// them see the control polygon.
std::vector<PWPosition> definingPoints(const PWCurve_IF& curve)
{
    std::vector<PWPosition> points;
    for (std::unique_ptr<IterRO_IF<PWPosition>> it = curve.pointsRO(); !it->isAtEnd(); it->next())
        points.push_back(it->current());
    return points;
}

std::vector<PWPosition> outlinePoints(const PWContour_IF& contour)
{
    std::list<PWPosition> points;
    contour.appendPoints(points);
    return std::vector<PWPosition>(points.begin(), points.end());
}

PWPolyLineDef polyLineOf(const std::list<PWPosition>& points)
{
    PWPolyLineDef line;
    for (const PWPosition& p : points)
        line.appendPoint(p);
    // Appending leaves the bounds and length stale, so they are refreshed once after the last
    // point.
    line.update();
    return line;
}

// Writes through the group's pointers into the contour itself, giving every point of the group the
// same position so that they stay together.
void setGroup(const PWVertexGroup& group, const PWPosition& position)
{
    for (PWPosition* point : group.points)
        *point = position;
}

double angleOf(const PWPosition& v)
{
    return std::atan2(v.y, v.x);
}

} // namespace

PWExtents fitExtentsWithin(const PWExtents& limit, const PWExtents& extents)
{
    // Written as a negation so that NaN extents, for which both comparisons are false, come back
    // unchanged. Extents of 200 x 80 against a limit of 100 x 50 give ratios 0.5 and 0.625; the
    // smaller one yields 100 x 40.
    if (!(extents.width > limit.width || extents.height > limit.height))
        return extents;
    return extents * smallerRatio(limit.width / extents.width, limit.height / extents.height);
}

PWExtents fitExtentsInto(const PWExtents& container, const PWExtents& content)
{
    // Judges the product, in single precision, so a long but extremely thin box also has no area.
    // Leaving early keeps zero sides out of the divisions below.
    const auto noArea = [](const PWExtents& e) {
        return std::fabs(static_cast<float>(e.width * e.height)) < kPWTolerance;
    };
    if (noArea(container) || noArea(content))
        return PWExtents(0.0, 0.0);
    // A 20 x 50 content in a 100 x 100 container has ratios 5 and 2, and becomes 40 x 100.
    return content * smallerRatio(container.width / content.width, container.height / content.height);
}

double angleBetweenVectors(const PWPosition& a, const PWPosition& b)
{
    // Also keeps zero lengths out of the division below.
    if (isZero(a) || isZero(b))
        return 0.0;
    const double angle = std::acos(a.dot(b) / (a.length() * b.length()));
    return std::isnan(angle) ? 0.0 : angle;
}

// Only the end points matter: a curve that returns to its start has a zero chord and gives 0,
// whatever its shape.
double angleBetweenCurveDirections(const PWCurve_IF& first, const PWCurve_IF& second)
{
    return angleBetweenVectors(first.lastPoint() - first.firstPoint(), second.lastPoint() - second.firstPoint());
}

bool intersectLineSegments(const PWPosition& a0, const PWPosition& a1, const PWPosition& b0, const PWPosition& b1,
                           bool segmentsOnly, bool& collinear, bool& parallel, PWPosition& crossing)
{
    const LineCrossing c = crossLines(a0, a1, b0, b1);
    collinear = c.parallel && c.collinear;
    parallel = c.parallel && !c.collinear;
    if (c.parallel)
        return false;
    // Written before the range tests, so it is set even when the result is false. With a from (0,
    // 0) to (1, 0) and b from (2, -1) to (2, 1), t is 2 and u is 0.5: the crossing is (2, 0), but
    // segmentsOnly makes the result false.
    crossing = a0 + c.t * (a1 - a0);
    if (inUnitRange(c.t) && inUnitRange(c.u))
        return true;
    return !segmentsOnly;
}

bool intersectRayWithBoxEdges(const PWPosition& from, const PWPosition& through, const PWBounds& box,
                              bool& collinear, bool& parallel, PWPosition& hit)
{
    const double x0 = box.origin.x;
    const double y0 = box.origin.y;
    const double w = box.extents.width;
    const double h = box.extents.height;
    const PWPosition edges[4][2] = {
        {{x0 + w, y0}, {x0 + w, y0 + h}},
        {{x0, y0}, {x0, y0 + h}},
        {{x0, y0 + h}, {x0 + w, y0 + h}},
        {{x0, y0}, {x0 + w, y0}},
    };
    // The order of the edges decides, not their distance from the start. For a 10 x 10 box at the
    // origin, the ray from (-5, 5) through (0, 5) reports (10, 5) on the right edge, although it
    // meets the left edge first.
    for (const auto& edge : edges) {
        const LineCrossing c = crossLines(from, through, edge[0], edge[1]);
        // Overwritten for each edge, so on return the flags describe the last edge examined, not
        // the whole box.
        collinear = c.parallel && c.collinear;
        parallel = c.parallel && !c.collinear;
        if (c.parallel)
            continue;
        // Edges that the ray misses write this too; the position means something only when the
        // result is true.
        hit = from + c.t * (through - from);
        // No upper bound on t: the second position gives only the ray's direction.
        if (c.t >= 0.0 && inUnitRange(c.u))
            return true;
    }
    return false;
}

bool intersectPolyLineWithSegment(const PWCurve_IF& curve, const PWLineSegment_IF& segment,
                                  std::list<PWPosition>& hits)
{
    struct Hit { PWPosition position; double distance; };
    std::vector<Hit> found;
    const PWPosition& s0 = segment.startPoint();
    const PWPosition& s1 = segment.endPoint();
    const std::vector<PWPosition> points = definingPoints(curve);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const LineCrossing c = crossLines(s0, s1, points[i], points[i + 1]);
        // Both ends of an edge count, so a segment through an inner vertex of the curve is
        // reported once for each of the two edges that meet there.
        if (c.parallel || !inUnitRange(c.t) || !inUnitRange(c.u))
            continue;
        const PWPosition position = s0 + c.t * (s1 - s0);
        const Hit hit{position, distance(s0, position)};
        // Keeps found sorted by distance from s0 as it grows. Sorting happens here and not in
        // hits, which may already hold the caller's entries; the new ones go after those.
        auto before = found.begin();
        while (before != found.end() && before->distance < hit.distance)
            ++before;
        found.insert(before, hit);
    }
    for (const Hit& hit : found)
        hits.push_back(hit.position);
    return !found.empty();
}

// Works on the outline points and stops at the first hit. A segment lying wholly inside a contour
// touches no edge and gives false.
bool segmentCrossesPath(const PWPath_IF& path, const PWLineSegment_IF& segment)
{
    for (const PWContour_IFWrapper& contour : path.contours()) {
        const std::vector<PWPosition> points = outlinePoints(contour);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            if (segmentHitsSegment(segment.startPoint(), segment.endPoint(), points[i], points[i + 1]))
                return true;
        }
    }
    return false;
}

bool pathCrossesBoundsEdges(const PWPath_IF& path, const PWBounds& box)
{
    const double x0 = box.origin.x;
    const double y0 = box.origin.y;
    const double w = box.extents.width;
    const double h = box.extents.height;
    const PWLineSegDef edges[4] = {
        PWLineSegDef({x0, y0 + h}, {x0 + w, y0 + h}),
        PWLineSegDef({x0 + w, y0 + h}, {x0 + w, y0}),
        PWLineSegDef({x0, y0}, {x0 + w, y0}),
        PWLineSegDef({x0, y0}, {x0, y0 + h}),
    };
    // Each edge walks the outlines afresh, so a path clear of the box costs four full passes,
    // while the first crossing ends the search.
    for (const PWLineSegDef& edge : edges) {
        if (segmentCrossesPath(path, edge))
            return true;
    }
    return false;
}

bool intersectPolyLineWithHorizontal(double y, const PWCurve_IF& polyLine, std::list<PWPosition>& crossings)
{
    bool found = false;
    const std::vector<PWPosition> points = definingPoints(polyLine);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const PWPosition& p = points[i];
        const PWPosition& q = points[i + 1];
        // A level edge has no single crossing; the edges on either side of it account for the
        // change of side.
        if (p.y == q.y)
            continue;
        // Half-open: a vertex on the line counts as above it, so it is crossed once.
        if ((p.y >= y) == (q.y >= y))
            continue;
        // The ends lie on different sides of y, so the divisor cannot be zero. At y = 10 the peak
        // (0, 0), (5, 10), (10, 0) is crossed twice at x = 5, while at y = 0 it is not crossed at
        // all. Points that return to their start therefore give an even number of crossings.
        const double x = p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
        // Relies on the list being sorted by x on entry; crossings already there from other curves
        // are kept and merged with.
        auto before = crossings.begin();
        while (before != crossings.end() && before->x < x)
            ++before;
        crossings.insert(before, PWPosition(x, y));
        found = true;
    }
    return found;
}

bool intersectPathWithHorizontal(double y, const PWPath_IF& path, std::list<PWPosition>& crossings)
{
    bool found = false;
    // All contours insert into the one list, so the result is sorted across the whole path and not
    // contour by contour.
    for (const PWContour_IFWrapper& contour : path.contours()) {
        std::list<PWPosition> points;
        contour.appendPoints(points);
        if (intersectPolyLineWithHorizontal(y, polyLineOf(points), crossings))
            found = true;
    }
    return found;
}

// Takes a snapshot: later edits to the path do not reach the stored points, so a changed path
// needs a new object.
HorizontalCrossings::HorizontalCrossings(const PWPath_IF& path)
{
    for (const PWContour_IFWrapper& contour : path.contours()) {
        std::list<PWPosition> points;
        contour.appendPoints(points);
        m_contours.push_back(definingPoints(polyLineOf(points)));
    }
}

void HorizontalCrossings::crossingsAt(double y, std::vector<double>& xs) const
{
    // Unlike the list versions, which add to what they are given, this replaces the contents, so
    // one vector can be reused from line to line.
    xs.clear();
    // The edges and the insertion exactly as intersectPolyLineWithHorizontal has them.
    for (const std::vector<PWPosition>& points : m_contours) {
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const PWPosition& p = points[i];
            const PWPosition& q = points[i + 1];
            if (p.y == q.y)
                continue;
            if ((p.y >= y) == (q.y >= y))
                continue;
            const double x = p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
            auto before = xs.begin();
            while (before != xs.end() && *before < x)
                ++before;
            xs.insert(before, x);
        }
    }
}

// Projects p onto the line and falls back to the nearer end when the foot lies outside the
// segment. From (0, 0) to (10, 0), the point (13, 4) has t = 1.3 and is 5 from the end, while (4,
// 3) has t = 0.4 and distance 3.
double distanceToSegment(const PWPosition& a, const PWPosition& b, const PWPosition& p)
{
    const PWPosition d = b - a;
    const double lengthSquared = d.dot(d);
    if (lengthSquared == 0.0)
        return distance(p, a);
    const double t = (p - a).dot(d) / lengthSquared;
    if (t < 0.0)
        return distance(p, a);
    if (t > 1.0)
        return distance(p, b);
    return distance(p, a + t * d);
}

// Here t is not limited to the segment: for the line through (0, 0) and (10, 0), the point (13, 4)
// has its foot at (13, 0), at distance 4.
double projectOntoLine(const PWPosition& a, const PWPosition& b, const PWPosition& p, PWPosition& foot)
{
    const PWPosition d = b - a;
    const double lengthSquared = d.dot(d);
    foot = lengthSquared == 0.0 ? a : a + ((p - a).dot(d) / lengthSquared) * d;
    return distance(p, foot);
}

PWBounds intersectBounds(const PWBounds& a, const PWBounds& b)
{
    const double aRight = a.origin.x + a.extents.width;
    const double aTop = a.origin.y + a.extents.height;
    const double bRight = b.origin.x + b.extents.width;
    const double bTop = b.origin.y + b.extents.height;
    // Strict comparisons let touching boxes through: x ranges 0 to 10 and 10 to 20 give a box of
    // zero width at x = 10. The valid flags of the inputs are not consulted.
    if (a.origin.y > bTop || b.origin.y > aTop || a.origin.x > bRight || b.origin.x > aRight)
        return PWBounds();
    return PWBounds(PWPosition(std::max(a.origin.x, b.origin.x), std::max(a.origin.y, b.origin.y)),
                    PWPosition(std::min(aRight, bRight), std::min(aTop, bTop)));
}

bool isPolyLineClockwise(const PWCurve_IF& polyLine)
{
    if (polyLine.pointCount() < 3)
        return true;
    std::list<PWPosition> list;
    polyLine.appendPoints(list);
    const std::vector<PWPosition> points(list.begin(), list.end());
    double sum = 0.0;
    // Each term is twice the signed area between an edge and the x axis, positive when the edge
    // runs to the right above it. The unit square (0, 0), (0, 1), (1, 1), (1, 0), (0, 0) sums to
    // 2, twice its area, so it is clockwise. No edge is added from the last point to the first.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        sum += (points[i + 1].x - points[i].x) * (points[i + 1].y + points[i].y);
    return sum >= 0.0;
}

bool isContourClockwise(const PWContour_IF& contour)
{
    std::list<PWPosition> points;
    contour.appendFlattened(points, 2);
    return isPolyLineClockwise(polyLineOf(points));
}

PWContourDef splitPolyLinesIntoSegments(const PWContour_IF& source)
{
    PWContourDef result;
    for (const PWCurve_IFWrapper& curve : source.curves()) {
        switch (curve.typeCode()) {
        case PWCurveType::PolyLine: {
            const std::vector<PWPosition> points = definingPoints(curve);
            // n points give n - 1 segments, so a poly-line with fewer than two points adds
            // nothing.
            for (size_t i = 0; i + 1 < points.size(); ++i)
                result.appendCurve(PWLineSegDef(points[i], points[i + 1]), /*join=*/true);
            break;
        }
        case PWCurveType::LineSegment:
        case PWCurveType::Bezier:
            result.appendCurve(curve, /*join=*/true);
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
    // The order matters: the last curve may be looked up only once the contour is known not to be
    // empty, and its last point read only once it has points.
    if (!contour.isClosed() || contour.isEmpty() || contour.curves().back().pointCount() == 0)
        return false;
    // Both ends are copied, because appending changes the contour they come from.
    const PWPosition start = contour.startPosition();
    const PWPosition end = contour.curves().back().lastPoint();
    if (std::fabs(end.x - start.x) < kPWTolerance && std::fabs(end.y - start.y) < kPWTolerance)
        return false;
    contour.appendCurve(PWLineSegDef(end, start), /*join=*/true);
    contour.update();
    return true;
}

bool containsPolyLine(const PWContour_IF& contour)
{
    for (const PWCurve_IFWrapper& curve : contour.curves()) {
        if (curve.typeCode() == PWCurveType::PolyLine)
            return true;
    }
    return false;
}

PWContourDef mirrorContourAboutChord(const PWContourDef& source)
{
    PWContourDef mirrored(source);
    // The axis comes from the source, so it stays fixed while the copy's points are moved.
    const PWPosition s = source.startPosition();
    const PWPosition chord = source.endPosition() - s;
    // With coincident ends there is no chord, and the mirror line is the horizontal through the
    // start.
    const double a = chord.x == 0.0 && chord.y == 0.0 ? 0.0 : angleOf(chord);
    for (PWCurve_IFWrapper& curve : mirrored.curves()) {
        for (std::unique_ptr<IterRW_IF<PWPosition>> it = curve.pointsRW(); !it->isAtEnd(); it->next()) {
            // Moves the start to the origin and turns the chord onto the x axis, where mirroring
            // is a change of sign in y; the next steps undo the turn and the move. With the chord
            // from (0, 0) to (10, 0), the point (3, 2) becomes (3, -2), and both ends stay in
            // place.
            PWPosition p = (it->current() - s).rotated(-a);
            p.y = -p.y;
            it->current() = p.rotated(a) + s;
        }
    }
    return mirrored;
}

void contourFromPolyLineSmoothed(const PWPolyLineDef& polyLine, PWContour_IF& contour)
{
    contour.clearCurves();
    const std::vector<PWPosition> points = definingPoints(polyLine);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const PWPosition& a = points[i];
        const PWPosition& b = points[i + 1];
        // A curve between such points would have handles of almost no length, and so no usable
        // direction for the joint smoothing.
        if (std::fabs(b.x - a.x) < kPWTolerance && std::fabs(b.y - a.y) < kPWTolerance)
            continue;
        PWBezierDef curve(4, 100);
        curve.pointAt(0) = a;
        // The handles start on the chord, so each curve is straight until the smoothing turns
        // them: from (0, 0) to (10, 0) they lie at (4, 0) and (6, 0).
        curve.pointAt(1) = a + 0.4 * (b - a);
        curve.pointAt(2) = a + 0.6 * (b - a);
        curve.pointAt(3) = b;
        curve.update();
        contour.appendCurve(curve, /*join=*/true);
    }
    // Must wait until all curves are joined, since each joint turns handles on both of its sides;
    // the update then takes in the moved points.
    smoothContourJoints(contour);
    contour.update();
}

namespace {

/// Turns both handles around the joint onto one line at the mean of their directions.
void smoothJoint(const PWVertexGroup& before, const PWVertexGroup& joint, const PWVertexGroup& after)
{
    // Positions are copied before anything is written, because the groups point into the contour.
    const PWPosition v = *joint.points.front();
    const PWPosition hIn = *before.points.front();
    const PWPosition hOut = *after.points.front();
    // The turn from the incoming to the outgoing direction, brought within half a circle so that
    // the handles take the short way round. Arriving at 170 degrees and leaving at -170 gives
    // -340, which becomes 20; each handle turns by 10 and both directions end at 180.
    double t = angleOf(hOut - v) - angleOf(v - hIn);
    if (t > std::numbers::pi)
        t -= 2 * std::numbers::pi;
    else if (t < -std::numbers::pi)
        t += 2 * std::numbers::pi;
    t /= 2;
    if (std::fabs(t) < kPWTolerance)
        return;
    // Opposite turns about the joint make the directions meet halfway, and leave each handle's
    // length unchanged.
    setGroup(before, v + (hIn - v).rotated(t));
    setGroup(after, v + (hOut - v).rotated(-t));
}

/// Turns the handle about the anchor by t; angles below the tolerance leave it.
void turnHandle(const PWVertexGroup& anchor, const PWVertexGroup& handle, double t)
{
    if (std::fabs(t) < kPWTolerance)
        return;
    const PWPosition a = *anchor.points.front();
    setGroup(handle, a + (*handle.points.front() - a).rotated(t));
}

} // namespace

void smoothContourJoints(PWContour_IF& contour)
{
    std::list<PWVertexGroup> list;
    contour.getControllers(list);
    const std::vector<PWVertexGroup> g(list.begin(), list.end());
    const size_t n = g.size();
    for (size_t i = 0; i < n; ++i) {
        // Indexes wrap so that a closed contour's first joint finds its neighbour at the end of
        // the list; hasBothNeighbours excludes vertices without one on each side. Joints with
        // another vertex next to them are left alone, as they lack a handle there to turn.
        const PWVertexGroup& before = g[(i + n - 1) % n];
        const PWVertexGroup& after = g[(i + 1) % n];
        if (g[i].isVertex && g[i].hasBothNeighbours && !before.isVertex && !after.isVertex)
            smoothJoint(before, g[i], after);
    }
    // The turns below read four groups from each end, and four is no more than a single cubic's
    // own control points.
    if (n < 5)
        return;
    const auto at = [](const PWVertexGroup& group) { return *group.points.front(); };
    // The first curve leaves its start mirroring, about its chord, how it arrives at its end.
    if (!g[1].isVertex)
        turnHandle(g[0], g[1], angleOf(at(g[3]) - at(g[0])) - angleOf(at(g[3]) - at(g[2])));
    // Turns the last handle by the angle between the chord and the line from the curve's first
    // handle to its end. For (0, 0), (4, 1), (6, 0), (10, 0) that is about -0.165 radians, which
    // puts the last handle, until now on the chord, on the line from (4, 1) to (10, 0).
    if (!g[n - 2].isVertex)
        turnHandle(g[n - 1], g[n - 2], angleOf(at(g[n - 1]) - at(g[n - 3])) - angleOf(at(g[n - 1]) - at(g[n - 4])));
}

void buildLinkRectangles(const PWPath_IF& path, std::list<PWBounds>& rectangles)
{
    const PWBounds b = path.bounds();
    const double height = b.extents.height;
    if (!std::isfinite(height) || height < 0.0)
        return;
    // Each strip clips the whole path, so a damaged document's giant path must not multiply
    // that work without end.
    const double wanted = std::floor((height + 2.0) * 0.5);
    // The added 2 gives a flat path one strip, so the step never divides by zero. A height of 5
    // gives floor(3.5) = 3 strips of about 1.67 each. Limiting before the cast also keeps huge
    // heights within the integer's range.
    const uint64_t count = static_cast<uint64_t>(std::min(wanted, kMaxLinkStrips));
    const double step = height / static_cast<double>(count);
    PWBounds strip(b.origin, PWPosition(b.origin.x + b.extents.width, b.origin.y + step));
    std::vector<PWBounds> collected;
    PWPathDef overlap;
    for (uint64_t i = 0; i < count; ++i) {
        pathIntersection(overlap, path, PWPathDef(strip));
        // A strip can cut the path into several pieces, such as the two arms of a U, and each adds
        // its own box.
        for (const PWContour_IFWrapper& contour : overlap.contours())
            collected.push_back(contour.bounds());
        // The box stores its centre beside its origin, so both move together; the extents stay the
        // same.
        if (strip.valid) {
            strip.origin.y += step;
            strip.centre.y += step;
        }
    }
    if (collected.empty())
        return;
    // Starting with a rectangle of its own keeps the merging below from growing one that the
    // caller's list already held.
    rectangles.push_back(collected.front());
    for (size_t i = 1; i < collected.size(); ++i) {
        // Compares with the box collected just before, not with the merged rectangle. Boxes side
        // by side in one strip have different centres, so they break a run.
        const PWBounds& previous = collected[i - 1];
        const PWBounds& current = collected[i];
        const bool linesUp = previous.valid &&
                             std::fabs(current.centre.x - previous.centre.x) < kPWTolerance &&
                             std::fabs(current.extents.width - previous.extents.width) < kPWTolerance;
        if (linesUp)
            rectangles.back().unite(current);
        else
            rectangles.push_back(current);
    }
}

} // namespace Q7_NS

#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_curve.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"

#include <list>
#include <vector>

namespace Q7_NS {

/// The farthest (in millimetres) that the program places or stretches anything from the origin
/// of its frame: ten metres, far beyond any page and its pasteboard. Text layout, runarounds and
/// drawing cost in proportion to sizes, so larger values read from a file or asked for by an
/// edit are brought back to it.
inline constexpr double kLargestCoordinate = 10000.0;

/// The value brought within [-kLargestCoordinate, kLargestCoordinate]; a value that is not a
/// number stays one.
inline double withinReach(double value)
{
    return value > kLargestCoordinate ? kLargestCoordinate : value < -kLargestCoordinate ? -kLargestCoordinate : value;
}

/// The extents scaled down, keeping their proportions, to fit the limit; extents that fit
/// come back unchanged.
PWExtents fitExtentsWithin(const PWExtents& limit, const PWExtents& extents);
/// The content scaled up or down to the largest size that fits the container; (0, 0) when
/// either has no area.
PWExtents fitExtentsInto(const PWExtents& container, const PWExtents& content);

/// Unsigned angle in radians (0 to pi); 0 when either vector is zero.
double angleBetweenVectors(const PWPosition& a, const PWPosition& b);
/// The angle between the chords (last point minus first point) of the two curves.
double angleBetweenCurveDirections(const PWCurve_IF& first, const PWCurve_IF& second);

/// Crossing of the lines a0-a1 and b0-b1. Parallel lines return false with `collinear` or
/// `parallel` set and `crossing` untouched. Otherwise `crossing` is written and the result is
/// true when it lies on both segments, or always when `segmentsOnly` is false.
bool intersectLineSegments(const PWPosition& a0, const PWPosition& a1, const PWPosition& b0, const PWPosition& b1,
                           bool segmentsOnly, bool& collinear, bool& parallel, PWPosition& crossing);
/// The first edge of the box (right, left, top, bottom) met by the ray from `from` through
/// `through`; `through` gives only the direction.
bool intersectRayWithBoxEdges(const PWPosition& from, const PWPosition& through, const PWBounds& box,
                              bool& collinear, bool& parallel, PWPosition& hit);
/// Appends the crossings of the curve's defining points with the segment, nearest to the
/// segment's start first; true when there was one.
bool intersectPolyLineWithSegment(const PWCurve_IF& curve, const PWLineSegment_IF& segment,
                                  std::list<PWPosition>& hits);
bool segmentCrossesPath(const PWPath_IF& path, const PWLineSegment_IF& segment);
/// True when an edge of the box crosses the path; a path wholly inside or outside gives false.
bool pathCrossesBoundsEdges(const PWPath_IF& path, const PWBounds& box);

/// Inserts where the line at height y crosses the poly-line's edges into a list kept sorted
/// by x; a vertex on the line counts as above it. True when a crossing was inserted.
bool intersectPolyLineWithHorizontal(double y, const PWCurve_IF& polyLine, std::list<PWPosition>& crossings);
/// The same for every contour of the path, closed contours including their closing edge.
bool intersectPathWithHorizontal(double y, const PWPath_IF& path, std::list<PWPosition>& crossings);

/// A path's outline points kept for crossing it with many horizontal lines, as a column does
/// for each of its lines: the crossings intersectPathWithHorizontal finds, without the lists
/// and poly-lines it builds for every line.
class HorizontalCrossings {
public:
    HorizontalCrossings() = default;
    explicit HorizontalCrossings(const PWPath_IF& path);

    /// The x of every crossing intersectPathWithHorizontal(y, path) finds, in its order.
    void crossingsAt(double y, std::vector<double>& xs) const;

private:
    std::vector<std::vector<PWPosition>> m_contours;
};

/// Distance from p to the segment a-b; a segment whose ends coincide gives the distance to a.
double distanceToSegment(const PWPosition& a, const PWPosition& b, const PWPosition& p);
/// Distance from p to its foot on the infinite line through a and b, and the foot; with
/// coincident a and b the foot is a.
double projectOntoLine(const PWPosition& a, const PWPosition& b, const PWPosition& p, PWPosition& foot);

/// Edges included; reads only the origin and extents, not the valid flag.
inline bool isPositionInBounds(const PWBounds& box, const PWPosition& p)
{
    return box.origin.x <= p.x && p.x <= box.origin.x + box.extents.width && box.origin.y <= p.y &&
           p.y <= box.origin.y + box.extents.height;
}

/// The overlap of the boxes (boxes that touch give a flat or point result); invalid bounds
/// when they are apart.
PWBounds intersectBounds(const PWBounds& a, const PWBounds& b);

/// Clockwise with y up; fewer than three points, or no area, count as clockwise.
bool isPolyLineClockwise(const PWCurve_IF& polyLine);
/// The turning of the contour's outline, each Bezier reduced to its chord.
bool isContourClockwise(const PWContour_IF& contour);

/// A new contour with every poly-line cut into line segments; keeps the closed and hole flags.
PWContourDef splitPolyLinesIntoSegments(const PWContour_IF& source);
/// Appends a segment from the last point back to the start of a closed contour whose ends
/// differ, and updates it; true when a segment was added.
bool appendClosingSegment(PWContour_IF& contour);
bool containsPolyLine(const PWContour_IF& contour);
/// A copy reflected in the line through the start and the end (the chord); the copy keeps
/// the source's bounds and length.
PWContourDef mirrorContourAboutChord(const PWContourDef& source);

/// Rebuilds the contour as one cubic Bezier per pair of distinct consecutive points, with
/// smoothed joints; the contour's flags are kept.
void contourFromPolyLineSmoothed(const PWPolyLineDef& polyLine, PWContour_IF& contour);
/// Turns the Bezier handles at each joint onto one line, and the outer handles of the first
/// and last curves, in place.
void smoothContourJoints(PWContour_IF& contour);

/// Appends rectangles covering the path: strips of about 2 mm (taller on a path over 20 m
/// tall), merged where they line up.
void buildLinkRectangles(const PWPath_IF& path, std::list<PWBounds>& rectangles);

} // namespace Q7_NS

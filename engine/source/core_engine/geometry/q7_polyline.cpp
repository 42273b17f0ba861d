/*
 * Keeps a poly-line as a vector of points and answers geometric queries about it. Bounds and
 * length are cached beside the points and recomputed only in update(), so whoever appends, clears
 * or edits points must call it before relying on either value. Locations at a distance use the
 * cached length, while end directions come straight from the outermost segments.
 */
#include "core_engine/geometry/q7_polyline.h"

#include "core_engine/geometry/q7_curve_p.h"

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_exception.h"

#include <cmath>
#include <iterator>

namespace Q7_NS {

namespace {

using PointList = std::vector<PWPosition>;

// Guards front() and back(), which are undefined on an empty vector; `method` tells the exception
// which accessor was called.
void throwIfEmpty(const PointList& points, const char* method)
{
    if (points.empty())
        throw Q7RangeError("PWPolyLineDef", method, "poly-line has no points");
}

} // namespace

PWPolyLineDef::PWPolyLineDef()
{
    update();
}

PWPolyLineDef::PWPolyLineDef(const PWBounds& bounds)
{
    appendRectangleCorners(bounds, *this);
    // Repeating the first corner turns four points into five, so the fourth side is drawn too.
    // Invalid bounds leave nothing to repeat.
    if (!m_points.empty())
        m_points.push_back(m_points.front());
    update();
}

void PWPolyLineDef::persist(Archiver_IF& archiver) const
{
    ArchiverElement element = archiver.beginElement("PolyLine");
    for (const PWPosition& point : m_points)
        element.writeChild(point);
}

std::unique_ptr<PWCurve_IF> PWPolyLineDef::clone() const
{
    // The copy takes the cached bounds and length along, as current or stale as they are here.
    return std::make_unique<PWPolyLineDef>(*this);
}

void PWPolyLineDef::update()
{
    m_length = 0.0;
    if (m_points.empty()) {
        // The other bounds fields keep their former values, so readers must check `valid` first.
        m_bounds.valid = false;
        m_bounds.kind = PWBounds::Point;
    } else {
        m_bounds = PWBounds::fromRange(m_points.begin(), m_points.end());
        m_length = pathLength(m_points.begin(), m_points.end());
    }
}

std::unique_ptr<IterRW_IF<PWPosition>> PWPolyLineDef::pointsRW()
{
    return std::make_unique<IterRWIStdContainerAdapter<PointList, RemovalPolicyNull<PWPosition>>>(m_points);
}

std::unique_ptr<IterRO_IF<PWPosition>> PWPolyLineDef::pointsRO() const
{
    return std::make_unique<IterROStdContainerAdapter<PointList>>(m_points);
}

void PWPolyLineDef::appendPoints(std::list<PWPosition>& points) const
{
    points.insert(points.end(), m_points.begin(), m_points.end());
}

// The step count is ignored because straight segments need no subdivision.
void PWPolyLineDef::appendFlattened(std::list<PWPosition>& points, unsigned) const
{
    appendPoints(points);
}

PWLocation PWPolyLineDef::locationAtDistance(double distanceAlong) const
{
    return locationAlongPoints(m_points.begin(), m_points.end(), m_points.size(), m_length, distanceAlong);
}

PWLocation PWPolyLineDef::startLocation() const
{
    // A direction needs two points. For (0,0), (3,0), (3,4) the start looks along (3,0) and the
    // end along (0,4).
    if (m_points.size() < 2)
        return locationAtDistance(0.0);
    const PWPosition& first = m_points.front();
    return PWLocation(first, PWOrientation(directionAngle(*std::next(m_points.begin()) - first)));
}

PWLocation PWPolyLineDef::endLocation() const
{
    if (m_points.size() < 2)
        return locationAtDistance(0.0);
    const PWPosition& last = m_points.back();
    return PWLocation(last, PWOrientation(directionAngle(last - *std::prev(m_points.end(), 2))));
}

const PWPosition& PWPolyLineDef::firstPoint() const
{
    throwIfEmpty(m_points, "firstPoint()");
    return m_points.front();
}

const PWPosition& PWPolyLineDef::lastPoint() const
{
    throwIfEmpty(m_points, "lastPoint()");
    return m_points.back();
}

// Writing through the returned reference leaves bounds and length stale until update().
PWPosition& PWPolyLineDef::firstPoint()
{
    throwIfEmpty(m_points, "firstPoint()");
    return m_points.front();
}

PWPosition& PWPolyLineDef::lastPoint()
{
    throwIfEmpty(m_points, "lastPoint()");
    return m_points.back();
}

void PWPolyLineDef::clear()
{
    m_points.clear();
}

void appendRectangleCorners(const PWBounds& bounds, PWPolyLine_IF& polyLine)
{
    if (!bounds.valid)
        return;
    const double x = bounds.origin.x;
    const double y = bounds.origin.y;
    const double w = bounds.extents.width;
    const double h = bounds.extents.height;
    // Origin (1,2) with width 3 and height 4 gives (1,2), (1,6), (4,6), (4,2); closing the outline
    // is left to the caller.
    polyLine.appendPoint(PWPosition(x, y));
    polyLine.appendPoint(PWPosition(x, y + h));
    polyLine.appendPoint(PWPosition(x + w, y + h));
    polyLine.appendPoint(PWPosition(x + w, y));
}

} // namespace Q7_NS

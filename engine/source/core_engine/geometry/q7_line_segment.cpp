/*
 * Builds a straight curve from two points and answers length and location queries from values
 * worked out beforehand. The constructor ends in update, which refreshes the bounds and passes the
 * two points to the static measure for the rest. Code that moves a point through a reference or a
 * writable iterator must call update before it reads those values again.
 */
#include "core_engine/geometry/q7_line_segment.h"

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_exception.h"

#include <cmath>

namespace Q7_NS {

PWLineSegDef::PWLineSegDef(const PWPosition& start, const PWPosition& end)
    : m_points{start, end}
{
    update();
}

void PWLineSegDef::persist(Archiver_IF& archiver) const
{
    // Only the two end points are written, as the bounds, length, direction and angle all follow
    // from them.
    ArchiverElement element = archiver.beginElement("LineSeg");
    element.writeChild(m_points[0]);
    element.writeChild(m_points[1]);
}

std::unique_ptr<PWCurve_IF> PWLineSegDef::clone() const
{
    return std::make_unique<PWLineSegDef>(*this);
}

PWLineSegDef::Measures PWLineSegDef::measure(const PWPosition& start, const PWPosition& end)
{
    Measures measures;
    measures.length = distance(start, end);
    // Coincident ends give a zero vector that has no direction; normalise reports this by
    // throwing, and the segment then gets a zero angle and hasDirection false. From (0,0) to (3,4)
    // the length is 5, the direction (0.6, 0.8) and the angle about 0.927 radians.
    try {
        measures.direction = (end - start).normalise();
        measures.angle = std::atan2(measures.direction.y, measures.direction.x);
        measures.hasDirection = true;
    } catch (const Q7DivideByZeroError&) {
        measures.direction = PWPosition();
        measures.angle = 0.0;
        measures.hasDirection = false;
    }
    return measures;
}

void PWLineSegDef::update()
{
    m_bounds = PWBounds(m_points[0], m_points[1]);
    const Measures measures = measure(m_points[0], m_points[1]);
    m_length = measures.length;
    m_direction = measures.direction;
    m_angle = measures.angle;
    m_hasDirection = measures.hasDirection;
}

std::unique_ptr<IterRW_IF<PWPosition>> PWLineSegDef::pointsRW()
{
    return std::make_unique<IterRWStdContainerAdapter<std::vector<PWPosition>>>(m_points);
}

std::unique_ptr<IterRO_IF<PWPosition>> PWLineSegDef::pointsRO() const
{
    return std::make_unique<IterROStdContainerAdapter<std::vector<PWPosition>>>(m_points);
}

void PWLineSegDef::appendPoints(std::list<PWPosition>& points) const
{
    points.push_back(m_points[0]);
    points.push_back(m_points[1]);
}

void PWLineSegDef::appendFlattened(std::list<PWPosition>& points, unsigned) const
{
    // The step count is ignored because a straight line needs no subdivision.
    appendPoints(points);
}

PWLocation PWLineSegDef::locationAtDistance(double distanceAlong) const
{
    // Distances at or past the end give the stored end point itself, free of rounding. A negative
    // distance is not clamped and lands before the start.
    if (distanceAlong >= m_length)
        return PWLocation(m_points[1], PWOrientation(m_angle));
    return PWLocation(m_points[0] + distanceAlong * m_direction, PWOrientation(m_angle));
}

PWLocation PWLineSegDef::startLocation() const
{
    return PWLocation(m_points[0], PWOrientation(m_angle));
}

PWLocation PWLineSegDef::endLocation() const
{
    return PWLocation(m_points[1], PWOrientation(m_angle));
}

} // namespace Q7_NS

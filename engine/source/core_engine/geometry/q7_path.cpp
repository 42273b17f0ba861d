#include "core_engine/geometry/q7_path.h"

#include "core_engine/geometry/q7_polyline.h"

#include "core_engine/foundation/q7_archiver.h"

#include <algorithm>
#include <cmath>

namespace Q7_NS {

PWPathDef::PWPathDef(const PWBounds& bounds)
{
    m_contours.emplace_back(std::make_unique<PWContourDef>(bounds));
    update();
}

PWPathDef::PWPathDef(const PWContour_IF& contour)
{
    m_contours.emplace_back(contour.clone());
    update();
}

PWPathDef::PWPathDef(const PWPath_IF& source)
    : m_contours(source.contours())
{
    update();
}

PWPathDef::PWPathDef(const PWPathDef& other)
    : PWPath_IF(other),
      m_contours(other.m_contours),
      m_bounds(other.m_bounds),
      m_length(other.m_length),
      m_hasLength(other.m_hasLength)
{
}

void PWPathDef::persist(Archiver_IF& archiver) const
{
    ArchiverElement element = archiver.beginElement("Path");
    for (const PWContour_IFWrapper& contour : m_contours)
        element.writeChild(contour);
}

std::unique_ptr<PWPath_IF> PWPathDef::clone() const
{
    return std::make_unique<PWPathDef>(*this);
}

void PWPathDef::appendContour(const PWContour_IF& contour, bool updateAfter)
{
    m_contours.emplace_back(contour.clone());
    if (updateAfter)
        update();
}

void PWPathDef::appendContour(const PWCurve_IF& curve, bool updateAfter)
{
    auto contour = std::make_unique<PWContourDef>();
    contour->appendCurve(curve, /*join=*/false);
    m_contours.emplace_back(std::move(contour));
    if (updateAfter)
        update();
}

void PWPathDef::update()
{
    m_length = 0.0;
    m_bounds = PWBounds();
    for (PWContour_IFWrapper& contour : m_contours) {
        contour.update();
        m_length += contour.length();
        m_bounds.unite(contour.bounds());
    }
    m_hasLength = std::fabs(m_length) >= kPWTolerance;
}

void PWPathDef::closeAll()
{
    for (PWContour_IFWrapper& contour : m_contours)
        contour.setClosed(true);
}

void PWPathDef::openAll()
{
    for (PWContour_IFWrapper& contour : m_contours)
        contour.setClosed(false);
}

bool PWPathDef::allClosed() const
{
    return std::all_of(m_contours.begin(), m_contours.end(),
                       [](const PWContour_IFWrapper& contour) { return contour.isClosed(); });
}

PWPosition PWPathDef::startPosition() const
{
    return m_contours.empty() ? PWPosition() : m_contours.front().startPosition();
}

PWPosition PWPathDef::endPosition() const
{
    return m_contours.empty() ? PWPosition() : m_contours.back().endPosition();
}

PWLocation PWPathDef::locationAtDistance(double distanceAlong) const
{
    if (m_contours.empty())
        return PWLocation();
    if (!m_hasLength)
        return PWLocation(startPosition(), PWOrientation(0.0));
    if (m_length <= distanceAlong)
        return m_contours.back().getPosTanNormal(distanceAlong);
    double before = 0.0;
    for (const PWContour_IFWrapper& contour : m_contours) {
        if (before + contour.length() >= distanceAlong)
            return contour.getPosTanNormal(distanceAlong - before);
        before += contour.length();
    }
    // Rounding left the sum a hair short of the cached total: the end of the last contour.
    return m_contours.back().getPosTanNormal(distanceAlong - (before - m_contours.back().length()));
}

void PWPathDef::getControllers(std::list<PWVertexGroup>& groups)
{
    for (PWContour_IFWrapper& contour : m_contours)
        contour.getControllers(groups);
}

std::unique_ptr<PWRegion_IF> PWRegionDef::clone() const
{
    return std::make_unique<PWRegionDef>(*this);
}

void PWRegionDef::update()
{
    m_path.closeAll();
    m_path.update();
}

bool isPositionInRegion(const PWRegion_IF& region, const PWPosition& position)
{
    size_t crossings = 0;
    for (const PWContour_IFWrapper& contour : region.path().contours()) {
        PWPolyLineDef outline;
        std::list<PWPosition> points;
        contour.appendPoints(points);
        for (const PWPosition& point : points)
            outline.appendPoint(point);
        crossings += countRayCrossings(outline, position);
    }
    return crossings % 2 == 1;
}

namespace {

bool rayCrossesEdge(const PWPosition& a, const PWPosition& b, const PWPosition& p)
{
    if (!(p.y > std::min(a.y, b.y) && p.y <= std::max(a.y, b.y) && p.x <= std::max(a.x, b.x) && a.y != b.y))
        return false;
    const double x = (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
    return a.x == b.x || p.x <= x;
}

} // namespace

size_t countRayCrossings(const PWPolyLine_IF& polyLine, const PWPosition& position)
{
    size_t crossings = 0;
    std::unique_ptr<IterRO_IF<PWPosition>> a = polyLine.pointsRO();
    std::unique_ptr<IterRO_IF<PWPosition>> b = polyLine.pointsRO();
    a->first();
    b->first();
    if (!b->isAtEnd())
        b->next();
    for (; !a->isAtEnd(); a->next(), b->next()) {
        if (b->isAtEnd()) {
            b->first();
            // An explicitly closed outline has already counted its closing edge.
            if (b->current() == a->current())
                break;
        }
        if (rayCrossesEdge(a->current(), b->current(), position))
            ++crossings;
    }
    return crossings;
}

namespace {

template <typename Move>
void moveVertexGroups(PWContour_IF& contour, Move move)
{
    std::list<PWVertexGroup> groups;
    contour.getControllers(groups);
    for (const PWVertexGroup& group : groups) {
        const PWPosition moved = move(*group.points.front());
        for (PWPosition* point : group.points)
            *point = moved;
    }
}

} // namespace

void translateContour(const PWPosition& offset, PWContour_IF& contour)
{
    moveVertexGroups(contour, [&offset](const PWPosition& p) { return p + offset; });
}

void transformContourByLocation(const PWLocation& location, PWContour_IF& contour)
{
    moveVertexGroups(contour, [&location](const PWPosition& p) { return location.apply(p); });
}

} // namespace Q7_NS

/*
 * Low-level helpers that move contour and curve points in place through a caller's function, and
 * rotate a single point.
 */
#include "core_engine/shapes/q7_contour_transform_p.h"

#include <cmath>
#include <list>
#include <memory>

namespace Q7_NS::shapes_detail {

void mapContourPoints(PWContour_IF& contour, const std::function<PWPosition(const PWPosition&)>& map)
{
    std::list<PWVertexGroup> groups;
    contour.getControllers(groups);
    for (PWVertexGroup& group : groups) {
        if (group.points.empty())
            continue;
        // The new position is computed once, before any point is overwritten, and given to the
        // whole group, so curves meeting at a joint stay joined.
        const PWPosition moved = map(*group.points.front());
        for (PWPosition* point : group.points)
            *point = moved;
    }
}

void forEachDefiningPoint(PWCurve_IF& curve, const std::function<void(PWPosition&)>& visit)
{
    const std::unique_ptr<IterRW_IF<PWPosition>> point = curve.pointsRW();
    for (point->first(); !point->isAtEnd(); point->next())
        visit(point->current());
}

PWPosition rotateAboutOrigin(const PWPosition& p, double angle)
{
    // Returning early keeps the coordinates exact, free of rounding from the sine and cosine.
    if (std::fabs(angle) < kPWTolerance)
        return p;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // A quarter turn takes (1, 0) to (0, 1), up to rounding.
    return PWPosition(p.x * c - p.y * s, p.x * s + p.y * c);
}

} // namespace Q7_NS::shapes_detail

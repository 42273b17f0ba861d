#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <cstddef>
#include <iterator>

namespace Q7_NS {

/// atan2 of the direction, 0 when both components are below the tolerance.
double directionAngle(const PWPosition& direction);

/// The location of a walk that stopped on the segment p to q, `along` millimetres past p.
PWLocation locationOnSegment(const PWPosition& p, const PWPosition& q, double along);

/// The sum of the distances between consecutive points, added in order.
template <typename Iterator>
double pathLength(Iterator first, Iterator last)
{
    double length = 0.0;
    if (first == last)
        return length;
    for (Iterator p = first, q = std::next(p); q != last; ++p, ++q)
        length += distance(*p, *q);
    return length;
}

/// The location `distanceAlong` millimetres along the points of a poly-line whose
/// `pathLength` is `length`, with the angle of the segment it falls on. Poly-lines and
/// flattened curves walk alike, whatever holds their points.
template <typename Iterator>
PWLocation locationAlongPoints(Iterator first, Iterator last, std::size_t count, double length,
                               double distanceAlong)
{
    // Without a segment there is no direction to take: the point itself, facing +x.
    if (count < 2)
        return PWLocation(count == 0 ? PWPosition() : *first, PWOrientation(0.0));
    const PWPosition& final = *std::prev(last);
    const PWPosition& beforeFinal = *std::prev(last, 2);
    if (distanceAlong >= length)
        return PWLocation(final, locationOnSegment(beforeFinal, final, 0.0).orientation);
    double walked = 0.0;
    Iterator p = first;
    for (Iterator q = std::next(p); q != last; ++p, ++q) {
        const double segment = distance(*p, *q);
        if (walked + segment >= distanceAlong)
            return locationOnSegment(*p, *q, distanceAlong - walked);
        walked += segment;
    }
    // Rounding can leave the sum a hair short of the cached length: stay on the last segment.
    walked -= distance(beforeFinal, final);
    return locationOnSegment(beforeFinal, final, distanceAlong - walked);
}

} // namespace Q7_NS

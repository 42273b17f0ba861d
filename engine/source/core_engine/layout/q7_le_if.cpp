/*
 * Converts points and locations between a node's frame and its parent's, and repeats that step up
 * to the top of the tree.
 */
#include "core_engine/layout/q7_le_if.h"

#include <cmath>

namespace Q7_NS {

PWLocation composeLocation(const PWLocation& parent, const PWLocation& child)
{
    return PWLocation(parent.apply(child.position),
                      PWOrientation(parent.orientation.angle + child.orientation.angle));
}

PWPosition mapIntoFrame(const PWPosition& point, const PWLocation& child)
{
    const PWPosition moved = point - child.position;
    const double angle = child.orientation.angle;
    // Below the tolerance the rotation is skipped and the plain difference returned.
    if (std::fabs(angle) < kPWTolerance)
        return moved;
    return moved.rotated(-angle);
}

void leLocationToGlobal(const LE_IF& node, PWLocation& location)
{
    for (const LE_IF* current = &node; current; current = current->getParent()) {
        const PWLocation own = current->getLocation();
        // The ancestor's location goes first because composition with a rotation is not
        // commutative.
        location = composeLocation(own, location);
    }
}

} // namespace Q7_NS

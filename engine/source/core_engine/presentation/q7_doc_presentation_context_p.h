#pragma once

// What the parts of the presentation context share inside presentation/.

#include "core_engine/foundation/q7_value_types.h"

#include <cmath>

namespace Q7_NS {

/// Rotations below this many radians are treated as none.
inline constexpr double kContextAngleTolerance = 1e-6;

/// The point turned by the angle, or the point itself for an angle below the tolerance.
inline PWPosition rotateUnlessTiny(const PWPosition& p, double angle)
{
    return std::fabs(angle) < kContextAngleTolerance ? p : p.rotated(angle);
}

} // namespace Q7_NS

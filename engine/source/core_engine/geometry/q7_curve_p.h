#pragma once

#include "core_engine/foundation/q7_value_types.h"

namespace Q7_NS {

/// atan2 of the direction, 0 when both components are below the tolerance.
double directionAngle(const PWPosition& direction);

} // namespace Q7_NS

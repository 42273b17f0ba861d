#pragma once

#include "core_engine/geometry/q7_curve.h"
#include "core_engine/geometry/q7_path.h"

namespace Q7_NS {

/// A path of one open contour holding a copy of the curve (not a flattening of it), with
/// lengths and bounds computed. A straight line gives a path that has no area but is not
/// empty. The curve is neither changed nor kept.
PWPathDef buildOutlinePath(const PWCurve_IF& curve);

} // namespace Q7_NS

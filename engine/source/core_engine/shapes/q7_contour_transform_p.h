#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_curve.h"

#include <functional>

namespace Q7_NS::shapes_detail {

/// Maps every point of the contour through the function once: a joint shared by two curves
/// is one vertex group and moves once. Caches are left stale for the caller to update.
void mapContourPoints(PWContour_IF& contour, const std::function<PWPosition(const PWPosition&)>& map);

/// Calls the function on every defining point of the curve, in order, for writing.
void forEachDefiningPoint(PWCurve_IF& curve, const std::function<void(PWPosition&)>& visit);

/// The point rotated about the origin, unrotated when the angle is below the tolerance.
PWPosition rotateAboutOrigin(const PWPosition& p, double angle);

} // namespace Q7_NS::shapes_detail

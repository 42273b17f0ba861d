/*
 * Builds a path by appending the curve to an empty one as its sole contour.
 */
#include "core_engine/layout/q7_outline_path.h"

namespace Q7_NS {

PWPathDef buildOutlinePath(const PWCurve_IF& curve)
{
    PWPathDef path;
    path.appendContour(curve, /*update=*/true);
    return path;
}

} // namespace Q7_NS

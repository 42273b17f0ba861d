#pragma once

#include "core_engine/geometry/q7_path.h"

namespace Q7_NS {

/// output = subject minus clip (even-odd fill). Returns false, with the output empty and the
/// failure logged, when a coordinate cannot be converted or Clipper fails.
bool pathDifference(PWPathDef& output, const PWPath_IF& subject, const PWPath_IF& clip);
/// output = subject intersected with clip; failures as for `pathDifference`.
bool pathIntersection(PWPathDef& output, const PWPath_IF& subject, const PWPath_IF& clip);
/// output = source shrunk by distance millimetres (round joins). Returns false, with the
/// output empty and the failure logged, when the offset cannot be made or the distance is
/// not a number or beyond 10,000 mm.
bool offsetPathInward(PWPathDef& output, const PWPath_IF& source, double distance);
/// output = source grown by distance millimetres (round joins); failures as above.
bool offsetPathOutward(PWPathDef& output, const PWPath_IF& source, double distance);

} // namespace Q7_NS

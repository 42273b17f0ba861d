#pragma once

#include "core_engine/geometry/q7_path.h"

#include <polyclipping/clipper.hpp>

namespace Q7_NS {

/// Clipper works in integers; 1e7 units per mm keeps boolean results to steps of 0.1 nm.
constexpr double kBooleanUnitsPerMm = 1e7;
/// Offsets need only micrometres, and the coarser grid keeps Clipper's round joins cheap.
constexpr double kOffsetUnitsPerMm = 1000.0;
/// Every curve is flattened with this many steps before clipping.
constexpr int kClipperFlatteningCount = 50;

/// output = subject minus clip (even-odd fill). Returns false, with the output empty and the
/// failure logged, when a coordinate cannot be converted or Clipper fails.
bool pathDifference(PWPathDef& output, const PWPath_IF& subject, const PWPath_IF& clip);
/// output = subject intersected with clip; failures as for `pathDifference`.
bool pathIntersection(PWPathDef& output, const PWPath_IF& subject, const PWPath_IF& clip);
/// output = source shrunk by distance millimetres (round joins). Returns false, with the
/// output empty and the failure logged, when the offset cannot be made.
bool offsetPathInward(PWPathDef& output, const PWPath_IF& source, double distance);
/// output = source grown by distance millimetres (round joins); failures as above.
bool offsetPathOutward(PWPathDef& output, const PWPath_IF& source, double distance);

bool pathBoolean(PWPathDef& output, const PWPath_IF& subject, const PWPath_IF& clip,
                 ClipperLib::ClipType clipType, double scale);
/// `delta` in millimetres, negative to shrink.
bool offsetPath(PWPathDef& output, const PWPath_IF& source, double delta, double scale);

/// One integer polygon per contour (flattened, closed contours ending on their start again),
/// each coordinate times scale truncated toward zero. Returns false, leaving `polygons`
/// unspecified, when a scaled coordinate is not finite or lies outside Clipper's range.
bool pathToPolygons(ClipperLib::Paths& polygons, const PWPath_IF& path, double scale);
/// Appends one closed contour of one poly-line per polygon, then updates the output.
void polygonsToPath(PWPathDef& output, const ClipperLib::Paths& polygons, double scale);

} // namespace Q7_NS

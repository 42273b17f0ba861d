#pragma once

#include "core_engine/geometry/q7_path.h"

#include <polyclipping/clipper.hpp>

namespace Q7_NS {

// The Clipper steps behind the path operations of q7_path_operations.h. Only the geometry
// folder (and its tests) sees Clipper's types: everyone else works on paths.

/// Clipper works in integers; 1e7 units per mm keeps boolean results to steps of 0.1 nm.
constexpr double kBooleanUnitsPerMm = 1e7;
/// Offsets need only micrometres, and the coarser grid keeps Clipper's round joins cheap.
constexpr double kOffsetUnitsPerMm = 1000.0;
/// Every curve is flattened with this many steps before clipping.
constexpr int kClipperFlatteningCount = 50;

bool pathBoolean(PWPathDef& output, const PWPath_IF& subject, const PWPath_IF& clip,
                 ClipperLib::ClipType clipType, double scale);
/// `delta` in millimetres, negative to shrink; at most 10,000 mm either way.
bool offsetPath(PWPathDef& output, const PWPath_IF& source, double delta, double scale);

/// One integer polygon per contour (flattened, closed contours ending on their start again),
/// each coordinate times scale truncated toward zero. Returns false, leaving `polygons`
/// unspecified, when a scaled coordinate is not finite or lies outside Clipper's range.
bool pathToPolygons(ClipperLib::Paths& polygons, const PWPath_IF& path, double scale);
/// Appends one closed contour of one poly-line per polygon, then updates the output.
void polygonsToPath(PWPathDef& output, const ClipperLib::Paths& polygons, double scale);

} // namespace Q7_NS

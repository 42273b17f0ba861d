#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_path.h"

#include <vector>

namespace Q7_NS {

class BoundedView_IF;
class DE_IF;
class LE_IF;
class LEFlowContainer_IF;

/// A copy of the path with every contour placed by the location (rotation skipped below
/// 1e-6 radians), recomputed.
PWPathDef pathAtLocation(const PWPath_IF& path, const PWLocation& location);
PWBounds pathBoundsAtLocation(const PWPath_IF& path, const PWLocation& location);

/// The bounds of a graphic's shape outline (getPath) or of its outline as drawn (getOutline),
/// placed by its location in spread coordinates or in its parent's frame; invalid for an
/// element without that outline.
PWBounds shapeBoundsInSpread(const DE_IF& element);
PWBounds outlineBoundsInSpread(const DE_IF& element);
PWBounds shapeBoundsInParent(const DE_IF& element);
PWBounds outlineBoundsInParent(const DE_IF& element);

/// Mirrors the graphic about its own centre (vertically or horizontally), mirrors its rotation,
/// and keeps the centre of its outline where it was in the spread.
void flipGraphicInPlace(DE_IF& element, bool vertical);

/// The rotation shown for a graphic: its global angle plus the direction of a two-point line
/// shape, in degrees within [0, 360), a value within 0.05 below 360 shown as 0. lineFlag tells
/// whether the shape is such a line.
double rotationReadout(const DE_IF& element, bool& lineFlag);
/// The same sum in radians within [0, 2π), unsnapped.
double graphicRotationAngle(const DE_IF& element, bool& lineFlag);

/// The column of a text frame's node nearest to a point in spread coordinates, measured along
/// the frame's own x axis; the frame's columns are its flow-container children, in column
/// order. Null for a frame without columns; on a tie the earlier column wins.
LE_IF* nearestGraphicPart(LE_IF& frame, const PWPosition& point);
/// The same choice among the given columns of the frame.
LE_IF* nearestGraphicPart(const LE_IF& frame, const std::vector<LEFlowContainer_IF*>& columns,
                          const PWPosition& point);

/// Zooms so the node's bounds times factor fill the view (never below 1 %), then centres it.
/// Q7DivideByZeroError, changing nothing, for a node of zero width or height.
void zoomToFitNode(const LE_IF& node, BoundedView_IF& view, double factor);
/// Zooms so the node's width fits, within the zoom limits (percentages), keeping the
/// vertical centre.
void zoomToFitNodeWidth(const LE_IF& node, BoundedView_IF& view, double factor, double maximum, double minimum);
void zoomToBounds(const PWBounds& bounds, BoundedView_IF& view, double factor, double maximum, double minimum);
/// Divides the scale by factor within the zoom limits, keeping the point fixed on screen.
void zoomByFactorAbout(const PWPosition& point, BoundedView_IF& view, double factor, double maximum,
                       double minimum);
void scrollToNodeCentre(const LE_IF& node, BoundedView_IF& view);
void scrollToNodeTopLeft(const LE_IF& node, BoundedView_IF& view);
/// Scrolls the least needed to bring the bounds into sight; false when they already were.
bool scrollToShowBounds(const PWBounds& bounds, BoundedView_IF& view);

} // namespace Q7_NS

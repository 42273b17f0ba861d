#pragma once

#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_if.h"

#include <memory>
#include <vector>

namespace Q7_NS {

class DE_IF;
class PWAttribute_IF;
struct DashEntry;

/// Builds the chain of decorators that draws a graphic's appearance from its outline and its
/// graphic style: fill, stroke, line ends, shadow, overall alpha, the dashed stand-in outline
/// of an unstroked shape and the hit logger. The chain is rebuilt whole on every change.

/// The outermost node of a new chain, owned by the caller; null when the graphic has no
/// outline or an empty one.
std::unique_ptr<LE_IF> buildDecorationChain(const DE_IF& graphic);

/// The steps of the builder; each returns the new outermost node, or the node it was given
/// when it adds nothing. The nodes share the outline, which must not be null.
std::unique_ptr<LE_IF> addFillAndImage(std::unique_ptr<LE_IF> node, const PWSharedPath& outline, const DE_IF& graphic);
std::unique_ptr<LE_IF> addStroke(std::unique_ptr<LE_IF> node, const PWSharedPath& outline, const PWAttribute_IF& style);
std::unique_ptr<LE_IF> addLineEnds(std::unique_ptr<LE_IF> node, const PWContour_IF& contour,
                                   const PWAttribute_IF& style);
std::unique_ptr<LE_IF> makeLineEnd(std::unique_ptr<LE_IF> node, const PWAttribute_IF& style, int endStyle,
                                   const PWLocation& location);
std::unique_ptr<LE_IF> addShadow(std::unique_ptr<LE_IF> node, const PWAttribute_IF& style);

/// The (dash, gap) pairs of a stroke type at the given width; unknown types are solid.
std::vector<DashEntry> strokeDashList(int strokeType, double width);
/// The shape of an arrow (2) or blob (1) line end at the location; empty for other styles.
PWPathDef lineEndShape(int endStyle, double strokeWidth, const PWLocation& location);

} // namespace Q7_NS

#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <cstdint>

namespace Q7_NS {

class LE_IF;
class StyledView_IF;

/// The view option bits that the portraying nodes read from their portray context.
enum PortrayOption : uint64_t {
    kShowShapeOutlines = 0x8,
    kOutlineGlyphInkBoxes = 0x400,
    kShowTextShadows = 0x10000,
    kShowShapeShadows = 0x20000,
    kDesaturateStrokeAndFillColour = 0x80000,
    kShowStrokeAndFillColour = 0x400000,
};

/// Composes the node's location with the parent's and, with cull, asks the view whether the
/// node's render bounds are visible there; false when the node is to draw nothing.
bool composeAndCull(const LE_IF& node, StyledView_IF& view, const PWLocation& parentLocation, bool cull,
                    PWLocation& composed);

} // namespace Q7_NS

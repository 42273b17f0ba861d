#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <cstdint>

namespace Q7_NS {

class LE_IF;
class StyledView_IF;

/// The bit numbers of the view options (kShowGridBit, ...), as the display options name them.
enum PortrayOptionBit : int {
#define Q7_PORTRAY_OPTION(name, bit) k##name##Bit = bit,
#include "core_engine/layout/q7_portray_options.def"
#undef Q7_PORTRAY_OPTION
};

/// The view option masks that the portraying nodes read from their portray context.
enum PortrayOption : uint64_t {
#define Q7_PORTRAY_OPTION(name, bit) k##name = uint64_t{1} << bit,
#include "core_engine/layout/q7_portray_options.def"
#undef Q7_PORTRAY_OPTION
};

/// What labels and tool read-outs draw with, whatever the view shows: shadows and the stroke
/// and fill colours.
inline constexpr uint64_t kLabelPortrayOptions = kShowTextShadows | kShowShapeShadows | kShowStrokeAndFillColour;

/// The option's name ("ShowGrid") by bit number, for logs and tests; null for a bit no row
/// names.
const char* portrayOptionName(int bit);

/// Composes the node's location with the parent's and, with cull, asks the view whether the
/// node's render bounds are visible there; false when the node is to draw nothing.
bool composeAndCull(const LE_IF& node, StyledView_IF& view, const PWLocation& parentLocation, bool cull,
                    PWLocation& composed);

} // namespace Q7_NS

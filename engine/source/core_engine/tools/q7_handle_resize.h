#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <cstdint>

namespace Q7_NS {

/// What a scale-handle drag keeps from its start: the graphic's reference size and its bounds
/// (made an area when they were a point or a line), in the graphic's own frame.
struct HandleResizeContext {
    PWExtents extents;
    PWBounds bounds;
};

/// The scale factors along the graphic's own axes (negative: mirrored) and the point of its
/// frame that stays in place.
struct HandleResizeResult {
    double sx = 1.0;
    double sy = 1.0;
    PWPosition anchor;
};

/// Fills the context from the graphic's bounds when a handle drag starts: an axis thinner than
/// 0.01 mm grows to 0.01 mm about its centre, so that no factor divides by zero.
void initHandleResize(HandleResizeContext& context, const PWBounds& bounds);

/// The scale that brings handle `handleCode` (10 to 13 corners, 14 to 17 edge middles; any
/// other code acts as 12) to `position` in the graphic's frame. keepProportions (Shift) gives
/// both axes one factor; fromCentre (Option) scales about the centre.
HandleResizeResult computeHandleResize(const HandleResizeContext& context, std::uint16_t handleCode,
                                       const PWPosition& position, bool keepProportions, bool fromCentre);

} // namespace Q7_NS

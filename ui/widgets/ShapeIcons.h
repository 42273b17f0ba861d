#pragma once

#include <cstddef>

namespace Q7_NS {

/// One icon of the shape libraries: the shape tool's identifier and its SVG picture, drawn at
/// build time from the engine's preset outline.
struct ShapeIconEntry {
    int toolId;
    const char* svg;
};

/// The generated table, in identifier order.
extern const ShapeIconEntry kShapeIconEntries[];
extern const std::size_t kShapeIconCount;

/// The SVG text of a shape tool's icon; null for an identifier without a preset shape.
const char* shapeIconSvg(int toolId);

} // namespace Q7_NS

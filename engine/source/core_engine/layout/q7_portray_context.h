#pragma once

#include <cstdint>

namespace Q7_NS {

/// The options of one portrayal, handed unchanged from every node to its children and to the
/// decorators that read them: the view option bits, the image display quality and two flags.
struct PortrayContext {
    /// View option bits (showShapeOutlines 0x8, showMarginsAndBleed 0x10, showGrid 0x800, ...).
    uint64_t options = 0;
    int imageDisplayQuality = 0;
    /// Asks nodes for link output; set by the PDF exports.
    bool linkOutput = false;
    /// Drawing where shadows and images are simplified.
    bool simplifiedDrawing = false;
};

} // namespace Q7_NS

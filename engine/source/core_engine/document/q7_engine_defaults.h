#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <cstdint>

namespace Q7_NS {

/// A colour of the engine's constants as red, green and blue from 0 to 1.
struct EngineColour {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

/// Engine-wide constants, fixed when the application manager is made and read directly by the
/// parts that need them.
struct EngineDefaults {
    /// Every zoom is clamped to [minimumZoom, maximumZoom], in per cent.
    double maximumZoom = 10000.0;
    double minimumZoom = 1.0;
    /// The page palette adds no pages or spreads beyond these counts.
    int64_t maximumPageCount = 9999;
    int64_t maximumSpreadCount = 5000;
    /// Where the text tool's feedback sits from the pointer, scaled by the view.
    PWPosition offset{5.0, -5.0};
    /// Margins by which bounds grow when a view fits a page, spread or canvas, and a page width.
    double fitFactor = 1.05;
    double pageWidthFitFactor = 1.05 * 1.1;
    /// The workspace grows around the document by the first value on every side (mm).
    double workspaceMargin = 10.0;
    double workspaceMargin2 = 20.0;
    /// Spreads are stacked h + h * factor apart, h being the pasteboard height.
    double spreadSpacingFactor = 0.01;
    /// The tools' feedback fill and highlight.
    EngineColour toolFeedbackColour{181.0 / 255.0, 213.0 / 255.0, 1.0};
    /// Handed to the drawing of text-hyperlink highlights.
    double linkHighlightValue = 0.4;
    /// Ruler label sizes.
    double rulerLabelSize = 8.0;
    double rulerLabelSize2 = 7.0;
};

} // namespace Q7_NS

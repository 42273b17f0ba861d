#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <ft2build.h>
#include FT_OUTLINE_H

#include <vector>

namespace Q7_NS {

/// One piece of a glyph outline: a straight line (points 0 and 1) or a cubic Bezier curve
/// (points 0 to 3). Quadratic pieces of TrueType outlines are raised to cubics.
struct OutlineSegment {
    enum Kind { Line, Cubic };
    Kind kind = Line;
    PWPosition points[4];
};

/// One closed contour of a glyph: its segments run end to start, the last ending where the
/// first starts.
struct OutlineContour {
    std::vector<OutlineSegment> segments;
};

/// A glyph's outline in the units of the outline it was read from (font units for an
/// unscaled FreeType outline), y upwards from the baseline origin.
using GlyphOutline = std::vector<OutlineContour>;

/// Walks a FreeType outline into contours. Contours without any segment (a lone point) are
/// left out, so a blank glyph gives an empty outline.
GlyphOutline decomposeOutline(const FT_Outline& outline);

} // namespace Q7_NS

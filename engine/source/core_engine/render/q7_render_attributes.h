#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/styles/q7_colour.h"

#include <vector>

namespace Q7_NS {

/// One dash of a stroke: the drawn length, then the gap, in millimetres.
struct DashEntry {
    double on = 0.0;
    double off = 0.0;
};

/// A stroke's dash pattern in millimetres; no entries means a solid line.
struct DashPattern {
    double phase = 0.0;
    std::vector<DashEntry> entries;

    /// Phase and every length multiplied by the factor (the view maps strokes into the
    /// canvas frame with it).
    DashPattern scaled(double factor) const;
    /// Whether the pattern draws a solid line: no entries, a first entry whose on length is
    /// exactly 0, or no positive finite length anywhere (which the drawing layer refuses).
    bool isSolid() const;
};

/// Stroke cap and join codes; other values leave the drawing layer's setting unchanged.
enum StrokeCap : int { kButtCap = 0, kSquareCap = 1, kRoundCap = 2 };
enum StrokeJoin : int { kMiterJoin = 0, kRoundJoin = 1, kBevelJoin = 2 };

/// How lines are drawn. Lengths in millimetres of the canvas frame.
struct StrokeAttributes {
    bool hairline = false;
    double width = 1.0;
    double alpha = 1.0;
    DashPattern dash;
    int cap = kButtCap;
    int join = kMiterJoin;
    double miterLimit = 10.0;
};

/// Fill kinds: flat, linear gradient and radial gradient; any other value fills flat.
enum FillKind : int { kFlatFill = 0, kLinearGradientFill = 1, kRadialGradientFill = 3 };
/// Fill rule 1 is non-zero winding; every other value is even-odd.
enum FillRule : int { kEvenOddRule = 0, kWindingRule = 1 };

/// How areas are filled; the primary alpha goes with the fill colour (and a gradient's
/// start), the secondary alpha with a gradient's end colour.
struct FillAttributes {
    int kind = kFlatFill;
    double primaryAlpha = 1.0;
    double secondaryAlpha = 1.0;
    int fillRule = kEvenOddRule;
    double gradientAngle = 0.0; ///< radians
};

/// The shadow cast by a shadow group: colour and alpha, blur (device units, unscaled) and
/// offset (millimetres, y up).
struct ShadowAttributes {
    ColourVal colour;
    double alpha = 1.0;
    double blur = 3.0;
    PWPosition offset;
};

/// Text modes of glyph drawing.
enum TextMode : int { kInvisibleText = 0, kFillText = 1, kStrokeText = 2, kFillAndStrokeText = 3 };
/// Bits of a glyph transform kind.
enum GlyphTransformBits : int { kMirrorGlyph = 1, kFlipGlyph = 2, kSkewGlyph = 4 };

/// How glyphs are drawn: size.width is the font size and size.height the glyph height, in
/// millimetres; the transform kind combines the GlyphTransformBits.
struct GlyphRenderAttributes {
    PWExtents size = PWExtents(12.0, 12.0);
    int textMode = kFillText;
    int transformKind = 0;
    double skewAngle = 0.0; ///< radians
};

} // namespace Q7_NS

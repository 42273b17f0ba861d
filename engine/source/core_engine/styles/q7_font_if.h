#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <cstdint>
#include <string>

namespace Q7_NS {

class PWPathDef;

/// A font object of the platform layer (the face that draws the glyphs), which the engine
/// carries without looking inside. The platform layer derives its font objects from it and
/// alone reads them back (with a checked cast).
class PlatformFontObject {
public:
    virtual ~PlatformFontObject() = default;

protected:
    PlatformFontObject() = default;
    PlatformFontObject(const PlatformFontObject&) = default;
    PlatformFontObject& operator=(const PlatformFontObject&) = default;
};

/// A font's names: the PostScript name (the key fonts are found and saved by), the family
/// name and the name shown to the user.
struct FontNames {
    std::string fontName;
    std::string familyName;
    std::string displayName;
};

/// Vertical metrics of a font at one size, in millimetres. descent is positive below the
/// baseline; underlinePosition keeps the platform's sign (negative below the baseline).
struct FontMetrics {
    double leading = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
    double xHeight = 0.0;
    double capHeight = 0.0;
    double underlineThickness = 0.0;
    double underlinePosition = 0.0;
    double lineHeight = 0.0; ///< leading + ascent + descent
};

/// A glyph's bounding box and advance at one size.
struct GlyphMetrics {
    PWBounds bounds;
    PWPosition advance;
};

/// A platform glyph number.
using Glyph = uint32_t;

/// The engine's view of one typeface. Unit-neutral: every size-dependent answer is the
/// reference-size value scaled by size / reference size, so millimetre sizes give
/// millimetre answers. Fonts are made and owned by the font manager and never change.
class Font_IF {
public:
    virtual ~Font_IF() = default;

    /// The platform font object, owned by the font; null for a font without one (metrics only).
    virtual const PlatformFontObject* getPlatformFont() const = 0;
    virtual const FontNames& getNames() const = 0;
    /// Throws Q7NotImplementedError.
    virtual double getWeight() const = 0;
    virtual bool isBold() const = 0;
    virtual bool isItalic() const = 0;
    virtual bool isFixedPitch() const = 0;
    virtual bool isSerif() const = 0;
    /// The font name of the bold (true) or non-bold (false) variant; the font's own name
    /// when the family has no such variant.
    virtual std::string getBoldVariantName(bool bold) const = 0;
    /// As getBoldVariantName for italic and upright.
    virtual std::string getItalicVariantName(bool italic) const = 0;
    virtual FontMetrics getMetrics(const double& size) const = 0;
    /// The glyph for one UTF-16 code unit; 0 when the font has none.
    virtual uint16_t getGlyph(const char16_t& codeUnit) const = 0;
    /// size.width scales x values, size.height y values.
    virtual PWPosition getAdvance(const Glyph& glyph, const PWExtents& size) const = 0;
    virtual PWBounds getGlyphBounds(const Glyph& glyph, const PWExtents& size) const = 0;
    virtual GlyphMetrics getGlyphMetrics(const Glyph& glyph, const PWExtents& size) const = 0;
    /// Always (0, 0): no pair kerning is applied.
    virtual PWPosition getKerning(const Glyph& first, const Glyph& second, const PWExtents& size) const = 0;
    /// Appends the glyph's closed contours to `out` (y up from the baseline) and scales every
    /// contour of `out` by size; bounds and lengths are left for the caller to update.
    virtual void getGlyphContour(const Glyph& glyph, const PWExtents& size, PWPathDef& out) const = 0;

protected:
    Font_IF() = default;
    Font_IF(const Font_IF&) = default;
    Font_IF& operator=(const Font_IF&) = default;
};

/// Points to millimetres.
inline constexpr double kMillimetresPerPoint = 0.35277777777777775;

} // namespace Q7_NS

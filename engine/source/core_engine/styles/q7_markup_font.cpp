/*
 * Turns a font, a size in millimetres and typographic markup into the metrics used for layout, and
 * stores the markup in an archive. Font, size and markup are inputs from which
 * updateDerivedMetrics computes the rest. Only the constructor calls it here, so after a later
 * change to an input the caller must call it before using the metrics or the glyph queries. A font
 * that is not installed is laid out in the default font, while its own name still counts in
 * comparing and writing.
 */
#include "core_engine/styles/q7_markup_font.h"

#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/styles/q7_style_values.h"

#include <tuple>

namespace Q7_NS {

namespace {

// Scaling of sub- and superscript text and of the baseline shift, as fixed constants.
constexpr double kScriptScale = 0.58;
constexpr double kSubscriptShift = 0.333;
constexpr double kSuperscriptShift = 0.666;
constexpr double kAutoLineHeightFactor = 1.2;

Font_IF* orDefault(Font_IF* font)
{
    return font ? font : FontManagerImpl::instance().getDefaultFont();
}

// Both comparisons use this list, so a field left out would be ignored by equality and ordering
// alike. The tuple holds references and must not outlive f.
auto markupFields(const MarkupFont& f)
{
    return std::tie(f.base_size, f.width_stretch, f.height_stretch, f.sub_super_script, f.flip, f.mirror,
                    f.skew, f.skew_angle);
}

} // namespace

MarkupFont::MarkupFont(Font_IF* font, double size)
    : font(orDefault(font))
    , base_size(size)
    , stretchedSize(0.0, 0.0)
    , effectiveSize(size, size)
{
    updateDerivedMetrics();
}

void MarkupFont::updateDerivedMetrics()
{
    const bool script = sub_super_script != None;
    stretchedSize = PWExtents(base_size * width_stretch, base_size * height_stretch);
    // With base size 10, stretches 1 and 1.5 and a subscript, the stretched size is 10 x 15 and
    // the effective size 5.8 x 8.7.
    effectiveSize = script ? stretchedSize * kScriptScale : stretchedSize;

    baseMetrics = font->getMetrics(base_size);
    stretchedMetrics = font->getMetrics(stretchedSize.height);
    effectiveMetrics = font->getMetrics(effectiveSize.height);

    const double a = effectiveMetrics.ascent;
    const double d = effectiveMetrics.descent;
    // A shift moves extent between ascent and descent, keeping their sum until the clamps below.
    // As a subscript, ascent 8 and descent 2 give a shift of -2.664, ascent 5.336 and descent
    // 4.664.
    switch (sub_super_script) {
    case Subscript:
        baselineShift = -kSubscriptShift * a;
        effectiveAscent = a - kSubscriptShift * a;
        effectiveDescent = d + kSubscriptShift * a;
        break;
    case Superscript:
        baselineShift = kSuperscriptShift * a;
        effectiveAscent = a + kSuperscriptShift * a;
        effectiveDescent = d - kSuperscriptShift * a;
        break;
    default:
        // Stored values other than the two scripts are laid out as plain text.
        baselineShift = 0.0;
        effectiveAscent = a;
        effectiveDescent = d;
        break;
    }
    if (effectiveAscent < 0.0)
        effectiveAscent = 0.0;
    // A superscript can rise clear of the baseline: ascent 8 and descent 2 give 2 - 5.328 =
    // -3.328, which becomes 0.
    if (effectiveDescent < 0.0)
        effectiveDescent = 0.0;

    // Taken from the base metrics, so neither stretch alters the underline; only a script thins
    // it.
    halfUnderlineThickness = 0.5 * baseMetrics.underlineThickness * (script ? kScriptScale : 1.0);
}

double MarkupFont::getAutoLineHeight() const
{
    // Script scaling takes no part, so a subscript keeps the height of plain text: 10 mm stretched
    // by 1.5 gives 18 mm.
    return base_size * kAutoLineHeightFactor * height_stretch;
}

PWPosition MarkupFont::getGlyphAdvance(const Glyph& glyph) const
{
    return font->getAdvance(glyph, effectiveSize);
}

PWBounds MarkupFont::getGlyphBounds(const Glyph& glyph) const
{
    return font->getGlyphBounds(glyph, effectiveSize);
}

PWPosition MarkupFont::getKerning(const Glyph& glyph, const Glyph& following) const
{
    return font->getKerning(glyph, following, effectiveSize);
}

void MarkupFont::setFont(Font_IF* newFont)
{
    if (!newFont)
        return;
    font = newFont;
    // A remembered name would otherwise still win in getFontName and be written instead of the new
    // font's.
    requestedFontName.clear();
}

void MarkupFont::setFontByName(const std::string& name)
{
    FontManagerImpl& fonts = FontManagerImpl::instance();
    if (Font_IF* found = fonts.getFontByName(name)) {
        setFont(found);
        return;
    }
    font = fonts.getDefaultFont();
    // A name that is the substitute's own needs no remembering.
    requestedFontName = name == font->getNames().fontName ? std::string() : name;
}

const std::string& MarkupFont::getFontName() const
{
    return requestedFontName.empty() ? font->getNames().fontName : requestedFontName;
}

void MarkupFont::readAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        const std::string& name = attribute.first;
        const std::string& value = attribute.second;
        if (name == "base_size")
            base_size = readStoredSize(value);
        else if (name == "width_stretch")
            width_stretch = readStoredSize(value);
        else if (name == "height_stretch")
            height_stretch = readStoredSize(value);
        else if (name == "skew_angle")
            skew_angle = readStoredReal(value);
        else if (name == "sub_super_script")
            sub_super_script = value == "none" ? None : value == "sub_script" ? Subscript : Superscript;
        else if (name == "flip")
            flip = readStyleFlag(value);
        else if (name == "mirror")
            mirror = readStyleFlag(value);
        else if (name == "skew")
            skew = readStyleFlag(value);
    }
}

void MarkupFont::persist(Archiver_IF& archiver) const
{
    AttributeList attributes = {
        makeDoubleAttribute("base_size", base_size),
        makeDoubleAttribute("width_stretch", width_stretch),
        makeDoubleAttribute("height_stretch", height_stretch),
        {"sub_super_script", sub_super_script == None ? "none" : sub_super_script == Subscript ? "sub_script"
                                                                                                : "super_script"},
        {"flip", styleFlagText(flip)},
        {"mirror", styleFlagText(mirror)},
        {"skew", styleFlagText(skew)},
    };
    // Without skew the angle is left out, and readAttributes then keeps whatever angle the object
    // already holds.
    if (skew)
        attributes.push_back(makeDoubleAttribute("skew_angle", skew_angle));
    archiver.openElement("MarkupFont", attributes);
    archiver.writeTextElement("FontName", getFontName());
    archiver.closeElement("MarkupFont");
}

bool operator==(const MarkupFont& a, const MarkupFont& b)
{
    // Two missing fonts can share the default font's pointer; comparing the names keeps them
    // apart, so each is written under its own.
    return a.font == b.font && a.requestedFontName == b.requestedFontName && markupFields(a) == markupFields(b);
}

bool operator<(const MarkupFont& a, const MarkupFont& b)
{
    // std::less orders even pointers to unrelated objects, which the plain operator does not
    // promise. The order follows addresses, so it may differ between runs.
    if (a.font != b.font)
        return std::less<const Font_IF*>()(a.font, b.font);
    if (a.requestedFontName != b.requestedFontName)
        return a.requestedFontName < b.requestedFontName;
    return markupFields(a) < markupFields(b);
}

} // namespace Q7_NS

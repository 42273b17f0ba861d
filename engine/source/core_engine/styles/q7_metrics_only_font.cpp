#include "core_engine/styles/q7_metrics_only_font.h"

#include "core_engine/foundation/q7_exception.h"

namespace Q7_NS {

namespace {

// Glyph boxes stand on the baseline and reach the cap height.
constexpr FontProportions kMetricsOnlyProportions{
    .leading = 0.0,
    .ascent = MetricsOnlyFont::kAscent,
    .descent = MetricsOnlyFont::kDescent,
    .xHeight = 0.5,
    .capHeight = 0.7,
    .underlineThickness = 0.05,
    .underlinePosition = -0.1,
    .advance = MetricsOnlyFont::kAdvance,
    .glyphBottom = 0.0,
    .glyphTop = 0.7,
};

} // namespace

MetricsOnlyFont::MetricsOnlyFont()
    : ProportionalFont(kMetricsOnlyProportions), m_names{"sans-serif", "sans-serif", "Sans Serif"}
{
}

double MetricsOnlyFont::getWeight() const
{
    throw Q7NotImplementedError("MetricsOnlyFont", "getWeight()", "not implemented yet");
}

// The flag is ignored: the font is its own bold variant, as it is its own italic one below.
std::string MetricsOnlyFont::getBoldVariantName(bool) const
{
    return m_names.fontName;
}

std::string MetricsOnlyFont::getItalicVariantName(bool) const
{
    return m_names.fontName;
}

} // namespace Q7_NS

#include "core_engine/styles/q7_metrics_only_font.h"

#include "core_engine/foundation/q7_exception.h"

namespace Q7_NS {

MetricsOnlyFont::MetricsOnlyFont()
    : m_names{"sans-serif", "sans-serif", "Sans Serif"}
{
}

double MetricsOnlyFont::getWeight() const
{
    throw Q7NotImplementedError("MetricsOnlyFont", "getWeight()", "not implemented yet");
}

std::string MetricsOnlyFont::getBoldVariantName(bool) const
{
    return m_names.fontName;
}

std::string MetricsOnlyFont::getItalicVariantName(bool) const
{
    return m_names.fontName;
}

FontMetrics MetricsOnlyFont::getMetrics(const double& size) const
{
    FontMetrics metrics;
    metrics.leading = 0.0;
    metrics.ascent = kAscent * size;
    metrics.descent = kDescent * size;
    metrics.xHeight = 0.5 * size;
    metrics.capHeight = 0.7 * size;
    metrics.underlineThickness = 0.05 * size;
    metrics.underlinePosition = -0.1 * size;
    metrics.lineHeight = metrics.leading + metrics.ascent + metrics.descent;
    return metrics;
}

PWPosition MetricsOnlyFont::getAdvance(const Glyph&, const PWExtents& size) const
{
    return PWPosition(kAdvance * size.width, 0.0);
}

PWBounds MetricsOnlyFont::getGlyphBounds(const Glyph&, const PWExtents& size) const
{
    return PWBounds(PWPosition(0.0, 0.0), PWPosition(kAdvance * size.width, 0.7 * size.height));
}

GlyphMetrics MetricsOnlyFont::getGlyphMetrics(const Glyph& glyph, const PWExtents& size) const
{
    return GlyphMetrics{getGlyphBounds(glyph, size), getAdvance(glyph, size)};
}

PWPosition MetricsOnlyFont::getKerning(const Glyph&, const Glyph&, const PWExtents&) const
{
    return PWPosition(0.0, 0.0);
}

void MetricsOnlyFont::getGlyphContour(const Glyph&, const PWExtents&, PWPathDef&) const
{
}

} // namespace Q7_NS

/*
 * Derives all metrics by multiplying stored proportions by the requested size, whichever glyph is
 * asked for. Horizontal measures follow the width and vertical ones the height, so a stretched
 * size stretches each axis separately.
 */
#include "core_engine/styles/q7_proportional_font.h"

namespace Q7_NS {

FontMetrics ProportionalFont::getMetrics(const double& size) const
{
    const FontProportions& p = m_proportions;
    FontMetrics metrics;
    metrics.leading = p.leading * size;
    metrics.ascent = p.ascent * size;
    metrics.descent = p.descent * size;
    metrics.xHeight = p.xHeight * size;
    metrics.capHeight = p.capHeight * size;
    metrics.underlineThickness = p.underlineThickness * size;
    metrics.underlinePosition = p.underlinePosition * size;
    // Summed from the scaled values, so it must follow them: at size 10, proportions 0, 0.8 and
    // 0.2 give 10.
    metrics.lineHeight = metrics.leading + metrics.ascent + metrics.descent;
    return metrics;
}

PWPosition ProportionalFont::getAdvance(const Glyph&, const PWExtents& size) const
{
    return PWPosition(m_proportions.advance * size.width, 0.0);
}

PWBounds ProportionalFont::getGlyphBounds(const Glyph&, const PWExtents& size) const
{
    // The box is as wide as the advance. Size 10 x 20 with advance 0.5, bottom 0 and top 0.7 spans
    // (0, 0) to (5, 14).
    return PWBounds(PWPosition(0.0, m_proportions.glyphBottom * size.height),
                    PWPosition(m_proportions.advance * size.width, m_proportions.glyphTop * size.height));
}

GlyphMetrics ProportionalFont::getGlyphMetrics(const Glyph& glyph, const PWExtents& size) const
{
    return GlyphMetrics{getGlyphBounds(glyph, size), getAdvance(glyph, size)};
}

PWPosition ProportionalFont::getKerning(const Glyph&, const Glyph&, const PWExtents&) const
{
    return PWPosition(0.0, 0.0);
}

void ProportionalFont::getGlyphContour(const Glyph&, const PWExtents&, PWPathDef&) const
{
}

} // namespace Q7_NS

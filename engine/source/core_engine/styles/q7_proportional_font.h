#pragma once

#include "core_engine/styles/q7_font_if.h"

namespace Q7_NS {

/// The metrics of a ProportionalFont, each a fraction of the font size.
struct FontProportions {
    double leading = 0.0;
    double ascent = 0.0;
    double descent = 0.0;            ///< positive below the baseline
    double xHeight = 0.0;
    double capHeight = 0.0;
    double underlineThickness = 0.0;
    double underlinePosition = 0.0;  ///< negative below the baseline
    double advance = 0.0;            ///< every glyph's horizontal advance
    double glyphBottom = 0.0;        ///< every glyph's box, from the baseline up
    double glyphTop = 0.0;
};

/// A font whose every metric is a fixed fraction of the size, with no outlines and no
/// platform font: text set in it measures and lays out exactly and draws nothing. Every code
/// unit but 0 is its own glyph; no pair is kerned. Subclasses give the names and the styles.
class ProportionalFont : public Font_IF {
public:
    const PlatformFontObject* getPlatformFont() const override { return nullptr; }
    FontMetrics getMetrics(const double& size) const override;
    uint16_t getGlyph(const char16_t& codeUnit) const override { return static_cast<uint16_t>(codeUnit); }
    PWPosition getAdvance(const Glyph& glyph, const PWExtents& size) const override;
    PWBounds getGlyphBounds(const Glyph& glyph, const PWExtents& size) const override;
    GlyphMetrics getGlyphMetrics(const Glyph& glyph, const PWExtents& size) const override;
    PWPosition getKerning(const Glyph& first, const Glyph& second, const PWExtents& size) const override;
    /// Appends nothing: the font has no outlines.
    void getGlyphContour(const Glyph& glyph, const PWExtents& size, PWPathDef& out) const override;

    const FontProportions& proportions() const { return m_proportions; }

protected:
    explicit ProportionalFont(const FontProportions& proportions) : m_proportions(proportions) {}

private:
    FontProportions m_proportions;
};

} // namespace Q7_NS

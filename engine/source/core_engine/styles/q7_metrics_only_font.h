#pragma once

#include "core_engine/styles/q7_font_if.h"

namespace Q7_NS {

/// A font with plain proportional metrics and no outlines, for when no installed font can
/// be used: text still measures and lays out, it just draws nothing.
class MetricsOnlyFont : public Font_IF {
public:
    /// Fractions of the size.
    static constexpr double kAscent = 0.8;
    static constexpr double kDescent = 0.2;
    static constexpr double kAdvance = 0.5;

    MetricsOnlyFont();

    const void* getPlatformFont() const override { return nullptr; }
    const FontNames& getNames() const override { return m_names; }
    double getWeight() const override;
    bool isBold() const override { return false; }
    bool isItalic() const override { return false; }
    bool isFixedPitch() const override { return true; }
    bool isSerif() const override { return false; }
    std::string getBoldVariantName(bool bold) const override;
    std::string getItalicVariantName(bool italic) const override;
    FontMetrics getMetrics(const double& size) const override;
    /// Every code unit but 0 has a glyph of its own number.
    uint16_t getGlyph(const char16_t& codeUnit) const override { return static_cast<uint16_t>(codeUnit); }
    PWPosition getAdvance(const Glyph& glyph, const PWExtents& size) const override;
    PWBounds getGlyphBounds(const Glyph& glyph, const PWExtents& size) const override;
    GlyphMetrics getGlyphMetrics(const Glyph& glyph, const PWExtents& size) const override;
    PWPosition getKerning(const Glyph& first, const Glyph& second, const PWExtents& size) const override;
    /// Appends nothing: the font has no outlines.
    void getGlyphContour(const Glyph& glyph, const PWExtents& size, PWPathDef& out) const override;

private:
    FontNames m_names;
};

} // namespace Q7_NS

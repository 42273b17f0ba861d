#pragma once

#include "core_engine/styles/q7_font_if.h"
#include "integration/fonts/q7_font_catalogue.h"
#include "integration/fonts/q7_font_face.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// Font_IF over one installed face. Names and the bold, italic and fixed-pitch flags come
/// from fontconfig at construction; the font file is opened on the first question that
/// needs it. Answers are the face's values at the font's point size (12, the reference,
/// unless made otherwise) scaled by the requested size over 12, so millimetre sizes give
/// millimetres.
class PlatformFont : public Font_IF {
public:
    /// The face of the catalogue at the reference size; the descriptor must belong to the
    /// catalogue, which the font keeps alive for its variant look-ups.
    PlatformFont(std::shared_ptr<const FontCatalogue> catalogue, const FontDescriptor& descriptor);
    /// The same face at another point size (the user font at its default size).
    PlatformFont(std::shared_ptr<const FontCatalogue> catalogue, const FontDescriptor& descriptor,
                 double pointSize);
    ~PlatformFont() override;

    /// The FontFace (its FreeType face opens on demand).
    const PlatformFontObject* getPlatformFont() const override;
    const FontNames& getNames() const override;
    double getWeight() const override;
    bool isBold() const override;
    bool isItalic() const override;
    bool isFixedPitch() const override;
    /// From the OS/2 family class: old-style, transitional, modern, Clarendon, slab and
    /// freeform serifs. Opens the face on first call.
    bool isSerif() const override;
    std::string getBoldVariantName(bool bold) const override;
    std::string getItalicVariantName(bool italic) const override;
    FontMetrics getMetrics(const double& size) const override;
    uint16_t getGlyph(const char16_t& codeUnit) const override;
    PWPosition getAdvance(const Glyph& glyph, const PWExtents& size) const override;
    PWBounds getGlyphBounds(const Glyph& glyph, const PWExtents& size) const override;
    GlyphMetrics getGlyphMetrics(const Glyph& glyph, const PWExtents& size) const override;
    PWPosition getKerning(const Glyph& first, const Glyph& second, const PWExtents& size) const override;
    void getGlyphContour(const Glyph& glyph, const PWExtents& size, PWPathDef& out) const override;

    const FontFace& face() const { return m_face; }
    double pointSize() const { return m_pointSize; }

private:
    /// Font units to points of this font.
    double pointsPerUnit() const;

    std::shared_ptr<const FontCatalogue> m_catalogue;
    FontFace m_face;
    double m_pointSize;
    FontNames m_names;
};

} // namespace Q7_NS

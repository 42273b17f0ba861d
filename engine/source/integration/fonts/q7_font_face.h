#pragma once

#include "core_engine/styles/q7_font_if.h"
#include "integration/fonts/q7_font_catalogue.h"
#include "integration/fonts/q7_glyph_outline.h"
#include "integration/q7_platform_handles.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace Q7_NS {

/// A face's vertical metrics in font units, as its own tables give them.
struct FaceMetrics {
    /// The proportions of a face that could not be read, on an em of 1000 units.
    static FaceMetrics fallback();

    double unitsPerEm = 1000;
    double leading = 0;             ///< line gap
    double ascender = 0;
    double descender = 0;           ///< negative below the baseline
    double xHeight = 0;
    double capHeight = 0;
    double underlineThickness = 0;
    double underlinePosition = 0;   ///< negative below the baseline
    int familyClass = 0;            ///< the class byte of the OS/2 family class, 0 when unknown
};

/// A glyph's bounding box in font units.
struct GlyphBox {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

/// One installed face, opened with FreeType only when first asked for something that needs
/// the font file, so that listing many fonts costs no file reads. Thread-safe: every query
/// holds the face's lock, as a FreeType face serves one thread at a time.
/// A face whose file cannot be read answers with metrics-only fallbacks (plain proportions
/// of the em, half an em for every advance, glyph 0 for every character, no outlines), so
/// text set in it still measures. It is the platform font object that PlatformFont hands out.
class FontFace : public PlatformFontObject {
public:
    explicit FontFace(FontDescriptor descriptor);
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontDescriptor& descriptor() const { return m_descriptor; }

    /// Whether the face file has been opened (tests of the lazy opening).
    bool isOpen() const;
    /// Opens the face now; false when FreeType cannot read it.
    bool ensureOpen() const;

    FaceMetrics metrics() const;
    /// The glyph of a character, 0 when the face has none.
    uint32_t glyphIndex(uint32_t codepoint) const;
    /// The advance in font units (x, y); (0, 0) for a glyph the face lacks, half an em when
    /// the face cannot be read.
    PWPosition advance(uint32_t glyph) const;
    /// The exact bounds of the glyph's outline; empty for a blank or missing glyph.
    std::optional<GlyphBox> bounds(uint32_t glyph) const;
    /// The glyph's outline in font units.
    GlyphOutline outline(uint32_t glyph) const;

    /// The open FreeType face for callers that draw with it, or null. face() takes lock()
    /// itself, so call it first, then hold lock() while using the face.
    FT_Face face() const;
    std::mutex& lock() const { return m_lock; }

private:
    FT_Face openedFace() const;   // with m_lock held
    bool loadUnscaled(FT_Face face, uint32_t glyph) const;
    FaceMetrics readMetrics(FT_Face face) const;
    double letterTop(FT_Face face, char letter) const;

    FontDescriptor m_descriptor;
    mutable std::mutex m_lock;
    mutable FTFacePtr m_face;
    mutable bool m_triedOpen = false;
    mutable std::optional<FaceMetrics> m_metrics;
};

} // namespace Q7_NS

#pragma once

#include "core_engine/styles/q7_font_if.h"
#include "core_engine/text/q7_break_kind.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Q7_NS {

/// One glyph of a word as a font at a size shapes it: the Latin generator's record of a
/// character, with its kerning towards the next glyph of the word.
struct ShapedGlyph {
    Glyph glyph;
    /// Kept by the glyph cache, which outlives the word.
    const GlyphMetrics* metrics;
    PWPosition kerning;
};

/// A place inside a word where the line-breaking pair rules break the word standing alone:
/// before its character `at`.
struct BreakInWord {
    uint32_t at;
    BreakSpec opportunity;
};

/// A word as a font at a size shaped it: a glyph and the line-break classes (as the table has
/// them and as the pair rules read them) of each of its characters, and the places where the
/// pair rules break it. Those places are where they break the word among any characters when
/// breaksHold: no rule then looks past the word's first character to the ones before it.
struct ShapedWord {
    const ShapedGlyph* glyphs = nullptr;
    const int8_t* rawClasses = nullptr;
    const int8_t* pairClasses = nullptr;
    const BreakInWord* breaks = nullptr;
    uint32_t breakCount = 0;
    bool breaksHold = false;
};

/// Remembers what fonts answered about glyph numbers, advances and bounds, so that each is
/// asked of a font once rather than once per glyph. Fonts are told apart by address: a cache
/// is kept no longer than the fonts it has seen, which forPass sees to for the passes.
class GlyphMetricsCache {
public:
    /// What one font at one size answered; a run of text asks it directly.
    class SizedFont {
    public:
        SizedFont(const Font_IF& font, const PWExtents& size, std::vector<int32_t>& glyphs);
        ~SizedFont();
        SizedFont(const SizedFont&) = delete;
        SizedFont& operator=(const SizedFont&) = delete;

        const Font_IF& font() const { return *m_font; }
        const PWExtents& size() const { return m_size; }
        /// The font's glyph for a code point; code points beyond the 16-bit range have none (0).
        Glyph glyphFor(uint32_t codePoint)
        {
            if (codePoint < m_glyphs->size() && (*m_glyphs)[codePoint] >= 0)
                return static_cast<Glyph>((*m_glyphs)[codePoint]);
            return askGlyph(codePoint);
        }
        /// The glyph's advance and bounds; the reference stays valid as long as the cache.
        const GlyphMetrics& metrics(Glyph glyph)
        {
            const std::size_t page = glyph / kPageSize;
            if (page < m_pages.size() && m_pages[page] && m_pages[page]->known[glyph % kPageSize])
                return m_pages[page]->metrics[glyph % kPageSize];
            return askMetrics(glyph);
        }
        /// The word of these code points, one glyph per code point, shaped the first time the
        /// word is met and kept with the font's other answers, for every pass after. Valid
        /// until the next word is asked for.
        ShapedWord word(const uint32_t* codePoints, std::size_t count);

    private:
        struct Words;

        static constexpr std::size_t kPageSize = 256;
        struct Page {
            std::array<GlyphMetrics, kPageSize> metrics;
            std::array<bool, kPageSize> known{};
        };

        Glyph askGlyph(uint32_t codePoint);
        const GlyphMetrics& askMetrics(Glyph glyph);

        const Font_IF* m_font;
        PWExtents m_size;
        std::vector<int32_t>* m_glyphs; ///< shared by every size of the font
        std::vector<std::unique_ptr<Page>> m_pages;
        std::unique_ptr<Words> m_words;
    };

    /// The cache the layout passes of this thread share, so that a pass starts with what the
    /// passes before it learnt. A new one stands in once the font manager has loaded its
    /// fonts again (a font of the new load may take a freed font's address) or once the
    /// cache has seen many sizes; a pass still holding the old one keeps it alive.
    static std::shared_ptr<GlyphMetricsCache> forPass();

    GlyphMetricsCache();
    ~GlyphMetricsCache();
    GlyphMetricsCache(const GlyphMetricsCache&) = delete;
    GlyphMetricsCache& operator=(const GlyphMetricsCache&) = delete;

    /// The answers of a font at a size; the reference stays valid as long as the cache.
    SizedFont& sizedFont(const Font_IF& font, const PWExtents& size);
    Glyph glyphFor(const Font_IF& font, uint32_t codePoint);
    const GlyphMetrics& metrics(const Font_IF& font, Glyph glyph, const PWExtents& size);

private:
    struct GlyphTable {
        const Font_IF* font;
        std::vector<int32_t> glyphs; ///< by code point, -1 until asked
    };

    std::vector<int32_t>& glyphTableOf(const Font_IF& font);

    std::vector<std::unique_ptr<GlyphTable>> m_glyphTables;
    std::vector<std::unique_ptr<SizedFont>> m_sizedFonts;
    SizedFont* m_lastSizedFont = nullptr;
};

} // namespace Q7_NS

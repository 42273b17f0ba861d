#pragma once

#include "core_engine/styles/q7_font_if.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Q7_NS {

/// Remembers what fonts answered about glyph numbers, advances and bounds during one layout
/// pass, so that each is asked of a font once per pass rather than once per glyph. Fonts are
/// told apart by address: keep a cache no longer than the fonts it has seen (one reflow).
class GlyphMetricsCache {
public:
    GlyphMetricsCache();
    ~GlyphMetricsCache();
    GlyphMetricsCache(const GlyphMetricsCache&) = delete;
    GlyphMetricsCache& operator=(const GlyphMetricsCache&) = delete;

    /// The font's glyph for a code point; code points beyond the 16-bit range have none (0).
    Glyph glyphFor(const Font_IF& font, uint32_t codePoint);
    /// The glyph's advance and bounds at a size; the reference stays valid until the next call.
    const GlyphMetrics& metrics(const Font_IF& font, Glyph glyph, const PWExtents& size);

private:
    struct GlyphTable;
    struct SizedMetrics;

    GlyphTable& glyphTableOf(const Font_IF& font);
    SizedMetrics& sizedMetricsOf(const Font_IF& font, const PWExtents& size);

    std::vector<std::unique_ptr<GlyphTable>> m_glyphTables;
    std::vector<std::unique_ptr<SizedMetrics>> m_sizedMetrics;
    GlyphTable* m_lastGlyphTable = nullptr;
    SizedMetrics* m_lastSizedMetrics = nullptr;
};

} // namespace Q7_NS

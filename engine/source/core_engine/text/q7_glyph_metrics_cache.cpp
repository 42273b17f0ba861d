#include "core_engine/text/q7_glyph_metrics_cache.h"

namespace Q7_NS {
namespace {

constexpr int32_t kUnknownGlyph = -1;

} // namespace

struct GlyphMetricsCache::GlyphTable {
    const Font_IF* font;
    std::vector<int32_t> glyphs; ///< by code point, kUnknownGlyph until asked
};

struct GlyphMetricsCache::SizedMetrics {
    const Font_IF* font;
    PWExtents size;
    std::vector<GlyphMetrics> metrics; ///< by glyph
    std::vector<bool> known;
};

GlyphMetricsCache::GlyphMetricsCache() = default;
GlyphMetricsCache::~GlyphMetricsCache() = default;

GlyphMetricsCache::GlyphTable& GlyphMetricsCache::glyphTableOf(const Font_IF& font)
{
    if (m_lastGlyphTable && m_lastGlyphTable->font == &font)
        return *m_lastGlyphTable;
    for (const std::unique_ptr<GlyphTable>& table : m_glyphTables) {
        if (table->font == &font)
            return *(m_lastGlyphTable = table.get());
    }
    m_glyphTables.push_back(std::make_unique<GlyphTable>(GlyphTable{&font, {}}));
    return *(m_lastGlyphTable = m_glyphTables.back().get());
}

GlyphMetricsCache::SizedMetrics& GlyphMetricsCache::sizedMetricsOf(const Font_IF& font, const PWExtents& size)
{
    const auto matches = [&](const SizedMetrics& entry) {
        return entry.font == &font && entry.size.width == size.width && entry.size.height == size.height;
    };
    if (m_lastSizedMetrics && matches(*m_lastSizedMetrics))
        return *m_lastSizedMetrics;
    for (const std::unique_ptr<SizedMetrics>& entry : m_sizedMetrics) {
        if (matches(*entry))
            return *(m_lastSizedMetrics = entry.get());
    }
    m_sizedMetrics.push_back(std::make_unique<SizedMetrics>(SizedMetrics{&font, size, {}, {}}));
    return *(m_lastSizedMetrics = m_sizedMetrics.back().get());
}

Glyph GlyphMetricsCache::glyphFor(const Font_IF& font, uint32_t codePoint)
{
    if (codePoint > 0xFFFF)
        return 0;
    GlyphTable& table = glyphTableOf(font);
    if (codePoint >= table.glyphs.size())
        table.glyphs.resize(codePoint + 1, kUnknownGlyph);
    int32_t& glyph = table.glyphs[codePoint];
    if (glyph == kUnknownGlyph)
        glyph = font.getGlyph(static_cast<char16_t>(codePoint));
    return static_cast<Glyph>(glyph);
}

const GlyphMetrics& GlyphMetricsCache::metrics(const Font_IF& font, Glyph glyph, const PWExtents& size)
{
    SizedMetrics& entry = sizedMetricsOf(font, size);
    if (glyph >= entry.metrics.size()) {
        entry.metrics.resize(glyph + 1);
        entry.known.resize(glyph + 1, false);
    }
    if (!entry.known[glyph]) {
        entry.metrics[glyph] = GlyphMetrics{font.getGlyphBounds(glyph, size), font.getAdvance(glyph, size)};
        entry.known[glyph] = true;
    }
    return entry.metrics[glyph];
}

} // namespace Q7_NS

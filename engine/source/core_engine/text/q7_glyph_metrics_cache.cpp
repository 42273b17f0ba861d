#include "core_engine/text/q7_glyph_metrics_cache.h"

#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_break_opportunities.h"
#include "core_engine/text/q7_text_character_classes.h"

#include <algorithm>
#include <cstdint>

namespace Q7_NS {
namespace {

constexpr int32_t kUnknownGlyph = -1;
constexpr uint32_t kLastCodeUnit = 0xFFFF;
// Each size of a font keeps its own pages and is looked for along a list: a cache that has
// met this many (a size dragged through its values) is dropped rather than kept growing.
constexpr std::size_t kMaximumSizedFonts = 256;
/// The most glyphs of shaped words one font at one size keeps.
constexpr std::size_t kMaximumWordGlyphs = std::size_t(1) << 20;

} // namespace

/// The words a font at a size shaped: their code points, glyphs and classes side by side in
/// lists of one entry per character, and the breaks inside them, found through a hash of the
/// code points (words of one hash chained).
struct GlyphMetricsCache::SizedFont::Words {
    struct Entry {
        /// Where the word's characters start in text, glyphs and the classes.
        uint32_t text;
        uint32_t count;
        uint32_t breaks;
        uint32_t breakCount;
        uint32_t next;
        bool breaksHold;
    };
    static constexpr uint32_t kNone = UINT32_MAX;
    /// A place of the index: a hash and the last word added of those that have it.
    struct Slot {
        uint64_t hash = 0;
        uint32_t entry = kNone;
    };
    /// Open addressing over a power of two of places, at most half of them taken: every word
    /// of every pass is looked for here, and a probe is a mask and a compare where a
    /// node-based map divides and follows a pointer.
    std::vector<Slot> index = std::vector<Slot>(kFirstSlots);
    std::size_t taken = 0;
    static constexpr std::size_t kFirstSlots = 1024;
    std::vector<Entry> entries;
    std::vector<uint32_t> text;
    std::vector<ShapedGlyph> glyphs;
    std::vector<int8_t> rawClasses;
    std::vector<int8_t> pairClasses;
    std::vector<BreakInWord> breaks;

    ShapedWord at(const Entry& entry) const
    {
        return ShapedWord{&glyphs[entry.text], &rawClasses[entry.text], &pairClasses[entry.text],
                          breaks.data() + entry.breaks, entry.breakCount, entry.breaksHold};
    }
    /// Appends the classes of the word's characters and the breaks inside it.
    void addBreaks(const uint32_t* codePoints, std::size_t count, Entry& entry);
    /// The place of the hash: the one that has it, or the empty one where it would go.
    Slot& slotOf(uint64_t hash)
    {
        const std::size_t mask = index.size() - 1;
        for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
            Slot& slot = index[at];
            if (slot.entry == kNone || slot.hash == hash)
                return slot;
        }
    }
    /// Makes the hash's place the word's, growing the index first when half of it is taken.
    void place(uint64_t hash, uint32_t entry)
    {
        if (2 * (taken + 1) > index.size()) {
            std::vector<Slot> old(2 * index.size());
            old.swap(index);
            for (const Slot& slot : old)
                if (slot.entry != kNone)
                    slotOf(slot.hash) = slot;
        }
        Slot& slot = slotOf(hash);
        taken += slot.entry == kNone ? 1 : 0;
        slot = Slot{hash, entry};
    }
};

void GlyphMetricsCache::SizedFont::Words::addBreaks(const uint32_t* codePoints, std::size_t count, Entry& entry)
{
    using namespace LineBreak;
    bool holds = true;
    for (std::size_t i = 0; i < count; ++i) {
        const LineBreakClass raw = TextCharacterClasses::rawLineBreakClass(codePoints[i]);
        const LineBreakClass pair = TextCharacterClasses::pairClassOf(raw);
        rawClasses.push_back(static_cast<int8_t>(raw));
        pairClasses.push_back(static_cast<int8_t>(pair));
        // A combining mark first takes its class from the character before the word, and a
        // blank makes the rules look back over the blanks before it.
        holds = holds && !(i == 0 && raw == CM) && pair != SP && raw != SP;
    }
    entry.breaks = static_cast<uint32_t>(breaks.size());
    const int8_t* const raws = rawClasses.data() + entry.text;
    const int8_t* const pairs = pairClasses.data() + entry.text;
    std::size_t searchStart = 0;
    for (std::size_t n = 1; n < count; ++n) {
        const BreakSpec opportunity = lineBreakBefore(raws, pairs, codePoints, n, searchStart);
        if (opportunity.kind == kNoBreak)
            continue;
        breaks.push_back(BreakInWord{static_cast<uint32_t>(n), opportunity});
        searchStart = n;
    }
    entry.breakCount = static_cast<uint32_t>(breaks.size()) - entry.breaks;
    entry.breaksHold = holds;
}

GlyphMetricsCache::SizedFont::SizedFont(const Font_IF& font, const PWExtents& size, std::vector<int32_t>& glyphs)
    : m_font(&font)
    , m_size(size)
    , m_glyphs(&glyphs)
{
}

GlyphMetricsCache::SizedFont::~SizedFont() = default;

ShapedWord GlyphMetricsCache::SizedFont::word(const uint32_t* codePoints, std::size_t count)
{
    if (!m_words)
        m_words = std::make_unique<Words>();
    Words& words = *m_words;
    // 64-bit FNV-1a over the code points.
    uint64_t hash = 14695981039346656037ULL;
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= codePoints[i];
        hash *= 1099511628211ULL;
    }
    uint32_t chain = words.slotOf(hash).entry;
    for (uint32_t at = chain; at != Words::kNone; at = words.entries[at].next) {
        const Words::Entry& entry = words.entries[at];
        if (entry.count != count)
            continue;
        // Words are a few characters long: compared here rather than in a call.
        const uint32_t* text = words.text.data() + entry.text;
        std::size_t same = 0;
        while (same < count && text[same] == codePoints[same])
            ++same;
        if (same == count)
            return words.at(entry);
    }
    // A story of words never met again (random letters) would keep every one: past this many
    // glyphs the words are shaped afresh as they come.
    if (words.glyphs.size() + count > kMaximumWordGlyphs) {
        words = Words();
        chain = Words::kNone;
    }
    Words::Entry entry{static_cast<uint32_t>(words.text.size()), static_cast<uint32_t>(count), 0, 0, chain, false};
    words.text.insert(words.text.end(), codePoints, codePoints + count);
    // As the Latin generator shapes a run: each glyph's kerning towards the next is asked as
    // the next is met.
    for (std::size_t i = 0; i < count; ++i) {
        const Glyph glyph = glyphFor(codePoints[i]);
        if (i > 0)
            words.glyphs.back().kerning = m_font->getKerning(words.glyphs.back().glyph, glyph, m_size);
        words.glyphs.push_back(ShapedGlyph{glyph, &metrics(glyph), PWPosition()});
    }
    words.addBreaks(codePoints, count, entry);
    words.place(hash, static_cast<uint32_t>(words.entries.size()));
    words.entries.push_back(entry);
    return words.at(entry);
}

Glyph GlyphMetricsCache::SizedFont::askGlyph(uint32_t codePoint)
{
    if (codePoint > kLastCodeUnit)
        return 0;
    if (codePoint >= m_glyphs->size())
        m_glyphs->resize(std::max<std::size_t>(codePoint + 1, 2 * m_glyphs->size()), kUnknownGlyph);
    int32_t& glyph = (*m_glyphs)[codePoint];
    glyph = m_font->getGlyph(static_cast<char16_t>(codePoint));
    return static_cast<Glyph>(glyph);
}

const GlyphMetrics& GlyphMetricsCache::SizedFont::askMetrics(Glyph glyph)
{
    const std::size_t page = glyph / kPageSize;
    if (page >= m_pages.size())
        m_pages.resize(page + 1);
    if (!m_pages[page])
        m_pages[page] = std::make_unique<Page>();
    Page& entries = *m_pages[page];
    const std::size_t slot = glyph % kPageSize;
    entries.metrics[slot] = GlyphMetrics{m_font->getGlyphBounds(glyph, m_size), m_font->getAdvance(glyph, m_size)};
    entries.known[slot] = true;
    return entries.metrics[slot];
}

std::shared_ptr<GlyphMetricsCache> GlyphMetricsCache::forPass()
{
    thread_local std::shared_ptr<GlyphMetricsCache> shared;
    thread_local uint64_t sharedGeneration = 0;
    const uint64_t generation = FontManagerImpl::instance().generation();
    if (!shared || sharedGeneration != generation || shared->m_sizedFonts.size() > kMaximumSizedFonts) {
        shared = std::make_shared<GlyphMetricsCache>();
        sharedGeneration = generation;
    }
    return shared;
}

GlyphMetricsCache::GlyphMetricsCache() = default;
GlyphMetricsCache::~GlyphMetricsCache() = default;

std::vector<int32_t>& GlyphMetricsCache::glyphTableOf(const Font_IF& font)
{
    for (const std::unique_ptr<GlyphTable>& table : m_glyphTables) {
        if (table->font == &font)
            return table->glyphs;
    }
    m_glyphTables.push_back(std::make_unique<GlyphTable>(GlyphTable{&font, {}}));
    return m_glyphTables.back()->glyphs;
}

GlyphMetricsCache::SizedFont& GlyphMetricsCache::sizedFont(const Font_IF& font, const PWExtents& size)
{
    const auto matches = [&](const SizedFont& entry) {
        return &entry.font() == &font && entry.size().width == size.width && entry.size().height == size.height;
    };
    if (m_lastSizedFont && matches(*m_lastSizedFont))
        return *m_lastSizedFont;
    for (const std::unique_ptr<SizedFont>& entry : m_sizedFonts) {
        if (matches(*entry))
            return *(m_lastSizedFont = entry.get());
    }
    m_sizedFonts.push_back(std::make_unique<SizedFont>(font, size, glyphTableOf(font)));
    return *(m_lastSizedFont = m_sizedFonts.back().get());
}

Glyph GlyphMetricsCache::glyphFor(const Font_IF& font, uint32_t codePoint)
{
    // Glyph numbers do not depend on the size: the font's table serves every size.
    std::vector<int32_t>& glyphs = glyphTableOf(font);
    if (codePoint < glyphs.size() && glyphs[codePoint] >= 0)
        return static_cast<Glyph>(glyphs[codePoint]);
    if (codePoint > kLastCodeUnit)
        return 0;
    if (codePoint >= glyphs.size())
        glyphs.resize(std::max<std::size_t>(codePoint + 1, 2 * glyphs.size()), kUnknownGlyph);
    glyphs[codePoint] = font.getGlyph(static_cast<char16_t>(codePoint));
    return static_cast<Glyph>(glyphs[codePoint]);
}

const GlyphMetrics& GlyphMetricsCache::metrics(const Font_IF& font, Glyph glyph, const PWExtents& size)
{
    return sizedFont(font, size).metrics(glyph);
}

} // namespace Q7_NS

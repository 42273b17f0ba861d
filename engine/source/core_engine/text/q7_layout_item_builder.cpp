#include "core_engine/text/q7_layout_item_builder.h"

#include "core_engine/text/q7_break_opportunities.h"
#include "core_engine/text/q7_glyph_metrics_cache.h"
#include "core_engine/text/q7_layout_items.h"
#include "core_engine/text/q7_text_character_classes.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_manager.h"

#include <algorithm>

namespace Q7_NS {
namespace {

constexpr uint32_t kTab = 0x0009;
constexpr uint32_t kSpace = 0x0020;
constexpr uint32_t kNoBreakSpace = 0x00A0;
constexpr uint32_t kParagraphSeparator = 0x2029;
constexpr uint32_t kHyphenMinus = 0x002D;
constexpr uint32_t kPrivateUseFirst = 0xE000;
constexpr uint32_t kPrivateUseLast = 0xF8FF;
// The expanded-item vector is reserved for a typical paragraph before it is filled.
constexpr std::size_t kExpectedParagraphLength = 100;

using shaping::sameFontAndSize;
using shaping::trackingOf;

} // namespace

inline double LayoutItemBuilder::trackingFor(const CSItemStyle& style)
{
    if (&style != m_trackingStyle) {
        m_trackingStyle = &style;
        m_tracking = trackingOf(style);
    }
    return m_tracking;
}

void ParagraphExpander::expand(ContentPosition first, ContentPosition last, ExpandedItems& out,
                               LEFlowContainer_IF* container)
{
    // The records of the last paragraph are filled anew where they stand: out[0, filled)
    // are this paragraph's, out[filled, end) the last one's not yet reached. Before an item
    // that appends records of its own, and at the end, those left over become spares, kept
    // in reverse order (the last one is taken first).
    std::size_t filled = 0;
    const auto spareLeftovers = [&] {
        for (std::size_t i = out.size(); i > filled; --i)
            m_spare.push_back(std::move(out[i - 1]));
        out.resize(filled);
    };
    out.reserve(kExpectedParagraphLength);
    for (ContentPosition at = first;; ++at) {
        ContentStreamItem_IF& item = **at;
        // Nearly every item is a plain character, which stands for itself: its record is
        // filled here as the item's own expansion would make it, and its kind is told from the
        // item's own bits without a look into the table of extras.
        if (item.isPlainCharacter()) {
            if (filled == out.size()) {
                if (m_spare.empty()) {
                    out.push_back(std::make_unique<PWExpandedCSItem>());
                } else {
                    out.push_back(std::move(m_spare.back()));
                    m_spare.pop_back();
                }
            }
            PWExpandedCSItem& record = *out[filled++];
            record.source = at;
            record.generated = 0;
            record.index = 0;
            record.count = 1;
            record.item.reset();
        } else if (LayoutExpansion_IF* expansion = getLayoutExpansion(item)) {
            spareLeftovers();
            expansion->expand(at, out, container);
            filled = out.size();
        }
        if (at == last)
            break;
    }
    spareLeftovers();
    // What the longest paragraph needed is kept, within reason.
    constexpr std::size_t kMaximumSpare = 1 << 16;
    if (m_spare.size() > kMaximumSpare)
        m_spare.resize(kMaximumSpare);
}

void expandParagraph(ContentPosition first, ContentPosition last, ExpandedItems& out, LEFlowContainer_IF* container)
{
    ParagraphExpander().expand(first, last, out, container);
}

// ---------------------------------------------------------------------------------------------

GLGLatin::GLGLatin(GlyphMetricsCache& cache)
    : m_cache(cache)
{
}

void GLGLatin::run(ExpandedPosition first, ExpandedPosition last, const uint32_t* codePoints, const Font_IF& font,
                   const PWExtents& size, std::vector<MeasuredGlyph>& records)
{
    records.clear();
    GlyphMetricsCache::SizedFont& answers = m_cache.sizedFont(font, size);
    // Each glyph's kerning towards the next is asked as the next is measured, in one pass.
    for (ExpandedPosition at = first; at != last; ++at) {
        const Glyph glyph = answers.glyphFor(codePoints[at - first]);
        if (!records.empty())
            records.back().kerning = font.getKerning(static_cast<Glyph>(records.back().glyph), glyph, size);
        records.emplace_back(static_cast<int32_t>(glyph), at, answers.metrics(glyph));
    }
}

// ---------------------------------------------------------------------------------------------

LayoutItemBuilder::LayoutItemBuilder(const ExpandedItems& items, const BreakOpportunities& breaks,
                                     const CSParaStyle& paraStyle, ContentPosition flowEnd,
                                     const ContentStreamItem_IF* flowLastItem, GlyphMetricsCache& cache)
    : m_items(items)
    , m_breaks(breaks)
    , m_paraStyle(paraStyle)
    , m_flowEnd(flowEnd)
    , m_flowLastItem(flowLastItem)
    , m_cache(cache)
    , m_generator(cache)
    , m_markFont(FontManagerImpl::instance().getDefaultFont())
{
}

void LayoutItemBuilder::readItems()
{
    if (m_read)
        return;
    m_read = true;
    m_codePoints.clear();
    m_styles.clear();
    m_codePoints.reserve(m_items.size());
    m_styles.reserve(m_items.size());
    m_secondaryIndices.clear();
    m_secondaryIndices.reserve(m_items.size());
    // The break opportunities have read the code points already, unless they are stale.
    const bool breaksReadTheItems = m_breaks.codePoints().size() == m_items.size();
    // A link's glyphs are generated from its display text: only generated records (or a link
    // item standing for itself) can make a link run.
    bool generated = false;
    // Every item's style is one of these (a break takes the style of the item before it).
    m_runKinds = LineRunKinds{false, false, false};
    m_allPlain = true;
    const CSItemStyle* lastSeen = nullptr;
    int allPlain = 1;
    for (const std::unique_ptr<PWExpandedCSItem>& item : m_items) {
        const ContentStreamItem_IF& content = expandedContent(*item);
        const CSItemStyle* style;
        // Nearly every item is a plain character (told apart as the expander does).
        if (content.isPlainCharacter()) {
            const auto& plain = content;
            const int32_t codePoint = plain.getCodePoint();
            if (!breaksReadTheItems)
                m_codePoints.push_back(static_cast<uint32_t>(codePoint));
            style = &styleOf(plain.styleIndex(), codePoint);
            m_secondaryIndices.push_back(plain.customIndex());
        } else {
            if (!breaksReadTheItems)
                m_codePoints.push_back(static_cast<uint32_t>(content.getCodePoint()));
            style = &styleOf(content);
            m_secondaryIndices.push_back(content.customIndex());
            m_allPlain = false;
        }
        m_styles.push_back(style);
        if (style != lastSeen) {
            lastSeen = style;
            m_runKinds.underline = m_runKinds.underline || style->underline;
            m_runKinds.strikethrough = m_runKinds.strikethrough || style->strikethrough;
        }
        generated |= item->generated != 0;
        // Without branches: nearly every record is plain.
        allPlain &= static_cast<int>(item->generated == 0) & static_cast<int>(item->item == nullptr) &
                    static_cast<int>(item->index == 0) & static_cast<int>(item->count == 1);
    }
    m_allPlain = m_allPlain && allPlain != 0;
    m_runKinds.links = generated;
    if (breaksReadTheItems)
        m_codePoints = m_breaks.codePoints();
    if (!m_runKinds.links) {
        m_runKinds.links = std::find(m_codePoints.begin(), m_codePoints.end(),
                                     static_cast<uint32_t>(ContentStreamItem_IF::kHyperlinkCodePoint)) !=
                           m_codePoints.end();
    }
}

void LayoutItemBuilder::build(LayoutItemList& out)
{
    clear(out);
    out.reserve(m_items.size() + m_breaks.entries().size() + 1);
    m_records.reserve(m_items.size());
    readItems();
    m_nextBreak = m_breaks.entries().begin();
    for (ExpandedPosition at = m_items.begin(); at != m_items.end();) {
        const FontRun run = nextFontRun(at);
        buildRun(run, out);
        at = run.last;
    }
    insertBreakItems(kHyphenMinus, out);
}

bool LayoutItemBuilder::buildShaped(ShapedItems& out)
{
    out.clear();
    readItems();
    if (!m_allPlain || m_runKinds.underline || m_runKinds.strikethrough || m_runKinds.links)
        return false;
    out.reserve(m_items.size() + m_breaks.entries().size() + 1);
    m_nextBreak = m_breaks.entries().begin();
    for (ExpandedPosition at = m_items.begin(); at != m_items.end();) {
        const FontRun run = nextFontRun(at);
        if (!shapeRun(run, out)) {
            out.clear();
            return false;
        }
        at = run.last;
    }
    if (!out.empty())
        appendShapedBreak(BreakSpec{kBreakRequired, 0, kParagraphEndBreakCode}, out);
    return true;
}

const CSItemStyle& LayoutItemBuilder::styleOf(const ContentStreamItem_IF& content)
{
    const int32_t index = content.styleIndex();
    // Index 0 means the paragraph's own style: asking the pool for it would measure the text
    // in the default style while the node draws it in the paragraph's.
    if (index == 0 || content.getCodePoint() == static_cast<int32_t>(kParagraphSeparator))
        return m_paraStyle.itemStyle;
    return pooledStyle(index);
}

inline const CSItemStyle& LayoutItemBuilder::styleOf(int32_t index, int32_t codePoint)
{
    if (index == 0 || codePoint == static_cast<int32_t>(kParagraphSeparator))
        return m_paraStyle.itemStyle;
    return pooledStyle(index);
}

const CSItemStyle& LayoutItemBuilder::pooledStyle(int32_t index)
{
    if (index != m_lastStyleIndex) {
        m_lastStyle = ContentStyleManagerImpl::instance().getCSItemStyleHandle(static_cast<uint32_t>(index));
        m_lastStyleIndex = index;
    }
    return *m_lastStyle;
}

LayoutItemBuilder::FontRun LayoutItemBuilder::nextFontRun(ExpandedPosition from)
{
    FontRun run{from, std::next(from), m_styles[indexOf(from)]};
    if (m_codePoints[indexOf(from)] == kParagraphSeparator)
        return run;
    for (; run.last != m_items.end(); ++run.last) {
        const std::size_t next = indexOf(run.last);
        if (m_codePoints[next] == kParagraphSeparator) {
            if (sameFontAndSize(m_paraStyle.itemStyle, *run.style))
                ++run.last;
            return run;
        }
        // Equal style indices give the same pooled style, so comparing styles covers both.
        if (m_styles[next] != run.style && !sameFontAndSize(*m_styles[next], *run.style))
            return run;
    }
    return run;
}

void LayoutItemBuilder::buildRun(const FontRun& run, LayoutItemList& out)
{
    m_generator.run(run.first, run.last, &m_codePoints[indexOf(run.first)], *run.style->font.font,
                    run.style->font.effectiveSize, m_records);
    makeItems(run, out);
}

using shaping::drawsPlainGlyphs;
using shaping::glyphWidth;
using shaping::KerningTail;
using shaping::isWordCharacter;

bool LayoutItemBuilder::shapeRun(const FontRun& run, ShapedItems& out)
{
    if (!drawsPlainGlyphs(*run.style))
        return false;
    GlyphMetricsCache::SizedFont& font = m_cache.sizedFont(*run.style->font.font, run.style->font.effectiveSize);
    const std::size_t last = indexOf(run.last);
    KerningTail tail;
    for (std::size_t index = indexOf(run.first); index < last;) {
        if (m_styles[index] != run.style && !drawsPlainGlyphs(*m_styles[index]))
            return false;
        const uint32_t codePoint = m_codePoints[index];
        if (isWordCharacter(codePoint)) {
            std::size_t end = index + 1;
            while (end < last && isWordCharacter(m_codePoints[end]) &&
                   (m_styles[end] == run.style || drawsPlainGlyphs(*m_styles[end])))
                ++end;
            const ShapedGlyph* word = font.word(&m_codePoints[index], end - index).glyphs;
            tail.towards(word[0].glyph, font.font(), font.size(), out);
            appendShapedWord(index, end, word, out);
            tail.setLast(word[end - index - 1].glyph, out);
            index = end;
            continue;
        }
        if ((codePoint >= kPrivateUseFirst && codePoint <= kPrivateUseLast) ||
            (codePoint == kTab && m_paraStyle.layout.justification_type == ParagraphLayoutAttributes::LeftRagged))
            return false;
        const Glyph glyph = font.glyphFor(codePoint);
        tail.towards(glyph, font.font(), font.size(), out);
        appendShapedGlyph(index, glyph, font.metrics(glyph), out);
        tail.setLast(glyph, out);
        ++index;
    }
    return true;
}

void LayoutItemBuilder::appendShapedWord(std::size_t first, std::size_t end, const ShapedGlyph* word,
                                         ShapedItems& out)
{
    const auto entriesEnd = m_breaks.entries().end();
    const CSItemStyle* style = nullptr;
    double tracking = 0.0;
    for (std::size_t at = first; at < end; ++at) {
        if (m_nextBreak != entriesEnd && m_nextBreak->first <= at)
            appendShapedBreakBefore(at, out);
        if (m_styles[at] != style) {
            style = m_styles[at];
            tracking = trackingFor(*style);
        }
        const ShapedGlyph& shaped = word[at - first];
        const double width = glyphWidth(shaped.metrics->advance.x, shaped.kerning.x, tracking);
        ShapedItem& item = out.emplace_back();
        item.width = width;
        item.widthAtEnd = width;
        item.advance = shaped.metrics->advance.x;
        item.tracking = tracking;
        item.drawn = shaped.glyph;
        item.position = m_items[at]->source;
        item.metrics = shaped.metrics;
        item.style = style;
        item.secondaryIndex = m_secondaryIndices[at];
    }
}

void LayoutItemBuilder::appendShapedGlyph(std::size_t index, Glyph glyph, const GlyphMetrics& metrics,
                                          ShapedItems& out)
{
    appendShapedBreakBefore(index, out);
    const CSItemStyle& style = *m_styles[index];
    const uint32_t codePoint = m_codePoints[index];
    ShapedItem& item = out.emplace_back();
    item.advance = metrics.advance.x;
    item.tracking = trackingFor(style);
    item.width = item.widthAtEnd = glyphWidth(item.advance, 0.0, item.tracking);
    item.style = &style;
    item.secondaryIndex = m_secondaryIndices[index];
    item.position = m_items[index]->source;
    item.drawn = glyph;
    item.metrics = &metrics;
    // Printable ASCII, nearly all of a text, is told visible without the call.
    if ((codePoint > kSpace && codePoint < 0x7F) || !TextCharacterClasses::isInvisible(codePoint))
        return;
    // An invisible character is drawn, when invisibles are shown, as its mark.
    item.collapsible = true;
    item.stretchy = codePoint == kSpace || codePoint == kNoBreakSpace;
    item.mark = true;
    const uint32_t markCodePoint = markFor(codePoint, *m_items[index]);
    if (!m_lastMark.valid || m_lastMark.codePoint != markCodePoint || m_lastMark.style != &style) {
        const Glyph markGlyph = m_cache.glyphFor(*m_markFont, markCodePoint);
        const GlyphMetrics& markMetrics = m_cache.metrics(*m_markFont, markGlyph, style.font.effectiveSize);
        m_lastMark = LastMark{true, markCodePoint, &style, static_cast<int32_t>(markGlyph), markMetrics,
                              &markMetrics};
    }
    item.drawn = static_cast<Glyph>(m_lastMark.glyph);
    item.metrics = m_lastMark.kept;
}

void LayoutItemBuilder::appendShapedBreakBefore(std::size_t index, ShapedItems& out)
{
    const auto entriesEnd = m_breaks.entries().end();
    if (m_nextBreak == entriesEnd || m_nextBreak->first > index)
        return;
    while (m_nextBreak != entriesEnd && m_nextBreak->first < index)
        ++m_nextBreak;
    // A break needs an item before it; one before the paragraph's first is dropped.
    if (m_nextBreak == entriesEnd || m_nextBreak->first != index || out.empty())
        return;
    appendShapedBreak(m_nextBreak->second, out);
}

void LayoutItemBuilder::appendShapedBreak(const BreakSpec& breakSpec, ShapedItems& out)
{
    // As makeBreakItem: the item before lends its style, tracking and secondary index.
    const ShapedItem before = out.back();
    ShapedItem& item = out.emplace_back();
    item.kind = ShapedItem::Kind::Break;
    item.breakSpec = breakSpec;
    item.style = before.style;
    item.tracking = before.tracking;
    item.secondaryIndex = before.secondaryIndex;
    item.position = m_flowEnd;
    if (!breakSpec.hyphen) {
        item.collapsible = true;
        return;
    }
    const Font_IF& font = *before.style->font.font;
    const Glyph hyphen = m_cache.glyphFor(font, kHyphenMinus);
    const GlyphMetrics& metrics = m_cache.metrics(font, hyphen, before.style->font.effectiveSize);
    item.drawn = hyphen;
    item.metrics = &metrics;
    item.advance = metrics.advance.x;
    item.widthAtEnd = glyphWidth(item.advance, 0.0, item.tracking);
}

void LayoutItemBuilder::makeItems(const FontRun&, LayoutItemList& out)
{
    const auto entriesEnd = m_breaks.entries().end();
    for (const MeasuredGlyph& record : m_records) {
        const std::size_t index = indexOf(record.expandedPosition);
        // Most glyphs have no break before them: the next break's place is checked here.
        if (m_nextBreak != entriesEnd && m_nextBreak->first <= index)
            insertBreakBefore(index, kHyphenMinus, out);
        const CSItemStyle& style = *m_styles[index];
        const uint32_t codePoint = m_codePoints[index];
        // Printable ASCII, nearly all of a text, is a plain glyph: no mark, tab, stretch or
        // page number to weigh, so it is made here rather than along makeItem's long way.
        if (codePoint > kSpace && codePoint < 0x7F) {
            out.push_back(std::make_unique<GlyphLayoutItem>(
                record.expandedPosition, (*record.expandedPosition)->source, record.glyph, *record.metrics, &style,
                m_secondaryIndices[index], record.kerning, trackingFor(style), StretchShrink{}, /*collapsible=*/false));
            continue;
        }
        out.push_back(makeItem(record, style));
    }
}

uint32_t LayoutItemBuilder::markFor(uint32_t codePoint, const PWExpandedCSItem& item) const
{
    return shaping::markOf(codePoint, codePoint == kParagraphSeparator && m_flowLastItem && !item.item &&
                                          *item.source == m_flowLastItem);
}

std::unique_ptr<LayoutItem_IF> LayoutItemBuilder::makeItem(const MeasuredGlyph& record, const CSItemStyle& style)
{
    const PWExpandedCSItem& expanded = **record.expandedPosition;
    const std::size_t index = indexOf(record.expandedPosition);
    const uint32_t codePoint = m_codePoints[index];
    // Printable ASCII, nearly all of a text, is told visible without the call.
    const bool invisible = (codePoint <= 0x20 || codePoint >= 0x7F) && TextCharacterClasses::isInvisible(codePoint);
    const bool leftRaggedTab =
        codePoint == kTab && m_paraStyle.layout.justification_type == ParagraphLayoutAttributes::LeftRagged;

    const double tracking = trackingFor(style);
    const StretchShrink stretchShrink =
        codePoint == kSpace || codePoint == kNoBreakSpace ? StretchShrink{0.5, 0.5} : StretchShrink{};
    std::unique_ptr<LayoutItem_IF> item = std::make_unique<GlyphLayoutItem>(
        record.expandedPosition, expanded.source, record.glyph, *record.metrics, &style, m_secondaryIndices[index],
        record.kerning, tracking, stretchShrink, /*collapsible=*/invisible && !leftRaggedTab);
    if (leftRaggedTab)
        item = std::make_unique<LeftJustifiedTabLayoutItem>(std::move(item), m_paraStyle.layout.tab_stop);
    if (invisible) {
        // Blanks are most of the invisible characters, and nearly all in one style: the mark
        // of the last one is reused rather than asked of the cache again.
        const uint32_t markCodePoint = markFor(codePoint, expanded);
        if (!m_lastMark.valid || m_lastMark.codePoint != markCodePoint || m_lastMark.style != &style) {
            const Glyph markGlyph = m_cache.glyphFor(*m_markFont, markCodePoint);
            const GlyphMetrics& markMetrics = m_cache.metrics(*m_markFont, markGlyph, style.font.effectiveSize);
            m_lastMark = LastMark{true, markCodePoint, &style, static_cast<int32_t>(markGlyph), markMetrics,
                                  &markMetrics};
        }
        item = std::make_unique<FilteredGlyphLayoutItem>(std::move(item), m_lastMark.glyph, m_markFont,
                                                         m_lastMark.metrics);
    }
    if (codePoint >= kPrivateUseFirst && codePoint <= kPrivateUseLast) {
        auto variable = std::make_unique<VariableLayoutItem>(std::move(item), /*mark=*/false);
        variable->initPageNumberMarker(codePoint);
        item = std::move(variable);
    }
    return item;
}

void LayoutItemBuilder::insertBreakBefore(std::size_t index, uint32_t hyphenCodePoint, LayoutItemList& out)
{
    const auto entriesEnd = m_breaks.entries().end();
    while (m_nextBreak != entriesEnd && m_nextBreak->first < index)
        ++m_nextBreak;
    // A break needs an item before it; one before the paragraph's first is dropped.
    if (m_nextBreak == entriesEnd || m_nextBreak->first != index || out.empty())
        return;
    out.push_back(makeBreakItem(m_nextBreak->second, *out.back(), hyphenCodePoint));
}

void LayoutItemBuilder::insertBreakItems(uint32_t, LayoutItemList& out)
{
    // The breaks before items went in as the items were made (insertBreakBefore), which
    // spares a second pass over the list; what is left is the paragraph's forced break.
    if (out.empty())
        return;
    const BreakSpec paragraphEnd{kBreakRequired, 0, kParagraphEndBreakCode};
    out.push_back(makeBreakItem(paragraphEnd, *out.back(), kHyphenMinus));
}

std::unique_ptr<LayoutItem_IF> LayoutItemBuilder::makeBreakItem(const BreakSpec& breakSpec, const LayoutItem_IF& before,
                                                                 uint32_t hyphenCodePoint)
{
    const CSItemStyle* style = before.itemStyle();
    if (!breakSpec.hyphen || !style) {
        auto empty = std::make_unique<NullLayoutItem>(m_items.end(), m_flowEnd, style, before.glyph(),
                                                      before.secondaryIndex());
        return std::make_unique<BreakLayoutItem>(std::move(empty), breakSpec, /*collapsible=*/true);
    }
    const Font_IF& font = *style->font.font;
    GlyphItemFields fields;
    fields.expandedPosition = m_items.end();
    fields.contentPosition = m_flowEnd;
    fields.glyph = static_cast<int32_t>(m_cache.glyphFor(font, hyphenCodePoint));
    const GlyphMetrics& metrics = m_cache.metrics(font, static_cast<Glyph>(fields.glyph), style->font.effectiveSize);
    fields.advance = metrics.advance;
    fields.glyphBounds = &metrics.bounds;
    fields.itemStyle = style;
    fields.secondaryIndex = before.secondaryIndex();
    fields.tracking = before.tracking();
    fields.contentItem = false;
    return std::make_unique<BreakLayoutItem>(std::make_unique<GlyphLayoutItem>(fields), breakSpec, /*collapsible=*/false);
}

} // namespace Q7_NS

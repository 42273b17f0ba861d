#include "core_engine/text/q7_layout_item_builder.h"

#include "core_engine/text/q7_break_opportunities.h"
#include "core_engine/text/q7_glyph_metrics_cache.h"
#include "core_engine/text/q7_layout_items.h"
#include "core_engine/text/q7_text_character_classes.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_manager.h"

namespace Q7_NS {
namespace {

constexpr uint32_t kTab = 0x0009;
constexpr uint32_t kSpace = 0x0020;
constexpr uint32_t kNoBreakSpace = 0x00A0;
constexpr uint32_t kLineSeparator = 0x2028;
constexpr uint32_t kParagraphSeparator = 0x2029;
constexpr uint32_t kHyphenMinus = 0x002D;
constexpr uint32_t kPrivateUseFirst = 0xE000;
constexpr uint32_t kPrivateUseLast = 0xF8FF;
// The expanded-item vector is reserved for a typical paragraph before it is filled.
constexpr std::size_t kExpectedParagraphLength = 100;

bool sameFontAndSize(const CSItemStyle& a, const CSItemStyle& b)
{
    return a.font.font == b.font.font && a.font.effectiveSize.width == b.font.effectiveSize.width
        && a.font.effectiveSize.height == b.font.effectiveSize.height;
}

bool isParagraphEnd(const PWExpandedCSItem& item) { return expandedCodePoint(item) == kParagraphSeparator; }

double trackingOf(const CSItemStyle& style)
{
    return style.font.effectiveSize.width * static_cast<float>(style.tracking) * 0.01;
}

} // namespace

void expandParagraph(ContentPosition first, ContentPosition last, ExpandedItems& out, LEFlowContainer_IF* container)
{
    out.clear();
    out.reserve(kExpectedParagraphLength);
    for (ContentPosition at = first;; ++at) {
        if (LayoutExpansion_IF* expansion = getLayoutExpansion(**at))
            expansion->expand(at, out, container);
        if (at == last)
            return;
    }
}

// ---------------------------------------------------------------------------------------------

GLGLatin::GLGLatin(GlyphMetricsCache& cache)
    : m_cache(cache)
{
}

void GLGLatin::run(ExpandedPosition first, ExpandedPosition last, const Font_IF& font, const PWExtents& size,
                   std::vector<GlyphRecord>& records)
{
    records.clear();
    for (ExpandedPosition at = first; at != last; ++at) {
        GlyphRecord record;
        record.glyph = static_cast<int32_t>(m_cache.glyphFor(font, expandedCodePoint(**at)));
        record.expandedPosition = at;
        records.push_back(record);
    }
    for (GlyphRecord& record : records) {
        const GlyphMetrics& metrics = m_cache.metrics(font, static_cast<Glyph>(record.glyph), size);
        record.advance = metrics.advance;
        record.bounds = metrics.bounds;
    }
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        records[i].kerning = font.getKerning(static_cast<Glyph>(records[i].glyph),
                                             static_cast<Glyph>(records[i + 1].glyph), size);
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
{
}

void LayoutItemBuilder::build(LayoutItemList& out)
{
    clear(out);
    out.reserve(m_items.size() + m_breaks.entries().size() + 1);
    for (ExpandedPosition at = m_items.begin(); at != m_items.end();) {
        const FontRun run = nextFontRun(at);
        buildRun(run, out);
        at = run.last;
    }
    insertBreakItems(kHyphenMinus, out);
}

const CSItemStyle& LayoutItemBuilder::styleOf(const PWExpandedCSItem& item)
{
    const ContentStreamItem_IF& content = expandedContent(item);
    const int32_t index = content.styleIndex();
    // Index 0 means the paragraph's own style: asking the pool for it would measure the text
    // in the default style while the node draws it in the paragraph's.
    if (index == 0 || content.getCodePoint() == static_cast<int32_t>(kParagraphSeparator))
        return m_paraStyle.itemStyle;
    if (index != m_lastStyleIndex) {
        m_lastStyle = ContentStyleManagerImpl::instance().getCSItemStyleHandle(static_cast<uint32_t>(index));
        m_lastStyleIndex = index;
    }
    return *m_lastStyle;
}

LayoutItemBuilder::FontRun LayoutItemBuilder::nextFontRun(ExpandedPosition from)
{
    FontRun run{from, std::next(from), &styleOf(**from)};
    if (isParagraphEnd(**from))
        return run;
    const int32_t firstIndex = expandedContent(**from).styleIndex();
    for (; run.last != m_items.end(); ++run.last) {
        const PWExpandedCSItem& next = **run.last;
        if (isParagraphEnd(next)) {
            if (sameFontAndSize(m_paraStyle.itemStyle, *run.style))
                ++run.last;
            return run;
        }
        if (expandedContent(next).styleIndex() != firstIndex && !sameFontAndSize(styleOf(next), *run.style))
            return run;
    }
    return run;
}

void LayoutItemBuilder::buildRun(const FontRun& run, LayoutItemList& out)
{
    m_generator.run(run.first, run.last, *run.style->font.font, run.style->font.effectiveSize, m_records);
    makeItems(run, out);
}

void LayoutItemBuilder::makeItems(const FontRun&, LayoutItemList& out)
{
    for (const GlyphRecord& record : m_records)
        out.push_back(makeItem(record, styleOf(**record.expandedPosition)));
}

uint32_t LayoutItemBuilder::markFor(uint32_t codePoint, const PWExpandedCSItem& item) const
{
    switch (codePoint) {
    case kTab:
        return 0x0074;
    case kSpace:
        return 0x00B7;
    case kNoBreakSpace:
        return 0x2043;
    case kLineSeparator:
        return 0x00AC;
    case kParagraphSeparator:
        return m_flowLastItem && !item.item && *item.source == m_flowLastItem ? 0x00A7 : 0x00B6;
    default:
        return 0x007C;
    }
}

std::unique_ptr<LayoutItem_IF> LayoutItemBuilder::makeItem(const GlyphRecord& record, const CSItemStyle& style)
{
    const PWExpandedCSItem& expanded = **record.expandedPosition;
    const ContentStreamItem_IF& content = expandedContent(expanded);
    const uint32_t codePoint = static_cast<uint32_t>(content.getCodePoint());
    const bool invisible = TextCharacterClasses::isInvisible(codePoint);
    const bool leftRaggedTab =
        codePoint == kTab && m_paraStyle.layout.justification_type == ParagraphLayoutAttributes::LeftRagged;

    GlyphItemFields fields;
    fields.expandedPosition = record.expandedPosition;
    fields.contentPosition = expanded.source;
    fields.glyph = record.glyph;
    fields.advance = record.advance;
    fields.glyphBounds = record.bounds;
    fields.itemStyle = &style;
    fields.secondaryIndex = content.customIndex();
    fields.kerning = record.kerning;
    fields.tracking = trackingOf(style);
    if (codePoint == kSpace || codePoint == kNoBreakSpace)
        fields.stretchShrink = StretchShrink{0.5, 0.5};
    fields.contentItem = true;
    fields.collapsible = invisible && !leftRaggedTab;

    std::unique_ptr<LayoutItem_IF> item = std::make_unique<GlyphLayoutItem>(fields);
    if (leftRaggedTab)
        item = std::make_unique<LeftJustifiedTabLayoutItem>(std::move(item), m_paraStyle.layout.tab_stop);
    if (invisible) {
        const Font_IF* markFont = FontManagerImpl::instance().getDefaultFont();
        const auto markGlyph = static_cast<int32_t>(m_cache.glyphFor(*markFont, markFor(codePoint, expanded)));
        item = std::make_unique<FilteredGlyphLayoutItem>(std::move(item), markGlyph, markFont);
    }
    if (codePoint >= kPrivateUseFirst && codePoint <= kPrivateUseLast) {
        auto variable = std::make_unique<VariableLayoutItem>(std::move(item), /*mark=*/false);
        variable->initPageNumberMarker(codePoint);
        item = std::move(variable);
    }
    return item;
}

void LayoutItemBuilder::insertBreakItems(uint32_t hyphenCodePoint, LayoutItemList& out)
{
    LayoutItemList merged;
    merged.reserve(out.size() + m_breaks.entries().size() + 1);
    auto entry = m_breaks.entries().begin();
    const auto entriesEnd = m_breaks.entries().end();
    for (std::unique_ptr<LayoutItem_IF>& item : out) {
        const ExpandedPosition position = item->expandedPosition();
        if (position != m_items.end()) {
            const auto index = static_cast<std::size_t>(position - m_items.begin());
            while (entry != entriesEnd && entry->first < index)
                ++entry;
            // A break needs an item before it; one before the paragraph's first is dropped.
            if (entry != entriesEnd && entry->first == index && !merged.empty())
                merged.push_back(makeBreakItem(entry->second, *merged.back(), hyphenCodePoint));
        }
        merged.push_back(std::move(item));
    }
    if (!merged.empty()) {
        const BreakSpec paragraphEnd{kBreakRequired, 0, kParagraphEndBreakCode};
        merged.push_back(makeBreakItem(paragraphEnd, *merged.back(), hyphenCodePoint));
    }
    out.swap(merged);
}

std::unique_ptr<LayoutItem_IF> LayoutItemBuilder::makeBreakItem(const BreakSpec& spec, const LayoutItem_IF& before,
                                                                 uint32_t hyphenCodePoint)
{
    const CSItemStyle* style = before.itemStyle();
    if (!spec.hyphen || !style) {
        auto empty = std::make_unique<NullLayoutItem>(m_items.end(), m_flowEnd, style, before.glyph(),
                                                      before.secondaryIndex());
        return std::make_unique<BreakLayoutItem>(std::move(empty), spec, /*collapsible=*/true);
    }
    const Font_IF& font = *style->font.font;
    GlyphItemFields fields;
    fields.expandedPosition = m_items.end();
    fields.contentPosition = m_flowEnd;
    fields.glyph = static_cast<int32_t>(m_cache.glyphFor(font, hyphenCodePoint));
    const GlyphMetrics& metrics = m_cache.metrics(font, static_cast<Glyph>(fields.glyph), style->font.effectiveSize);
    fields.advance = metrics.advance;
    fields.glyphBounds = metrics.bounds;
    fields.itemStyle = style;
    fields.secondaryIndex = before.secondaryIndex();
    fields.tracking = before.tracking();
    fields.contentItem = false;
    return std::make_unique<BreakLayoutItem>(std::make_unique<GlyphLayoutItem>(fields), spec, /*collapsible=*/false);
}

} // namespace Q7_NS

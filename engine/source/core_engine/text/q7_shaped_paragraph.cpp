#include "core_engine/text/q7_shaped_paragraph.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_break_opportunities.h"
#include "core_engine/text/q7_text_character_classes.h"

#include <algorithm>

namespace Q7_NS {
namespace {

using shaping::glyphWidth;
using shaping::KerningTail;
using shaping::isWordCharacter;

constexpr uint32_t kTab = 0x0009;
constexpr uint32_t kSpace = 0x0020;
constexpr uint32_t kNoBreakSpace = 0x00A0;
constexpr uint32_t kParagraphSeparator = 0x2029;

/// Whether a line keeps every glyph of the style plain, with no run of its own beside them.
bool setsPlainGlyphs(const CSItemStyle& style)
{
    return !style.underline && !style.strikethrough && shaping::drawsPlainGlyphs(style);
}

} // namespace

bool ShapedParagraphBuilder::build(ContentPosition first, ContentPosition end, const CSParaStyle& paraStyle,
                                   ContentPosition flowEnd, const ContentStreamItem_IF* flowLastItem,
                                   GlyphMetricsCache& cache, ShapedItems& out)
{
    out.clear();
    // A hyphenated paragraph's breaks come from its words' hyphenation too.
    if (paraStyle.layout.hyphenate)
        return false;
    m_paraStyle = &paraStyle;
    m_flowEnd = flowEnd;
    m_flowLastItem = flowLastItem;
    m_cache = &cache;
    m_markFont = FontManagerImpl::instance().getDefaultFont();
    // What the pools and the cache answered is kept for this paragraph only: either may
    // change between two.
    m_lastStyleIndex = -1;
    m_trackingStyle = nullptr;
    m_lastMark = LastMark();
    if (!readCharacters(first, end))
        return false;
    const std::size_t count = m_count;
    m_searchStart = 0;
    // About one break a word.
    out.reserve(count + count / 4 + 2);
    for (std::size_t at = 0; at < count;) {
        // The font run from `at`, as LayoutItemBuilder finds it.
        const CSItemStyle* style = m_characters[at].style;
        std::size_t last = at + 1;
        if (m_codePoints[at] != kParagraphSeparator) {
            // The characters of the paragraph's first style, before any mark, go on the run
            // without a look at each.
            if (last < m_sameStyleRun)
                last = m_sameStyleRun;
            for (; last < count; ++last) {
                if (m_codePoints[last] == kParagraphSeparator) {
                    if (shaping::sameFontAndSize(paraStyle.itemStyle, *style))
                        ++last;
                    break;
                }
                const CSItemStyle* next = m_characters[last].style;
                if (next != style && !shaping::sameFontAndSize(*next, *style))
                    break;
            }
        }
        if (!shapeRun(at, last, out)) {
            out.clear();
            return false;
        }
        at = last;
    }
    if (!out.empty())
        appendBreak(BreakSpec{kBreakRequired, 0, kParagraphEndBreakCode}, out);
    return true;
}

bool ShapedParagraphBuilder::readCharacters(ContentPosition first, ContentPosition end)
{
    std::size_t count = 0;
    std::size_t room = m_codePoints.size();
    uint32_t* codePoints = m_codePoints.data();
    Character* characters = m_characters.data();
    const CSItemStyle* checked = nullptr;
    // Where the first style or the first paragraph mark ends the characters read so far.
    std::size_t sameStyleRun = SIZE_MAX;
    for (ContentPosition at = first; at != end; ++at) {
        const ContentStreamItem_IF& item = **at;
        // Told apart as the expander tells a character that stands for itself.
        if (!item.isPlainCharacter())
            return false;
        const auto& plain = item;
        const int32_t codePoint = plain.getCodePoint();
        const int32_t styleIndex = plain.styleIndex();
        const int32_t secondaryIndex = plain.customIndex();
        const CSItemStyle& style = styleOf(styleIndex, codePoint);
        if (&style != checked) {
            if (!setsPlainGlyphs(style))
                return false;
            if (checked && sameStyleRun == SIZE_MAX)
                sameStyleRun = count;
            checked = &style;
        }
        if (codePoint == static_cast<int32_t>(kParagraphSeparator) && sameStyleRun == SIZE_MAX)
            sameStyleRun = count;
        if (count == room) {
            room = std::max<std::size_t>(2 * room, 256);
            m_codePoints.resize(room);
            m_characters.resize(room);
            codePoints = m_codePoints.data();
            characters = m_characters.data();
        }
        codePoints[count] = static_cast<uint32_t>(codePoint);
        characters[count] = Character{at, &style, secondaryIndex};
        ++count;
    }
    m_count = count;
    m_sameStyleRun = std::min(sameStyleRun, count);
    if (m_rawClasses.size() < count) {
        m_rawClasses.resize(room);
        m_pairClasses.resize(room);
    }
    return true;
}

bool ShapedParagraphBuilder::shapeRun(std::size_t first, std::size_t last, ShapedItems& out)
{
    const CSItemStyle& runStyle = *m_characters[first].style;
    GlyphMetricsCache::SizedFont& font = m_cache->sizedFont(*runStyle.font.font, runStyle.font.effectiveSize);
    KerningTail tail;
    const bool leftRagged = m_paraStyle->layout.justification_type == ParagraphLayoutAttributes::LeftRagged;
    for (std::size_t index = first; index < last;) {
        const uint32_t codePoint = m_codePoints[index];
        if (isWordCharacter(codePoint)) {
            std::size_t end = index + 1;
            while (end < last && isWordCharacter(m_codePoints[end]))
                ++end;
            const std::size_t length = end - index;
            const ShapedWord word = font.word(&m_codePoints[index], length);
            std::copy_n(word.rawClasses, length, &m_rawClasses[index]);
            std::copy_n(word.pairClasses, length, &m_pairClasses[index]);
            if (index > 0)
                breakBefore(index, out);
            tail.towards(word.glyphs[0].glyph, font.font(), font.size(), out);
            appendWord(index, length, word, out);
            tail.setLast(word.glyphs[length - 1].glyph, out);
            index = end;
            continue;
        }
        // A page number or a tab stop of a left-ragged paragraph needs its own layout item.
        if (shaping::isPrivateUse(codePoint) || (codePoint == kTab && leftRagged))
            return false;
        const LineBreakClass raw = TextCharacterClasses::rawLineBreakClass(codePoint);
        m_rawClasses[index] = static_cast<int8_t>(raw);
        m_pairClasses[index] = static_cast<int8_t>(TextCharacterClasses::pairClassOf(raw));
        if (index > 0)
            breakBefore(index, out);
        const Glyph glyph = font.glyphFor(codePoint);
        tail.towards(glyph, font.font(), font.size(), out);
        appendInvisible(index, font.metrics(glyph), out);
        tail.setLast(glyph, out);
        ++index;
    }
    return true;
}

void ShapedParagraphBuilder::appendWord(std::size_t first, std::size_t count, const ShapedWord& word,
                                        ShapedItems& out)
{
    const BreakInWord* nextBreak = word.breaks;
    const BreakInWord* const breaksEnd = word.breaks + word.breakCount;
    const bool breaksHold = word.breaksHold;
    // Held here, not read again through the members and the word after every item written:
    // the compiler cannot tell that writing an item leaves them as they were.
    const ShapedGlyph* const glyphs = word.glyphs;
    const Character* const characters = m_characters.data() + first;
    const CSItemStyle* style = nullptr;
    double tracking = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            // The breaks the word had standing alone, where it has the same ones here.
            if (!breaksHold) {
                breakBefore(first + i, out);
            } else if (nextBreak != breaksEnd && nextBreak->at == i) {
                m_searchStart = first + i;
                appendBreak(nextBreak->opportunity, out);
                ++nextBreak;
            }
        }
        const Character& character = characters[i];
        if (character.style != style) {
            style = character.style;
            tracking = trackingFor(*style);
        }
        const ShapedGlyph& shaped = glyphs[i];
        const double advance = shaped.metrics->advance.x;
        out.emplace_back(glyphWidth(advance, shaped.kerning.x, tracking), advance, tracking, shaped.glyph,
                         shaped.metrics, style, character.secondaryIndex, character.position);
    }
}

void ShapedParagraphBuilder::appendInvisible(std::size_t index, const GlyphMetrics& metrics, ShapedItems& out)
{
    const Character& character = m_characters[index];
    const CSItemStyle& style = *character.style;
    const uint32_t codePoint = m_codePoints[index];
    // Drawn, when invisibles are shown, as its mark in the default font.
    const uint32_t markCodePoint = shaping::markOf(
        codePoint, m_flowLastItem && codePoint == kParagraphSeparator && *character.position == m_flowLastItem);
    if (!m_lastMark.metrics || m_lastMark.codePoint != markCodePoint || m_lastMark.style != &style) {
        const Glyph markGlyph = m_cache->glyphFor(*m_markFont, markCodePoint);
        m_lastMark = LastMark{markCodePoint, &style, markGlyph,
                              &m_cache->metrics(*m_markFont, markGlyph, style.font.effectiveSize)};
    }
    const double advance = metrics.advance.x;
    const double tracking = trackingFor(style);
    ShapedItem& item = out.emplace_back(glyphWidth(advance, 0.0, tracking), advance, tracking, m_lastMark.glyph,
                                        m_lastMark.metrics, &style, character.secondaryIndex, character.position);
    item.collapsible = true;
    item.stretchy = codePoint == kSpace || codePoint == kNoBreakSpace;
    item.mark = true;
}

void ShapedParagraphBuilder::breakBefore(std::size_t n, ShapedItems& out)
{
    const BreakSpec opportunity =
        lineBreakBefore(m_rawClasses.data(), m_pairClasses.data(), m_codePoints.data(), n, m_searchStart);
    if (opportunity.kind == kNoBreak)
        return;
    m_searchStart = n;
    appendBreak(opportunity, out);
}

void ShapedParagraphBuilder::appendBreak(const BreakSpec& opportunity, ShapedItems& out) const
{
    // As LayoutItemBuilder's: the item before lends its style, tracking and secondary index.
    // The pair rules never hyphenate, so the break shows nothing at a line's end.
    const ShapedItem& before = out.back();
    const CSItemStyle* style = before.style;
    const double tracking = before.tracking;
    const int32_t secondaryIndex = before.secondaryIndex;
    ShapedItem& item = out.emplace_back();
    item.kind = ShapedItem::Kind::Break;
    item.breakSpec = opportunity;
    item.style = style;
    item.tracking = tracking;
    item.secondaryIndex = secondaryIndex;
    item.position = m_flowEnd;
    item.collapsible = true;
}

const CSItemStyle& ShapedParagraphBuilder::styleOf(int32_t index, int32_t codePoint)
{
    // Index 0 and the paragraph's mark take the paragraph's own style.
    if (index == 0 || codePoint == static_cast<int32_t>(kParagraphSeparator))
        return m_paraStyle->itemStyle;
    if (index != m_lastStyleIndex) {
        m_lastStyle = ContentStyleManagerImpl::instance().getCSItemStyleHandle(static_cast<uint32_t>(index));
        m_lastStyleIndex = index;
    }
    return *m_lastStyle;
}

double ShapedParagraphBuilder::trackingFor(const CSItemStyle& style)
{
    if (&style != m_trackingStyle) {
        m_trackingStyle = &style;
        m_tracking = shaping::trackingOf(style);
    }
    return m_tracking;
}

} // namespace Q7_NS

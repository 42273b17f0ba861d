#pragma once

#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/text/q7_break_kind.h"
#include "core_engine/text/q7_layout_item_if.h"
#include "core_engine/text/q7_text_character_classes.h"

#include <concepts>
#include <cstdint>
#include <vector>

namespace Q7_NS {

/// One item of a paragraph set from shaped words: a character's glyph (a blank's or a mark's
/// drawn as its mark) or a place where the line may break, as plain values side by side. It
/// answers what the layout item of the same character or break would answer, so that lines
/// are broken, aligned and placed from a paragraph's shaped items exactly as from its layout
/// items, without an object made and turned into the line's glyph for every character.
struct ShapedItem {
    enum class Kind : uint8_t { Glyph, Break };

    ShapedItem() = default;
    /// A character's glyph, taking `width` inside a line and at its end alike.
    ShapedItem(double width, double advance, double tracking, Glyph drawn, const GlyphMetrics* metrics,
               const CSItemStyle* style, int32_t secondaryIndex, ContentPosition position)
        : width(width)
        , widthAtEnd(width)
        , drawn(drawn)
        , secondaryIndex(secondaryIndex)
        , position(position)
        , metrics(metrics)
        , style(style)
        , advance(advance)
        , tracking(tracking)
    {
    }

    /// The room the item takes inside a line (a glyph's advance with its kerning and tracking,
    /// never below 0; nothing for a break), and at the end of one (a hyphenation point shows
    /// its hyphen there).
    double width = 0.0;
    double widthAtEnd = 0.0;
    /// Where the alignment put the item on its segment, and the room it gave it.
    double offset = 0.0;
    double placedWidth = 0.0;
    /// The glyph drawn: the character's, an invisible one's mark, a hyphenation point's hyphen.
    Glyph drawn = 0;
    int32_t secondaryIndex = 0;
    /// The content position the item stands for; the flow's end for a break.
    ContentPosition position;
    /// The metrics of the glyph drawn.
    const GlyphMetrics* metrics = nullptr;
    /// The character style: the item's own, or for a break the style of the item before it.
    const CSItemStyle* style = nullptr;
    /// The advance of the character's own glyph (a mark's character's, a hyphen's) and the
    /// tracking of its style (a break's from the item before it): with the kerning, its width.
    double advance = 0.0;
    double tracking = 0.0;
    BreakSpec breakSpec;
    Kind kind = Kind::Glyph;
    /// Takes no visible room at a line end (blanks, and breaks that show nothing).
    bool collapsible = false;
    /// A blank, which justification stretches and shrinks by half its width.
    bool stretchy = false;
    /// An invisible character's glyph, drawn as its mark in the default font.
    bool mark = false;
    /// Set by the alignment: a collapsible item after the line's last visible one.
    bool trailing = false;

    bool isBreakOpportunity() const { return kind == Kind::Break && breakSpec.kind != kNoBreak; }
    /// Every glyph stands for a content item of its own; breaks stand for none.
    bool isContentItem() const { return kind == Kind::Glyph; }
};

using ShapedItems = std::vector<ShapedItem>;
/// Line searches and alignment take the items through these, as they take layout items
/// through LayoutItemPosition (whose items they may change too).
using ShapedItemPosition = ShapedItems::iterator;

/// The positions the line searches and the alignment take: in layout items or in shaped items.
template <class Position>
concept LineItemPosition = std::same_as<Position, LayoutItemPosition> || std::same_as<Position, ShapedItemPosition>;

/// What the builders of layout items and of shaped items both go by, so that the two set a
/// paragraph alike.
namespace shaping {

inline bool sameFontAndSize(const CSItemStyle& a, const CSItemStyle& b)
{
    return a.font.font == b.font.font && a.font.effectiveSize.width == b.font.effectiveSize.width
        && a.font.effectiveSize.height == b.font.effectiveSize.height;
}

inline double trackingOf(const CSItemStyle& style)
{
    return style.font.effectiveSize.width * static_cast<float>(style.tracking) * 0.01;
}

inline bool isPrivateUse(uint32_t codePoint) { return codePoint >= 0xE000 && codePoint <= 0xF8FF; }

/// A character a word is made of: drawn by its own glyph, and set as a plain glyph item.
inline bool isWordCharacter(uint32_t codePoint)
{
    if (codePoint > 0x20 && codePoint < 0x7F)
        return true;
    // A blank, the rest of nearly every text, is told without the call.
    if (codePoint == 0x20)
        return false;
    return !isPrivateUse(codePoint) && !TextCharacterClasses::isInvisible(codePoint);
}

/// Whether a line keeps the style's glyphs as plain glyphs: no shadow, no script shift.
inline bool drawsPlainGlyphs(const CSItemStyle& style)
{
    return !style.has_shadow && style.font.sub_super_script != MarkupFont::Subscript &&
           style.font.sub_super_script != MarkupFont::Superscript;
}

/// The mark an invisible character is drawn as, when invisibles are shown: the flow's final
/// paragraph mark has a sign of its own.
inline uint32_t markOf(uint32_t codePoint, bool flowsFinalMark)
{
    switch (codePoint) {
    case 0x0009: // tab
        return 0x0074;
    case 0x0020: // space
        return 0x00B7;
    case 0x00A0: // no-break space
        return 0x2043;
    case 0x2028: // line separator
        return 0x00AC;
    case 0x2029: // paragraph separator
        return flowsFinalMark ? 0x00A7 : 0x00B6;
    default:
        return 0x007C;
    }
}

/// A glyph item's room, as GlyphLayoutItem::measure works it out.
inline double glyphWidth(double advance, double kerning, double tracking)
{
    const double width = advance + kerning + tracking;
    return width < 0.0 ? 0.0 : width;
}

/// The last glyph set in a run so far: its width takes its kerning towards the glyph set after
/// it, which is known only once that one is.
class KerningTail {
public:
    /// Gives the last glyph its kerning towards `next`; before the run's first glyph there is
    /// none (a break put in front of the run keeps its own width).
    void towards(Glyph next, const Font_IF& font, const PWExtents& size, ShapedItems& out) const
    {
        if (!m_set)
            return;
        ShapedItem& item = out[m_item];
        const double kerning = font.getKerning(m_glyph, next, size).x;
        item.width = item.widthAtEnd = glyphWidth(item.advance, kerning, item.tracking);
    }
    /// The run's last item is now `glyph`'s.
    void setLast(Glyph glyph, const ShapedItems& out)
    {
        m_set = true;
        m_item = out.size() - 1;
        m_glyph = glyph;
    }

private:
    bool m_set = false;
    std::size_t m_item = 0;
    Glyph m_glyph = 0;
};

} // namespace shaping

} // namespace Q7_NS

#pragma once

#include "core_engine/text/q7_layout_item_if.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/foundation/q7_pooled_allocation.h"

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

namespace Q7_NS {

/// The distance between tab stops when a paragraph stores none that is usable (half an inch).
inline constexpr double kDefaultTabStopDistance = 12.7;

/// What a glyph item is made of; the builder fills one per glyph.
struct GlyphItemFields {
    ExpandedPosition expandedPosition;
    ContentPosition contentPosition;
    int32_t glyph = 0;
    PWPosition advance;
    /// Null for an empty box; read only while the item is made.
    const PWBounds* glyphBounds = nullptr;
    const CSItemStyle* itemStyle = nullptr;
    int32_t secondaryIndex = 0;
    PWPosition kerning;
    double tracking = 0.0;
    StretchShrink stretchShrink;
    bool contentItem = true;
    bool collapsible = false;
};

/// One glyph of one expanded content item (or the hyphen inside a break item).
class GlyphLayoutItem final : public LayoutItem_IF, public PooledAllocation<GlyphLayoutItem> {
public:
    explicit GlyphLayoutItem(const GlyphItemFields& fields);
    /// A content item's glyph as the builder measured it: the fields a GlyphItemFields would
    /// carry, handed over without filling one (a paragraph makes one item per character).
    GlyphLayoutItem(ExpandedPosition expandedPosition, ContentPosition contentPosition, int32_t glyph,
                    const GlyphMetrics& metrics, const CSItemStyle* itemStyle, int32_t secondaryIndex,
                    const PWPosition& kerning, double tracking, const StretchShrink& stretchShrink, bool collapsible);

    std::unique_ptr<LayoutItem_IF> clone() const override;
    std::string description() const override;
    PWPosition advance(LineEnd lineEnd, double position) const override;
    PWPosition kerning() const override { return PWPosition(m_kerningX, m_kerningY); }
    double tracking() const override { return m_tracking; }
    /// Advance plus kerning, each component plus the tracking; a negative width counts as 0.
    /// Inline, so that the line breaker and aligner, which read it for every glyph, can make
    /// it a direct call once they know the item is a glyph.
    PWPosition measure(LineEnd, double) const override
    {
        PWPosition room(m_advanceX + m_kerningX + m_tracking, m_advanceY + m_kerningY + m_tracking);
        if (room.x < 0.0)
            room.x = 0.0;
        return room;
    }
    StretchShrink stretchShrink() const override { return m_stretchShrink; }
    BreakSpec breakSpec() const override { return {}; }
    bool isBreakOpportunity() const override { return false; }
    bool isCollapsible() const override { return m_collapsible; }
    void setCollapsible(bool collapsible) override { m_collapsible = collapsible; }
    bool isContentItem() const override { return m_contentItem; }
    ContentPosition contentPosition() const override { return m_contentPosition; }
    ExpandedPosition expandedPosition() const override { return m_expandedPosition; }
    int32_t glyph() const override { return m_glyph; }
    PWBounds glyphBounds() const override;
    const CSItemStyle* itemStyle() const override { return m_itemStyle; }
    int32_t secondaryIndex() const override { return m_secondaryIndex; }
    void setTrailing(bool trailing) override { m_trailing = trailing; }
    bool isTrailing() const override { return m_trailing; }
    void setOffset(double offset) override { m_offset = offset; }
    double offset() const override { return m_offset; }
    void setPlacedAdvance(const PWPosition& advance) override
    {
        m_placedAdvanceX = advance.x;
        m_placedAdvanceY = advance.y;
    }
    PWPosition placedAdvance() const override { return PWPosition(m_placedAdvanceX, m_placedAdvanceY); }
    std::unique_ptr<LE_IF> createNode(LineEnd lineEnd) const override;
    bool createPlainGlyph(LineEnd lineEnd, PlainGlyph& glyph) const override;

private:
    // The fields of GlyphItemFields, held as plain numbers: a paragraph has as many items as
    // characters, and the value classes' own bookkeeping would make each item half as large
    // again.
    ExpandedPosition m_expandedPosition;
    ContentPosition m_contentPosition;
    const CSItemStyle* m_itemStyle;
    double m_advanceX, m_advanceY;
    double m_boundsX, m_boundsY, m_boundsWidth, m_boundsHeight;
    double m_kerningX, m_kerningY;
    double m_tracking;
    StretchShrink m_stretchShrink;
    double m_offset = 0.0;
    double m_placedAdvanceX = 0.0, m_placedAdvanceY = 0.0;
    int32_t m_glyph;
    int32_t m_secondaryIndex;
    int32_t m_boundsKind;
    bool m_boundsValid;
    bool m_contentItem;
    bool m_collapsible;
    bool m_trailing = false;
};

/// Whether the item is a GlyphLayoutItem, told by one comparison of type_info addresses, so
/// that the loops over a paragraph's items can take a glyph's direct, inlined calls:
/// comparing type_info objects would compare the names' text for every other item. A second
/// copy of the type_info (another shared library) only makes it answer false, and the caller
/// then takes the virtual calls, which give the same values.
inline bool isGlyphItem(const LayoutItem_IF& item)
{
    return &typeid(item) == &typeid(GlyphLayoutItem);
}

/// A place where a line may or must break. Inside a line it takes no room; at a line end it
/// shows what it wraps (the hyphen glyph of a hyphenation point, or nothing).
class BreakLayoutItem : public LayoutItem_IFWrapper, public PooledAllocation<BreakLayoutItem> {
public:
    BreakLayoutItem(std::unique_ptr<LayoutItem_IF> wrapped, const BreakSpec& breakSpec, bool collapsible);

    std::unique_ptr<LayoutItem_IF> clone() const override;
    std::string description() const override;
    PWPosition advance(LineEnd lineEnd, double position) const override;
    PWPosition kerning() const override { return {}; }
    PWPosition measure(LineEnd lineEnd, double position) const override;
    BreakSpec breakSpec() const override { return m_breakSpec; }
    bool isBreakOpportunity() const override { return m_breakSpec.kind != kNoBreak; }
    bool isCollapsible() const override { return m_collapsible; }
    bool isContentItem() const override { return false; }
    void setTrailing(bool trailing) override { m_trailing = trailing; }
    bool isTrailing() const override { return m_trailing; }
    void setOffset(double offset) override { m_offset = offset; }
    double offset() const override { return m_offset; }
    void setPlacedAdvance(const PWPosition& advance) override { m_placedAdvance = advance; }
    PWPosition placedAdvance() const override { return m_placedAdvance; }
    std::unique_ptr<LE_IF> createNode(LineEnd lineEnd) const override;
    bool createPlainGlyph(LineEnd lineEnd, PlainGlyph& glyph) const override;

    void setCollapsibleFlag(bool collapsible) { m_collapsible = collapsible; }
    /// The wrapped item's room at any position, as if the line ended here.
    PWPosition measureWrapped(double position) const;

private:
    BreakSpec m_breakSpec;
    bool m_collapsible;
    bool m_trailing = false;
    double m_offset = 0.0;
    PWPosition m_placedAdvance;
};

/// An invisible character drawn, when invisibles are shown, as a mark glyph of another font.
class FilteredGlyphLayoutItem : public LayoutItem_IFWrapper, public PooledAllocation<FilteredGlyphLayoutItem> {
public:
    /// `font` is not owned and must outlive the item.
    FilteredGlyphLayoutItem(std::unique_ptr<LayoutItem_IF> wrapped, int32_t substituteGlyph, const Font_IF* font);
    /// With what `font` answers for the mark glyph at the item's size, so that placing the item
    /// need not ask again.
    FilteredGlyphLayoutItem(std::unique_ptr<LayoutItem_IF> wrapped, int32_t substituteGlyph, const Font_IF* font,
                            const GlyphMetrics& markMetrics);

    std::unique_ptr<LayoutItem_IF> clone() const override;
    std::string description() const override;
    int32_t glyph() const override { return m_substituteGlyph; }
    std::unique_ptr<LE_IF> createNode(LineEnd lineEnd) const override;
    bool createPlainGlyph(LineEnd lineEnd, PlainGlyph& glyph) const override;

private:
    FilteredGlyphLayoutItem(const FilteredGlyphLayoutItem& other) = default;

    int32_t m_substituteGlyph;
    const Font_IF* m_font;
    std::optional<GlyphMetrics> m_markMetrics;
};

/// A private-use character; a page-number field that stays unexpanded shows a "#Pn" marker
/// node in place of its glyph.
class VariableLayoutItem : public LayoutItem_IFWrapper, public PooledAllocation<VariableLayoutItem> {
public:
    VariableLayoutItem(std::unique_ptr<LayoutItem_IF> wrapped, bool mark);
    ~VariableLayoutItem() override;

    std::unique_ptr<LayoutItem_IF> clone() const override;
    std::string description() const override;
    PWPosition advance(LineEnd lineEnd, double position) const override;
    PWPosition measure(LineEnd lineEnd, double position) const override;
    std::unique_ptr<LE_IF> createNode(LineEnd lineEnd) const override;
    bool createPlainGlyph(LineEnd lineEnd, PlainGlyph& glyph) const override;

    /// For U+E666 only: makes the marker node through the installed glyph-node factory.
    void initPageNumberMarker(uint32_t codePoint);
    bool hasReplacement() const { return m_replacement != nullptr; }

private:
    VariableLayoutItem(const VariableLayoutItem& other);

    std::unique_ptr<LE_IF> m_replacement;
    bool m_mark;
    PWPosition m_replacementAdvance;
};

/// A tab in a left-ragged paragraph: reaches the next multiple of the tab stop distance.
class LeftJustifiedTabLayoutItem : public LayoutItem_IFWrapper, public PooledAllocation<LeftJustifiedTabLayoutItem> {
public:
    /// A distance that is not positive (stored files may hold one) is replaced by the default.
    LeftJustifiedTabLayoutItem(std::unique_ptr<LayoutItem_IF> wrapped, double tabStopDistance);

    std::unique_ptr<LayoutItem_IF> clone() const override;
    std::string description() const override;
    PWPosition advance(LineEnd lineEnd, double position) const override;
    PWPosition measure(LineEnd lineEnd, double position) const override;
    double tabStopDistance() const { return m_tabStopDistance; }

private:
    LeftJustifiedTabLayoutItem(const LeftJustifiedTabLayoutItem& other) = default;

    double m_tabStopDistance;
};

/// The empty item that a break wraps when it shows no hyphen.
class NullLayoutItem : public LayoutItem_IF, public PooledAllocation<NullLayoutItem> {
public:
    NullLayoutItem(ExpandedPosition expandedPosition, ContentPosition contentPosition, const CSItemStyle* style,
                   int32_t glyph, int32_t secondaryIndex);

    std::unique_ptr<LayoutItem_IF> clone() const override;
    std::string description() const override;
    PWPosition advance(LineEnd, double) const override { return {}; }
    PWPosition kerning() const override { return {}; }
    double tracking() const override { return 1.0; }
    PWPosition measure(LineEnd, double) const override { return {}; }
    StretchShrink stretchShrink() const override { return {}; }
    BreakSpec breakSpec() const override { return {}; }
    bool isBreakOpportunity() const override { return false; }
    bool isCollapsible() const override { return false; }
    void setCollapsible(bool) override {}
    bool isContentItem() const override { return false; }
    ContentPosition contentPosition() const override { return m_contentPosition; }
    ExpandedPosition expandedPosition() const override { return m_expandedPosition; }
    int32_t glyph() const override { return m_glyph; }
    PWBounds glyphBounds() const override { return {}; }
    const CSItemStyle* itemStyle() const override { return m_style; }
    int32_t secondaryIndex() const override { return m_secondaryIndex; }
    void setTrailing(bool) override {}
    bool isTrailing() const override { return false; }
    void setOffset(double) override {}
    double offset() const override { return 0.0; }
    void setPlacedAdvance(const PWPosition&) override {}
    PWPosition placedAdvance() const override { return {}; }
    std::unique_ptr<LE_IF> createNode(LineEnd) const override;

private:
    ExpandedPosition m_expandedPosition;
    ContentPosition m_contentPosition;
    const CSItemStyle* m_style;
    int32_t m_glyph;
    int32_t m_secondaryIndex;
};

} // namespace Q7_NS

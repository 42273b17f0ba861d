#pragma once

// How the line searches and the alignment read and set the items of each kind of paragraph
// list: the layout items (LayoutItemPosition) and the shaped items (ShapedItemPosition). The
// searches and the alignment are written once over these, so that a paragraph's lines come
// out the same, to the last bit, from either list.

#include "core_engine/text/q7_layout_items.h"
#include "core_engine/text/q7_shaped_items.h"

namespace Q7_NS {

template <class Position>
struct LineItems;

template <>
struct LineItems<LayoutItemPosition> {
    /// What measure answers for a shaped item: only the width is looked at.
    using Room = PWPosition;

    /// A glyph item is never a break: most items are passed over without a virtual call.
    static bool isPlainGlyph(LayoutItemPosition at) { return isGlyphItem(**at); }
    static bool isBreakOpportunity(LayoutItemPosition at) { return (*at)->isBreakOpportunity(); }
    static BreakSpec breakSpec(LayoutItemPosition at) { return (*at)->breakSpec(); }
    static bool isCollapsible(LayoutItemPosition at) { return (*at)->isCollapsible(); }
    static bool isTrailing(LayoutItemPosition at) { return (*at)->isTrailing(); }
    static void setTrailing(LayoutItemPosition at) { (*at)->setTrailing(true); }
    static StretchShrink stretchShrink(LayoutItemPosition at) { return (*at)->stretchShrink(); }
    static Room measure(LayoutItemPosition at, LineEnd lineEnd, double position)
    {
        return (*at)->measure(lineEnd, position);
    }
    /// The width and the stretch and shrink factors, read without the two virtual calls for a
    /// glyph (its class is final), as the measuring loops do for nearly every item.
    [[gnu::always_inline]] static double width(LayoutItemPosition at, LineEnd lineEnd, double position,
                                               StretchShrink& factors)
    {
        const LayoutItem_IF& item = **at;
        if (isGlyphItem(item)) {
            const auto& glyph = static_cast<const GlyphLayoutItem&>(item);
            factors = glyph.stretchShrink();
            return glyph.measure(lineEnd, position).x;
        }
        factors = item.stretchShrink();
        return item.measure(lineEnd, position).x;
    }
    static void place(LayoutItemPosition at, double offset, const Room& room)
    {
        LayoutItem_IF& item = **at;
        item.setOffset(offset);
        item.setPlacedAdvance(room);
    }
    /// placeNatural's per item step, with a glyph's direct calls.
    [[gnu::always_inline]] static double placeNaturally(LayoutItemPosition at, LineEnd lineEnd, double offset)
    {
        LayoutItem_IF& item = **at;
        if (isGlyphItem(item)) {
            auto& glyph = static_cast<GlyphLayoutItem&>(item);
            glyph.setOffset(offset);
            const PWPosition measured = glyph.measure(lineEnd, offset);
            glyph.setPlacedAdvance(measured);
            return measured.x;
        }
        item.setOffset(offset);
        const PWPosition measured = item.measure(lineEnd, offset);
        item.setPlacedAdvance(measured);
        return measured.x;
    }
};

template <>
struct LineItems<ShapedItemPosition> {
    struct Room {
        double x = 0.0;
    };

    static bool isPlainGlyph(ShapedItemPosition at) { return at->kind == ShapedItem::Kind::Glyph; }
    static bool isBreakOpportunity(ShapedItemPosition at) { return at->isBreakOpportunity(); }
    static BreakSpec breakSpec(ShapedItemPosition at)
    {
        return at->kind == ShapedItem::Kind::Break ? at->breakSpec : BreakSpec{};
    }
    static bool isCollapsible(ShapedItemPosition at) { return at->collapsible; }
    static bool isTrailing(ShapedItemPosition at) { return at->trailing; }
    static void setTrailing(ShapedItemPosition at) { at->trailing = true; }
    static StretchShrink stretchShrink(ShapedItemPosition at)
    {
        return at->stretchy ? StretchShrink{0.5, 0.5} : StretchShrink{};
    }
    static Room measure(ShapedItemPosition at, LineEnd lineEnd, double)
    {
        return Room{lineEnd == kAtLineEnd ? at->widthAtEnd : at->width};
    }
    [[gnu::always_inline]] static double width(ShapedItemPosition at, LineEnd lineEnd, double, StretchShrink& factors)
    {
        factors = at->stretchy ? StretchShrink{0.5, 0.5} : StretchShrink{};
        return lineEnd == kAtLineEnd ? at->widthAtEnd : at->width;
    }
    static void place(ShapedItemPosition at, double offset, const Room& room)
    {
        at->offset = offset;
        at->placedWidth = room.x;
    }
    [[gnu::always_inline]] static double placeNaturally(ShapedItemPosition at, LineEnd lineEnd, double offset)
    {
        at->offset = offset;
        at->placedWidth = lineEnd == kAtLineEnd ? at->widthAtEnd : at->width;
        return at->placedWidth;
    }
};

} // namespace Q7_NS

/*
 * Measures and draws the units of a line: a glyph item holds its own metrics, and the other items,
 * apart from the null item, wrap an item and change how it behaves as a break, a visible mark, a
 * page number or a tab. Widths come from advance and measure, which may depend on the line end and
 * the position; drawing goes through createPlainGlyph, which fills in plain values, or createNode,
 * which makes a node. Both drawing paths ask the installed glyph node factory and must agree on
 * what is drawn. Without a factory or a style, glyphs and marks draw nothing.
 */
#include "core_engine/text/q7_layout_items.h"

#include "core_engine/text/q7_glyph_node_factory_if.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_font_if.h"

#include <cmath>

namespace Q7_NS {
namespace {

// The one code point that initPageNumberMarker replaces; an item of any other keeps its wrapped
// glyph.
constexpr uint32_t kPageNumberMarkerCodePoint = 0xE666;
// Positions built by summing advances miss a tab stop by rounding; within this they are on it.
constexpr double kOnStopTolerance = 1e-6;

/// The content node's record of the character behind an item of this style and expansion.
CSItemPlacement placementOf(ContentPosition content, const CSItemStyle* style, ExpandedPosition expandedPosition)
{
    CSItemPlacement placement;
    placement.contentPosition = content;
    // Without a style the ascent, descent and baseline shift keep the defaults of CSItemPlacement.
    if (style) {
        placement.ascent = style->font.effectiveMetrics.ascent;
        placement.descent = style->font.effectiveMetrics.descent;
        placement.baselineShift = style->font.baselineShift;
    }
    // The position is dereferenced here, so it must point at a record: the end, which stands for
    // "no expanded item", must not reach this line.
    const PWExpandedCSItem& expanded = **expandedPosition;
    placement.expansionIndex = expanded.index;
    placement.expansionLength = expanded.count;
    return placement;
}

/// The content node's record of the character behind an item.
CSItemPlacement placementOf(const LayoutItem_IF& item)
{
    return placementOf(item.contentPosition(), item.itemStyle(), item.expandedPosition());
}

/// Wraps a drawing node in the laid-out text node that fits the item.
std::unique_ptr<LE_IF> wrapAsTextNode(const LayoutItem_IF& item, std::unique_ptr<LE_IF> node, bool hidden)
{
    // The factory may decline a glyph; the null is passed on, so that no text node is made around
    // nothing.
    if (!node)
        return nullptr;
    // Only an item that stands for a character of the content has a placement to record; an
    // inserted glyph gets a node without one.
    if (item.isContentItem())
        return std::make_unique<LE_CSItem>(std::move(node), hidden, placementOf(item));
    return std::make_unique<LELayoutItem>(std::move(node), hidden);
}

} // namespace

// ---------------------------------------------------------------------------------------------

GlyphLayoutItem::GlyphLayoutItem(const GlyphItemFields& fields)
    : m_expandedPosition(fields.expandedPosition)
    , m_contentPosition(fields.contentPosition)
    , m_itemStyle(fields.itemStyle)
    , m_advanceX(fields.advance.x)
    , m_advanceY(fields.advance.y)
    , m_boundsX(fields.glyphBounds ? fields.glyphBounds->origin.x : 0.0)
    , m_boundsY(fields.glyphBounds ? fields.glyphBounds->origin.y : 0.0)
    , m_boundsWidth(fields.glyphBounds ? fields.glyphBounds->extents.width : 0.0)
    , m_boundsHeight(fields.glyphBounds ? fields.glyphBounds->extents.height : 0.0)
    , m_kerningX(fields.kerning.x)
    , m_kerningY(fields.kerning.y)
    , m_tracking(fields.tracking)
    , m_stretchShrink(fields.stretchShrink)
    , m_glyph(fields.glyph)
    , m_secondaryIndex(fields.secondaryIndex)
    , m_boundsKind(fields.glyphBounds ? fields.glyphBounds->kind : static_cast<int32_t>(PWBounds::Point))
    , m_boundsValid(fields.glyphBounds ? fields.glyphBounds->valid : false)
    , m_contentItem(fields.contentItem)
    , m_collapsible(fields.collapsible)
{
}

// For a glyph that stands for a content character, hence the fixed true for the content flag. The
// metrics are copied field by field, so the item does not depend on the lifetime of the record
// they came from.
GlyphLayoutItem::GlyphLayoutItem(ExpandedPosition expandedPosition, ContentPosition contentPosition, int32_t glyph,
                                 const GlyphMetrics& metrics, const CSItemStyle* itemStyle, int32_t secondaryIndex,
                                 const PWPosition& kerning, double tracking, const StretchShrink& stretchShrink,
                                 bool collapsible)
    : m_expandedPosition(expandedPosition)
    , m_contentPosition(contentPosition)
    , m_itemStyle(itemStyle)
    , m_advanceX(metrics.advance.x)
    , m_advanceY(metrics.advance.y)
    , m_boundsX(metrics.bounds.origin.x)
    , m_boundsY(metrics.bounds.origin.y)
    , m_boundsWidth(metrics.bounds.extents.width)
    , m_boundsHeight(metrics.bounds.extents.height)
    , m_kerningX(kerning.x)
    , m_kerningY(kerning.y)
    , m_tracking(tracking)
    , m_stretchShrink(stretchShrink)
    , m_glyph(glyph)
    , m_secondaryIndex(secondaryIndex)
    , m_boundsKind(metrics.bounds.kind)
    , m_boundsValid(metrics.bounds.valid)
    , m_contentItem(true)
    , m_collapsible(collapsible)
{
}

// The copy shares the style pointer and the two positions, so the expanded items and the content
// must outlive clones as well.
std::unique_ptr<LayoutItem_IF> GlyphLayoutItem::clone() const { return std::make_unique<GlyphLayoutItem>(*this); }

std::string GlyphLayoutItem::description() const { return "GlyphLayoutItem[LayoutItem_IF]"; }

// A glyph is equally wide inside a line and at its end, wherever it starts; the items that wrap it
// bring in such differences.
PWPosition GlyphLayoutItem::advance(LineEnd, double) const { return PWPosition(m_advanceX, m_advanceY); }

// Puts the bounds together again from the separate fields. An item built without bounds answers
// with a zero box of kind Point that is marked not valid.
PWBounds GlyphLayoutItem::glyphBounds() const
{
    PWBounds bounds;
    bounds.origin = PWPosition(m_boundsX, m_boundsY);
    bounds.extents = PWExtents(m_boundsWidth, m_boundsHeight);
    bounds.kind = m_boundsKind;
    bounds.valid = m_boundsValid;
    return bounds;
}

std::unique_ptr<LE_IF> GlyphLayoutItem::createNode(LineEnd) const
{
    GlyphNodeFactory_IF* factory = GlyphNodeFactorySeam::installed().get();
    if (!factory || !m_itemStyle)
        return nullptr;
    GlyphNodeRequest request;
    request.glyph = m_glyph;
    request.style = m_itemStyle;
    request.bounds = glyphBounds();
    // This class ignores both arguments, so any values would give the same advance.
    request.advance = advance(kInsideLine, 0.0);
    // A node per character of a book: the fields are read directly, not through the interface.
    if (m_contentItem) {
        // A content node straight from the factory is the first choice; when the factory returns
        // null, the glyph node is made and wrapped below instead.
        if (std::unique_ptr<LE_IF> node = factory->makeGlyphContentNode(
                request, placementOf(m_contentPosition, m_itemStyle, m_expandedPosition)))
            return node;
    }
    return wrapAsTextNode(*this, factory->makeGlyphNode(request), /*hidden=*/false);
}

bool GlyphLayoutItem::createPlainGlyph(LineEnd, PlainGlyph& glyph) const
{
    GlyphNodeFactory_IF* factory = GlyphNodeFactorySeam::installed().get();
    // An inserted glyph, which has no content character, is refused here and left to createNode.
    if (!factory || !m_itemStyle || !m_contentItem)
        return false;
    // What createNode asks for a content node; a plain glyph has no use for the advance.
    GlyphNodeRequest request;
    request.glyph = m_glyph;
    request.style = m_itemStyle;
    request.bounds = glyphBounds();
    return factory->makePlainGlyph(request, placementOf(m_contentPosition, m_itemStyle, m_expandedPosition), glyph);
}

// ---------------------------------------------------------------------------------------------

BreakLayoutItem::BreakLayoutItem(std::unique_ptr<LayoutItem_IF> wrapped, const BreakSpec& breakSpec, bool collapsible)
    : LayoutItem_IFWrapper(std::move(wrapped))
    , m_breakSpec(breakSpec)
    , m_collapsible(collapsible)
{
}

std::unique_ptr<LayoutItem_IF> BreakLayoutItem::clone() const { return std::make_unique<BreakLayoutItem>(*this); }

std::string BreakLayoutItem::description() const { return describe("BreakLayoutItem"); }

PWPosition BreakLayoutItem::advance(LineEnd lineEnd, double position) const
{
    // A break that the line does not end at takes no room. With a wrapped hyphen 1.2 mm wide, the
    // item adds 0 inside the line and 1.2 at its end.
    if (lineEnd != kAtLineEnd)
        return {};
    return wrapped().advance(lineEnd, position);
}

PWPosition BreakLayoutItem::measure(LineEnd lineEnd, double position) const
{
    // Must use the same test as advance, or the room reserved for the break and the distance moved
    // past it would differ.
    if (lineEnd != kAtLineEnd)
        return {};
    return wrapped().measure(lineEnd, position);
}

// Gives the width the break would have if the line ended at it, without the caller having to place
// it at a line end first.
PWPosition BreakLayoutItem::measureWrapped(double position) const { return wrapped().measure(kAtLineEnd, position); }

std::unique_ptr<LE_IF> BreakLayoutItem::createNode(LineEnd lineEnd) const
{
    // A break that was not taken leaves no trace in the line, so its hyphen, if it has one,
    // appears only at the end.
    if (lineEnd != kAtLineEnd)
        return nullptr;
    return wrapped().createNode(lineEnd);
}

bool BreakLayoutItem::createPlainGlyph(LineEnd lineEnd, PlainGlyph& glyph) const
{
    // Inside a line this answers false, and createNode then returns null, so both paths draw
    // nothing for a break that was not taken.
    return lineEnd == kAtLineEnd && wrapped().createPlainGlyph(lineEnd, glyph);
}

// ---------------------------------------------------------------------------------------------

FilteredGlyphLayoutItem::FilteredGlyphLayoutItem(std::unique_ptr<LayoutItem_IF> wrapped, int32_t substituteGlyph,
                                                 const Font_IF* font)
    : LayoutItem_IFWrapper(std::move(wrapped))
    , m_substituteGlyph(substituteGlyph)
    , m_font(font)
{
}

FilteredGlyphLayoutItem::FilteredGlyphLayoutItem(std::unique_ptr<LayoutItem_IF> wrapped, int32_t substituteGlyph,
                                                 const Font_IF* font, const GlyphMetrics& markMetrics)
    : FilteredGlyphLayoutItem(std::move(wrapped), substituteGlyph, font)
{
    // Keeping the measurements spares the font from being asked again each time the mark is drawn;
    // the other constructor leaves them unset.
    m_markMetrics = markMetrics;
}

std::unique_ptr<LayoutItem_IF> FilteredGlyphLayoutItem::clone() const
{
    return std::unique_ptr<LayoutItem_IF>(new FilteredGlyphLayoutItem(*this));
}

std::string FilteredGlyphLayoutItem::description() const { return describe("FilteredGlyphLayoutItem"); }

std::unique_ptr<LE_IF> FilteredGlyphLayoutItem::createNode(LineEnd) const
{
    GlyphNodeFactory_IF* factory = GlyphNodeFactorySeam::installed().get();
    const CSItemStyle* style = itemStyle();
    if (!factory || !style || !m_font)
        return nullptr;
    GlyphNodeRequest request;
    request.glyph = m_substituteGlyph;
    request.style = style;
    // The glyph index belongs to this font and not to the style's own font; the style still sets
    // the size at which the mark is measured.
    request.substituteFont = m_font;
    const Glyph glyph = static_cast<Glyph>(m_substituteGlyph);
    // Measurements handed over at construction win; otherwise the font answers now, at the style's
    // effective size.
    request.bounds = m_markMetrics ? m_markMetrics->bounds : m_font->getGlyphBounds(glyph, style->font.effectiveSize);
    request.advance = m_markMetrics ? m_markMetrics->advance : m_font->getAdvance(glyph, style->font.effectiveSize);
    request.mark = true;
    if (isContentItem()) {
        if (std::unique_ptr<LE_IF> node = factory->makeGlyphContentNode(request, placementOf(*this)))
            return node;
    }
    // Unlike an ordinary glyph, the mark is wrapped as hidden, since it stands for a character
    // that is itself invisible.
    return wrapAsTextNode(*this, factory->makeGlyphNode(request), /*hidden=*/true);
}

bool FilteredGlyphLayoutItem::createPlainGlyph(LineEnd, PlainGlyph& glyph) const
{
    GlyphNodeFactory_IF* factory = GlyphNodeFactorySeam::installed().get();
    // Every blank of a text comes here: its character is asked of the wrapped item directly
    // rather than through this item's forwarding.
    const LayoutItem_IF& character = wrapped();
    const CSItemStyle* style = character.itemStyle();
    // The same conditions as in createNode, plus the content test: a mark for an item without a
    // content character has to be made as a node.
    if (!factory || !style || !m_font || !character.isContentItem())
        return false;
    GlyphNodeRequest request;
    request.glyph = m_substituteGlyph;
    request.style = style;
    request.substituteFont = m_font;
    request.bounds = m_markMetrics ? m_markMetrics->bounds
                                   : m_font->getGlyphBounds(static_cast<Glyph>(m_substituteGlyph),
                                                            style->font.effectiveSize);
    request.mark = true;
    // The placement is that of the character behind the mark, so the glyph drawn is the substitute
    // while the content position stays the character's own.
    return factory->makePlainGlyph(request, placementOf(character), glyph);
}

// ---------------------------------------------------------------------------------------------

VariableLayoutItem::VariableLayoutItem(std::unique_ptr<LayoutItem_IF> wrapped, bool mark)
    : LayoutItem_IFWrapper(std::move(wrapped))
    , m_mark(mark)
{
}

// The replacement node is cloned along with the wrapped item, so both copies can draw it; an item
// without a replacement stays without one.
VariableLayoutItem::VariableLayoutItem(const VariableLayoutItem& other)
    : LayoutItem_IFWrapper(other)
    , m_replacement(other.m_replacement ? other.m_replacement->clone() : nullptr)
    , m_mark(other.m_mark)
    , m_replacementAdvance(other.m_replacementAdvance)
{
}

VariableLayoutItem::~VariableLayoutItem() = default;

std::unique_ptr<LayoutItem_IF> VariableLayoutItem::clone() const
{
    return std::unique_ptr<LayoutItem_IF>(new VariableLayoutItem(*this));
}

std::string VariableLayoutItem::description() const { return describe("VariableLayoutItem"); }

PWPosition VariableLayoutItem::advance(LineEnd lineEnd, double position) const
{
    // Once replaced, the item has the marker's width at any position and at either line end; the
    // wrapped glyph no longer counts.
    if (m_replacement)
        return m_replacementAdvance;
    return wrapped().advance(lineEnd, position);
}

PWPosition VariableLayoutItem::measure(LineEnd lineEnd, double position) const
{
    // Answers as advance does, so that breaking and placing a line see the same width.
    if (m_replacement)
        return m_replacementAdvance;
    return wrapped().measure(lineEnd, position);
}

// Has to be called after construction, as the constructor sets no replacement. If the code point
// differs, the factory or style is missing, or no marker is made, the item goes on behaving as the
// wrapped one.
void VariableLayoutItem::initPageNumberMarker(uint32_t codePoint)
{
    if (codePoint != kPageNumberMarkerCodePoint)
        return;
    GlyphNodeFactory_IF* factory = GlyphNodeFactorySeam::installed().get();
    const CSItemStyle* style = itemStyle();
    if (!factory || !style)
        return;
    PWPosition advance;
    std::unique_ptr<LE_IF> marker = factory->makePageNumberMarker(*style, m_mark, advance);
    if (!marker)
        return;
    // Replacement and advance are set together and only on success, since advance and measure take
    // a present replacement to mean that its width is known.
    m_replacement = std::move(marker);
    // Only the horizontal part is kept, so the marker never moves the line up or down.
    m_replacementAdvance = PWPosition(advance.x, 0.0);
}

std::unique_ptr<LE_IF> VariableLayoutItem::createNode(LineEnd lineEnd) const
{
    if (!m_replacement)
        return wrapped().createNode(lineEnd);
    // The marker stands for the whole expansion, so the record's own index and count are
    // overridden: a first record of three, 0 of 3, is stored as 0 of 1.
    CSItemPlacement placement = placementOf(*this);
    placement.expansionIndex = 0;
    placement.expansionLength = 1;
    // A clone is handed out because the item keeps its replacement and may be asked for a node
    // again.
    return std::make_unique<LE_CSItem>(m_replacement->clone(), m_mark, placement);
}

bool VariableLayoutItem::createPlainGlyph(LineEnd lineEnd, PlainGlyph& glyph) const
{
    // A replaced item is no plain glyph; answering false sends the caller to createNode, which
    // draws the marker.
    return !m_replacement && wrapped().createPlainGlyph(lineEnd, glyph);
}

// ---------------------------------------------------------------------------------------------

LeftJustifiedTabLayoutItem::LeftJustifiedTabLayoutItem(std::unique_ptr<LayoutItem_IF> wrapped, double tabStopDistance)
    : LayoutItem_IFWrapper(std::move(wrapped))
    , m_tabStopDistance(std::isfinite(tabStopDistance) && tabStopDistance > 0.0 ? tabStopDistance
                                                                               : kDefaultTabStopDistance)
{
}

std::unique_ptr<LayoutItem_IF> LeftJustifiedTabLayoutItem::clone() const
{
    return std::unique_ptr<LayoutItem_IF>(new LeftJustifiedTabLayoutItem(*this));
}

std::string LeftJustifiedTabLayoutItem::description() const { return describe("LeftJustifiedTabLayoutItem"); }

PWPosition LeftJustifiedTabLayoutItem::advance(LineEnd lineEnd, double position) const
{
    PWPosition wrappedAdvance = wrapped().advance(lineEnd, position);
    if (lineEnd == kAtLineEnd)
        return wrappedAdvance;
    // Inside a line this is the full stop distance whatever the position; the gap that is really
    // left to the next stop comes from measure.
    wrappedAdvance.x = m_tabStopDistance;
    return wrappedAdvance;
}

PWPosition LeftJustifiedTabLayoutItem::measure(LineEnd lineEnd, double position) const
{
    // A tab that ends the line does not reach for a stop: it takes just the advance of the wrapped
    // item.
    if (lineEnd == kAtLineEnd)
        return wrapped().advance(lineEnd, position);
    // Left of the line's origin the origin itself acts as the next stop: from -3 the tab is 3
    // wide.
    if (position < 0.0)
        return PWPosition(-position, 0.0);
    // The constructor admits only a finite distance above zero, so the division is defined. With
    // stops every 10, position 23 gives floor(2.3) + 1 = 3, a stop at 30 and a width of 7;
    // position 20 goes on to 30, as a tab on a stop moves to the next.
    double nextStop = (std::floor(position / m_tabStopDistance) + 1.0) * m_tabStopDistance;
    // From 29.9999999 the stop at 30 is only 0.0000001 away, so the tab goes on to 40; otherwise
    // it would have almost no width.
    if (nextStop - position < kOnStopTolerance)
        nextStop += m_tabStopDistance;
    return PWPosition(nextStop - position, 0.0);
}

// ---------------------------------------------------------------------------------------------

NullLayoutItem::NullLayoutItem(ExpandedPosition expandedPosition, ContentPosition contentPosition,
                               const CSItemStyle* style, int32_t glyph, int32_t secondaryIndex)
    : m_expandedPosition(expandedPosition)
    , m_contentPosition(contentPosition)
    , m_style(style)
    , m_glyph(glyph)
    , m_secondaryIndex(secondaryIndex)
{
}

// As with a glyph item, the copy refers to the same style and positions.
std::unique_ptr<LayoutItem_IF> NullLayoutItem::clone() const { return std::make_unique<NullLayoutItem>(*this); }

std::string NullLayoutItem::description() const { return "NullLayoutItem[LayoutItem_IF]"; }

// The item keeps its place in the content, with style and glyph, but has nothing to draw, so
// callers must expect null here.
std::unique_ptr<LE_IF> NullLayoutItem::createNode(LineEnd) const { return nullptr; }

} // namespace Q7_NS

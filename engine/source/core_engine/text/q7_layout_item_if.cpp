/*
 * Passes layout item calls through to one owned item, so that a decorating item overrides just the
 * calls it changes. Wrappers nest, and a call runs inward until some layer answers it; state set
 * through a wrapper, such as the offset or the trailing flag, lands in the item that finally
 * stores it. The wrapped pointer is used without a null check, so a wrapper must be built around a
 * real item.
 */
#include "core_engine/text/q7_layout_item_if.h"

#include "core_engine/layout/q7_le_if.h"

namespace Q7_NS {

LayoutItem_IFWrapper::LayoutItem_IFWrapper(std::unique_ptr<LayoutItem_IF> wrapped)
    : m_wrapped(std::move(wrapped))
{
}

// Cloning gives the copy a wrapped item of its own, so a setter called on one does not reach the
// other.
LayoutItem_IFWrapper::LayoutItem_IFWrapper(const LayoutItem_IFWrapper& other)
    : LayoutItem_IF(other)
    , m_wrapped(other.m_wrapped->clone())
{
}

LayoutItem_IFWrapper::~LayoutItem_IFWrapper() = default;

std::string LayoutItem_IFWrapper::describe(const char* className) const
{
    // Names nest from the outside in: a break around a glyph item reads
    // BreakLayoutItem[GlyphLayoutItem[LayoutItem_IF]].
    return std::string(className) + "[" + m_wrapped->description() + "]";
}

std::string LayoutItem_IFWrapper::description() const { return describe("LayoutItem_IFWrapper"); }
PWPosition LayoutItem_IFWrapper::advance(LineEnd lineEnd, double position) const { return m_wrapped->advance(lineEnd, position); }
PWPosition LayoutItem_IFWrapper::kerning() const { return m_wrapped->kerning(); }
double LayoutItem_IFWrapper::tracking() const { return m_wrapped->tracking(); }
PWPosition LayoutItem_IFWrapper::measure(LineEnd lineEnd, double position) const { return m_wrapped->measure(lineEnd, position); }
StretchShrink LayoutItem_IFWrapper::stretchShrink() const { return m_wrapped->stretchShrink(); }
BreakSpec LayoutItem_IFWrapper::breakSpec() const { return m_wrapped->breakSpec(); }
bool LayoutItem_IFWrapper::isBreakOpportunity() const { return m_wrapped->isBreakOpportunity(); }
bool LayoutItem_IFWrapper::isCollapsible() const { return m_wrapped->isCollapsible(); }
void LayoutItem_IFWrapper::setCollapsible(bool collapsible) { m_wrapped->setCollapsible(collapsible); }
bool LayoutItem_IFWrapper::isContentItem() const { return m_wrapped->isContentItem(); }
ContentPosition LayoutItem_IFWrapper::contentPosition() const { return m_wrapped->contentPosition(); }
ExpandedPosition LayoutItem_IFWrapper::expandedPosition() const { return m_wrapped->expandedPosition(); }
int32_t LayoutItem_IFWrapper::glyph() const { return m_wrapped->glyph(); }
PWBounds LayoutItem_IFWrapper::glyphBounds() const { return m_wrapped->glyphBounds(); }
const CSItemStyle* LayoutItem_IFWrapper::itemStyle() const { return m_wrapped->itemStyle(); }
int32_t LayoutItem_IFWrapper::secondaryIndex() const { return m_wrapped->secondaryIndex(); }
void LayoutItem_IFWrapper::setTrailing(bool trailing) { m_wrapped->setTrailing(trailing); }
bool LayoutItem_IFWrapper::isTrailing() const { return m_wrapped->isTrailing(); }
void LayoutItem_IFWrapper::setOffset(double offset) { m_wrapped->setOffset(offset); }
double LayoutItem_IFWrapper::offset() const { return m_wrapped->offset(); }
void LayoutItem_IFWrapper::setPlacedAdvance(const PWPosition& advance) { m_wrapped->setPlacedAdvance(advance); }
PWPosition LayoutItem_IFWrapper::placedAdvance() const { return m_wrapped->placedAdvance(); }
// The wrapped item builds the node from its own answers, so an outer item's override of advance
// does not change what is drawn here.
std::unique_ptr<LE_IF> LayoutItem_IFWrapper::createNode(LineEnd lineEnd) const { return m_wrapped->createNode(lineEnd); }
bool LayoutItem_IFWrapper::createPlainGlyph(LineEnd lineEnd, PlainGlyph& glyph) const
{
    // An item that overrides createNode has to override this as well, or a line that asks here
    // first would get the wrapped glyph instead.
    return m_wrapped->createPlainGlyph(lineEnd, glyph);
}

} // namespace Q7_NS

/*
 * Draws and hit-tests a single glyph held as a leaf of the layout tree. The node composes its
 * location with its parent's, culls by render box, sets the view's transform and then lets its
 * glyph data hand a record to the view. That order matters because the record carries no position
 * of its own.
 */
#include "core_engine/portrayal/q7_glyph_node.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/portrayal/q7_graphic_decorators.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/render/q7_styled_view_if.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/text/q7_le_baseline_if.h"

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace Q7_NS {

LEGlyphImpl::LEGlyphImpl(int32_t glyph, HandleType<GlyphRenderStyle> style, const PWBounds& inkBounds,
                         bool resetStyle)
    : style(std::move(style)), glyph(glyph), resetStyle(resetStyle), m_inkValid(inkBounds.valid),
      m_inkKind(static_cast<int8_t>(inkBounds.kind)), m_inkX(inkBounds.origin.x), m_inkY(inkBounds.origin.y),
      m_inkWidth(inkBounds.extents.width), m_inkHeight(inkBounds.extents.height)
{
}

// The centre is derived, not stored: a corner x of 1 and a width of 4 give 3.
PWBounds LEGlyphImpl::inkBounds() const
{
    PWBounds ink;
    ink.valid = m_inkValid;
    ink.kind = m_inkKind;
    ink.origin = PWPosition(m_inkX, m_inkY);
    ink.extents = PWExtents(m_inkWidth, m_inkHeight);
    ink.centre = PWPosition(m_inkX + 0.5 * m_inkWidth, m_inkY + 0.5 * m_inkHeight);
    return ink;
}

void LEGlyphImpl::draw(StyledView_IF& view) const
{
    if (!style || !style->font || !drawableGlyphSize(style->textAttributes.size))
        return;
    GlyphRecord record;
    record.glyph = static_cast<Glyph>(glyph);
    record.bounds = inkBounds();
    // Culling is off here because portray has already tested the render box when asked to.
    view.portray(record, style, /*cull=*/false);
}

LEGlyphNode::LEGlyphNode(int32_t glyph, HandleType<GlyphRenderStyle> style, const PWBounds& inkBounds,
                         bool resetStyle, const PWLocation& location)
    : LEHostImpl(LEGlyphImpl(glyph, std::move(style), inkBounds, resetStyle))
{
    setLocation(location);
}

std::unique_ptr<LE_IF> LEGlyphNode::clone() const { return std::unique_ptr<LE_IF>(new LEGlyphNode(*this)); }

void LEGlyphNode::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                          bool cull)
{
    const PWLocation composed = composeLocation(parentLocation, getLocation());
    const LEGlyphImpl& own = impl();
    // A culled glyph returns before touching the view, so its style reset is not issued either.
    if (cull && !view.isVisible(own.renderBox(), composed))
        return;
    view.setTransform(composed);
    if (own.resetStyle)
        view.resetGlyphStyle();
    own.draw(view);
    // Independent of draw: a glyph whose style has no font still gets its box outlined when its
    // ink is valid.
    if ((context.options & kOutlineGlyphInkBoxes) && own.inkBounds().valid)
        outlineGlyphInkBox(view, own.inkBounds());
}

// The point is compared with the render box directly, without applying the node's location, so it
// must already be in the glyph's own frame. tolerance widens the box and is left unchanged.
bool LEGlyphNode::hit(PWView_IF&, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                      bool suppressVisit)
{
    if (!isPositionInBounds(widenedBounds(impl().renderBox(), tolerance), point))
        return false;
    // A suppressed visit still reports the hit through the return value.
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

} // namespace Q7_NS

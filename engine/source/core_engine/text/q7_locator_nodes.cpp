/*
 * Layout nodes that wrap one other node and change how it is drawn or placed: a drop shadow, an
 * extra location, and an alignment to a reference point. Drawing goes down through the wrapper,
 * which adds its own step before passing it on; bounds come back up, grown by the shadow or moved
 * by the wrapped node's location. An aligner does its work once, in its constructor, and is a
 * plain locator afterwards, so it does not follow later changes of the wrapped bounds.
 */
#include "core_engine/text/q7_locator_nodes.h"

#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/render/q7_styled_view_if.h"

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

// A wrapper may hold no node; its clone then holds none either.
std::unique_ptr<LE_IF> cloneOrNull(const LE_IF* node) { return node ? node->clone() : nullptr; }

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

ShadowAttributes sanitised(const ShadowAttributes& shadow)
{
    ShadowAttributes result = shadow;
    // The finite test comes first, since max alone would let an infinite blur through and the
    // styled bounds would grow with it.
    result.blur = std::max(0.0, finiteOrZero(shadow.blur));
    result.offset = PWPosition(finiteOrZero(shadow.offset.x), finiteOrZero(shadow.offset.y));
    // A NaN would pass through clamp unchanged, so it is tested first. Any non-finite alpha
    // becomes 1, while 1.4 is clamped to 1 and -0.2 to 0.
    result.alpha = std::isfinite(shadow.alpha) ? std::clamp(shadow.alpha, 0.0, 1.0) : 1.0;
    return result;
}

} // namespace

// --- LEShadowGeom

LEShadowGeom::LEShadowGeom(std::unique_ptr<LE_IF> wrapped, const ShadowAttributes& shadow, bool endGroup,
                           bool textShadow)
    : LE_IFWrapper(std::move(wrapped)), m_shadow(sanitised(shadow)), m_endGroup(endGroup), m_textShadow(textShadow)
{
}

std::unique_ptr<LE_IF> LEShadowGeom::clone() const
{
    // The constructor cleans the attributes again, which leaves values already cleaned as they
    // are.
    return std::make_unique<LEShadowGeom>(cloneOrNull(wrappedOrNull()), m_shadow, m_endGroup, m_textShadow);
}

std::string LEShadowGeom::getDebugName() const
{
    return "LEShadowGeom[D: " + (wrappedOrNull() ? wrappedOrNull()->getDebugName() : std::string()) + "]";
}

void LEShadowGeom::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                           bool cull)
{
    PWLocation composed;
    if (!composeAndCull(*this, view, parentLocation, cull, composed))
        return;
    const uint64_t wanted = m_textShadow ? kShowTextShadows : kShowShapeShadows;
    const bool drawShadow = !context.simplifiedDrawing && (context.options & wanted) != 0;
    if (!drawShadow) {
        // The composed location served only the cull test; the wrapped node gets the parent's
        // location as it came. It is not asked to cull again: its own bounds leave out the shadow,
        // so a shadow still in view could be lost with it.
        wrapped().portray(view, parentLocation, context, /*cull=*/false);
        return;
    }
    view.beginShadow(m_shadow);
    wrapped().portray(view, parentLocation, context, /*cull=*/false);
    // Without m_endGroup the shadow group is still open on return, and ending it is left to later
    // drawing.
    if (m_endGroup)
        view.endShadow();
}

// Unites the bounds with a copy moved by the offset and widened by the blur. An x range of 0 to 10
// with offset 4 and blur 2 has its shadow from 2 to 16, so the result runs from 0 to 16. Origin
// and centre are both positions and must move together.
PWBounds LEShadowGeom::withShadow(PWBounds bounds) const
{
    if (!bounds.valid)
        return bounds;
    PWBounds shadow = bounds;
    shadow.origin += m_shadow.offset;
    shadow.centre += m_shadow.offset;
    return bounds.unite(widenedBounds(shadow, m_shadow.blur));
}

PWBounds LEShadowGeom::getStyledBounds() const { return withShadow(wrapped().getStyledBounds()); }

PWBounds LEShadowGeom::getRenderBounds(PWView_IF& view) const { return withShadow(wrapped().getRenderBounds(view)); }

// --- LELocator

LELocator::LELocator(std::unique_ptr<LE_IF> wrapped, const PWLocation& location)
    : LE_IFWrapper(std::move(wrapped)), m_location(location)
{
}

std::unique_ptr<LE_IF> LELocator::clone() const
{
    return std::make_unique<LELocator>(cloneOrNull(wrappedOrNull()), m_location);
}

void LELocator::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                        bool cull)
{
    // Only the locator's own location is composed here. The wrapped node adds its own, so
    // including it would apply it twice.
    wrapped().portray(view, composeLocation(parentLocation, m_location), context, cull);
}

// Leaves m_location out, as that places the result in the parent. The aligner's constructor relies
// on this: it measures after the location is set.
PWBounds LELocator::getBounds() const { return transformBounds(wrapped().getBounds(), wrapped().getLocation()); }

PWBounds LELocator::getStyledBounds() const
{
    return transformBounds(wrapped().getStyledBounds(), wrapped().getLocation());
}

PWBounds LELocator::getRenderBounds(PWView_IF& view) const
{
    return transformBounds(wrapped().getRenderBounds(view), wrapped().getLocation());
}

PWBounds LELocator::hitArea(PWView_IF& view, double tolerance) const
{
    return widenedBounds(getRenderBounds(view), tolerance);
}

bool LELocator::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                    bool suppressVisit)
{
    if (!isPositionInBounds(hitArea(view, tolerance), point))
        return false;
    // The wrapped node is drawn at its own location inside this frame, so it is asked in its
    // own frame as a parent asks a child.
    const PWPosition local = mapIntoFrame(point, wrapped().getLocation());
    if (!wrapped().hit(view, local, tolerance, visitor, suppressVisit))
        return false;
    // The wrapped node was asked with the same visitor first, so the locator is visited after it.
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

// --- aligners

PWPosition CentreAlignPolicy::reference(const PWBounds& bounds)
{
    // The origin is the minimum corner: origin (2, 3) with extents 10 by 4 gives (7, 5).
    return bounds.origin + PWPosition(0.5 * bounds.extents.width, 0.5 * bounds.extents.height);
}

PWPosition TopLeftAlignPolicy::reference(const PWBounds& bounds)
{
    return PWPosition(bounds.origin.x, bounds.origin.y + bounds.extents.height);
}

PWPosition BottomLeftAlignPolicy::reference(const PWBounds& bounds) { return bounds.origin; }

// The order matters: the node's location is handed to the locator before it is cleared, and the
// bounds are measured with it cleared, or it would count twice. With the centre policy, a node at
// (100, 50) whose own bounds centre on (7, 5) ends at (-7, -5) inside a locator at (100, 50), so
// its centre is drawn at (100, 50). Invalid bounds give no shift.
template <class Policy>
LEAligner<Policy>::LEAligner(std::unique_ptr<LE_IF> wrapped) : LELocator(std::move(wrapped))
{
    LE_IF& node = this->wrapped();
    setLocation(node.getLocation());
    node.setLocation(PWLocation());
    const PWBounds measured = getBounds();
    const PWPosition reference = measured.valid ? Policy::reference(measured) : PWPosition();
    node.setLocation(PWLocation(PWPosition(-reference.x, -reference.y), PWOrientation(0.0)));
}

// Takes an already aligned node as it is. Aligning again would take the node's inner shift for the
// locator's location and lose the real one.
template <class Policy>
LEAligner<Policy>::LEAligner(Copy, std::unique_ptr<LE_IF> wrapped, const PWLocation& location)
    : LELocator(std::move(wrapped), location)
{
}

template <class Policy>
std::unique_ptr<LE_IF> LEAligner<Policy>::clone() const
{
    return std::unique_ptr<LE_IF>(new LEAligner(Copy{}, cloneOrNull(wrappedOrNull()), getLocation()));
}

// The header declares these instantiations extern, so a new policy needs a line both there and
// here.
template class LEAligner<CentreAlignPolicy>;
template class LEAligner<TopLeftAlignPolicy>;
template class LEAligner<BottomLeftAlignPolicy>;

} // namespace Q7_NS

/*
 * Wraps a layout node to change how it is drawn or picked: a hit reported in its place, a dashed
 * outline over it, a clip around it, or an overall alpha. The drawing decorators first compose
 * their location and stop if culled, then hand the wrapped node the same parentLocation they
 * received, not the composed one. View state they set matters for order: the transform comes
 * before the clip or outline that relies on it, and the alpha is put back afterwards.
 */
#include "core_engine/portrayal/q7_graphic_decorators.h"

#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/render/q7_clip_scope.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/styles/q7_font_if.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

// A 0.66-point dash (a single-precision constant) drawn twice as long, in document
// millimetres per device unit, so that it keeps its length on screen at every zoom.
constexpr double kDashPoints = 2.0 * static_cast<double>(0.66f);
// The reduced-opacity share of the overall alpha, a single-precision constant.
constexpr double kReducedOpacity = static_cast<double>(0.15f);

// Cloning and naming accept a decorator without a wrapped node; drawing and hit testing go through
// wrapped() and need one.
std::unique_ptr<LE_IF> cloneOrNull(const LE_IF* node) { return node ? node->clone() : nullptr; }

std::string wrappedName(const LE_IF* node) { return node ? node->getDebugName() : std::string(); }

} // namespace

// Leaves the view in normal draw mode whatever mode it had before; the antialias setting and
// stroke attributes stay as set here. The caller sets the transform.
void drawDashedOutline(const PWPathDef& path, StyledView_IF& view, bool antialias, double alpha,
                       const DashPattern& dashes, int flag)
{
    StrokeAttributes stroke;
    stroke.hairline = true;
    stroke.width = 0.0;
    stroke.alpha = alpha;
    stroke.dash = dashes;
    // Has to follow the copy of the pattern, which would bring its own phase back; each outline
    // starts at the beginning of a dash.
    stroke.dash.phase = 0.0;
    stroke.cap = kButtCap;
    stroke.join = kMiterJoin;
    stroke.miterLimit = 10.0;
    view.setAntialias(antialias);
    // Difference mode combines the stroke with what is already drawn, so the content beneath must
    // be portrayed first.
    view.setDrawMode(kDifferenceDrawMode);
    view.setStrokeAttributes(stroke);
    view.portray(static_cast<const PWPath_IF&>(path), flag);
    view.setDrawMode(kNormalDrawMode);
}

// --- LEGeometryHitLogger

std::unique_ptr<LE_IF> LEGeometryHitLogger::clone() const
{
    return std::make_unique<LEGeometryHitLogger>(cloneOrNull(wrappedOrNull()));
}

std::string LEGeometryHitLogger::getDebugName() const
{
    return "LEGeometryHitLogger[D: " + wrappedName(wrappedOrNull()) + "]";
}

bool LEGeometryHitLogger::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                              bool suppressVisit)
{
    // The wrapped node is kept from reporting itself, so that the visitor meets this decorator
    // instead of the node inside it.
    const bool hitInside = wrapped().hit(view, point, tolerance, visitor, /*suppressVisit=*/true);
    if (hitInside && visitor && !suppressVisit)
        visitor->visit(*this);
    return hitInside;
}

// --- LEShapeOutlineDash

LEShapeOutlineDash::LEShapeOutlineDash(std::unique_ptr<LE_IF> wrapped, PWSharedPath outline)
    : LE_IFWrapper(std::move(wrapped)), m_outline(outline ? std::move(outline) : std::make_shared<const PWPathDef>())
{
}

// Moves the path into shared storage and delegates. The other constructor turns a null outline
// into an empty path, so m_outline can be dereferenced without a check.
LEShapeOutlineDash::LEShapeOutlineDash(std::unique_ptr<LE_IF> wrapped, PWPathDef outline)
    : LEShapeOutlineDash(std::move(wrapped), std::make_shared<const PWPathDef>(std::move(outline)))
{
}

std::unique_ptr<LE_IF> LEShapeOutlineDash::clone() const
{
    // The clone shares the outline, which is const, and copies only the wrapped node.
    return std::make_unique<LEShapeOutlineDash>(cloneOrNull(wrappedOrNull()), m_outline);
}

std::string LEShapeOutlineDash::getDebugName() const
{
    return "LEShapeOutlineDash[D: " + wrappedName(wrappedOrNull()) + "]";
}

void LEShapeOutlineDash::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                 const PortrayContext& context, bool cull)
{
    PWLocation composed;
    if (!composeAndCull(*this, view, parentLocation, cull, composed))
        return;
    wrapped().portray(view, parentLocation, context, cull);
    if (!(context.options & kShowShapeOutlines))
        return;
    // Set only after the wrapped node has drawn, since that node may leave a transform of its own
    // in the view.
    view.setTransform(composed);
    // The length follows the device scale: kDashPoints is about 1.32, so a scale of 0.5 gives a
    // dash of 0.66 points in millimetres, and a gap just as long.
    const double dash = kDashPoints * kMillimetresPerPoint * view.getDeviceScale();
    DashPattern dashes;
    dashes.entries = {DashEntry{dash, dash}};
    drawDashedOutline(*m_outline, view, /*antialias=*/false, 1.0, dashes, 0);
}

PWBounds LEShapeOutlineDash::getBounds() const
{
    PWBounds bounds = wrapped().getBounds();
    return bounds.unite(m_outline->bounds());
}

PWBounds LEShapeOutlineDash::getStyledBounds() const
{
    PWBounds bounds = wrapped().getStyledBounds();
    return bounds.unite(m_outline->bounds());
}

PWBounds LEShapeOutlineDash::getRenderBounds(PWView_IF& view) const
{
    // The hairline's width is fixed in device units, so only the render bounds, which know the
    // view, allow for it: at a device scale of 0.2 the outline's bounds are widened by 0.1.
    PWBounds bounds = widenedBounds(m_outline->bounds(), 0.5 * view.getDeviceScale());
    return bounds.unite(wrapped().getRenderBounds(view));
}

bool LEShapeOutlineDash::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                             bool suppressVisit)
{
    // A cheap rejection before the path test; the bounds are widened by the tolerance so that a
    // near miss still reaches the exact tests.
    if (!isPositionInBounds(widenedBounds(getRenderBounds(view), tolerance), point))
        return false;
    const bool outlineHit = LEGeomHitTest(*m_outline, point, tolerance, nullptr);
    // Runs even when the outline was hit; either hit is enough, and the visitor is told once, of
    // this decorator.
    const bool innerHit = wrapped().hit(view, point, tolerance, visitor, /*suppressVisit=*/true);
    if (!outlineHit && !innerHit)
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

// --- LEClipperDecorator

LEClipperDecorator::LEClipperDecorator(std::unique_ptr<LE_IF> wrapped, PWSharedRegion clipRegion, bool clip)
    : LE_IFWrapper(std::move(wrapped)), m_region(std::move(clipRegion)), m_clip(clip)
{
}

LEClipperDecorator::LEClipperDecorator(std::unique_ptr<LE_IF> wrapped, const PWRegionDef& clipRegion, bool clip)
    : LEClipperDecorator(std::move(wrapped), PWSharedRegion(std::make_shared<const PWPathDef>(clipRegion.path())), clip)
{
}

std::unique_ptr<LE_IF> LEClipperDecorator::clone() const
{
    // The region is shared with the clone, not copied.
    return std::make_unique<LEClipperDecorator>(cloneOrNull(wrappedOrNull()), m_region, m_clip);
}

std::string LEClipperDecorator::getDebugName() const
{
    return "LEClipperDecorator[D: " + wrappedName(wrappedOrNull()) + "]";
}

void LEClipperDecorator::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                 const PortrayContext& context, bool cull)
{
    PWLocation composed;
    if (!composeAndCull(*this, view, parentLocation, cull, composed))
        return;
    view.setTransform(composed);
    // The region is placed by the transform set just above. The scope must stay a named local, so
    // that it lasts until the wrapped node has drawn.
    const ViewClipScope clip(view, m_region, m_clip);
    wrapped().portray(view, parentLocation, context, cull);
}

bool LEClipperDecorator::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                             bool suppressVisit)
{
    // A point outside the region never reaches the wrapped node. Inside it, suppressVisit is
    // passed on unchanged, so the visitor meets the wrapped node and not this decorator.
    if (!isPositionInRegion(m_region, point))
        return false;
    return wrapped().hit(view, point, tolerance, visitor, suppressVisit);
}

// --- LEOverallAlpha

LEOverallAlpha::LEOverallAlpha(std::unique_ptr<LE_IF> wrapped, double alpha)
    : LE_IFWrapper(std::move(wrapped)), m_alpha(std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0)
{
}

std::unique_ptr<LE_IF> LEOverallAlpha::clone() const
{
    // m_alpha was already limited to 0 to 1 by the constructor (1.7 becomes 1, a NaN becomes 1),
    // so passing it through again changes nothing.
    return std::make_unique<LEOverallAlpha>(cloneOrNull(wrappedOrNull()), m_alpha);
}

std::string LEOverallAlpha::getDebugName() const
{
    return "LEOverallAlpha[D: " + wrappedName(wrappedOrNull()) + "]";
}

void LEOverallAlpha::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                             bool cull)
{
    PWLocation composed;
    if (!composeAndCull(*this, view, parentLocation, cull, composed))
        return;
    // Without kShowStrokeAndFillColour the factor stays 0 and the node is still portrayed, at zero
    // alpha. With the reduced option too, an m_alpha of 0.5 gives 0.15 * 0.5 = 0.075.
    double factor = 0.0;
    if (context.options & kShowStrokeAndFillColour)
        factor = (context.options & kDesaturateStrokeAndFillColour) ? kReducedOpacity : 1.0;
    const double saved = view.getAlpha();
    view.setAlpha(factor * m_alpha);
    wrapped().portray(view, parentLocation, context, cull);
    // Restored so that nodes drawn later do not inherit this alpha.
    view.setAlpha(saved);
}

} // namespace Q7_NS

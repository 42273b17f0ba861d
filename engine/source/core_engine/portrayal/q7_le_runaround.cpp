/*
 * Draws a graphic's runaround outline as a dashed hairline and hit-tests points against that same
 * line. The constructor copies the outline from the element, and drawing, bounds and hit testing
 * all work from the copy, so later changes to the element do not reach it. Drawing and hit testing
 * ask for the same pooled style, which depends on the view's device scale.
 */
#include "core_engine/portrayal/q7_le_runaround.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/styles/q7_colour.h"

#include <memory>

namespace Q7_NS {

namespace {


} // namespace

HandleType<StrokeRenderStyle> runaroundStrokeStyle(const PWView_IF& view)
{
    const double scale = view.getDeviceScale();
    // Dash and gap have the same length and grow with the device scale: 0.66 pt each at scale 1,
    // 1.32 pt each at scale 2.
    const double dash = scale * static_cast<double>(0.66f) * kMillimetresPerPoint;
    StrokeAttributes attributes;
    attributes.hairline = true;
    attributes.width = kMillimetresPerPoint;
    attributes.alpha = 0.75;
    attributes.dash.phase = 0.0;
    attributes.dash.entries = {{dash, dash}};
    attributes.cap = kButtCap;
    attributes.join = kMiterJoin;
    attributes.miterLimit = 10.0;
    const ColourVal& red = ColourManagerBody::instance().getStockColour(21);
    return RenderStylePools::instance()->pooled(StrokeRenderStyle(attributes, red, /*antialias=*/false, 0));
}

LERunaround::LERunaround(const DE_IF& element) : m_element(&element), m_outline(element.getRunaround().getLocalOutline())
{
}

std::unique_ptr<LE_IF> LERunaround::clone() const
{
    return std::unique_ptr<LE_IF>(new LERunaround(*this));
}

void LERunaround::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                          bool cull)
{
    if ((context.options & kShowRunarounds) == 0)
        return;
    const PWLocation composed = composeLocation(parentLocation, getLocation());
    if (cull && !view.isVisible(getRenderBounds(view), composed))
        return;
    view.setTransform(composed);
    view.portray(m_outline, runaroundStrokeStyle(view), 0);
}

PWBounds LERunaround::getRenderBounds(PWView_IF& view) const
{
    return widenedBounds(getBounds(), view.getDeviceScale() / 2.0);
}

bool LERunaround::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                      bool suppressVisit)
{
    // Points outside the render bounds, widened by the tolerance, are turned away before the
    // costlier test against the line itself.
    const PWBounds within = layout_detail::widenBounds(getRenderBounds(view), tolerance);
    if (!isPositionInBounds(within, point))
        return false;
    const HandleType<StrokeRenderStyle> style = runaroundStrokeStyle(view);
    const bool result = LEGeomHitTest(m_outline, point, tolerance, &style);
    if (result && visitor && !suppressVisit)
        visitor->visit(*this);
    return result;
}

} // namespace Q7_NS

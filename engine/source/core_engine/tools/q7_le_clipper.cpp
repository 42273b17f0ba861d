/*
 * Limits the drawing and hit testing of a group's children to a region: portray sets that region
 * on the view around the children's drawing, and hit turns away a point outside it before the
 * children are asked.
 */
#include "core_engine/tools/q7_le_clipper.h"

namespace Q7_NS {

LEClipper::LEClipper(const PWRegionDef& clipRegion, bool clip) : m_clipRegion(clipRegion), m_clip(clip)
{
    m_clipRegion.update();
}

LEClipper::LEClipper(const PWBounds& clipRectangle) : LEClipper(PWRegionDef(PWPathDef(clipRectangle)), false) {}

std::unique_ptr<LE_IF> LEClipper::clone() const
{
    auto copy = std::make_unique<LEClipper>(m_clipRegion, m_clip);
    copy->setLocation(getLocation());
    layout_detail::appendClonesOf(childList(), *copy);
    return copy;
}

void LEClipper::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                        bool cull)
{
    const PWLocation composed = composeLocation(parentLocation, getLocation());
    if (cull && !view.isVisible(m_clipRegion.bounds(), composed))
        return;
    view.setTransform(composed);
    view.setClippingRegion(m_clipRegion, m_clip);
    LEHostImpl::portray(view, parentLocation, context, cull);
    // The clip may last only as long as the children's drawing; left set, it would also cut
    // whatever the view draws next.
    view.restoreClippingRegion();
}

bool LEClipper::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                    bool suppressVisit)
{
    if (!isPositionInRegion(m_clipRegion, point))
        return false;
    return LEHostImpl::hit(view, point, tolerance, visitor, suppressVisit);
}

} // namespace Q7_NS

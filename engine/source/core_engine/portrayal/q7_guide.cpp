/*
 * Draws and hit-tests one straight guide line and offers itself to pickers through the guide
 * interface. The segment and its stroke live in the base's geometry object, which does the drawing
 * and the exact hit test. The guide adds its kind, which selects the coordinate to report, and the
 * offset into the spread's frame.
 */
#include "core_engine/portrayal/q7_guide.h"

#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_outline_path.h"

namespace Q7_NS {

LEGuide::LEGuide(const PWLineSegDef& line, int kind, HandleType<StrokeRenderStyle> style, double offset)
    : LESegmentLeaf(LEGeomImpl<PWLineSegDef>(line, style)), m_kind(kind), m_offset(offset)
{
}

std::unique_ptr<LE_IF> LEGuide::clone() const { return std::unique_ptr<LE_IF>(new LEGuide(*this)); }

PWPathDef LEGuide::getOutline() const { return buildOutlinePath(impl().geometry()); }

const double& LEGuide::getCoordinate() const { return isHorizontal() ? getStart().y : getStart().x; }

const ObjectInterface_IF* LEGuide::getInterface(int id) const
{
    return id == kLEGuideInterface ? static_cast<const LEGuide_IF*>(this) : nullptr;
}

ObjectInterface_IF* LEGuide::getInterface(int id)
{
    return id == kLEGuideInterface ? static_cast<LEGuide_IF*>(this) : nullptr;
}

void LEGuide::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext&, bool cull)
{
    const PWLocation composed = composeLocation(parentLocation, getLocation());
    // Both the node's own render bounds and those of the stroked segment must be visible; if
    // either is out of sight, the guide is skipped.
    if (cull && !(view.isVisible(getRenderBounds(view), composed) &&
                  view.isVisible(impl().getRenderBounds(view), composed)))
        return;
    view.setTransform(composed);
    impl().draw(view);
}

bool LEGuide::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                  bool suppressVisit)
{
    // A cheap box test comes first, grown by the tolerance so that a near miss still reaches the
    // exact test.
    if (!isPositionInBounds(widenedBounds(getRenderBounds(view), tolerance), point))
        return false;
    if (!impl().hit(point, tolerance))
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

} // namespace Q7_NS

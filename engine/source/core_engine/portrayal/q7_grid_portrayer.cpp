/*
 * Draws the document's shared grid over one spread, clipped to a rectangle of the spread's size,
 * and only when the view option for the grid is on.
 */
#include "core_engine/portrayal/q7_grid_portrayer.h"

#include "core_engine/document/q7_page_settings.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/render/q7_clip_scope.h"

#include <memory>

namespace Q7_NS {

namespace {
}

LEGridPortrayer::LEGridPortrayer(Grid& grid, const PWExtents& extents)
    : m_grid(&grid), m_clip(sharedRectanglePath(PWBounds(extents.width, extents.height)))
{
}

std::unique_ptr<LE_IF> LEGridPortrayer::clone() const
{
    throw Q7NotImplementedError("LEGridPortrayer", "clone()", "not supported");
}

void LEGridPortrayer::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                              bool cull)
{
    if (!(context.options & kShowGrid))
        return;
    view.setTransform(composeLocation(parentLocation, getLocation()));
    // The scope object is named so that the clip lasts until the grid has been drawn and ends when
    // the method returns.
    const ViewClipScope clip(view, m_clip, false);
    m_grid->portray(view, parentLocation, context, cull);
}

} // namespace Q7_NS

/*
 * Shows a small icon at the top-right corner of a graphic and lets it be picked apart from the
 * child nodes. Each draw recomputes the icon's box from the graphic's bounds and the device scale,
 * and that stored box then feeds the bounds, culling and hit test. The icon therefore cannot be
 * hit before a draw has placed it, unless the node was cloned from one that had been drawn.
 */
#include "core_engine/portrayal/q7_image_tool_shortcut.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/render/q7_styled_view_if.h"

#include <cmath>
#include <memory>

namespace Q7_NS {

namespace {

// The icon is shown at 66 % of its pixel size, two points (in device units) in from the corner.
constexpr double kIconShare = 0.66;
constexpr double kCornerGap = 0.7055555555555555;

} // namespace

LEImageToolShortcut::LEImageToolShortcut(const RenderImage_IF* icon, DE_IF* graphic)
    : m_icon(icon), m_graphic(graphic)
{
}

// The clone shares the icon and graphic pointers but gets its own copies of the children. It also
// takes over the icon's box, so its bounds hold before its first draw.
LEImageToolShortcut::LEImageToolShortcut(Copy, const LEImageToolShortcut& other)
    : LEHostImpl(other), m_icon(other.m_icon), m_graphic(other.m_graphic), m_iconBounds(other.m_iconBounds)
{
    layout_detail::appendClonesOf(other.childList(), *this);
}

std::unique_ptr<LE_IF> LEImageToolShortcut::clone() const
{
    return std::unique_ptr<LE_IF>(new LEImageToolShortcut(Copy{}, *this));
}

const ObjectInterface_IF* LEImageToolShortcut::getInterface(int id) const
{
    return id == kLEToolShortcutInterface ? static_cast<const LEToolShortcut_IF*>(this) : nullptr;
}

ObjectInterface_IF* LEImageToolShortcut::getInterface(int id)
{
    return id == kLEToolShortcutInterface ? static_cast<LEToolShortcut_IF*>(this) : nullptr;
}

PWBounds LEImageToolShortcut::getBounds() const { return subtreeBounds().unite(m_iconBounds); }

PWBounds LEImageToolShortcut::getStyledBounds() const { return subtreeStyledBounds().unite(m_iconBounds); }

PWBounds LEImageToolShortcut::getRenderBounds(PWView_IF& view) const
{
    return subtreeRenderBounds(view).unite(m_iconBounds);
}

void LEImageToolShortcut::placeIcon(double deviceScale)
{
    if (!m_graphic || !m_icon)
        return;
    const PWBounds graphic = m_graphic->getBounds();
    const double right = graphic.origin.x + graphic.extents.width;
    const double top = graphic.origin.y + graphic.extents.height;
    const double w = kIconShare * static_cast<double>(m_icon->getDataWidth());
    const double h = kIconShare * static_cast<double>(m_icon->getDataHeight());
    PWBounds icon;
    icon.valid = true;
    icon.origin = PWPosition(right - (w + kCornerGap) * deviceScale, top - (h + kCornerGap) * deviceScale);
    icon.extents = PWExtents(w * deviceScale, h * deviceScale);
    icon.centre = icon.origin + PWPosition(0.5 * icon.extents.width, 0.5 * icon.extents.height);
    icon.updateKind();
    // Bounds are invalidated only when the box is new or differs, so that repeated draws at one
    // zoom do not discard them each time.
    const bool moved = !m_iconBounds.valid || icon.origin.x != m_iconBounds.origin.x ||
                       icon.origin.y != m_iconBounds.origin.y || icon.extents.width != m_iconBounds.extents.width ||
                       icon.extents.height != m_iconBounds.extents.height;
    m_iconBounds = icon;
    if (moved)
        invalidateBounds();
}

void LEImageToolShortcut::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                  const PortrayContext& context, bool cull)
{
    const PWLocation composed = composeLocation(parentLocation, getLocation());
    // The icon is placed before the visibility test because the render bounds include its box; a
    // stale box could cull an icon that is now in view.
    placeIcon(view.getDeviceScale());
    if (cull && !view.isVisible(getRenderBounds(view), composed))
        return;
    if (m_icon && m_icon->isValid() && m_iconBounds.valid) {
        view.setDrawMode(kNormalDrawMode);
        const bool antialias = view.getAntialias();
        view.setAntialias(true);
        // The box's origin goes into the transform, so the image is drawn from the local origin
        // and needs only its extents.
        view.setTransform(PWLocation(composed.apply(m_iconBounds.origin), composed.orientation));
        view.portray(*m_icon, 0, m_iconBounds.extents, 1.0, false, false, false);
        view.setAntialias(antialias);
    }
    LEHostImpl::portray(view, parentLocation, context, cull);
}

bool LEImageToolShortcut::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                              bool suppressVisit)
{
    if (!isPositionInBounds(widenedBounds(getRenderBounds(view), tolerance), point))
        return false;
    const bool onIcon = m_iconBounds.valid && isPositionInBounds(widenedBounds(m_iconBounds, tolerance), point);
    if (onIcon && visitor && !suppressVisit)
        visitor->visit(*this);
    // The children are tested even after a hit on the icon, so one visitor can receive the
    // shortcut first and then nodes below it.
    const bool childHit = LEHostImpl::hit(view, point, tolerance, visitor, suppressVisit);
    return onIcon || childHit;
}

} // namespace Q7_NS

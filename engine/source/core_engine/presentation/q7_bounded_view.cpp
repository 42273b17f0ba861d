/*
 * Wraps a screen view with a scroll area and decides which part of the model is visible.
 * Scrolling, zooming and mapping changes end in moveTo, which sets the wrapped view's location and
 * records the top-left corner of the visible area. constrainLocation works from that recorded
 * corner, so a change of size must reach the wrapped view first and leave the corner as it was.
 * The y axis points up, and the location is the lower-left corner.
 */
#include "core_engine/presentation/q7_bounded_view.h"

#include "core_engine/foundation/q7_exception.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Q7_NS {

namespace {

/// The view's size over the content's on one axis; an axis without extent always fits.
double ratio(double visible, double bounds)
{
    return bounds > 0.0 ? visible / bounds : std::numeric_limits<double>::infinity();
}

} // namespace

BoundedView::BoundedView(std::unique_ptr<ScreenView_IF> view) : m_screenView(std::move(view))
{
    if (!m_screenView)
        throw Q7ProgramError("BoundedView", "BoundedView()", "no screen view");
    const PWBounds& visible = m_screenView->getBounds();
    m_bounds = visible;
    // The bounds hold their centre apart from their origin, so both are shifted; constrainLocation
    // centres narrow content on the centre.
    m_bounds.origin += getLocation().position;
    m_bounds.centre += getLocation().position;
    m_scale = m_screenView->getInverseScale();
    rememberTopLeft();
}

BoundedView::~BoundedView()
{
    // Members would otherwise be destroyed in reverse order of declaration, the extension first;
    // here the view goes before it.
    m_screenView.reset();
    m_extension.reset();
}

PWPosition BoundedView::getVisibleCentre() const
{
    const PWExtents extents = getVisibleExtents();
    const PWPosition origin = getVisibleOrigin();
    return PWPosition(origin.x + extents.width / 2.0, origin.y + extents.height / 2.0);
}

void BoundedView::setScrollBounds(const PWBounds& bounds) { m_bounds = bounds; }

std::pair<double, double> BoundedView::getVisibleToBoundsRatio() const
{
    const PWExtents visible = getVisibleExtents();
    return {ratio(visible.width, m_bounds.extents.width), ratio(visible.height, m_bounds.extents.height)};
}

void BoundedView::rememberTopLeft()
{
    const PWPosition origin = getVisibleOrigin();
    m_visibleTopLeft = PWPosition(origin.x, origin.y + getVisibleExtents().height);
}

void BoundedView::moveTo(double x, double y)
{
    m_screenView->setLocation(PWLocation(PWPosition(x, y), getLocation().orientation));
    rememberTopLeft();
}

void BoundedView::constrainLocation()
{
    const PWExtents visible = getVisibleExtents();
    const PWPosition& origin = m_bounds.origin;
    const PWExtents& extents = m_bounds.extents;
    // The height may have changed since the corner was recorded: with the top at 150 and a new
    // height of 80, y becomes 70 and the top stays put.
    double y = m_visibleTopLeft.y - visible.height;
    if (y < origin.y)
        y = origin.y;
    double x = getVisibleOrigin().x;
    if (x + visible.width > origin.x + extents.width)
        x = origin.x + extents.width - visible.width;
    if (x < origin.x)
        x = origin.x;
    // A ratio above 1 overrides the clamps: content 100 wide from 0 in a view 200 wide gets x = 50
    // - 100 = -50. An axis without extent has an infinite ratio and is treated the same way.
    const auto [horizontal, vertical] = getVisibleToBoundsRatio();
    if (horizontal > 1.0)
        x = m_bounds.centre.x - visible.width / 2.0;
    if (vertical > 1.0)
        y = origin.y + extents.height - visible.height;
    moveTo(x, y);
}

void BoundedView::scroll(int axis, int mode, const double* amount)
{
    const bool vertical = axis == kVertical;
    const PWExtents visible = getVisibleExtents();
    const double room = vertical ? m_bounds.extents.height - visible.height : m_bounds.extents.width - visible.width;
    // Written as a negation so that a NaN room also ends here. Past this point room is positive,
    // which std::clamp needs for a valid range.
    if (!(room > 0.0) || !amount || !std::isfinite(*amount)) {
        constrainLocation();
        return;
    }
    const PWPosition at = getVisibleOrigin();
    const double low = vertical ? m_bounds.origin.y : m_bounds.origin.x;
    const double current = vertical ? at.y : at.x;
    const double wanted = mode == kRelative ? current + *amount : *amount;
    // With low 0 and room 200, moving by 80 from 150 wants 230 and stops at 200.
    const double clamped = std::clamp(wanted, low, low + room);
    if (vertical)
        moveTo(at.x, clamped);
    else
        moveTo(clamped, at.y);
}

void BoundedView::scrollToFraction(int axis, const double* fraction)
{
    const bool vertical = axis == kVertical;
    const PWExtents visible = getVisibleExtents();
    const double room = vertical ? m_bounds.extents.height - visible.height : m_bounds.extents.width - visible.width;
    if (!(room > 0.0) || !fraction || !std::isfinite(*fraction)) {
        constrainLocation();
        return;
    }
    const double f = std::clamp(*fraction, 0.0, 1.0);
    const PWPosition at = getVisibleOrigin();
    // Fraction 0 is the top while y grows upwards, hence 1 - f: with room 200 and origin 0, 0.25
    // gives 150.
    if (vertical)
        moveTo(at.x, room * (1.0 - f) + m_bounds.origin.y);
    else
        moveTo(room * f + m_bounds.origin.x, at.y);
}

void BoundedView::attachExtension(std::unique_ptr<BoundedViewExtension_IF> extension)
{
    m_extension = std::move(extension);
}

void BoundedView::callExtension()
{
    if (m_extension)
        m_extension->call();
}

void BoundedView::setScale(const ViewScale& scale)
{
    m_scale = scale;
    // Changes the visible size but not the recorded corner, from which constrainLocation then
    // restores the top edge.
    m_screenView->setExtentsFactor(scale);
    constrainLocation();
}

void BoundedView::scrollX(double x) { moveTo(x, getVisibleOrigin().y); }

void BoundedView::scrollY(double y) { moveTo(getVisibleOrigin().x, y); }

bool BoundedView::beginDrawing()
{
    const bool prepared = m_screenView->beginDrawing();
    // The first preparation gives the view its size, and with it the top edge a resize keeps.
    rememberTopLeft();
    return prepared;
}

void BoundedView::updateMapping()
{
    m_screenView->updateMapping();
    constrainLocation();
}

void BoundedView::setLocation(const PWLocation& location)
{
    m_screenView->setLocation(location);
    rememberTopLeft();
}

} // namespace Q7_NS

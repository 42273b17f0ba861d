/*
 * Turns zoom, scroll and show requests into scale and scroll calls on a bounded view, and rebuilds
 * of the layout tree into that view's scroll bounds. It owns the model but only borrows the view,
 * and keeps no zoom or position of its own: both are read back from the view when needed. Requests
 * that name a page or spread look up its node in the model first, so they do nothing until
 * rebuildView has filled the tree.
 */
#include "core_engine/presentation/q7_main_view_manager.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/presentation/q7_bounded_view.h"

#include <algorithm>
#include <cmath>

namespace Q7_NS {

MainViewManager::MainViewManager(DocPresentationContext_IF& context, BoundedView& view)
    : m_view(&view), m_model(std::make_unique<MainModel>(context))
{
}

MainViewManager::~MainViewManager() = default;

void MainViewManager::rebuildView()
{
    m_model->rebuild();
    PWBounds bounds = m_model->getRoot().getRenderBounds(*m_view);
    if (bounds.valid) {
        constexpr double margin = AppRuntimeConfig::kViewMargin;
        // The origin moves out by one margin and the size grows by two, so both sides gain the
        // same room: with a margin of 10, a span from 0 to 600 becomes -10 to 610.
        bounds.origin.x -= margin;
        bounds.origin.y -= margin;
        bounds.extents.width += 2.0 * margin;
        bounds.extents.height += 2.0 * margin;
        bounds.centre = PWPosition(bounds.origin.x + bounds.extents.width / 2.0,
                                   bounds.origin.y + bounds.extents.height / 2.0);
        // Comes last because the bounds were changed field by field and the kind has to match the
        // final values.
        bounds.updateKind();
    }
    m_view->setScrollBounds(bounds);
}

ScreenView_IF& MainViewManager::getScreenView() { return *m_view; }

const ScreenView_IF& MainViewManager::getScreenView() const { return *m_view; }

bool MainViewManager::initView() { return m_view->beginDrawing(); }

void MainViewManager::resizeView() { m_view->updateMapping(); }

void MainViewManager::setZoom(double percent)
{
    // std::clamp lets a NaN through, since its comparisons are all false, and the scale would
    // become NaN with it. Infinities are stopped by the clamp.
    if (std::isnan(percent))
        return;
    const double zoom = std::clamp(percent, AppRuntimeConfig::kMinimumZoom, AppRuntimeConfig::kMaximumZoom);
    // Must be read before setScale, which changes what the view shows.
    const PWPosition centre = m_view->getVisibleCentre();
    // The scale is the inverse of the zoom: 200 percent gives 0.5 and 50 percent gives 2. getZoom
    // turns it back with 100 / scale.
    const double scale = 1.0 / (zoom * 0.01);
    m_view->setScale(ViewScale{scale, scale});
    // Read again after the scale change, as the new origin depends on the new size. With the
    // centre at x 300 and a visible width now 200, the left edge goes to 200.
    const PWExtents visible = m_view->getVisibleExtents();
    const double x = centre.x - visible.width / 2.0;
    const double y = centre.y - visible.height / 2.0;
    m_view->scroll(BoundedView::kHorizontal, 0, &x);
    m_view->scroll(BoundedView::kVertical, 0, &y);
}

double MainViewManager::getZoom() const { return 100.0 / m_view->getScale().x; }

void MainViewManager::scrollByOffset(const PWPosition& offset)
{
    m_view->scroll(BoundedView::kHorizontal, BoundedView::kRelative, &offset.x);
    m_view->scroll(BoundedView::kVertical, BoundedView::kRelative, &offset.y);
}

void MainViewManager::scrollStep(int axis, bool negative, double amount)
{
    // The factor of the scale makes the step longer in model units as the zoom falls: an amount of
    // 10 gives 20 units at 100 percent and 40 at 50 percent.
    double step = (negative ? -1.0 : 1.0) * m_view->getScale().x * 2.0 * amount;
    // A step of whole device pixels lets the window move the picture it holds and draw only
    // the strip that came into view; a part of a pixel in it would have everything drawn
    // again. The step changes by less than half a pixel.
    const PWPosition pixel = m_view->deviceToWorld(PWPosition(1.0, 1.0)) - m_view->deviceToWorld(PWPosition(0.0, 0.0));
    // Only the size of a pixel matters here; the direction stays in the sign of step, even where
    // the mapping flips an axis.
    const double perPixel = std::fabs(axis == kHorizontal ? pixel.x : pixel.y);
    // A mapping that gives a zero or non-finite pixel size leaves the step unrounded and avoids a
    // division by zero.
    if (std::isfinite(perPixel) && perPixel > 0.0 && std::isfinite(step)) {
        // With 0.75 units to a pixel, a step of 20 is 26.67 pixels, rounded to 27, and becomes
        // 20.25.
        const double pixels = std::round(step / perPixel);
        // A step under half a pixel rounds to zero; it is kept as it was, so that a small request
        // is not lost.
        if (pixels != 0.0)
            step = pixels * perPixel;
    }
    m_view->scroll(axis, BoundedView::kRelative, &step);
}

void MainViewManager::scrollPage(int axis, bool negative)
{
    const PWExtents visible = m_view->getVisibleExtents();
    // A page is the full visible extent along the axis, with no overlap kept between one page and
    // the next.
    const double page = (negative ? -1.0 : 1.0) * (axis == kHorizontal ? visible.width : visible.height);
    m_view->scroll(axis, BoundedView::kRelative, &page);
}

void MainViewManager::scrollToFraction(int axis, const double* fraction) { m_view->scrollToFraction(axis, fraction); }

void MainViewManager::portrayModel(const PortrayContext& portrayContext) { m_model->portray(*m_view, portrayContext); }

void MainViewManager::zoomToSpreadCanvas(int64_t spreadIndex)
{
    if (LE_IF* node = m_model->getSpreadCanvas(spreadIndex))
        zoomToFitNode(*node, *m_view, AppRuntimeConfig::kFitFactor);
}

void MainViewManager::zoomToSpread(int64_t spreadIndex)
{
    if (LE_IF* node = m_model->getSpreadNode(spreadIndex))
        zoomToFitNode(*node, *m_view, AppRuntimeConfig::kFitFactor);
}

void MainViewManager::zoomToPage(int64_t pageIndex)
{
    if (LE_IF* node = m_model->getPageHolder(pageIndex))
        zoomToFitNode(*node, *m_view, AppRuntimeConfig::kFitFactor);
}

void MainViewManager::zoomToPageWidth(int64_t pageIndex)
{
    if (LE_IF* node = m_model->getPageHolder(pageIndex))
        zoomToFitNodeWidth(*node, *m_view, AppRuntimeConfig::kPageWidthFitFactor, AppRuntimeConfig::kMaximumZoom,
                           AppRuntimeConfig::kMinimumZoom);
}

void MainViewManager::show(LE_IF* node, int mode)
{
    // The model's look-ups return null for an index that names nothing, and showPage and
    // showSpread pass that on untested.
    if (!node)
        return;
    if (mode == kShowAtCurrentZoom)
        showAtCurrentZoom(*node);
    else
        zoomToFitNode(*node, *m_view, AppRuntimeConfig::kFitFactor);
}

void MainViewManager::showAtCurrentZoom(const LE_IF& node)
{
    // Sets both axes; for a tall node the scrollY below then replaces only the vertical position,
    // so it stays centred sideways.
    scrollToNodeCentre(node, *m_view);
    // A page taller than the view is read from its top: centring it would open it mid-page.
    PWLocation location;
    leLocationToGlobal(node, location);
    const PWBounds bounds = transformBounds(node.getBounds(), location);
    const PWBounds visible = m_view->getVisibleArea();
    if (bounds.extents.height <= visible.extents.height)
        return;
    const double margin = visible.extents.height * kTopMarginShare;
    // Here y grows upwards, so the top is origin plus height, and scrollY takes the view's lower
    // edge. A page from 0 to 1000 in a view 400 high has a margin of 20 and scrolls to 620,
    // showing 620 to 1020.
    m_view->scrollY(bounds.origin.y + bounds.extents.height + margin - visible.extents.height);
}

void MainViewManager::showPage(int64_t pageIndex, int mode) { show(m_model->getPageHolder(pageIndex), mode); }

void MainViewManager::showSpread(int64_t spreadIndex, int mode) { show(m_model->getSpreadNode(spreadIndex), mode); }

} // namespace Q7_NS

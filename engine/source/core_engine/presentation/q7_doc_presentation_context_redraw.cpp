#include "core_engine/presentation/q7_doc_presentation_context.h"

#include "core_engine/commands/q7_pres_cmd_if.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/portrayal/q7_guide.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_main_view_picker.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_layout_viewers.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace Q7_NS {

namespace {

// The world point whose place, beside the origin's, tells a pure move from a zoom.
constexpr double kAnchorSpan = 1000.0;
// Device units within which two places count as the same: far below a pixel's share that
// any drawing could show.
constexpr double kAnchorTolerance = 1e-6;

PWBounds grown(const PWBounds& bounds, const PWPosition& by)
{
    PWBounds result = bounds;
    result.origin += by;
    result.centre += by;
    return result;
}

/// The bounds widened to whole device pixels, with one pixel more on every side. The change
/// bounds end inside pixels that a stroke's antialiased edge also touches: a clip at those
/// edges repaints such a pixel only in part, and what was drawn there before shows through.
PWBounds wholePixelBounds(const PWView_IF& view, const PWBounds& bounds)
{
    const PWPosition a = view.worldToDevice(bounds.origin);
    const PWPosition b = view.worldToDevice(bounds.origin + PWPosition(bounds.extents.width, bounds.extents.height));
    const PWPosition low(std::floor(std::min(a.x, b.x)) - 1.0, std::floor(std::min(a.y, b.y)) - 1.0);
    const PWPosition high(std::ceil(std::max(a.x, b.x)) + 1.0, std::ceil(std::max(a.y, b.y)) + 1.0);
    return PWBounds(view.deviceToWorld(low), view.deviceToWorld(high));
}

/// Whether the pages shown, or the master pages beneath body pages, hold any change not yet
/// drawn.
bool anyChangeRecorded(Document& document, PageManager& pages)
{
    return pages.hasChangeBounds() ||
           (&pages == &document.getBodyPages() && document.getMasterPages().hasChangeBounds());
}

/// The canvas stays active for the whole pass: an inactive one logs at every state change.
class ActiveCanvasScope {
public:
    explicit ActiveCanvasScope(PWView_IF& view) : m_canvas(view.getCanvas())
    {
        if (m_canvas)
            m_canvas->activate();
    }
    ~ActiveCanvasScope()
    {
        if (m_canvas)
            m_canvas->deactivate();
    }
    ActiveCanvasScope(const ActiveCanvasScope&) = delete;
    ActiveCanvasScope& operator=(const ActiveCanvasScope&) = delete;

private:
    Canvas_IF* m_canvas;
};

} // namespace

// ---------------------------------------------------------------- redraw

void DocPresentationContext::raise(DrawMode mode, bool resized)
{
    if (resized)
        m_viewResized = true;
    if (m_pending == DWM_NONE || m_pending == DRM_DIRECT)
        m_pending = mode;
    else if (m_pending == DWM_REPAIRED_MODEL && mode == DWM_SCROLLED && m_repairOutOfView)
        // The changes lie where the view did not reach (the pages a layout slice set after it),
        // which a move draws afresh when it brings them in: the picture shown holds none of
        // them, and the overlay's regions asked for move with it.
        m_pending = mode;
    else if (m_pending == DWM_REPAIRED_MODEL && mode == DWM_FULL_MODEL)
        m_pending = mode;
    else if ((m_pending == DWM_SCROLLED && (mode == DWM_FULL_MODEL || mode == DWM_REPAIRED_MODEL)) ||
             (m_pending == DWM_REPAIRED_MODEL && mode == DWM_SCROLLED))
        // A moved picture with changes inside it: the change bounds were taken where the model
        // stood before the scroll, so only a whole pass is sure to show both.
        m_pending = DWM_FULL_MODEL;
    if (mode == DWM_REPAIRED_MODEL)
        m_repairOutOfView = false;
    m_redrawPosted = false;
}

PWBounds DocPresentationContext::visibleModelBounds() const
{
    return grown(m_view->getVisibleArea(), m_view->getOffset());
}

std::vector<const Spread*> DocPresentationContext::shownSpreads()
{
    std::vector<const Spread*> shown;
    const bool body = m_pageManager == &m_document->getBodyPages();
    PageManager& masters = m_document->getMasterPages();
    // Asked before every paint while layout slices are pending: only the spreads near the view
    // are tested, never every spread of a long book.
    const auto [first, near] = mainModel().spreadsNearView(*m_view);
    const std::size_t end = std::min(near, m_pageManager->getSpreadCount());
    for (std::size_t i = first; i < end; ++i) {
        const LE_IF* node = mainModel().getSpreadNode(static_cast<int64_t>(i));
        if (!node || !m_view->isVisible(node->getBounds(), mainModel().getSpreadLocation(static_cast<int64_t>(i))))
            continue;
        shown.push_back(&m_pageManager->getSpread(i));
        if (!body)
            continue;
        const int64_t master = m_document->getMasterSpreadIdxForBodySpreadIdx(static_cast<int64_t>(i));
        if (master >= 0 && static_cast<std::size_t>(master) < masters.getSpreadCount())
            shown.push_back(&masters.getSpread(static_cast<std::size_t>(master)));
    }
    return shown;
}

bool DocPresentationContext::isModelPositionInView(const PWPosition& p)
{
    const PWBounds visible = visibleModelBounds();
    return visible.valid && p.x >= visible.origin.x && p.x <= visible.origin.x + visible.extents.width &&
           p.y >= visible.origin.y && p.y <= visible.origin.y + visible.extents.height;
}

bool DocPresentationContext::isPositionInView() { return isModelPositionInView(m_modelPosition); }

std::vector<PWBounds> DocPresentationContext::crosshairRegions() const
{
    const PWBounds visible = visibleModelBounds();
    const double left = visible.origin.x;
    const double right = left + visible.extents.width;
    const double bottom = visible.origin.y;
    const double top = bottom + visible.extents.height;
    return {PWBounds(PWPosition(left, m_modelPosition.y), PWPosition(right, m_modelPosition.y)),
            PWBounds(PWPosition(m_modelPosition.x, bottom), PWPosition(m_modelPosition.x, top))};
}

void DocPresentationContext::collectOverlayRegions()
{
    m_overlayRegions.clear();
    DragManagerHooks_IF* hooks = dragManagerHooks();
    if (hooks && hooks->getDragState() != 0) {
        hooks->collectDropFeedbackRegions(*this, m_overlayRegions);
    } else if (m_active) {
        if (m_tool)
            m_tool->buildOverlay(m_overlayRegions);
        if (m_crosshairs && isPositionInView())
            for (const PWBounds& line : crosshairRegions())
                m_overlayRegions.push_back(line);
    }
    m_overlayUnion = PWBounds();
    for (const PWBounds& region : m_overlayRegions)
        if (region.valid)
            m_overlayUnion.unite(region);
}

PWBounds DocPresentationContext::changeBoundsInView()
{
    PWBounds changed;
    // Finding where a spread is shown walks the model: only spreads with changes ask.
    auto add = [this, &changed](Spread& spread, std::size_t shownAt) {
        const LEWorkspaceRoot::ChangeBounds& changes = spread.getWorkspace().getRoot().getChangeBounds();
        if (changes.empty())
            return;
        const PWPosition at = mainModel().getSpreadLocation(static_cast<int64_t>(shownAt)).position;
        for (const auto& [node, bounds] : changes)
            if (bounds.valid)
                changed.unite(grown(bounds, at));
    };
    // A spread draws within its canvas: the changes of spreads away from the view cannot show
    // in it, and a master spread's show only where the body spreads near the view lie on it.
    const auto [first, near] = mainModel().spreadsNearView(*m_view);
    const std::size_t end = std::min(near, m_pageManager->getSpreadCount());
    for (std::size_t i = first; i < end; ++i)
        add(m_pageManager->getSpread(i), i);
    if (m_pageManager == &m_document->getBodyPages()) {
        PageManager& masters = m_document->getMasterPages();
        for (std::size_t i = first; i < end; ++i) {
            const int64_t master = m_document->getMasterSpreadIdxForBodySpreadIdx(static_cast<int64_t>(i));
            if (master < 0 || static_cast<std::size_t>(master) >= masters.getSpreadCount())
                continue;
            add(masters.getSpread(static_cast<std::size_t>(master)), i);
        }
    }
    return changed;
}

void DocPresentationContext::collectChangeBounds()
{
    m_repairBounds = changeBoundsInView();
    if (m_repairBounds.valid)
        m_view->addModelRegion(m_repairBounds);
}

bool DocPresentationContext::changesOutgrowRepair()
{
    const PWBounds changed = changeBoundsInView();
    if (!changed.valid)
        return false;
    if (!m_repairBounds.valid)
        return true;
    PWBounds both = m_repairBounds;
    both.unite(changed);
    return both.origin.x < m_repairBounds.origin.x || both.origin.y < m_repairBounds.origin.y ||
           both.extents.width > m_repairBounds.extents.width || both.extents.height > m_repairBounds.extents.height;
}

void DocPresentationContext::performRedraw()
{
    // Pages that come into view show their text laid out: what an edit left for later is
    // finished first when the view shows it.
    if (finishShownPendingLayout())
        raise(DWM_REPAIRED_MODEL);
    if (m_redrawPosted)
        return;
    switch (m_pending) {
    case DRM_DIRECT:
        collectOverlayRegions();
        if (m_overlayUnion.kind == PWBounds::Area && m_view->isVisible(m_overlayUnion, PWLocation()))
            m_view->addOverlayRegion(m_overlayUnion);
        if (!m_view->hasDirtyRegions()) {
            m_pending = DWM_NONE;
            return;
        }
        break;
    case DWM_SCROLLED:
        if (moveShownPictureAhead()) {
            collectOverlayRegions();
            if (m_overlayUnion.kind == PWBounds::Area)
                m_view->addOverlayRegion(m_overlayUnion);
            m_view->invalidateModelRegions();
            break;
        }
        m_windowLeftBehind = true;
        [[fallthrough]];
    case DWM_FULL_MODEL:
        collectOverlayRegions();
        if (m_overlayUnion.kind == PWBounds::Area)
            m_view->addOverlayRegion(m_overlayUnion);
        m_view->invalidateView();
        m_redrawPosted = true;
        return;
    case DWM_REPAIRED_MODEL:
        collectChangeBounds();
        m_repairOutOfView = !m_repairBounds.valid;
        collectOverlayRegions();
        if (m_overlayUnion.kind == PWBounds::Area)
            m_view->addOverlayRegion(m_overlayUnion);
        if (!m_view->hasDirtyRegions()) {
            // Changes only where the view does not reach (the pages a layout slice set after
            // it): nothing to ask the window for, and a paint meanwhile repairs nothing rather
            // than drawing the whole view again.
            if (anyChangeRecorded(*m_document, *m_pageManager))
                m_redrawPosted = true;
            else
                m_pending = DWM_NONE;
            return;
        }
        m_view->invalidateModelRegions();
        break;
    default:
        return;
    }
    m_view->invalidateOverlayRegions();
    m_view->invalidatePreviousOverlayRegions();
    m_redrawPosted = true;
}

bool DocPresentationContext::initView()
{
    if (!m_firstLayoutPending)
        return true;
    const bool ready = m_viewManager.initView();
    m_viewManager.zoomToSpread(m_spread);
    updateMousePosition(m_viewPosition);
    notifyZoomChange();
    m_firstLayoutPending = false;
    return ready;
}

void DocPresentationContext::resizeView()
{
    m_viewManager.resizeView();
    if (m_fullScreenTransition) {
        const PWExtents visible = m_view->getVisibleExtents();
        m_view->scrollX(m_savedScrollCentre.x - visible.width / 2.0);
        m_view->scrollY(m_savedScrollCentre.y - visible.height / 2.0);
    }
    updateMousePosition(m_viewPosition);
    notifyBoundedMove();
}

void DocPresentationContext::drawView(const PWPosition& v, uint64_t flags)
{
    if (m_appearanceChanged) {
        // The background colour itself comes from the window, which sets it on the view.
        m_appearanceChanged = false;
    }
    modifierPrologue(flags);
    bool reshaped = false;
    if (m_firstLayoutPending) {
        m_viewPosition = v;
        initView();
        reshaped = true;
    } else if (m_resizeAnimation || m_liveResize || m_fullScreenTransition || m_restorePending || m_viewResized) {
        m_viewPosition = v;
        resizeView();
        m_restorePending = false;
        m_viewResized = false;
        reshaped = true;
    }
    // A paint reaches the screen only within the regions the view asked the window for. What
    // changed since the last request (text laid out only now for the pages in view, a redraw
    // raised but never performed, changes another view's layout slice recorded) is asked for
    // here, before it is drawn: else the old picture stays on the screen until a scroll.
    if (finishShownPendingLayout())
        raise(DWM_FULL_MODEL);
    if (m_pending == DWM_REPAIRED_MODEL && m_redrawPosted && changesOutgrowRepair())
        raise(DWM_FULL_MODEL);
    if (m_pending != DWM_NONE && !m_redrawPosted)
        performRedraw();
    if (m_pending == DWM_SCROLLED && !reshaped && m_screenUpdates)
        drawScrolledModel();
    else if (m_pending == DWM_REPAIRED_MODEL)
        drawRepairedModel();
    else if (m_pending == DRM_DIRECT)
        drawDirect();
    else
        drawFullModel();
    m_pending = DWM_NONE;
    m_redrawPosted = false;
    m_windowLeftBehind = false;
    m_repairOutOfView = false;
}

void DocPresentationContext::retireRegions()
{
    m_view->clearModelRegions();
    m_view->clearPreviousOverlayRegions();
    m_view->retireOverlayRegions();
}

void DocPresentationContext::drawFullModel()
{
    if (!m_view->beginDrawing())
        return;
    const ActiveCanvasScope active(*m_view);
    m_view->clearBuffer();
    m_viewManager.portrayModel(getPortrayContext());
    anchorBuffer();
    if (m_screenUpdates)
        m_view->updateScreenFromBuffer();
    drawOverlay();
    retireRegions();
}

void DocPresentationContext::anchorBuffer()
{
    m_bufferAnchor = m_view->worldToDevice(PWPosition(0.0, 0.0));
    m_bufferSpan = m_view->worldToDevice(PWPosition(kAnchorSpan, kAnchorSpan)) - m_bufferAnchor;
    m_bufferAnchored = true;
    m_scrollStrips.clear();
}

bool DocPresentationContext::onlyMovedSinceAnchored(PWPosition& anchor) const
{
    anchor = m_view->worldToDevice(PWPosition(0.0, 0.0));
    const PWPosition span = m_view->worldToDevice(PWPosition(kAnchorSpan, kAnchorSpan)) - anchor;
    // Only a pure move can reuse the picture: a zoom or a new mapping changes the span.
    return m_bufferAnchored && std::fabs(span.x - m_bufferSpan.x) < kAnchorTolerance &&
           std::fabs(span.y - m_bufferSpan.y) < kAnchorTolerance;
}

std::optional<BufferScroll> DocPresentationContext::moveBufferPicture(const PWPosition& anchor)
{
    std::optional<BufferScroll> scroll = m_view->scrollBuffer(anchor - m_bufferAnchor);
    if (!scroll)
        return std::nullopt;
    // What the buffer holds now stands exactly where it was moved to; the part of a pixel the
    // move left out is carried to the next scroll rather than lost.
    m_bufferAnchor += scroll->moved;
    for (PWBounds& strip : m_scrollStrips) {
        strip.origin += scroll->moved;
        strip.centre += scroll->moved;
    }
    m_scrollStrips.insert(m_scrollStrips.end(), scroll->exposed.begin(), scroll->exposed.end());
    // Moves made one after another before a paint leave strips side by side: past a few, one
    // rectangle around them all is drawn.
    constexpr std::size_t kMostStrips = 4;
    if (m_scrollStrips.size() > kMostStrips) {
        PWBounds around = m_scrollStrips.front();
        for (const PWBounds& strip : m_scrollStrips)
            around.unite(strip);
        m_scrollStrips.assign(1, around);
    }
    return scroll;
}

bool DocPresentationContext::moveShownPictureAhead()
{
    PWPosition anchor;
    if (!m_screenUpdates || m_windowLeftBehind || !onlyMovedSinceAnchored(anchor))
        return false;
    const std::optional<BufferScroll> scroll = moveBufferPicture(anchor);
    if (!scroll)
        return false;
    if (scroll->moved.x == 0.0 && scroll->moved.y == 0.0)
        return true;
    if (!m_view->scrollDisplay(scroll->moved))
        return false;
    // The window asks for what came into view as a model region: the pass copies it from the
    // buffer once drawn, with the overlay's regions.
    for (const PWBounds& strip : scroll->exposed) {
        const PWPosition far = strip.origin + PWPosition(strip.extents.width, strip.extents.height);
        m_view->addModelRegion(PWBounds(m_view->deviceToWorld(strip.origin), m_view->deviceToWorld(far)));
    }
    return true;
}

void DocPresentationContext::drawScrollStrips()
{
    for (const PWBounds& strip : m_scrollStrips) {
        const PWPosition far = strip.origin + PWPosition(strip.extents.width, strip.extents.height);
        if (!m_view->setClipBounds(PWBounds(m_view->deviceToWorld(strip.origin), m_view->deviceToWorld(far))))
            continue;
        m_view->clearBuffer();
        m_viewManager.portrayModel(getPortrayContext());
        m_view->clearClipBounds();
    }
    m_scrollStrips.clear();
}

void DocPresentationContext::drawScrolledModel()
{
    PWPosition anchor;
    if (!onlyMovedSinceAnchored(anchor) || !m_view->beginDrawing()) {
        drawFullModel();
        return;
    }
    const ActiveCanvasScope active(*m_view);
    // Moves the window made with the buffer leave only the strips and the overlay to show;
    // a move made only now, or one the window did not follow, needs the whole buffer shown.
    bool whole = m_windowLeftBehind;
    const std::optional<BufferScroll> scroll = moveBufferPicture(anchor);
    if (!scroll) {
        m_view->clearBuffer();
        m_viewManager.portrayModel(getPortrayContext());
        anchorBuffer();
        whole = true;
    } else {
        whole = whole || scroll->moved.x != 0.0 || scroll->moved.y != 0.0;
        drawScrollStrips();
    }
    if (whole)
        m_view->updateScreenFromBuffer();
    else
        m_view->updateScreenFromAllRegions();
    drawOverlay();
    retireRegions();
}

void DocPresentationContext::drawRepairedModel()
{
    if (!m_view->beginDrawing())
        return;
    const ActiveCanvasScope active(*m_view);
    if (m_repairBounds.valid && m_view->setClipBounds(wholePixelBounds(*m_view, m_repairBounds))) {
        // Cleared first, as a whole pass is: antialiased edges drawn again over themselves
        // (the spreads' edges on the pasteboard) would darken or fade with every repair.
        m_view->clearBuffer();
        m_viewManager.portrayModel(getPortrayContext());
        m_view->clearClipBounds();
    }
    m_view->updateScreenFromAllRegions();
    drawOverlay();
    retireRegions();
}

void DocPresentationContext::drawDirect()
{
    if (!m_view->beginDrawing())
        return;
    const ActiveCanvasScope active(*m_view);
    m_view->updateScreenFromOverlayRegions();
    m_view->updateScreenFromPreviousOverlayRegions();
    drawOverlay();
    m_view->clearPreviousOverlayRegions();
    m_view->retireOverlayRegions();
}

void DocPresentationContext::drawOverlay()
{
    // The overlay goes on top of the window, never into the buffer the model lives in.
    const bool buffered = m_view->isBuffered();
    m_view->setBuffered(false);
    // The feedback is given in model coordinates: the last node drawn left its own frame set.
    m_view->setTransform(PWLocation());
    DragManagerHooks_IF* hooks = dragManagerHooks();
    if (hooks && hooks->getDragState() != 0) {
        hooks->drawDropFeedback(*this);
    } else if (m_active) {
        if (m_tool)
            m_tool->buildFeedback();
        if (m_crosshairs && isPositionInView()) {
            m_view->setTransform(PWLocation());
            StrokeAttributes stroke = m_view->getStrokeAttributes();
            stroke.width = 1.0;
            stroke.miterLimit = 10.0;
            m_view->setStrokeAttributes(stroke);
            for (const PWBounds& line : crosshairRegions()) {
                const PWLineSegDef segment(line.origin,
                                           line.origin + PWPosition(line.extents.width, line.extents.height));
                m_view->portray(segment, 1);
            }
        }
    }
    m_view->setBuffered(buffered);
    // What was drawn becomes the overlay the next pass erases. The regions gathered when the
    // redraw was asked for may be none of it: a paint the window system asks for of its own
    // accord (a menu or a panel closing over the view) draws the handles with nothing asked,
    // and a command from a menu or a palette then finds no record of them to paint over.
    m_view->clearOverlayRegions();
    collectOverlayRegions();
    if (m_overlayUnion.kind == PWBounds::Area)
        m_view->addOverlayRegion(m_overlayUnion);
}

void DocPresentationContext::updateFastDrawFlag()
{
    const bool fast =
        m_scrolling || m_panning || m_resizeAnimation || m_liveResize || m_fullScreenTransition || m_dragging;
    m_portray.at(clampMode(m_viewMode)).simplifiedDrawing = fast;
}

void DocPresentationContext::viewFrameChanged()
{
    if (!m_firstLayoutPending)
        m_viewResized = true;
    requestFull();
}

void DocPresentationContext::willChangeFullScreen()
{
    m_fullScreenTransition = true;
    m_savedScrollCentre = m_view->getVisibleCentre();
    m_screenUpdates = false;
    updateFastDrawFlag();
}

void DocPresentationContext::beginLiveResize()
{
    m_liveResize = true;
    m_screenUpdates = false;
    m_viewResized = true;
    requestFull();
    updateFastDrawFlag();
}

void DocPresentationContext::beginResizeAnimation()
{
    m_resizeAnimation = true;
    m_screenUpdates = false;
    m_viewResized = true;
    requestFull();
    updateFastDrawFlag();
}

void DocPresentationContext::didChangeFullScreen()
{
    m_fullScreenTransition = false;
    restoreViewAfterTransition();
}

void DocPresentationContext::endLiveResize()
{
    m_liveResize = false;
    restoreViewAfterTransition();
}

void DocPresentationContext::endResizeAnimation()
{
    m_resizeAnimation = false;
    restoreViewAfterTransition();
}

void DocPresentationContext::restoreViewAfterTransition()
{
    if (!m_fullScreenTransition && !m_liveResize && !m_resizeAnimation) {
        m_screenUpdates = true;
        m_restorePending = true;
        updateFastDrawFlag();
    }
    m_viewResized = true;
    requestFull();
    performRedraw();
}

void DocPresentationContext::effectiveAppearanceChanged()
{
    m_appearanceChanged = true;
    requestFull();
    performRedraw();
}

void DocPresentationContext::mouseEnteredView()
{
    if (!m_scrolling)
        return;
    m_scrolling = false;
    updateFastDrawFlag();
    requestFull();
    performRedraw();
}

void DocPresentationContext::mouseExitedView() { mouseEnteredView(); }

} // namespace Q7_NS

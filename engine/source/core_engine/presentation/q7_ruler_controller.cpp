#include "core_engine/presentation/q7_ruler_controller.h"

#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/presentation/q7_ruler_manager.h"
#include "core_engine/render/q7_interface_colours.h"
#include "core_engine/render/q7_screen_view.h"
#include "core_engine/styles/q7_colour.h"

namespace Q7_NS {

RulerController::RulerController(DocPresentationContext& context, ScreenView_IF& view, bool vertical)
    : m_Context(&context), m_View(&view), m_Vertical(vertical)
{
    ObserverBaseImpl<DocPresentationContextObserver_IF>::subscribe(&context);
    if (ApplicationManager_IF* app = applicationManager())
        ObserverBaseImpl<AppRuntimeConfigObserver_IF>::subscribe(&app->getAppRuntimeConfig());
    if (m_Vertical)
        m_Manager = std::make_unique<VRulerManager>(context, view);
    else
        m_Manager = std::make_unique<HRulerManager>(context, view);
    m_Manager->setUnits(currentWorkingUnits());
}

RulerController::~RulerController()
{
    m_MarkerBounds.clear();
    ObserverBaseImpl<AppRuntimeConfigObserver_IF>::unsubscribeAll();
    ObserverBaseImpl<DocPresentationContextObserver_IF>::unsubscribeAll();
}

std::string RulerController::observerName() const { return "RulerController[" + m_Manager->name() + "]"; }

void RulerController::rebuildView() { m_Manager->updateAll(); }

void RulerController::synchRulerManager()
{
    m_Manager->updateAll();
    requestFull();
    m_RedrawDone = false;
    performRedraw();
}

// ---------------------------------------------------------------- requests

void RulerController::requestRedraw(int action)
{
    const DrawMode mode = drawModeForReason(action);
    if (action == RA_ResizeView)
        m_SizeChanged = true;
    if (m_DrawMode == DWM_NONE || m_DrawMode == DRM_DIRECT)
        m_DrawMode = mode;
    else if (m_DrawMode == DWM_REPAIRED_MODEL && mode == DWM_FULL_MODEL)
        m_DrawMode = mode;
    m_RedrawDone = false;
}

void RulerController::requestFull() { m_DrawMode = DWM_FULL_MODEL; }

void RulerController::requestDirect()
{
    if (m_DrawMode == DWM_NONE || m_DrawMode == DRM_DIRECT)
        m_DrawMode = DRM_DIRECT;
}

void RulerController::collectMarkerBounds()
{
    m_MarkerBounds.clear();
    m_Manager->addMouseMarkerBounds(m_MarkerBounds);
    m_RepairBounds = PWBounds();
    for (const PWBounds& bounds : m_MarkerBounds)
        m_RepairBounds.unite(bounds);
}

void RulerController::performRedraw()
{
    if (m_RedrawDone)
        return;
    if (m_DrawMode == DWM_FULL_MODEL) {
        collectMarkerBounds();
        if (m_RepairBounds.valid && m_RepairBounds.kind == PWBounds::Area)
            m_View->addOverlayRegion(m_RepairBounds);
        m_View->invalidateView();
        m_RedrawDone = true;
    } else if (m_DrawMode == DRM_DIRECT) {
        collectMarkerBounds();
        if (m_RepairBounds.valid && m_RepairBounds.kind == PWBounds::Area &&
            m_View->isVisible(m_RepairBounds, PWLocation()))
            m_View->addOverlayRegion(m_RepairBounds);
        if (m_View->hasDirtyRegions()) {
            m_View->invalidateOverlayRegions();
            m_View->invalidatePreviousOverlayRegions();
            m_RedrawDone = true;
        } else {
            m_DrawMode = DWM_NONE;
        }
    }
}

// ---------------------------------------------------------------- notifications

void RulerController::receiveZoomChange(DocPresentationContextSubject_IF&)
{
    if (!m_RulersVisible)
        return;
    m_Manager->updateZoom();
    m_Manager->updateSize();
    m_Manager->updateLocation();
    m_Manager->updateOrigin();
    m_Manager->updateVisibleRange();
    m_Manager->rebuild();
    requestFull();
    m_RedrawDone = false;
    performRedraw();
}

void RulerController::pageChanged()
{
    if (!m_RulersVisible)
        return;
    m_Manager->updateSize();
    m_Manager->updateLocation();
    m_Manager->updateOrigin();
    m_Manager->updateVisibleRange();
    m_Manager->rebuild();
    requestFull();
    m_RedrawDone = false;
    performRedraw();
}

void RulerController::receiveCurrentPageChange(DocPresentationContextSubject_IF&) { pageChanged(); }
void RulerController::receivePageContextChange(DocPresentationContextSubject_IF&) { pageChanged(); }
void RulerController::receiveDocumentPageSizeChange(DocPresentationContextSubject_IF&) { pageChanged(); }

void RulerController::receiveBoundedMove(DocPresentationContextSubject_IF&)
{
    if (!m_RulersVisible)
        return;
    const PWPosition before = m_Manager->getLocation().position;
    m_Manager->updateLocation();
    // A move across the ruler (a vertical scroll under the horizontal ruler) leaves its scale
    // where it stands: drawing it again would show the same picture.
    if (m_Manager->getLocation().position == before)
        return;
    m_Manager->updateVisibleRange();
    m_Manager->rebuild();
    requestFull();
    m_RedrawDone = false;
    performRedraw();
}

void RulerController::receiveMainViewMouseMove(DocPresentationContextSubject_IF&)
{
    requestDirect();
    m_RedrawDone = false;
    performRedraw();
}

void RulerController::receiveUnitChange(AppRuntimeConfigSubject_IF&)
{
    m_Manager->setUnits(currentWorkingUnits());
    requestFull();
    m_RedrawDone = false;
    performRedraw();
}

// ---------------------------------------------------------------- view changes

void RulerController::frameChanged()
{
    if (!m_FirstDraw)
        m_SizeChanged = true;
    requestFull();
    m_RedrawDone = false;
}

void RulerController::startTransition(bool& flag)
{
    flag = true;
    m_View->setBuffered(false);
    m_SizeChanged = true;
    requestFull();
    m_RedrawDone = false;
}

void RulerController::endTransition(bool& flag)
{
    flag = false;
    m_SizeChanged = true;
    requestFull();
    m_RedrawDone = false;
    if (!m_LiveResize && !m_FullScreenTransition && !m_ResizeAnimation) {
        m_View->setBuffered(true);
        m_BufferRestored = true;
    }
}

void RulerController::viewWillStartLiveResize() { startTransition(m_LiveResize); }
void RulerController::viewDidEndLiveResize() { endTransition(m_LiveResize); }
void RulerController::willChangeFullScreen() { startTransition(m_FullScreenTransition); }
void RulerController::didChangeFullScreen() { endTransition(m_FullScreenTransition); }
void RulerController::beginResizeAnimation() { startTransition(m_ResizeAnimation); }
void RulerController::endResizeAnimation() { endTransition(m_ResizeAnimation); }

void RulerController::effectiveAppearanceChanged()
{
    m_AppearanceChanged = true;
    requestFull();
    m_RedrawDone = false;
    performRedraw();
}

// ---------------------------------------------------------------- drawing

void RulerController::updateBackgroundColour()
{
    const InterfaceColour colour = interfaceColour(InterfaceColourRole::kRulerViewBackground);
    m_View->setBackgroundColour(ColourManagerBody::instance().makeRGBColour(colour.red, colour.green, colour.blue));
}

bool RulerController::viewCanDraw() const { return m_View->canDraw(); }

void RulerController::drawView()
{
    if (m_AppearanceChanged) {
        updateBackgroundColour();
        m_AppearanceChanged = false;
    }
    if (m_FirstDraw) {
        if (!m_View->beginDrawing())
            return;
        m_Manager->updateAll();
        m_FirstDraw = false;
    } else if (m_ResizeAnimation || m_LiveResize || m_FullScreenTransition || m_BufferRestored || m_SizeChanged) {
        m_View->updateMapping();
        m_Manager->updateAll();
        m_BufferRestored = false;
        m_SizeChanged = false;
    }
    if (m_DrawMode == DRM_DIRECT)
        drawDirect();
    else
        drawFull();
    m_DrawMode = DWM_NONE;
    m_RedrawDone = false;
}

void RulerController::drawMarker()
{
    const bool buffered = m_View->isBuffered();
    m_View->setBuffered(false);
    m_Manager->portrayMouseMarker();
    m_View->setBuffered(buffered);
    m_View->clearPreviousOverlayRegions();
    m_View->retireOverlayRegions();
}

void RulerController::drawFull()
{
    if (!m_RulersVisible || !viewCanDraw())
        return;
    m_View->activate();
    m_View->clearBuffer();
    m_Manager->portray();
    if (m_View->isBuffered())
        m_View->updateScreenFromBuffer();
    // The marker's region is what the next direct pass wipes.
    m_View->clearOverlayRegions();
    collectMarkerBounds();
    if (m_RepairBounds.valid && m_RepairBounds.kind == PWBounds::Area)
        m_View->addOverlayRegion(m_RepairBounds);
    drawMarker();
    m_View->deactivate();
}

void RulerController::drawDirect()
{
    if (!viewCanDraw())
        return;
    m_View->activate();
    m_View->updateScreenFromOverlayRegions();
    m_View->updateScreenFromPreviousOverlayRegions();
    if (m_RulersVisible) {
        drawMarker();
    } else {
        m_View->clearPreviousOverlayRegions();
        m_View->retireOverlayRegions();
    }
    m_View->deactivate();
}

} // namespace Q7_NS

/*
 * Keeps one ruler in step with its window's context and the working units, and repaints as little
 * of it as each change allows. Notifications bring the ruler manager up to date and leave a
 * pending mode in m_DrawMode; performRedraw or moveRulerPicture then marks regions as invalid, and
 * the later paint calls drawView, which picks a full, scrolled or marker-only pass and resets the
 * mode. The ruler's picture is kept in the view's buffer while the marker is drawn with buffering
 * off, so copying the buffer back wipes the marker. m_PictureAnchor says where the buffered
 * picture stands, and a scroll may move that picture only while m_PictureAnchored holds.
 */
#include "core_engine/presentation/q7_ruler_controller.h"

#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/presentation/q7_ruler_manager.h"
#include "core_engine/render/q7_interface_colours.h"
#include "core_engine/render/q7_screen_view.h"
#include "core_engine/styles/q7_colour.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace Q7_NS {

namespace {

/// Whether the inner rectangle lies wholly within the outer one.
bool encloses(const PWBounds& outer, const PWBounds& inner)
{
    // Shared edges count as inside: an outer span of 0 to 100 encloses an inner one of 80 to 100.
    // An invalid rectangle on either side gives false.
    return outer.valid && inner.valid && inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
           inner.origin.x + inner.extents.width <= outer.origin.x + outer.extents.width &&
           inner.origin.y + inner.extents.height <= outer.origin.y + outer.extents.height;
}

} // namespace

RulerController::RulerController(DocPresentationContext& context, ScreenView_IF& view, bool vertical)
    : m_Context(&context), m_View(&view), m_Vertical(vertical)
{
    // Both bases come from the same template, so each subscribe call has to name its base to be
    // unambiguous.
    ObserverBaseImpl<DocPresentationContextObserver_IF>::subscribe(&context);
    if (ApplicationManager_IF* app = applicationManager())
        ObserverBaseImpl<AppRuntimeConfigObserver_IF>::subscribe(&app->getAppRuntimeConfig());
    if (m_Vertical)
        m_Manager = std::make_unique<VRulerManager>(context, view);
    else
        m_Manager = std::make_unique<HRulerManager>(context, view);
    // Units can be set only once the manager exists. Its geometry is left alone here, because the
    // first drawView runs updateAll.
    m_Manager->setUnits(currentWorkingUnits());
}

RulerController::~RulerController()
{
    m_MarkerBounds.clear();
    // The handlers dereference m_Manager, so both subscriptions end here, before the members are
    // destroyed.
    ObserverBaseImpl<AppRuntimeConfigObserver_IF>::unsubscribeAll();
    ObserverBaseImpl<DocPresentationContextObserver_IF>::unsubscribeAll();
}

std::string RulerController::observerName() const { return "RulerController[" + m_Manager->name() + "]"; }

void RulerController::rebuildView() { m_Manager->updateAll(); }

void RulerController::synchRulerManager()
{
    m_Manager->updateAll();
    requestFull();
    // performRedraw returns at once while this flag is set, so a new request has to clear it
    // first.
    m_RedrawDone = false;
    performRedraw();
}

// ---------------------------------------------------------------- requests

void RulerController::requestRedraw(int action)
{
    // Merges the new reason into the pending mode without losing work already asked for. A pending
    // full pass stays full whatever arrives, and a repaired one gives way only to a full one.
    // Nothing is invalidated until performRedraw runs.
    const DrawMode mode = drawModeForReason(action);
    if (action == RA_ResizeView)
        m_SizeChanged = true;
    if (m_DrawMode == DWM_NONE || m_DrawMode == DRM_DIRECT)
        m_DrawMode = mode;
    else if (m_DrawMode == DWM_REPAIRED_MODEL && mode == DWM_FULL_MODEL)
        m_DrawMode = mode;
    else if (m_DrawMode == DWM_SCROLLED && mode != DRM_DIRECT)
        // Anything but the marker changes more than the strips that a scroll left.
        m_DrawMode = DWM_FULL_MODEL;
    m_RedrawDone = false;
}

// A full pass covers whatever the other modes would draw, so it replaces the pending mode
// unconditionally; drawFull drops the strips still waiting.
void RulerController::requestFull() { m_DrawMode = DWM_FULL_MODEL; }

void RulerController::requestDirect()
{
    // A stronger pending mode is kept, since the full and scrolled passes draw the marker as well.
    if (m_DrawMode == DWM_NONE || m_DrawMode == DRM_DIRECT)
        m_DrawMode = DRM_DIRECT;
}

void RulerController::collectMarkerBounds()
{
    m_MarkerBounds.clear();
    m_Manager->addMouseMarkerBounds(m_MarkerBounds);
    // Starts afresh each time, so a marker that has left the ruler does not linger in the united
    // bounds. Callers test valid before using them.
    m_RepairBounds = PWBounds();
    for (const PWBounds& bounds : m_MarkerBounds)
        m_RepairBounds.unite(bounds);
}

void RulerController::addMarkerRegion()
{
    collectMarkerBounds();
    if (m_RepairBounds.valid && m_RepairBounds.kind == PWBounds::Area)
        m_View->addOverlayRegion(m_RepairBounds);
}

PWBounds RulerController::stripInWorld(const PWBounds& strip) const
{
    // Both corners are converted, rather than the origin alone, so that the size is scaled too: at
    // 2 device units to a world unit, a strip 20 long becomes 10.
    const PWPosition far = strip.origin + PWPosition(strip.extents.width, strip.extents.height);
    return PWBounds(m_View->deviceToWorld(strip.origin), m_View->deviceToWorld(far));
}

void RulerController::performRedraw()
{
    // One request to the window is enough until the next change or paint; both clear this flag.
    if (m_RedrawDone)
        return;
    if (m_DrawMode == DWM_FULL_MODEL) {
        addMarkerRegion();
        m_View->invalidateView();
        m_RedrawDone = true;
    } else if (m_DrawMode == DWM_SCROLLED) {
        requestScrolledRepaint();
        m_RedrawDone = true;
    } else if (m_DrawMode == DRM_DIRECT) {
        // The marker's new place joins the overlay regions only if it can be seen. Its old place
        // is among the previous overlay regions and must be invalidated too, or the old line would
        // stay on the screen.
        collectMarkerBounds();
        if (m_RepairBounds.valid && m_RepairBounds.kind == PWBounds::Area &&
            m_View->isVisible(m_RepairBounds, PWLocation()))
            m_View->addOverlayRegion(m_RepairBounds);
        if (m_View->hasDirtyRegions()) {
            m_View->invalidateOverlayRegions();
            m_View->invalidatePreviousOverlayRegions();
            m_RedrawDone = true;
        } else {
            // With nothing to show the request is dropped, and the next mouse move can again take
            // the early return in receiveMainViewMouseMove.
            m_DrawMode = DWM_NONE;
        }
    }
}

// ---------------------------------------------------------------- notifications

void RulerController::receiveZoomChange(DocPresentationContextSubject_IF&)
{
    // A hidden ruler skips the update, and setRulersVisible only sets its flag, so
    // synchRulerManager is what brings the geometry up to date when the ruler is shown again.
    if (!m_RulersVisible)
        return;
    // pageChanged does not touch the zoom, so it is set first, in time for the rebuild there.
    m_Manager->updateZoom();
    pageChanged();
}

void RulerController::pageChanged()
{
    if (!m_RulersVisible)
        return;
    // The order matters: the visible range is computed from the location, and the rebuild comes
    // after every input has been set.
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
    // Read before the update overwrites it: moveRulerPicture needs the old range to tell which end
    // marks in the kept picture have changed.
    const std::pair<double, double> shown = m_Manager->visibleRange();
    m_Manager->updateVisibleRange();
    m_Manager->rebuild();
    // On success the repaint has already been requested and m_RedrawDone set, so the full request
    // below is only for a picture that could not be moved.
    if (moveRulerPicture(shown))
        return;
    requestFull();
    m_RedrawDone = false;
    performRedraw();
}

PWPosition RulerController::locationOnDevice() const { return m_View->worldToDevice(m_Manager->getLocation().position); }

bool RulerController::moveRulerPicture(const std::pair<double, double>& shownBefore)
{
    // Only a picture drawn whole, in the buffer, with no other pass waiting, can be moved.
    const bool reshaping = m_FirstDraw || m_SizeChanged || m_BufferRestored || m_LiveResize || m_FullScreenTransition ||
                           m_ResizeAnimation || m_AppearanceChanged;
    // A pending full or repaired pass means the buffer no longer holds the right picture, so
    // moving it would carry stale marks along. A pending scrolled pass is fine, because its strips
    // move too.
    if (reshaping || !m_PictureAnchored || !m_View->isBuffered() ||
        (m_DrawMode != DWM_NONE && m_DrawMode != DRM_DIRECT && m_DrawMode != DWM_SCROLLED))
        return false;
    // The shift is measured from the anchor, not from the last notification. If 10.4 is asked for
    // and the view moves 10, the anchor advances by 10 and the remaining 0.4 is part of the next
    // difference.
    const std::optional<BufferScroll> scroll = m_View->scrollBuffer(locationOnDevice() - m_PictureAnchor);
    if (!scroll)
        return false;
    m_PictureAnchor += scroll->moved;
    // Strips still waiting from earlier scrolls mark undrawn places in the buffer, so they travel
    // with the picture. Origin and centre shift together to stay consistent.
    for (PWBounds& strip : m_Strips) {
        strip.origin += scroll->moved;
        strip.centre += scroll->moved;
    }
    // The ruler shows a number only when its tick lies inside the strip's walk and the number
    // fits before the strip's end: near either end of the view, what shows depends on where the
    // ends fall. Each strip takes in as far as a number reaches on the side of the picture kept,
    // and both ends are drawn again that far in.
    const double reach = std::fabs(m_Manager->alongStrip(m_View->worldToDevice(PWPosition(m_Manager->numberReach(),
                                                                                          m_Manager->numberReach())) -
                                                         m_View->worldToDevice(PWPosition(0.0, 0.0))));
    const PWPosition grow = m_Manager->isVertical() ? PWPosition(0.0, reach) : PWPosition(reach, 0.0);
    // Lengthens a strip by `before` at its start and `after` at its end. A strip at 90 with width
    // 10, grown by 15 before, starts at 75 with width 25 and has its centre at 87.5.
    const auto grown = [](PWBounds strip, const PWPosition& before, const PWPosition& after) {
        strip.origin -= before;
        strip.extents = PWExtents(strip.extents.width + before.x + after.x, strip.extents.height + before.y + after.y);
        strip.centre = strip.origin + PWPosition(strip.extents.width / 2.0, strip.extents.height / 2.0);
        return strip;
    };
    // The sign tells which side the kept picture lies on. In a view 200 long with a reach of 15, a
    // move of -10 exposes 190 to 200, which grows back to 175; a move of 10 exposes 0 to 10, which
    // grows on to 25.
    const double moved = m_Manager->alongStrip(scroll->moved);
    std::vector<PWBounds> exposed;
    for (const PWBounds& strip : scroll->exposed)
        exposed.push_back(moved < 0.0 ? grown(strip, grow, PWPosition()) : grown(strip, PWPosition(), grow));
    if (!exposed.empty()) {
        const PWExtents extents = m_View->getExtents();
        const PWBounds view(m_View->worldToDevice(PWPosition(0.0, 0.0)),
                            m_View->worldToDevice(PWPosition(extents.width, extents.height)));
        // Each end rectangle spans the whole thickness and runs `grow` along the strip: a
        // horizontal view of 200 by 20 with a reach of 15 gives 0 to 15 and 185 to 200, both 20
        // high.
        const PWPosition across =
            m_Manager->isVertical() ? PWPosition(view.extents.width, 0.0) : PWPosition(0.0, view.extents.height);
        const PWPosition far = view.origin + PWPosition(view.extents.width, view.extents.height);
        // The end where the picture came in is drawn with the strip it brought; the other one
        // only where the ticks and numbers the view's end lets show there are not those the
        // moved picture holds.
        const std::size_t brought = exposed.size();
        // An end already inside a strip brought in by the scroll is skipped. `brought` was fixed
        // beforehand, so an end appended by this loop is not taken for one of those strips.
        for (const PWBounds& end : {PWBounds(view.origin, view.origin + across + grow), PWBounds(far - across - grow, far)}) {
            if (std::any_of(exposed.begin(), exposed.begin() + static_cast<std::ptrdiff_t>(brought),
                            [&](const PWBounds& strip) { return encloses(strip, end); }))
                continue;
            // sameMarksAlong works in the view's coordinates, so the device rectangle is converted
            // first.
            const PWBounds world = stripInWorld(end);
            const double from = m_Manager->alongStrip(world.origin);
            const double to = from + m_Manager->alongStrip(PWPosition(world.extents.width, world.extents.height));
            if (!m_Manager->sameMarksAlong(from, to, shownBefore))
                exposed.push_back(end);
        }
    }
    m_Strips.insert(m_Strips.end(), exposed.begin(), exposed.end());
    // Moves made one after another before a paint leave strips side by side: past a few, one
    // rectangle around them all is drawn.
    constexpr std::size_t kMostStrips = 8;
    // Eight strips stay separate; a ninth collapses them into their common rectangle, trading some
    // extra drawing for fewer passes.
    if (m_Strips.size() > kMostStrips) {
        PWBounds around = m_Strips.front();
        for (const PWBounds& strip : m_Strips)
            around.unite(strip);
        m_Strips.assign(1, around);
    }
    // By now the buffer has moved but the window has not. Returning false makes the caller ask for
    // a full pass, and drawFull discards the strips and the anchor set here.
    if (!exposed.empty() && !m_View->scrollDisplay(scroll->moved))
        return false;
    for (const PWBounds& strip : exposed)
        m_View->addModelRegion(stripInWorld(strip));
    // The repaint is requested directly, so m_RedrawDone is set to keep performRedraw from asking
    // again for the same strips.
    m_DrawMode = DWM_SCROLLED;
    requestScrolledRepaint();
    m_RedrawDone = true;
    return true;
}

void RulerController::requestScrolledRepaint()
{
    // The marker's new region has to be added before the overlay regions are invalidated, or the
    // window would not repaint where it goes.
    addMarkerRegion();
    m_View->invalidateModelRegions();
    m_View->invalidateOverlayRegions();
    m_View->invalidatePreviousOverlayRegions();
}

void RulerController::receiveMainViewMouseMove(DocPresentationContextSubject_IF&)
{
    // The model's point under the pointer moves across the ruler alone as the view scrolls
    // along it (a wheel notch under the horizontal ruler): the marker stays where it is drawn,
    // and drawing it again would repaint the same pixels.
    if (m_DrawMode == DWM_NONE && m_RulersVisible && m_DrawnMarker.valid) {
        // The shortcut holds only with nothing pending and a marker on the screen. Otherwise the
        // request below goes ahead, and performRedraw collects the bounds again.
        collectMarkerBounds();
        if (m_RepairBounds == m_DrawnMarker)
            return;
    }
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
    // Before the first paint the flag is not needed, as that paint updates everything anyway. This
    // only records the change and leaves performRedraw to the caller.
    if (!m_FirstDraw)
        m_SizeChanged = true;
    requestFull();
    m_RedrawDone = false;
}

void RulerController::startTransition(bool& flag)
{
    // `flag` is one of the three transition members. With buffering off, drawFull records no
    // anchor, so scrolls during the transition redraw the whole ruler.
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
    // Transitions can overlap, so only the last to end turns buffering back on: a live resize that
    // ends during a full-screen change leaves it off. m_BufferRestored makes the next paint remap
    // and update everything.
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
    // The colour is applied inside the paint rather than on notification. The flag starts true, so
    // the first paint sets it too.
    if (m_AppearanceChanged) {
        updateBackgroundColour();
        m_AppearanceChanged = false;
    }
    bool reshaped = false;
    if (m_FirstDraw) {
        // On failure m_FirstDraw and the pending mode are left as they are, so the next paint
        // tries again.
        if (!m_View->beginDrawing())
            return;
        m_Manager->updateAll();
        m_FirstDraw = false;
        reshaped = true;
    } else if (m_ResizeAnimation || m_LiveResize || m_FullScreenTransition || m_BufferRestored || m_SizeChanged) {
        // The mapping comes first because updateAll reads the view's extents. While a transition
        // flag is set, this runs on each paint.
        m_View->updateMapping();
        m_Manager->updateAll();
        m_BufferRestored = false;
        m_SizeChanged = false;
        reshaped = true;
    }
    // After a reshape the strips no longer match the new mapping, so a scrolled pass becomes a
    // full one. A paint with no pending mode also ends in drawFull.
    if (m_DrawMode == DRM_DIRECT)
        drawDirect();
    else if (m_DrawMode == DWM_SCROLLED && !reshaped)
        drawScrolled();
    else
        drawFull();
    m_DrawMode = DWM_NONE;
    m_RedrawDone = false;
}

void RulerController::drawMarker()
{
    const bool buffered = m_View->isBuffered();
    // The marker must go to the screen alone; in the buffer it would become part of the picture
    // and could not be wiped. The former setting is restored below.
    m_View->setBuffered(false);
    m_Manager->portrayMouseMarker();
    std::list<PWBounds> drawn;
    m_Manager->addMouseMarkerBounds(drawn);
    m_DrawnMarker = PWBounds();
    for (const PWBounds& bounds : drawn)
        m_DrawnMarker.unite(bounds);
    m_View->setBuffered(buffered);
    // The old marker's regions have been dealt with by now, so they are dropped before the current
    // ones are retired.
    m_View->clearPreviousOverlayRegions();
    m_View->retireOverlayRegions();
}

void RulerController::drawFull()
{
    // Reset ahead of the early return, so that a pass that draws nothing leaves no anchor for a
    // later scroll to trust.
    m_Strips.clear();
    m_PictureAnchored = false;
    if (!m_RulersVisible || !viewCanDraw())
        return;
    m_View->activate();
    m_View->clearBuffer();
    m_Manager->portray();
    // Only a buffered picture can be moved later, so the anchor is recorded only here.
    if (m_View->isBuffered()) {
        m_View->updateScreenFromBuffer();
        m_PictureAnchor = locationOnDevice();
        m_PictureAnchored = true;
    }
    // The marker's region is what the next direct pass wipes.
    m_View->clearOverlayRegions();
    addMarkerRegion();
    drawMarker();
    m_View->deactivate();
}

void RulerController::drawScrolled()
{
    if (!m_RulersVisible || !viewCanDraw()) {
        m_Strips.clear();
        return;
    }
    m_View->activate();
    for (const PWBounds& strip : m_Strips) {
        const PWBounds world = stripInWorld(strip);
        // The clip is set before clearing, so that wiping and drawing stay within this strip and
        // the moved picture around it survives. A strip that gives no clip is passed over.
        if (!m_View->setClipBounds(world))
            continue;
        m_View->clearBuffer();
        m_Manager->portrayAlong(m_Manager->alongStrip(world.origin),
                                m_Manager->alongStrip(world.origin) +
                                    (m_Manager->isVertical() ? world.extents.height : world.extents.width));
        m_View->clearClipBounds();
    }
    m_Strips.clear();
    // The strips, and the marker where it was (moved with the picture) and where it goes.
    m_View->updateScreenFromAllRegions();
    m_View->clearModelRegions();
    m_View->clearOverlayRegions();
    addMarkerRegion();
    drawMarker();
    m_View->deactivate();
}

void RulerController::drawDirect()
{
    if (!viewCanDraw())
        return;
    m_View->activate();
    // The buffer is copied over the marker's new and old places before it is stroked, because the
    // stroke uses a difference mode and its result depends on what lies beneath.
    m_View->updateScreenFromOverlayRegions();
    m_View->updateScreenFromPreviousOverlayRegions();
    if (m_RulersVisible) {
        drawMarker();
    } else {
        // The old marker has just been wiped and none replaces it, so this branch does the region
        // bookkeeping that drawMarker does otherwise.
        m_View->clearPreviousOverlayRegions();
        m_View->retireOverlayRegions();
    }
    m_View->deactivate();
}

} // namespace Q7_NS

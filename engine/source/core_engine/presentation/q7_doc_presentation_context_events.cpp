/*
 * Turns mouse, wheel, pinch and key input into pointer positions, page changes, panning, zooming
 * and calls on the current tool. Handlers run modifierPrologue before any position update, because
 * snapping reads the suspension flag it sets. updateMousePosition then carries a view point
 * through model, spread and snapped coordinates, and tools receive the unsnapped model position. A
 * press resets the state that later drags and the release read: the count of drags to drop, the
 * press point and whether a drag got through. While the context is inactive, modifiers are still
 * recorded but the tool is not called.
 */
#include "core_engine/presentation/q7_doc_presentation_context.h"

#include "core_engine/commands/q7_acting_context.h"
#include "core_engine/commands/q7_command_ids.h"
#include "core_engine/commands/q7_pres_cmd_if.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/foundation/q7_mouse_manager.h"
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
#include "core_engine/presentation/q7_doc_presentation_context_p.h"
#include "core_engine/presentation/q7_main_view_picker.h"
#include "core_engine/presentation/q7_presentation_commands.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

// mouseDown reloads the counter with this value and each dropped drag takes one off, so the fifth
// drag after a press is the first to act.
constexpr unsigned kDragsSwallowed = 4;
/// How far from its press, in view units, a release whose drag events were all swallowed must
/// lie to be a drag rather than a click with a shaking hand: the distance desktops take to start
/// a drag.
constexpr double kSwallowedDragDistance = 10.0;
/// A double click on the pasteboard zooms to the selected graphics.
constexpr long kDoubleClickCommand = toLong(PresentationCommandId::ZoomToShapeSelection);
/// The smallest factor a zoom gesture may apply: a pinch of -1 or less must never give a zero
/// or negative zoom.
constexpr double kMinimumZoomFactor = 0.01;

} // namespace

// ---------------------------------------------------------------- positions and events

void DocPresentationContext::modifierPrologue(uint64_t flags)
{
    m_flags = flags;
    m_snappingSuspended = (flags & kModFunction) != 0;
    const bool lock = (flags & kModCapsLock) != 0;
    // Listeners hear of caps lock only when its state differs from the stored one. A change that
    // arrives while inactive is stored silently and is not announced by a later call with the same
    // state.
    if (lock != m_toolLock) {
        m_toolLock = lock;
        if (m_active)
            notifyAllToolLockStatusChange();
    }
}

// Shifts to the spread's origin first and then turns back by its angle. With an unturned spread at
// (100, 50), the model point (130, 70) becomes (30, 20).
PWPosition DocPresentationContext::toSpread(const PWPosition& model) const
{
    return rotateUnlessTiny(model - m_spreadLocation.position, -m_spreadLocation.orientation.angle);
}

// The exact inverse of toSpread, so the steps run in reverse: turn, then shift. Shifting first
// would swing the spread's own offset around the model origin.
PWPosition DocPresentationContext::fromSpread(const PWPosition& spread) const
{
    return rotateUnlessTiny(spread, m_spreadLocation.orientation.angle) + m_spreadLocation.position;
}

void DocPresentationContext::updateMousePosition(const PWPosition& viewPosition)
{
    // Without a canvas the stored positions keep their earlier values and no listener is told of a
    // move.
    if (!m_view->getCanvas())
        return;
    m_mouseKnown = true;
    m_viewPosition = viewPosition;
    // Each position is derived from the one before it, so the order is fixed. Snapping happens in
    // spread coordinates, and the snapped result is carried back to the model beside the unsnapped
    // one instead of replacing it.
    m_modelPosition = m_view->deviceToWorld(viewPosition);
    m_spreadPosition = toSpread(m_modelPosition);
    m_snappedSpreadPosition = snapPosition(m_spreadPosition);
    m_snappedModelPosition = fromSpread(m_snappedSpreadPosition);
    notifyAllMainViewMouseMove();
}

// Repeats the conversion for the last view point. It is needed when the zoom or the modifiers
// change under a mouse that stands still.
void DocPresentationContext::refreshMousePosition() { updateMousePosition(m_viewPosition); }

// Takes and returns spread coordinates. Guides are tried when margin snapping is on and a spread
// node exists; otherwise only the grid can move the point.
PWPosition DocPresentationContext::snapPosition(PWPosition p)
{
    if (m_snappingSuspended)
        return p;
    const Grid& grid = m_document->getGrid();
    if (m_snapToMargins && m_spreadNode) {
        LEGuidePicker horizontal(LEGuide::kHorizontal);
        LEGuidePicker vertical(LEGuide::kVertical);
        double tolerance = m_document->getMargins().factor;
        m_spreadNode->hit(*m_view, p, tolerance, &horizontal, /*suppressVisit=*/false);
        // The tolerance is loaded again so that the second pick starts from the full value,
        // whatever the first hit did with the variable.
        tolerance = m_document->getMargins().factor;
        m_spreadNode->hit(*m_view, p, tolerance, &vertical, /*suppressVisit=*/false);
        // Writes the guide's coordinate and returns true only if a guide was picked; otherwise the
        // output keeps its value. A horizontal guide fixes y and a vertical one fixes x.
        auto coordinate = [](const LEGuidePicker& picker, double& out) {
            const auto* guide = picker.getPicked()
                                    ? interfaceCast<LEGuide_IF>(*picker.getPicked(), kLEGuideInterface)
                                    : nullptr;
            if (guide)
                out = guide->getSpreadCoordinate();
            return guide != nullptr;
        };
        double gy = 0.0;
        double gx = 0.0;
        const bool hasY = coordinate(horizontal, gy);
        const bool hasX = coordinate(vertical, gx);
        // With guides and grid both on, each axis goes to the nearer candidate on its own, and a
        // tie goes to the grid. For y = 103 with a grid line at 100, a guide at 105 wins by 2
        // against 3, while a guide at 106 ties and y becomes 100.
        if (m_snapToGrid) {
            const double sy = grid.snapY(p.y);
            const double sx = grid.snapX(p.x);
            p.y = hasY && std::fabs(p.y - gy) < std::fabs(p.y - sy) ? gy : sy;
            p.x = hasX && std::fabs(p.x - gx) < std::fabs(p.x - sx) ? gx : sx;
        } else {
            if (hasY)
                p.y = gy;
            if (hasX)
                p.x = gx;
        }
        return p;
    }
    if (m_snapToGrid)
        p = grid.snapToGrid(p);
    return p;
}

void DocPresentationContext::setCurrentPage(int64_t page)
{
    // Choosing the current page again does nothing and sends no notification.
    if (page == m_page)
        return;
    // The sign is tested before the cast, so a negative page is never compared as a huge unsigned
    // number. A page out of range leaves the current page and spread as they were.
    if (page < 0 || static_cast<uint64_t>(page) >= m_pageManager->getPageCount()) {
        q7Log("DocPresentationContext::setCurrentPage() ERROR: NO PAGE %lld, line %d", static_cast<long long>(page),
              __LINE__);
        return;
    }
    m_page = page;
    const int64_t spread = m_pageManager->getSpreadIdxForPageIdx(page);
    // Moving between pages of one spread skips this block. For a new spread the placement is
    // brought up to date before the tool is told, so the tool can already rely on it.
    if (spread != m_spread) {
        m_spread = spread;
        updateSpreadPlacement();
        if (m_active && m_tool)
            m_tool->currentSpreadChanged();
    }
    notifyAllCurrentPageChange();
}

void DocPresentationContext::setCurrentPageAt(const PWPosition& m)
{
    const int64_t page = mainModel().pickPageIndex(*m_view, m);
    const int64_t spread = mainModel().pickSpreadIndex(*m_view, m);
    // A point off every spread keeps the current page. A point on a spread but beside its pages
    // selects the first page of that spread.
    if (spread < 0)
        return;
    setCurrentPage(page >= 0 ? page : m_pageManager->getFirstPageIdxOfSpread(static_cast<std::size_t>(spread)));
}

void DocPresentationContext::mouseDown(const PWPosition& v, uint64_t flags, int clicks)
{
    ActingContext acting(*this);
    modifierPrologue(flags);
    // The press is recorded even while inactive, ahead of the early return, so the release has a
    // matching press point and drag count to read.
    m_dragsToSwallow = kDragsSwallowed;
    m_pressViewPosition = m_lastDragViewPosition = v;
    m_pressOpen = true;
    m_dragPassed = false;
    if (!m_active)
        return;
    m_idle = false;
    const bool option = (flags & kModOption) != 0;
    const bool command = (flags & kModCommand) != 0;
    // This zoom and the pan below both keep the press from the tool, and neither changes the
    // current page or the stored mouse position.
    if (option && clicks > 1 && m_selection.numSelectedGraphics() > 0) {
        // The factory's result is tested before use, so without a command the double click does
        // nothing beyond the redraw.
        if (std::unique_ptr<PresCMD_IF> zoom = makePresentationCommand(kDoubleClickCommand))
            runPresentationCommand(std::move(zoom));
    } else if (command && option && !(m_tool && m_tool->usesModifier(kModOption))) {
        // Command with Option pans, unless the current tool uses Option itself; in that case the
        // press goes to the tool.
        showPanningCursor(MCID_HAND);
        m_panning = true;
        m_portray.at(clampMode(m_viewMode)).simplifiedDrawing = true;
    } else {
        const PWPosition m = m_view->deviceToWorld(v);
        // The page comes first because a change of spread alters the placement that
        // updateMousePosition converts with. In the other order the spread position would belong
        // to the previous spread.
        setCurrentPageAt(m);
        updateMousePosition(v);
        if (m_tool)
            m_tool->mouseDown(m_modelPosition, flags, clicks);
        updateFastDrawFlag();
    }
    performRedraw();
}

void DocPresentationContext::showPanningCursor(uint16_t cursorId)
{
    // Asked again on every drag step: the platform is told only when the hand changes.
    MouseManager& mouse = MouseManager::instance();
    if (mouse.getCursor() != cursorId)
        mouse.setCursor(cursorId);
}

void DocPresentationContext::mouseUp(const PWPosition& v, uint64_t flags, int clicks)
{
    ActingContext acting(*this);
    // The first drag events after a press are taken for the hand's shake and dropped. A quick
    // drag that the window system told in no more events than that, its moves merged, would
    // leave no trace: a release clearly away from its press is then the drag it was.
    if (m_pressOpen && !m_dragPassed && m_active && !m_panning &&
        std::hypot(v.x - m_pressViewPosition.x, v.y - m_pressViewPosition.y) > kSwallowedDragDistance) {
        // Without this reset the replayed drag would be swallowed like those before it. Its
        // movement runs from the last drag seen: press at (10, 10), dropped drag at (14, 10) and
        // release at (30, 10) give a distance of 20 and a movement of (16, 0).
        m_dragsToSwallow = 0;
        mouseDragged(v, v - m_lastDragViewPosition, flags);
    }
    m_pressOpen = false;
    modifierPrologue(flags);
    // Cleared after the replay above, since mouseDragged sets it to true.
    m_dragging = false;
    if (!m_active)
        return;
    if (DragManagerHooks_IF* hooks = dragManagerHooks(); hooks && hooks->getDragState() != 0)
        hooks->dragExited(v);
    m_idle = true;
    updateMousePosition(v);
    // A release that ends a pan is kept from the tool, which was not given the press either.
    if (!m_panning) {
        if (m_tool)
            m_tool->mouseUp(m_modelPosition, flags, clicks);
    } else {
        m_panning = false;
    }
    updateFastDrawFlag();
    requestFull();
    m_autoScroller.disarm();
    performRedraw();
}

void DocPresentationContext::mouseDragged(const PWPosition& v, const PWPosition& movement, uint64_t flags)
{
    ActingContext acting(*this);
    modifierPrologue(flags);
    m_dragging = true;
    // Stored for dropped drags too, because a replay in mouseUp measures its movement from here.
    m_lastDragViewPosition = v;
    if (m_dragsToSwallow > 0) {
        --m_dragsToSwallow;
        return;
    }
    if (!m_active)
        return;
    m_dragPassed = true;
    m_idle = false;
    updateMousePosition(v);
    // The movement is a difference and not a place, so it is converted as an extent, without the
    // view's origin.
    const PWPosition d = m_view->deviceExtentToWorld(movement);
    if (m_panning) {
        showPanningCursor(MCID_CLOSED_HAND);
        // The sign is reversed so that the picture follows the hand: a drag of (5, 0) in the model
        // scrolls by (-5, 0).
        scrollByOffset(PWPosition(-d.x, -d.y));
    } else {
        if (m_tool)
            m_tool->mouseDragged(m_modelPosition, d, flags);
        // Automatic scrolling is armed only for drags that reach this branch, so a pan never
        // starts it; mouseUp disarms it.
        m_autoScroller.arm();
        m_autoScroller.update(m_modelPosition);
    }
    updateFastDrawFlag();
    performRedraw();
}

void DocPresentationContext::rightMouseDown(const PWPosition& v, uint64_t flags, int)
{
    ActingContext acting(*this);
    modifierPrologue(flags);
    if (!m_active)
        return;
    // The right button refreshes the position but is not passed to the tool.
    updateMousePosition(v);
    m_scrolling = false;
    updateFastDrawFlag();
    requestFull();
    performRedraw();
}

void DocPresentationContext::rightMouseUp(const PWPosition& v, uint64_t flags, int)
{
    ActingContext acting(*this);
    modifierPrologue(flags);
    if (m_active)
        updateMousePosition(v);
}

void DocPresentationContext::rightMouseDragged(const PWPosition& v, const PWPosition&, uint64_t flags)
{
    ActingContext acting(*this);
    modifierPrologue(flags);
    if (m_active)
        updateMousePosition(v);
}

void DocPresentationContext::mouseMoved(const PWPosition& v, uint64_t flags, int button)
{
    ActingContext acting(*this);
    modifierPrologue(flags);
    if (!m_active)
        return;
    updateMousePosition(v);
    if (m_tool)
        m_tool->mouseMoved(m_modelPosition, flags, button);
    // The crosshairs follow the pointer even when the tool changes nothing, so a move asks for a
    // redraw unless one is already posted.
    if (m_crosshairs && !m_redrawPosted)
        requestDirect();
    performRedraw();
}

void DocPresentationContext::zoomAbout(const PWPosition& modelPosition, double factor)
{
    // The limits are passed with the maximum first. The factor is raised to its floor beforehand:
    // a pinch of -1.5 arrives here as -0.5 and is applied as 0.01.
    zoomByFactorAbout(modelPosition, *m_view, std::max(factor, kMinimumZoomFactor), AppRuntimeConfig::kMaximumZoom,
                      AppRuntimeConfig::kMinimumZoom);
}

void DocPresentationContext::scrollWheel(uint64_t flags, float dx, float dy)
{
    modifierPrologue(flags);
    if (!m_active)
        return;
    const bool option = (flags & kModOption) != 0;
    // With Option held the wheel zooms, and a purely horizontal movement is ignored.
    bool horizontalAllowed = !option;
    // Truncation discards movements smaller than a hundredth: 0.009 becomes 0 and is ignored.
    if (static_cast<long>(dy * 100.0f) != 0) {
        if (option) {
            // One percent per unit, capped at 50 units: dy = 10 gives a factor of 1.1, and dy =
            // -80 is capped and gives 0.5.
            const double amount = std::min(std::fabs(static_cast<double>(dy)), 50.0) * 0.01;
            zoomAbout(m_modelPosition, dy >= 0 ? 1.0 + amount : 1.0 - amount);
            refreshMousePosition();
            notifyZoomChange();
            requestFull();
            performRedraw();
            return;
        }
        m_viewManager.scrollStep(kVertical, dy < 0, std::fabs(static_cast<double>(dy)));
        commonTail(/*zoomed=*/false);
        horizontalAllowed = true;
    }
    if (horizontalAllowed && static_cast<long>(dx * 100.0f) != 0) {
        // The direction test is the opposite of the vertical one: here a positive delta passes
        // true, there a negative one does.
        m_viewManager.scrollStep(kHorizontal, dx >= 0, std::fabs(static_cast<double>(dx)));
        commonTail(/*zoomed=*/false);
    }
    // Outside a gesture the drawing is at full quality already: the moved picture and the
    // strip drawn for it are the view as a whole pass would draw it.
    performRedraw();
}

void DocPresentationContext::magnify(uint64_t flags, float magnification)
{
    modifierPrologue(flags);
    if (!m_active)
        return;
    zoomAbout(m_modelPosition, 1.0 + static_cast<double>(magnification));
    // The zoom changes what lies under the resting pointer, so the position is recomputed before
    // listeners hear of the new zoom.
    refreshMousePosition();
    notifyZoomChange();
    requestFull();
    performRedraw();
}

void DocPresentationContext::keyTyped(uint32_t codePoint)
{
    ActingContext acting(*this);
    if (m_active && m_tool)
        m_tool->keyTyped(codePoint);
}

// Each use defines one method that calls the tool's method of the same name, so a new key needs
// that method on the tool as well. The redraw runs even when there is no tool.
#define PW_FORWARD_KEY(name)                                                                                           \
    void DocPresentationContext::name()                                                                                \
    {                                                                                                                  \
        ActingContext acting(*this);                                                                                   \
        if (m_active && m_tool)                                                                                        \
            m_tool->name();                                                                                            \
        performRedraw();                                                                                               \
    }
PW_FORWARD_KEY(deleteForward)
PW_FORWARD_KEY(deleteBackward)
PW_FORWARD_KEY(moveUp)
PW_FORWARD_KEY(moveDown)
PW_FORWARD_KEY(moveLeft)
PW_FORWARD_KEY(moveRight)
PW_FORWARD_KEY(cancelOperation)
#undef PW_FORWARD_KEY

void DocPresentationContext::flagsChanged(uint64_t flags)
{
    ActingContext acting(*this);
    modifierPrologue(flags);
    // A modifier can switch snapping on or off without a mouse move, so the snapped position is
    // renewed before the tool hears of the flags. During a pan the tool is not told.
    refreshMousePosition();
    if (m_active && !m_panning && m_tool)
        m_tool->flagsChanged(flags);
    performRedraw();
}

void DocPresentationContext::synchToolMouse()
{
    // Hands over the last stored model position without converting it again.
    if (m_active && m_tool)
        m_tool->synchMouse(m_modelPosition);
}

void DocPresentationContext::insertContentStreamItem(std::unique_ptr<ContentStreamItem_IF> item, bool flag)
{
    ActingContext acting(*this);
    // While inactive the item is dropped: no tool may take it.
    if (m_active && m_tool)
        m_tool->insertContentStreamItem(std::move(item), flag);
}

} // namespace Q7_NS

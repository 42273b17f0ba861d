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
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/portrayal/q7_guide.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_main_view_picker.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

constexpr double kAngleTolerance = 1e-6;
constexpr unsigned kDragsSwallowed = 4;
constexpr long kDoubleClickCommand = 4030;
/// The smallest factor a zoom gesture may apply: a pinch of -1 or less must never give a zero
/// or negative zoom.
constexpr double kMinimumZoomFactor = 0.01;

PWPosition rotateUnlessTiny(const PWPosition& p, double angle)
{
    return std::fabs(angle) < kAngleTolerance ? p : p.rotated(angle);
}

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

ApplicationManager_IF* manager() { return applicationManager(); }

LE_IF* childAt(LE_IF& parent, std::size_t index)
{
    std::unique_ptr<IterRWI_IF<LE_IF*>> child = parent.getChildIterator();
    for (std::size_t i = 0; child && !child->isAtEnd(); child->next(), ++i)
        if (i == index)
            return child->current();
    return nullptr;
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

DrawMode drawModeForReason(int reason)
{
    switch (reason) {
    case RA_DeactivateView:
    case RA_RepairModel:
    case RA_TextSelectionChange:
        return DWM_REPAIRED_MODEL;
    case RA_GraphicsSelectionChange:
    case RA_ToolOverlay:
        return DRM_DIRECT;
    default:
        return DWM_FULL_MODEL;
    }
}

// ---------------------------------------------------------------- auto-scroller

AutoScroller::AutoScroller(DocPresentationContext& context)
    : Timer(TimerMode::Repeating, nullptr, kInterval), m_context(&context)
{
}

void AutoScroller::disarm()
{
    if (m_armed && m_running) {
        m_running = false;
        stop();
    }
    m_armed = false;
}

void AutoScroller::update(const PWPosition& p)
{
    if (!m_armed)
        return;
    m_dragFlags = m_context->getModifierFlags();
    if (m_context->isModelPositionInView(p)) {
        if (m_running) {
            m_running = false;
            stop();
        }
        return;
    }
    const BoundedView& view = m_context->getBoundedView();
    const PWBounds visible = view.getVisibleArea();
    const double w = visible.extents.width;
    const double h = visible.extents.height;
    // A view without width gives no step (and no division by zero).
    if (!(w > 0.0))
        return;
    if (!m_running) {
        m_running = true;
        start();
    }
    m_horizontal = 0.0;
    m_vertical = 0.0;
    const double left = visible.origin.x + view.getOffset().x;
    const double bottom = visible.origin.y + view.getOffset().y;
    if (left > p.x)
        m_horizontal = (p.x - left) / w * 25.0;
    if (p.x > left + w)
        m_horizontal = (p.x - (left + w)) / w * 25.0;
    if (bottom > p.y)
        m_vertical = (p.y - bottom) / w * 100.0;
    if (p.y > bottom + h)
        m_vertical = (p.y - (bottom + h)) / w * 100.0;
}

void AutoScroller::fire()
{
    if (std::fabs(m_horizontal) < 1e-6 && std::fabs(m_vertical) < 1e-6)
        return;
    const PWPosition before = m_context->getModelPosition();
    m_context->scrollBy(m_horizontal, m_vertical);
    const PWPosition movement = m_context->getModelPosition() - before;
    if (Tool_IF* tool = m_context->getTool())
        tool->mouseDragged(m_context->getModelPosition(), movement, m_dragFlags);
    m_context->performRedraw();
}

// ---------------------------------------------------------------- construction

DocPresentationContext::DocPresentationContext(Document& document, BoundedView& view)
    : m_view(&view), m_viewManager(*this, view), m_document(&document), m_pageManager(&document.getBodyPages()),
      m_selection(*this), m_textStyle(m_selection), m_autoScroller(*this)
{
    subscribe(&document);
    const std::shared_ptr<ViewDefaultsStore_IF>& store = ViewDefaultsSeam::installed();
    const ViewDefaults defaults = store ? store->read() : ViewDefaults{};
    m_viewMode = defaults.viewEditMode;
    for (PortrayContext& context : m_portray)
        context = PortrayContext{0, 7, false, false};
    m_snapToGrid = defaults.snapToGridOn;
    m_snapToMargins = defaults.snapToMarginsOn;
    applyViewDefaults(defaults);
}

void DocPresentationContext::applyViewDefaults(const ViewDefaults& d)
{
    auto bit = [](bool on, int n) { return on ? (uint64_t{1} << n) : uint64_t{0}; };
    const uint64_t shared = bit(true, 2) | bit(d.showShapeOutlines, 3) | bit(d.showMarginsAndBleed, 4) |
                            bit(d.showColumnsAndGutters, 5) | bit(d.showInvisibleFlowItems, 6) |
                            bit(d.showGrid, 11) | bit(d.showRunarounds, 12) | bit(d.showHyperlinks, 13);
    m_portray[kNormalView].options = shared | bit(true, 15) | bit(d.showTextShadows, 16) |
                                     bit(d.showShapeShadows, 17) | bit(true, 22);
    m_portray[kNormalView].imageDisplayQuality = d.imageDisplayQuality;
    m_portray[kPreview].options = bit(true, 2) | bit(true, 15) | bit(true, 16) | bit(true, 17) | bit(true, 22);
    m_portray[kPreview].imageDisplayQuality = 0;
    m_portray[kPreview].linkOutput = true;
    m_portray[kTextView].options = shared | bit(d.desaturateStrokeAndFillColour, 19) | bit(d.showImageType, 20) |
                                   bit(d.showImageColouredBackground, 21) | bit(d.showStrokeAndFillColour, 22);
    m_portray[kTextView].imageDisplayQuality = 7;
}

DocPresentationContext::~DocPresentationContext()
{
    // Nothing may keep pointing at a context that is gone: the tool lets go of it, the
    // application manager stops observing it and the drag manager forgets it, whether or not
    // the window tore the view down first.
    deactivate();
    if (m_tool)
        m_tool->deactivate(*this);
    if (ApplicationManager_IF* app = manager(); app && app->getCurrentPC() == this)
        app->deactivatePC();
    if (DragManagerHooks_IF* hooks = dragManagerHooks())
        hooks->forgetContext(*this);
    m_autoScroller.disarm();
    unsubscribeAll();
}

// ---------------------------------------------------------------- set-up and activation

void DocPresentationContext::updateSpreadPlacement()
{
    m_spreadCanvas = mainModel().getSpreadCanvas(m_spread);
    m_spreadNode = mainModel().getSpreadNode(m_spread);
    m_spreadLocation = PWLocation();
    m_spreadOrigin = PWPosition();
    if (m_spreadNode) {
        leLocationToGlobal(*m_spreadNode, m_spreadLocation);
        m_spreadOrigin = m_spreadLocation.position + m_spreadNode->getBounds().origin;
    }
}

void DocPresentationContext::rebuildView()
{
    m_viewManager.rebuildView();
    updateSpreadPlacement();
    m_setUp = true;
}

void DocPresentationContext::teardownView()
{
    deactivate();
    m_setUp = false;
}

void DocPresentationContext::activate(const PWPosition& viewPosition, uint64_t modifierFlags)
{
    if (!m_setUp)
        throw Q7ProgramError("DocPresentationContext", "activate()", "tried to activate PC, but not setup");
    m_idle = true;
    modifierPrologue(modifierFlags);
    updateMousePosition(viewPosition);
    ApplicationManager_IF* app = manager();
    if (!m_tool) {
        if (!app)
            throw Q7ProgramError("DocPresentationContext", "activate()", "no application manager");
        m_tool = &app->getTool(kPointerToolId);
        m_toolId = kPointerToolId;
    }
    m_active = true;
    m_tool->activate(*this);
    notifyAllToolChange();
    if (app)
        app->activatePC(*this);
}

void DocPresentationContext::deactivate()
{
    m_idle = false;
    if (ApplicationManager_IF* app = manager(); app && app->getCurrentPC() == this)
        app->deactivatePC();
    if (!m_setUp || !m_active)
        return;
    m_active = false;
    m_autoScroller.disarm();
    m_selection.clearSelection(true);
    if (m_tool)
        m_tool->deactivate(*this);
    requestRepaired();
    m_redrawPosted = false;
    performRedraw();
}

void DocPresentationContext::setTool(long toolId)
{
    if (toolId == m_toolId && m_tool) {
        notifyAllToolChange();
        return;
    }
    ApplicationManager_IF* app = manager();
    if (!app)
        throw std::out_of_range("ObjectIndexMap::getObject(): Object not found with requested index");
    Tool_IF* tool = &app->getTool(toolId);
    if (tool == m_tool)
        return;
    if (m_tool)
        m_tool->deactivate(*this);
    m_tool = tool;
    m_tool->activate(*this);
    m_toolId = toolId;
    notifyAllToolChange();
    requestRepaired();
}

bool DocPresentationContext::getLockedToolOption() const
{
    return m_active && m_toolLock && m_tool && m_tool->isDrawingTool();
}

bool DocPresentationContext::canSelectGraphics()
{
    if (!m_active)
        return false;
    if (!m_tool) {
        q7Log("DocPresentationContext::canSelectGraphics() ERROR: NULL Tool, line %d", __LINE__);
        return false;
    }
    return m_tool->isSelectionTool();
}

bool DocPresentationContext::canSelectText()
{
    if (!m_active)
        return false;
    if (!m_tool) {
        q7Log("DocPresentationContext::canSelectText() ERROR: NULL Tool, line %d", __LINE__);
        return false;
    }
    return m_tool->isTextTool();
}

void DocPresentationContext::setBodyOrMasterView(int which)
{
    PageManager* wanted = which != 0 ? &m_document->getMasterPages() : &m_document->getBodyPages();
    if (wanted == m_pageManager && (which == 0 || which == 1))
        return;
    m_pageManager = wanted;
    m_page = 0;
    m_spread = 0;
    rebuildView();
    m_selection.clearSelection(true);
    if (m_active && m_tool)
        m_tool->activate(*this);
    notifyAllPageContextChange();
    m_viewManager.zoomToSpread(0);
    refreshMousePosition();
    notifyZoomChange();
    requestFull();
    performRedraw();
}

void DocPresentationContext::setEditMode(int mode)
{
    m_viewMode = mode;
    notifyAllEditModeChange();
    requestFull();
    performRedraw();
}

bool DocPresentationContext::changePortrayContext(int bit)
{
    bool result = false;
    if (bit >= 0 && bit <= 22) {
        const uint64_t mask = uint64_t{1} << bit;
        PortrayContext& normal = m_portray[kNormalView];
        PortrayContext& text = m_portray[kTextView];
        switch (bit) {
        case 3: case 4: case 5: case 6: case 9: case 10: case 11: case 12: case 13:
            normal.options ^= mask;
            result = (normal.options & mask) != 0;
            text.options = result ? (text.options | mask) : (text.options & ~mask);
            break;
        case 19: case 20: case 21: case 22:
            text.options ^= mask;
            result = (text.options & mask) != 0;
            break;
        case 16: case 17:
            normal.options ^= mask;
            result = (normal.options & mask) != 0;
            break;
        default:
            break;
        }
    }
    notifyAllPortrayContextChange();
    requestFull();
    performRedraw();
    return result;
}

void DocPresentationContext::setImageDisplayQuality(int quality)
{
    m_portray[kNormalView].imageDisplayQuality = quality;
    notifyAllPortrayContextChange();
    requestFull();
    performRedraw();
}

void DocPresentationContext::reloadViewDefaults()
{
    const std::shared_ptr<ViewDefaultsStore_IF>& store = ViewDefaultsSeam::installed();
    const ViewDefaults d = store ? store->read() : ViewDefaults{};
    auto set = [](PortrayContext& context, int bit, bool on) {
        const uint64_t mask = uint64_t{1} << bit;
        context.options = on ? (context.options | mask) : (context.options & ~mask);
    };
    m_portray[kNormalView].imageDisplayQuality = d.imageDisplayQuality;
    set(m_portray[kNormalView], 16, d.showTextShadows);
    set(m_portray[kNormalView], 17, d.showShapeShadows);
    set(m_portray[kTextView], 19, d.desaturateStrokeAndFillColour);
    set(m_portray[kTextView], 20, d.showImageType);
    set(m_portray[kTextView], 21, d.showImageColouredBackground);
    set(m_portray[kTextView], 22, d.showStrokeAndFillColour);
    notifyAllPortrayContextChange();
    requestFull();
    performRedraw();
}

void DocPresentationContext::setSnapToGrid(bool on)
{
    m_snapToGrid = on;
    if (const auto& store = ViewDefaultsSeam::installed())
        store->setSnapToGridOn(on);
    notifyAllSnapStatusChange();
}

void DocPresentationContext::setSnapToMargins(bool on)
{
    m_snapToMargins = on;
    if (const auto& store = ViewDefaultsSeam::installed())
        store->setSnapToMarginsOn(on);
    notifyAllSnapStatusChange();
}

void DocPresentationContext::setCrosshairsVisible(bool on)
{
    m_crosshairs = on;
    notifyAllXHairStatusChange();
    requestDirect();
    performRedraw();
}

PWPosition DocPresentationContext::getCurrentPageCentre()
{
    const Page& page = m_pageManager->findPage(m_page);
    return PWPosition(page.position.x + page.size.width / 2.0, page.position.y + page.size.height / 2.0);
}

PWExtents DocPresentationContext::getCurrentPageExtents() { return m_pageManager->findPage(m_page).size; }

std::size_t DocPresentationContext::getCurrentPageItemCount()
{
    if (m_spread < 0 || static_cast<std::size_t>(m_spread) >= m_pageManager->getSpreadCount())
        return 0;
    Workspace& workspace = m_pageManager->getSpread(static_cast<std::size_t>(m_spread)).getWorkspace();
    if (static_cast<std::size_t>(m_layer) >= workspace.getLayerCount())
        return 0;
    return workspace.getLayer(static_cast<std::size_t>(m_layer)).getLayoutRoot().getChildCount();
}

// ---------------------------------------------------------------- positions and events

void DocPresentationContext::modifierPrologue(uint64_t flags)
{
    m_flags = flags;
    m_snappingSuspended = (flags & kModFunction) != 0;
    const bool lock = (flags & kModCapsLock) != 0;
    if (lock != m_toolLock) {
        m_toolLock = lock;
        if (m_active)
            notifyAllToolLockStatusChange();
    }
}

PWPosition DocPresentationContext::toSpread(const PWPosition& model) const
{
    return rotateUnlessTiny(model - m_spreadLocation.position, -m_spreadLocation.orientation.angle);
}

PWPosition DocPresentationContext::fromSpread(const PWPosition& spread) const
{
    return rotateUnlessTiny(spread, m_spreadLocation.orientation.angle) + m_spreadLocation.position;
}

void DocPresentationContext::updateMousePosition(const PWPosition& viewPosition)
{
    if (!m_view->getCanvas())
        return;
    m_mouseKnown = true;
    m_viewPosition = viewPosition;
    m_modelPosition = m_view->deviceToWorld(viewPosition);
    m_spreadPosition = toSpread(m_modelPosition);
    m_snappedSpreadPosition = snapPosition(m_spreadPosition);
    m_snappedModelPosition = fromSpread(m_snappedSpreadPosition);
    notifyAllMainViewMouseMove();
}

void DocPresentationContext::refreshMousePosition() { updateMousePosition(m_viewPosition); }

PWPosition DocPresentationContext::snapPosition(PWPosition p)
{
    if (m_snappingSuspended)
        return p;
    const Grid& grid = m_document->getGrid();
    if (m_snapToMargins && m_spreadNode) {
        LEGuidePicker horizontal(LEGuide::kHorizontal);
        LEGuidePicker vertical(LEGuide::kVertical);
        double tolerance = m_document->getMargins().factor;
        m_spreadNode->hit(*m_view, p, tolerance, &horizontal, false);
        tolerance = m_document->getMargins().factor;
        m_spreadNode->hit(*m_view, p, tolerance, &vertical, false);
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
    if (page == m_page)
        return;
    if (page < 0 || static_cast<uint64_t>(page) >= m_pageManager->getPageCount()) {
        q7Log("DocPresentationContext::setCurrentPage() ERROR: NO PAGE %lld, line %d", static_cast<long long>(page),
              __LINE__);
        return;
    }
    m_page = page;
    const int64_t spread = m_pageManager->getSpreadIdxForPageIdx(page);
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
    if (spread < 0)
        return;
    setCurrentPage(page >= 0 ? page : m_pageManager->getFirstPageIdxOfSpread(static_cast<std::size_t>(spread)));
}

void DocPresentationContext::mouseDown(const PWPosition& v, uint64_t flags, int clicks)
{
    modifierPrologue(flags);
    m_dragsToSwallow = kDragsSwallowed;
    if (!m_active)
        return;
    m_idle = false;
    const bool option = (flags & kModOption) != 0;
    const bool command = (flags & kModCommand) != 0;
    if (option && clicks > 1 && m_selection.numSelectedGraphics() > 0) {
        if (ApplicationManager_IF* app = manager())
            app->sendPresentationCommand(kDoubleClickCommand);
    } else if (command && option && !(m_tool && m_tool->usesModifier(kModOption))) {
        m_panning = true;
        m_portray.at(clampMode(m_viewMode)).simplifiedDrawing = true;
    } else {
        const PWPosition m = m_view->deviceToWorld(v);
        setCurrentPageAt(m);
        updateMousePosition(v);
        if (m_tool)
            m_tool->mouseDown(m_modelPosition, flags, clicks);
        updateFastDrawFlag();
    }
    performRedraw();
}

void DocPresentationContext::mouseUp(const PWPosition& v, uint64_t flags, int clicks)
{
    modifierPrologue(flags);
    m_dragging = false;
    if (!m_active)
        return;
    if (DragManagerHooks_IF* hooks = dragManagerHooks(); hooks && hooks->getDragState() != 0)
        hooks->dragExited(v);
    m_idle = true;
    updateMousePosition(v);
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
    modifierPrologue(flags);
    m_dragging = true;
    if (m_dragsToSwallow > 0) {
        --m_dragsToSwallow;
        return;
    }
    if (!m_active)
        return;
    m_idle = false;
    updateMousePosition(v);
    const PWPosition d = m_view->deviceExtentToWorld(movement);
    if (m_panning) {
        scrollByOffset(PWPosition(-d.x, -d.y));
    } else {
        if (m_tool)
            m_tool->mouseDragged(m_modelPosition, d, flags);
        m_autoScroller.arm();
        m_autoScroller.update(m_modelPosition);
    }
    updateFastDrawFlag();
    performRedraw();
}

void DocPresentationContext::rightMouseDown(const PWPosition& v, uint64_t flags, int)
{
    modifierPrologue(flags);
    if (!m_active)
        return;
    updateMousePosition(v);
    m_scrolling = false;
    updateFastDrawFlag();
    requestFull();
    performRedraw();
}

void DocPresentationContext::rightMouseUp(const PWPosition& v, uint64_t flags, int)
{
    modifierPrologue(flags);
    if (m_active)
        updateMousePosition(v);
}

void DocPresentationContext::rightMouseDragged(const PWPosition& v, const PWPosition&, uint64_t flags)
{
    modifierPrologue(flags);
    if (m_active)
        updateMousePosition(v);
}

void DocPresentationContext::mouseMoved(const PWPosition& v, uint64_t flags, int button)
{
    modifierPrologue(flags);
    if (!m_active)
        return;
    updateMousePosition(v);
    if (m_tool)
        m_tool->mouseMoved(m_modelPosition, flags, button);
    if (m_crosshairs && !m_redrawPosted)
        requestDirect();
    performRedraw();
}

void DocPresentationContext::zoomAbout(const PWPosition& modelPosition, double factor)
{
    zoomByFactorAbout(modelPosition, *m_view, std::max(factor, kMinimumZoomFactor), AppRuntimeConfig::kMaximumZoom,
                      AppRuntimeConfig::kMinimumZoom);
}

void DocPresentationContext::scrollWheel(uint64_t flags, float dx, float dy)
{
    modifierPrologue(flags);
    if (!m_active)
        return;
    const bool option = (flags & kModOption) != 0;
    bool horizontalAllowed = !option;
    if (static_cast<long>(dy * 100.0f) != 0) {
        if (option) {
            const double amount = std::min(std::fabs(static_cast<double>(dy)), 50.0) * 0.01;
            zoomAbout(m_modelPosition, dy >= 0 ? 1.0 + amount : 1.0 - amount);
            refreshMousePosition();
            notifyZoomChange();
            requestFull();
            performRedraw();
            return;
        }
        m_viewManager.scrollStep(kVertical, dy < 0, std::fabs(static_cast<double>(dy)));
        commonTail(false);
        horizontalAllowed = true;
    }
    if (horizontalAllowed && static_cast<long>(dx * 100.0f) != 0) {
        m_viewManager.scrollStep(kHorizontal, dx >= 0, std::fabs(static_cast<double>(dx)));
        commonTail(false);
    }
    if (!m_scrolling)
        requestFull();
    performRedraw();
}

void DocPresentationContext::magnify(uint64_t flags, float magnification)
{
    modifierPrologue(flags);
    if (!m_active)
        return;
    zoomAbout(m_modelPosition, 1.0 + static_cast<double>(magnification));
    refreshMousePosition();
    notifyZoomChange();
    requestFull();
    performRedraw();
}

void DocPresentationContext::keyTyped(uint32_t codePoint)
{
    if (m_active && m_tool)
        m_tool->keyTyped(codePoint);
}

#define PW_FORWARD_KEY(name)                                                                                           \
    void DocPresentationContext::name()                                                                                \
    {                                                                                                                  \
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
    modifierPrologue(flags);
    refreshMousePosition();
    if (m_active && !m_panning && m_tool)
        m_tool->flagsChanged(flags);
    performRedraw();
}

void DocPresentationContext::synchToolMouse()
{
    if (m_active && m_tool)
        m_tool->synchMouse(m_modelPosition);
}

void DocPresentationContext::insertContentStreamItem(std::unique_ptr<ContentStreamItem_IF> item, bool flag)
{
    // While inactive the item is dropped: no tool may take it.
    if (m_active && m_tool)
        m_tool->insertContentStreamItem(std::move(item), flag);
}

// ---------------------------------------------------------------- redraw

void DocPresentationContext::raise(DrawMode mode, bool resized)
{
    if (resized)
        m_viewResized = true;
    if (m_pending == DWM_NONE || m_pending == DRM_DIRECT)
        m_pending = mode;
    else if (m_pending == DWM_REPAIRED_MODEL && mode == DWM_FULL_MODEL)
        m_pending = mode;
    m_redrawPosted = false;
}

PWBounds DocPresentationContext::visibleModelBounds() const
{
    return grown(m_view->getVisibleArea(), m_view->getOffset());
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

void DocPresentationContext::collectChangeBounds()
{
    m_repairBounds = PWBounds();
    // Finding where a spread is shown walks the model: only spreads with changes ask.
    auto add = [this](Spread& spread, std::size_t shownAt) {
        const LEWorkspaceRoot::ChangeBounds& changes = spread.getWorkspace().getRoot().getChangeBounds();
        if (changes.empty())
            return;
        const PWPosition at = mainModel().getSpreadLocation(static_cast<int64_t>(shownAt)).position;
        for (const auto& [node, bounds] : changes)
            if (bounds.valid)
                m_repairBounds.unite(grown(bounds, at));
    };
    const std::size_t count = m_pageManager->getSpreadCount();
    if (m_pageManager->hasChangeBounds())
        for (std::size_t i = 0; i < count; ++i)
            add(m_pageManager->getSpread(i), i);
    if (m_pageManager == &m_document->getBodyPages()) {
        PageManager& masters = m_document->getMasterPages();
        for (std::size_t i = 0; i < count; ++i) {
            const int64_t master = m_document->getMasterSpreadIdxForBodySpreadIdx(static_cast<int64_t>(i));
            if (master < 0 || static_cast<std::size_t>(master) >= masters.getSpreadCount())
                continue;
            add(masters.getSpread(static_cast<std::size_t>(master)), i);
        }
    }
    if (m_repairBounds.valid)
        m_view->addModelRegion(m_repairBounds);
}

void DocPresentationContext::performRedraw()
{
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
    case DWM_FULL_MODEL:
        collectOverlayRegions();
        if (m_overlayUnion.kind == PWBounds::Area)
            m_view->addOverlayRegion(m_overlayUnion);
        m_view->invalidateView();
        m_redrawPosted = true;
        return;
    case DWM_REPAIRED_MODEL:
        collectChangeBounds();
        collectOverlayRegions();
        if (m_overlayUnion.kind == PWBounds::Area)
            m_view->addOverlayRegion(m_overlayUnion);
        if (!m_view->hasDirtyRegions()) {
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
    if (m_firstLayoutPending) {
        m_viewPosition = v;
        initView();
    } else if (m_resizeAnimation || m_liveResize || m_fullScreenTransition || m_restorePending || m_viewResized) {
        m_viewPosition = v;
        resizeView();
        m_restorePending = false;
        m_viewResized = false;
    }
    if (m_pending == DWM_REPAIRED_MODEL)
        drawRepairedModel();
    else if (m_pending == DRM_DIRECT)
        drawDirect();
    else
        drawFullModel();
    m_pending = DWM_NONE;
    m_redrawPosted = false;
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
    if (m_screenUpdates)
        m_view->updateScreenFromBuffer();
    drawOverlay();
    retireRegions();
}

void DocPresentationContext::drawRepairedModel()
{
    if (!m_view->beginDrawing())
        return;
    const ActiveCanvasScope active(*m_view);
    if (m_repairBounds.valid && m_view->setClipBounds(wholePixelBounds(*m_view, m_repairBounds))) {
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
    DragManagerHooks_IF* hooks = dragManagerHooks();
    if (hooks && hooks->getDragState() != 0) {
        hooks->drawDropFeedback(*this);
    } else if (m_active) {
        if (m_tool) {
            // A tool places the view's location where it draws each part of its feedback; the
            // view's location is also where the document is scrolled to, so it comes back.
            const PWLocation scrolled = m_view->getLocation();
            m_tool->buildFeedback();
            m_view->setLocation(scrolled);
        }
        if (m_crosshairs && isPositionInView()) {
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

// ---------------------------------------------------------------- notifications

void DocPresentationContext::notifyZoomChange()
{
    notifyAllZoomChange();
    if (m_tool)
        m_tool->zoomChanged();
}

void DocPresentationContext::notifyBoundedMove()
{
    notifyAllBoundedMove();
    if (m_tool)
        m_tool->viewMoved();
}

void DocPresentationContext::textSelectionChanged()
{
    m_textStyle.update();
    if (m_active && m_tool)
        m_tool->textSelectionChanged();
    notifyAllSelectionChange();
    requestRepaired();
}

void DocPresentationContext::graphicSelectionChanged()
{
    if (m_active && m_tool)
        m_tool->selectionChanged();
    notifyAllSelectionChange();
    requestDirect();
}

void DocPresentationContext::receiveModelChange(Document&)
{
    if (m_active && m_tool)
        m_tool->reset();
    requestRepaired();
}

void DocPresentationContext::receiveDocumentCommandDone(Document&)
{
    notifyAllDocumentCommandDone();
    performRedraw();
}

void DocPresentationContext::receiveDocumentCommandUndone(Document&)
{
    notifyAllDocumentCommandUndone();
    performRedraw();
}

void DocPresentationContext::receiveMarginChange(Document&)
{
    notifyAllDocumentMarginChange();
    requestFull();
    performRedraw();
}

void DocPresentationContext::receiveBleedChange(Document&)
{
    notifyAllDocumentBleedChange();
    requestFull();
    performRedraw();
}

void DocPresentationContext::receiveGridChange(Document&)
{
    notifyAllDocumentGridChange();
    requestFull();
    performRedraw();
}

void DocPresentationContext::receivePageSizeChange(Document&)
{
    rebuildView();
    if (m_selection.numSelectedGraphics() > 0 && m_active && m_tool)
        m_tool->selectionChanged();
    if (m_spread >= 0 && static_cast<std::size_t>(m_spread) < m_pageManager->getSpreadCount())
        setCurrentPage(m_pageManager->getFirstPageIdxOfSpread(static_cast<std::size_t>(m_spread)));
    m_viewManager.zoomToSpread(m_spread);
    refreshMousePosition();
    notifyZoomChange();
    requestFull();
    notifyAllDocumentPageSizeChange();
    performRedraw();
}

void DocPresentationContext::receivePageCountChange(Document&)
{
    const auto count = static_cast<int64_t>(m_pageManager->getPageCount());
    bool moved = false;
    if (m_page >= count && count > 0) {
        m_page = count - 1;
        m_spread = m_pageManager->getSpreadIdxForPageIdx(m_page);
        moved = true;
    }
    rebuildView();
    if (m_selection.numSelectedGraphics() > 0)
        m_selection.clearSelection(true);
    scrollByOffset(PWPosition(0, 0));
    notifyAllDocumentPageCountChange();
    if (m_active && m_tool)
        m_tool->flowChanged();
    if (moved) {
        if (m_active && m_tool)
            m_tool->currentSpreadChanged();
        notifyAllCurrentPageChange();
    }
}

// ---------------------------------------------------------------- view control

void DocPresentationContext::commonTail(bool zoomed)
{
    refreshMousePosition();
    if (zoomed)
        notifyZoomChange();
    else
        notifyBoundedMove();
    requestFull();
}

void DocPresentationContext::setZoom(double percent)
{
    m_viewManager.setZoom(percent);
    commonTail(true);
}

void DocPresentationContext::scrollByOffset(const PWPosition& offset)
{
    m_viewManager.scrollByOffset(offset);
    commonTail(false);
}

void DocPresentationContext::scrollStep(int axis, bool negative, double amount)
{
    m_viewManager.scrollStep(axis, negative, amount);
    commonTail(false);
}

void DocPresentationContext::scrollPage(int axis, bool negative)
{
    m_viewManager.scrollPage(axis, negative);
    commonTail(false);
}

void DocPresentationContext::scrollToFraction(int axis, const double* fraction)
{
    m_viewManager.scrollToFraction(axis, fraction);
    commonTail(false);
}

void DocPresentationContext::scrollBy(double dx, double dy)
{
    if (std::fabs(static_cast<float>(dx)) >= 1e-6f)
        m_viewManager.scrollStep(kHorizontal, dx < 0, std::fabs(dx));
    if (std::fabs(dy) >= 1e-6)
        m_viewManager.scrollStep(kVertical, dy < 0, std::fabs(dy));
    commonTail(false);
}

void DocPresentationContext::zoomTo(const PWPosition& modelPosition, double factor)
{
    zoomAbout(modelPosition, factor);
    commonTail(true);
}

void DocPresentationContext::zoomToCurrentCanvas(int64_t spreadIndex, int)
{
    const int64_t spread = spreadIndex < 0 ? m_spread : spreadIndex;
    if (spread < 0 || static_cast<std::size_t>(spread) >= m_pageManager->getSpreadCount())
        return;
    setCurrentPage(m_pageManager->getFirstPageIdxOfSpread(static_cast<std::size_t>(spread)));
    m_viewManager.zoomToSpreadCanvas(spread);
    commonTail(true);
}

void DocPresentationContext::gotoSpread(int64_t spreadIndex, int mode)
{
    const int64_t spread = spreadIndex < 0 ? m_spread : spreadIndex;
    if (spread < 0 || static_cast<std::size_t>(spread) >= m_pageManager->getSpreadCount())
        return;
    setCurrentPage(m_pageManager->getFirstPageIdxOfSpread(static_cast<std::size_t>(spread)));
    if (mode == kShowFitted)
        m_viewManager.zoomToSpread(spread);
    else
        m_viewManager.showSpread(spread, mode);
    commonTail(true);
}

void DocPresentationContext::gotoPage(int64_t pageIndex, int mode)
{
    const int64_t page = pageIndex < 0 ? m_page : pageIndex;
    if (page < 0 || static_cast<uint64_t>(page) >= m_pageManager->getPageCount())
        return;
    setCurrentPage(page);
    if (mode == kShowFitted)
        m_viewManager.zoomToPage(page);
    else
        m_viewManager.showPage(page, mode);
    commonTail(true);
}

void DocPresentationContext::zoomToCurrentPageWidth(int64_t pageIndex, int)
{
    const int64_t page = pageIndex < 0 ? m_page : pageIndex;
    if (page < 0 || static_cast<uint64_t>(page) >= m_pageManager->getPageCount())
        return;
    setCurrentPage(page);
    m_viewManager.zoomToPageWidth(page);
    commonTail(true);
}

void DocPresentationContext::scrollToShow(const PWBounds& modelBounds)
{
    if (!scrollToShowBounds(modelBounds, *m_view))
        return;
    commonTail(false);
    performRedraw();
}

void DocPresentationContext::runPresentationCommand(std::unique_ptr<PresCMD_IF> command)
{
    if (!command)
        return;
    command->execute(*this);
    command->afterExecute(*this);
    performRedraw();
}

TextRangeRef DocPresentationContext::getSelectedTextRange()
{
    const TextSelection* selection = m_selection.getTextSelection();
    if (!selection || !selection->getFirstCursor().getFlow())
        return TextRangeRef();
    const FlowCursor& start = selection->getStart();
    const FlowCursor& end = selection->getEnd();
    return TextRangeRef(*m_pageManager, *start.getFlow(), start.getIterator().position(),
                        end.getIterator().position());
}

TextRangeRef DocPresentationContext::getCaretTextRange()
{
    const FlowCursor* caret = m_selection.getTextCursor();
    if (!caret || !caret->getFlow())
        return TextRangeRef();
    return TextRangeRef(*m_pageManager, *caret->getFlow(), caret->getIterator().position());
}

GraphicsRef DocPresentationContext::makeSelectedGraphicsRef()
{
    return GraphicsRef(*m_pageManager, static_cast<unsigned long>(std::max<int64_t>(m_spread, 0)),
                       m_selection.getSelectedDENodes());
}

void DocPresentationContext::selectTextAfterCommand(TextRangeRef& r, bool notify, int mode)
{
    if ((r.m_Master != 0) != (m_pageManager->getMaster() != 0))
        return;
    PageManager& pages = r.m_Master != 0 ? m_document->getMasterPages() : m_document->getBodyPages();
    Flow* flow = pages.getFlowManager().findFlow(r.m_FlowID);
    if (!flow)
        return;
    const std::size_t size = flow->size();
    FlowCursor cursor(flow);
    cursor.setIterator(flow->iteratorAt(std::min<std::size_t>(r.m_Start, size)));
    if (r.m_End <= r.m_Start) {
        m_selection.setTextSelection(cursor, notify);
        return;
    }
    // A record left over from an earlier state of the flow may end past it: walking stops at
    // the flow's end, and the selection falls back to a caret at the start.
    FlowCursor end = cursor;
    for (std::size_t i = r.m_Start; i < r.m_End; ++i) {
        if (end.atEnd()) {
            m_selection.setTextSelection(cursor, notify);
            return;
        }
        end.next();
    }
    m_selection.setTextRangeSelection(cursor, end, notify, mode);
}

void DocPresentationContext::selectGraphicsAfterCommand(GraphicsRef& r, bool notify)
{
    if ((r.m_Master != 0) != (m_pageManager->getMaster() != 0))
        return;
    PageManager& pages = r.m_Master != 0 ? m_document->getMasterPages() : m_document->getBodyPages();
    if (r.m_SpreadIndex >= pages.getSpreadCount())
        return;
    Workspace& workspace = pages.getSpread(r.m_SpreadIndex).getWorkspace();
    if (static_cast<std::size_t>(m_layer) >= workspace.getLayerCount())
        return;
    LEGroupHost& layer = workspace.getLayer(static_cast<std::size_t>(m_layer)).getLayoutRoot();
    for (long index : r.m_ChildIndices) {
        if (index < 0 || static_cast<std::size_t>(index) >= layer.getChildCount())
            continue;
        if (LE_IF* graphic = childAt(layer, static_cast<std::size_t>(index)))
            m_selection.addGraphic(graphic, false);
    }
    if (notify)
        graphicSelectionChanged();
}

void DocPresentationContext::dragUpdated(const PWPosition& v, bool copy)
{
    if (!m_active)
        return;
    const bool changed = copy != m_dragCopy;
    m_dragCopy = copy;
    updateMousePosition(v);
    if (m_tool)
        m_tool->dragEntered(m_modelPosition);
    if (changed && m_tool)
        m_tool->flagsChanged(m_flags);
    requestDirect();
    performRedraw();
}

void DocPresentationContext::dragExited(const PWPosition& v)
{
    if (!m_active)
        return;
    updateMousePosition(v);
    if (m_tool)
        m_tool->dragExited(m_modelPosition);
    m_idle = true;
    requestDirect();
    performRedraw();
}

void DocPresentationContext::dragConcluded(const PWPosition& v)
{
    if (!m_active)
        return;
    updateMousePosition(v);
    if (m_tool)
        m_tool->dragConcluded(m_modelPosition);
    m_idle = true;
}

// ---------------------------------------------------------------- picking

bool DocPresentationContext::pickFlowAndGraphicAt(const PWPosition& p, Flow*& flow, LE_IF*& graphic)
{
    flow = nullptr;
    graphic = nullptr;
    MainViewPicker<LETextToolLCPicker> picker;
    picker.pick(p, *this);
    LE_IF* picked = picker.getPicked();
    if (!picked)
        return false;
    DE_IF* element = picked->getDE();
    if (!element)
        return false;
    LayoutContainer_IF* container =
        picked->supports(kLEBoundedLayoutContainerInterface)
            ? static_cast<LayoutContainer_IF*>(element->getBoundedLayoutContainer())
            : picked->supports(kLEPathLayoutContainerInterface)
                  ? static_cast<LayoutContainer_IF*>(element->getPathLayoutContainer())
                  : nullptr;
    if (!container)
        return false;
    graphic = picked;
    flow = container->flow();
    return flow != nullptr;
}

bool DocPresentationContext::pickTextAt(const PWPosition& p, Flow*& flow, LE_IF*& graphic)
{
    MainViewPicker<LETextSelectionPicker> highlight;
    highlight.pick(p, *this);
    if (!highlight.getPicked())
        return false;
    Flow* pickedFlow = nullptr;
    LE_IF* pickedGraphic = nullptr;
    if (!pickFlowAndGraphicAt(p, pickedFlow, pickedGraphic))
        return false;
    const TextSelection* selection = m_selection.getTextSelection();
    if (!selection || selection->getFirstCursor().getFlow() != pickedFlow)
        return false;
    // The cursor wants the point in the picked node's own frame, not the spread's.
    PWLocation node;
    leLocationToGlobal(*pickedGraphic, node);
    PWPosition local = toSpread(p) - node.position;
    if (std::fabs(node.orientation.angle) >= 1e-6)
        local = local.rotated(-node.orientation.angle);
    const FlowCursor at(pickedFlow, *pickedGraphic, local);
    if (at < selection->getStart() || selection->getEnd() < at)
        return false;
    flow = pickedFlow;
    graphic = pickedGraphic;
    return true;
}

void DocPresentationContext::scrollTextSelectionIntoView()
{
    const TextSelection* selection = m_selection.getTextSelection();
    if (!selection || !selection->getSecondCursor() || !selection->isRange())
        return;
    const FlowCursor& start = selection->getStart();
    if (start.atEnd() || start.isInOvermatter())
        return;
    const LEFlowContainer_IF* host = start.getLayoutHost();
    const auto* node = host ? dynamic_cast<const LE_IF*>(host) : nullptr;
    if (!node)
        return;
    PWLocation location;
    leLocationToGlobal(*node, location);
    PWBounds bounds = transformBounds(node->getBounds(), location);
    Spread* spread = start.getSpread();
    int64_t index = -1;
    for (std::size_t i = 0; spread && i < m_pageManager->getSpreadCount(); ++i)
        if (&m_pageManager->getSpread(i) == spread)
            index = static_cast<int64_t>(i);
    LE_IF* spreadNode = mainModel().getSpreadNode(index);
    if (!spreadNode)
        return;
    PWLocation spreadLocation;
    leLocationToGlobal(*spreadNode, spreadLocation);
    scrollToShow(transformBounds(bounds, spreadLocation));
}

void DocPresentationContext::scrollSelectedGraphicIntoView()
{
    if (m_selection.numSelectedGraphics() == 0)
        return;
    LE_IF* graphic = m_selection.selectedGraphics().front();
    DE_IF* element = graphic ? graphic->getDE() : nullptr;
    if (!element)
        return;
    scrollToShow(transformBounds(shapeBoundsInSpread(*element), m_spreadLocation));
}

bool DocPresentationContext::nodePointToModel(const LE_IF& node, const PWPosition& q, PWPosition& out)
{
    PWLocation location;
    leLocationToGlobal(node, location);
    const LE_IF* workspace = findAncestorSupporting(&node, kWorkspaceLookupInterface);
    const auto* lookup = workspace ? interfaceCast<WorkspaceLookup_IF>(*workspace, kWorkspaceLookupInterface) : nullptr;
    const Spread* spread = lookup ? lookup->getSpread() : nullptr;
    if (!spread)
        return false;
    int64_t index = -1;
    for (std::size_t i = 0; i < m_pageManager->getSpreadCount(); ++i)
        if (&m_pageManager->getSpread(i) == spread)
            index = static_cast<int64_t>(i);
    LE_IF* spreadNode = mainModel().getSpreadNode(index);
    if (!spreadNode)
        return false;
    PWLocation at;
    leLocationToGlobal(*spreadNode, at);
    const double a = at.orientation.angle;
    out = at.position + rotateUnlessTiny(location.position, a) +
          rotateUnlessTiny(q, location.orientation.angle + a);
    return true;
}

} // namespace Q7_NS

namespace Q7_NS {

const char* standardToolName(long toolId)
{
    switch (toolId) {
    case kPointerToolId: return "Pointer Tool";
    case kTextToolId: return "Text Tool";
    case kRotateToolId: return "Rotation Tool";
    case kTextOnPathToolId: return "Text Along Path Tool";
    case kReshapeToolId: return "Reshaping Tool";
    case kFlowLinkToolId: return "Text Flow Tool";
    case kLineSegToolId: return "Straight Line Tool";
    case kMultiLineToolId: return "Multi-Line Tool";
    case kCurveToolId: return "Bezier Curve Tool";
    case kScribbleToolId: return "Freeform Scribble Tool";
    case kImageToolId: return "Image Tool";
    case kTextBoxToolId: return "Text Box Tool";
    case kZoomToolId: return "Zoom Tool";
    default: return nullptr;
    }
}

} // namespace Q7_NS

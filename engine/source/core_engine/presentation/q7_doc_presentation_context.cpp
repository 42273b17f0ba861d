/*
 * Sets up one document window's view state, its current tool and its display options, and scrolls
 * the view by timer while a drag is outside it. The order is rebuildView(), then activate(), then
 * deactivate() or teardownView(); activating before a rebuild throws. A change of mode, option or
 * tool follows one pattern: store the state, notify the observers, then raise a draw mode, and in
 * most cases performRedraw() passes the request on. The display options are held once per view
 * mode, and the modes share some of them. The auto-scroller reads the context's mouse position and
 * feeds the view's movement back to the tool as a drag.
 */
#include "core_engine/presentation/q7_doc_presentation_context.h"

#include "core_engine/commands/q7_pres_cmd_if.h"
#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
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
#include "core_engine/render/q7_image_display_quality.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace Q7_NS {

// The cases name the reasons that can do with less than a full pass. A new reason without a case
// falls to the full model, which costs more time but leaves nothing stale on the screen.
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
    // update() starts the timer only while armed, so m_running implies m_armed and a second
    // disarm() finds nothing to stop.
    if (m_armed && m_running) {
        m_running = false;
        stop();
    }
    m_armed = false;
}

// Takes a model position, and needs calling on each drag event: it decides anew whether the timer
// runs and how far a tick scrolls. Between calls fire() repeats the last steps, so a mouse held
// still outside the view goes on scrolling.
void AutoScroller::update(const PWPosition& p)
{
    if (!m_armed)
        return;
    // Kept because fire() runs from the timer with no event of its own, and the tool still needs
    // the drag's modifier keys.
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
    // The timer is started once per excursion; later drags outside the view change just the steps
    // it uses.
    if (!m_running) {
        m_running = true;
        start();
    }
    // Both steps start from zero, so an axis on which the mouse has come back inside the view
    // stops scrolling while the other goes on.
    m_horizontal = 0.0;
    m_vertical = 0.0;
    // The visible area is shifted by the view's offset so that its edges can be compared with the
    // model position p.
    const double left = visible.origin.x + view.getOffset().x;
    const double bottom = visible.origin.y + view.getOffset().y;
    // The horizontal step grows with the distance past the edge as a share of the visible width.
    // With left at 100 and a width of 200, a mouse at x = 80 gives (80 - 100) / 200 * 25 = -2.5,
    // and one at x = 340 gives 40 / 200 * 25 = 5.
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
    // The pointer stays put on the screen while the model slides beneath it, so its model position
    // changes with the scroll. The tool is given that measured difference, not the steps asked
    // for, and so follows what the view really moved.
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
    // Subscribing here pairs with unsubscribeAll() in the destructor.
    subscribe(&document);
    const std::shared_ptr<ViewDefaultsStore_IF>& store = ViewDefaultsSeam::installed();
    // Without an installed store the context starts from the default values of ViewDefaults.
    const ViewDefaults defaults = store ? store->read() : ViewDefaults{};
    m_viewMode = defaults.viewEditMode;
    for (PortrayContext& context : m_portray)
        context = PortrayContext{0, 7, false, false};
    m_snapToGrid = defaults.snapToGridOn;
    m_snapToMargins = defaults.snapToMarginsOn;
    applyViewDefaults(defaults);
}

// Writes each mode's option word whole, dropping whatever bits it held, so it suits construction;
// reloadViewDefaults() changes single bits instead.
void DocPresentationContext::applyViewDefaults(const ViewDefaults& d)
{
    auto when = [](bool on, uint64_t option) { return on ? option : uint64_t{0}; };
    // These options go to the normal and the text view alike, and changePortrayContext() keeps the
    // two in step afterwards.
    const uint64_t shared = kShowTextSelection | when(d.showShapeOutlines, kShowShapeOutlines) |
                            when(d.showMarginsAndBleed, kShowMarginsAndBleed) |
                            when(d.showColumnsAndGutters, kShowColumnsAndGutters) |
                            when(d.showInvisibleFlowItems, kShowInvisibleFlowItems) | when(d.showGrid, kShowGrid) |
                            when(d.showRunarounds, kShowRunarounds) | when(d.showHyperlinks, kShowHyperlinks);
    m_portray[kNormalView].options = shared | kDrawImages | when(d.showTextShadows, kShowTextShadows) |
                                     when(d.showShapeShadows, kShowShapeShadows) | kShowStrokeAndFillColour;
    m_portray[kNormalView].imageDisplayQuality = d.imageDisplayQuality;
    // The preview takes nothing from the settings: its options and full image quality are fixed
    // here, and the option toggles below leave it alone.
    m_portray[kPreview].options =
        kShowTextSelection | kDrawImages | kShowTextShadows | kShowShapeShadows | kShowStrokeAndFillColour;
    m_portray[kPreview].imageDisplayQuality = kImageQualityFull;
    m_portray[kPreview].linkOutput = true;
    m_portray[kTextView].options =
        shared | when(d.desaturateStrokeAndFillColour, kDesaturateStrokeAndFillColour) |
        when(d.showImageType, kShowImageType) | when(d.showImageColouredBackground, kShowImageColouredBackground) |
        when(d.showStrokeAndFillColour, kShowStrokeAndFillColour);
    m_portray[kTextView].imageDisplayQuality = kImageQualityNone;
}

DocPresentationContext::~DocPresentationContext()
{
    // Nothing may keep pointing at a context that is gone: the tool lets go of it, the
    // application manager stops observing it and the drag manager forgets it, whether or not
    // the window tore the view down first.
    deactivate();
    // deactivate() returns before it reaches the tool when the view is torn down or the context is
    // inactive, so the tool is told here as well. For a context that was still active this is the
    // second call, which a tool has to tolerate.
    if (m_tool)
        m_tool->deactivate(*this);
    if (ApplicationManager_IF* app = applicationManager())
        app->releasePC(*this);
    if (DragManagerHooks_IF* hooks = dragManagerHooks())
        hooks->forgetContext(*this);
    // The timer calls back into this context, so it must be stopped before the members go.
    m_autoScroller.disarm();
    unsubscribeAll();
}

// ---------------------------------------------------------------- set-up and activation

void DocPresentationContext::updateSpreadPlacement()
{
    // The canvas and node are pointers into the main model, so this has to run again whenever the
    // model is rebuilt or m_spread changes. Without a node the location and origin stay at their
    // defaults.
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
    // Must come before m_setUp is cleared: deactivate() returns early on a context that is not set
    // up, and would leave the selection and the tool as they were.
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
    ApplicationManager_IF* app = applicationManager();
    // A tool chosen earlier is kept; the pointer tool is fetched just for a context that has none.
    // The mouse position is already up to date here, so the tool can read it as it activates.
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
    // Done ahead of the early return, so the application manager is told even for a context that
    // was never activated.
    if (ApplicationManager_IF* app = applicationManager())
        app->releasePC(*this);
    if (!m_setUp || !m_active)
        return;
    // Cleared first, so that canSelectText() and canSelectGraphics() already answer false to
    // whatever the selection change and the tool call set off.
    m_active = false;
    m_autoScroller.disarm();
    m_selection.clearSelection(/*notify=*/true);
    if (m_tool)
        m_tool->deactivate(*this);
    requestRepaired();
    m_redrawPosted = false;
    performRedraw();
}

void DocPresentationContext::setProgramInFront(bool inFront)
{
    if (inFront == m_programInFront)
        return;
    m_programInFront = inFront;
    if (m_active && m_tool)
        m_tool->programInFrontChanged();
}

void DocPresentationContext::setTool(long toolId)
{
    // Choosing the current tool again only repeats the notification; the tool is not restarted.
    if (toolId == m_toolId && m_tool) {
        notifyAllToolChange();
        return;
    }
    ApplicationManager_IF* app = applicationManager();
    if (!app)
        throw std::out_of_range("ObjectIndexMap::getObject(): Object not found with requested index");
    // Looked up before the old tool lets go, so an unregistered identifier throws with the current
    // tool still in place.
    Tool_IF* tool = &app->getTool(toolId);
    if (tool == m_tool)
        return;
    if (m_tool)
        m_tool->deactivate(*this);
    m_tool = tool;
    m_tool->activate(*this);
    // Set after activation, so code that the tool reaches while activating still reads the
    // previous identifier from getToolId().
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
    // activate() picks a tool before it sets m_active, so an active context without one is an
    // internal error: it is logged and answered with false.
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
    // Asking by 0 or 1 for the pages already shown does nothing. Another non-zero value, such as
    // 2, also means the master pages but goes through the whole switch even when they are shown.
    if (wanted == m_pageManager && (which == 0 || which == 1))
        return;
    m_pageManager = wanted;
    // Reset before the rebuild, which looks up the spread node by m_spread; an index from the
    // other page manager may not exist in this one.
    m_page = 0;
    m_spread = 0;
    rebuildView();
    m_selection.clearSelection(/*notify=*/true);
    if (m_active && m_tool)
        m_tool->activate(*this);
    notifyAllPageContextChange();
    m_viewManager.zoomToSpread(0);
    // The zoom moved the model under a pointer that stood still, so its model position is worked
    // out again.
    refreshMousePosition();
    notifyZoomChange();
    requestFull();
    performRedraw();
}

void DocPresentationContext::setEditMode(int mode)
{
    // Stored as given. getPortrayContext() reads a value that is none of the three modes as the
    // text view, so 5 draws with the text view's options.
    m_viewMode = mode;
    notifyAllEditModeChange();
    requestFull();
    performRedraw();
}

// Flips one option and returns its new state. A bit out of range, or one without a case, changes
// nothing and returns false, though the observers are still told and a redraw still follows.
bool DocPresentationContext::changePortrayContext(int bit)
{
    bool result = false;
    if (bit >= 0 && bit <= kShowStrokeAndFillColourBit) {
        const uint64_t mask = uint64_t{1} << bit;
        PortrayContext& normal = m_portray[kNormalView];
        PortrayContext& text = m_portray[kTextView];
        switch (bit) {
        case kShowShapeOutlinesBit:
        case kShowMarginsAndBleedBit:
        case kShowColumnsAndGuttersBit:
        case kShowInvisibleFlowItemsBit:
        case kShowBaselineGuidesBit:
        case kOutlineGlyphInkBoxesBit:
        case kShowGridBit:
        case kShowRunaroundsBit:
        case kShowHyperlinksBit:
            normal.options ^= mask;
            result = (normal.options & mask) != 0;
            // The text view copies the normal view's new state instead of flipping its own, so the
            // two agree afterwards even if they differed: off in normal and on in text becomes on
            // in both.
            text.options = result ? (text.options | mask) : (text.options & ~mask);
            break;
        case kDesaturateStrokeAndFillColourBit:
        case kShowImageTypeBit:
        case kShowImageColouredBackgroundBit:
        case kShowStrokeAndFillColourBit:
            text.options ^= mask;
            result = (text.options & mask) != 0;
            break;
        case kShowTextShadowsBit:
        case kShowShapeShadowsBit:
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
    // Sets or clears one bit and leaves the rest, so the speed boost and the options shared by the
    // normal and text views survive a reload.
    auto set = [](PortrayContext& context, int bit, bool on) {
        const uint64_t mask = uint64_t{1} << bit;
        context.options = on ? (context.options | mask) : (context.options & ~mask);
    };
    m_portray[kNormalView].imageDisplayQuality = d.imageDisplayQuality;
    set(m_portray[kNormalView], kShowTextShadowsBit, d.showTextShadows);
    set(m_portray[kNormalView], kShowShapeShadowsBit, d.showShapeShadows);
    set(m_portray[kTextView], kDesaturateStrokeAndFillColourBit, d.desaturateStrokeAndFillColour);
    set(m_portray[kTextView], kShowImageTypeBit, d.showImageType);
    set(m_portray[kTextView], kShowImageColouredBackgroundBit, d.showImageColouredBackground);
    set(m_portray[kTextView], kShowStrokeAndFillColourBit, d.showStrokeAndFillColour);
    notifyAllPortrayContextChange();
    requestFull();
    performRedraw();
}

void DocPresentationContext::setSpeedBoost(bool on)
{
    // Nothing drawn changes until the next fast pass, which reads the bit.
    for (PortrayContext& context : m_portray)
        context.options = on ? (context.options | kFastDrawing) : (context.options & ~uint64_t{kFastDrawing});
}

// setSpeedBoost() writes the bit to all the modes, so reading the normal view's answers for them
// all.
bool DocPresentationContext::speedBoost() const { return (m_portray[kNormalView].options & kFastDrawing) != 0; }

void DocPresentationContext::setSnapToGrid(bool on)
{
    // The context's own flag changes with or without a store to write the setting to.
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
    // The crosshairs belong to the overlay, which is not in the buffer, so a direct pass is enough
    // to erase the old ones and draw the new.
    requestDirect();
    performRedraw();
}

PWPosition DocPresentationContext::getCurrentPageCentre()
{
    const Page& page = m_pageManager->findPage(m_page);
    // A page at (10, 20) measuring 210 by 297 has its centre at (115, 168.5).
    return PWPosition(page.position.x + page.size.width / 2.0, page.position.y + page.size.height / 2.0);
}

PWExtents DocPresentationContext::getCurrentPageExtents() { return m_pageManager->findPage(m_page).size; }

// Counts the direct children of the current layer's root in the current spread's workspace, so the
// figure covers the whole spread, not one page of it. A spread or layer that does not exist gives
// 0.
std::size_t DocPresentationContext::getCurrentPageItemCount()
{
    if (m_spread < 0 || static_cast<std::size_t>(m_spread) >= m_pageManager->getSpreadCount())
        return 0;
    Workspace& workspace = m_pageManager->getSpread(static_cast<std::size_t>(m_spread)).getWorkspace();
    // The cast turns a negative layer index into a huge value, so this one test rejects it too.
    if (static_cast<std::size_t>(m_layer) >= workspace.getLayerCount())
        return 0;
    return workspace.getLayer(static_cast<std::size_t>(m_layer)).getLayoutRoot().getChildCount();
}

} // namespace Q7_NS

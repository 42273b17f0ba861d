/*
 * Turns document changes, selection changes and navigation into listener notifications, tool calls
 * and redraw requests. Scrolls, zooms and jumps first move the view through m_viewManager, then
 * meet in commonTail, which settles the current page, the pointer's model position, the
 * notification and the kind of redraw. A raised redraw merely waits in m_pending until
 * performRedraw asks the window for it or the next paint picks it up, so several changes can share
 * one pass. The last part carries selections across commands as records of positions and graphics,
 * and passes drags on to the tool.
 */
#include "core_engine/presentation/q7_doc_presentation_context.h"

#include "core_engine/commands/q7_acting_context.h"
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
#include "core_engine/text/q7_le_flow_container_if.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace Q7_NS {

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

// The text style is updated first, so the tool and the listeners told after it find it matching
// the new selection. The redraw is requested but not performed here.
void DocPresentationContext::textSelectionChanged()
{
    m_textStyle.update();
    if (m_active && m_tool)
        m_tool->textSelectionChanged();
    notifyAllSelectionChange();
    requestRepaired();
}

// Selecting graphics leaves the model picture as it is, so a direct redraw is enough: it restores
// the old overlay's regions from the buffer and draws the handles anew on top.
void DocPresentationContext::graphicSelectionChanged()
{
    if (m_active && m_tool)
        m_tool->selectionChanged();
    notifyAllSelectionChange();
    requestDirect();
}

// Records that a repair is due without performing it. The command-done and command-undone handlers
// call performRedraw, so a command that changes the model several times can be shown in one pass.
void DocPresentationContext::receiveModelChange(Document&)
{
    if (m_active && m_tool)
        m_tool->reset();
    requestRepaired();
}

void DocPresentationContext::receiveDocumentCommandDone(Document&)
{
    notifyAllDocumentCommandDone();
    // Performed after the listeners have run, so whatever redraw they raise joins the same
    // request.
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

// The order matters: the view is rebuilt for the new sizes before the spread is fitted to it, and
// the pointer's model position is refreshed after the fit, because the same place on screen now
// lies over another model point. The current page becomes the first page of the current spread.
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
    // With 4 pages left and m_page at 5, the page becomes 3 and the spread is looked up from it.
    // An empty document leaves both as they were, since there is no last page to fall back to. The
    // fields are set directly, which lets the tool and the listeners hear of the move at the end,
    // once the view is rebuilt.
    if (m_page >= count && count > 0) {
        m_page = count - 1;
        m_spread = m_pageManager->getSpreadIdxForPageIdx(m_page);
        moved = true;
    }
    rebuildView();
    // Cleared with notification before the scroll and the listeners below, so they do not meet a
    // selection of graphics from before the page count changed.
    if (m_selection.numSelectedGraphics() > 0)
        m_selection.clearSelection(/*notify=*/true);
    // A zero offset is used for its tail: the current page is checked against the rebuilt view,
    // the pointer position refreshed, the move announced and a redraw raised.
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

namespace {

/// A node's bounds in the model.
PWBounds modelBoundsOf(const LE_IF& node)
{
    PWLocation location;
    leLocationToGlobal(node, location);
    return transformBounds(node.getBounds(), location);
}

/// The area two bounds share; 0 when they do not meet.
double sharedArea(const PWBounds& a, const PWBounds& b)
{
    // Spans 0 to 100 and 60 to 200 overlap by min(100, 200) - max(0, 60) = 40. Bounds that lie
    // apart give a negative span, so both spans are tested before multiplying: two negative ones
    // would otherwise yield a positive area.
    if (!a.valid || !b.valid)
        return 0.0;
    const double width = std::min(a.origin.x + a.extents.width, b.origin.x + b.extents.width) -
                         std::max(a.origin.x, b.origin.x);
    const double height = std::min(a.origin.y + a.extents.height, b.origin.y + b.extents.height) -
                          std::max(a.origin.y, b.origin.y);
    return width > 0.0 && height > 0.0 ? width * height : 0.0;
}

} // namespace

PWBounds DocPresentationContext::visibleModelArea() const
{
    // From the view's own visible area: its device size is in canvas units, which are not the
    // pixel positions deviceToWorld takes in a window.
    const PWPosition origin = m_view->getVisibleOrigin();
    const PWExtents extents = m_view->getVisibleExtents();
    return PWBounds(origin, PWPosition(origin.x + extents.width, origin.y + extents.height));
}

// Makes the current page follow the view. When bounds were scrolled to on purpose, the page under
// their centre wins, even if a neighbour fills more of the view. If no page lies there, or no
// bounds are given, pageMostInView decides, and its -1 leaves the current page unchanged.
void DocPresentationContext::followViewWithCurrentPage(const PWBounds* shown)
{
    if (!m_setUp || m_pressOpen || m_pageManager == nullptr || m_pageManager->getPageCount() == 0)
        return;
    if (shown != nullptr && shown->valid) {
        if (const int64_t page = mainModel().pickPageIndex(*m_view, shown->centre); page >= 0) {
            setCurrentPage(page);
            return;
        }
    }
    if (const int64_t page = pageMostInView(); page >= 0)
        setCurrentPage(page);
}

int64_t DocPresentationContext::pageMostInView()
{
    // The page a person takes for the one shown is the one that fills most of the view, not one
    // that still shows a strip at an edge, nor the one under the middle, which may be the smaller
    // of two. Pages shown alike (whole, zoomed out) leave the current one current, so a page
    // clicked on or gone to stays while a small scroll leaves it whole.
    MainModel& model = mainModel();
    const PWBounds visible = visibleModelArea();
    const auto shownOf = [&](int64_t page) {
        // A page without a holder counts as not shown, so it cannot be chosen.
        const LE_IF* holder = model.getPageHolder(page);
        return holder ? sharedArea(modelBoundsOf(*holder), visible) : 0.0;
    };
    double most = 0.0;
    int64_t page = -1;
    // Limiting the search to spreads near the view keeps a scroll cheap in a long book. The range
    // may reach past the last spread, hence the second test in the loop.
    const auto [first, end] = model.spreadsNearView(*m_view);
    const std::size_t spreads = m_pageManager->getSpreadCount();
    for (std::size_t spread = first; spread < end && spread < spreads; ++spread) {
        const int64_t from = m_pageManager->getFirstPageIdxOfSpread(spread);
        // A spread's pages run up to the first page of the next spread, or to the page count for
        // the last one. With 5 pages and spreads starting at pages 0, 1 and 3, the middle spread
        // holds pages 1 and 2.
        const auto to = spread + 1 < spreads ? m_pageManager->getFirstPageIdxOfSpread(spread + 1)
                                             : static_cast<int64_t>(m_pageManager->getPageCount());
        for (int64_t candidate = from; candidate >= 0 && candidate < to; ++candidate) {
            // The strict comparison gives a tie to the earlier page, and leaves page at -1 when
            // nothing overlaps the view.
            if (const double area = shownOf(candidate); area > most) {
                most = area;
                page = candidate;
            }
        }
    }
    // Areas of pages shown whole differ in their last bits by where the pages stand.
    constexpr double kSameArea = 1e-9;
    // With most at 480000 the margin is 0.00048: a current page showing 479999.9999 stays current,
    // one showing 479999 gives way. m_page is measured on its own, so it need not be among the
    // spreads just searched.
    if (const double current = shownOf(m_page); page >= 0 && current > 0.0 && current >= most * (1.0 - kSameArea))
        return m_page;
    return page;
}

// Every view move here must end in this call, after the view has moved. The page and the pointer
// position are settled before the notification, so the tool and the listeners read values that fit
// the new view.
void DocPresentationContext::commonTail(bool zoomed, const PWBounds* shown)
{
    // Whatever moved the view, the page it now shows is the one the page bar, the rulers and
    // the palettes speak of.
    followViewWithCurrentPage(shown);
    refreshMousePosition();
    if (zoomed)
        notifyZoomChange();
    else
        notifyBoundedMove();
    // A zoom changes the scale of the whole picture, so the buffer must be drawn again. A plain
    // move can shift the buffer and draw just the strips that came into view. raise turns a move
    // into a full pass where pending model changes make the shift unsure.
    if (zoomed)
        requestFull();
    else
        raise(DWM_SCROLLED);
}

void DocPresentationContext::setZoom(double percent)
{
    m_viewManager.setZoom(percent);
    commonTail(/*zoomed=*/true);
}

void DocPresentationContext::scrollByOffset(const PWPosition& offset)
{
    m_viewManager.scrollByOffset(offset);
    commonTail(/*zoomed=*/false);
}

void DocPresentationContext::scrollStep(int axis, bool negative, double amount)
{
    m_viewManager.scrollStep(axis, negative, amount);
    commonTail(/*zoomed=*/false);
}

void DocPresentationContext::scrollPage(int axis, bool negative)
{
    m_viewManager.scrollPage(axis, negative);
    commonTail(/*zoomed=*/false);
}

void DocPresentationContext::scrollToFraction(int axis, const double* fraction)
{
    m_viewManager.scrollToFraction(axis, fraction);
    commonTail(/*zoomed=*/false);
}

void DocPresentationContext::scrollBy(double dx, double dy)
{
    // The view manager takes a direction and a size, so dx = -12 becomes negative with amount 12.
    // It is called directly rather than through this class's scrollStep, so a diagonal scroll runs
    // the tail once, not once per axis. An axis with next to no movement is skipped.
    if (std::fabs(static_cast<float>(dx)) >= 1e-6f)
        m_viewManager.scrollStep(kHorizontal, dx < 0, std::fabs(dx));
    if (std::fabs(dy) >= 1e-6)
        m_viewManager.scrollStep(kVertical, dy < 0, std::fabs(dy));
    commonTail(/*zoomed=*/false);
}

void DocPresentationContext::zoomTo(const PWPosition& modelPosition, double factor)
{
    zoomAbout(modelPosition, factor);
    commonTail(/*zoomed=*/true);
}

void DocPresentationContext::zoomToCurrentCanvas(int64_t spreadIndex, int)
{
    // A negative index stands for the current spread. An index outside the document returns before
    // anything has changed.
    const int64_t spread = spreadIndex < 0 ? m_spread : spreadIndex;
    if (spread < 0 || static_cast<std::size_t>(spread) >= m_pageManager->getSpreadCount())
        return;
    // Set before the tail runs: when the spread's pages then show equally, pageMostInView keeps
    // the current one, which is this first page.
    setCurrentPage(m_pageManager->getFirstPageIdxOfSpread(static_cast<std::size_t>(spread)));
    m_viewManager.zoomToSpreadCanvas(spread);
    commonTail(/*zoomed=*/true);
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
    // Treated as a zoom for either mode, so a full redraw is raised even where showSpread leaves
    // the scale alone.
    commonTail(/*zoomed=*/true);
}

void DocPresentationContext::gotoPage(int64_t pageIndex, int mode)
{
    const int64_t page = pageIndex < 0 ? m_page : pageIndex;
    if (page < 0 || static_cast<uint64_t>(page) >= m_pageManager->getPageCount())
        return;
    // The page asked for keeps its place when it shows as much as its neighbours. The tail may
    // still pick another page that fills more of the view.
    setCurrentPage(page);
    if (mode == kShowFitted)
        m_viewManager.zoomToPage(page);
    else
        m_viewManager.showPage(page, mode);
    commonTail(/*zoomed=*/true);
}

void DocPresentationContext::zoomToCurrentPageWidth(int64_t pageIndex, int)
{
    const int64_t page = pageIndex < 0 ? m_page : pageIndex;
    if (page < 0 || static_cast<uint64_t>(page) >= m_pageManager->getPageCount())
        return;
    setCurrentPage(page);
    m_viewManager.zoomToPageWidth(page);
    commonTail(/*zoomed=*/true);
}

// Does nothing when scrollToShowBounds reports false. The bounds go on to the tail so that the
// page holding them becomes current, and the redraw is performed at once rather than left pending.
void DocPresentationContext::scrollToShow(const PWBounds& modelBounds)
{
    if (!scrollToShowBounds(modelBounds, *m_view))
        return;
    commonTail(/*zoomed=*/false, &modelBounds);
    performRedraw();
}

void DocPresentationContext::runPresentationCommand(std::unique_ptr<PresCMD_IF> command)
{
    if (!command)
        return;
    // A presentation command that makes document commands makes them for this window.
    ActingContext acting(*this);
    // The acting context stays in force through afterExecute and the redraw, until this method
    // returns. The command is owned here and destroyed with the call.
    command->execute(*this);
    command->afterExecute(*this);
    performRedraw();
}

TextRangeRef DocPresentationContext::getSelectedTextRange()
{
    const TextSelection* selection = m_selection.getTextSelection();
    // Without a selection, or with a cursor that belongs to no flow, the result is an empty
    // reference, so the flow can be dereferenced below.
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
    // A spread index of -1 would turn into a huge unsigned number, so it is raised to 0 first.
    return GraphicsRef(*m_pageManager, static_cast<unsigned long>(std::max<int64_t>(m_spread, 0)),
                       m_selection.getSelectedDENodes());
}

void DocPresentationContext::selectTextAfterCommand(TextRangeRef& r, bool notify, int mode)
{
    // A record made on master pages applies only while this window shows master pages, and
    // likewise for body pages. Otherwise the selection would land in pages the window does not
    // show.
    if ((r.m_Master != 0) != (m_pageManager->getMaster() != 0))
        return;
    PageManager& pages = r.m_Master != 0 ? m_document->getMasterPages() : m_document->getBodyPages();
    Flow* flow = pages.getFlowManager().findFlow(r.m_FlowID);
    if (!flow)
        return;
    const std::size_t size = flow->size();
    FlowCursor cursor(flow);
    // A start past the flow is pulled back to its end: in a flow of size 10, a recorded start of
    // 14 becomes 10.
    cursor.setIterator(flow->iteratorAt(std::min<std::size_t>(r.m_Start, size)));
    if (r.m_End <= r.m_Start) {
        m_selection.setTextSelection(cursor, notify);
        return;
    }
    // A record left over from an earlier state of the flow may end past it: walking stops at
    // the flow's end, and the selection falls back to a caret at the start.
    FlowCursor end = cursor;
    // A record from 3 to 7 takes four steps. If the flow now ends at 5, the walk stops after two
    // and a caret is set at 3.
    for (std::size_t i = r.m_Start; i < r.m_End; ++i) {
        if (end.atEnd()) {
            m_selection.setTextSelection(cursor, notify);
            return;
        }
        end.next();
    }
    m_selection.setTextRangeSelection(cursor, end, notify, mode);
}

// Adds to the present selection without clearing it. The record's pointers are followed, so they
// must refer to graphics that still exist; null entries are skipped, as are graphics that are not
// direct children of the current layer, such as those inside a group.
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
    // The graphics as the command just found them, wherever it put them: the record's indices
    // are the places they had before it ran, and a restacking leaves other graphics there.
    for (LE_IF* graphic : r.m_LayoutGraphics)
        if (graphic != nullptr && graphic->getParent() == &layer)
            m_selection.addGraphic(graphic, /*notify=*/false);
    // The graphics were added silently, so the tool and the listeners hear of the whole set once.
    if (notify)
        graphicSelectionChanged();
}

void DocPresentationContext::dragUpdated(const PWPosition& v, bool copy)
{
    if (!m_active)
        return;
    const bool changed = copy != m_dragCopy;
    m_dragCopy = copy;
    // Must come before the tool calls, which pass on the m_modelPosition it works out from v.
    updateMousePosition(v);
    if (m_tool)
        m_tool->dragEntered(m_modelPosition);
    // The tool hears of the flags when copying is switched on or off during the drag, not at each
    // movement. m_dragCopy already holds the new state by then.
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
    // Erases the tool's drag feedback from the window; the buffered model picture is not drawn
    // again.
    requestDirect();
    performRedraw();
}

// Ends the drag as dragExited does, but requests no redraw itself.
void DocPresentationContext::dragConcluded(const PWPosition& v)
{
    if (!m_active)
        return;
    updateMousePosition(v);
    if (m_tool)
        m_tool->dragConcluded(m_modelPosition);
    m_idle = true;
}

} // namespace Q7_NS

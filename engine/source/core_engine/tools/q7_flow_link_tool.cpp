/*
 * Links and unlinks text containers with two clicks: the first picks a source, the second picks a
 * destination to link or, on empty space, cuts the source's existing link. The mouse handlers
 * change the picks and m_linking first and then call updateState, which picks what lies under the
 * mouse again and moves the state machine on. The resulting state decides the cursor and the help
 * texts. Drawing and repair regions depend on m_linking and the two picks instead, so these must
 * agree with each other at all times.
 */
#include "core_engine/tools/q7_flow_link_tool.h"

#include "core_engine/commands/q7_flow_link_commands.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/tools/q7_selection_action_rows.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

namespace Q7_NS {

namespace {

constexpr double kPointMillimetres = 25.4 / 72.0;
constexpr int kSourceColour = 23;
/// Stands in for the run-time configuration's highlight colour, which it does not hold yet.
constexpr int kHighlightColour = 19;
constexpr int kArrowShadow = 0;
constexpr int kArrowColour = 19;

const ColourVal& stock(int id) { return ColourManagerBody::instance().getStockColour(id); }

bool isColumn(const LE_IF* host) { return host != nullptr && host->supports(kLEBoundedLayoutContainerInterface); }

// Each side moves out by the margin, so a box 10 wide grown by 2 becomes 14 wide. Invalid bounds
// come back unchanged, because growing them would turn "nothing" into a real area.
PWBounds grown(const PWBounds& bounds, double by)
{
    if (!bounds.valid)
        return bounds;
    return PWBounds(bounds.origin - PWPosition(by, by),
                    bounds.origin + PWPosition(bounds.extents.width + by, bounds.extents.height + by));
}

/// The host's area in main-view coordinates, placed by its pick location.
PWBounds placedBounds(const LE_IF& host, const PWLocation& location)
{
    // The result is the upright box around the host after turning and moving. All four corners are
    // needed, since after a turn any of them can be the outermost: a 40 by 20 host given a quarter
    // turn occupies 20 by 40.
    const PWBounds local = host.getBounds();
    if (!local.valid)
        return local;
    PWBounds placed;
    for (const PWPosition& corner :
         {local.origin, local.origin + PWPosition(local.extents.width, 0.0),
          local.origin + PWPosition(0.0, local.extents.height),
          local.origin + PWPosition(local.extents.width, local.extents.height)}) {
        // The turn is about the local origin and has to come before the move. Angles below 1e-6
        // skip it, which keeps the corners of an upright host free of rounding.
        const PWPosition turned = std::fabs(location.orientation.angle) < 1e-6
                                      ? corner
                                      : corner.rotated(location.orientation.angle);
        placed.unite(PWBounds(turned + location.position, turned + location.position));
    }
    return placed;
}

PWPathDef rectangle(const PWBounds& bounds)
{
    // Built from the inside out: the curve is updated before the contour takes it, and the contour
    // before the path does. The path's own update is held back until its contour is in, so it runs
    // once.
    PWPolyLineDef line(bounds);
    line.update();
    PWContourDef contour;
    contour.appendCurve(line, /*join=*/false);
    contour.setClosed(true);
    contour.update();
    PWPathDef path;
    path.appendContour(contour, /*update=*/false);
    path.update();
    return path;
}

/// A plain two-node line: one curve of two points.
bool isPlainLine(LE_IF* host)
{
    // A host without an element or an outline counts as no line, so keyActionList still offers it
    // the double-click text row.
    DE_IF* element = host ? host->getDE() : nullptr;
    const PWPathDef* outline = element ? element->getOutline() : nullptr;
    if (outline == nullptr || outline->contours().size() != 1)
        return false;
    const PWContour_IF& contour = *outline->contours().front().get();
    return contour.curves().size() == 1 && contour.curves().front().get()->pointCount() == 2;
}

bool inFlow(LayoutContainer_IF* container) { return container != nullptr && container->hasFlow(); }

} // namespace

// Null for a null host, for a host without an element and for one that supports neither interface,
// so callers can chain it straight onto a pick. The bounded test comes first and is the one
// isColumn makes, which keeps the container and the column or path wording in step.
LayoutContainer_IF* layoutContainerOfHost(LE_IF* host)
{
    DE_IF* element = host ? host->getDE() : nullptr;
    if (element == nullptr)
        return nullptr;
    if (host->supports(kLEBoundedLayoutContainerInterface))
        return element->getBoundedLayoutContainer();
    if (host->supports(kLEPathLayoutContainerInterface))
        return element->getPathLayoutContainer();
    return nullptr;
}

// A pressed state shows the same cursor as the hover state it came from, so the cursor does not
// flicker during a click. States without a row, such as idle, outside and empty space, get the
// arrow.
int FlowLinkTool::cursorForState(int state)
{
    switch (state) {
    case kChooseOverPath:
    case kTargetSourcePath:
    case kPressedSourcePath:
        return MCID_PATH_FLOW_OUT_CURSOR;
    case kChooseOverColumn:
    case kTargetSourceColumn:
    case kPressedSourceColumn:
        return MCID_BOUNDED_FLOW_OUT_CURSOR;
    // Over empty space with a linked source a click deletes that link, and the cursor announces
    // it.
    case kTargetEmptyLinked:
        return MCID_DISAPPEARING_CURSOR;
    case kTargetEarlier:
        return MCID_NO_ENTRY_CURSOR;
    case kTargetOverPath:
    case kPressedTargetPath:
        return MCID_PATH_FLOW_IN_CURSOR;
    case kTargetOverColumn:
    case kPressedTargetColumn:
        return MCID_BOUNDED_FLOW_IN_CURSOR;
    case kExternalDrag:
        return MCID_DRAG_COPY_CURSOR;
    default:
        return MCID_ARROW;
    }
}

// Both picks go together, because a source left behind without m_linking, or the reverse, would
// mix two gestures. The index -1 can't be mistaken for a real spread.
void FlowLinkTool::clearPicks()
{
    m_hover.reset();
    m_hover.m_SpreadIndex = -1;
    m_source.reset();
    m_source.m_SpreadIndex = -1;
}

// The base class goes first, since updateState ignores an activate event while m_context is null.
// The old picks and the selection are dropped, so each activation starts with choosing a source.
void FlowLinkTool::activate(DocPresentationContext& context)
{
    ToolBase::activate(context);
    m_linking = 0;
    clearPicks();
    context.getSelectionManager().clearSelection(/*notify=*/true);
    // Without a known mouse position there is nothing to pick; the state is then chosen by a later
    // event.
    if (context.isMouseKnown())
        updateState(kToolEventActivate, context.getModifierFlags());
}

void FlowLinkTool::deactivate(DocPresentationContext& context)
{
    ToolBase::deactivate(context);
}

// True when another container follows the source in its flow. In a flow of three, indexes 0 and 1
// have a link and index 2, the last, has none. An index below zero must be ruled out before the
// cast to an unsigned type, where it would become huge.
bool FlowLinkTool::sourceHasLink() const
{
    LayoutContainer_IF* container = layoutContainerOfHost(source());
    if (!inFlow(container))
        return false;
    const Flow* flow = container->flow();
    const long index = flow->indexOfLayoutContainer(container);
    return index >= 0 && static_cast<std::size_t>(index) + 1 < flow->lcInfos().size();
}

// Compares positions within one flow; containers of different flows, or in no flow, are never
// "earlier". The comparison is strict, so the source is not earlier than itself. With the source
// at index 2, hovering index 1 gives true and index 3 gives false.
bool FlowLinkTool::hoverIsEarlier() const
{
    LayoutContainer_IF* hover = layoutContainerOfHost(hovered());
    LayoutContainer_IF* chosen = layoutContainerOfHost(source());
    if (!inFlow(hover) || !inFlow(chosen) || hover->flow() != chosen->flow())
        return false;
    const Flow* flow = hover->flow();
    return flow->indexOfLayoutContainer(hover) < flow->indexOfLayoutContainer(chosen);
}

int FlowLinkTool::chooseState() const
{
    LE_IF* host = hovered();
    return host ? (isColumn(host) ? kChooseOverColumn : kChooseOverPath) : kChooseEmpty;
}

// The order of the tests matters: empty space first, because the later ones need a host, then the
// source itself, which hoverIsEarlier does not catch and which would otherwise pass as a valid
// destination.
int FlowLinkTool::targetState() const
{
    LE_IF* host = hovered();
    if (!host)
        return sourceHasLink() ? kTargetEmptyLinked : kTargetEmpty;
    if (host == source())
        return isColumn(host) ? kTargetSourceColumn : kTargetSourcePath;
    if (hoverIsEarlier())
        return kTargetEarlier;
    return isColumn(host) ? kTargetOverColumn : kTargetOverPath;
}

void FlowLinkTool::mouseDown(const PWPosition& position, uint64_t flags, int clicks)
{
    if (!m_context)
        return;
    // A double click arrives after its first press was already handled as a plain click, so over a
    // valid destination the link is made first and the text is edited next. A command click comes
    // here at once and links nothing.
    if ((flags & kModCommand) != 0 || clicks >= 2) {
        // The reference is taken before setTool, because switching tools may change m_context.
        DocPresentationContext& context = *m_context;
        try {
            // An unknown tool identifier is reported by an exception; the press is then dropped
            // and this tool's state stays as it was.
            context.setTool(kTextToolId);
        } catch (const std::out_of_range&) {
            q7Log("FlowLinkTool::mouseDown() NO TEXT TOOL, line %d", __LINE__);
            return;
        }
        // The press is passed on as a single click, so the text tool starts afresh rather than
        // seeing a double click. The comparison with this keeps the handler from calling itself.
        if (Tool_IF* text = context.getTool(); text != nullptr && text != this)
            text->mouseDown(position, flags, 1);
        return;
    }
    if (m_context->isPositionInView()) {
        if (m_linking != 0) {
            // The pick is repeated at the press position, since the one from the last event may be
            // out of date.
            m_hover.pick(position, *m_context);
            LE_IF* host = hovered();
            PageManager* pages = m_context->getPageManager();
            if (host == nullptr) {
                // A click on empty space ends the gesture whether or not there is a link to cut;
                // without one, a redraw is enough to remove the arrow.
                m_linking = 0;
                if (sourceHasLink()) {
                    // The closure reads m_source when it runs, not when it is made, so the source
                    // pick must not be cleared before then.
                    sendCommand([this, pages]() -> std::unique_ptr<DocCMD_IF> {
                        return std::make_unique<SelectionCMD_UnlinkFlowContainer>(
                            SelectionCMD_UnlinkFlowContainer::createDocCMD(pages, static_cast<long>(m_source.m_SpreadIndex),
                                                                           source(), layoutContainerOfHost(source())));
                    });
                } else {
                    m_context->requestRedraw(RA_ToolOverlay);
                }
            } else if (host != source() && !hoverIsEarlier()) {
                m_linking = 0;
                sendCommand([this, pages, host]() -> std::unique_ptr<DocCMD_IF> {
                    return std::make_unique<SelectionCMD_LinkFlowContainers>(SelectionCMD_LinkFlowContainers::createDocCMD(
                        pages, static_cast<long>(m_source.m_SpreadIndex), source(), layoutContainerOfHost(source()),
                        static_cast<long>(m_hover.m_SpreadIndex), host, layoutContainerOfHost(host)));
                });
            }
        } else {
            // When the pick hits nothing, m_linking stays 0 and the tool keeps waiting for a
            // source.
            m_source.pick(position, *m_context);
            if (source() != nullptr)
                m_linking = 1;
            m_context->requestRedraw(RA_ToolOverlay);
        }
    }
    // Tested again because sending a command may have changed the context. The state machine still
    // holds the state from before the press, which is how it tells a source press from a
    // destination press although m_linking has already changed.
    if (m_context)
        updateState(kToolEventMouseDown, flags);
}

void FlowLinkTool::mouseUp(const PWPosition&, uint64_t flags, int)
{
    if (m_context)
        updateState(kToolEventMouseUp, flags);
}

void FlowLinkTool::mouseMoved(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    // The state is updated first so that the redraw uses the new hover pick. The redraw is needed
    // even in an unchanged state, because the arrow's tip follows the mouse.
    updateState(kToolEventMouseMoved, flags);
    m_context->requestRedraw(RA_ToolOverlay);
}

void FlowLinkTool::flagsChanged(uint64_t)
{
    if (m_context)
        updateState(kToolEventFlagsChanged, m_context->getModifierFlags());
}

void FlowLinkTool::cancelOperation()
{
    if (!m_context)
        return;
    m_linking = 0;
    // The cancel event returns from updateState before anything is picked, so the hover stays
    // empty until the next event and the redraw shows neither highlight nor arrow.
    clearPicks();
    updateState(kToolEventCancel, m_context->getModifierFlags());
    m_context->requestRedraw(RA_ToolOverlay);
}

void FlowLinkTool::reset()
{
    m_linking = 0;
    clearPicks();
    updateState(kToolEventReset, m_context ? m_context->getModifierFlags() : 0);
}

// Picked hosts and their order can be out of date once a flow changes, so an unfinished link is
// given up rather than completed on old picks. Like reset, it also works without a context.
void FlowLinkTool::flowChanged()
{
    m_linking = 0;
    clearPicks();
    updateState(kToolEventFlowChanged, m_context ? m_context->getModifierFlags() : 0);
}

void FlowLinkTool::updateState(int event, uint64_t)
{
    m_lastEvent = event;
    // These events, and deactivation below, are settled before the context is looked at, so they
    // also take effect when it is null.
    if (event == kToolEventReset || event == kToolEventFlowChanged || event == kToolEventCancel) {
        setState(kIdle);
        return;
    }
    if (event == kToolEventDeactivate) {
        setState(kDeactivated);
        return;
    }
    if (!m_context)
        return;
    const bool pressed = (pressedMouseButtons() & 1U) != 0;
    // Leaving the view keeps m_linking and the source, so the gesture can go on when the mouse
    // returns. Drag events are exempt and go on to the state table even outside the view.
    if (event != kToolEventMouseDragged && !m_context->isPositionInView()) {
        setState(pressed ? kOutsideDown : kOutsideUp);
        return;
    }
    if (event == kToolEventDragEntered) {
        setState(kExternalDrag);
        return;
    }
    m_hover.pick(m_context->getModelPosition(), *m_context);
    LE_IF* host = hovered();
    // The range test relies on the numeric order of the event constants: a new event placed
    // between activate and view-moved would count as a move here.
    const bool moveEvent = (event >= kToolEventActivate && event <= kToolEventViewMoved) ||
                           event == kToolEventMouseMoved;
    int next = m_state;
    switch (m_state) {
    case kIdle:
    case kDeactivated:
        if (event == kToolEventActivate || event == kToolEventSynchMouse || event == kToolEventMouseMoved ||
            event == kToolEventMouseUp)
            next = chooseState();
        break;
    case kOutsideUp:
        // Coming back into the view resumes the half that was under way, the destination when a
        // source is already picked.
        if (event == kToolEventMouseMoved)
            next = m_linking != 0 ? targetState() : chooseState();
        break;
    case kChooseEmpty:
        // No event is tested here, so whatever event finds a host under the mouse leaves this
        // state.
        if (host)
            next = chooseState();
        break;
    case kChooseOverPath:
    case kChooseOverColumn:
        if (moveEvent)
            next = chooseState();
        else if (event == kToolEventMouseDown)
            next = m_state == kChooseOverPath ? kPressedSourcePath : kPressedSourceColumn;
        break;
    case kTargetSourcePath:
    case kTargetSourceColumn:
        // While the mouse stays on the source the state holds; moving to another host or to empty
        // space decides it anew.
        if (moveEvent && host != source())
            next = targetState();
        break;
    case kTargetEmpty:
    case kTargetEmptyLinked:
        if (moveEvent && host)
            next = targetState();
        else if (event == kToolEventMouseDown)
            next = kPressedEmpty;
        break;
    case kTargetEarlier:
        if (moveEvent)
            next = targetState();
        break;
    case kTargetOverPath:
    case kTargetOverColumn:
        if (moveEvent)
            next = targetState();
        else if (event == kToolEventMouseDown)
            next = m_state == kTargetOverPath ? kPressedTargetPath : kPressedTargetColumn;
        break;
    case kOutsideDown:
    // For these presses mouseDown has already sent the command or dropped the gesture, so the
    // release goes back to choosing a source.
    case kPressedEmpty:
    case kPressedTargetPath:
    case kPressedTargetColumn:
        if (event == kToolEventMouseUp)
            next = chooseState();
        break;
    case kPressedSourcePath:
    case kPressedSourceColumn:
        // Releasing on the source keeps the column or path kind of the press, while releasing over
        // another host treats that host as a possible destination right away.
        if (event == kToolEventMouseUp)
            next = host ? (host == source() ? (m_state == kPressedSourcePath ? kTargetSourcePath : kTargetSourceColumn) : targetState()) : kTargetEmpty;
        break;
    // An external drag has no case of its own, so its state holds until the mouse is found outside
    // the view or a reset, cancel, flow change or deactivation ends it.
    default:
        break;
    }
    setState(next);
}

void FlowLinkTool::setState(int state)
{
    // The external-drag state keeps the drag's cursor; a modifier change refreshes the bar.
    applyState(state, m_lastEvent == kToolEventFlagsChanged, kExternalDrag);
}

std::string FlowLinkTool::mouseActionText() const
{
    if (!m_context)
        return {};
    switch (m_state) {
    case kChooseEmpty:
        return "click a source column or path";
    case kTargetSourcePath:
    case kTargetSourceColumn:
    case kTargetEmpty:
    case kTargetEmptyLinked:
        return "click a destination column or path";
    case kTargetEarlier:
        return "can't connect: destination is earlier in same flow";
    // The text is left empty here because the click rows of keyActionList already say what a click
    // will do.
    case kChooseOverPath:
    case kChooseOverColumn:
    case kTargetOverPath:
    case kTargetOverColumn:
        return {};
    case kExternalDrag:
        return kExternalDragActionText;
    default:
        return m_linking != 0 ? "click a destination column or path" : std::string();
    }
}

std::vector<PWToolUserAction> FlowLinkTool::keyActionList() const
{
    if (!m_context)
        return {};
    const uint64_t flags = m_context->getModifierFlags();
    const bool command = (flags & kModCommand) != 0;
    const bool option = (flags & kModOption) != 0;
    // Each flag enables rows that a modifier would defeat: e1 needs command up, e2 needs option
    // up, e3 fails when both are down. With command alone, e1 is false while e2 and e3 are true.
    const bool e1 = !command;
    const bool e2 = !option;
    const bool e3 = !(command && option);
    LE_IF* host = hovered();
    DE_IF* element = host ? host->getDE() : nullptr;
    const std::string column =
        element && inFlow(element->getBoundedLayoutContainer()) ? "edit column text" : "add column text";
    // A path whose container is in no flow falls back to the column wording, so a double click
    // there is described as adding or editing column text.
    const std::string path =
        host && !isColumn(host) && inFlow(layoutContainerOfHost(host)) ? "edit path text" : column;
    const bool line = isPlainLine(host);
    const PWToolUserAction restart = PWToolUserAction::escWithMsg("restart link", /*active=*/false, e2);
    std::vector<PWToolUserAction> entries;
    switch (m_state) {
    case kChooseEmpty:
        entries = {PWToolUserAction::doubleClickWithMsg("go to Pointer Tool", /*active=*/false, e1)};
        break;
    case kChooseOverPath:
        entries = {PWToolUserAction::clickWithMsg("select source path", /*active=*/false, e1)};
        if (!line)
            entries.push_back(PWToolUserAction::doubleClickWithMsg(path, /*active=*/false, e1));
        break;
    case kChooseOverColumn:
        entries = {PWToolUserAction::clickWithMsg("select source column", /*active=*/false, e1),
                   PWToolUserAction::doubleClickWithMsg(column, /*active=*/false, e1)};
        break;
    case kTargetSourcePath:
        if (!line)
            entries.push_back(PWToolUserAction::doubleClickWithMsg(path, /*active=*/false, e1));
        entries.push_back(restart);
        break;
    case kTargetSourceColumn:
        entries = {PWToolUserAction::doubleClickWithMsg(column, /*active=*/false, e1), restart};
        break;
    case kTargetEmpty:
        entries = {PWToolUserAction::clickWithMsg("restart link", /*active=*/false, e1),
                   PWToolUserAction::doubleClickWithMsg("go to Pointer Tool", /*active=*/false, e1), restart};
        break;
    case kTargetEmptyLinked:
        entries = {PWToolUserAction::clickWithMsg("delete existing link", /*active=*/false, e1),
                   PWToolUserAction::doubleClickWithMsg("delete existing link, then go to Pointer Tool", /*active=*/false, e1),
                   restart};
        break;
    case kTargetEarlier:
        entries = {PWToolUserAction::doubleClickWithMsg(path, /*active=*/false, e3), restart};
        break;
    case kTargetOverPath:
    case kTargetOverColumn: {
        // With command alone the press goes to the text tool without linking, hence the plain
        // "edit text"; otherwise the first click of the pair makes the link.
        const bool edit = command && !option;
        entries = {PWToolUserAction::clickWithMsg(
                       m_state == kTargetOverPath ? "select destination path" : "select destination column", /*active=*/false, e1),
                   edit ? PWToolUserAction::doubleClickWithMsg("edit text", /*active=*/false, /*enabled=*/true)
                        : PWToolUserAction::doubleClickWithMsg("link, then edit text", /*active=*/false, e3),
                   restart};
        break;
    }
    default:
        return {};
    }
    addTextToolRows(entries, command, e2);
    return entries;
}

void FlowLinkTool::buildFeedback()
{
    if (!m_context)
        return;
    StyledView_IF& view = m_context->getBoundedView();
    const double u = m_context->getBoundedView().getScale().x;
    // Drawn in the host's own coordinates under its pick location. A column is filled in the given
    // colour, partly transparent so its content shows through; a path gets its bounding rectangle
    // in two fixed colours, a wide stroke with a hairline on top, and ignores the colour argument.
    const auto highlight = [&view, u](LE_IF& host, const PWLocation& location, int colour) {
        view.setTransform(location);
        const PWPathDef outline = rectangle(host.getBounds());
        if (isColumn(&host)) {
            FillAttributes fill;
            fill.primaryAlpha = 0.7;
            fill.secondaryAlpha = 1.0;
            view.setFillAttributes(fill);
            view.setFillColour(stock(colour));
            view.setAntialias(true);
            view.setDrawMode(kNormalDrawMode);
            view.portray(PWRegionDef(outline), false);
            return;
        }
        StrokeAttributes wide;
        wide.width = u;
        view.setStrokeAttributes(wide);
        view.setStrokeColour(stock(kHighlightColour));
        view.portray(static_cast<const PWPath_IF&>(outline), 0);
        StrokeAttributes thin;
        thin.hairline = true;
        view.setStrokeAttributes(thin);
        view.setStrokeColour(stock(kSourceColour));
        view.portray(static_cast<const PWPath_IF&>(outline), 0);
    };
    LE_IF* host = hovered();
    if (m_linking != 0 && source())
        highlight(*source(), m_source.m_PickedLocation, kSourceColour);
    // While linking, a host is highlighted when a click would link to it, which leaves out the
    // source and earlier containers. buildOverlay repeats this test, and the two must change
    // together.
    if (host && (m_linking == 0 || (host != source() && !hoverIsEarlier())))
        highlight(*host, m_hover.m_PickedLocation, kHighlightColour);
    if (m_linking == 0 || !source())
        return;
    // The arrow from the source's centre to the mouse.
    const PWBounds placed = placedBounds(*source(), m_source.m_PickedLocation);
    const PWPosition from = placed.centre;
    const PWPosition to = m_context->getModelPosition();
    const ViewScale scale = m_context->getBoundedView().getScale();
    // The head is laid out with its tip at the origin pointing along +x, then turned and moved to
    // the mouse. At scale 1, a mouse straight along +y from the source gives about 1.571 radians,
    // and both wings end 5 behind the tip.
    const double angle = std::atan2(to.y - from.y, to.x - from.x);
    PWPolyLineDef shaft;
    shaft.appendPoint(from);
    shaft.appendPoint(to);
    shaft.update();
    PWPolyLineDef head;
    for (const PWPosition& p : {PWPosition(-5 * scale.x, 3.5 * scale.y), PWPosition(0, 0),
                                PWPosition(-5 * scale.x, -3.5 * scale.y)})
        head.appendPoint(p.rotated(angle) + to);
    head.update();
    // One point at the view's scale, rounded to single precision: scale 2 gives about 0.706 mm.
    // buildOverlay computes the same value for its margin.
    const double j = static_cast<double>(static_cast<float>(scale.x * kPointMillimetres));
    // The highlights left a host's transform set; the arrow's points are in main-view coordinates
    // and need the identity.
    view.setTransform(PWLocation());
    view.setAntialias(true);
    // The wide stroke goes under the whole arrow before the narrow one is drawn, so the head's rim
    // can't cover the shaft's core. With widths of 2.5 and 1 points, a rim of 0.75 point shows on
    // each side.
    StrokeAttributes under;
    under.width = 2.5 * j;
    under.alpha = static_cast<double>(0.9f);
    under.cap = 2;
    under.miterLimit = 10.0;
    view.setStrokeAttributes(under);
    view.setStrokeColour(stock(kArrowShadow));
    view.portray(static_cast<const PWPolyLine_IF&>(shaft), 0);
    view.portray(static_cast<const PWPolyLine_IF&>(head), 0);
    StrokeAttributes over = under;
    over.width = j;
    over.alpha = 1.0;
    view.setStrokeAttributes(over);
    view.setStrokeColour(stock(kArrowColour));
    view.portray(static_cast<const PWPolyLine_IF&>(shaft), 0);
    view.portray(static_cast<const PWPolyLine_IF&>(head), 0);
}

// Reports the areas that buildFeedback paints: the source, the hovered host and the arrow, each
// under the same conditions. An area missing here could leave traces on screen when the mouse
// moves on.
void FlowLinkTool::buildOverlay(std::vector<PWBounds>& regions)
{
    if (!m_context)
        return;
    const double u = m_context->getBoundedView().getScale().x;
    const double grow = u > 0.0 ? 2.0 / u : 2.0;
    LE_IF* host = hovered();
    if (m_linking != 0 && source())
        regions.push_back(grown(placedBounds(*source(), m_source.m_PickedLocation), grow));
    if (host && (m_linking == 0 || (host != source() && !hoverIsEarlier())))
        regions.push_back(grown(placedBounds(*host, m_hover.m_PickedLocation), grow));
    if (m_linking != 0 && source()) {
        const PWPosition from = placedBounds(*source(), m_source.m_PickedLocation).centre;
        const PWPosition to = m_context->getModelPosition();
        const double j = static_cast<double>(static_cast<float>(m_context->getBoundedView().getScale().x * kPointMillimetres));
        // An upright or level arrow has bounds without width or height, so the margin alone gives
        // its region an area there.
        PWBounds arrow(from, from);
        arrow.unite(PWBounds(to, to));
        // The margin adds the wide stroke and the head's length to the common growth: at scale 1
        // that is 2 + 0.88 + 5, about 7.9 on every side, while a wing reaches about 6.1 from the
        // tip.
        regions.push_back(grown(arrow, grow + 2.5 * j + 5.0 * m_context->getBoundedView().getScale().x));
    }
}

} // namespace Q7_NS

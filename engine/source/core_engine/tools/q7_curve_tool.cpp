/*
 * Turns a series of clicks into a smooth curve. While drawing, m_nodes holds the fixed nodes and,
 * at its end, a floating one that tracks the snapped mouse; rebuildCurve makes a polyline of them
 * and smooths it into m_curve. The input handlers change the nodes first and then call
 * updateState, which picks the state that the cursor and the help texts depend on. buildOverlay
 * reports the areas to repaint and also sets m_nearStart and the hint label, which updateState and
 * buildFeedback read later. A double click sends the finished curve as one command, after which
 * the context may be gone.
 */
#include "core_engine/tools/q7_curve_tool.h"

#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/shapes/q7_shape_builders.h"
#include "core_engine/styles/q7_colour.h"

#include <cmath>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

// One point is 1/72 inch, about 0.353 mm.
constexpr double kPointMillimetres = 25.4 / 72.0;
constexpr unsigned kDiscSteps = 24;
/// The stock colours of the node markers.
constexpr int kMarkerFill = 28;
constexpr int kMarkerStroke = 23;

const ColourVal& stock(int id) { return ColourManagerBody::instance().getStockColour(id); }

PWPathDef discPath(double radius, const PWPosition& centre)
{
    PWPathDef path;
    path.appendContour(buildEllipseContour(radius, kDiscSteps, centre), /*update=*/false);
    path.update();
    return path;
}

// A dash of 0 leaves the dash list empty, which gives an unbroken line; any positive value is used
// for both the dash and the gap.
StrokeAttributes hairlineStroke(double alpha, double dash)
{
    StrokeAttributes stroke;
    stroke.hairline = true;
    stroke.width = 1.0;
    stroke.alpha = alpha;
    stroke.miterLimit = 10.0;
    if (dash > 0.0)
        stroke.dash.entries = {DashEntry{dash, dash}};
    return stroke;
}

} // namespace

CurveTool::CurveTool()
{
    m_curve.setClosed(false);
}

CurveTool::~CurveTool() = default;

int CurveTool::cursorForState(int state)
{
    switch (state) {
    case kReady:
    case kDrawing:
    case kNearStart:
        return MCID_CROSS_HAND;
    case kPressedFirst:
    case kPressedNext:
    case kClosing:
        return MCID_CROSSHAIR;
    case kExternalDrag:
        return MCID_DRAG_COPY_CURSOR;
    default:
        return MCID_ARROW;
    }
}

double CurveTool::viewScale() const
{
    return m_context ? m_context->getBoundedView().getScale().x : 1.0;
}

void CurveTool::activate(DocPresentationContext& context)
{
    ToolBase::activate(context);
    context.getSelectionManager().clearSelection(/*notify=*/true);
    resetCurve();
    // The state is worked out only once the mouse position is known, since updateState asks
    // whether that position lies in the view.
    if (context.isMouseKnown())
        updateState(kToolEventActivate, context.getModifierFlags());
}

void CurveTool::deactivate(DocPresentationContext& context)
{
    ToolBase::deactivate(context);
}

// Drops the nodes and everything derived from them. m_state is not touched, so callers that need
// the state machine to follow call updateState afterwards.
void CurveTool::resetCurve()
{
    m_drawing = 0;
    m_nearStart = false;
    m_nodes.clear();
    m_polyLine.clear();
    m_polyLine.update();
    m_curve.clearCurves();
    m_curve.setClosed(false);
    m_curve.setEndPointsCoincident(false);
    m_curve.update();
}

// Works from m_nodes alone, so any change to the nodes must be followed by a call here before
// m_curve is read. With no nodes the polyline is simply empty.
void CurveTool::rebuildCurve()
{
    m_polyLine.clear();
    for (const PWPosition& node : m_nodes)
        m_polyLine.appendPoint(node);
    m_polyLine.update();
    contourFromPolyLineSmoothed(m_polyLine, m_curve);
}

void CurveTool::followMouse()
{
    if (!m_context || m_drawing == 0 || m_nodes.empty())
        return;
    // Overwriting the last node is harmless to the start node, because a curve in progress has at
    // least two entries: the first click stores its point twice, and removeLastNode resets the
    // curve rather than leave one.
    m_nodes.back() = m_context->getSnappedModelPosition();
    rebuildCurve();
}

void CurveTool::mouseDown(const PWPosition&, uint64_t flags, int clicks)
{
    if (!m_context)
        return;
    if (clicks < 2) {
        const PWPosition p = m_context->getSnappedModelPosition();
        if (m_drawing != 0) {
            // The floating node is fixed at the click and a new floating one is added on top of
            // it. After clicks at A and B the list is {A, B, B}, and the last B then moves with
            // the mouse.
            m_nodes.back() = p;
            m_nodes.push_back(p);
        } else {
            resetCurve();
            m_drawing = 1;
            m_nodes = {p, p};
        }
        rebuildCurve();
        m_context->requestRedraw(RA_ToolOverlay);
        updateState(kToolEventMouseDown, flags);
        return;
    }
    // Only a curve in progress is committed: a late third click after a double click finds
    // no curve (the committed one was cleared) and must not add a second graphic.
    if (m_drawing != 0 && !m_curve.curves().empty()) {
        // The command makes another tool current, which takes this one's context away.
        DocPresentationContext& context = *m_context;
        // Cleared before the command runs, so that followMouse and buildOverlay leave the curve
        // alone if they are called meanwhile.
        m_drawing = 0;
        // The first press of the double click has already fixed its node and added a floating one,
        // which is removed here. Clicks at A and B and a double click at C give {A, B, C, C},
        // committed as {A, B, C}.
        if (m_nodes.size() >= 3)
            m_nodes.pop_back();
        commitCurve();
        resetCurve();
        context.requestRedraw(RA_ToolOverlay);
    }
    // If the command has taken the context away, updateState returns without changing the state.
    updateState(kToolEventDoubleClick, flags);
}

void CurveTool::mouseUp(const PWPosition&, uint64_t flags, int)
{
    if (m_context)
        updateState(kToolEventMouseUp, flags);
}

void CurveTool::mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags)
{
    ToolBase::mouseDragged(position, movement, flags);
    if (m_context)
        updateState(kToolEventMouseDragged, flags);
}

void CurveTool::mouseMoved(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    // The floating node is moved before the redraw is requested, so the overlay is built from the
    // new curve.
    followMouse();
    updateState(kToolEventMouseMoved, flags);
    m_context->requestRedraw(RA_ToolOverlay);
}

void CurveTool::flagsChanged(uint64_t)
{
    if (!m_context)
        return;
    // The snapped position can change with the modifiers while the mouse rests, as fn is offered
    // for ignoring the snap, so the floating node is read again.
    followMouse();
    updateState(kToolEventFlagsChanged, m_context->getModifierFlags());
}

void CurveTool::removeLastNode()
{
    if (!m_context)
        return;
    // Two nodes mean the start node and the floating one, so removing the start node ends the
    // curve.
    if (m_nodes.size() <= 2) {
        resetCurve();
    } else {
        // Popping the floating node leaves the last fixed one at the end, and that one becomes the
        // floating node: {A, B, C, mouse} turns into {A, B, mouse}.
        m_nodes.pop_back();
        m_nodes.back() = m_context->getSnappedModelPosition();
    }
    rebuildCurve();
    updateState(kToolEventDeleteNode, m_context->getModifierFlags());
    m_context->requestRedraw(RA_ToolOverlay);
}

void CurveTool::cancelOperation()
{
    if (!m_context)
        return;
    resetCurve();
    rebuildCurve();
    updateState(kToolEventCancel, m_context->getModifierFlags());
    m_context->requestRedraw(RA_ToolOverlay);
}

void CurveTool::followView()
{
    followMouse();
}

// Needs a context and the floating node already removed. It shifts m_nodes in place, so the caller
// must reset the curve afterwards.
void CurveTool::commitCurve()
{
    const double u = viewScale();
    // The curve closes when its ends are less than 2.25 view units apart, the radius of the dashed
    // ring that buildFeedback draws round the start. With u = 1, ends 2.0 apart close and ends 2.5
    // apart stay open. Fewer than three nodes never close.
    const bool close = m_nodes.size() >= 3 && 2.25 * u > distance(m_nodes.front(), m_nodes.back());
    const PWPosition origin = m_context->getSpreadLocation().position;
    // The nodes become relative to the spread, as the graphic is placed at (0, 0) below. With the
    // spread at (100, 0), a node at (130, 20) is stored as (30, 20).
    for (PWPosition& node : m_nodes)
        node = node - origin;
    rebuildCurve();
    m_curve.setClosed(close);
    if (close != m_curve.endPointsCoincident()) {
        m_curve.setEndPointsCoincident(close);
        if (close && !m_curve.curves().empty()) {
            // Closing moves the end of the last piece exactly onto the start of the first, so the
            // small gap the tolerance allowed disappears. The piece has to be updated before the
            // contour is.
            m_curve.curves().back().get()->lastPoint() = m_curve.curves().front().get()->firstPoint();
            m_curve.curves().back().get()->update();
        }
    }
    m_curve.update();

    GraphicStyle style;
    style.setStrokeWidth(kPointMillimetres);
    style.setHasFill(false);
    const bool locked = (m_context->getModifierFlags() & kModCapsLock) != 0;
    // Caps lock keeps this tool current for another curve; otherwise the pointer tool follows.
    const long toolAfter = locked ? m_context->getToolId() : kPointerToolId;
    // The lambda holds style by reference, so it has to run before this method returns.
    sendCommand([this, &style, toolAfter] {
        return std::make_unique<SelectionCMD_AppendGraphics>(
            createAppendNewGraphicCMD(std::make_unique<GenericShape>(m_curve, /*constrained=*/false), style,
                                      PWLocation(PWPosition(0.0, 0.0), PWOrientation(0.0)), false),
            static_cast<int>(toolAfter));
    });
}

// Checks the cases that override the current state first, then looks up the transition for the
// state and event. A pair that has no transition keeps the state, and setState is still called so
// that the cursor is refreshed.
void CurveTool::updateState(int event, uint64_t)
{
    // Recorded ahead of all exits, because setState reads it to tell a modifier change from other
    // events.
    m_lastEvent = event;
    const bool pressed = (pressedMouseButtons() & 1U) != 0;
    // Handled before the context check, so that the tool can be deactivated without a context.
    if (event == kToolEventDeactivate) {
        setState(kDeactivated);
        return;
    }
    if (!m_context)
        return;
    // Drags are exempt, so a press that is dragged out of the view keeps its state until another
    // event arrives.
    if (event != kToolEventMouseDragged && !m_context->isPositionInView()) {
        setState(pressed ? kOutsideDown : kOutsideUp);
        return;
    }
    if (event == kToolEventDragEntered) {
        setState(kExternalDrag);
        return;
    }
    int next = m_state;
    switch (m_state) {
    case kIdle:
    case kDeactivated:
        if (event == kToolEventActivate || event == kToolEventSynchMouse || event == kToolEventMouseMoved ||
            event == kToolEventMouseUp || event == kToolEventFlagsChanged)
            next = kReady;
        else if (event == kToolEventMouseDown)
            next = kPressedFirst;
        break;
    case kOutsideUp:
        // Coming back into the view, m_drawing tells whether a curve was left unfinished.
        if (event == kToolEventMouseMoved)
            next = m_drawing != 0 ? kDrawing : kReady;
        break;
    case kReady:
        if (event == kToolEventMouseDown)
            next = kPressedFirst;
        break;
    case kDrawing:
        // m_nearStart comes from the last buildOverlay, so the state changes on the first move
        // after an overlay pass has found the mouse near the start.
        if (event == kToolEventMouseMoved && m_nearStart)
            next = kNearStart;
        else if (event == kToolEventMouseDown)
            next = kPressedNext;
        else if (event == kToolEventCancel)
            next = kReady;
        else if (event == kToolEventDeleteNode && m_nodes.empty())
            next = kReady;
        break;
    case kNearStart:
        if (event == kToolEventMouseMoved && !m_nearStart)
            next = kDrawing;
        else if (event == kToolEventCancel)
            next = kReady;
        else if (event == kToolEventDoubleClick)
            next = kClosing;
        break;
    case kOutsideDown:
        // A press outside must be released before a move can lead back to drawing or ready.
        if (event == kToolEventMouseUp)
            next = kOutsideUp;
        break;
    case kPressedFirst:
    case kPressedNext:
        if (event == kToolEventMouseUp)
            next = kDrawing;
        break;
    case kClosing:
        if (event == kToolEventMouseUp)
            next = kReady;
        break;
    default:
        break;
    }
    setState(next);
}

void CurveTool::setState(int state)
{
    // The external-drag state keeps the drag's cursor; a modifier change refreshes the bar.
    applyState(state, m_lastEvent == kToolEventFlagsChanged, kExternalDrag);
}

// Runs before buildFeedback, which draws the hint label made here.
void CurveTool::buildOverlay(std::vector<PWBounds>& regions)
{
    if (!m_context || m_drawing == 0)
        return;
    const double u = viewScale();
    PWBounds area = m_polyLine.bounds();
    if (m_curve.bounds().valid)
        area.unite(m_curve.bounds());
    if (area.valid) {
        // The margin exceeds the 2.25 * u ring round the start node, which reaches beyond the
        // curve's own bounds. At u = 1 each side grows by 5.25.
        const double grow = 3.25 * u + 2.0;
        regions.push_back(PWBounds(area.origin - PWPosition(grow, grow),
                                   area.origin + PWPosition(area.extents.width + grow, area.extents.height + grow)));
    }
    const PWPosition mouse = m_context->getSnappedModelPosition();
    // Uses the same node count and distance as commitCurve, so the hint appears where a double
    // click would close the curve.
    m_nearStart = m_nodes.size() >= 3 && distance(m_nodes.front(), mouse) < 2.25 * u;
    const std::string hint = m_nearStart ? "Double-click to close" : "";
    m_hintLabel = makeToolLabel(&hint, m_context->getBoundedView().getDeviceScale());
    if (m_hintLabel) {
        m_hintLabel->setLocation(PWLocation(mouse, PWOrientation(0.0)));
        // The label's bounds are relative to its location, so the mouse position is added to get
        // the area to repaint.
        const PWBounds label = m_hintLabel->getBounds();
        if (label.valid)
            regions.push_back(PWBounds(label.origin + mouse, label.origin + mouse +
                                                                 PWPosition(label.extents.width, label.extents.height)));
    }
}

// Changes the view's transform, stroke and draw mode as it goes. Each difference-mode drawing is
// followed by a return to the normal mode, so that later drawing is not inverted.
void CurveTool::buildFeedback()
{
    if (!m_context || m_drawing == 0)
        return;
    StyledView_IF& view = m_context->getBoundedView();
    const double u = viewScale();
    const double dash = u * kPointMillimetres * static_cast<double>(0.66f);
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        view.setTransform(PWLocation(m_nodes[i], PWOrientation(0.0)));
        // The disc is built round (0, 0) because the transform already places it at the node. The
        // start node's disc is half as large again as the others.
        const PWPathDef disc = discPath(i == 0 ? 1.5 * u : u, PWPosition(0.0, 0.0));
        FillAttributes fill;
        fill.primaryAlpha = static_cast<double>(0.8f);
        fill.secondaryAlpha = 1.0;
        view.setFillAttributes(fill);
        view.setFillColour(stock(kMarkerFill));
        view.setAntialias(true);
        view.setDrawMode(kNormalDrawMode);
        view.portray(PWRegionDef(disc), false);
        view.setStrokeColour(stock(kMarkerStroke));
        view.setStrokeAttributes(hairlineStroke(1.0, 0.0));
        view.portray(static_cast<const PWPath_IF&>(disc), 0);
    }
    if (!m_nodes.empty()) {
        view.setTransform(PWLocation(m_nodes.front(), PWOrientation(0.0)));
        // No stroke colour is set here: the ring uses the one left by the node loop.
        view.setStrokeAttributes(hairlineStroke(1.0, dash));
        view.setAntialias(true);
        view.setDrawMode(kDifferenceDrawMode);
        view.portray(static_cast<const PWPath_IF&>(discPath(2.25 * u, PWPosition(0.0, 0.0))), 0);
        view.setDrawMode(kNormalDrawMode);
    }
    if (!m_curve.curves().empty()) {
        view.setTransform(PWLocation(PWPosition(0.0, 0.0), PWOrientation(0.0)));
        view.setStrokeColour(stock(kMarkerStroke));
        const PWBounds bounds = m_curve.bounds();
        // A straight horizontal or vertical curve has bounds without width or height and gets no
        // frame.
        if (bounds.valid && bounds.extents.width > 0.0 && bounds.extents.height > 0.0) {
            view.setStrokeAttributes(hairlineStroke(0.5, static_cast<double>(static_cast<float>(dash))));
            view.setAntialias(false);
            view.setDrawMode(kDifferenceDrawMode);
            PWPolyLineDef frame(bounds);
            frame.update();
            view.portray(static_cast<const PWPolyLine_IF&>(frame), 0);
            view.setDrawMode(kNormalDrawMode);
        }
        view.setStrokeAttributes(hairlineStroke(1.0, 0.0));
        view.setAntialias(true);
        view.setDrawMode(kDifferenceDrawMode);
        view.portray(static_cast<const PWContour_IF&>(m_curve), 0);
        view.setDrawMode(kNormalDrawMode);
    }
    if (m_hintLabel)
        m_hintLabel->portray(view, PWLocation(), m_context->getPortrayContext(), /*cull=*/false);
}

// Gives text only for the idle, outside and external-drag states; inside the view, keyActionList
// supplies the help instead.
std::string CurveTool::mouseActionText() const
{
    if (!m_context)
        return {};
    switch (m_state) {
    case kExternalDrag:
        return kExternalDragActionText;
    case kIdle:
    case kDeactivated:
    case kOutsideUp:
    case kOutsideDown:
        return m_drawing != 0 ? "click on document to set next node" : "click on document to set start node";
    default:
        return {};
    }
}

std::vector<PWToolUserAction> CurveTool::keyActionList() const
{
    const uint64_t flags = m_context ? m_context->getModifierFlags() : 0;
    // The actions show as disabled only while Command and Option are held together; either one
    // alone leaves them enabled.
    const bool enabled = (flags & (kModCommand | kModOption)) != (kModCommand | kModOption);
    const bool fn = (flags & kModFunction) != 0;
    switch (m_state) {
    case kReady:
        return {PWToolUserAction::clickWithMsg("set start node", /*active=*/false, enabled),
                PWToolUserAction::fnWithMsg("ignore snap", fn, enabled)};
    case kDrawing:
        return {PWToolUserAction::clickWithMsg("add node", /*active=*/false, enabled),
                PWToolUserAction::doubleClickWithMsg("add final node", /*active=*/false, enabled),
                PWToolUserAction::fnWithMsg("ignore snap", fn, enabled),
                PWToolUserAction::escWithMsg("remove all nodes", /*active=*/false, enabled),
                PWToolUserAction::backspaceWithMsg("remove previous node", /*active=*/false, enabled)};
    case kNearStart:
        return {PWToolUserAction::clickWithMsg("add node", /*active=*/false, enabled),
                PWToolUserAction::doubleClickWithMsg("add final node and close shape", /*active=*/false, enabled),
                PWToolUserAction::fnWithMsg("ignore snap", fn, enabled),
                PWToolUserAction::escWithMsg("remove all nodes", /*active=*/false, enabled)};
    default:
        return {};
    }
}

} // namespace Q7_NS

/*
 * Collects pointer positions during a drag and turns them into a freehand shape on release.
 * mouseDown starts the samples, mouseDragged adds to them, and mouseUp passes two or more to
 * createLine, which has them thinned and appends the graphic. m_drawing decides whether samples
 * are gathered and drawn, while the separate m_state, moved by updateState, selects the cursor and
 * the prompts. Samples are held in model coordinates, and m_samples is updated after a change so
 * that its bounds fit its points.
 */
#include "core_engine/tools/q7_scribble_tool.h"

#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/shapes/q7_shape_builders.h"

#include <cmath>
#include <iterator>
#include <vector>

namespace Q7_NS {

ScribbleTool::ScribbleTool() = default;

ScribbleTool::~ScribbleTool() = default;

uint16_t ScribbleTool::cursorOf(int state) const
{
    switch (state) {
    case kReady:
        return MCID_CROSS_HAND;
    case kStarted:
    case kDrawing:
        return MCID_CROSSHAIR;
    case kExternalDrag:
        return MCID_DRAG_COPY_CURSOR;
    default:
        return MCID_ARROW;
    }
}

void ScribbleTool::clearSamples()
{
    m_samples.clear();
    m_samples.update();
}

void ScribbleTool::activate(DocPresentationContext& context)
{
    ToolBase::activate(context);
    context.getSelectionManager().clearSelection(/*notify=*/true);
    m_drawing = false;
    // updateState asks whether the pointer is in view, so it has to wait until a mouse position is
    // known.
    if (context.isMouseKnown())
        updateState(kToolEventActivate, context.getModifierFlags());
}

void ScribbleTool::mouseMoved(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    updateState(kToolEventMouseMoved, flags);
    m_context->requestRedraw(RA_ToolOverlay);
}

void ScribbleTool::mouseDown(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    m_buttonDown = true;
    // A further press during a stroke keeps the samples gathered so far.
    if (!m_drawing) {
        clearSamples();
        m_samples.appendPoint(m_context->getModelPosition());
        m_samples.update();
        m_drawing = true;
    }
    updateState(kToolEventMouseDown, flags);
    m_context->requestRedraw(RA_ToolOverlay);
}

void ScribbleTool::mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags)
{
    ToolBase::mouseDragged(position, movement, flags);
    if (!m_context)
        return;
    if (m_drawing && m_samples.pointCount() > 0) {
        const PWPosition p = m_context->getModelPosition();
        // The distance counts from the last sample kept, so slow movements add up until they pass
        // the limit. The limit follows the view scale: at 0.5 a new sample must be more than 1.0
        // model units away.
        if (distance(p, m_samples.lastPoint()) > 2.0 * toolViewScale(*m_context)) {
            m_samples.appendPoint(p);
            m_samples.update();
        }
    }
    updateState(kToolEventMouseDragged, flags);
    m_context->requestRedraw(RA_ToolOverlay);
}

void ScribbleTool::mouseUp(const PWPosition&, uint64_t flags, int)
{
    m_buttonDown = false;
    if (!m_context)
        return;
    if (m_drawing) {
        m_drawing = false;
        // A click without enough movement leaves a single sample, which cannot form a line and is
        // dropped.
        if (m_samples.pointCount() >= 2) {
            createLine();
        } else {
            clearSamples();
            m_context->requestRedraw(RA_ToolOverlay);
        }
    }
    // Tested again because createLine may hand over to another tool before it returns.
    if (m_context)
        updateState(kToolEventMouseUp, flags);
}

void ScribbleTool::cancelOperation()
{
    if (!m_context)
        return;
    // The button may still be down here; with the flag cleared, further drags add no samples and
    // the release creates no line.
    m_drawing = false;
    clearSamples();
    updateState(kToolEventCancel, m_context->getModifierFlags());
    m_context->requestRedraw(RA_ToolOverlay);
}

void ScribbleTool::flagsChanged(uint64_t)
{
    if (m_context)
        updateState(kToolEventFlagsChanged, m_context->getModifierFlags());
}

// Builds the contour of a stroke from its raw samples. It is closed when there are at least four
// samples and the two ends lie nearer than closeDistance; fewer than two samples give an empty
// contour.
PWContourDef ScribbleTool::scribbleContour(const PWPolyLineDef& samples, double closeDistance)
{
    const std::vector<PWPosition> points(samples.points().begin(), samples.points().end());
    PWContourDef contour;
    if (points.size() < 2)
        return contour;
    const bool closed = points.size() >= 4 && distance(points.front(), points.back()) < closeDistance;
    PWPolyLineDef thinned;
    thinned.appendPoint(points.front());
    // An inner sample stays where the path turns by more than kThinningAngle; on a straight run
    // the angle is 0 and the sample goes. Both neighbours come from the raw list, so dropping one
    // sample does not alter the test for the next. The ends are added outside the loop and
    // therefore survive.
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
        if (angleBetweenVectors(points[i] - points[i - 1], points[i + 1] - points[i]) > kThinningAngle)
            thinned.appendPoint(points[i]);
    thinned.appendPoint(points.back());
    thinned.update();
    contour.appendCurve(thinned, /*join=*/false);
    contour.update();
    contour.setClosed(closed);
    // The ends of a closed stroke may still lie up to closeDistance apart, so the last point is
    // moved onto the first. The update below must follow this change.
    if (closed != contour.endPointsCoincident()) {
        contour.setEndPointsCoincident(closed);
        if (closed)
            contour.curves().back().lastPoint() = contour.curves().front().firstPoint();
    }
    contour.update();
    return contour;
}

void ScribbleTool::createLine()
{
    const double s = toolViewScale(*m_context);
    PWPolyLineDef samples;
    const PWPosition origin = m_context->getSpreadLocation().position;
    // Makes the samples relative to the spread: with the spread at (100, 0), the sample (130, 40)
    // becomes (30, 40).
    for (const PWPosition& p : m_samples.points())
        samples.appendPoint(p - origin);
    samples.update();
    // The factor comes to 2.25, as in closeHintHolds and in the radius of the ring that
    // buildFeedback draws, so a change has to be made in all three places. At a view scale of 2
    // the closing distance is 4.5.
    const PWContourDef contour = scribbleContour(samples, 1.5 * 1.5 * s);
    auto shape = std::make_unique<GenericShape>(static_cast<const PWContour_IF&>(contour), /*constrained=*/false);
    shape->update();
    appendDrawnGraphic(*m_context, std::move(shape), drawnLineStyle(), PWLocation(), /*textShape=*/false,
                       toolAfterDrawing(*m_context, kPointerToolId));
}

bool ScribbleTool::closeHintHolds() const
{
    return m_context && m_samples.pointCount() >= 3 &&
           distance(m_samples.firstPoint(), m_context->getSnappedModelPosition()) < 2.25 * toolViewScale(*m_context);
}

void ScribbleTool::buildOverlay(std::vector<PWBounds>& regions)
{
    if (!m_context || !m_drawing || m_samples.pointCount() == 0)
        return;
    const double s = toolViewScale(*m_context);
    if (m_samples.pointCount() == 1) {
        // Covers the ring round the start point: its radius plus half the width of its stroke.
        const double half = 2.25 * s + s / 2.0;
        const PWPosition p = m_samples.firstPoint();
        addRepairBounds(regions, PWBounds(p - PWPosition(half, half), p + PWPosition(half, half)));
    } else {
        const PWBounds bounds = grownBounds(m_samples.bounds(), 2.25 * s + s);
        if (bounds.valid && bounds.kind == PWBounds::Area)
            addRepairBounds(regions, bounds);
    }
    if (closeHintHolds()) {
        // Made anew on each pass so that it stays at the pointer. The other branch must drop it,
        // since buildFeedback draws the hint whenever one is held and the stroke has two samples.
        m_hint = makeReadoutAtPointer(*m_context, {"Release mouse to close"});
        addRepairBounds(regions, placedBounds(*m_hint));
    } else {
        m_hint.reset();
    }
}

void ScribbleTool::buildFeedback()
{
    if (!m_context || !m_drawing || m_samples.pointCount() == 0)
        return;
    BoundedView& view = m_context->getBoundedView();
    const double s = toolViewScale(*m_context);
    const PWPosition start = m_samples.firstPoint();
    view.setTransform(PWLocation());
    drawNodeMarker(view, start, 1.5 * s);
    // Set again so that the ring does not depend on the transform drawNodeMarker leaves behind;
    // the samples need no placement, being in model coordinates.
    view.setTransform(PWLocation());
    strokeFeedback(view, static_cast<const PWContour_IF&>(buildEllipseContour(2.25 * s, 20, start)), /*antialias=*/true, 1.0,
                   feedbackDash(s));
    if (m_samples.pointCount() >= 2) {
        strokeFeedback(view, static_cast<const PWCurve_IF&>(m_samples), /*antialias=*/true, 1.0, 0.0);
        if (m_hint)
            portrayReadout(*m_context, *m_hint);
    }
}

std::string ScribbleTool::mouseActionText() const
{
    if (!m_context || m_state == kReady || m_state == kStarted)
        return {};
    if (m_state == kDrawing)
        return "release mouse to create line";
    if (m_state == kExternalDrag)
        return kExternalDragActionText;
    return "drag on document to draw line";
}

std::vector<PWToolUserAction> ScribbleTool::keyActionList() const
{
    std::vector<PWToolUserAction> actions;
    if (!m_context)
        return actions;
    const uint64_t flags = m_context->getModifierFlags();
    if (m_state == kReady)
        actions.push_back(PWToolUserAction::clickDragWithMsg(
            "draw line", /*active=*/false, !((flags & kModOption) != 0 && (flags & kModCommand) != 0)));
    else if (m_state == kStarted)
        actions.push_back(PWToolUserAction::clickDragWithMsg("draw line", /*active=*/false, /*enabled=*/true));
    else if (m_state == kDrawing)
        actions.push_back(PWToolUserAction::escWithMsg("remove line", /*active=*/false, /*enabled=*/true));
    return actions;
}

void ScribbleTool::updateState(int event, uint64_t)
{
    m_lastEvent = event;
    int next = m_state;
    // Deactivation is handled first because it must also work without a context.
    if (event == kToolEventDeactivate) {
        next = kDeactivated;
    } else if (!m_context) {
        return;
    } else if (!m_context->isPositionInView()) {
        // A stroke keeps its state when the pointer leaves the view, so it can go on when the
        // pointer returns; other states become an outside state chosen by the button. Because this
        // test precedes the switch, the rules there apply just to a pointer in view.
        if (m_state != kDrawing)
            next = m_buttonDown ? kOutsideDown : kOutsideUp;
    } else if (event == kToolEventDragEntered) {
        next = kExternalDrag;
    } else {
        switch (m_state) {
        case kNew:
        case kDeactivated:
            // mouseDown sets m_buttonDown before it calls updateState, so a press that arrives as
            // the first event leads straight to kStarted instead of kReady.
            if (event == kToolEventContextNotification || event == kToolEventActivate || event == kToolEventSynchMouse ||
                event == kToolEventFlagsChanged || event == kToolEventMouseMoved || event == kToolEventMouseDown ||
                event == kToolEventMouseUp)
                next = m_buttonDown ? kStarted : kReady;
            break;
        case kOutsideUp:
            if (event == kToolEventMouseMoved)
                next = kReady;
            break;
        case kReady:
            if (event == kToolEventMouseDown)
                next = kStarted;
            break;
        case kStarted:
            if (event == kToolEventMouseDragged)
                next = kDrawing;
            else if (event == kToolEventMouseUp)
                next = kReady;
            break;
        case kDrawing:
            if (event == kToolEventMouseUp || event == kToolEventCancel)
                next = kReady;
            break;
        default:
            break;
        }
    }
    applyState(next, m_lastEvent == kToolEventFlagsChanged, kExternalDrag);
}

} // namespace Q7_NS

/*
 * Draws a straight line from two clicks. m_phase tells whether a start node is placed: the first
 * press sets both ends of m_line, aimEndNode then moves the end with the pointer, and the second
 * press appends the shape. m_state runs beside it for the cursor and the hints, and it reads
 * m_phase when the pointer comes back into view or the end click is released. buildOverlay makes
 * the readout that buildFeedback portrays.
 */
#include "core_engine/tools/q7_line_seg_tool.h"

#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/shapes/q7_shape.h"

#include <cmath>

namespace Q7_NS {

namespace {

/// Two clicks closer than this make no line: the second was a double click's, not an end node.
constexpr double kShortestLine = 1e-6;

// The vector from the start to the end: a line from (2, 3) to (5, 7) gives (3, 4), of length 5.
// mouseDown tests its length, and the readout and the angle indicator take their values from it.
PWPosition distinctEndOf(const PWLineSegDef& line) { return line.endPoint() - line.startPoint(); }

} // namespace

LineSegTool::LineSegTool() = default;

LineSegTool::~LineSegTool() = default;

uint16_t LineSegTool::cursorOf(int state) const
{
    switch (state) {
    case kNoStartNode:
    case kStartNodePlaced:
        return MCID_CROSS_HAND;
    case kPressedForStart:
    case kPressedForEnd:
        return MCID_CROSSHAIR;
    case kExternalDrag:
        return MCID_DRAG_COPY_CURSOR;
    default:
        return MCID_ARROW;
    }
}

void LineSegTool::copyModifiers(uint64_t flags)
{
    m_shiftHeld = (flags & kModShift) != 0;
    m_optionHeld = (flags & kModOption) != 0;
}

void LineSegTool::activate(DocPresentationContext& context)
{
    ToolBase::activate(context);
    context.getSelectionManager().clearSelection(/*notify=*/true);
    // Drops a start node left from an earlier use, so that the next press places a new one.
    m_phase = 0;
    if (context.isMouseKnown())
        updateState(kToolEventActivate, context.getModifierFlags());
}

// Moves only the end of m_line, and only while a start node is placed, so callers need not test
// the phase. The modifiers must be copied first, since shift is read from m_shiftHeld.
void LineSegTool::aimEndNode()
{
    if (m_phase != 1 || !m_context)
        return;
    PWPosition end = m_context->getSnappedModelPosition();
    // The constraint works on the snapped position, so with shift held the angle wins over the
    // snap.
    if (m_shiftHeld)
        end = constrainToFiveDegrees(m_line.startPoint(), end);
    m_line.endPoint() = end;
    m_line.update();
}

PWLineSegDef LineSegTool::drawnLine() const
{
    PWLineSegDef drawn(m_line);
    // Mirrors the end about the start node: start (10, 10) and end (13, 14) give a drawn start of
    // (7, 6), twice the length. m_line itself stays as it was, so releasing option brings the
    // plain line back.
    if (m_optionHeld)
        drawn.startPoint() = 2.0 * m_line.startPoint() - m_line.endPoint();
    drawn.update();
    return drawn;
}

void LineSegTool::mouseDown(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    copyModifiers(flags);
    m_buttonDown = true;
    if (m_phase == 0) {
        const PWPosition start = m_context->getSnappedModelPosition();
        // Both ends begin on the same point; the line gets its length from later calls of
        // aimEndNode.
        m_line = PWLineSegDef(start, start);
        m_line.update();
        m_phase = 1;
        m_context->requestRedraw(RA_ToolOverlay);
    } else {
        // The end node goes where the button went down, even without a move before it.
        aimEndNode();
        // The second click of a double click lands on the start node: a line of no length
        // would be invisible and unselectable, so the start node waits for a real end.
        if (distinctEndOf(drawnLine()).length() >= kShortestLine) {
            // createLine reads m_line and the modifiers as they stand now. Only a line that was
            // made ends the phase; after a too short one it stays 1, and the next press tries
            // again.
            createLine();
            m_phase = 0;
        }
    }
    // Runs after the phase is settled, though the press moves on from the state before it:
    // kStartNodePlaced becomes kPressedForEnd whether or not a line was made.
    updateState(kToolEventMouseDown, flags);
}

void LineSegTool::mouseUp(const PWPosition&, uint64_t flags, int)
{
    // Cleared even without a context, or a later event outside the view would pick kOutsideDown
    // with no button held.
    m_buttonDown = false;
    if (m_context)
        updateState(kToolEventMouseUp, flags);
}

void LineSegTool::mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags)
{
    ToolBase::mouseDragged(position, movement, flags);
    if (!m_context)
        return;
    copyModifiers(flags);
    updateState(kToolEventMouseDragged, flags);
    m_context->requestRedraw(RA_ToolOverlay);
}

void LineSegTool::mouseMoved(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    copyModifiers(flags);
    aimEndNode();
    updateState(kToolEventMouseMoved, flags);
    m_context->requestRedraw(RA_ToolOverlay);
}

void LineSegTool::cancelOperation()
{
    // The start node goes even when there is no context; only the state and the redraw need one.
    m_phase = 0;
    if (!m_context)
        return;
    updateState(kToolEventCancel, m_context->getModifierFlags());
    m_context->requestRedraw(RA_ToolOverlay);
}

void LineSegTool::flagsChanged(uint64_t flags)
{
    copyModifiers(flags);
    if (!m_context)
        return;
    // Pressing or releasing shift turns the end node at once, with the pointer at rest.
    aimEndNode();
    updateState(kToolEventFlagsChanged, m_context->getModifierFlags());
    m_context->requestRedraw(RA_ToolOverlay);
}

void LineSegTool::followView()
{
    aimEndNode();
}

void LineSegTool::createLine()
{
    // With option the mirrored line is made, the same one that the feedback showed.
    PWLineSegDef line = m_optionHeld ? drawnLine() : m_line;
    const PWPosition origin = m_context->getSpreadLocation().position;
    // The shape is appended with a default location, so its path must carry the place on the
    // spread: with the spread at (100, 50), a start of (120, 80) becomes (20, 30).
    line.startPoint() -= origin;
    line.endPoint() -= origin;
    line.update();
    // From here m_line is relative to the spread. mouseDown then sets the phase to 0, which stops
    // the feedback from using it, and the next start node replaces it.
    m_line = line;
    PWPathDef path;
    path.appendContour(static_cast<const PWCurve_IF&>(line), /*update=*/true);
    auto shape = std::make_unique<GenericShape>(path, /*constrained=*/false);
    shape->update();
    appendDrawnGraphic(*m_context, std::move(shape), drawnLineStyle(), PWLocation(), /*textShape=*/false,
                       toolAfterDrawing(*m_context, kPointerToolId));
}

// Adds the regions that the feedback covers and keeps the readout for buildFeedback. Without a
// placed start node it adds nothing.
void LineSegTool::buildOverlay(std::vector<PWBounds>& regions)
{
    if (!m_context || m_phase != 1)
        return;
    const double s = toolViewScale(*m_context);
    const PWLineSegDef drawn = drawnLine();
    regions.push_back(grownBounds(drawn.bounds(), 2.5 * s));
    const PWPosition start = m_line.startPoint();
    // Reaches as far from the start node as the 7.0 handed to the angle indicator, on the same
    // scale.
    regions.push_back(PWBounds(start - PWPosition(7.0 * s, 7.0 * s), start + PWPosition(7.0 * s, 7.0 * s)));
    const PWPosition d = distinctEndOf(m_line);
    const int units = currentWorkingUnits();
    std::vector<std::string> lines;
    if (m_shiftHeld)
        lines.emplace_back("Constrain to 5°");
    lines.push_back(formatLinearReadout('W', std::fabs(d.x), units));
    lines.push_back(formatLinearReadout('H', std::fabs(d.y), units));
    lines.push_back(formatLinearReadout('L', d.length(), units));
    lines.push_back(formatAngleReadout(directionDegrees(d)));
    m_readout = makeReadoutAtPointer(*m_context, lines);
    regions.push_back(placedBounds(*m_readout));
}

void LineSegTool::buildFeedback()
{
    if (!m_context || m_phase != 1)
        return;
    BoundedView& view = m_context->getBoundedView();
    const double s = toolViewScale(*m_context);
    const PWLineSegDef drawn = drawnLine();
    view.setTransform(PWLocation());
    if (drawn.bounds().valid && drawn.bounds().kind == PWBounds::Area)
        strokeFeedback(view, PWPathDef(drawn.bounds()), /*antialias=*/false, 0.5, feedbackDash(s));
    portrayAngleIndicator(view, m_line.startPoint(), directionDegrees(distinctEndOf(drawn)), s, 4.0, 7.0);
    drawNodeMarker(view, m_line.startPoint(), 1.5 * s);
    // The line is given in model coordinates, so the transform is set again after the marker
    // helpers.
    view.setTransform(PWLocation());
    strokeFeedback(view, drawn, /*antialias=*/true, 1.0, 0.0);
    // Marks the middle of the line as it will be made; with option that is the start node, as (7,
    // 6) and (13, 14) meet at (10, 10).
    portrayHandleMarker(view, (drawn.startPoint() + drawn.endPoint()) / 2.0, s, 2.5, 1.5);
    if (m_readout)
        portrayReadout(*m_context, *m_readout);
}

std::string LineSegTool::mouseActionText() const
{
    if (!m_context)
        return {};
    switch (m_state) {
    case kNoStartNode:
    case kStartNodePlaced:
    case kPressedForStart:
    case kPressedForEnd:
        return {};
    case kExternalDrag:
        return kExternalDragActionText;
    default:
        return m_phase == 1 ? "click on document to set end node" : "click on document to set start node";
    }
}

std::vector<PWToolUserAction> LineSegTool::keyActionList() const
{
    std::vector<PWToolUserAction> actions;
    if (!m_context)
        return actions;
    const uint64_t flags = m_context->getModifierFlags();
    const bool enabled = !((flags & kModOption) != 0 && (flags & kModCommand) != 0);
    const bool fn = (flags & kModFunction) != 0;
    if (m_state == kNoStartNode) {
        actions.push_back(PWToolUserAction::clickWithMsg("set start node", /*active=*/false, enabled));
        actions.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, enabled));
    } else if (m_state == kStartNodePlaced) {
        actions.push_back(PWToolUserAction::clickWithMsg("set end node", /*active=*/false, enabled));
        actions.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, enabled));
        actions.push_back(PWToolUserAction::shiftWithMsg("constrain to 5°", m_shiftHeld, enabled));
        actions.push_back(PWToolUserAction::altWithMsg("create about center", m_optionHeld, enabled));
        actions.push_back(PWToolUserAction::escWithMsg("remove start node", /*active=*/false, enabled));
    }
    return actions;
}

// The tests run in order of rank: deactivation works without a context, then a pointer outside the
// view overrides the state, then an external drag. Only after these does the present state decide,
// and an event it does not list leaves it unchanged.
void LineSegTool::updateState(int event, uint64_t flags)
{
    copyModifiers(flags);
    m_lastEvent = event;
    int next = m_state;
    if (event == kToolEventDeactivate) {
        next = kDeactivated;
    } else if (!m_context) {
        // Without a context there is no view to ask for the pointer, so the state stays.
        return;
    } else if (event != kToolEventMouseDragged && !m_context->isPositionInView()) {
        // Drag events are exempt, so a drag that leaves the view does not lose its pressed state.
        next = m_buttonDown ? kOutsideDown : kOutsideUp;
    } else if (event == kToolEventDragEntered) {
        next = kExternalDrag;
    } else {
        switch (m_state) {
        case kNew:
        case kDeactivated:
            if (event == kToolEventMouseDown)
                next = kPressedForStart;
            else if (event == kToolEventContextNotification || event == kToolEventActivate || event == kToolEventSynchMouse ||
                     event == kToolEventFlagsChanged || event == kToolEventMouseMoved || event == kToolEventMouseUp)
                next = kNoStartNode;
            break;
        case kOutsideUp:
            if (event == kToolEventMouseMoved)
                next = m_phase == 1 ? kStartNodePlaced : kNoStartNode;
            break;
        case kNoStartNode:
            if (event == kToolEventMouseDown)
                next = kPressedForStart;
            break;
        case kStartNodePlaced:
            if (event == kToolEventMouseDown)
                next = kPressedForEnd;
            else if (event == kToolEventCancel)
                next = kNoStartNode;
            break;
        // A release back inside the view goes through kOutsideUp first; the next move then picks
        // the state by the phase.
        case kOutsideDown:
            if (event == kToolEventMouseUp)
                next = kOutsideUp;
            break;
        case kPressedForStart:
            if (event == kToolEventMouseUp)
                next = kStartNodePlaced;
            break;
        case kPressedForEnd:
            // Phase 1 here means that the press made no line because it was too short, so the tool
            // still waits for an end node.
            if (event == kToolEventMouseUp)
                next = m_phase == 1 ? kStartNodePlaced : kNoStartNode;
            break;
        default:
            break;
        }
    }
    applyState(next, m_lastEvent == kToolEventFlagsChanged, kExternalDrag);
}

} // namespace Q7_NS

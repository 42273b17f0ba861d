/*
 * Turns clicks, keys and modifiers into a chain of line and curve segments and appends the result
 * as one graphic. Handlers that alter the line change the contour builder and its preview segment
 * first, then pass an event to the state machine, which reads the builder and flags as they now
 * stand. The builder holds the geometry, while m_building tells whether a line is being drawn, so
 * finished segments can stay in the builder with m_building false. The overlay pass makes the
 * readout that the feedback pass paints, so it has to run first.
 */
#include "core_engine/tools/q7_multi_line_tool.h"

#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/shapes/q7_shape_builders.h"
#include "core_engine/tools/q7_multi_line_segments.h"

#include <cmath>

namespace Q7_NS {

namespace {

// Indexed by m_kind, so the order must follow MultiLineSegmentKind: key '3' sets kind 2, which
// reads "Balanced Curve". A further kind needs a name here and a wider key range in keyTyped.
const char* const kKindNames[] = {"Straight Line", "90° Fillet", "Balanced Curve", "Smoothed Balanced Curve",
                                  "Straight Curve", "Wavy Line", "Ski Slope Curve"};
// Indexed by m_orientation in the order of MultiLineOrientation, so the initial 0 shows as T.
const char* const kOrientationLetters[] = {"T", "N", "H", "V"};

// These two kinds show no orientation letter, and they alone get the shift constraint, the angle
// indicator and the length and angle lines of the readout.
bool isStraightKind(int kind) { return kind == kStraightLineSegment || kind == kStraightCurveSegment; }

} // namespace

MultiLineTool::MultiLineTool() = default;

MultiLineTool::~MultiLineTool() = default;

// kNearStart shares its cursor with kPlacing, so the hint text and the key rows have to tell the
// user that a double click would close the shape. States not named here, such as kNew and the two
// outside ones, get the plain arrow.
uint16_t MultiLineTool::cursorOf(int state) const
{
    switch (state) {
    case kNoLine:
    case kPlacing:
    case kNearStart:
        return MCID_CROSS_HAND;
    case kPressedForStart:
    case kPressedForNode:
    case kClosedByDoubleClick:
        return MCID_CROSSHAIR;
    case kExternalDrag:
        return MCID_DRAG_COPY_CURSOR;
    default:
        return MCID_ARROW;
    }
}

// Starts with no selection and no line, but keeps the segment kind and orientation chosen earlier.
void MultiLineTool::activate(DocPresentationContext& context)
{
    ToolBase::activate(context);
    context.getSelectionManager().clearSelection(/*notify=*/true);
    m_building = false;
    m_builder.clear();
    notifyContextChange();
    // updateState tests whether the pointer is in the view. With no known pointer that test has
    // nothing to go by, so the state waits for a later event.
    if (context.isMouseKnown())
        updateState(kToolEventActivate, context.getModifierFlags());
}

// Drops the line without sending an event, so m_state stays as it was, and so do the kind and
// orientation.
void MultiLineTool::reset()
{
    m_building = false;
    m_builder.clear();
    notifyContextChange();
}

void MultiLineTool::updatePreview()
{
    if (!m_context || !m_builder.isStarted())
        return;
    // The shift constraint turns about the preview's start, which is the last node.
    PWPosition end = m_context->getSnappedModelPosition();
    // The previous segment is handed on as a pointer that can be written through: a smoothed
    // segment turns its last handle, so rebuilding the preview can reshape the segment before it.
    // Without a previous segment the line has just its start node, and the preview leaves from
    // there.
    PWCurve_IF* pending = m_builder.pendingSegment();
    const PWPosition last = pending ? pending->lastPoint() : m_builder.startPosition();
    if (m_shiftHeld && isStraightKind(m_kind))
        end = constrainToFiveDegrees(last, end);
    m_builder.setCurrentSegment(buildMultiLineSegment(m_kind, m_orientation, pending, m_builder.startPosition(), end));
}

void MultiLineTool::mouseMoved(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    // Kept in a member because updatePreview and buildOverlay need it and are not given the flags.
    m_shiftHeld = (flags & kModShift) != 0;
    if (m_building)
        updatePreview();
    updateState(kToolEventMouseMoved, flags);
    m_context->requestRedraw(RA_ToolOverlay);
}

// A double click comes as two presses. The first, with clicks at 1, fixes the segment up to the
// pointer like a normal click; the second adds no node and ends the line.
void MultiLineTool::mouseDown(const PWPosition&, uint64_t flags, int clicks)
{
    if (!m_context)
        return;
    m_shiftHeld = (flags & kModShift) != 0;
    // Set before updateState, which reads it to choose between kOutsideDown and kOutsideUp.
    m_buttonDown = true;
    int event = kToolEventMouseDown;
    if (clicks >= 2) {
        if (m_builder.isStarted()) {
            m_building = false;
            // The press before this one started a new preview at the last node. Dropping it keeps
            // that leftover segment out of the finished contour.
            m_builder.setCurrentSegment(nullptr);
            finishLine();
        }
        event = kToolEventDoubleClick;
    } else {
        if (m_building) {
            // The node goes where the button went down, even without a move before it.
            updatePreview();
            const PWCurve_IF* preview = m_builder.currentSegment();
            // A click on the last node again would fix a segment of no length.
            if (preview && distance(preview->firstPoint(), preview->lastPoint()) >= kShortestSegment) {
                m_builder.commitSegment();
                // Starts the next preview at the node just fixed. It has no length until the
                // pointer moves, so another press at the same spot fixes nothing.
                updatePreview();
            }
        } else {
            // A finished line may still have its segments in the builder, so they go before the
            // new start node is set.
            m_builder.clear();
            notifyContextChange();
            m_building = true;
            m_builder.begin(m_context->getSnappedModelPosition());
            updatePreview();
        }
        m_context->requestRedraw(RA_ToolOverlay);
    }
    updateState(event, flags);
}

// This override leaves the preview alone, and no case in updateState reacts to a drag, so dragging
// with the button down neither adds nor moves a node.
void MultiLineTool::mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags)
{
    ToolBase::mouseDragged(position, movement, flags);
    if (!m_context)
        return;
    m_shiftHeld = (flags & kModShift) != 0;
    updateState(kToolEventMouseDragged, flags);
}

void MultiLineTool::mouseUp(const PWPosition&, uint64_t flags, int)
{
    // Cleared even without a context, and before updateState, so that a release outside the view
    // ends in kOutsideUp.
    m_buttonDown = false;
    if (!m_context)
        return;
    m_shiftHeld = (flags & kModShift) != 0;
    updateState(kToolEventMouseUp, flags);
}

void MultiLineTool::flagsChanged(uint64_t flags)
{
    if (!m_context)
        return;
    m_shiftHeld = (flags & kModShift) != 0;
    // Shift can change while the pointer rests, so the preview is rebuilt without waiting for a
    // move.
    if (m_building)
        updatePreview();
    updateState(kToolEventFlagsChanged, m_context->getModifierFlags());
    m_context->requestRedraw(RA_ToolOverlay);
}

void MultiLineTool::keyTyped(uint32_t codePoint)
{
    if (!m_context)
        return;
    // The digit minus '1' is the kind, so '1' gives 0 and '7' gives 6, which keeps m_kind within
    // kKindNames. The orientation is kept while a straight kind is chosen and applies again with
    // the next curved one. Other characters change neither, but still run the refresh below.
    if (codePoint >= '1' && codePoint <= '7')
        m_kind = static_cast<int>(codePoint - '1');
    else if (codePoint == 'T' || codePoint == 't')
        m_orientation = kTangential;
    else if (codePoint == 'N' || codePoint == 'n')
        m_orientation = kNormal;
    else if (codePoint == 'H' || codePoint == 'h')
        m_orientation = kHorizontal;
    else if (codePoint == 'V' || codePoint == 'v')
        m_orientation = kVertical;
    updatePreview();
    notifyContextChange();
    updateState(kToolEventSegmentKey, m_context->getModifierFlags());
    m_context->requestRedraw(RA_ToolOverlay);
    m_context->performRedraw();
}

void MultiLineTool::removePreviousNode()
{
    if (!m_context)
        return;
    m_builder.removeLastSegment();
    if (m_builder.isStarted())
        updatePreview();
    else
        m_building = false;
    // Sent after the removal, because kPlacing goes back to kNoLine only when the builder no
    // longer has a start node.
    updateState(kToolEventDeleteNode, m_context->getModifierFlags());
    m_context->requestRedraw(RA_ToolOverlay);
}

// If the button is still down, the pressed state stays until the release, which then leads to
// kNoLine because m_building is false.
void MultiLineTool::cancelOperation()
{
    if (!m_context)
        return;
    m_building = false;
    m_builder.clear();
    notifyContextChange();
    updateState(kToolEventCancel, m_context->getModifierFlags());
    m_context->requestRedraw(RA_ToolOverlay);
}

// When the view moves under a resting pointer, the model position beneath it changes, so the
// preview's end has to be taken again.
void MultiLineTool::followView()
{
    updatePreview();
}

// The test is strict: with a closeDistance of 2.25 a gap of 2 closes the outline, while a gap of
// exactly 2.25 leaves it open. An empty contour is returned unchanged, since it has no first or
// last curve to measure.
PWContourDef MultiLineTool::finishedContour(PWContourDef contour, double closeDistance)
{
    if (contour.curves().empty())
        return contour;
    const PWPosition start = contour.curves().front().firstPoint();
    // A contour already marked closed ends at its own start, whatever the end of its last curve.
    const PWPosition end = contour.isClosed() ? contour.startPosition() : contour.curves().back().lastPoint();
    if (closeDistance > distance(start, end)) {
        contour.setClosed(true);
        // Moves the last point onto the first instead of adding a closing segment, so the number
        // of curves stays the same.
        if (!contour.endPointsCoincident()) {
            contour.setEndPointsCoincident(true);
            contour.curves().back().lastPoint() = contour.curves().front().firstPoint();
        }
        contour.update();
    }
    return contour;
}

// Relies on mouseDown having checked m_context. A double click that fixed no segment leaves the
// contour empty, and no graphic is added.
void MultiLineTool::finishLine()
{
    PWContourDef contour = m_builder.getContour();
    if (contour.curves().empty())
        return;
    // The nodes were collected in model coordinates, so the spread's origin is taken off every
    // point, handles included. With an origin of (100, 50) a node at (130, 70) becomes (30, 20).
    // The curves are updated before the contour that is made of them.
    const PWPosition origin = m_context->getSpreadLocation().position;
    for (PWCurve_IF& curve : contour.curves()) {
        for (std::size_t i = 0; i < curve.pointCount(); ++i)
            curve.pointAt(i) -= origin;
        curve.update();
    }
    contour.update();
    // 1.5 times 1.5 gives 2.25 view units, the limit updateCloseHint uses, so the hint and the
    // actual closing agree. At a view scale of 2 both are 4.5. Change them together, along with
    // the ring in buildFeedback.
    const double r = toolViewScale(*m_context) * 1.5;
    contour = finishedContour(contour, r * 1.5);
    auto shape = std::make_unique<GenericShape>(static_cast<const PWContour_IF&>(contour), /*constrained=*/false);
    shape->update();
    appendDrawnGraphic(*m_context, std::move(shape), drawnLineStyle(), PWLocation(), /*textShape=*/false,
                       toolAfterDrawing(*m_context, kPointerToolId));
}

// Clears the hint first, so that an early return leaves no old one behind. Two segments are
// required because a single one running back to the start encloses nothing.
void MultiLineTool::updateCloseHint()
{
    m_closeHint = false;
    if (!m_context || !m_building)
        return;
    const PWContourDef contour = m_builder.getContour();
    m_closeHint = contour.curves().size() >= 2 &&
                  distance(m_builder.startPosition(), m_context->getSnappedModelPosition()) <
                      2.25 * toolViewScale(*m_context);
}

std::string MultiLineTool::hintText() const
{
    if (m_closeHint)
        return "Double-click to close";
    const std::string name = kKindNames[m_kind];
    if (isStraightKind(m_kind))
        return name;
    return name + " (" + kOrientationLetters[m_orientation] + ")";
}

void MultiLineTool::buildOverlay(std::vector<PWBounds>& regions)
{
    if (!m_context || !m_building)
        return;
    const double s = toolViewScale(*m_context);
    updateCloseHint();
    const PWContourDef contour = m_builder.getContour();
    const PWBounds bounds = contour.bounds();
    if (bounds.valid) {
        // The growth leaves room for the node markers and for the ring around the start node,
        // which lie partly outside the contour's own bounds. At a view scale of 2 it is 6.5 units.
        const PWBounds grown = grownBounds(bounds, 3.25 * s);
        if (grown.extents.width >= 1e-6 && grown.extents.height >= 1e-6)
            addRepairBounds(regions, grown);
    }
    const PWCurve_IF* preview = m_builder.currentSegment();
    if (preview && isStraightKind(m_kind)) {
        const PWPosition start = preview->firstPoint();
        // Seven units each way matches the 7.0 passed to portrayAngleIndicator in buildFeedback. A
        // larger indicator needs a larger box here, or parts of it would not be repainted.
        addRepairBounds(regions, PWBounds(start - PWPosition(7.0 * s, 7.0 * s), start + PWPosition(7.0 * s, 7.0 * s)));
    }
    const int units = currentWorkingUnits();
    std::vector<std::string> lines{hintText()};
    if (!contour.curves().empty()) {
        const PWCurve_IF& last = contour.curves().back();
        // W and H drop the sign, but the angle needs it. A segment from (2, 5) to (6, 2) gives d =
        // (4, -3), so W is 4, H is 3 and, for a straight line, L is 5.
        const PWPosition d = last.lastPoint() - last.firstPoint();
        lines.push_back(formatLinearReadout('W', std::fabs(d.x), units));
        lines.push_back(formatLinearReadout('H', std::fabs(d.y), units));
        if (preview && isStraightKind(m_kind)) {
            lines.push_back(formatLinearReadout('L', last.length(), units));
            lines.push_back(formatAngleReadout(directionDegrees(d)));
            if (m_shiftHeld)
                lines.emplace_back("Constrain to 5°");
        }
    }
    m_readout = makeReadoutAtPointer(*m_context, lines);
    addRepairBounds(regions, placedBounds(*m_readout));
}

void MultiLineTool::buildFeedback()
{
    if (!m_context || !m_building)
        return;
    BoundedView& view = m_context->getBoundedView();
    const double s = toolViewScale(*m_context);
    const PWContourDef contour = m_builder.getContour();
    view.setTransform(PWLocation());
    if (contour.bounds().valid && contour.bounds().kind == PWBounds::Area)
        strokeFeedback(view, PWPathDef(contour.bounds()), /*antialias=*/false, 0.5, feedbackDash(s));
    if (const PWCurve_IF* preview = m_builder.currentSegment(); preview && isStraightKind(m_kind))
        portrayAngleIndicator(view, preview->firstPoint(), directionDegrees(preview->lastPoint() - preview->firstPoint()),
                              s, 4.0, 7.0);
    // Falls to false only once a marker is drawn, so a curve without points cannot use up the
    // larger start marker. If no curve has points, the start node is drawn by itself below.
    bool first = true;
    for (const PWCurve_IF& curve : contour.curves()) {
        if (curve.pointCount() == 0)
            continue;
        drawNodeMarker(view, curve.firstPoint(), first ? 1.5 * s : s);
        first = false;
    }
    if (first)
        drawNodeMarker(view, m_builder.startPosition(), 1.5 * s);
    view.setTransform(PWLocation());
    // The ring shows where a double click would close the line, so it waits until a segment has
    // been fixed.
    if (!m_builder.committedContour().curves().empty() || m_builder.pendingSegment())
        strokeFeedback(view, static_cast<const PWContour_IF&>(buildEllipseContour(2.25 * s, 20, m_builder.startPosition())),
                       /*antialias=*/true, 1.0, feedbackDash(s));
    if (!contour.curves().empty())
        strokeFeedback(view, static_cast<const PWContour_IF&>(contour), /*antialias=*/true, 1.0, 0.0);
    updateCloseHint();
    if (m_readout)
        portrayReadout(*m_context, *m_readout);
}

std::string MultiLineTool::mouseActionText() const
{
    if (!m_context)
        return {};
    switch (m_state) {
    case kNew:
    case kDeactivated:
    case kOutsideUp:
    case kOutsideDown:
        return m_building ? "click on document to set next node" : "click on document to set start node";
    case kExternalDrag:
        return kExternalDragActionText;
    default:
        return {};
    }
}

std::vector<PWToolUserAction> MultiLineTool::keyActionList() const
{
    std::vector<PWToolUserAction> actions;
    if (!m_context || (m_state != kNoLine && m_state != kPlacing && m_state != kNearStart))
        return actions;
    const uint64_t flags = m_context->getModifierFlags();
    // Holding Option and Command together disables the rows; either one alone leaves them enabled.
    const bool enabled = !((flags & kModOption) != 0 && (flags & kModCommand) != 0);
    const bool fn = (flags & kModFunction) != 0;
    if (m_state == kNoLine) {
        actions.push_back(PWToolUserAction::clickWithMsg("set start node", /*active=*/false, enabled));
        actions.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, enabled));
        return actions;
    }
    actions.push_back(PWToolUserAction::clickWithMsg("add node", /*active=*/false, enabled));
    actions.push_back(PWToolUserAction::doubleClickWithMsg(
        m_state == kNearStart ? "add final node and close shape" : "add final node", /*active=*/false, enabled));
    actions.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, enabled));
    // The same condition under which updatePreview applies the constraint, so the row appears only
    // when Shift has an effect.
    if (m_builder.currentSegment() && isStraightKind(m_kind))
        actions.push_back(PWToolUserAction::shiftWithMsg("constrain to 5°", (flags & kModShift) != 0, enabled));
    actions.push_back(PWToolUserAction::escWithMsg("remove all nodes", /*active=*/false, enabled));
    actions.push_back(PWToolUserAction::backspaceWithMsg("remove previous node", /*active=*/false, enabled));
    return actions;
}

// The order of the tests matters. Deactivation works without a context, and leaving the view
// overrides the current state. Drags skip the view test, so a press begun inside keeps its state
// when the pointer is dragged out.
void MultiLineTool::updateState(int event, uint64_t)
{
    m_lastEvent = event;
    int next = m_state;
    if (event == kToolEventDeactivate) {
        next = kDeactivated;
    } else if (!m_context) {
        return;
    } else if (event != kToolEventMouseDragged && !m_context->isPositionInView()) {
        next = m_buttonDown ? kOutsideDown : kOutsideUp;
    } else if (event == kToolEventDragEntered) {
        next = kExternalDrag;
    } else {
        // Refreshed before the switch, because the moves between kPlacing and kNearStart depend on
        // it.
        if (event == kToolEventMouseMoved)
            updateCloseHint();
        switch (m_state) {
        case kNew:
        case kDeactivated:
            if (event == kToolEventContextNotification || event == kToolEventActivate || event == kToolEventSynchMouse ||
                event == kToolEventFlagsChanged || event == kToolEventMouseMoved || event == kToolEventMouseUp)
                next = kNoLine;
            else if (event == kToolEventMouseDown)
                next = kPressedForStart;
            break;
        // Leaving the view does not touch m_building, so the first move back inside resumes a line
        // already begun.
        case kOutsideUp:
            if (event == kToolEventMouseMoved)
                next = m_building ? kPlacing : kNoLine;
            break;
        case kNoLine:
            if (event == kToolEventMouseDown)
                next = kPressedForStart;
            break;
        case kPlacing:
            if (event == kToolEventMouseMoved && m_closeHint)
                next = kNearStart;
            else if (event == kToolEventMouseDown)
                next = kPressedForNode;
            else if (event == kToolEventCancel || (event == kToolEventDeleteNode && !m_builder.isStarted()))
                next = kNoLine;
            else if (event == kToolEventDoubleClick)
                next = kClosedByDoubleClick;
            break;
        case kNearStart:
            if (event == kToolEventMouseMoved && !m_closeHint)
                next = kPlacing;
            else if (event == kToolEventCancel)
                next = kNoLine;
            else if (event == kToolEventDoubleClick)
                next = kClosedByDoubleClick;
            else if (event == kToolEventMouseDown)
                next = kPressedForNode;
            break;
        // A release inside the view also passes through kOutsideUp; the next move then picks
        // kPlacing or kNoLine.
        case kOutsideDown:
            if (event == kToolEventMouseUp)
                next = kOutsideUp;
            break;
        case kPressedForStart:
        case kPressedForNode:
            if (event == kToolEventMouseUp)
                next = m_building ? kPlacing : kNoLine;
            else if (event == kToolEventDoubleClick)
                next = kClosedByDoubleClick;
            break;
        // The line was already finished in mouseDown, so this state just waits for the button to
        // come up.
        case kClosedByDoubleClick:
            if (event == kToolEventMouseUp)
                next = kNoLine;
            break;
        default:
            break;
        }
    }
    // Segment keys and modifiers can change the hint and the key rows while the state stays the
    // same, so applyState is told about these two events.
    applyState(next, m_lastEvent == kToolEventSegmentKey || m_lastEvent == kToolEventFlagsChanged, kExternalDrag);
}

} // namespace Q7_NS

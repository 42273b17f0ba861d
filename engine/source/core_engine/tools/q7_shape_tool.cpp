/*
 * Turns a press, drag and release into a copy of a prototype shape scaled to the dragged
 * rectangle. The mouse handlers feed snapped positions to the drag rectangle and events to
 * updateState, whose state decides the cursor and the help texts. The drag's callbacks set and
 * clear m_dragInProgress, and dragRectFinished builds the graphic. Feedback, repair bounds and the
 * final shape all take their size from constrainedRectangle, so they agree for the same modifiers.
 * The size readout is made in buildOverlay and drawn in buildFeedback, so it shows only once
 * buildOverlay has run during a drag.
 */
#include "core_engine/tools/q7_shape_tool.h"

#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/shapes/q7_filleter_set.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/tools/q7_le_clipper.h"

#include <cmath>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

/// The rectangle's outline as a closed path.
PWPathDef rectanglePath(const PWBounds& bounds) { return PWPathDef(bounds); }

} // namespace

ShapeTool::ShapeTool(std::unique_ptr<PWShape_IF> prototype, std::string name, bool filled, const GraphicStyle& style)
    : m_prototype(std::move(prototype)), m_filled(filled), m_name(std::move(name)), m_style(style)
{
}

ShapeTool::~ShapeTool() = default;

uint16_t ShapeTool::cursorOf(int state) const
{
    // The new, deactivated and both outside states fall through to the arrow.
    switch (state) {
    case kOverView:
        return MCID_CROSS_HAND;
    case kPressed:
    case kDragging:
        return MCID_CROSSHAIR;
    case kExternalDrag:
        return MCID_DRAG_COPY_CURSOR;
    default:
        return MCID_ARROW;
    }
}

// Overwrites the three flags from the event's mask, so a key released since the last event is
// dropped here. Each bit is tested by itself: shift and option together set both flags.
void ShapeTool::copyModifiers(uint64_t flags)
{
    m_commandHeld = (flags & kModCommand) != 0;
    m_shiftHeld = (flags & kModShift) != 0;
    m_optionHeld = (flags & kModOption) != 0;
}

// Leaves m_buttonDown as it is, so updateState can still tell a held button from a released one
// after a reset.
void ShapeTool::clearFlags()
{
    m_dragInProgress = false;
    m_commandHeld = false;
    m_shiftHeld = false;
    m_optionHeld = false;
}

void ShapeTool::activate(DocPresentationContext& context)
{
    ToolBase::activate(context);
    context.getSelectionManager().clearSelection(/*notify=*/true);
    clearFlags();
    // With no known mouse position the state is left for a later event to choose. The modifier
    // flags cleared above are filled again from the context inside updateState.
    if (context.isMouseKnown())
        updateState(kToolEventActivate, context.getModifierFlags());
}

void ShapeTool::reset()
{
    // Clearing m_dragInProgress also stops buildFeedback and buildOverlay from showing a
    // rectangle.
    clearFlags();
    if (m_context)
        updateState(kToolEventReset, m_context->getModifierFlags());
}

void ShapeTool::mouseMoved(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    copyModifiers(flags);
    updateState(kToolEventMouseMoved, flags);
}

void ShapeTool::mouseDown(const PWPosition& position, uint64_t flags, int clicks)
{
    if (!m_context)
        return;
    if (clicks >= 2) {
        // A double click belongs to the pointer tool, which takes it as it came.
        DocPresentationContext& context = *m_context;
        // The local reference is used from here on, so the hand-over does not depend on m_context
        // keeping its value across the tool switch. This tool's own drag is not started for such a
        // click.
        context.setTool(kPointerToolId);
        if (Tool_IF* pointer = context.getTool())
            pointer->mouseDown(position, flags, clicks);
        return;
    }
    copyModifiers(flags);
    m_buttonDown = true;
    // The drag starts from the context's snapped position, not from the position argument; the
    // later updates use the same source, so both corners follow the same snapping.
    m_drag.start(m_context->getSnappedModelPosition());
    updateState(kToolEventMouseDown, flags);
}

void ShapeTool::mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags)
{
    ToolBase::mouseDragged(position, movement, flags);
    if (!m_context)
        return;
    copyModifiers(flags);
    // Moves without an active drag still reach updateState but leave the rectangle alone.
    if (m_drag.state() == DragRect::kActive)
        m_drag.update(m_context->getSnappedModelPosition());
    updateState(kToolEventMouseDragged, flags);
    m_context->requestRedraw(RA_ToolOverlay);
}

void ShapeTool::mouseUp(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    // The modifiers must be copied before the drag is finished, because dragRectFinished reads
    // them: the keys held at release decide proportions, centring and text shape.
    copyModifiers(flags);
    m_buttonDown = false;
    // The shape spans the rectangle of the last drag: the release point itself may be a
    // pixel off where the hand let go.
    if (m_drag.state() == DragRect::kActive)
        m_drag.finish(m_drag.currentPosition());
    // Finishing the drag can append the graphic and name a following tool, so the context is
    // tested again before the state is updated.
    if (m_context)
        updateState(kToolEventMouseUp, flags);
}

void ShapeTool::flagsChanged(uint64_t flags)
{
    if (!m_context)
        return;
    copyModifiers(flags);
    // Feeding the pointer position again lets the snapping follow a key change while the mouse
    // stands still. The redraw below then shows the rectangle with the new shift and option flags.
    if (m_dragInProgress && m_drag.state() == DragRect::kActive)
        m_drag.update(m_context->getSnappedModelPosition());
    // The context's flags, not the argument, have the last word: updateState copies them over
    // those stored above.
    updateState(kToolEventFlagsChanged, m_context->getModifierFlags());
    m_context->requestRedraw(RA_ToolOverlay);
}

// Callers need to test only valid: bounds that are valid but not of kind Area, and a drag that is
// idle, both come back as the invalid PWBounds.
PWBounds ShapeTool::constrainedRectangle() const
{
    if (m_drag.state() == DragRect::kIdle)
        return PWBounds();
    const PWBounds bounds = m_drag.getBounds(m_prototype->getPath(), m_shiftHeld, m_optionHeld);
    return bounds.valid && bounds.kind == PWBounds::Area ? bounds : PWBounds();
}

PWPathDef ShapeTool::scaledOutline(const PWBounds& rectangle) const
{
    // Works on a shape of its own, so the prototype is never scaled and each call starts from the
    // original size. A prototype of 100 by 50 in a rectangle of 200 by 150 is scaled by 2 and 3.
    GenericShape shape(m_prototype->getPath(), false);
    const PWBounds reference = m_prototype->getBounds();
    shape.scale({rectangle.extents.width / reference.extents.width,
                 rectangle.extents.height / reference.extents.height});
    shape.update();
    return shape.getPath();
}

// Runs while the drag still holds its positions: constrainedRectangle returns nothing once the
// drag is idle. Without a usable rectangle no graphic is made and m_style stays unchanged.
void ShapeTool::dragRectFinished(const PWPosition&)
{
    m_dragInProgress = false;
    const PWBounds rectangle = constrainedRectangle();
    // The prototype's bounds are divisors below, hence the demand for kind Area.
    const PWBounds reference = m_prototype->getBounds();
    if (!m_context || !rectangle.valid || !reference.valid || reference.kind != PWBounds::Area)
        return;
    auto shape = std::make_unique<GenericShape>(m_prototype->getPath(), /*constrained=*/false);
    shape->scale({rectangle.extents.width / reference.extents.width,
                  rectangle.extents.height / reference.extents.height});
    shape->update();
    // Converts to a position relative to the spread and takes off the offset of the scaled outline
    // within its own frame. With the rectangle at (300, 200), the spread at (100, 50) and shape
    // bounds starting at (10, 0), the position is (190, 150).
    const PWPosition position =
        rectangle.origin - m_context->getSpreadLocation().position - shape->getBounds().origin;
    const bool textShape = m_commandHeld;
    // Both branches set the switches because m_style outlives the call: after a text shape they
    // are off, and the next plain shape has to turn them on again. A line shape, with m_filled
    // false, gets a stroke but no fill.
    if (textShape) {
        m_style.has_stroke = false;
        m_style.has_fill = false;
    } else {
        m_style.has_stroke = true;
        m_style.has_fill = m_filled;
        m_style.stroke_width = kOnePointStroke;
    }
    const long after = toolAfterDrawing(*m_context, textShape ? kTextToolId : kPointerToolId);
    appendDrawnGraphic(*m_context, std::move(shape), m_style, PWLocation(position, PWOrientation(0.0)), textShape,
                       after);
}

void ShapeTool::buildFeedback()
{
    if (!m_context || !m_dragInProgress)
        return;
    const PWBounds rectangle = constrainedRectangle();
    if (!rectangle.valid)
        return;
    BoundedView& view = m_context->getBoundedView();
    const double s = toolViewScale(*m_context);
    // The rectangle is already in model coordinates, so it is stroked without a placement; the
    // outline further down needs one.
    view.setTransform(PWLocation());
    strokeFeedback(view, rectanglePath(rectangle), /*antialias=*/false, 1.0, 0.0);

    // Fillets go on after scaling, so the rectangle's scale factors do not stretch them. If
    // applyFillets fails, the plain outline stays in use.
    PWPathDef outline = scaledOutline(rectangle);
    if (m_style.getHasFillets()) {
        PWPathDef filleted;
        if (PWFilleterSet::instance().applyFillets(outline, m_style.getFilletSpecification(), filleted)) {
            filleted.update();
            outline = filleted;
        }
    }
    // Measured from the outline as it is now, fillets included, so that its bounds start at the
    // rectangle's origin. An outline starting at (-20, 0) for a rectangle at (120, 80) is moved by
    // (140, 80).
    const PWLocation placed(rectangle.origin - outline.bounds().origin, PWOrientation(0.0));
    if (m_filled || m_commandHeld) {
        const EngineColour tint = applicationManager() ? applicationManager()->getEngineDefaults().toolFeedbackColour
                                                       : EngineDefaults().toolFeedbackColour;
        // Closing is done on a copy: the fill needs a closed area, while an open outline must
        // still be stroked open below.
        PWPathDef area(outline);
        area.closeAll();
        area.update();
        view.setTransform(placed);
        view.setAntialias(true);
        view.setDrawMode(kNormalDrawMode);
        // Starting from the view's present attributes changes only the kind and the alpha and
        // keeps the other fields.
        FillAttributes fill = view.getFillAttributes();
        fill.kind = kFlatFill;
        fill.primaryAlpha = 0.75;
        view.setFillAttributes(fill);
        view.setFillColour(ColourManagerBody::instance().makeRGBColour(tint.red, tint.green, tint.blue));
        view.portray(PWRegionDef(area), true);
    }
    if (m_commandHeld) {
        const std::string text = "Text Shape";
        std::unique_ptr<LE_IF> label = makeToolLabel(&text, s);
        const PWBounds labelBounds = label->getBounds();
        const PWPosition centre(rectangle.origin.x + rectangle.extents.width / 2.0,
                                rectangle.origin.y + rectangle.extents.height / 2.0);
        // Puts the middle of the label's bounds on the middle of the rectangle. For a centre of
        // (200, 150) and label bounds at (0, -10) sized 60 by 12, whose middle is (30, -4), the
        // location is (170, 154).
        label->setLocation(PWLocation(centre - PWPosition(labelBounds.origin.x + labelBounds.extents.width / 2.0,
                                                          labelBounds.origin.y + labelBounds.extents.height / 2.0),
                                      PWOrientation(0.0)));
        // The clipper takes the label over and limits it to the rectangle, which matters while the
        // drag is smaller than the text.
        LEClipper clipper(rectangle);
        clipper.appendChild(std::move(label));
        PortrayContext options;
        options.options = kLabelPortrayOptions;
        view.setTransform(PWLocation());
        clipper.portray(view, PWLocation(), options, /*cull=*/false);
    }
    view.setTransform(placed);
    strokeFeedback(view, outline, /*antialias=*/false, 1.0, feedbackDash(s));
    // The diagonals are given in model coordinates, so the outline's placement has to be removed
    // first.
    view.setTransform(PWLocation());
    const PWPosition a = rectangle.origin;
    const PWPosition b = a + PWPosition(rectangle.extents.width, rectangle.extents.height);
    strokeFeedback(view, PWLineSegDef(a, b), /*antialias=*/false, 1.0, feedbackDash(s));
    strokeFeedback(view, PWLineSegDef(PWPosition(a.x, b.y), PWPosition(b.x, a.y)), /*antialias=*/false, 1.0, feedbackDash(s));
    if (m_readout)
        portrayReadout(*m_context, *m_readout);
}

void ShapeTool::buildOverlay(std::vector<PWBounds>& regions)
{
    if (!m_context || !m_dragInProgress)
        return;
    const PWBounds rectangle = constrainedRectangle();
    if (!rectangle.valid)
        return;
    // The readout lies at the pointer and may reach beyond the rectangle, so its bounds are added
    // as a region of their own.
    addRepairBounds(regions, rectangle);
    m_readout = makeReadoutAtPointer(*m_context, {formatLinearReadout('W', rectangle.extents.width, currentWorkingUnits()),
                                                  formatLinearReadout('H', rectangle.extents.height, currentWorkingUnits())});
    addRepairBounds(regions, placedBounds(*m_readout));
}

std::string ShapeTool::mouseActionText() const
{
    if (!m_context)
        return {};
    switch (m_state) {
    case kDeactivated:
    case kOverView:
    case kPressed:
    case kDragging:
        return {};
    case kExternalDrag:
        return kExternalDragActionText;
    // Reached in kNew, kOutsideUp and kOutsideDown, where the user still has to be told how to
    // begin.
    default:
        return "drag on document to draw shape";
    }
}

std::vector<PWToolUserAction> ShapeTool::keyActionList() const
{
    std::vector<PWToolUserAction> actions;
    if (!m_context || (m_state != kOverView && m_state != kPressed && m_state != kDragging))
        return actions;
    // The first row depends on the state: click and drag before the press, drag after it, and none
    // once dragging. That makes five rows in the first two states and four while dragging.
    if (m_state == kOverView)
        actions.push_back(PWToolUserAction::clickDragWithMsg("draw shape", /*active=*/false, /*enabled=*/true));
    if (m_state == kPressed)
        actions.push_back(PWToolUserAction::dragWithMsg("draw shape", /*active=*/false, /*enabled=*/true));
    actions.push_back(PWToolUserAction::shiftWithMsg("constrain proportions", m_shiftHeld, /*enabled=*/true));
    actions.push_back(
        PWToolUserAction::fnWithMsg("ignore snap", (m_context->getModifierFlags() & kModFunction) != 0, /*enabled=*/true));
    actions.push_back(PWToolUserAction::altWithMsg("create about center", m_optionHeld, /*enabled=*/true));
    actions.push_back(PWToolUserAction::cmdWithMsg("text shape", m_commandHeld, /*enabled=*/true));
    return actions;
}

// Chooses the next state in order of precedence: deactivation, which works without a context, then
// a pointer outside the view, then an entering external drag, then the table for the present
// state. An event the table does not name keeps the state.
void ShapeTool::updateState(int event, uint64_t flags)
{
    copyModifiers(flags);
    m_lastEvent = event;
    int next = m_state;
    if (event == kToolEventDeactivate) {
        next = kDeactivated;
    } else if (!m_context) {
        return;
    } else if (!m_context->isPositionInView()) {
        // A running drag survives leaving the view, so the rectangle can be pulled past its edge.
        if (m_state != kDragging)
            next = m_buttonDown ? kOutsideDown : kOutsideUp;
    } else if (event == kToolEventDragEntered) {
        next = kExternalDrag;
    } else {
        switch (m_state) {
        case kNew:
        case kDeactivated:
        case kOutsideUp:
        case kOverView:
            if (isContextEvent(event) || event == kToolEventMouseMoved || event == kToolEventMouseDown ||
                event == kToolEventMouseUp)
                next = m_buttonDown ? kPressed : kOverView;
            else if (event == kToolEventMouseDragged)
                next = kDragging;
            break;
        case kOutsideDown:
            // A press that went outside before it became a drag is not resumed on return; the
            // state waits for the release.
            if (event == kToolEventMouseUp)
                next = kOutsideUp;
            break;
        case kPressed:
            if (event == kToolEventMouseMoved || event == kToolEventMouseDragged)
                next = kDragging;
            else if (event == kToolEventMouseUp)
                next = kOverView;
            break;
        case kDragging:
            if (event == kToolEventMouseUp)
                next = kOverView;
            break;
        case kExternalDrag:
            if (event == kToolEventMouseUp || event == kToolEventDragConcluded || event == kToolEventDragExited)
                next = kOverView;
            break;
        default:
            break;
        }
    }
    // A modifier change asks for notification even during a drag, since the key rows show held
    // keys; selection changes and resets do so only between drags.
    const bool notify = m_lastEvent == kToolEventFlagsChanged ||
                        ((m_lastEvent == kToolEventSelectionChanged || m_lastEvent == kToolEventReset) &&
                         !m_dragInProgress);
    applyState(next, notify, kExternalDrag);
}

} // namespace Q7_NS

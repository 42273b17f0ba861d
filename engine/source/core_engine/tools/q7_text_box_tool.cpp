/*
 * Lets the user drag out a rectangle and appends it as a text frame. The free functions take the
 * context, the drag and the modifiers as arguments; creation, band and repair region all go
 * through textBoxBounds, so what is shown is what gets created. TextBoxTool feeds them: its mouse
 * handlers move the drag rectangle, the drag's callbacks request redraws and create the box, and
 * updateState keeps the state behind cursor and help texts. m_dragInProgress gates the feedback
 * and must be zero before the release reaches updateState.
 */
#include "core_engine/tools/q7_text_box_tool.h"

#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/commands/q7_insertion_selection_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/tools/q7_selection_action_rows.h"
#include "core_engine/tools/q7_tool_readouts.h"

#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

/// One point, scaled by 0.66: the dash of the feedback pen in screen points.
constexpr double kFeedbackDash = 0.66;

// Judges the raw drag, before shift or option change it. A drag from (10, 10) to (60, 10) has no
// height and makes no box, even if keeping the proportions would have given it one.
bool spansArea(const DragRect& drag)
{
    if (drag.state() == DragRect::kIdle || drag.startPosition() == drag.currentPosition())
        return false;
    const PWBounds plain(drag.startPosition(), drag.currentPosition());
    return plain.valid && plain.kind == PWBounds::Area;
}

uint16_t textBoxCursor(int state)
{
    switch (state) {
    case TextBoxTool::kOverView:
        return MCID_CROSS_HAND;
    case TextBoxTool::kPressed:
    case TextBoxTool::kDragging:
        return MCID_CROSSHAIR;
    case TextBoxTool::kExternalDrag:
        return MCID_DRAG_COPY_CURSOR;
    default:
        return MCID_ARROW;
    }
}

} // namespace

PWBounds textBoxBounds(const DragRect& drag, bool constrain, bool fromCentre)
{
    if (!spansArea(drag))
        return PWBounds();
    // The unit square supplies the proportions, so constraining gives a square.
    return drag.getBounds(PWPathDef(PWBounds(1.0, 1.0)), constrain, fromCentre);
}

bool createTextBox(DocPresentationContext& context, const DragRect& drag, bool constrain, bool fromCentre,
                   long toolAfter)
{
    const PWBounds r = textBoxBounds(drag, constrain, fromCentre);
    if (!r.valid || r.kind != PWBounds::Area)
        return false;
    // The box sits unturned on the spread even when the spread itself is turned.
    const PWLocation location(r.origin - context.getSpreadLocation().position, PWOrientation());
    GraphicStyle style;
    style.setHasStroke(false);
    style.setHasFill(false);
    // The lambda holds the locals by reference and must not be kept beyond this call. A null inner
    // command is passed on as null instead of being wrapped; the function reports success only
    // when sendToolCommand returns a command.
    return sendToolCommand(context, [&]() -> std::unique_ptr<DocCMD_IF> {
               auto inner = createAppendNewGraphicCMD(
                   std::make_unique<GenericShape>(PWPathDef(PWBounds(r.extents.width, r.extents.height)),
                                                  /*constrained=*/false),
                   style, location, true);
               if (!inner)
                   return nullptr;
               return std::make_unique<SelectionCMD_AppendNewGraphic>(std::move(inner), /*isTextFrame=*/true,
                                                                      static_cast<int>(toolAfter), /*selectAfter=*/true);
           }) != nullptr;
}

void portrayTextBoxBand(DocPresentationContext& context, const DragRect& drag, bool constrain, bool fromCentre)
{
    const PWBounds r = textBoxBounds(drag, constrain, fromCentre);
    if (!r.valid || r.kind != PWBounds::Area)
        return;
    BoundedView& view = context.getBoundedView();
    view.setTransform(PWLocation());
    PWRegionDef region{PWPathDef(r)};
    region.update();
    view.setAntialias(true);
    view.setDrawMode(kNormalDrawMode);
    FillAttributes fill = view.getFillAttributes();
    // The copy is taken before the changes and set back after the fill, so the flat kind and the
    // alpha of 0.75 do not carry over into later drawing.
    const FillAttributes saved = fill;
    fill.kind = kFlatFill;
    fill.primaryAlpha = 0.75;
    view.setFillAttributes(fill);
    view.setFillColour(ColourManagerBody::instance().makeRGBColour(181.0 / 255.0, 213.0 / 255.0, 1.0));
    view.portray(static_cast<const PWRegion_IF&>(region), false);
    view.setFillAttributes(saved);
    portrayBoundsFeedback(r, context, /*moveToModel=*/false, /*diagonals=*/true, 1.0, kFeedbackDash, kFeedbackDash);
}

// Adds nothing for a drag without area, the same case in which portrayTextBoxBand draws nothing.
void addTextBoxRepair(DocPresentationContext& context, const DragRect& drag, bool constrain, bool fromCentre,
                      std::vector<PWBounds>& regions)
{
    const PWBounds r = textBoxBounds(drag, constrain, fromCentre);
    if (!r.valid || r.kind != PWBounds::Area)
        return;
    addRepairBounds(r, regions, context, /*moveToModel=*/false, /*screenGrowth=*/false);
}

TextBoxTool::TextBoxTool() : m_dragRect(this) {}

void TextBoxTool::copyModifiers(uint64_t flags)
{
    m_constrain = (flags & kModShift) != 0;
    m_fromCentre = (flags & kModOption) != 0;
}

void TextBoxTool::activate(DocPresentationContext& context)
{
    ToolBase::activate(context);
    context.selection().clearSelection(/*notify=*/true);
    m_pressed = false;
    m_dragInProgress = 0;
    m_constrain = false;
    m_fromCentre = false;
    // With the mouse position unknown, the state waits for a later event.
    if (context.isMouseKnown())
        updateState(kToolEventActivate, context.getModifierFlags());
}

void TextBoxTool::deactivate(DocPresentationContext& context)
{
    // Only the context the tool is attached to is let go, and m_context is already null when
    // listeners are told. The state change below runs in either case, because updateState handles
    // deactivation before it looks at the context; flags of 0 also clear both modifiers.
    if (m_context == &context) {
        m_context = nullptr;
        notifyDeactivated();
    }
    updateState(kToolEventDeactivate, 0);
}

// Clears the flags only: neither the state machine nor the drag rectangle is touched, and no
// redraw is requested.
void TextBoxTool::reset()
{
    m_pressed = false;
    m_dragInProgress = 0;
    m_constrain = false;
    m_fromCentre = false;
}

void TextBoxTool::mouseDown(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    m_pressed = true;
    copyModifiers(flags);
    // Every press starts a new rectangle, a double click too.
    m_dragRect.start(m_context->getSnappedModelPosition());
    updateState(kToolEventMouseDown, flags);
}

void TextBoxTool::mouseDragged(const PWPosition&, const PWPosition&, uint64_t flags)
{
    if (!m_context)
        return;
    copyModifiers(flags);
    // A drag event without an active rectangle changes only the modifiers and the state.
    if (m_dragRect.state() == DragRect::kActive)
        m_dragRect.update(m_context->getSnappedModelPosition());
    updateState(kToolEventMouseDragged, flags);
}

void TextBoxTool::mouseUp(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    copyModifiers(flags);
    // Cleared before updateState, which holds the state while a drag is in progress; otherwise a
    // release outside the view would leave the tool in kDragging.
    m_dragInProgress = 0;
    // dragRectFinished uses the modifiers copied above, so the keys held at release shape the box.
    // Should finishing the drag deactivate the tool, updateState finds no context and returns
    // early.
    if (m_dragRect.state() == DragRect::kActive)
        m_dragRect.finish(m_context->getSnappedModelPosition());
    m_pressed = false;
    updateState(kToolEventMouseUp, flags);
}

void TextBoxTool::mouseMoved(const PWPosition&, uint64_t flags, int)
{
    if (!m_context)
        return;
    copyModifiers(flags);
    updateState(kToolEventMouseMoved, flags);
}

void TextBoxTool::flagsChanged(uint64_t flags)
{
    copyModifiers(flags);
    if (!m_context)
        return;
    // A changed key can alter the snapped position and the rectangle without a mouse move, so both
    // are refreshed here, but only during a drag.
    if (m_dragInProgress == 1) {
        if (m_dragRect.state() == DragRect::kActive)
            m_dragRect.update(m_context->getSnappedModelPosition());
        m_context->requestRedraw(RA_ToolOverlay);
    }
    updateState(kToolEventFlagsChanged, m_context->getModifierFlags());
}

// Compares the whole mask, so option combined with another bit is refused. Over the view, option
// and command held together give option up; keyActionList disables its rows under the same
// condition.
bool TextBoxTool::usesModifier(uint64_t mask) const
{
    if (mask != kModOption)
        return false;
    const uint64_t flags = m_context ? m_context->getModifierFlags() : 0;
    return !(m_state == kOverView && (flags & kModOption) && (flags & kModCommand));
}

void TextBoxTool::dragStarted(const PWPosition&)
{
    m_dragInProgress = 1;
}

void TextBoxTool::dragUpdated(const PWPosition&)
{
    if (m_context)
        m_context->requestRedraw(RA_ToolOverlay);
}

void TextBoxTool::dragRectFinished(const PWPosition&)
{
    if (!m_context)
        return;
    DocPresentationContext& context = *m_context;
    // Caps lock keeps the present tool for another box; otherwise the text tool follows. The id is
    // read before the command is sent, while this tool is still the current one.
    const long toolAfter = (context.getModifierFlags() & kModCapsLock) ? context.getToolId() : kTextToolId;
    createTextBox(context, m_dragRect, m_constrain, m_fromCentre, toolAfter);
}

void TextBoxTool::buildFeedback()
{
    if (m_context && m_dragInProgress == 1)
        portrayTextBoxBand(*m_context, m_dragRect, m_constrain, m_fromCentre);
}

void TextBoxTool::buildOverlay(std::vector<PWBounds>& regions)
{
    if (m_context && m_dragInProgress == 1)
        addTextBoxRepair(*m_context, m_dragRect, m_constrain, m_fromCentre, regions);
}

std::string TextBoxTool::mouseActionText() const
{
    if (!m_context || m_state == kOverView || m_state == kPressed || m_state == kDragging)
        return {};
    if (m_state == kExternalDrag)
        return kExternalDragActionText;
    // Left for the states in which no drag can be under way yet, such as kOutsideUp.
    return "drag on document to draw text box";
}

std::vector<PWToolUserAction> TextBoxTool::keyActionList() const
{
    std::vector<PWToolUserAction> rows;
    if (!m_context || (m_state != kOverView && m_state != kPressed && m_state != kDragging))
        return rows;
    const uint64_t flags = m_context->getModifierFlags();
    // Only kOverView can disable the rows; once the button is down they stay enabled whatever keys
    // are held.
    const bool enabled = m_state != kOverView || !((flags & kModOption) && (flags & kModCommand));
    // Shown before and during the press, so there are four rows then and three while dragging.
    if (m_state != kDragging)
        rows.push_back(PWToolUserAction::clickDragWithMsg("draw shape", /*active=*/false, enabled));
    rows.push_back(PWToolUserAction::shiftWithMsg("constrain proportions", m_constrain, enabled));
    rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", (flags & kModFunction) != 0, enabled));
    rows.push_back(PWToolUserAction::altWithMsg("create about center", (flags & kModOption) != 0, enabled));
    return rows;
}

// Works out the next state, then handles staying and changing separately. Deactivation is decided
// first because it must work with m_context already null.
void TextBoxTool::updateState(int event, uint64_t flags)
{
    copyModifiers(flags);
    m_lastEvent = event;
    // Reads the live buttons instead of m_pressed. Bit 0 alone counts: a mask of 3 means down, a
    // mask of 2 means up.
    const bool buttonDown = (pressedMouseButtons() & 1U) != 0;
    int next = m_state;
    if (event == kToolEventDeactivate) {
        next = kDeactivated;
    } else if (!m_context) {
        return;
    } else if (!m_context->isPositionInView()) {
        // During a drag the state is kept, so the pointer may leave the view and come back without
        // ending the rectangle.
        if (m_dragInProgress == 0)
            next = buttonDown ? kOutsideDown : kOutsideUp;
    } else if (event == kToolEventDragEntered) {
        next = kExternalDrag;
    } else {
        switch (m_state) {
        case kConstructed:
        case kDeactivated:
            if (toolEventBetween(event, kToolEventContextNotification, kToolEventSynchMouse) || event == kToolEventFlagsChanged || event == kToolEventMouseMoved ||
                event == kToolEventMouseDown || event == kToolEventMouseUp)
                next = buttonDown ? kPressed : kOverView;
            break;
        case kOutsideUp:
            // Coming back into view takes a mouse move; other events leave the tool in kOutsideUp.
            if (event == kToolEventMouseMoved)
                next = kOverView;
            break;
        case kOverView:
            if (event == kToolEventMouseDown)
                next = kPressed;
            break;
        case kPressed:
            // The press becomes a drag only on a drag event; a release without one goes straight
            // back to kOverView.
            if (event == kToolEventMouseDragged)
                next = kDragging;
            else if (event == kToolEventMouseUp)
                next = kOverView;
            break;
        case kDragging:
            if (event == kToolEventMouseUp)
                next = kOverView;
            break;
        default:
            break;
        }
    }
    if (next == m_state) {
        // The cursor is set again even without a state change, while listeners hear only of
        // modifier changes, or of selection changes and resets outside a drag. Ordinary moves thus
        // cause no notifications.
        MouseManager::instance().setCursor(textBoxCursor(m_state));
        if (m_lastEvent == kToolEventFlagsChanged ||
            ((m_lastEvent == kToolEventSelectionChanged || m_lastEvent == kToolEventReset) && m_dragInProgress == 0))
            notifyInfoChanged();
        return;
    }
    m_previousState = m_state;
    m_state = next;
    // Entering an external drag leaves the cursor as it is; each other change of state sets its
    // own.
    if (m_state != kExternalDrag)
        MouseManager::instance().setCursor(textBoxCursor(m_state));
    notifyInfoChanged();
}

} // namespace Q7_NS

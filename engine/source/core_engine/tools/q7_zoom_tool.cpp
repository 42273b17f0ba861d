/*
 * Zooms the document at a click, out instead of in while Shift is held, and pans it during a drag.
 * The mouse and modifier handlers act as sources of events for updateState(), a state machine that
 * picks the next state from the current one, the button, Shift and whether the pointer is in the
 * view. Its result goes through setState(), which puts up the cursor and announces changed
 * information. The information texts are then derived from m_state and the modifiers alone.
 * Handlers do nothing without a context.
 */
#include "core_engine/tools/q7_zoom_tool.h"

#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"

namespace Q7_NS {

// Hovering and pressed states of one direction share a cursor, so pressing the button does not
// change it; states not listed, such as the two outside ones, get the arrow.
int ZoomTool::cursorForState(int state)
{
    switch (state) {
    case kOverZoomIn:
    case kPressedZoomIn:
        return MCID_ZOOMIN;
    case kOverZoomOut:
    case kPressedZoomOut:
        return MCID_ZOOMOUT;
    case kPanning:
        return MCID_HAND;
    case kExternalDrag:
        return MCID_DRAG_COPY_CURSOR;
    default:
        return MCID_ARROW;
    }
}

void ZoomTool::activate(DocPresentationContext& context)
{
    ToolBase::activate(context);
    // With no known pointer position there is nothing to derive a state from, so the state waits
    // for the first event.
    if (context.isMouseKnown())
        updateState(kToolEventActivate, context.getModifierFlags());
}

void ZoomTool::deactivate(DocPresentationContext& context)
{
    ToolBase::deactivate(context);
}

void ZoomTool::mouseDown(const PWPosition& position, uint64_t flags, int)
{
    if (!m_context)
        return;
    // Shift comes from the context rather than from flags, the same source updateState() reads, so
    // the zoom direction and the state are decided alike.
    const bool shift = (m_context->getModifierFlags() & kModShift) != 0;
    m_context->zoomTo(position, shift ? kZoomOut : kZoomIn);
    updateState(kToolEventMouseDown, flags);
}

void ZoomTool::mouseUp(const PWPosition&, uint64_t flags, int)
{
    if (m_context)
        updateState(kToolEventMouseUp, flags);
}

void ZoomTool::mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags)
{
    if (!m_context)
        return;
    ToolBase::mouseDragged(position, movement, flags);
    // Must be stored before updateState(), because pan() takes the distance from this member.
    m_panMovement = movement;
    updateState(kToolEventMouseDragged, flags);
}

void ZoomTool::mouseMoved(const PWPosition&, uint64_t flags, int)
{
    if (m_context)
        updateState(kToolEventMouseMoved, flags);
}

void ZoomTool::flagsChanged(uint64_t)
{
    if (m_context)
        updateState(kToolEventFlagsChanged, m_context->getModifierFlags());
}

// Called only from updateState() after its context check, as it dereferences m_context unguarded.
// A movement of (5, -3) scrolls by (-5, 3).
void ZoomTool::pan()
{
    // The document follows the pointer: the view moves against the movement.
    m_context->scrollByOffset(PWPosition(-m_panMovement.x, -m_panMovement.y));
}

// The second argument is ignored; the modifiers are read from the context.
void ZoomTool::updateState(int event, uint64_t)
{
    // Handled ahead of the context check so that the state is reset even when no context is left.
    if (event == kToolEventDeactivate) {
        setState(kDeactivated);
        return;
    }
    if (!m_context)
        return;
    const bool pressed = (pressedMouseButtons() & 1U) != 0;
    const bool shift = (m_context->getModifierFlags() & kModShift) != 0;
    // Drags are exempt, so a pan goes on when the pointer leaves the view. Other events out there
    // give an outside state, whatever the state was before.
    if (event != kToolEventMouseDragged && !m_context->isPositionInView()) {
        setState(pressed ? kOutsideDown : kOutsideUp);
        return;
    }
    if (event == kToolEventDragEntered) {
        setState(kExternalDrag);
        return;
    }
    const bool drag = event == kToolEventMouseDragged;
    int next = m_state;
    switch (m_state) {
    case kIdle:
    case kDeactivated:
        if (drag) {
            next = kPanning;
            pan();
        } else if (event == kToolEventContextNotification || event == kToolEventActivate || event == kToolEventSynchMouse ||
                   event == kToolEventFlagsChanged || event == kToolEventMouseMoved || event == kToolEventMouseDown ||
                   event == kToolEventMouseUp) {
            // These states carry no history, so the button and Shift alone decide: button up with
            // Shift held gives kOverZoomOut.
            next = pressed ? (shift ? kPressedZoomOut : kPressedZoomIn) : (shift ? kOverZoomOut : kOverZoomIn);
        }
        break;
    case kOutsideUp:
        if (drag) {
            next = kPanning;
            pan();
        } else if (event == kToolEventMouseMoved) {
            next = shift ? kOverZoomOut : kOverZoomIn;
        }
        break;
    case kOverZoomIn:
    case kOverZoomOut:
        if (event == kToolEventMouseDown) {
            // The direction comes from the state, not from Shift, which works because modifier
            // changes have already switched the hovering state.
            next = m_state == kOverZoomIn ? kPressedZoomIn : kPressedZoomOut;
        } else if (drag) {
            next = kPanning;
            pan();
        } else if (event == kToolEventFlagsChanged) {
            next = shift ? kOverZoomOut : kOverZoomIn;
        }
        break;
    case kOutsideDown:
        if (drag)
            next = kPanning;
        break;
    case kPressedZoomIn:
    case kPressedZoomOut:
        if (event == kToolEventMouseUp) {
            // Releasing only returns to the hovering state; the zoom itself was done in
            // mouseDown().
            next = m_state == kPressedZoomIn ? kOverZoomIn : kOverZoomOut;
        } else if (drag) {
            next = kPanning;
            pan();
        } else if (event == kToolEventFlagsChanged) {
            next = shift ? kPressedZoomOut : kPressedZoomIn;
        }
        break;
    case kPanning:
        if (event == kToolEventMouseUp) {
            // kPanning does not record a direction, so Shift is read afresh on release.
            next = shift ? kOverZoomOut : kOverZoomIn;
        } else if (drag) {
            pan();
        }
        break;
    // kExternalDrag ends up here and therefore lasts until an event other than a drag finds the
    // pointer outside the view, or the tool is deactivated.
    default:
        break;
    }
    setState(next);
}

void ZoomTool::setState(int state)
{
    if (state != m_state) {
        m_state = state;
        if (state != kExternalDrag)
            MouseManager::instance().setCursor(static_cast<uint16_t>(cursorForState(state)));
    } else {
        // Setting the cursor again in an unchanged state restores it if something else has
        // replaced it.
        MouseManager::instance().setCursor(static_cast<uint16_t>(cursorForState(state)));
    }
    notifyInfoChanged();
}

// Complements keyActionList(): the hovering states return nothing here because their click hints
// are listed there.
std::string ZoomTool::mouseActionText() const
{
    if (!m_context)
        return {};
    switch (m_state) {
    case kIdle:
    case kDeactivated:
    case kOverZoomIn:
    case kOverZoomOut:
    case kPressedZoomIn:
        return {};
    case kPanning:
        return "panning";
    case kExternalDrag:
        return kExternalDragActionText;
    default:
        return "click on document to zoom at click location";
    }
}

std::vector<PWToolUserAction> ZoomTool::keyActionList() const
{
    if (!m_context)
        return {};
    const uint64_t flags = m_context->getModifierFlags();
    // False only when Command and Option are held together; either one alone leaves the hints
    // enabled.
    const bool enabled = (flags & (kModCommand | kModOption)) != (kModCommand | kModOption);
    switch (m_state) {
    case kOverZoomIn:
        return {PWToolUserAction::clickWithMsg("zoom in, centered on mouse", /*active=*/false, enabled),
                PWToolUserAction::shiftClickWithMsg("zoom out, centered on mouse", /*active=*/false, enabled)};
    case kOverZoomOut:
        // In this state Shift is down, so the plain click is shown disabled whatever the other
        // modifiers are, and the Shift click is marked active.
        return {PWToolUserAction::clickWithMsg("zoom in, centered on mouse", /*active=*/false, /*enabled=*/false),
                PWToolUserAction::shiftClickWithMsg("zoom out, centered on mouse", /*active=*/true, enabled)};
    case kPressedZoomIn:
    case kPressedZoomOut:
        return {PWToolUserAction::dragWithMsg("pan", /*active=*/false, enabled)};
    default:
        return {};
    }
}

} // namespace Q7_NS

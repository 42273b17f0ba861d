#include "core_engine/tools/q7_zoom_tool.h"

#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"

namespace Q7_NS {

int ZoomTool::cursorForState(int state)
{
    switch (state) {
    case 3:
    case 6:
        return 30;
    case 4:
    case 7:
        return 31;
    case 8:
        return 5;
    case 9:
        return 52;
    default:
        return 1;
    }
}

void ZoomTool::activate(DocPresentationContext& context)
{
    ToolBase::activate(context);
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

void ZoomTool::pan()
{
    // The document follows the pointer: the view moves against the movement.
    m_context->scrollByOffset(PWPosition(-m_panMovement.x, -m_panMovement.y));
}

void ZoomTool::updateState(int event, uint64_t)
{
    if (event == kToolEventDeactivate) {
        setState(1);
        return;
    }
    if (!m_context)
        return;
    const bool pressed = (pressedMouseButtons() & 1U) != 0;
    const bool shift = (m_context->getModifierFlags() & kModShift) != 0;
    if (event != kToolEventMouseDragged && !m_context->isPositionInView()) {
        setState(pressed ? 5 : 2);
        return;
    }
    if (event == kToolEventDragEntered) {
        setState(9);
        return;
    }
    const bool drag = event == kToolEventMouseDragged;
    int next = m_state;
    switch (m_state) {
    case 0:
    case 1:
        if (drag) {
            next = 8;
            pan();
        } else if (event == 1 || event == kToolEventActivate || event == kToolEventSynchMouse ||
                   event == kToolEventFlagsChanged || event == kToolEventMouseMoved || event == kToolEventMouseDown ||
                   event == kToolEventMouseUp) {
            next = pressed ? (shift ? 7 : 6) : (shift ? 4 : 3);
        }
        break;
    case 2:
        if (drag) {
            next = 8;
            pan();
        } else if (event == kToolEventMouseMoved) {
            next = shift ? 4 : 3;
        }
        break;
    case 3:
    case 4:
        if (event == kToolEventMouseDown) {
            next = m_state == 3 ? 6 : 7;
        } else if (drag) {
            next = 8;
            pan();
        } else if (event == kToolEventFlagsChanged) {
            next = shift ? 4 : 3;
        }
        break;
    case 5:
        if (drag)
            next = 8;
        break;
    case 6:
    case 7:
        if (event == kToolEventMouseUp) {
            next = m_state == 6 ? 3 : 4;
        } else if (drag) {
            next = 8;
            pan();
        } else if (event == kToolEventFlagsChanged) {
            next = shift ? 7 : 6;
        }
        break;
    case 8:
        if (event == kToolEventMouseUp) {
            next = shift ? 4 : 3;
        } else if (drag) {
            pan();
        }
        break;
    default:
        break;
    }
    setState(next);
}

void ZoomTool::setState(int state)
{
    if (state != m_state) {
        m_state = state;
        if (state != 9)
            MouseManager::instance().setCursor(static_cast<uint16_t>(cursorForState(state)));
    } else {
        MouseManager::instance().setCursor(static_cast<uint16_t>(cursorForState(state)));
    }
    notifyInfoChanged();
}

std::string ZoomTool::mouseActionText() const
{
    if (!m_context)
        return {};
    switch (m_state) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 6:
        return {};
    case 8:
        return "panning";
    case 9:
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
    const bool enabled = (flags & (kModCommand | kModOption)) != (kModCommand | kModOption);
    switch (m_state) {
    case 3:
        return {PWToolUserAction::clickWithMsg("zoom in, centered on mouse", false, enabled),
                PWToolUserAction::shiftClickWithMsg("zoom out, centered on mouse", false, enabled)};
    case 4:
        return {PWToolUserAction::clickWithMsg("zoom in, centered on mouse", false, false),
                PWToolUserAction::shiftClickWithMsg("zoom out, centered on mouse", true, enabled)};
    case 6:
    case 7:
        return {PWToolUserAction::dragWithMsg("pan", false, enabled)};
    default:
        return {};
    }
}

} // namespace Q7_NS

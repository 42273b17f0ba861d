#pragma once

// What a presentation context asks of a tool. The context sits below the tools, so the
// interface lives here and the tools (core_engine/tools) implement it.

#include "core_engine/commands/q7_tool_ids.h"
#include "core_engine/foundation/q7_subject_observer.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/presentation/q7_tool_user_action.h"
#include "core_engine/presentation/q7_view_manager_if.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class ContentStreamItem_IF;
class DocPresentationContext;
class ToolObserver_IF;

/// The platform modifier bits that the context and the tools test.
enum ModifierFlag : uint64_t {
    kModCapsLock = 0x10000,
    kModShift = 0x20000,
    kModControl = 0x40000,
    kModOption = 0x80000,
    kModCommand = 0x100000,
    kModFunction = 0x800000,
};

/// The events a tool's state machine is fed (updateState).
enum ToolEvent : int {
#define Q7_TOOL_EVENT(name, value) name = value,
#include "core_engine/presentation/q7_tool_events.def"
#undef Q7_TOOL_EVENT
};

/// Whether an event lies between two of the list, both included.
constexpr bool toolEventBetween(int event, ToolEvent first, ToolEvent last)
{
    return event >= first && event <= last;
}

/// The events that tell a tool of its context (from the notification to the reset), not of
/// the mouse or the keys.
constexpr bool isContextEvent(int event)
{
    return toolEventBetween(event, kToolEventContextNotification, kToolEventReset);
}

/// The event's name ("kToolEventMouseDown"), for logs and tests; null for a value no row names.
const char* toolEventName(int event);

/// The identifier's name ("kPointerToolId"), for logs and tests; null for a value no row names.
const char* toolIdName(long toolId);

/// The display name of a tool identifier below the shape tools ("Pointer Tool", ...); null for
/// one that names no tool. A shape tool's name is the one it was made with.
const char* standardToolName(long toolId);

/// The subject side of a tool's notifications.
class ToolSubject_IF : public SubjectBase_IF<ToolObserver_IF> {
public:
    ~ToolSubject_IF() override = default;
};

/// Told when a tool is activated, deactivated or its context changes; all bodies empty.
class ToolObserver_IF : public ObserverBase_IF<ToolSubject_IF> {
public:
    ~ToolObserver_IF() override = default;
    virtual void receiveActivated(ToolSubject_IF&) {}
    virtual void receiveDeactivated(ToolSubject_IF&) {}
    virtual void receiveContextChange(ToolSubject_IF&) {}
};

/// An on-canvas tool: it receives the view events of the context it is active in (positions in
/// model millimetres), draws its feedback, and tells the information bar what it does.
class Tool_IF : public EventHandler_IF {
public:
    ~Tool_IF() override = default;

    // The events (EventHandler_IF) keep their arguments; mouseDown, mouseUp, mouseMoved and
    // flagsChanged are every tool's own.

    virtual const char* toolName() const = 0;
    /// Becomes current in the context / stops being current there.
    virtual void activate(DocPresentationContext& context) = 0;
    virtual void deactivate(DocPresentationContext& context) = 0;
    virtual bool isDrawingTool() const { return false; }
    virtual bool isSelectionTool() const { return false; }
    virtual bool isTextTool() const { return false; }
    virtual void currentSpreadChanged() {}
    /// The document's model changed.
    virtual void reset() = 0;
    virtual void selectionChanged() {}
    virtual void textSelectionChanged() {}
    virtual void flowChanged() {}
    /// The program went behind another one or came back (DocPresentationContext::isProgramInFront).
    virtual void programInFrontChanged() {}
    /// An external drag over the view, its leaving and its drop; only the active context calls.
    virtual void dragEntered(const PWPosition& modelPosition) = 0;
    virtual void dragExited(const PWPosition& modelPosition) = 0;
    virtual void dragConcluded(const PWPosition& modelPosition) = 0;
    /// Draws the tool's feedback into the context's view.
    virtual void buildFeedback() = 0;
    /// Appends the model areas the feedback will cover.
    virtual void buildOverlay(std::vector<PWBounds>& regions) = 0;
    /// Typed text and fields from menus; a tool without text drops the item.
    virtual void insertContentStreamItem(std::unique_ptr<ContentStreamItem_IF> item, bool flag) = 0;
    virtual void viewMoved() = 0;
    virtual void zoomChanged() = 0;
    virtual void synchMouse(const PWPosition& modelPosition) = 0;
    virtual std::string mouseActionText() const = 0;
    virtual std::vector<PWToolUserAction> keyActionList() const = 0;
    /// Feeds the state machine one event (ToolEvent).
    virtual void updateState(int event, uint64_t modifierFlags) = 0;
    /// The information texts changed.
    virtual void notifyInfoChanged() = 0;
};

} // namespace Q7_NS

/*
 * Supplies the texts behind a tool hint from one constant table indexed by trigger number. The
 * generated factories store a trigger, the flags and the message in a PWToolUserAction; the text
 * methods look the trigger up again on each call through triggerText(), so a changed identifier
 * shows at once.
 */
#include "core_engine/presentation/q7_tool_user_action.h"

#include <array>

namespace Q7_NS {

namespace {

// An empty mouse or key text means the trigger has no such part, which is what hasMouse() and
// hasKey() test. The name appears only in description() and may differ from the key shown: kCmd
// has the key "Ctrl" but the name "Command".
struct TriggerText {
    const char* mouse;
    const char* key;
    const char* name;
};

// The keys as this desktop's keyboards name them: the view host reads Ctrl as the command
// modifier, Alt as option and Super as control.
constexpr const char* kShiftKey = "Shift";
constexpr const char* kControlKey = "Super";
constexpr const char* kAltKey = "Alt";
constexpr const char* kCommandKey = "Ctrl";
constexpr const char* kCapsLockKey = "Caps Lock";
constexpr const char* kBackspaceKey = "Backspace";

// Row n belongs to the trigger numbered n, so kCmdClick, 18, reads "Click" with "Ctrl". Rows with
// equal texts, such as 1 and 2, cannot be merged without shifting those after them. A missing row
// would still compile and leave null pointers at the end, from which no std::string may be built.
constexpr std::array<TriggerText, 25> kTriggers = {{
    {"Click", "", "Left Click"},
    {"Drag", "", "Left Drag"},
    {"Drag", "", "Left Drag"},
    {"Right-click", "", "Right Click"},
    {"Double-click", "", "Double Click"},
    {"Triple-click", "", "Triple Click"},
    {"Quadruple-click", "", "Quadruple Click"},
    {"Hold", "", "Hold"},
    {"Click-hold", "", "Click Hold"},
    {"", "esc", "ESC"},
    {"", kShiftKey, "Shift"},
    {"", "fn", "Function"},
    {"", kControlKey, "Control"},
    {"", kAltKey, "Alt"},
    {"", kCommandKey, "Command"},
    {"", kCapsLockKey, "Caps Lock"},
    {"", kBackspaceKey, "Backspace"},
    {"Click", kShiftKey, "Shift Click"},
    {"Click", kCommandKey, "Cmd Click"},
    {"Double-click", kCommandKey, "Cmd Double Click"},
    {"Drag", kCommandKey, "Cmd Drag"},
    {"Drag", kAltKey, "Alt Drag"},
    {"Drag", kAltKey, "Alt Drag"},
    {"Double-click", kAltKey, "Alt Double Click"},
    {"Mouse scroll", kAltKey, "Alt Mouse Scroll"},
}};

// Not empty, so hasKey() and hasMouse() are both true for an identifier outside the table.
constexpr const char* kNotSet = "<Not set>";

// The identifier is a public int that can hold any number, so both ends are checked before
// indexing: -1 and 25 give null.
const TriggerText* triggerText(int id)
{
    return id >= 0 && id < static_cast<int>(kTriggers.size()) ? &kTriggers[static_cast<size_t>(id)] : nullptr;
}

} // namespace

// The constructor takes the message between the two flags, the factories take it first. Both flags
// are bool, so swapping them would compile unnoticed.
#define Q7_TOOL_USER_ACTION_FACTORY(factory, trigger)                                              \
    PWToolUserAction PWToolUserAction::factory(std::string message, bool active, bool enabled)     \
    {                                                                                              \
        return PWToolUserAction(trigger, active, std::move(message), enabled);                     \
    }

// kRightClick has a table row but no factory; such a hint is made with the constructor.
Q7_TOOL_USER_ACTION_FACTORY(clickWithMsg, kClick)
Q7_TOOL_USER_ACTION_FACTORY(dragWithMsg, kDrag)
Q7_TOOL_USER_ACTION_FACTORY(clickDragWithMsg, kClickDrag)
Q7_TOOL_USER_ACTION_FACTORY(doubleClickWithMsg, kDoubleClick)
Q7_TOOL_USER_ACTION_FACTORY(tripleClickWithMsg, kTripleClick)
Q7_TOOL_USER_ACTION_FACTORY(quadrupleClickWithMsg, kQuadrupleClick)
Q7_TOOL_USER_ACTION_FACTORY(holdWithMsg, kHold)
Q7_TOOL_USER_ACTION_FACTORY(clickHoldWithMsg, kClickHold)
Q7_TOOL_USER_ACTION_FACTORY(escWithMsg, kEsc)
Q7_TOOL_USER_ACTION_FACTORY(shiftWithMsg, kShift)
Q7_TOOL_USER_ACTION_FACTORY(fnWithMsg, kFn)
Q7_TOOL_USER_ACTION_FACTORY(ctlWithMsg, kCtl)
Q7_TOOL_USER_ACTION_FACTORY(altWithMsg, kAlt)
Q7_TOOL_USER_ACTION_FACTORY(cmdWithMsg, kCmd)
Q7_TOOL_USER_ACTION_FACTORY(capsLockWithMsg, kCapsLock)
Q7_TOOL_USER_ACTION_FACTORY(backspaceWithMsg, kBackspace)
Q7_TOOL_USER_ACTION_FACTORY(shiftClickWithMsg, kShiftClick)
Q7_TOOL_USER_ACTION_FACTORY(cmdClickWithMsg, kCmdClick)
Q7_TOOL_USER_ACTION_FACTORY(cmdDoubleClickWithMsg, kCmdDoubleClick)
Q7_TOOL_USER_ACTION_FACTORY(cmdClickDragWithMsg, kCmdClickDrag)
Q7_TOOL_USER_ACTION_FACTORY(altDragWithMsg, kAltDrag)
Q7_TOOL_USER_ACTION_FACTORY(altClickDragWithMsg, kAltClickDrag)
Q7_TOOL_USER_ACTION_FACTORY(altDoubleClickWithMsg, kAltDoubleClick)
Q7_TOOL_USER_ACTION_FACTORY(altMouseScrollWithMsg, kAltMouseScroll)

#undef Q7_TOOL_USER_ACTION_FACTORY

std::string PWToolUserAction::actionKey() const
{
    const TriggerText* text = triggerText(m_ToolUserAction_ID);
    return text != nullptr ? text->key : kNotSet;
}

std::string PWToolUserAction::actionMouse() const
{
    const TriggerText* text = triggerText(m_ToolUserAction_ID);
    return text != nullptr ? text->mouse : kNotSet;
}

std::string PWToolUserAction::description() const
{
    // A default-constructed action has identifier 0 and so reads as "Left Click", with both flags
    // "NO" and an empty message.
    const TriggerText* text = triggerText(m_ToolUserAction_ID);
    return std::string("TOOL USER ACTION: action(") + (text != nullptr ? text->name : kNotSet) + "), active(" +
           (m_Active ? "YES" : "NO") + "), enabled(" + (m_Enabled ? "YES" : "NO") + "), message(" + m_Message +
           ")";
}

} // namespace Q7_NS

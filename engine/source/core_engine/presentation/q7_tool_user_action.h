#pragma once

#include <string>

namespace Q7_NS {

/// One hint of the tool information bar: a trigger (mouse gesture, key, or modifier with a
/// gesture), what it does now, whether its key is held and whether it is available.
class PWToolUserAction {
public:
    /// The triggers; the numbers are the identifiers the information bar reads.
    enum Trigger : int {
        kClick = 0, kDrag = 1, kClickDrag = 2, kRightClick = 3, kDoubleClick = 4, kTripleClick = 5,
        kQuadrupleClick = 6, kHold = 7, kClickHold = 8, kEsc = 9, kShift = 10, kFn = 11, kCtl = 12,
        kAlt = 13, kCmd = 14, kCapsLock = 15, kBackspace = 16, kShiftClick = 17, kCmdClick = 18,
        kCmdDoubleClick = 19, kCmdClickDrag = 20, kAltDrag = 21, kAltClickDrag = 22,
        kAltDoubleClick = 23, kAltMouseScroll = 24,
    };

    PWToolUserAction() = default;
    PWToolUserAction(int userAction, bool active, std::string actionMessage, bool enabled)
        : m_ToolUserAction_ID(userAction), m_Active(active), m_Enabled(enabled), m_Message(std::move(actionMessage))
    {
    }

    static PWToolUserAction clickWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction dragWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction clickDragWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction doubleClickWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction tripleClickWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction quadrupleClickWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction holdWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction clickHoldWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction escWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction shiftWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction fnWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction ctlWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction altWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction cmdWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction capsLockWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction backspaceWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction shiftClickWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction cmdClickWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction cmdDoubleClickWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction cmdClickDragWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction altDragWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction altClickDragWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction altDoubleClickWithMsg(std::string message, bool active, bool enabled);
    static PWToolUserAction altMouseScrollWithMsg(std::string message, bool active, bool enabled);

    /// The key part shown in the key box ("esc", a modifier symbol, or empty); "<Not set>"
    /// for an identifier outside the table.
    std::string actionKey() const;
    /// The mouse part ("Click", "Drag", ...), empty for a key alone; "<Not set>" outside the
    /// table.
    std::string actionMouse() const;
    bool hasKey() const { return !actionKey().empty(); }
    bool hasMouse() const { return !actionMouse().empty(); }
    /// One line naming the trigger, both flags and the message, for logs.
    std::string description() const;

    int m_ToolUserAction_ID = 0;
    bool m_Active = false;
    bool m_Enabled = false;
    std::string m_Message;
};

} // namespace Q7_NS

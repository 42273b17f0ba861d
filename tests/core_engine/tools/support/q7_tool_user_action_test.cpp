/*
 * Checks how a PWToolUserAction turns its numeric id into a mouse part, a key part and a
 * description line. A table runs the factories with one message and one pair of flags, then
 * compares each result with its row. Id 3 has no row and is built through the constructor instead,
 * as are two ids just outside the range 0 to 24.
 */
#include "core_engine/presentation/q7_tool_user_action.h"

#include <gtest/gtest.h>

namespace Q7_NS {
namespace {

using Factory = PWToolUserAction (*)(std::string, bool, bool);

// One expected trigger. An empty mouse or key text means the trigger lacks that part, and name is
// the wording inside action(...) in the description, which can differ from the key text: id 12
// shows "Super" but is described as "Control".
struct Row {
    Factory factory;
    int id;
    const char* mouse;
    const char* key;
    const char* name;
};

TEST(PWToolUserAction, EveryFactoryMakesItsTriggerWithItsParts)
{
    // Some rows differ only in their id, such as 1 and 2 or 21 and 22, so the texts alone can't
    // tell those triggers apart.
    const Row rows[] = {
        {&PWToolUserAction::clickWithMsg, 0, "Click", "", "Left Click"},
        {&PWToolUserAction::dragWithMsg, 1, "Drag", "", "Left Drag"},
        {&PWToolUserAction::clickDragWithMsg, 2, "Drag", "", "Left Drag"},
        {&PWToolUserAction::doubleClickWithMsg, 4, "Double-click", "", "Double Click"},
        {&PWToolUserAction::tripleClickWithMsg, 5, "Triple-click", "", "Triple Click"},
        {&PWToolUserAction::quadrupleClickWithMsg, 6, "Quadruple-click", "", "Quadruple Click"},
        {&PWToolUserAction::holdWithMsg, 7, "Hold", "", "Hold"},
        {&PWToolUserAction::clickHoldWithMsg, 8, "Click-hold", "", "Click Hold"},
        {&PWToolUserAction::escWithMsg, 9, "", "esc", "ESC"},
        {&PWToolUserAction::shiftWithMsg, 10, "", "Shift", "Shift"},
        {&PWToolUserAction::fnWithMsg, 11, "", "fn", "Function"},
        {&PWToolUserAction::ctlWithMsg, 12, "", "Super", "Control"},
        {&PWToolUserAction::altWithMsg, 13, "", "Alt", "Alt"},
        {&PWToolUserAction::cmdWithMsg, 14, "", "Ctrl", "Command"},
        {&PWToolUserAction::capsLockWithMsg, 15, "", "Caps Lock", "Caps Lock"},
        {&PWToolUserAction::backspaceWithMsg, 16, "", "Backspace", "Backspace"},
        {&PWToolUserAction::shiftClickWithMsg, 17, "Click", "Shift", "Shift Click"},
        {&PWToolUserAction::cmdClickWithMsg, 18, "Click", "Ctrl", "Cmd Click"},
        {&PWToolUserAction::cmdDoubleClickWithMsg, 19, "Double-click", "Ctrl", "Cmd Double Click"},
        {&PWToolUserAction::cmdClickDragWithMsg, 20, "Drag", "Ctrl", "Cmd Drag"},
        {&PWToolUserAction::altDragWithMsg, 21, "Drag", "Alt", "Alt Drag"},
        {&PWToolUserAction::altClickDragWithMsg, 22, "Drag", "Alt", "Alt Drag"},
        {&PWToolUserAction::altDoubleClickWithMsg, 23, "Double-click", "Alt", "Alt Double Click"},
        {&PWToolUserAction::altMouseScrollWithMsg, 24, "Mouse scroll", "Alt", "Alt Mouse Scroll"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The two flags have opposite values so that swapping them would show up in the
        // description as active(NO), enabled(YES).
        const PWToolUserAction action = row.factory("add node", true, false);
        EXPECT_EQ(action.m_ToolUserAction_ID, row.id);
        EXPECT_EQ(action.actionMouse(), row.mouse);
        EXPECT_EQ(action.actionKey(), row.key);
        // The expected answer comes from the row itself: a part counts as present exactly when its
        // text is not empty.
        EXPECT_EQ(action.hasMouse(), *row.mouse != '\0');
        EXPECT_EQ(action.hasKey(), *row.key != '\0');
        EXPECT_EQ(action.description(), std::string("TOOL USER ACTION: action(") + row.name +
                                             "), active(YES), enabled(NO), message(add node)");
    }
}

TEST(PWToolUserAction, TheRightClickAndUnknownTriggers)
{
    // The constructor takes the active flag before the message and the enabled flag after it,
    // unlike the factories, which take the message first.
    const PWToolUserAction right(3, false, "menu", true);
    EXPECT_EQ(right.actionMouse(), "Right-click");
    EXPECT_FALSE(right.hasKey());
    EXPECT_EQ(right.description(), "TOOL USER ACTION: action(Right Click), active(NO), enabled(YES), message(menu)");

    // These are the nearest ids on either side of 0 to 24, so an off-by-one in the range check
    // would be caught.
    for (int id : {-1, 25}) {
        const PWToolUserAction unknown(id, false, "x", false);
        EXPECT_EQ(unknown.actionMouse(), "<Not set>");
        EXPECT_EQ(unknown.actionKey(), "<Not set>");
        EXPECT_TRUE(unknown.hasKey()); // the placeholder counts as a part
        EXPECT_TRUE(unknown.hasMouse());
    }
}

} // namespace
} // namespace Q7_NS

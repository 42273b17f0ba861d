#include "core_engine/tools/q7_tool_triggers.h"

// Only the trigger table is needed here; the information-bar entry type of the tool interface
// stays out of this file.
#include "core_engine/tools/q7_tool_user_action.h"

namespace Q7_NS {

std::string userActionTriggerText(int trigger)
{
    if (trigger < PWToolUserAction::kClick || trigger > PWToolUserAction::kAltMouseScroll)
        return {};
    const PWToolUserAction action(trigger, false, std::string(), true);
    const std::string key = action.actionKey();
    const std::string mouse = action.actionMouse();
    return key.empty() ? mouse : mouse.empty() ? key : key + " " + mouse;
}

} // namespace Q7_NS

#pragma once

#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/tools/q7_tool_triggers.h"

#include <string>
#include <utility>

namespace Q7_NS {

/// One information-bar entry of a tool: the trigger's text, what it does now, whether its key
/// is held and whether it is available.
inline PWToolUserAction toolEntry(int trigger, std::string message, bool active, bool enabled)
{
    PWToolUserAction entry;
    entry.trigger = userActionTriggerText(trigger);
    entry.action = std::move(message);
    entry.active = active;
    entry.enabled = enabled;
    return entry;
}

} // namespace Q7_NS

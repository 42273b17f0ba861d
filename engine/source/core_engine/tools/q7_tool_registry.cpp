#include "core_engine/tools/q7_tool_registry.h"

namespace Q7_NS {

ToolRegistry& toolFactories()
{
    // Made on first use, so that registrations in other files' static objects find it whatever
    // the order in which those files start.
    static ToolRegistry registry;
    return registry;
}

} // namespace Q7_NS

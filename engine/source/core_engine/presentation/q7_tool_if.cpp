/*
 * Turns event and tool numbers into constant strings through switches whose cases are generated
 * from the .def lists, so a row added there is named here too.
 */
#include "core_engine/presentation/q7_tool_if.h"

namespace Q7_NS {

const char* toolEventName(int event)
{
    switch (event) {
#define Q7_TOOL_EVENT(name, value) \
    case name:                     \
        return #name;
#include "core_engine/presentation/q7_tool_events.def"
#undef Q7_TOOL_EVENT
    default:
        return nullptr;
    }
}

const char* toolIdName(long toolId)
{
    switch (toolId) {
#define Q7_TOOL_ID(name, value) \
    case name:                  \
        return #name;
#include "core_engine/commands/q7_tool_ids.def"
#undef Q7_TOOL_ID
    default:
        return nullptr;
    }
}

const char* standardToolName(long toolId)
{
    switch (toolId) {
// Uses only the id and displayName columns. Two rows of equal value would be duplicate cases and
// fail to compile.
#define Q7_TOOL(id, value, cls, displayName, ...) \
    case id:                                      \
        return displayName;
#include "core_engine/commands/q7_tools.def"
#undef Q7_TOOL
    default:
        return nullptr;
    }
}

} // namespace Q7_NS

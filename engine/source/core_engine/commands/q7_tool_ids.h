#pragma once

// The tools' identifiers sit with the commands, below the tools, so that a command that hands
// the view to a tool names it.

namespace Q7_NS {

/// The identifiers under which the tools are registered.
enum ToolId : long {
#define Q7_TOOL_ID(name, value) name = value,
#include "core_engine/commands/q7_tool_ids.def"
#undef Q7_TOOL_ID
};

} // namespace Q7_NS

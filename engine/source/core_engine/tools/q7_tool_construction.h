#pragma once

#include "core_engine/tools/q7_tool_registry.h"

#include <cstddef>

namespace Q7_NS {

/// One row of the tool table: the identifier and how its one tool object is made, in the
/// state a fresh tool starts in (no context, state 0).
struct ToolConstruction {
    long toolId;
    std::unique_ptr<Tool_IF> (*make)();
};

/// The engine's tools by identifier. Each tool adds its row to the table in
/// q7_tool_construction.cpp.
const ToolConstruction* toolConstructions(std::size_t& count);

/// Adds every row of the table that the registry does not hold yet; start-up calls it, and
/// calling it again adds nothing. Returns how many rows were added.
std::size_t registerTools(ToolRegistry& registry);

} // namespace Q7_NS

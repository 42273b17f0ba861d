#pragma once

#include "core_engine/foundation/q7_registry.h"

#include <functional>
#include <memory>

namespace Q7_NS {

class Tool_IF;

/// Makes the one tool object of an identifier.
using ToolFactory = std::function<std::unique_ptr<Tool_IF>()>;

/// The tools by identifier (0 pointer, 1 text, 100 and up the shape tools, ...). Engine start-up
/// adds the rows of the tool table (registerTools, q7_tool_construction); the application
/// manager makes one tool per entry.
using ToolRegistry = Registry<long, ToolFactory>;
using ToolRegistration = Registration<ToolRegistry>;

/// The process's registry, made on first use.
ToolRegistry& toolFactories();

} // namespace Q7_NS

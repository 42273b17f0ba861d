/*
 * Fills the tool registry with factories for the selection tools; a tool object is built only when
 * its factory runs.
 */
#include "core_engine/tools/q7_selection_tools.h"

#include "core_engine/tools/q7_pointer_tool.h"
#include "core_engine/tools/q7_reshape_tool.h"
#include "core_engine/tools/q7_rotate_tool.h"
#include "core_engine/tools/q7_tool_registry.h"

namespace Q7_NS {

namespace {

template <class Tool>
void add(long id)
{
    ToolRegistry& registry = toolFactories();
    // An id that is already registered keeps its present factory, whichever tool that one makes.
    if (registry.find(id) == nullptr)
        registry.add(id, [] { return std::unique_ptr<Tool_IF>(std::make_unique<Tool>()); });
}

} // namespace

void registerSelectionTools()
{
    add<PointerTool>(kPointerToolId);
    add<RotateTool>(kRotateToolId);
    add<ReshapeTool>(kReshapeToolId);
}

} // namespace Q7_NS

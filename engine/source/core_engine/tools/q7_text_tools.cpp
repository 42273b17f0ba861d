/*
 * Registers a maker for each of three text tools under its identifier, so a tool object is built
 * only when its maker runs.
 */
#include "core_engine/tools/q7_text_tools.h"

#include "core_engine/tools/q7_text_box_tool.h"
#include "core_engine/tools/q7_text_on_path_tool.h"
#include "core_engine/tools/q7_text_tool.h"
#include "core_engine/tools/q7_tool_registry.h"

namespace Q7_NS {

namespace {

template <class Tool>
void add(long id)
{
    ToolRegistry& registry = toolFactories();
    // An identifier already present keeps its first maker, whichever class that builds.
    if (registry.find(id) == nullptr)
        registry.add(id, [] { return std::unique_ptr<Tool_IF>(std::make_unique<Tool>()); });
}

} // namespace

void registerTextTools()
{
    add<TextTool>(kTextToolId);
    add<TextOnPathTool>(kTextOnPathToolId);
    add<TextBoxTool>(kTextBoxToolId);
}

} // namespace Q7_NS

/*
 * Expands q7_tools.def into a constant table that pairs a tool identifier with a pointer to a
 * makeTool instantiation, so the table holds recipes and no tool objects. registerTools walks it
 * in row order and hands the registry a factory for identifiers it lacks; toolConstructions
 * exposes the same rows read-only.
 */
#include "core_engine/tools/q7_tool_construction.h"

#include "core_engine/tools/q7_curve_tool.h"
#include "core_engine/tools/q7_flow_link_tool.h"
#include "core_engine/tools/q7_image_tool.h"
#include "core_engine/tools/q7_line_seg_tool.h"
#include "core_engine/tools/q7_multi_line_tool.h"
#include "core_engine/tools/q7_pointer_tool.h"
#include "core_engine/tools/q7_reshape_tool.h"
#include "core_engine/tools/q7_rotate_tool.h"
#include "core_engine/tools/q7_text_box_tool.h"
#include "core_engine/tools/q7_text_on_path_tool.h"
#include "core_engine/tools/q7_text_tool.h"
#include "core_engine/tools/q7_scribble_tool.h"
#include "core_engine/tools/q7_zoom_tool.h"

#include <iterator>

namespace Q7_NS {

namespace {

template <class Tool>
std::unique_ptr<Tool_IF> makeTool()
{
    return std::make_unique<Tool>();
}

// Expansion uses just the identifier and the class, so a row's class must be complete here through
// the includes above and default-constructible.
const ToolConstruction kTools[] = {
#define Q7_TOOL(id, value, cls, ...) {id, &makeTool<cls>},
#include "core_engine/commands/q7_tools.def"
#undef Q7_TOOL
};

} // namespace

const ToolConstruction* toolConstructions(std::size_t& count)
{
    count = std::size(kTools);
    return kTools;
}

std::size_t registerTools(ToolRegistry& registry)
{
    std::size_t added = 0;
    for (const ToolConstruction& row : kTools) {
        if (registry.contains(row.toolId))
            continue;
        registry.add(row.toolId, ToolFactory(row.make));
        ++added;
    }
    return added;
}

} // namespace Q7_NS

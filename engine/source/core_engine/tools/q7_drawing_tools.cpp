/*
 * Fills the tool registry with one factory per preset shape whose identifier is still free. A
 * factory runs when its tool is wanted, looks its preset up again and builds the shape tool with a
 * one-point stroke.
 */
#include "core_engine/tools/q7_drawing_tools.h"

#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/shapes/q7_preset_shapes.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/tools/q7_drawing_tool_support.h"
#include "core_engine/tools/q7_shape_tool.h"
#include "core_engine/tools/q7_tool_registry.h"

namespace Q7_NS {

namespace {

/// The line presets (the arcs, the spiral and the wave) draw no fill.
bool isLinePreset(int id) { return id >= 300 && id < 400; }

std::unique_ptr<Tool_IF> makeShapeTool(const PWPresetShape& preset)
{
    // Identifiers 300 to 399 give false and 400 gives true again; the style and the tool must
    // receive the same flag.
    const bool filled = !isLinePreset(preset.id);
    GraphicStyle style;
    style.has_stroke = true;
    style.has_fill = filled;
    style.stroke_width = kOnePointStroke;
    style.image_fill_type = kImageFit;
    if (preset.hasCorners) {
        style.setHasFillets(true);
        style.setFilletSpecification(preset.corners);
    }
    return std::make_unique<ShapeTool>(std::make_unique<GenericShape>(buildPresetOutline(preset.id), /*constrained=*/false),
                                       preset.name, filled, style);
}

} // namespace

void registerDrawingTools()
{
    ToolRegistry& registry = toolFactories();
    for (const PWPresetShape& preset : presetShapes()) {
        if (registry.contains(preset.id))
            continue;
        const int id = preset.id;
        // The closure holds the identifier alone, so the preset must still be findable under it
        // whenever the factory runs.
        registry.add(id, [id] { return makeShapeTool(*findPresetShape(id)); });
    }
}

} // namespace Q7_NS

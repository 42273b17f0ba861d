#include "ui/palettes/InspectorPaletteRegistry.h"

namespace Q7_NS {

InspectorPaletteRegistry& inspectorPalettes()
{
    // Made on first use, so that registrations in other files' static objects find it whatever
    // the order in which those files start.
    static InspectorPaletteRegistry registry;
    return registry;
}

} // namespace Q7_NS

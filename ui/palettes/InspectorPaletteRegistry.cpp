#include "ui/palettes/InspectorPaletteRegistry.h"

#include "ui/palettes/FlowPaletteController.h"
#include "ui/palettes/PagePaletteController.h"
#include "ui/palettes/ParagraphPaletteController.h"

namespace Q7_NS {

InspectorPaletteRegistry& inspectorPalettes()
{
    // Made on first use, so that registrations in other files' static objects find it whatever
    // the order in which those files start.
    static InspectorPaletteRegistry registry;
    return registry;
}

void registerInspectorPalettes()
{
    static const bool registered = [] {
        InspectorPaletteRegistry& registry = inspectorPalettes();
        registry.add(kPageInspector, InspectorPaletteEntry{QString::fromUtf8(PagePaletteController::kTitle), [] {
                         return std::unique_ptr<PaletteController>(std::make_unique<PagePaletteController>());
                     }});
        registry.add(kParagraphInspector,
                     InspectorPaletteEntry{QString::fromUtf8(ParagraphPaletteController::kTitle), [] {
                         return std::unique_ptr<PaletteController>(std::make_unique<ParagraphPaletteController>());
                     }});
        registry.add(kFlowInspector, InspectorPaletteEntry{QString::fromUtf8(FlowPaletteController::kTitle), [] {
                         return std::unique_ptr<PaletteController>(std::make_unique<FlowPaletteController>());
                     }});
        return true;
    }();
    (void)registered;
}

} // namespace Q7_NS

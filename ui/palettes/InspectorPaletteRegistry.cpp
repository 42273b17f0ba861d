#include "ui/palettes/InspectorPaletteRegistry.h"

#include "ui/palettes/ImagePaletteController.h"
#include "ui/palettes/ObjectPaletteController.h"
#include "ui/palettes/PagePaletteController.h"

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
        registry.add(kObjectInspector, InspectorPaletteEntry{QString::fromUtf8(ObjectPaletteController::kTitle), [] {
                         return std::unique_ptr<PaletteController>(std::make_unique<ObjectPaletteController>());
                     }});
        registry.add(kImageInspector, InspectorPaletteEntry{QString::fromUtf8(ImagePaletteController::kTitle), [] {
                         return std::unique_ptr<PaletteController>(std::make_unique<ImagePaletteController>());
                     }});
        return true;
    }();
    (void)registered;
}

} // namespace Q7_NS

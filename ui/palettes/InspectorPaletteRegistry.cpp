/*
 * Fills one process-wide table that gives each inspector palette's place a title and a factory for
 * its controller. registerInspectorPalettes goes through a fixed list of controller types and
 * files each one by way of the addPalette template. No controller is built here; that happens when
 * an entry's make function is called.
 */
#include "ui/palettes/InspectorPaletteRegistry.h"

#include "ui/palettes/CharactersPaletteController.h"
#include "ui/palettes/CornerPaletteController.h"
#include "ui/palettes/DocumentPaletteController.h"
#include "ui/palettes/FillPaletteController.h"
#include "ui/palettes/FlowPaletteController.h"
#include "ui/palettes/ImagePaletteController.h"
#include "ui/palettes/ObjectPaletteController.h"
#include "ui/palettes/PagePaletteController.h"
#include "ui/palettes/ParagraphPaletteController.h"
#include "ui/palettes/ShadowPaletteController.h"
#include "ui/palettes/StrokePaletteController.h"

namespace Q7_NS {

namespace {

// Controller needs a UTF-8 kTitle and a default constructor. The factory makes a new controller at
// each call and passes its ownership to the caller.
template <typename Controller>
void addPalette(InspectorPaletteRegistry& registry, int place)
{
    registry.add(place, InspectorPaletteEntry{QString::fromUtf8(Controller::kTitle), [] {
                     return std::unique_ptr<PaletteController>(std::make_unique<Controller>());
                 }});
}

} // namespace

InspectorPaletteRegistry& inspectorPalettes()
{
    // Made on first use, so that registrations in other files' static objects find it whatever
    // the order in which those files start.
    static InspectorPaletteRegistry registry;
    return registry;
}

void registerInspectorPalettes()
{
    // A local static's initialiser runs once, even with several threads arriving together, so no
    // palette is added twice.
    static const bool registered = [] {
        InspectorPaletteRegistry& registry = inspectorPalettes();
        // The place number, not the order of these calls, says where a palette belongs: this first
        // call files place 10.
        addPalette<PagePaletteController>(registry, kPageInspector);
        addPalette<DocumentPaletteController>(registry, kDocumentInspector);
        addPalette<StrokePaletteController>(registry, kStrokeInspector);
        addPalette<ShadowPaletteController>(registry, kShadowInspector);
        addPalette<CornerPaletteController>(registry, kCornerInspector);
        addPalette<FillPaletteController>(registry, kFillInspector);
        addPalette<ParagraphPaletteController>(registry, kParagraphInspector);
        addPalette<FlowPaletteController>(registry, kFlowInspector);
        addPalette<ObjectPaletteController>(registry, kObjectInspector);
        addPalette<ImagePaletteController>(registry, kImageInspector);
        addPalette<CharactersPaletteController>(registry, kCharactersInspector);
        return true;
    }();
    (void)registered;
}

} // namespace Q7_NS

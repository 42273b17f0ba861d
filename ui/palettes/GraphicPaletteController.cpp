#include "ui/palettes/GraphicPaletteController.h"

#include "ui/palettes/PaletteControls.h"

namespace Q7_NS {

void GraphicPaletteController::processPCChange()
{
    receivePCSelectionChanged();
}

void GraphicPaletteController::receivePCSelectionChanged()
{
    if (!hasSelectedGraphics()) {
        enableGraphicsControls(false);
        return;
    }
    enableGraphicsControls(true);
    loadGraphicsControlValues();
}

bool GraphicPaletteController::hasSelectedGraphics() const
{
    return PaletteControls::hasSelectedGraphics(currentPC());
}

void GraphicPaletteController::reloadSelectedGraphics()
{
    if (hasSelectedGraphics())
        loadGraphicsControlValues();
}

} // namespace Q7_NS

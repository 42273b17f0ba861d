/*
 * Turns notices about the selection into calls on the derived palette, which enables or clears its
 * controls and loads them from the selected graphics.
 */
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
    // Enabling comes first because a load may disable some controls again, as for a frame with one
    // column.
    enableGraphicsControls(true);
    loadGraphicsControlValues();
}

void GraphicPaletteController::receivePCSelectionStyleChanged()
{
    reloadSelectedGraphics();
}

void GraphicPaletteController::syncPaletteBody()
{
    enableGraphicsControls(false);
    AppManPaletteController::syncPaletteBody();
}

void GraphicPaletteController::finishGraphicSetUp(const QString& title, std::string openStateKey)
{
    // Derived overrides dereference their controls, which do not exist before the body does.
    if (isPaletteBodyMade())
        enableGraphicsControls(false);
    finishSetUp(title, std::move(openStateKey));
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

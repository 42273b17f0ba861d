#pragma once

#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/QCInspectorController.h"

namespace pw_test {

/// The inspector panel's palette of that class; null when the panel holds none.
template <class Palette>
Palette* inspectorPalette(Q7_NS::QCInspectorController& panel)
{
    for (const auto& controller : panel.paletteManager().paletteControllers())
        if (auto* palette = dynamic_cast<Palette*>(controller.get()))
            return palette;
    return nullptr;
}

} // namespace pw_test

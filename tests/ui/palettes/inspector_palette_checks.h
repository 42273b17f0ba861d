#pragma once

#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/QCInspectorController.h"

#include "application/q7_user_defaults.h"

#include <gtest/gtest.h>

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

/// A palette made while its open-state default is off starts closed and opening it sets the
/// default; the next one then starts open, and closing it clears the default again.
template <class Palette>
void expectOpenStateKept(bool (Q7_NS::PWUserDefaultsManager::*isOpen)() const,
                         void (Q7_NS::PWUserDefaultsManager::*setOpen)(bool))
{
    Q7_NS::PWUserDefaultsManager& defaults = Q7_NS::PWUserDefaultsManager::sharedInstance();
    (defaults.*setOpen)(false);
    {
        Palette closed;
        EXPECT_FALSE(closed.paletteView().isExpanded());
        closed.paletteView().toggle();
        EXPECT_TRUE((defaults.*isOpen)());
    }
    Palette reopened;
    EXPECT_TRUE(reopened.paletteView().isExpanded());
    reopened.paletteView().toggle();
    EXPECT_FALSE((defaults.*isOpen)());
}

} // namespace pw_test

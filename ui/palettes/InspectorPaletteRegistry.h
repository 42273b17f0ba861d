#pragma once

#include "core_engine/foundation/q7_registry.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace Q7_NS {

/// One inspector palette: its fixed English title and how to make it.
struct InspectorPaletteEntry {
    QString title;
    std::function<std::unique_ptr<QWidget>()> make;
};

/// The inspector palettes by their place in the inspector panel: each palette adds itself from
/// its own file under its order, and the panel makes them in that order.
using InspectorPaletteRegistry = Registry<int, InspectorPaletteEntry>;
using InspectorPaletteRegistration = Registration<InspectorPaletteRegistry>;

/// The process's registry, made on first use.
InspectorPaletteRegistry& inspectorPalettes();

} // namespace Q7_NS

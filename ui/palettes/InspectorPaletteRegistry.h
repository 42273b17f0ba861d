#pragma once

#include "core_engine/foundation/q7_registry.h"

#include <QString>

#include <functional>
#include <memory>

namespace Q7_NS {

class PaletteController;

/// The places of the inspector palettes in the order the panel appends them; the panel shows
/// the last appended on top, so Document heads it and Paragraph ends it.
enum InspectorPaletteOrder : int {
    kParagraphInspector = 1,
    kCharactersInspector = 2,
    kFlowInspector = 3,
    kShadowInspector = 4,
    kImageInspector = 5,
    kFillInspector = 6,
    kStrokeInspector = 7,
    kCornerInspector = 8,
    kObjectInspector = 9,
    kPageInspector = 10,
    kDocumentInspector = 11,
};

/// One inspector palette: its fixed English title and how to make its controller.
struct InspectorPaletteEntry {
    QString title;
    std::function<std::unique_ptr<PaletteController>()> make;
};

/// The inspector palettes by their place in the inspector panel: each palette adds itself from
/// its own file under its order, and the panel makes them in that order.
using InspectorPaletteRegistry = Registry<int, InspectorPaletteEntry>;
using InspectorPaletteRegistration = Registration<InspectorPaletteRegistry>;

/// The process's registry, made on first use.
InspectorPaletteRegistry& inspectorPalettes();

/// Adds the inspector palettes of the desktop layer to the registry; later calls add nothing.
/// The panel calls it before it makes its palettes: a registration object in the static
/// library would be dropped by the linker.
void registerInspectorPalettes();

} // namespace Q7_NS

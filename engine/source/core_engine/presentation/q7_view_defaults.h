#pragma once

#include "core_engine/foundation/q7_seam.h"

#include <memory>

namespace Q7_NS {

/// The stored view settings a presentation context starts from.
struct ViewDefaults {
    int viewEditMode = 0;
    bool snapToGridOn = false;
    bool snapToMarginsOn = false;
    int imageDisplayQuality = 7;
    bool showShapeOutlines = true;
    bool showMarginsAndBleed = true;
    bool showColumnsAndGutters = true;
    bool showInvisibleFlowItems = false;
    bool showGrid = false;
    bool showRunarounds = false;
    bool showHyperlinks = true;
    bool showTextShadows = true;
    bool showShapeShadows = true;
    bool desaturateStrokeAndFillColour = false;
    bool showImageType = false;
    bool showImageColouredBackground = false;
    bool showStrokeAndFillColour = false;
};

/// Where the view settings are kept (the user defaults of the desktop program).
class ViewDefaultsStore_IF {
public:
    virtual ~ViewDefaultsStore_IF() = default;
    virtual ViewDefaults read() const = 0;
    virtual void setSnapToGridOn(bool on) = 0;
    virtual void setSnapToMarginsOn(bool on) = 0;
};

/// Installed by the program's start-up; without one the built-in settings apply and changes
/// are not kept.
using ViewDefaultsSeam = Seam<std::shared_ptr<ViewDefaultsStore_IF>>;

} // namespace Q7_NS

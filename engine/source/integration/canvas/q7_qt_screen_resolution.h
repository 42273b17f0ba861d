#pragma once

#include "core_engine/render/q7_screen_resolution.h"

namespace Q7_NS {

/// The main screen as Qt's primary screen reports it. Without a QGuiApplication (or a
/// screen) it reports nothing, so the engine falls back to 96 per inch.
class QtScreenResolutionService : public ScreenResolutionService_IF {
public:
    ScreenMeasurement measureMainScreen() override;
    /// Screen changes (a new primary screen, a new size or resolution) reach the callback
    /// as a display mode change.
    void registerReconfigurationCallback(DisplayReconfigurationCallback callback) override;
};

} // namespace Q7_NS

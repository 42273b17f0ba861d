#pragma once

#include "core_engine/render/q7_screen_resolution.h"

namespace pw_test {

/// A main screen with the measurement a test gives it; records how often it was measured
/// and keeps the reconfiguration callback it was handed, so a test can send notices.
class FakeScreenResolutionService : public Q7_NS::ScreenResolutionService_IF {
public:
    explicit FakeScreenResolutionService(Q7_NS::ScreenMeasurement screen) : screen(screen) {}

    Q7_NS::ScreenMeasurement measureMainScreen() override;
    void registerReconfigurationCallback(Q7_NS::DisplayReconfigurationCallback callback) override;

    /// Sends a reconfiguration notice through the registered callback, if any.
    void notify(unsigned flags) const;

    Q7_NS::ScreenMeasurement screen;
    int measurements = 0;
    int registrations = 0;
    Q7_NS::DisplayReconfigurationCallback callback = nullptr;
};

} // namespace pw_test

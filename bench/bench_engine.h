#pragma once

// The engine's start-up as the benchmarks run it.

#include "core_engine/render/q7_screen_resolution.h"
#include "integration/q7_platform_services.h"

#include <memory>

namespace pw_bench {

/// A 96-per-inch screen, so that the figures do not depend on the machine's display.
class FixedScreen final : public Q7_NS::ScreenResolutionService_IF {
public:
    Q7_NS::ScreenMeasurement measureMainScreen() override { return {0, 0, 96}; }
    void registerReconfigurationCallback(Q7_NS::DisplayReconfigurationCallback) override {}
};

/// The platform's start-up with the fixed screen, once per program.
inline void startBenchEngine()
{
    static const bool started = [] {
        Q7_NS::EngineOptions options = Q7_NS::platformEngineOptions();
        options.screenResolution = std::make_shared<FixedScreen>();
        Q7_NS::startEngine(options);
        return true;
    }();
    (void)started;
}

} // namespace pw_bench

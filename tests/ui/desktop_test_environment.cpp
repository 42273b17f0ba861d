#include "integration/q7_platform_services.h"
#include "ui/shell/PlatformTimerAdapter.h"

#include <gtest/gtest.h>

namespace {

/// The desktop layer's suite starts the engine as the desktop program does: the platform's
/// services and the desktop's timers.
class DesktopTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Q7_NS::DesktopServices desktop;
        desktop.timers = &Q7_NS::PlatformTimerAdapter::create;
        Q7_NS::startPlatformEngine(desktop);
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DesktopTestEnvironment);

} // namespace

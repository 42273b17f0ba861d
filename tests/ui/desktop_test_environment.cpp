#include "integration/q7_platform_services.h"
#include "ui/services/FontMenus.h"
#include "ui/shell/PlatformTimerAdapter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// The desktop layer's suite starts the engine as the desktop program does: the platform's
/// services, the desktop's timers and its font menus.
class DesktopTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Q7_NS::DesktopServices desktop;
        desktop.timers = &Q7_NS::PlatformTimerAdapter::create;
        desktop.menus = std::make_shared<Q7_NS::FontMenus>();
        Q7_NS::startPlatformEngine(desktop);
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DesktopTestEnvironment);

} // namespace

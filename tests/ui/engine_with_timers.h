#pragma once

#include "ui/shell/PlatformTimerAdapter.h"
#include "integration/q7_platform_services.h"
#include "support/qt_test_application.h"

namespace pw_test {

/// The test application and the engine with the program's timers: the windows' contexts, the
/// autosave and the save jobs run on timers, as they do in the program.
inline void startEngineWithProgramTimers()
{
    qtTestApplication();
    Q7_NS::DesktopServices desktop;
    desktop.timers = &Q7_NS::PlatformTimerAdapter::create;
    Q7_NS::startPlatformEngine(desktop);
}

} // namespace pw_test

#pragma once

#include "core_engine/foundation/q7_timer_if.h"
#include "core_engine/startup/q7_engine_startup.h"
#include "core_engine/styles/q7_font_platform_if.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// What the desktop layer adds to the platform services: its user defaults, alerts and
/// font menus (each may be null), the fontconfig pattern of its user font (empty:
/// fontconfig's default font), its timers (empty: no platform timers) and its application
/// manager (null: none).
struct DesktopServices {
    std::shared_ptr<UserDefaults_IF> defaults;
    std::shared_ptr<AlertPresenter_IF> alerts;
    std::shared_ptr<FontMenuBuilder_IF> menus;
    std::string userFontPattern;
    PlatformTimerFactory timers;
    std::shared_ptr<ApplicationManager_IF> applicationManager;
};

/// The engine's options filled with this platform's services: the colour manager (lcms2), the
/// installed fonts (fontconfig) with the desktop's defaults, alerts and menus, the render
/// images, Qt's primary screen, the clipboards over Qt's pasteboards (alerting through the
/// desktop's alerts), the desktop's timers and application manager, and the
/// program's hyphenation resources.
EngineOptions platformEngineOptions(DesktopServices desktop = DesktopServices());

/// startEngine with platformEngineOptions: the one start-up of a program (the desktop program,
/// the driver, the benchmarks) and of the platform layer's tests. Lists the installed fonts.
void startPlatformEngine(DesktopServices desktop = DesktopServices());

} // namespace Q7_NS

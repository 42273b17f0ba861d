#pragma once

#include "core_engine/styles/q7_font_platform_if.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// What the desktop layer adds to the platform services: its user defaults, alerts and
/// font menus (each may be null), and the fontconfig pattern of its user font (empty:
/// fontconfig's default font).
struct DesktopServices {
    std::shared_ptr<UserDefaults_IF> defaults;
    std::shared_ptr<AlertPresenter_IF> alerts;
    std::shared_ptr<FontMenuBuilder_IF> menus;
    std::string userFontPattern;
};

/// Installs the platform's colour-manager factory (lcms2), font source (fontconfig), render
/// image factory, screen resolution service (Qt's primary screen), glyph node factory and text
/// layout in the engine's registration points. Call once at start-up, before the first colour is made
/// and before FontManagerImpl::init; the installed fonts are listed here.
void registerPlatformServices(DesktopServices desktop = DesktopServices());

} // namespace Q7_NS

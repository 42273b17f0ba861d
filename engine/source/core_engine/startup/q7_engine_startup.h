#pragma once

#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/foundation/q7_timer_if.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/selection/q7_platform_clipboard_if.h"
#include "core_engine/styles/q7_colour_manager_impl_if.h"
#include "core_engine/styles/q7_font_platform_if.h"

#include <filesystem>
#include <memory>

namespace Q7_NS {

/// The services the platform supplies to the engine at start-up. Whatever is left empty stays
/// uninstalled: a program fills every field (the platform layer's platformEngineOptions does),
/// a test only those it uses.
struct EngineOptions {
    /// Makes the platform colour manager; without one no colour can be made.
    ColourManagerImplFactory colourPlatform;
    /// The installed fonts, user defaults, alerts and font menus; without fonts the font
    /// manager is not loaded and a metrics-only font stands in.
    FontManagerPlatform fontPlatform;
    RenderImageFactory renderImages;
    std::shared_ptr<ScreenResolutionService_IF> screenResolution;
    PlatformTimerFactory timers;
    /// Makes the clipboards over the desktop's pasteboards; without it copies stay inside the
    /// engine.
    PlatformClipboardFactory platformClipboards;
    /// The folder of hyphenation resources; empty: the running program's own (beside its
    /// install prefix, or in its build tree).
    std::filesystem::path hyphenationFolder;
    /// The application's settings (working units, image resources); the desktop program's.
    std::shared_ptr<ApplicationManager_IF> applicationManager;
};

/// Installs every seam of the engine: its own text layout, element layout factory, glyph node
/// factory, page context, document file format and on-canvas controllers, and from the options
/// the colour and font platforms, render images, screen resolution, timers, platform
/// clipboards, hyphenation resources and the
/// application manager; adds the engine's tools to the tool registry. Then the
/// registries start from them: the colour registry afresh (with a colour platform), the
/// fonts loaded and the default text styles made again (with a font platform).
/// Call once, first thing: colours, styles and documents made before are void. The seams
/// share ownership of what they hold and release it at exit; a test swaps a single seam with
/// its Seam<...>::Scoped. The copy manager and the pasteboard it is given belong to a
/// program's ProcessCopyManager, made before this and ended before main returns; a run that owns
/// none has no copy manager to give a pasteboard.
void startEngine(const EngineOptions& options);

} // namespace Q7_NS

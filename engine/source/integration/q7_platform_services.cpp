#include "integration/q7_platform_services.h"

#include "core_engine/hyphenation/q7_hyphenation_resources.h"
#include "integration/canvas/q7_qt_screen_resolution.h"
#include "integration/clipboard/q7_platform_clipboard.h"
#include "integration/colour/q7_platform_colour_manager.h"
#include "integration/fonts/q7_fontconfig_font_platform.h"
#include "integration/images/q7_render_images.h"

namespace Q7_NS {

EngineOptions platformEngineOptions(DesktopServices desktop)
{
    EngineOptions options;
    options.colourPlatform = &PlatformColourManagerImpl::create;
    options.fontPlatform.fonts = std::make_shared<FontconfigFontPlatform>(std::move(desktop.userFontPattern));
    options.fontPlatform.defaults = std::move(desktop.defaults);
    options.platformClipboards = platformClipboardFactory(desktop.alerts);
    options.fontPlatform.alerts = std::move(desktop.alerts);
    options.fontPlatform.menus = std::move(desktop.menus);
    options.renderImages = &createRenderImageForType;
    options.screenResolution = std::make_shared<QtScreenResolutionService>();
    options.timers = std::move(desktop.timers);
    options.applicationManager = std::move(desktop.applicationManager);
    options.hyphenationFolder = programHyphenationResources();
    return options;
}

void startPlatformEngine(DesktopServices desktop)
{
    startEngine(platformEngineOptions(std::move(desktop)));
}

} // namespace Q7_NS

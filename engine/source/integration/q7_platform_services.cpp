#include "integration/q7_platform_services.h"

#include "core_engine/portrayal/q7_glyph_node_factory.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_reflow_text_layout.h"
#include "integration/fonts/q7_fontconfig_font_platform.h"
#include "integration/colour/q7_platform_colour_manager.h"
#include "integration/canvas/q7_qt_screen_resolution.h"
#include "integration/images/q7_render_images.h"

namespace Q7_NS {

void registerPlatformServices(DesktopServices desktop)
{
    ColourManagerBody::setPlatformFactory(&PlatformColourManagerImpl::create);
    FontManagerPlatform platform;
    platform.fonts = std::make_shared<FontconfigFontPlatform>(std::move(desktop.userFontPattern));
    platform.defaults = std::move(desktop.defaults);
    platform.alerts = std::move(desktop.alerts);
    platform.menus = std::move(desktop.menus);
    FontManagerImpl::setPlatform(std::move(platform));
    registerRenderImageFactory();
    setScreenResolutionService(std::make_shared<QtScreenResolutionService>());
    registerPortrayalGlyphNodes();
    registerReflowTextLayout();
}

} // namespace Q7_NS

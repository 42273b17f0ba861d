/*
 * Brings the engine up in three stages: implementations go into the seams, tools go into their
 * registry, and then the colour, font and style singletons are rebuilt from what the seams hold.
 * startEngine runs the stages in that order because the rebuild calls back into the seams; the
 * colour registry, for one, makes its platform manager through the factory just installed. The
 * engine's own implementations are fixed here, while the platform services come from the caller's
 * EngineOptions. An options field left empty skips the rebuild that depends on it.
 */
#include "core_engine/startup/q7_engine_startup.h"

#include "core_engine/commands/q7_page_commands.h"
#include "core_engine/document/q7_document_file_format.h"
#include "core_engine/document/q7_element_layout_factory.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/hyphenation/q7_hyphenation_resources.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/portrayal/q7_glyph_node_factory.h"
#include "core_engine/portrayal/q7_graphic_control_if.h"
#include "core_engine/portrayal/q7_page_number_context.h"
#include "core_engine/presentation/q7_copy_manager.h"
#include "core_engine/presentation/q7_presentation_commands.h"
#include "core_engine/selection/q7_clipboard_graphic_collection.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_glyph_node_factory_if.h"
#include "core_engine/text/q7_page_context_if.h"
#include "core_engine/text/q7_reflow_text_layout.h"
#include "core_engine/tools/q7_drawing_tools.h"
#include "core_engine/tools/q7_graphic_controllers.h"
#include "core_engine/tools/q7_tool_construction.h"

namespace Q7_NS {

namespace {

void installEngineSeams()
{
    TextLayoutSeam::install(std::make_shared<ReflowTextLayout>());
    ElementLayoutFactorySeam::install(std::make_shared<PortrayalElementLayoutFactory>());
    GlyphNodeFactorySeam::install(std::make_shared<PortrayalGlyphNodeFactory>());
    // The page number context is a singleton that outlives every layout pass.
    PageContextSeam::install(unowned<PageContext_IF>(PageNumberContext::instance()));
    DocumentFileFormatSeam::install(documentFileFormat());
    GraphicControllerFactorySeam::install(makeGraphicControllerFactory());
    // The graphics are only borrowed for the call. The result owns the ClipboardGraphics filled
    // from them, and the explicit conversion makes the lambda return the interface type rather
    // than the concrete one.
    SpreadGraphicsCopierSeam::install([](const std::vector<const DE_IF*>& graphics) {
        auto copies = std::make_unique<ClipboardGraphics>();
        copies->setFromGraphics(graphics);
        return std::unique_ptr<GraphicCollection_IF>(std::make_unique<ClipboardGraphicCollection>(std::move(copies)));
    });
    registerPresentationCommands();
    registerDrawingTools();
}

// Fields are handed on as they come, empty ones included; only the hyphenation folder has a
// replacement chosen here.
void installPlatformSeams(const EngineOptions& options)
{
    ColourPlatformSeam::install(options.colourPlatform);
    FontPlatformSeam::install(options.fontPlatform);
    RenderImageFactorySeam::install(options.renderImages);
    ScreenResolutionSeam::install(options.screenResolution);
    PlatformTimerSeam::install(options.timers);
    Seam<PlatformClipboardFactory>::install(options.platformClipboards);
    HyphenationResourcesSeam::install(HyphenationResources{
        options.hyphenationFolder.empty() ? programHyphenationResources() : options.hyphenationFolder});
    ApplicationManagerSeam::install(options.applicationManager);
    // The copy manager binds to the first general pasteboard a start-up offers.
    setUpCopyManager();
}

} // namespace

void startEngine(const EngineOptions& options)
{
    installEngineSeams();
    installPlatformSeams(options);
    // Nothing is removed first, so this relies on the registry's own handling of repeated
    // registration when the engine is started again.
    registerTools(toolFactories());
    // The registries start from what is installed now, whatever an earlier start left.
    if (options.colourPlatform)
        ColourManagerBody::instance().reset();
    // Only the fonts member decides: without it neither the font manager nor the default styles
    // are touched, even if other parts of fontPlatform are set.
    if (options.fontPlatform.fonts) {
        FontManagerImpl::instance().init();
        // The default styles name the default font.
        ContentStyleManagerImpl::instance().reset();
    }
    // The manager makes its tools and commands once everything above is registered.
    if (options.applicationManager)
        options.applicationManager->adoptEngineRegistries();
}

} // namespace Q7_NS

#include "integration/q7_platform_services.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/hyphenation/q7_hyphenation_resources.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "integration/colour/q7_platform_colour_manager.h"
#include "integration/fonts/q7_fontconfig_font_platform.h"
#include "integration/q7_qt_services.h"

#include <utility>
#include <vector>

namespace Q7_NS {

namespace {

/// The screen of a program without a Qt application: none, as Qt's service reports it then,
/// so the engine falls back to 96 per inch.
class NoScreen final : public ScreenResolutionService_IF {
public:
    ScreenMeasurement measureMainScreen() override { return {}; }
    void registerReconfigurationCallback(DisplayReconfigurationCallback) override {}
};

/// A platform clipboard made when first written or read: the engine makes its clipboards as
/// it starts, and the Qt services they stand on open with the first that is used. Until then
/// it answers as a new one does: nothing counted, no change seen (a desktop clipboard's
/// changes reach only a program with a Qt application, which a program without the services
/// cannot have).
class ClipboardOnFirstUse final : public PlatformClipboard_IF {
public:
    ClipboardOnFirstUse(std::shared_ptr<AlertPresenter_IF> alerts, PasteboardKind kind)
        : m_alerts(std::move(alerts)), m_kind(kind)
    {
    }

    void updateAvailableDataTypes() override { made().updateAvailableDataTypes(); }
    void clear() override
    {
        if (m_made)
            m_made->clear();
    }
    bool hasFiles() const override { return m_made && m_made->hasFiles(); }
    bool hasData() const override { return m_made && m_made->hasData(); }
    bool hasText() const override { return m_made && m_made->hasText(); }
    bool hasImages() const override { return m_made && m_made->hasImages(); }
    bool hasSeveralItems() const override { return m_made && m_made->hasSeveralItems(); }
    uint64_t getTextCount() const override { return m_made ? m_made->getTextCount() : 0; }
    uint64_t getImageCount() const override { return m_made ? m_made->getImageCount() : 0; }
    void setText(const ContentStream_IF& stream, ContentItemPosition first, ContentItemPosition end) override
    {
        made().setText(stream, first, end);
    }
    void setImages(const std::vector<RenderImage_IF*>& images) override { made().setImages(images); }
    void setGraphicsPicture(const std::vector<LE_IF*>& graphics) override { made().setGraphicsPicture(graphics); }
    void getData(ClipboardTexts& streams, ClipboardImages& images) override { made().getData(streams, images); }
    uint64_t changeCount() const override { return m_made ? m_made->changeCount() : 0; }

private:
    PlatformClipboard_IF& made()
    {
        if (!m_made) {
            m_made = qtServices().clipboardFactory(m_alerts)(m_kind);
            if (!m_made)
                throw Q7ProgramError("ClipboardOnFirstUse", "made()", "the platform made no clipboard");
        }
        return *m_made;
    }

    std::shared_ptr<AlertPresenter_IF> m_alerts;
    PasteboardKind m_kind;
    std::unique_ptr<PlatformClipboard_IF> m_made;
};

} // namespace

EngineOptions platformEngineOptions(DesktopServices desktop)
{
    EngineOptions options;
    options.colourPlatform = &PlatformColourManagerImpl::create;
    options.fontPlatform.fonts = std::make_shared<FontconfigFontPlatform>(std::move(desktop.userFontPattern));
    options.fontPlatform.defaults = std::move(desktop.defaults);
    if (qtServicesAtHand()) {
        options.platformClipboards = qtServices().clipboardFactory(desktop.alerts);
        options.screenResolution = qtServices().screenResolution();
    } else {
        // The services open with the first clipboard used, which most runs of the driver never
        // use; until they are open there is no Qt application, hence no screen.
        options.platformClipboards = [alerts = desktop.alerts](PasteboardKind kind) -> std::unique_ptr<PlatformClipboard_IF> {
            return std::make_unique<ClipboardOnFirstUse>(alerts, kind);
        };
        options.screenResolution = std::make_shared<NoScreen>();
    }
    options.fontPlatform.alerts = std::move(desktop.alerts);
    options.fontPlatform.menus = std::move(desktop.menus);
    options.renderImages = [](const std::string& uti) { return qtServices().renderImageForType(uti); };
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

#include "ui/shell/Desktop_Q7Builder.h"

#include "ui/widgets/CustomColours.h"
#include "ui/widgets/DialogKeyboard.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "ui/widgets/PlatformMouseManagerImpl.h"

#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "core_engine/commands/q7_command_ids.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/render/q7_interface_colours.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/shapes/q7_preset_shapes.h"
#include "core_engine/unicode/q7_character_data.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

/// The artwork drawn at its own pixel size and encoded as PNG, which the engine's images
/// read; empty when the file is missing or is no SVG.
QByteArray rasteriseArtwork(const QString& path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty())
        return {};
    QImage pixels(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    {
        QPainter painter(&pixels);
        renderer.render(&painter);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!pixels.save(&buffer, "PNG"))
        return {};
    return png;
}

/// The engine's cursor holder shows cursors through the desktop's cursor service.
class DesktopMouseManagerImpl final : public MouseManagerImpl_IF {
public:
    DesktopMouseManagerImpl() : m_service(std::make_unique<PlatformMouseManagerImpl>()) {}
    void setCursor(uint16_t cursorId) override
    {
        // Tools ask again for the cursor they show whenever the view moves under a still
        // pointer (every wheel notch). Finding the widget under the pointer asks the display
        // server, and setting a cursor sends it a request: the same cursor for the widget that
        // still has the pointer is already there, or on its way.
        if (cursorId == m_lastCursor && m_lastTarget && m_lastTarget->underMouse())
            return;
        QWidget* target = QApplication::widgetAt(QCursor::pos());
        m_service->setCursorTarget(target);
        m_service->setCursor(cursorId);
        m_lastCursor = cursorId;
        m_lastTarget = target;
    }

private:
    std::unique_ptr<PlatformMouseManagerImpl> m_service;
    uint16_t m_lastCursor = 0;
    QPointer<QWidget> m_lastTarget;
};

/// The engine's interface colours from the desktop's colour manager, light or dark.
class DesktopInterfaceColours final : public InterfaceColours_IF {
public:
    InterfaceColour colourForRole(InterfaceColourRole role) const override
    {
        const QColor colour = qtColour(role);
        if (!colour.isValid())
            return fixedInterfaceColour(role);
        return InterfaceColour{colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF()};
    }

private:
    static QColor qtColour(InterfaceColourRole role)
    {
        switch (role) {
        case InterfaceColourRole::kDocumentViewBackground:
            return PW_UIColourManager::documentViewBackgroundColour();
        case InterfaceColourRole::kThumbnailsViewBackground:
            return PW_UIColourManager::thumbnailsViewBackgroundColour();
        case InterfaceColourRole::kRulerViewBackground:
            return PW_UIColourManager::rulerViewBackgroundColour();
        case InterfaceColourRole::kRulerBackground:
            return PW_UIColourManager::rulerBackgroundColour();
        case InterfaceColourRole::kRulerTick:
            return PW_UIColourManager::rulerTickColour();
        case InterfaceColourRole::kRulerPrimaryLabel:
            return PW_UIColourManager::rulerPrimaryLabelColour();
        case InterfaceColourRole::kRulerSecondaryLabel:
            return PW_UIColourManager::rulerSecondaryLabelColour();
        default:
            return QColor();
        }
    }
};

} // namespace

const std::vector<long>& Desktop_Q7Builder::toolIdentifiers()
{
    static const std::vector<long> ids = [] {
        std::vector<long> list = {
#define Q7_TOOL(id, ...) id,
#include "core_engine/commands/q7_tools.def"
#undef Q7_TOOL
        };
        const std::size_t shapesFrom = list.size();
        for (const PWPresetShape& preset : presetShapes())
            list.push_back(preset.id);
        // The shape libraries keep their presets by number; the builder registers the
        // miscellaneous group in an order of its own, which is the order this list gives.
        static constexpr long kMiscellaneousOrder[] = {701, 702, 704, 703, 709, 706, 707, 708};
        // Those eight take the first one's place, in their order; every other keeps its own.
        const auto rank = [](long id) -> std::pair<long, std::ptrdiff_t> {
            const auto* place = std::find(std::begin(kMiscellaneousOrder), std::end(kMiscellaneousOrder), id);
            if (place == std::end(kMiscellaneousOrder))
                return {id, 0};
            return {kMiscellaneousOrder[0], place - std::begin(kMiscellaneousOrder)};
        };
        std::stable_sort(list.begin() + static_cast<std::ptrdiff_t>(shapesFrom), list.end(),
                         [&](long a, long b) { return rank(a) < rank(b); });
        return list;
    }();
    return ids;
}

const std::vector<long>& Desktop_Q7Builder::presentationCommandIdentifiers()
{
    static const std::vector<long> ids = [] {
        std::vector<long> list = {
#define Q7_PRESENTATION_COMMAND(name, value) toLong(PresentationCommandId::name),
#include "core_engine/commands/q7_presentation_command_ids.def"
#undef Q7_PRESENTATION_COMMAND
        };
        // The free place between the line and the paragraph selections carries no command.
        std::erase(list, toLong(PresentationCommandId::SelectUnassigned));
        return list;
    }();
    return ids;
}

const std::vector<std::string>& Desktop_Q7Builder::cursorIdentifierNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list(32, "NONE");
        const std::pair<int, const char*> named[] = {
            {0, "MCID_UNSET"},
            {1, "MCID_ARROW"},
            {2, "MCID_BUSY"},
            {3, "MCID_CROSSHAIR"},
            {4, "MCID_UNKNOWN"},
            {5, "MCID_HAND"},
            {6, "MCID_POINTING_HAND"},
            {7, "MCID_CROSS HAND"},
            {10, "MCID_TEXT_CURSOR"},
            {11, "MCID_TEXT_CURSOR_PLUS"},
            {12, "MCID_TEXT_CURSOR_PATH"},
            {13, "MCID_TEXT_CURSOR_PATH_PLUS"},
            {20, "MCID_GRAPHIC_DRAG"},
            {21, "MCID_LEFT_DIAG_DRAG"},
            {22, "MCID_RIGHT_DIAG_DRAG"},
            {23, "MCID_HORIZ_DRAG"},
            {24, "MCID_VERT_DRAG"},
            {30, "MCID_ZOOMIN"},
            {31, "MCID_ZOOMOUT"},
        };
        for (const auto& [index, name] : named)
            list[static_cast<std::size_t>(index)] = name;
        // These six are known to the cursor holder as 40 to 43, 50 and 51, not by their index.
        for (const char* name : {"MCID_BOUNDED_FLOW_IN_CURSOR", "MCID_BOUNDED_FLOW_OUT_CURSOR",
                                 "MCID_PATH_FLOW_IN_CURSOR", "MCID_PATH_FLOW_OUT_CURSOR", "MCID_NO_ENTRY_CURSOR",
                                 "MCID_DISAPPEARING_CURSOR"})
            list.emplace_back(name);
        return list;
    }();
    return names;
}

std::size_t Desktop_Q7Builder::loadImageResources(ApplicationManagerImpl& manager, const QString& folder)
{
    std::size_t loaded = 0;
    for (int id : {kImageToolIconImage, kPointerIconImage, kCaretImage, kCaretImage2x, kBrokenImagePlaceholderImage}) {
        const char* name = applicationImageName(id);
        const QByteArray png = rasteriseArtwork(QStringLiteral("%1/%2.svg").arg(folder, QString::fromLatin1(name)));
        std::unique_ptr<RenderImage_IF> image;
        if (!png.isEmpty()) {
            image = makeRenderImageForType("public.png");
            if (image)
                image->setData(std::vector<uint8_t>(png.begin(), png.end()));
        }
        if (!image || !image->isValid()) {
            q7Log("Desktop_Q7Builder::loadImageResources(): FAILED to load image: %s", name);
            continue;
        }
        // The manager keeps the images until the program ends.
        manager.addImage(id, std::move(image));
        ++loaded;
    }
    return loaded;
}

void Desktop_Q7Builder::build(ApplicationManagerImpl& manager, UserDefaultsStore_IF* defaults)
{
    if (defaults)
        manager.getAppRuntimeConfig().setWorkingUnits(storedWorkingUnits(*defaults));
    // The fonts were loaded by the engine's start-up; the character tables are made now,
    // before the first document needs them.
    (void)characterDataInstance();
    loadImageResources(manager);
    MouseManager::instance().setImpl(std::make_unique<DesktopMouseManagerImpl>());
    static DesktopInterfaceColours colours;
    setInterfaceColours(&colours);
    CustomColours::follow();
    DialogKeyboard::install();
}

} // namespace Q7_NS

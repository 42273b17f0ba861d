/*
 * Fills the one constant table through which callers reach the Qt-based services, and hands out
 * its address through a single C function. qtServices() calls that function directly when the
 * program links this code, and otherwise finds it by name in the opened module. Some entries are
 * plain function addresses; the others are lambdas without captures, which convert to function
 * pointers and mostly build the concrete class behind an interface.
 */
#include "integration/q7_qt_services.h"

#include "integration/canvas/q7_qt_screen_resolution.h"
#include "integration/clipboard/q7_platform_clipboard.h"
#include "integration/clipboard/q7_platform_drag_manager.h"
#include "integration/images/q7_raster_image.h"
#include "integration/images/q7_render_images.h"
#include "integration/text/q7_file_types.h"

#include <QMimeData>
#include <QString>
#include <QUrl>

namespace Q7_NS {

namespace {

const QtServices kServices{
    .renderImageFromFile = &createRenderImageFromFile,
    .renderImageForType = &createRenderImageForType,
    .rasterImageFromFile = [](const std::string& path) -> std::unique_ptr<RenderImage_IF> {
        return std::make_unique<RasterImage>(path);
    },
    .rasterImageFromBytes = [](std::vector<uint8_t> bytes) -> std::unique_ptr<RenderImage_IF> {
        return std::make_unique<RasterImage>(std::move(bytes));
    },
    .clipboardFactory = &platformClipboardFactory,
    .screenResolution = []() -> std::shared_ptr<ScreenResolutionService_IF> {
        return std::make_shared<QtScreenResolutionService>();
    },
    .insertTextFile = &insertTextFile,
    .writeRTFFile = &writeContentStreamAsRTFFile,
    .makeDragManager = [](std::shared_ptr<AlertPresenter_IF> alerts) -> std::unique_ptr<PlatformDragManager_IF> {
        return std::make_unique<PlatformDragManager>(std::move(alerts));
    },
    .enterOwnDragAgain = [](PlatformDragManager_IF& manager) {
        // The cast is unchecked, so a manager of any class but PlatformDragManager is undefined
        // behaviour.
        auto& platform = static_cast<PlatformDragManager&>(manager);
        const std::unique_ptr<QMimeData> data = platform.dragData();
        return platform.enterDrag(*data);
    },
    .enterFileDrag = [](PlatformDragManager_IF& manager, const std::string& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        return static_cast<PlatformDragManager&>(manager).enterDrag(data);
    },
};

} // namespace

} // namespace Q7_NS

// C linkage keeps the name unmangled and default visibility exports it; dlsym needs both to find
// it.
extern "C" __attribute__((visibility("default"))) const Q7_NS::QtServices* pw_qt_services_table()
{
    return &Q7_NS::kServices;
}

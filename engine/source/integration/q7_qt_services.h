#pragma once

#include "core_engine/selection/q7_platform_clipboard_if.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class AlertPresenter_IF;
class ContentStream_IF;
class PlatformDragManager_IF;
class RenderImage_IF;
class ScreenResolutionService_IF;

/// The platform services that stand on Qt Gui: image files, text files and RTF, the clipboard,
/// drags and the screen. The desktop program links them; the driver opens them (with Qt Gui,
/// its display, OpenGL, D-Bus and ICU libraries) only when a document or a command first needs
/// one, so that a run that never does neither loads nor relocates them. Each entry does what
/// the function of the Qt layer named beside it does.
struct QtServices {
    /// createRenderImageFromFile.
    std::unique_ptr<RenderImage_IF> (*renderImageFromFile)(const std::string& path);
    /// createRenderImageForType: the document reader's image factory.
    std::unique_ptr<RenderImage_IF> (*renderImageForType)(const std::string& uti);
    /// A RasterImage of the image file at path, or of an image file's bytes.
    std::unique_ptr<RenderImage_IF> (*rasterImageFromFile)(const std::string& path);
    std::unique_ptr<RenderImage_IF> (*rasterImageFromBytes)(std::vector<uint8_t> bytes);
    /// platformClipboardFactory.
    PlatformClipboardFactory (*clipboardFactory)(std::shared_ptr<AlertPresenter_IF> alerts);
    /// A QtScreenResolutionService.
    std::shared_ptr<ScreenResolutionService_IF> (*screenResolution)();
    /// insertTextFile and writeContentStreamAsRTFFile.
    bool (*insertTextFile)(ContentStream_IF& target, const std::string& path, std::string* errorText);
    bool (*writeRTFFile)(const ContentStream_IF& stream, const std::string& path, std::string& errorText);
    /// A PlatformDragManager; a drag begun here that leaves the program and comes back (its
    /// own data entering again); a file dragged in from another program. The last two give
    /// PlatformDragManager::enterDrag's answer for a manager that makeDragManager made.
    std::unique_ptr<PlatformDragManager_IF> (*makeDragManager)(std::shared_ptr<AlertPresenter_IF> alerts);
    bool (*enterOwnDragAgain)(PlatformDragManager_IF& manager);
    bool (*enterFileDrag)(PlatformDragManager_IF& manager, const std::string& path);
};

/// The services: the program's own when it links them, else those of the services module,
/// opened by the first call. Throws Q7ProgramError, saying why, when the module cannot be
/// opened (it is installed beside the program).
const QtServices& qtServices();

/// Whether the services are at hand without opening anything: linked, or opened already. A
/// program that has not got them has no Qt application either (nor a screen, nor a clipboard
/// of its own).
bool qtServicesAtHand();

} // namespace Q7_NS

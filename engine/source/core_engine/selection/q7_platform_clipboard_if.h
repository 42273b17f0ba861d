#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core_engine/document/q7_content_stream.h"

namespace Q7_NS {

class LE_IF;
class RenderImage_IF;

/// The texts and images a clipboard holds, each owned once.
using ClipboardTexts = std::vector<std::unique_ptr<ContentStream_IF>>;
using ClipboardImages = std::vector<std::unique_ptr<RenderImage_IF>>;

/// The engine's view of one platform pasteboard: what it holds, writing text and pictures to it
/// and reading its content back. The counts describe the pasteboard as of the last
/// updateAvailableDataTypes, setText or clear.
class PlatformClipboard_IF {
public:
    virtual ~PlatformClipboard_IF() = default;

    /// Scans the pasteboard: file lists count their image and text files, otherwise one
    /// picture and one text at most.
    virtual void updateAvailableDataTypes() = 0;
    /// Forgets the counts; the pasteboard is not touched.
    virtual void clear() = 0;
    virtual bool hasFiles() const = 0;
    virtual bool hasData() const { return getTextCount() + getImageCount() != 0; }
    virtual bool hasText() const { return getTextCount() != 0; }
    virtual bool hasImages() const { return getImageCount() != 0; }
    virtual bool hasSeveralItems() const { return getTextCount() + getImageCount() > 1; }
    virtual uint64_t getTextCount() const = 0;
    virtual uint64_t getImageCount() const = 0;
    /// Puts [first, end) of the stream on the pasteboard as rich text and plain text.
    virtual void setText(const ContentStream_IF& stream, ContentItemPosition first, ContentItemPosition end) = 0;
    /// Puts the first image on the pasteboard: a vector image as PDF, any other as a bitmap.
    virtual void setImages(const std::vector<RenderImage_IF*>& images) = 0;
    /// Puts a picture of the graphics (top-level layout nodes of one spread, stacked as given)
    /// on the pasteboard for other programs, drawn as they print. A pasteboard that holds no
    /// pictures keeps what it has.
    virtual void setGraphicsPicture(const std::vector<LE_IF*>& graphics) { (void)graphics; }
    /// Reads the pasteboard, appending new streams and images.
    virtual void getData(ClipboardTexts& streams, ClipboardImages& images) = 0;
    /// Grows whenever the pasteboard's content changes, whoever changed it; a pasteboard that
    /// cannot tell answers 0 always.
    virtual uint64_t changeCount() const { return 0; }
};

/// Which pasteboard a platform clipboard is bound to.
enum class PasteboardKind : int { kGeneral = 0, kDrag = 1 };

/// Makes the platform's clipboard over a pasteboard; installed at start-up (an empty function:
/// no platform pasteboard).
using PlatformClipboardFactory = std::function<std::unique_ptr<PlatformClipboard_IF>(PasteboardKind)>;

/// The installed platform's clipboard over the pasteboard, or null without a platform.
std::unique_ptr<PlatformClipboard_IF> makePlatformClipboard(PasteboardKind kind);

} // namespace Q7_NS

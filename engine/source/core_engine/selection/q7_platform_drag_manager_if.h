#pragma once

namespace Q7_NS {

class PlatformClipboard_IF;

/// The platform side of drag and drop: the clipboard over the pasteboard of the current drag.
class PlatformDragManager_IF {
public:
    virtual ~PlatformDragManager_IF() = default;
    virtual PlatformClipboard_IF* getPlatformClipboard() = 0;
    /// The clipboard writes to and reads from the program's own drag pasteboard from now on.
    virtual void useDragPasteboard() = 0;
};

} // namespace Q7_NS

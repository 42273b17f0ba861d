#pragma once

#include "core_engine/selection/q7_platform_drag_manager_if.h"
#include "integration/clipboard/q7_platform_clipboard.h"

#include <memory>

class QMimeData;

namespace Q7_NS {

/// The MIME type that marks the data of a drag begun in this program.
inline constexpr const char* kPrivateDragType = "application/x-ZoziveduVezivazarDragPasteboard";

/// Drag and drop on Qt: the program's own drag pasteboard for drags that start here, and the
/// data of a drag that comes from another program, both read and written through one clipboard
/// (file lists, plain and rich text, pictures).
class PlatformDragManager : public PlatformDragManager_IF {
public:
    /// Alerts may be null: problems with dropped files are then only logged.
    explicit PlatformDragManager(std::shared_ptr<AlertPresenter_IF> alerts = nullptr);
    ~PlatformDragManager() override;

    PlatformClipboard_IF* getPlatformClipboard() override { return &m_clipboard; }
    void useDragPasteboard() override;

    /// A drag entered a view with this data. True when it is the program's own drag (the
    /// clipboard keeps the drag pasteboard); otherwise the clipboard reads the foreign data,
    /// kept until the next foreign drag, and false.
    bool enterDrag(const QMimeData& data);
    /// The data a drag begun here carries: what the clipboard wrote, marked as this program's.
    std::unique_ptr<QMimeData> dragData() const;

    const std::shared_ptr<DataPasteboard>& dragPasteboard() const { return m_dragPasteboard; }
    const std::shared_ptr<DataPasteboard>& foreignPasteboard() const { return m_foreign; }

private:
    PlatformClipboard m_clipboard;
    std::shared_ptr<DataPasteboard> m_dragPasteboard;
    std::shared_ptr<DataPasteboard> m_foreign;
};

} // namespace Q7_NS

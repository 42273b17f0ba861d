/*
 * Switches one clipboard between the program's own drag pasteboard and one made anew for each
 * foreign drag, telling them apart by the marker format that dragData() adds and enterDrag() looks
 * for.
 */
#include "integration/clipboard/q7_platform_drag_manager.h"

#include <QMimeData>
#include <QStringList>

namespace Q7_NS {

namespace {

/// Every format of the data, copied.
std::unique_ptr<QMimeData> copyOf(const QMimeData& data)
{
    auto copy = std::make_unique<QMimeData>();
    for (const QString& format : data.formats())
        copy->setData(format, data.data(format));
    return copy;
}

} // namespace

PlatformDragManager::PlatformDragManager(std::shared_ptr<AlertPresenter_IF> alerts)
    : m_clipboard(std::move(alerts)), m_dragPasteboard(std::make_shared<DataPasteboard>())
{
}

PlatformDragManager::~PlatformDragManager() = default;

void PlatformDragManager::useDragPasteboard()
{
    m_clipboard.setPasteboard(m_dragPasteboard);
}

bool PlatformDragManager::enterDrag(const QMimeData& data)
{
    // The marker's presence alone decides; the clipboard then reads the drag pasteboard, not the
    // passed data.
    if (data.hasFormat(QString::fromLatin1(kPrivateDragType))) {
        m_clipboard.setPasteboard(m_dragPasteboard);
        return true;
    }
    m_foreign = std::make_shared<DataPasteboard>();
    // Copied because the pasteboard takes ownership, while the caller keeps its data.
    m_foreign->setContents(copyOf(data));
    m_clipboard.setPasteboard(m_foreign);
    return false;
}

std::unique_ptr<QMimeData> PlatformDragManager::dragData() const
{
    const QMimeData* written = m_dragPasteboard->contents();
    // Marking a copy leaves the drag pasteboard unmarked; if that is empty, the result holds the
    // marker alone.
    std::unique_ptr<QMimeData> data = written ? copyOf(*written) : std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kPrivateDragType), QByteArray("1"));
    return data;
}

} // namespace Q7_NS

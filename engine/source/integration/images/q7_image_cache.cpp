/*
 * Keeps a flat list of thumbnails for Qt views, filled by position from a data source that the
 * cache does not own. Insertions and edits fetch through makeItem, while removals, moves and
 * clearing work on the stored items alone. Row changes are bracketed by Qt's begin and end calls,
 * so attached views stay in step with the list. A separate signal with a reason follows for the
 * owner, which can suppress it for single operations. The data source has to be set before a
 * reload, insertion or edit can fetch anything.
 */
#include "integration/images/q7_image_cache.h"

#include "integration/text/q7_platform_utils.h"

#include <algorithm>

namespace Q7_NS {

// The flag lets a first null image count as a change: its cache key is 0, the same as that of the
// default member, so the key alone would leave the item without an identity.
void QCImageBrowserViewObject::setImage(const QImage& image)
{
    // Images that share their data are one image; an equal copy made apart is another.
    if (m_hasImage && image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    m_hasImage = true;
    m_uniqueID = uuidString();
}

QString QCImageBrowserViewObject::uuidString() { return PlatformUtils::createUUIDString(); }

QCImageCache::QCImageCache(QObject* parent)
    : QAbstractListModel(parent)
{
}

QCImageCache::~QCImageCache() = default;

int QCImageCache::rowCount(const QModelIndex& parent) const
{
    // A valid parent is one of the rows, which have no children in a flat list.
    return parent.isValid() ? 0 : int(std::min<std::size_t>(m_items.size(), std::size_t(INT_MAX)));
}

QVariant QCImageCache::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= m_items.size())
        return QVariant();
    const QCImageBrowserViewObject& item = *m_items[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return item.imageTitle();
    case Qt::DecorationRole:
        return item.imageRepresentation();
    case Qt::ToolTipRole:
    case SubtitleRole:
        return item.imageSubtitle();
    case UniqueIDRole:
        return item.imageUID();
    default:
        return QVariant();
    }
}

// The pointer stays the cache's own: a move keeps it valid, but removing, editing, clearing or
// reloading destroys the item behind it.
QCImageBrowserViewObject* QCImageCache::imageAtIndex(std::size_t index)
{
    if (index >= m_items.size())
        return nullptr;
    QCImageBrowserViewObject* item = m_items[index].get();
    if (m_dataSource) {
        item->setImageTitle(m_dataSource->titleForImageAtIndex(*this, index));
        item->setImageSubtitle(m_dataSource->subtitleForImageAtIndex(*this, index));
    }
    return item;
}

// Callers check m_dataSource first, as it is used here unguarded. The image is asked for before
// the texts, so an index without one costs a single call.
std::unique_ptr<QCImageBrowserViewObject> QCImageCache::makeItem(std::size_t index)
{
    const QImage image = m_dataSource->imageWithSize(*this, m_imageSize, index);
    if (image.isNull())
        return nullptr;
    auto item = std::make_unique<QCImageBrowserViewObject>();
    item->setImage(image);
    item->setImageTitle(m_dataSource->titleForImageAtIndex(*this, index));
    item->setImageSubtitle(m_dataSource->subtitleForImageAtIndex(*this, index));
    return item;
}

void QCImageCache::reload()
{
    beginResetModel();
    m_items.clear();
    endResetModel();
    // Passes false so that a refill is announced once, as a reload, and not as an insertion too.
    if (m_dataSource)
        insertImagesAtIndex(0, m_dataSource->numberOfImagesInCache(*this), false);
    notifyCacheReloaded();
}

void QCImageCache::clearAll()
{
    beginResetModel();
    m_items.clear();
    endResetModel();
    notifyCacheChangedWithReason(ClearAll);
}

void QCImageCache::insertImageAtIndex(std::size_t index, bool shouldNotify)
{
    insertImagesAtIndex(index, 1, shouldNotify);
}

void QCImageCache::insertImagesAtIndex(std::size_t index, std::size_t quantity, bool shouldNotify)
{
    if (!m_dataSource)
        return;
    // With 3 items, index 3 and quantity 3, where source image 4 is missing, image 3 lands in row
    // 3 and image 5 in row min(5, 4) = 4.
    for (std::size_t k = 0; k < quantity; ++k) {
        std::unique_ptr<QCImageBrowserViewObject> item = makeItem(index + k);
        if (!item)
            continue;
        // After a missing image, or from an index beyond the end, the item goes last.
        const std::size_t at = std::min(index + k, m_items.size());
        beginInsertRows(QModelIndex(), int(at), int(at));
        m_items.insert(m_items.begin() + std::ptrdiff_t(at), std::move(item));
        endInsertRows();
    }
    if (shouldNotify)
        notifyCacheChangedWithReason(Insert);
}

void QCImageCache::removeImageAtIndex(std::size_t index, bool shouldNotify)
{
    removeImagesAtIndexes({index}, shouldNotify);
}

void QCImageCache::removeImagesAtIndexes(const std::set<std::size_t>& indexes, bool shouldNotify)
{
    // From the back, so the indices still to remove keep naming their items.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        if (*it >= m_items.size())
            continue;
        // One bracket per row, since the indexes need not be adjacent: {1, 3} removes row 3, then
        // row 1.
        beginRemoveRows(QModelIndex(), int(*it), int(*it));
        m_items.erase(m_items.begin() + std::ptrdiff_t(*it));
        endRemoveRows();
    }
    if (shouldNotify)
        notifyCacheChangedWithReason(Remove);
}

void QCImageCache::moveImageAtIndex(std::size_t from, std::size_t to, bool shouldNotify)
{
    if (from == kNotFound || to == kNotFound || from == to)
        return;
    // Testing the larger index covers both.
    const bool movable = from > to ? from < m_items.size() : to < m_items.size();
    if (movable) {
        // Qt names the row before which the moved row lands, counted before the move.
        beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(from > to ? to : to + 1));
        // Erasing first makes `to` the final position: moving 1 to 3 in A B C D leaves A C D, then
        // gives A C D B, with 4 as Qt's destination.
        std::unique_ptr<QCImageBrowserViewObject> item = std::move(m_items[from]);
        m_items.erase(m_items.begin() + std::ptrdiff_t(from));
        m_items.insert(m_items.begin() + std::ptrdiff_t(to), std::move(item));
        endMoveRows();
    }
    if (shouldNotify)
        notifyCacheChangedWithReason(Move);
}

void QCImageCache::editImageAtIndex(std::size_t index, bool shouldNotify)
{
    editImagesAtIndexes({index}, shouldNotify);
}

void QCImageCache::editImagesInRange(std::size_t first, std::size_t count, bool shouldNotify)
{
    if (!m_dataSource)
        return;
    std::set<std::size_t> indexes;
    // Subtracting avoids the overflow that first + count could have. With 5 items, first 3 and
    // count 10 yield {3, 4}.
    for (std::size_t i = first; i < m_items.size() && i - first < count; ++i)
        indexes.insert(i);
    editImagesAtIndexes(indexes, shouldNotify);
}

void QCImageCache::editAllImagesAndNotify(bool shouldNotify)
{
    if (m_dataSource)
        editImagesInRange(0, m_dataSource->numberOfImagesInCache(*this), shouldNotify);
}

void QCImageCache::editImagesAtIndexes(const std::set<std::size_t>& indexes, bool shouldNotify)
{
    if (indexes.empty())
        return;
    if (m_dataSource) {
        for (std::size_t index : indexes) {
            if (index >= m_items.size())
                continue;
            std::unique_ptr<QCImageBrowserViewObject> item = makeItem(index);
            if (!item)
                continue;
            // The replacement carries a fresh identity; an index whose image is missing keeps its
            // old item.
            m_items[index] = std::move(item);
            // The loop variable hides the model's index(), hence this->.
            const QModelIndex changed = this->index(int(index));
            emit dataChanged(changed, changed);
        }
    }
    if (shouldNotify)
        notifyCacheChangedWithReason(Edit);
}

void QCImageCache::notifyCacheChangedWithReason(unsigned reason) { emit PWNotificationImageCacheChanged(reason); }

void QCImageCache::notifyCacheReloaded() { emit PWNotificationImageCacheReloaded(); }

QString QCImageCache::description() const
{
    QString out;
    for (const std::unique_ptr<QCImageBrowserViewObject>& item : m_items)
        out += item->imageTitle() + u' ' + item->imageUID() + u'\n';
    return out;
}

} // namespace Q7_NS

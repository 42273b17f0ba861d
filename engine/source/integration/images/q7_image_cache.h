#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace Q7_NS {

class QCImageCache;

/// One item of a page or spread browser: a thumbnail with its title, subtitle and an identity
/// that changes whenever the thumbnail is replaced by another image.
class QCImageBrowserViewObject {
public:
    QCImageBrowserViewObject() = default;

    const QString& imageUID() const { return m_uniqueID; }
    const QImage& imageRepresentation() const { return m_image; }
    /// A different image (not sharing the current one's data) gets a new identity; the same
    /// image again changes nothing.
    void setImage(const QImage& image);
    const QString& imageTitle() const { return m_title; }
    void setImageTitle(const QString& title) { m_title = title; }
    const QString& imageSubtitle() const { return m_subtitle; }
    void setImageSubtitle(const QString& subtitle) { m_subtitle = subtitle; }

    static QString uuidString();

private:
    QImage m_image;
    bool m_hasImage = false;
    QString m_title;
    QString m_subtitle;
    QString m_uniqueID;
};

/// Where a cache gets its thumbnails, titles and subtitles, by position.
class QCImageCacheDatasource {
public:
    virtual ~QCImageCacheDatasource() = default;
    virtual std::size_t numberOfImagesInCache(QCImageCache& cache) = 0;
    /// A null image when there is none for that index.
    virtual QImage imageWithSize(QCImageCache& cache, QSize size, std::size_t index) = 0;
    virtual QString titleForImageAtIndex(QCImageCache& cache, std::size_t index) = 0;
    virtual QString subtitleForImageAtIndex(QCImageCache& cache, std::size_t index) = 0;
};

/// The model behind a page or spread browser: one item per page or spread, rebuilt only where
/// its owner says that pages were inserted, removed, moved or edited. Each change is announced
/// by PWNotificationImageCacheChanged with its reason, and the views see the rows change.
/// Positions from the owner that name no item are skipped, so a stale index never fails.
class QCImageCache : public QAbstractListModel {
    Q_OBJECT
public:
    enum ChangeReason : unsigned { Edit = 0, Insert = 1, Remove = 2, Move = 3, ClearAll = 10 };
    enum Role { SubtitleRole = Qt::UserRole + 1, UniqueIDRole };
    static constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();

    explicit QCImageCache(QObject* parent = nullptr);
    ~QCImageCache() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Title (display), thumbnail (decoration), subtitle and identity by row.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    std::size_t cacheSize() const { return m_items.size(); }
    /// Null beyond the last item. The title and subtitle are fetched again first, so they follow
    /// renumbering without a new thumbnail.
    QCImageBrowserViewObject* imageAtIndex(std::size_t index);

    void reload();
    void clearAll();
    void insertImageAtIndex(std::size_t index, bool shouldNotify);
    /// Items for the data source's indices index to index + quantity - 1. One without an image
    /// is left out and the following ones close up behind the last inserted item.
    void insertImagesAtIndex(std::size_t index, std::size_t quantity, bool shouldNotify);
    void removeImageAtIndex(std::size_t index, bool shouldNotify);
    void removeImagesAtIndexes(const std::set<std::size_t>& indexes, bool shouldNotify);
    /// Nothing for kNotFound or from == to; moving forward needs to < cacheSize, moving back
    /// from < cacheSize. The change is announced whenever both indices were given.
    void moveImageAtIndex(std::size_t from, std::size_t to, bool shouldNotify);
    void editImageAtIndex(std::size_t index, bool shouldNotify);
    void editImagesInRange(std::size_t first, std::size_t count, bool shouldNotify);
    void editAllImagesAndNotify(bool shouldNotify);
    /// A new item for each existing index whose image the data source gives.
    void editImagesAtIndexes(const std::set<std::size_t>& indexes, bool shouldNotify);
    void notifyCacheChangedWithReason(unsigned reason);
    void notifyCacheReloaded();
    /// The items' titles and identities, one per line.
    QString description() const;

    QSize imageSize() const { return m_imageSize; }
    void setImageSize(QSize size) { m_imageSize = size; }
    const QString& cacheName() const { return m_cacheName; }
    void setCacheName(const QString& name) { m_cacheName = name; }
    QCImageCacheDatasource* dataSource() const { return m_dataSource; }
    /// Not owned.
    void setDataSource(QCImageCacheDatasource* dataSource) { m_dataSource = dataSource; }
    const std::vector<std::unique_ptr<QCImageBrowserViewObject>>& imageArray() const { return m_items; }

signals:
    void PWNotificationImageCacheChanged(unsigned reason);
    void PWNotificationImageCacheReloaded();

private:
    /// A new item for the data source's index, or null when it has no image for it.
    std::unique_ptr<QCImageBrowserViewObject> makeItem(std::size_t index);

    std::vector<std::unique_ptr<QCImageBrowserViewObject>> m_items;
    QSize m_imageSize = QSize(200, 250);
    QString m_cacheName;
    QCImageCacheDatasource* m_dataSource = nullptr;
};

} // namespace Q7_NS

#pragma once

#include "integration/images/q7_image_cache.h"

#include <QObject>
#include <QSizeF>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Q7_NS {

class Document;
class QtDocumentObserver;

/// The thumbnails of one document's body spreads for the spread browsers: sizes them by the
/// document, draws them a few at a time between events (the visible ones first, showing the
/// old image or a blank page meanwhile) and, while it observes the document, repairs only the
/// thumbnails each command changed, reloading all once half a second after structural changes.
class QCDocumentImageCache : public QObject, public QCImageCacheDatasource {
    Q_OBJECT
public:
    static constexpr const char* kCacheName = "PWBodySpreadImageCacheName";
    /// The longest a batch of drawing may hold the event loop.
    static constexpr std::chrono::milliseconds kDrawingSliceBudget{16};
    static constexpr std::chrono::milliseconds kStructuralReloadDelay{500};

    /// Stores the document (not owned; it must outlive the cache unless observation detaches
    /// first), the scale factor clamped to 0 to 1, and sizes the thumbnails. The owner calls
    /// reload to fill the cache.
    QCDocumentImageCache(Document& document, float scaleFactor, bool observesDocument, QObject* parent = nullptr);
    ~QCDocumentImageCache() override;

    // The image cache's data source.
    std::size_t numberOfImagesInCache(QCImageCache& cache) override;
    /// The finished thumbnail when one is waiting; else the image shown so far (or a blank
    /// page) while the spread waits for its turn to be drawn.
    QImage imageWithSize(QCImageCache& cache, QSize size, std::size_t index) override;
    QString titleForImageAtIndex(QCImageCache& cache, std::size_t index) override;
    QString subtitleForImageAtIndex(QCImageCache& cache, std::size_t index) override;

    /// Draws body spread `index` at once: a two-page image in a facing-pages document, grey in
    /// the empty half of a one-page spread, master then body content, and the spine.
    QImage drawSpreadImage(QSize size, std::size_t index);

    void setupSizesFromDocument();
    int32_t calculateMaxPermittedGreaterImageDimension() const;
    void setupActualCacheImageSize();
    /// Clamps to 0 to 1 and resizes; the caller reloads.
    void setImageScaleFactor(float factor);
    QSizeF getImageSizeForScaleFactor(float factor) const;
    /// Not clamped: a width beyond the largest size gives more than 1.
    float getScaleFactorForImageWidth(float width) const;
    /// Every thumbnail drawn again, the images shown so far kept until their turn comes.
    void reload();
    void delayedReloadBodySpreadCache();
    bool isFacingAndFirstRightPage(std::size_t index) const;
    bool isFacingAndLastLeftPage(std::size_t index) const;
    /// Mends the thumbnails from the document's record of the last command.
    void repairImageCaches();

    /// The thumbnails in these rows are drawn before the others (the browser's visible rows).
    void setVisibleRange(std::size_t first, std::size_t last);
    bool hasPendingImages() const { return !m_pending.empty(); }
    /// Draws waiting thumbnails until the budget is spent (at least one); how many were drawn.
    std::size_t drawPendingImages(std::chrono::microseconds budget);
    /// Spreads drawn since the cache was made (finished thumbnails, not blank pages).
    std::size_t spreadsDrawn() const { return m_spreadsDrawn; }
    bool isReloadScheduled() const { return m_reloadTimer.isActive(); }

    Document& document() const { return *m_Document; }
    QCImageCache& bodySpreadCache() { return *m_bodySpreadCache; }
    QSizeF documentSpreadSize() const { return m_documentSpreadSize; }
    int32_t maxPermittedGreaterImageDimension() const { return m_maxPermittedGreaterImageDimension; }
    float imageScaleFactor() const { return m_imageScaleFactor; }
    QSizeF maxCachedImageSize() const { return m_maxCachedImageSize; }
    QSizeF minCachedImageSize() const { return m_minCachedImageSize; }
    QSize actualCachedImageSize() const { return m_actualCachedImageSize; }
    bool observesDocument() const { return m_observesDocument; }

public slots:
    void receiveDocumentCommandDone() { repairImageCaches(); }
    void receiveDocumentCommandUndone() { repairImageCaches(); }
    void receiveDocumentLoaded();
    void receivePageSizeChange();

private:
    /// Where imageWithSize finds the picture to show until the spread is drawn.
    enum class Interim { BlankPage, CurrentItem, BeforeReload };

    /// The spread's pages on white and the empty half grey, without content.
    QImage blankSpreadImage(QSize size, std::size_t index) const;
    std::size_t spreadCount() const;
    bool isFacing() const;
    void scheduleDrawing();
    void drawNextSlice();
    std::size_t nextPendingIndex() const;
    void shiftPending(std::size_t from, std::ptrdiff_t by);

    Document* m_Document;
    std::unique_ptr<QtDocumentObserver> m_DocumentObserver;
    bool m_observesDocument;
    int32_t m_maxPermittedGreaterImageDimension = 0;
    float m_imageScaleFactor = 0.0F;
    std::unique_ptr<QCImageCache> m_bodySpreadCache;
    QSizeF m_documentSpreadSize;
    QSizeF m_maxCachedImageSize;
    QSizeF m_minCachedImageSize;
    QSize m_actualCachedImageSize;

    Interim m_interim = Interim::BlankPage;
    std::vector<QImage> m_imagesBeforeReload;
    std::map<std::size_t, QImage> m_finished;
    std::set<std::size_t> m_pending;
    std::size_t m_visibleFirst = 0;
    std::size_t m_visibleLast = 0;
    std::size_t m_spreadsDrawn = 0;
    // Until a spread has been drawn, one drawing is assumed to take the whole slice.
    std::chrono::microseconds m_longestDrawing{kDrawingSliceBudget};
    QTimer m_drawTimer;
    QTimer m_reloadTimer;
};

} // namespace Q7_NS

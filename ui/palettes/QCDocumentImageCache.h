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
#include <optional>
#include <set>
#include <vector>

namespace Q7_NS {

class Document;
class Flow;
class ImageConversion;
class QtDocumentObserver;

/// The thumbnails of one document's body spreads for the spread browsers: sizes them by the
/// document, draws them in bands of rows between events (the visible ones first, showing the
/// old image or a blank page until a thumbnail is complete) and, while it observes the
/// document, repairs only the thumbnails each command changed, reloading all once half a
/// second after structural changes, and draws again those whose picture finished converting.
class QCDocumentImageCache : public QObject, public QCImageCacheDatasource {
    Q_OBJECT
public:
    static constexpr const char* kCacheName = "PWBodySpreadImageCacheName";
    /// The longest a batch of drawing may hold the event loop.
    static constexpr std::chrono::milliseconds kDrawingSliceBudget{16};
    /// The share of a slice's budget that bands are planned to fill: the rest is kept for a
    /// band slower than its estimate, for showing finished thumbnails and for the machine's
    /// own pauses.
    static constexpr int kDrawingSliceFillEighths = 4;
    /// The fewest rows of a thumbnail drawn at a time.
    static constexpr int kMinimumBandRows = 4;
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
    /// Draws rows [top, bottom) of body spread `index`, scaled to the image's width, into
    /// `image`, leaving its other rows alone: the band is drawn in a picture `margin` rows
    /// taller above and below, so that shadows cast from outside the band are there. The rows
    /// equal those of drawSpreadImage (but the spine) as long as no shadow reaches further than
    /// the margin: returns how far, in rows, the farthest shadow drawn reaches (0 without).
    int drawSpreadBand(QImage& image, std::size_t index, int top, int bottom, int margin);
    /// The one-pixel line between the pages of a two-page spread, drawn last.
    void drawSpine(QImage& image, std::size_t index) const;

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
    /// After a slice of layout left for later: the thumbnails of the body spreads whose text it
    /// changed (those with change bounds) are drawn again, when the flow is this document's.
    void receiveLayoutSlice(Flow* flow);
    /// A picture finished converting: the thumbnails of the body spreads that show it (all of
    /// them when a master holds it) are drawn again without its placeholder.
    void receiveConversionEnded(const ImageConversion& conversion);

    /// The thumbnails in these rows are drawn before the others (the browser's visible rows).
    void setVisibleRange(std::size_t first, std::size_t last);
    /// Whether a thumbnail waits to be drawn or is partly drawn.
    bool hasPendingImages() const { return !m_pending.empty() || m_inProgress.has_value(); }
    /// Draws bands of waiting thumbnails until the budget would be overrun (at least one band),
    /// showing each thumbnail once it is complete; how many were completed.
    std::size_t drawPendingImages(std::chrono::microseconds budget);
    /// The spread whose thumbnail is partly drawn, if any.
    std::optional<std::size_t> spreadInProgress() const;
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

    /// A thumbnail drawn band by band, top to bottom, into its own image, which is shown only
    /// once every band is drawn with a margin covering every shadow met in the spread.
    struct SpreadInProgress {
        std::size_t index = 0;
        QImage image;
        int nextRow = 0;
        int margin = 0;
    };

    /// The spread's pages on white and the empty half grey, without content.
    QImage blankSpreadImage(QSize size, std::size_t index) const;
    std::size_t spreadCount() const;
    bool isFacing() const;
    void scheduleDrawing();
    void drawNextSlice();
    /// Each keeps its picture until it is drawn again.
    void redrawSpreads(const std::set<std::size_t>& indexes);
    std::size_t nextPendingIndex() const;
    void shiftPending(std::size_t from, std::ptrdiff_t by);
    /// The next band of the thumbnail in progress, about `target` long to draw; true when the
    /// thumbnail is complete.
    bool drawNextBand(std::chrono::microseconds target);
    /// The thumbnail in progress goes back to waiting, to be drawn afresh from the document as
    /// it is now.
    void abandonSpreadInProgress();

    class ConversionWatch;

    Document* m_Document;
    std::unique_ptr<QtDocumentObserver> m_DocumentObserver;
    std::unique_ptr<ConversionWatch> m_conversionWatch;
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
    std::optional<SpreadInProgress> m_inProgress;
    // The estimated cost of drawing one row of a thumbnail, in microseconds; until a band has
    // been drawn, a whole thumbnail is assumed to take four slices' budget, so that the first
    // band is small whatever the document holds.
    double m_rowCost = 0.0;
    QTimer m_drawTimer;
    QTimer m_reloadTimer;
};

} // namespace Q7_NS

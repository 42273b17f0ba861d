#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <cstdint>
#include <memory>

namespace Q7_NS {

class Document;
class QCCustomSlider;
class QCDocumentImageCache;
class QCImageBrowserView;

/// A page picker over a document's spread thumbnails: a click chooses a page (the
/// left or right page of a two-page spread by the half clicked), the chosen page is marked on
/// its thumbnail, and a zoom slider sizes the thumbnails. It never changes the document.
class PWDocumentThumbViewController : public QObject {
    Q_OBJECT
public:
    /// The smallest cell width, so short titles stay readable under narrow thumbnails.
    static constexpr int kMinimumCellWidth = 80;
    static constexpr int kInterCellSpacing = 15;

    /// Browser and slider belong to the embedding view. Shows the pages of the document given,
    /// that of the window the picker was opened for (none when null), and makes its image
    /// cache, still empty: the embedding view calls reload.
    PWDocumentThumbViewController(QCImageBrowserView& browser, QCCustomSlider& slider, Document* document,
                                  bool observesDocument, QObject* parent = nullptr);
    ~PWDocumentThumbViewController() override;

    /// Marks the page's spread and half; -1 clears the selection.
    void setSelectedPageIndex(int64_t pageIndex);
    int64_t selectedPageIndex() const { return m_selectedPageIndex; }
    void scrollToSelectedPageIndex();
    void reload();
    std::size_t numberOfCachedImages() const;
    void reloadBrowserDataForImageSize(const QSizeF& size);
    void setupCellComponentSizesFromImageSize(const QSizeF& size);
    /// The slider's value as a scale factor, 0 at its minimum and 1 at its maximum.
    float sliderScaleFactor() const;

    Document* document() const { return m_document; }
    QCDocumentImageCache* docImageCache() const { return m_docImageCache.get(); }
    QCImageBrowserView* imageBrowserView() const { return m_imageBrowserView.data(); }
    QCCustomSlider* zoomSlider() const { return m_zoomSlider.data(); }
    bool observesDocument() const { return m_observesDocument; }

    void zoomSliderChanged();
    void zoomSliderKnobReleased();
    void receiveImageCacheReloadedNotification();
    /// Handles a selection change of the browser: a click chooses a page, a change made by
    /// the program or a reload is only acknowledged.
    void imageBrowserSelectionDidChange();

signals:
    /// A click chose another page (or none).
    void PWNotificationDocumentThumbViewControllerSelectionChange(PWDocumentThumbViewController* controller);

private:
    void configure();
    /// Tells the cache which thumbnails the browser shows, so they are drawn first.
    void updateVisibleRange();
    bool isFacing() const;

    bool m_observesDocument;
    int64_t m_selectedPageIndex = -1;
    Document* m_document = nullptr;
    std::unique_ptr<QCDocumentImageCache> m_docImageCache;
    QPointer<QCImageBrowserView> m_imageBrowserView;
    QPointer<QCCustomSlider> m_zoomSlider;
};

} // namespace Q7_NS

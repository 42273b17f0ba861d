#pragma once

#include "ui/widgets/PWCustomThumbsPanel.h"
#include "ui/widgets/QCImageBrowserView.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace Q7_NS {

class Document;
class DocPresentationContext_IF;
class QCCustomSlider;
class QCDocumentImageCache;
class QtAppManagerObserver;

/// What dropping a dragged spread may do.
enum class SpreadDropOperation { None, Copy, Move };

/// Where a dragged spread may go: never onto its own place when moved, never in front of the
/// first one-page spread of a facing-pages document nor behind its last one, and neither of those
/// one-page spreads moves. `from` is the dragged spread, `to` the index it would be dropped in
/// front of (the spread count for behind the last).
SpreadDropOperation calculatePermittedDragOperation(bool facing, std::size_t spreads, uint64_t pages, std::size_t from,
                                                    std::size_t to, bool copy);

/// The browser of the spread gallery: a thumbnail dragged within it is dropped between two
/// others, a line showing where; the spreads themselves never leave the program on a drag.
class QCSpreadGalleryBrowser : public QCThumbsImageBrowserView {
    Q_OBJECT
public:
    explicit QCSpreadGalleryBrowser(QWidget* parent = nullptr);
    ~QCSpreadGalleryBrowser() override;

    /// The index a thumbnail dropped at `position` (viewport coordinates) lands in front of:
    /// the thumbnail under it or the next, by the half it is over; the count behind the last.
    int indexAtLocationOfDroppedItem(const QPoint& position) const;
    bool isDragging() const { return m_dragFrom >= 0; }

    /// Answers whether spread `from` may be dropped at `to`, copied or not.
    std::function<SpreadDropOperation(int from, int to, bool copy)> permittedOperation;
    /// Performs a drop the rules allowed.
    std::function<void(int from, int to, SpreadDropOperation operation)> dropSpread;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SpreadDropOperation operationAt(const QPoint& position, Qt::KeyboardModifiers modifiers) const;
    void endDrag();
    void autoScroll();

    QPoint m_pressPosition;
    int m_pressedRow = -1;
    int m_dragFrom = -1;
    int m_dropIndex = -1;
    QPoint m_lastDragPosition;
    SpreadDropOperation m_dropOperation = SpreadDropOperation::None;
    QTimer m_autoScroll;
};

/// The spread gallery: a floating panel that shows the body spreads of the document of the window
/// worked in as thumbnails, goes to the page clicked, moves or copies the spread dragged and adds,
/// removes and duplicates spreads, each change one undoable command on that document.
class QCHUDSpreadGalleryController : public PWCustomThumbsPanel {
    Q_OBJECT
public:
    static constexpr const char* kFrameAutosaveName = "PWSpreadGalleryWindow";
    static constexpr int kInterCellSpacing = 15;
    static constexpr int kMinimumCellWidth = 80;
    /// The pop-up's last-page actions, by the tags of the window's page menu.
    static constexpr int kAddSingleLeftPageAtEnd = 168;
    static constexpr int kLastSinglePageToSpread = 171;
    static constexpr int kLastSpreadToSinglePage = 172;

    explicit QCHUDSpreadGalleryController(QWidget* parent = nullptr);
    ~QCHUDSpreadGalleryController() override;

    // The panel's controls.
    void insertSpreadAfterCurrent();
    void deleteCurrentSpread();
    void duplicateCurrentSpread();
    void duplicateCurrentPage() { duplicateCurrentSpread(); }
    /// Performs a last-page action of the pop-up by its tag.
    void performLastPageAction(int tag);
    /// Whether the pop-up's action with that tag may be chosen now.
    bool validateMenuItem(int tag) const;
    void zoomSliderChanged();
    void zoomSliderKnobReleased();

    // The browser's drag and drop.
    SpreadDropOperation permittedDragOperation(int from, int to, bool copy) const;
    void moveItem(int from, int dropIndex);
    void copyItem(int from, int dropIndex);

    // Following the application manager (slots so the observer adapter reaches them by name).
    Q_SLOT void receivePCChanged();
    Q_SLOT void receivePCCurrentPageChange();
    Q_SLOT void receivePCPageContextChange();

    Document* currentDocument() const { return m_CurrentDocument; }
    QCDocumentImageCache* docImageCache() const { return m_docImageCache.get(); }
    QCSpreadGalleryBrowser& imageBrowserView() const { return *m_imageBrowserView; }
    QCCustomSlider& zoomSlider() const { return *m_zoomSlider; }
    QToolButton& makeNewSpreadButton() const { return *m_makeNewSpreadButton; }
    QToolButton& deleteCurrentSpreadButton() const { return *m_deleteCurrentSpreadButton; }
    QToolButton& duplicateCurrentSpreadButton() const { return *m_duplicateCurrentSpreadButton; }
    QToolButton& duplicateCurrentPageButton() const { return *m_duplicateCurrentPageButton; }
    QToolButton& singlePagePopupButton() const { return *m_singlePagePopupButton; }
    /// Whether a document is being hooked (the overlay shows until its thumbnails are there).
    bool isHooking() const { return m_hookTimer.isActive(); }
    /// Finishes a pending hook at once (tests and benchmarks that do not wait for it).
    void finishHooking();
    /// The slider's value as a scale factor, 0 at its minimum and 1 at its maximum.
    float sliderScaleFactor() const;
    int maxImageContainerFrameWidthForWindow() const;
    /// The narrowest cell: 80 points, or the widest title's room when that is more.
    int minimumCellWidth() const;

signals:
    /// The user closed the panel.
    void windowWillClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setupFromCurrentPC();
    void hookIntoDocument(Document& document);
    void delayedHookIntoCurrentDocument();
    void unhookFromCurrentDocument();
    void setSelectionFromCurrentPC();
    void setButtonStates();
    void configureUIForDocType();
    void setTooltips();
    void reloadBrowserDataForImageSize(const QSizeF& size);
    void setupCellComponentSizesFromImageSize(const QSizeF& size);
    float scaleFactorForMaxImageWidth() const;
    void setSliderScaleFactor(float factor);
    void imageBrowserSelectionDidChange();
    void receiveImageCacheChangeNotification(unsigned reason);
    void receiveImageCacheReloadedNotification();
    /// Tells the cache which thumbnails the browser shows, so they are drawn first.
    void updateVisibleRange();
    /// The first selected thumbnail, -1 for none.
    int selectedIndex() const;
    DocPresentationContext_IF* currentPC() const;
    bool showsBodyPages() const;
    bool isFacing() const;
    /// Runs a spread command on the hooked document; false when none could be built.
    bool execute(std::unique_ptr<class DocCMD_IF> command);

    Document* m_CurrentDocument = nullptr;
    std::unique_ptr<QtAppManagerObserver> m_AppManagerObserver;
    bool windowResizeDidDownsizeCells = false;
    // Rows of the browser are being inserted, removed, moved or reset: selection changes the
    // browser makes meanwhile are its own, not the user's.
    bool m_modelChanging = false;
    std::unique_ptr<QCDocumentImageCache> m_docImageCache;
    QCSpreadGalleryBrowser* m_imageBrowserView = nullptr;
    QCCustomSlider* m_zoomSlider = nullptr;
    QToolButton* m_makeNewSpreadButton = nullptr;
    QToolButton* m_deleteCurrentSpreadButton = nullptr;
    QToolButton* m_duplicateCurrentSpreadButton = nullptr;
    QToolButton* m_duplicateCurrentPageButton = nullptr;
    QToolButton* m_singlePagePopupButton = nullptr;
    QLabel* m_dragHint = nullptr;
    QWidget* m_infoMessageOverlayView = nullptr;
    QStackedLayout* m_stack = nullptr;
    QTimer m_hookTimer;
};

/// The only way to the spread gallery: made on first use, it makes the panel when shown and
/// releases it when closed, keeping "ThumbsGalleryVisible" and telling the windows.
class QCHUDSpreadGallerySingleton : public QObject {
    Q_OBJECT
public:
    static QCHUDSpreadGallerySingleton& sharedInstance();

    void showThumbnailGallery();
    void hideThumbnailGallery();
    bool isVisible() const { return m_SpreadGallery != nullptr; }
    void toggleVisible();
    /// The panel, or null while it is closed.
    QCHUDSpreadGalleryController* window() const { return m_SpreadGallery.data(); }
    /// The program ends: the panel goes without the setting changing, so it opens at the next
    /// start as it was.
    void appWillTerminate();

signals:
    void PWNotificationThumbnailGalleryOpen(QCHUDSpreadGallerySingleton* singleton);
    void PWNotificationThumbnailGalleryClose(QCHUDSpreadGallerySingleton* singleton);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCHUDSpreadGallerySingleton();
    void windowWillClose();
    void delayedWindowDestruction();
    void setVisibleDefault(bool visible);
    void followMainWindow(QWindow* window);

    QPointer<QCHUDSpreadGalleryController> m_SpreadGallery;
    QPointer<QWindow> m_mainWindow;
    bool m_quitRequested = false;
    bool m_terminating = false;
};

} // namespace Q7_NS

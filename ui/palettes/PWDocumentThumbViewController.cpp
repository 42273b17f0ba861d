/*
 * Runs a thumbnail picker made of a browser view, a zoom slider and an image cache of the
 * document's spreads, which serves as the browser's model. Page indices and spread rows are
 * different numbers, so selection is translated both ways, including which half of a two-page
 * spread is meant. The browser's selection source tells clicks from changes made by the program or
 * a reload, and has to be set before the change it describes. Scrolling and layout report the
 * visible rows to the cache, while the slider rescales at once and redraws on release. With no
 * document there is no cache, and the methods that need one return early.
 */
#include "ui/palettes/PWDocumentThumbViewController.h"

#include "ui/palettes/QCDocumentImageCache.h"
#include "ui/widgets/QCCustomSlider.h"
#include "ui/widgets/QCImageBrowserCell.h"
#include "ui/widgets/QCImageBrowserView.h"

#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"

#include <QItemSelectionModel>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

// Used only when userDefaults gives null; on a slider running from 0 to 100 it puts the knob at
// 20.
constexpr float kDefaultZoom = 0.2F;

// Turns the exception for missing settings into a null pointer, which both callers test before
// reading or storing the zoom.
PWUserDefaultsManager* userDefaults()
{
    try {
        return &PWUserDefaultsManager::sharedInstance();
    } catch (const Q7Exception&) {
        // No settings installed: the slider starts at the registered default and is not kept.
        return nullptr;
    }
}

} // namespace

PWDocumentThumbViewController::PWDocumentThumbViewController(QCImageBrowserView& browser, QCCustomSlider& slider,
                                                             Document* document, bool observesDocument,
                                                             QObject* parent)
    : QObject(parent)
    , m_observesDocument(observesDocument)
    , m_document(document)
    , m_imageBrowserView(&browser)
    , m_zoomSlider(&slider)
{
    // Runs last because it uses the browser, slider and document pointers set by the initializers
    // above.
    configure();
}

PWDocumentThumbViewController::~PWDocumentThumbViewController()
{
    // The cache is destroyed with the members right after this body, so a browser that outlives
    // the picker must not keep it as its model. A browser already gone reads as null through its
    // QPointer, and one that has since been given another model is left alone.
    if (m_imageBrowserView && m_docImageCache && m_imageBrowserView->model() == &m_docImageCache->bodySpreadCache())
        m_imageBrowserView->setModel(nullptr);
}

bool PWDocumentThumbViewController::isFacing() const
{
    return m_document && m_document->getBodyPages().isFacingPages();
}

float PWDocumentThumbViewController::sliderScaleFactor() const
{
    // Measured from the minimum, so a slider from 10 to 60 standing at 35 gives 25 / 50 = 0.5. An
    // empty range gives 0 instead of dividing by zero.
    const int range = m_zoomSlider->maximum() - m_zoomSlider->minimum();
    if (range <= 0)
        return 0.0F;
    return static_cast<float>(m_zoomSlider->value() - m_zoomSlider->minimum()) / static_cast<float>(range);
}

void PWDocumentThumbViewController::configure()
{
    QCImageBrowserView& browser = *m_imageBrowserView;
    QCCustomSlider& slider = *m_zoomSlider;
    connect(&slider, &QSlider::valueChanged, this, &PWDocumentThumbViewController::zoomSliderChanged);
    connect(&slider, &QCCustomSlider::PWNotificationCustomSliderKnobReleased, this,
            &PWDocumentThumbViewController::zoomSliderKnobReleased);
    connect(&browser, &QCImageBrowserView::imageBrowserSelectionDidChange, this,
            &PWDocumentThumbViewController::imageBrowserSelectionDidChange);
    connect(browser.verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PWDocumentThumbViewController::updateVisibleRange);
    m_selectedPageIndex = -1;

    const PWUserDefaultsManager* defaults = userDefaults();
    const float zoom = std::clamp(defaults ? defaults->hyperlinksGalleryZoom() : kDefaultZoom, 0.0F, 1.0F);
    {
        // Keeps the restored position from being announced as if the user had moved the slider.
        const QSignalBlocker quiet(&slider);
        slider.setValue(slider.minimum() +
                        static_cast<int>(std::lround(zoom * static_cast<float>(slider.maximum() - slider.minimum()))));
    }

    if (!m_document)
        return;
    // The cache takes the stored zoom itself, not the slider's value, which has been rounded to a
    // whole step.
    m_docImageCache = std::make_unique<QCDocumentImageCache>(*m_document, zoom, m_observesDocument);
    QCImageCache& cache = m_docImageCache->bodySpreadCache();
    connect(&cache, &QCImageCache::PWNotificationImageCacheReloaded, this,
            &PWDocumentThumbViewController::receiveImageCacheReloadedNotification);
    browser.setModel(&cache);
    // Gives the cells their size before anything is drawn; the visible range is reported only if
    // the cache already counts some images.
    reloadBrowserDataForImageSize(QSizeF(m_docImageCache->actualCachedImageSize()));
}

void PWDocumentThumbViewController::reload()
{
    if (m_docImageCache)
        m_docImageCache->reload();
}

std::size_t PWDocumentThumbViewController::numberOfCachedImages() const
{
    return m_docImageCache ? m_docImageCache->bodySpreadCache().cacheSize() : 0;
}

void PWDocumentThumbViewController::setupCellComponentSizesFromImageSize(const QSizeF& size)
{
    // An image 60 wide and 90.4 high gets a cell 80 wide, the minimum, and 91 high. Margins on
    // both sides, the title's height (vertically only) and the spacing between cells are then
    // added to make the grid step.
    QCImageBrowserView& browser = *m_imageBrowserView;
    browser.setDisplayImageSize(size);
    browser.setMinimumCellWidth(kMinimumCellWidth);
    const int width = std::max(kMinimumCellWidth, static_cast<int>(std::ceil(size.width())));
    const int height = static_cast<int>(std::ceil(size.height()));
    browser.setGridSize(QSize(width + 2 * QCImageBrowserCell::kContainerMargin + kInterCellSpacing,
                              height + 2 * QCImageBrowserCell::kContainerMargin + QCImageBrowserCell::kTextHeight +
                                  kInterCellSpacing));
}

void PWDocumentThumbViewController::reloadBrowserDataForImageSize(const QSizeF& size)
{
    // Set before the layout, so that a selection change caused by it is only acknowledged by
    // imageBrowserSelectionDidChange and not taken for a click.
    m_imageBrowserView->setSelectionSource(QCImageBrowserView::kSourceReloading);
    setupCellComponentSizesFromImageSize(size);
    m_imageBrowserView->doItemsLayout();
    updateVisibleRange();
}

void PWDocumentThumbViewController::receiveImageCacheReloadedNotification()
{
    if (!m_docImageCache)
        return;
    reloadBrowserDataForImageSize(QSizeF(m_docImageCache->actualCachedImageSize()));
    // Marks the chosen page again, since its row and half depend on the pages the document has
    // now.
    setSelectedPageIndex(m_selectedPageIndex);
}

void PWDocumentThumbViewController::updateVisibleRange()
{
    if (!m_docImageCache || !m_imageBrowserView)
        return;
    QCImageBrowserView& browser = *m_imageBrowserView;
    // visualRect answers in viewport coordinates, so the viewport's own rectangle is the right one
    // to compare with.
    const QRect area = browser.viewport()->rect();
    const std::size_t count = numberOfCachedImages();
    if (count == 0)
        return;
    // The first and last rows whose cells meet the visible area.
    std::size_t first = count;
    // Starting first at count means "none found": if no cell meets the area, the cache keeps the
    // range it had. With rows 4 to 9 in view it is told 4 and 9, both inclusive.
    std::size_t last = 0;
    for (std::size_t row = 0; row < count; ++row) {
        if (!browser.visualRect(browser.model()->index(static_cast<int>(row), 0)).intersects(area))
            continue;
        first = std::min(first, row);
        last = row;
    }
    if (first < count)
        m_docImageCache->setVisibleRange(first, last);
}

void PWDocumentThumbViewController::setSelectedPageIndex(int64_t pageIndex)
{
    // Stored before the selection is touched. When -1 clears the browser, the change handler then
    // finds old and new index equal and emits no signal.
    m_selectedPageIndex = pageIndex;
    QCImageBrowserView& browser = *m_imageBrowserView;
    if (pageIndex == -1 || !m_document) {
        if (browser.selectionModel())
            browser.selectionModel()->clearSelection();
        return;
    }
    // Marks the coming selection as the program's, so the handler does not read it back as a
    // click, which could replace a right-hand page by the left one.
    browser.setSelectionSource(QCImageBrowserView::kSourceProgram);
    browser.setSelectionFrameMode(QCImageBrowserView::kSelectWhole);
    PageManager& body = m_document->getBodyPages();
    int64_t spread = pageIndex;
    if (body.isFacingPages()) {
        // In a facing document the first page stands alone on the right, so later spreads pair an
        // odd index on the left with an even one on the right. With six pages the spreads hold 0,
        // 1-2, 3-4 and 5: index 4 marks the right half of spread 2, and index 5, alone at the end,
        // the left half of spread 3.
        spread = body.getSpreadIdxForPageIdx(pageIndex);
        int32_t mode = QCImageBrowserView::kSelectWhole;
        if (spread == 0)
            mode = QCImageBrowserView::kSelectRightHalf;
        else if (spread + 1 == static_cast<int64_t>(body.getSpreadCount()) && body.getPageCount() % 2 == 0)
            mode = QCImageBrowserView::kSelectLeftHalf;
        else
            mode = pageIndex % 2 != 0 ? QCImageBrowserView::kSelectLeftHalf : QCImageBrowserView::kSelectRightHalf;
        browser.setSelectionFrameMode(mode);
    }
    // A page no spread holds leaves the selection as it is rather than selecting nothing valid.
    if (spread < 0 || !browser.model() || spread >= browser.model()->rowCount()) {
        browser.setSelectionSource(QCImageBrowserView::kSourceIdle);
        return;
    }
    browser.selectionModel()->select(browser.model()->index(static_cast<int>(spread), 0),
                                     QItemSelectionModel::ClearAndSelect);
    // Reset here as well as in the handler, because selecting a row that is already selected need
    // not report a change.
    browser.setSelectionSource(QCImageBrowserView::kSourceIdle);
}

void PWDocumentThumbViewController::scrollToSelectedPageIndex()
{
    if (!m_document || m_selectedPageIndex < 0 || !m_imageBrowserView->model())
        return;
    const int64_t spread = m_document->getBodyPages().getSpreadIdxForPageIdx(m_selectedPageIndex);
    if (spread < 0 || spread >= m_imageBrowserView->model()->rowCount())
        return;
    m_imageBrowserView->scrollTo(m_imageBrowserView->model()->index(static_cast<int>(spread), 0));
    // Called outright, since the scroll bar reports nothing when the spread was already in view.
    updateVisibleRange();
}

void PWDocumentThumbViewController::imageBrowserSelectionDidChange()
{
    QCImageBrowserView& browser = *m_imageBrowserView;
    const int32_t source = browser.selectionSource();
    // Only a change from another source is a choice by the user. Whatever the source was, it ends
    // as idle, so the next click counts.
    if (source != QCImageBrowserView::kSourceReloading && source != QCImageBrowserView::kSourceProgram &&
        m_document) {
        const int64_t old = m_selectedPageIndex;
        const QModelIndexList selected =
            browser.selectionModel() ? browser.selectionModel()->selectedIndexes() : QModelIndexList();
        if (selected.isEmpty()) {
            m_selectedPageIndex = -1;
        } else {
            // If several rows are selected, the topmost decides, whatever order the selection
            // model lists them in.
            int first = selected.front().row();
            for (const QModelIndex& index : selected)
                first = std::min(first, index.row());
            PageManager& body = m_document->getBodyPages();
            m_selectedPageIndex = body.getFirstPageIdxOfSpread(static_cast<std::size_t>(first));
            int32_t mode = QCImageBrowserView::kSelectWhole;
            if (body.isFacingPages()) {
                if (first == 0) {
                    mode = QCImageBrowserView::kSelectRightHalf;
                } else if (first + 1 == static_cast<int>(body.getSpreadCount()) && body.getPageCount() % 2 == 0) {
                    mode = QCImageBrowserView::kSelectLeftHalf;
                } else {
                    // A full spread starts as its left page, and a click on the right side moves
                    // one page on: spread 2 of a facing document gives index 3, or 4 on the right.
                    // The lone first and last pages are handled before this, as adding one there
                    // would name a page of another spread or none.
                    mode = QCImageBrowserView::kSelectLeftHalf;
                    if (browser.mouseDownDidHitRightCellSide()) {
                        m_selectedPageIndex += 1;
                        mode = QCImageBrowserView::kSelectRightHalf;
                    }
                }
            }
            browser.setSelectionFrameMode(mode);
        }
        // Choosing the same page again stays silent, so listeners hear only of real changes.
        if (m_selectedPageIndex != old)
            emit PWNotificationDocumentThumbViewControllerSelectionChange(this);
    }
    browser.setSelectionSource(QCImageBrowserView::kSourceIdle);
}

void PWDocumentThumbViewController::zoomSliderChanged()
{
    if (!m_docImageCache)
        return;
    // The browser scales the images it has; they are drawn anew when the knob is let go.
    reloadBrowserDataForImageSize(m_docImageCache->getImageSizeForScaleFactor(sliderScaleFactor()));
}

void PWDocumentThumbViewController::zoomSliderKnobReleased()
{
    const float factor = sliderScaleFactor();
    if (m_docImageCache) {
        // The new factor must be set before the reload, so that the images are drawn at the size
        // the user settled on.
        m_docImageCache->setImageScaleFactor(factor);
        m_docImageCache->reload();
    }
    // Stored as a fraction from 0 to 1, not as a slider position, so configure can restore it on a
    // slider with another range. It is kept even when no document is shown.
    if (PWUserDefaultsManager* defaults = userDefaults())
        defaults->setHyperlinksGalleryZoom(factor);
}

} // namespace Q7_NS

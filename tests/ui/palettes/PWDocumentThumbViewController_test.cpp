/*
 * Checks the page picker, which shows a document's spreads as thumbnails and lets a user choose a
 * page by clicking one half of a spread. The fixture builds the document, an active window
 * context, the browser and the slider, then the controller that joins them. Pages are chosen
 * either by index from code or by a real mouse click, and the tests compare the selected row, the
 * highlighted half and the number of change signals. The last test follows the slider, where
 * resizing the display and redrawing the cached images are separate steps.
 */
#include "ui/palettes/PWDocumentThumbViewController.h"

#include "support/qt_test_application.h"
#include "support/recording_context.h"
#include "ui/palettes/QCDocumentImageCache.h"
#include "ui/widgets/QCCustomSlider.h"
#include "ui/widgets/QCImageBrowserView.h"

#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_document.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Q7_NS;

namespace {

/// A page picker over a document, made for a window on it; the window in front shows that
/// document too, or the one given.
struct Picker {
    // The context is activated before the controller is made, and may hold a different document
    // from the one passed to the controller. Showing the browser and waiting for exposure comes
    // last, because the clicks below use the on-screen geometry of its cells.
    Picker(uint64_t pages, bool facing, Document* inFront = nullptr) : document(210.0, 297.0, pages, 1, facing)
    {
        context.document = inFront != nullptr ? inFront : &document;
        manager->activatePC(context);
        slider.setRange(0, 100);
        browser.resize(900, 600);
        controller = std::make_unique<PWDocumentThumbViewController>(browser, slider, &document, false);
        controller->reload();
        browser.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&browser));
    }

    /// A click on the left or right quarter of a spread's thumbnail.
    void click(int spread, bool rightHalf)
    {
        const QRect cell = browser.visualRect(browser.model()->index(spread, 0));
        // Aims a quarter of the width in from the edge, well clear of the middle. In a cell 200
        // wide starting at 0, that is x 50 for the left half and 149 for the right.
        const int x = rightHalf ? cell.right() - cell.width() / 4 : cell.left() + cell.width() / 4;
        QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
    }

    // Row of the first selected thumbnail, or -1 when nothing is selected.
    int selectedSpread() const
    {
        const QModelIndexList selected = browser.selectionModel()->selectedIndexes();
        return selected.isEmpty() ? -1 : selected.front().row();
    }

    // The order of the members matters. The application must exist before the widgets, and the
    // controller comes last so that it is destroyed before the document, browser and slider it was
    // given.
    QApplication& application = pw_test::qtTestApplication();
    std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped installed{manager};
    Document document;
    pw_test::RecordingPresentationContext context;
    QCImageBrowserView browser;
    QCCustomSlider slider{Qt::Horizontal};
    std::unique_ptr<PWDocumentThumbViewController> controller;
};

// Page indexes start at 0. With facing pages, page 0 stands alone on the right, then 1 and 2 share
// spread 1, 3 and 4 spread 2, and 5 and 6 spread 3. With six pages, page 5 is alone on the left of
// spread 3. Without facing pages each page is a whole spread.
TEST(PageThumbnails, MarkingAPageSelectsItsSpreadAndTheHalfItFills)
{
    const struct {
        uint64_t pages;
        bool facing;
        int64_t page;
        int spread;
        int32_t mode;
    } cases[] = {
        {7, true, 0, 0, QCImageBrowserView::kSelectRightHalf},
        {7, true, 3, 2, QCImageBrowserView::kSelectLeftHalf},
        {7, true, 4, 2, QCImageBrowserView::kSelectRightHalf},
        {7, true, 6, 3, QCImageBrowserView::kSelectRightHalf},
        {6, true, 5, 3, QCImageBrowserView::kSelectLeftHalf},
        {4, false, 2, 2, QCImageBrowserView::kSelectWhole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, page index " << c.page);
        Picker picker(c.pages, c.facing);
        QSignalSpy chosen(picker.controller.get(),
                          &PWDocumentThumbViewController::PWNotificationDocumentThumbViewControllerSelectionChange);
        picker.controller->setSelectedPageIndex(c.page);
        EXPECT_EQ(picker.selectedSpread(), c.spread);
        EXPECT_EQ(picker.browser.selectionFrameMode(), c.mode);
        EXPECT_EQ(picker.controller->selectedPageIndex(), c.page);
        // -1 clears the mark, so no row stays selected.
        picker.controller->setSelectedPageIndex(-1);
        EXPECT_EQ(picker.selectedSpread(), -1);
        // Marking is not choosing: nothing is announced.
        EXPECT_EQ(chosen.count(), 0);
    }
}

TEST(PageThumbnails, ThePickerShowsTheDocumentOfItsOwnWindowNotTheOneInFront)
{
    // A link editor opened for a window behind another: its pages are its own window's.
    Document inFront(210.0, 297.0, 7, 1, false);
    // Three pages here against seven in front, so the row count tells which document is being
    // shown.
    Picker picker(3, false, &inFront);
    EXPECT_EQ(picker.controller->document(), &picker.document);
    EXPECT_EQ(picker.browser.model()->rowCount(), 3);
    picker.controller->setSelectedPageIndex(2);
    EXPECT_EQ(picker.selectedSpread(), 2);
}

TEST(PageThumbnails, AClickChoosesThePageOfTheHalfClickedAndAnnouncesOnlyChanges)
{
    Picker picker(7, true);
    // Seven facing pages make 1 + 2 + 2 + 2, which is four spreads.
    ASSERT_EQ(picker.controller->numberOfCachedImages(), 4U);
    QSignalSpy chosen(picker.controller.get(),
                      &PWDocumentThumbViewController::PWNotificationDocumentThumbViewControllerSelectionChange);
    picker.click(1, true);
    EXPECT_EQ(picker.controller->selectedPageIndex(), 2);
    EXPECT_EQ(picker.browser.selectionFrameMode(), QCImageBrowserView::kSelectRightHalf);
    EXPECT_EQ(chosen.count(), 1);
    // Clicking the page already chosen must not announce it again, so the count stays at 1. The
    // other half of the same spread is a different page and does count.
    picker.click(1, true);
    EXPECT_EQ(chosen.count(), 1);
    picker.click(1, false);
    EXPECT_EQ(picker.controller->selectedPageIndex(), 1);
    EXPECT_EQ(picker.browser.selectionFrameMode(), QCImageBrowserView::kSelectLeftHalf);
    EXPECT_EQ(chosen.count(), 2);
    // The one-page first spread stands for page 1 whichever half is clicked.
    picker.click(0, false);
    EXPECT_EQ(picker.controller->selectedPageIndex(), 0);
    EXPECT_EQ(picker.browser.selectionFrameMode(), QCImageBrowserView::kSelectRightHalf);
    EXPECT_EQ(chosen.count(), 3);
}

TEST(PageThumbnails, TheSliderResizesAtOnceAndRedrawsOnlyWhenLetGo)
{
    Picker picker(3, false);
    QCDocumentImageCache& cache = *picker.controller->docImageCache();
    // Waits for the first drawing to finish. Otherwise thumbnails still on their way would raise
    // the drawn count during the checks below.
    ASSERT_TRUE(QTest::qWaitFor([&cache] { return !cache.hasPendingImages(); }, 5000));
    const std::size_t drawn = cache.spreadsDrawn();
    const QSize before = cache.actualCachedImageSize();
    picker.slider.setValue(100);
    EXPECT_NEAR(picker.browser.displayImageSize().height(), 400.0, 1e-3);
    EXPECT_EQ(cache.actualCachedImageSize(), before);
    EXPECT_EQ(cache.spreadsDrawn(), drawn);

    // Setting the value from code does not let go of a knob, so the signal is sent by hand.
    // Letting go is what resizes the cache and stores the zoom: 100 of 100 becomes 1.0.
    emit picker.slider.PWNotificationCustomSliderKnobReleased(&picker.slider);
    EXPECT_EQ(cache.actualCachedImageSize().height(), 400);
    EXPECT_FLOAT_EQ(PWUserDefaultsManager::sharedInstance().hyperlinksGalleryZoom(), 1.0F);
    ASSERT_TRUE(QTest::qWaitFor([&cache] { return !cache.hasPendingImages(); }, 5000));
    // Three single pages are three spreads, each drawn once more at the new size.
    EXPECT_EQ(cache.spreadsDrawn(), drawn + 3);

    // Narrow thumbnails still get cells wide enough for their titles.
    picker.slider.setValue(0);
    EXPECT_LT(picker.browser.displayImageSize().width(), 80.0);
    EXPECT_GE(picker.browser.gridSize().width(), PWDocumentThumbViewController::kMinimumCellWidth);
    // The defaults are a shared instance, so the zoom is set again here instead of leaving the
    // value stored by this test for later ones.
    PWUserDefaultsManager::sharedInstance().setHyperlinksGalleryZoom(0.2F);
}

} // namespace

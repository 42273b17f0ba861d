/*
 * Drives the spread gallery panel the way a user does, with mouse presses, button clicks and
 * slider releases, and checks what reaches the document, the recorded window calls and the stored
 * settings. Most tests build a Gallery, which makes a document current in an application manager
 * of its own, hooks the panel to it and draws the thumbnails. The tests then change the current
 * spread through the context, act on the panel and compare the order of the spreads with the one
 * noted beforehand. The settings and the gallery singleton outlive a single test, so what a test
 * changes there has to be put back. The last test compares the pixels on screen with an exported
 * PDF.
 */
#include "ui/palettes/QCHUDSpreadGallery.h"

#include "support/qt_test_application.h"
#include "support/recording_context.h"
#include "support/text_fit.h"
#include "thumbnail_pdf_likeness.h"
#include "ui/palettes/QCDocumentImageCache.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "ui/widgets/QCCustomSlider.h"
#include "ui/widgets/QCImageBrowserCell.h"

#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "book/pw_book.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "integration/pdf/q7_pdf_export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Q7_NS;

namespace {

using Op = SpreadDropOperation;

// The drop target is a gap between spreads, counted before anything is taken out: with 5 spreads,
// gap 0 is the front and gap 5 the end. Moving spread 2 to gap 2 or gap 3 would leave it where it
// is, so both give None, while a copy onto its own place still adds a spread.
TEST(SpreadGallery, DropsKeepOnePageSpreadsInPlaceAndMovesOffTheirOwnPlace)
{
    const struct {
        const char* what;
        bool facing;
        std::size_t spreads;
        // Needed beside the spread count because facing documents of 6 and 7 pages both have 4
        // spreads. Only the page count tells whether the last spread holds one page, which pins it
        // and the gap behind it, or two.
        uint64_t pages;
        std::size_t from;
        // A gap, not a spread index, so it may equal the spread count; 6 with 5 spreads is out of
        // range and gives None. For from, the spread count itself is already out of range.
        std::size_t to;
        bool copy;
        Op expected;
    } cases[] = {
        // Facing, 6 pages: spreads 1; 2-3; 4-5; 6.
        {"first one-page spread dragged", true, 4, 6, 0, 2, false, Op::None},
        {"last one-page spread dragged", true, 4, 6, 3, 1, false, Op::None},
        {"dropped in front of the first", true, 4, 6, 1, 0, false, Op::None},
        {"dropped behind the last one-page spread", true, 4, 6, 1, 4, false, Op::None},
        {"two-page spread moved on", true, 4, 6, 1, 3, false, Op::Move},
        // Facing, 7 pages: spreads 1; 2-3; 4-5; 6-7.
        {"last two-page spread to the end", true, 4, 7, 3, 4, false, Op::None},
        {"a spread to the end", true, 4, 7, 1, 4, false, Op::Move},
        {"copied behind the last two-page spread", true, 4, 7, 2, 4, true, Op::Copy},
        // Single pages.
        {"onto its own place", false, 5, 5, 2, 2, false, Op::None},
        {"just behind itself", false, 5, 5, 2, 3, false, Op::None},
        {"to the front", false, 5, 5, 2, 0, false, Op::Move},
        {"copied onto its own place", false, 5, 5, 1, 1, true, Op::Copy},
        {"beyond the end", false, 5, 5, 1, 6, false, Op::None},
        {"from no spread", false, 5, 5, 5, 0, false, Op::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calculatePermittedDragOperation(c.facing, c.spreads, c.pages, c.from, c.to, c.copy), c.expected)
            << c.what;
    }
}

/// The gallery over a document made current through the application manager, its thumbnails
/// drawn.
struct Gallery {
    // The context must be active before the panel is created and hooked, so that the panel finds a
    // document. Showing and exposing it first gives it its real size, on which the widest allowed
    // thumbnail depends.
    Gallery(uint64_t pages, bool facing, int width = 320) : document(210.0, 297.0, pages, 1, facing)
    {
        context.document = &document;
        context.pageManager = &document.getBodyPages();
        manager->activatePC(context);
        panel = std::make_unique<QCHUDSpreadGalleryController>();
        panel->resize(width, 700);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        panel->finishHooking();
        drawAll();
    }

    ~Gallery()
    {
        // The panel goes first, while the context and document it shows still exist and before the
        // context is deactivated. The zoom is restored after that, so nothing the panel stores
        // during the test outlasts it.
        panel.reset();
        manager->deactivatePC();
        // The gallery keeps its zoom in the settings; the next test starts from the same one.
        PWUserDefaultsManager::sharedInstance().setThumbsGalleryZoom(zoomBefore);
    }

    // Repeats until the cache reports nothing pending, so that tests meet finished thumbnails. The
    // cache pointer may be null, in which case just the waiting events are handled.
    void drawAll()
    {
        if (QCDocumentImageCache* cache = panel->docImageCache())
            while (cache->hasPendingImages())
                cache->drawPendingImages(std::chrono::hours(1));
        QCoreApplication::processEvents();
    }

    QCSpreadGalleryBrowser& browser() { return panel->imageBrowserView(); }

    // The rectangle is in viewport coordinates and shifts with scrolling, so fetch it again after
    // anything that scrolls, resizes or reorders the thumbnails.
    QRect cell(int spread) { return browser().visualRect(browser().model()->index(spread, 0)); }

    /// As the window does when it shows another spread.
    void showSpread(int64_t spread)
    {
        // Spread and page are both set before the notification, so a listener reads a matching
        // pair. Page indices start at 0: in a facing document spread 1 holds pages 2-3, and its
        // first page index is 1.
        context.currentSpread = spread;
        context.currentPage = document.getBodyPages().getFirstPageIdxOfSpread(static_cast<std::size_t>(spread));
        context.notifyAllCurrentPageChange();
    }

    void click(int spread, bool rightHalf)
    {
        // Scrolls before asking for the rectangle, since a thumbnail outside the viewport could
        // not be hit by the click.
        browser().scrollTo(browser().model()->index(spread, 0));
        const QRect frame = cell(spread);
        // Aims at the middle of the chosen half, well away from the centre line: in a frame from 0
        // to 99 the click falls at x 25 or x 74.
        const int x = rightHalf ? frame.right() - frame.width() / 4 : frame.left() + frame.width() / 4;
        QTest::mouseClick(browser().viewport(), Qt::LeftButton, {}, QPoint(x, frame.center().y()));
    }

    /// Drags spread `from` by the mouse and lets it go left of spread `to`'s middle (or right of
    /// the last one's for the spread count).
    void drag(int from, int to, Qt::KeyboardModifiers atRelease = {})
    {
        QWidget* viewport = browser().viewport();
        const int count = browser().model()->rowCount();
        // Start and end are both worked out before the press, while the thumbnails still stand in
        // their original places.
        const QPoint start = cell(from).center();
        // A quarter of the width left of the middle means the gap in front of that thumbnail. The
        // gap behind the last one has no thumbnail of its own, so there the pointer goes a quarter
        // to the right of the last one's middle.
        const QPoint end = to < count ? cell(to).center() - QPoint(cell(to).width() / 4, 0)
                                      : cell(count - 1).center() + QPoint(cell(count - 1).width() / 4, 0);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // A short first move takes the pointer past Qt's default drag distance of 10 pixels, so
        // the gesture counts as a drag before it heads for the target.
        QTest::mouseMove(viewport, start + QPoint(12, 12));
        QTest::mouseMove(viewport, end);
        // The modifier is given at the release alone, so a copy depends on the keys held at the
        // drop and not on those at the press.
        QTest::mouseRelease(viewport, Qt::LeftButton, atRelease, end);
        QCoreApplication::processEvents();
    }

    /// The body spreads in order, each named by its place before any change.
    std::vector<int> spreadOrder() const
    {
        // Spreads are recognised by address, so rememberSpreads() must have run before the change.
        // A spread that was not there then, such as a new one or a copy, shows as -1. The stored
        // pointers are compared but not followed, so a removed spread does no harm here.
        std::vector<int> order;
        const PageManager& body = document.getBodyPages();
        for (std::size_t i = 0; i < body.getSpreadCount(); ++i) {
            const Spread* spread = &body.getSpread(i);
            const auto found = std::find(original.begin(), original.end(), spread);
            order.push_back(found == original.end() ? -1 : static_cast<int>(found - original.begin()));
        }
        return order;
    }

    void rememberSpreads()
    {
        // Cleared first, so that a second call starts a fresh numbering from the present order.
        original.clear();
        const PageManager& body = document.getBodyPages();
        for (std::size_t i = 0; i < body.getSpreadCount(); ++i)
            original.push_back(&body.getSpread(i));
    }

    // The members are built in this order and destroyed in reverse. The application comes first
    // because widgets need it, and the zoom is read before a panel exists that could change it.
    QApplication& application = pw_test::qtTestApplication();
    float zoomBefore = PWUserDefaultsManager::sharedInstance().thumbsGalleryZoom();
    std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();
    // Puts the manager in place as the application's for the life of the fixture. Declared before
    // the document and the panel, it is still installed while they are destroyed.
    ApplicationManagerSeam::Scoped installed{manager};
    Document document;
    pw_test::RecordingPresentationContext context;
    // Left empty until the constructor body has activated the context.
    std::unique_ptr<QCHUDSpreadGalleryController> panel;
    std::vector<const Spread*> original;
};

TEST(SpreadGallery, DraggingAThumbnailMovesOrCopiesTheSpreadAsOneUndoableCommand)
{
    Gallery gallery(6, false);
    ASSERT_EQ(gallery.browser().model()->rowCount(), 6);
    gallery.rememberSpreads();

    // Spread 3 (index 2) dropped behind spread 5 (in front of index 5): it lands at index 4.
    gallery.drag(2, 5);
    // Taking spread 2 out leaves 0, 1, 3, 4, 5 and turns gap 5 into index 4, between 4 and 5.
    EXPECT_EQ(gallery.spreadOrder(), (std::vector<int>{0, 1, 3, 4, 2, 5}));
    EXPECT_EQ(gallery.document.getUndoCount(), 1U);
    EXPECT_EQ(gallery.browser().model()->rowCount(), 6);
    gallery.document.undo();
    // The numbers come back because undo returns the same Spread objects; rebuilt ones would show
    // as -1.
    EXPECT_EQ(gallery.spreadOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // Dropped on its own place: nothing happens.
    gallery.drag(2, 3);
    EXPECT_EQ(gallery.spreadOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Zero shows both that the undo above took its command off the count and that the refused drop
    // recorded none.
    EXPECT_EQ(gallery.document.getUndoCount(), 0U);

    // With the copy modifier the spread stays and a copy lands at the drop place.
    gallery.drag(1, 4, Qt::ControlModifier);
    EXPECT_EQ(gallery.document.getBodyPages().getSpreadCount(), 7U);
    // Nothing is taken out for a copy, so gap 4 is also its final index: the new spread stands in
    // front of old spread 4, and spread 1 keeps its place.
    EXPECT_EQ(gallery.spreadOrder(), (std::vector<int>{0, 1, 2, 3, -1, 4, 5}));
    EXPECT_EQ(gallery.browser().model()->rowCount(), 7);
    gallery.document.undo();
    EXPECT_EQ(gallery.spreadOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(SpreadGallery, AFacingPagesDocumentKeepsItsFirstAndLastOnePageSpreadsInPlace)
{
    // Six facing pages make the spreads 1; 2-3; 4-5; 6, so indices 0 and 3 are the one-page
    // spreads at the ends.
    Gallery gallery(6, true);
    gallery.rememberSpreads();
    gallery.drag(0, 2);
    gallery.drag(3, 1);
    gallery.drag(1, 0);
    EXPECT_EQ(gallery.spreadOrder(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(gallery.document.getUndoCount(), 0U);
    // The gap in front of the last one-page spread is still open, so the two-page spreads can
    // change places between the fixed ends.
    gallery.drag(1, 3);
    EXPECT_EQ(gallery.spreadOrder(), (std::vector<int>{0, 2, 1, 3}));
}

TEST(SpreadGallery, AClickGoesToThePageOfTheHalfClickedAndFramesTheWholeSpread)
{
    Gallery gallery(7, true);
    const struct {
        int spread;
        bool rightHalf;
        // The page in the expected call counts from 0. Spread 2 of 7 facing pages holds pages 4-5,
        // so its right half gives index 4 and its left half index 3. Spread 0 has just a
        // right-hand page, so a click on its empty left half still gives page 0 and frames the
        // right half.
        const char* call;
        int32_t mode;
    } cases[] = {
        {2, true, "gotoPage 4 14", QCImageBrowserView::kSelectWhole},
        {2, false, "gotoPage 3 14", QCImageBrowserView::kSelectWhole},
        {1, true, "gotoPage 2 14", QCImageBrowserView::kSelectWhole},
        {0, false, "gotoPage 0 14", QCImageBrowserView::kSelectRightHalf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        gallery.context.calls.clear();
        gallery.showSpread(c.spread == 0 ? 3 : 0); // elsewhere, so the click changes the selection
        gallery.click(c.spread, c.rightHalf);
        // Other calls may be recorded around the jump, from showSpread() for instance, so the test
        // looks for this one among them.
        EXPECT_THAT(gallery.context.calls, testing::Contains(std::string(c.call)));
        EXPECT_EQ(gallery.browser().selectionFrameMode(), c.mode);
    }
}

TEST(SpreadGallery, TheThumbnailOfTheSpreadShownIsSelectedAndTheButtonsFollowIt)
{
    Gallery gallery(6, true);
    // The three flags are in the order new, delete, duplicate, and are read afresh at each call.
    const auto enabled = [&gallery] {
        return std::vector<bool>{gallery.panel->makeNewSpreadButton().isEnabled(),
                                 gallery.panel->deleteCurrentSpreadButton().isEnabled(),
                                 gallery.panel->duplicateCurrentSpreadButton().isEnabled()};
    };
    gallery.showSpread(3);
    EXPECT_TRUE(gallery.browser().selectionModel()->isRowSelected(3, {}));
    // Spread 3 is page 6 alone, a left-hand page, so the frame covers just the left half; the
    // first page below is the mirror case.
    EXPECT_EQ(gallery.browser().selectionFrameMode(), QCImageBrowserView::kSelectLeftHalf);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false}));
    gallery.panel->insertSpreadAfterCurrent(); // refused: nothing may follow the last single page
    // Called directly, past the disabled button, to show that the methods refuse by themselves.
    gallery.panel->duplicateCurrentSpread();
    EXPECT_EQ(gallery.document.getBodyPages().getSpreadCount(), 4U);

    gallery.showSpread(0);
    EXPECT_EQ(gallery.browser().selectionFrameMode(), QCImageBrowserView::kSelectRightHalf);
    // A spread may follow the first page, but that page can be neither removed nor duplicated.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false}));
    gallery.panel->deleteCurrentSpread(); // refused: the first page stays
    EXPECT_EQ(gallery.document.getBodyPages().getSpreadCount(), 4U);

    gallery.showSpread(1);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true}));
    // The refused calls must leave no empty commands on the undo stack either.
    EXPECT_EQ(gallery.document.getUndoCount(), 0U);
}

TEST(SpreadGallery, TheButtonsAddRemoveAndDuplicateSpreadsEachUndoable)
{
    Gallery gallery(3, false);
    gallery.rememberSpreads();
    gallery.showSpread(1);
    gallery.panel->makeNewSpreadButton().click();
    EXPECT_EQ(gallery.spreadOrder(), (std::vector<int>{0, 1, -1, 2}));
    gallery.document.undo();
    // The current spread is set again before each action, so each starts from the middle spread
    // whatever the last action and its undo did to it.
    gallery.showSpread(1);
    // In a document of single pages the page button does the duplicating, and the new spread lands
    // right behind the current one.
    gallery.panel->duplicateCurrentPageButton().click();
    EXPECT_EQ(gallery.spreadOrder(), (std::vector<int>{0, 1, -1, 2}));
    gallery.document.undo();
    gallery.showSpread(1);
    // Emptied here so that the check on the recorded calls covers the removal and not the earlier
    // steps.
    gallery.context.calls.clear();
    gallery.panel->deleteCurrentSpreadButton().click();
    EXPECT_EQ(gallery.spreadOrder(), (std::vector<int>{0, 2}));
    // The browser's selection moving off the removed thumbnail is no click: the window stays.
    EXPECT_THAT(gallery.context.calls, testing::Not(testing::Contains(std::string("run PresCMD_GotoPage"))));
    EXPECT_EQ(gallery.browser().model()->rowCount(), 2);
    gallery.document.undo();
    EXPECT_EQ(gallery.spreadOrder(), (std::vector<int>{0, 1, 2}));
    // The browser's rows must follow an undo as well as the command itself, without the panel
    // being hooked again.
    EXPECT_EQ(gallery.browser().model()->rowCount(), 3);
    // The single-page form of the panel: one duplicate button, no last-page pop-up.
    EXPECT_FALSE(gallery.panel->duplicateCurrentSpreadButton().isVisibleTo(gallery.panel.get()));
    // isVisibleTo() asks whether the button would show along with the panel, so the result does
    // not depend on the window being on screen.
    EXPECT_FALSE(gallery.panel->singlePagePopupButton().isVisibleTo(gallery.panel.get()));
}

TEST(SpreadGallery, ASingleSpreadCannotBeRemoved)
{
    Gallery gallery(1, false);
    gallery.showSpread(0);
    EXPECT_FALSE(gallery.panel->deleteCurrentSpreadButton().isEnabled());
    // A document has to keep one spread, so the direct call must refuse as well as the button.
    gallery.panel->deleteCurrentSpread();
    EXPECT_EQ(gallery.document.getBodyPages().getSpreadCount(), 1U);
}

TEST(SpreadGallery, TheLastPageActionsOfFacingDocuments)
{
    const struct {
        uint64_t pages;
        bool facing;
        // The three flags are the expected answers for adding a page, widening the last page and
        // narrowing the last spread, in that order. Two facing pages (1; 2) end in a single page
        // that can be widened. Three (1; 2-3) end in a full spread, which can gain a page behind
        // it or lose one. Single-page documents offer none of the three.
        bool add168;
        bool make171;
        bool make172;
    } cases[] = {
        {2, true, false, true, false},
        {3, true, true, false, true},
        {4, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << (c.facing ? " facing" : " single") << " pages");
        Gallery gallery(c.pages, c.facing);
        EXPECT_EQ(gallery.panel->validateMenuItem(QCHUDSpreadGalleryController::kAddSingleLeftPageAtEnd), c.add168);
        EXPECT_EQ(gallery.panel->validateMenuItem(QCHUDSpreadGalleryController::kLastSinglePageToSpread), c.make171);
        EXPECT_EQ(gallery.panel->validateMenuItem(QCHUDSpreadGalleryController::kLastSpreadToSinglePage), c.make172);
    }
    // Three pages (1; 2-3) gain a single fourth page, and that page becomes half of a spread.
    Gallery gallery(3, true);
    gallery.panel->performLastPageAction(QCHUDSpreadGalleryController::kAddSingleLeftPageAtEnd);
    EXPECT_EQ(gallery.document.getBodyPages().getPageCount(), 4U);
    // The page count goes from 3 to 4 and the spreads become 1; 2-3; 4, hence three rows. Widening
    // the last spread then gives 4-5 and five pages.
    EXPECT_EQ(gallery.browser().model()->rowCount(), 3);
    gallery.panel->performLastPageAction(QCHUDSpreadGalleryController::kLastSinglePageToSpread);
    EXPECT_EQ(gallery.document.getBodyPages().getPageCount(), 5U);
    // One undo for each of the two actions brings back the three pages.
    gallery.document.undo();
    gallery.document.undo();
    EXPECT_EQ(gallery.document.getBodyPages().getPageCount(), 3U);
}

TEST(SpreadGallery, FollowsTheWindowWorkedInAndEmptiesWithoutOne)
{
    Gallery gallery(4, false);
    Document other(210.0, 297.0, 9, 1, false);
    pw_test::RecordingPresentationContext otherContext;
    otherContext.document = &other;
    otherContext.pageManager = &other.getBodyPages();
    // The second context takes over directly, without a deactivation in between, as when the user
    // changes windows.
    gallery.manager->activatePC(otherContext);
    // Completes the hooking at once, so that the checks below see the new document.
    gallery.panel->finishHooking();
    EXPECT_EQ(gallery.panel->currentDocument(), &other);
    EXPECT_EQ(gallery.browser().model()->rowCount(), 9);

    gallery.manager->deactivatePC();
    EXPECT_EQ(gallery.panel->currentDocument(), nullptr);
    // With no document the browser has no model at all, not an empty one, so code that counts rows
    // has to test for null first.
    EXPECT_EQ(gallery.browser().model(), nullptr);
    for (QToolButton* button : {&gallery.panel->makeNewSpreadButton(), &gallery.panel->deleteCurrentSpreadButton(),
                                &gallery.panel->duplicateCurrentPageButton()})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // Without a document this must simply do nothing.
    gallery.panel->insertSpreadAfterCurrent();
    // Besides testing the return to the first document, this has to come before the end of the
    // test: the other document and its context are destroyed before the fixture, whose teardown
    // must not meet a manager still pointing at them.
    gallery.manager->activatePC(gallery.context);
    gallery.panel->finishHooking();
    EXPECT_EQ(gallery.browser().model()->rowCount(), 4);
}

TEST(SpreadGallery, TheZoomIsKeptAndNeverWiderThanThePanel)
{
    PWUserDefaultsManager& defaults = PWUserDefaultsManager::sharedInstance();
    {
        Gallery gallery(4, false);
        QCCustomSlider& slider = gallery.panel->zoomSlider();
        QCDocumentImageCache& cache = *gallery.panel->docImageCache();
        EXPECT_LE(cache.actualCachedImageSize().width(), gallery.panel->maxImageContainerFrameWidthForWindow());
        slider.setValue(slider.maximum());
        // Setting the value is not a knob release, so the signal is sent by hand to end the drag
        // as the user would.
        emit slider.PWNotificationCustomSliderKnobReleased(&slider);
        const int widest = gallery.panel->maxImageContainerFrameWidthForWindow();
        EXPECT_LE(cache.actualCachedImageSize().width(), widest);
        // Whole pixels may cost one, so a width of either widest or widest - 1 passes.
        EXPECT_GE(cache.actualCachedImageSize().width(), widest - 1);
        // At the slider's maximum the narrow panel still holds the zoom below 1, and the factor
        // really used is stored, not the slider's end value.
        EXPECT_LT(defaults.thumbsGalleryZoom(), 1.0F);
        EXPECT_FLOAT_EQ(defaults.thumbsGalleryZoom(), cache.imageScaleFactor());

        slider.setValue(slider.minimum());
        emit slider.PWNotificationCustomSliderKnobReleased(&slider);
        EXPECT_FLOAT_EQ(defaults.thumbsGalleryZoom(), 0.0F);
        // Zoom 0 still gives a visible thumbnail with a longer side of 50. For this 210 by 297
        // page that is the height, with a width of about 35.
        EXPECT_EQ(std::max(cache.actualCachedImageSize().width(), cache.actualCachedImageSize().height()), 50);
    }
}

TEST(SpreadGallery, ThumbnailsStartAtTheKeptZoomWhenThePanelHasRoomForThem)
{
    Gallery gallery(4, false);
    // Set after the fixture's own panel has been hooked, so that the second panel starts from this
    // value.
    PWUserDefaultsManager::sharedInstance().setThumbsGalleryZoom(0.5F);
    // A panel hooked before the window system has laid it out, as when shown at start-up.
    QCHUDSpreadGalleryController panel;
    // Sized but not shown. The width of 600, against the fixture's 320, leaves room for the kept
    // zoom.
    panel.resize(600, 700);
    panel.finishHooking();
    ASSERT_NE(panel.docImageCache(), nullptr);
    EXPECT_FLOAT_EQ(panel.docImageCache()->imageScaleFactor(), 0.5F);
    // Hooking must not write a reduced zoom back, or the user's setting would shrink at a start-up
    // where the layout is not ready.
    EXPECT_FLOAT_EQ(PWUserDefaultsManager::sharedInstance().thumbsGalleryZoom(), 0.5F);
}

/// Restores the light appearance however the test ends.
struct AppearanceGuard {
    ~AppearanceGuard() { PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light); }
};

TEST(SpreadGallery, EveryTextFitsInBothAppearancesAndTitlesAtTheSmallestZoom)
{
    // Declared ahead of the loop, so it is destroyed after the galleries and they do not see the
    // change back.
    const AppearanceGuard guard;
    for (const bool facing : {true, false}) {
        SCOPED_TRACE(facing ? "facing pages" : "single pages");
        // 201 facing pages make 1 + 100 = 101 spreads, and single pages make 201, so the last
        // title has three digits in both forms.
        Gallery gallery(201, facing);
        QCCustomSlider& slider = gallery.panel->zoomSlider();
        slider.setValue(slider.minimum());
        emit slider.PWNotificationCustomSliderKnobReleased(&slider);
        QCoreApplication::processEvents();
        // "Spread 101" or "Page 201", under a thumbnail 50 points tall.
        QCSpreadGalleryBrowser& browser = gallery.browser();
        QFont font = QApplication::font();
        // Measured at the size the cell uses for titles; another size would make the comparison
        // with the cell width meaningless.
        font.setPointSizeF(QCImageBrowserCell::kTitlePointSize);
        const int last = browser.model()->rowCount() - 1;
        const double title = QFontMetricsF(font).horizontalAdvance(browser.model()->index(last, 0).data().toString());
        EXPECT_GE(gallery.cell(last).width() - QCImageBrowserCell::kTextInset, title);
        for (const auto appearance : {PW_UIColourManager::Appearance::Light, PW_UIColourManager::Appearance::Dark}) {
            // The appearance changes under a live panel, and the events are handled before
            // measuring so that the new styling has taken effect.
            PW_UIColourManager::applyAppearance(appearance);
            QCoreApplication::processEvents();
            const std::vector<QString> cut =
                pw_test::cutTexts(*gallery.panel, [](const QWidget&) { return QStringLiteral("gallery"); });
            EXPECT_TRUE(cut.empty()) << (appearance == PW_UIColourManager::Appearance::Dark ? "dark" : "light")
                                     << " appearance, cut: " << QStringList(cut.begin(), cut.end()).join(", ").toStdString();
        }
    }
}

TEST(SpreadGallery, ShowingAndClosingIsRememberedAndAnnounced)
{
    // The application must exist before the singleton opens its window.
    pw_test::qtTestApplication();
    QCHUDSpreadGallerySingleton& gallery = QCHUDSpreadGallerySingleton::sharedInstance();
    PWUserDefaultsManager& defaults = PWUserDefaultsManager::sharedInstance();
    QSignalSpy opened(&gallery, &QCHUDSpreadGallerySingleton::PWNotificationThumbnailGalleryOpen);
    QSignalSpy closed(&gallery, &QCHUDSpreadGallerySingleton::PWNotificationThumbnailGalleryClose);
    // The singleton is shared by the whole program, so this checks that no earlier use has left
    // the gallery open.
    EXPECT_FALSE(gallery.isVisible());

    gallery.toggleVisible();
    ASSERT_NE(gallery.window(), nullptr);
    EXPECT_TRUE(gallery.isVisible());
    EXPECT_TRUE(defaults.thumbsGalleryVisible());
    EXPECT_EQ(opened.count(), 1);

    // Closed by the user, as with the close button: gone, remembered hidden, released later.
    QPointer<QCHUDSpreadGalleryController> panel = gallery.window();
    // The singleton lets go of the window at once, but the object itself is deleted later from the
    // event loop. The QPointer turns null at that moment, which the wait below looks for.
    panel->close();
    EXPECT_FALSE(gallery.isVisible());
    EXPECT_EQ(gallery.window(), nullptr);
    EXPECT_FALSE(defaults.thumbsGalleryVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&panel] { return panel.isNull(); }, 2000));

    // Ended with the program: dropped without a word, so it opens again at the next start.
    gallery.showThumbnailGallery();
    gallery.appWillTerminate();
    EXPECT_FALSE(gallery.isVisible());
    EXPECT_TRUE(defaults.thumbsGalleryVisible());
    // Still the one signal from the close above: ending the program announces nothing and leaves
    // the stored flag set.
    EXPECT_EQ(closed.count(), 1);
    // Termination leaves the flag true, so it is cleared by hand for later tests.
    defaults.setThumbsGalleryVisible(false);
}

void layOutText(Document& book)
{
    // Without a text layout there is nothing to compute, and the book stays as it is.
    if (textLayout() == nullptr)
        return;
    Flow& flow = pw_book::bookFlow(book);
    // The old layout is dropped first, so the following relayout builds the text afresh.
    flow.resetLayout();
    flow.relayout();
}

TEST(SpreadGallery, TheThumbnailShownMatchesTheSpreadExportedAsPDF)
{
    pw_test::qtTestApplication();
    if (!pw_test::havePdftoppm())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the thumbnail is not compared with the PDF";
    // Wider than the default panel, so that the thumbnails can grow large enough for their text to
    // count in the comparison.
    Gallery gallery(1, false, 520);
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(3, 6);
    // Laid out before the panel draws and before the export, so both start from the same text.
    layOutText(*book);
    pw_test::RecordingPresentationContext bookContext;
    bookContext.document = book.get();
    bookContext.pageManager = &book->getBodyPages();
    gallery.manager->activatePC(bookContext);
    gallery.panel->finishHooking();
    // As large as the panel lets the thumbnails be, so that the text is there to compare.
    QCCustomSlider& slider = gallery.panel->zoomSlider();
    slider.setValue(slider.maximum());
    emit slider.PWNotificationCustomSliderKnobReleased(&slider);
    // The zoom change asks for pictures of a new size; grabbing before they are drawn would
    // compare an unfinished thumbnail.
    gallery.drawAll();

    QTemporaryDir folder;
    const QString pdf = folder.filePath("book.pdf");
    ASSERT_TRUE(exportPagesToPDF(*book, pdf.toStdString()).ok);
    // What a person sees: the browser's own pixels where it places the second page's picture.
    QCSpreadGalleryBrowser& browser = gallery.browser();
    // Narrows the cell to the container and then to the picture inside it, using the cell's own
    // geometry so that the grab leaves out frame and title. Row 1 is the second page, which the
    // comparison below names as page 2.
    const QRectF image = QCImageBrowserCell::imageFrame(
        QCImageBrowserCell::imageContainerFrame(QRectF(browser.visualRect(browser.model()->index(1, 0)))),
        browser.displayImageSize());
    const QImage shown = browser.viewport()->grab(image.toRect()).toImage();
    // Equal sizes show that the browser paints the cached picture unscaled; scaling would blur the
    // text and spoil the comparison.
    ASSERT_EQ(shown.size(), gallery.panel->docImageCache()->actualCachedImageSize());
    pw_test::expectAlike(pw_test::compareWithPDFPage(shown, pdf, 2, 0, shown.width()), 0.1);
    // Gives the manager back the fixture's context before the book and its context, which are
    // destroyed first, go away.
    gallery.manager->activatePC(gallery.context);
}

} // namespace

// The current page of a document window follows the view, whatever moves it: the page bar and
// the Page & Spread palette name the page the window shows, in the benchmark book's long story.

#include "ui/window/long_story_window.h"

#include "ui/palettes/PagePaletteController.h"
#include "ui/window/DocViewOrganiser.h"

#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_main_model.h"
#include "core_engine/tools/q7_text_tool.h"
#include "core_engine/tools/q7_visible_caret.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

constexpr int kPages = 200;

// The expected page is worked out from geometry, by finding the page under the middle of the view
// or under the caret, and not from getCurrentPageIndex(), which is itself being tested.
class CurrentPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test's body, so the cases do not run on a
        // window that failed to become active.
        ASSERT_TRUE(book.showActive());
        book.settle();
        book.caretAtStart();
        // Less than a page in view: the view's middle is on a page wherever the cases leave it.
        book.context().setZoom(150.0);
        // The palette follows the window as the current one.
        book.manager().activatePC(book.context());
        palette = std::make_unique<PagePaletteController>();
    }

    /// The page under a model position, from 0; -1 off the pages.
    int64_t pageAt(const PWPosition& position)
    {
        return book.context().mainModel().pickPageIndex(book.context().getBoundedView(), position);
    }
    /// The page holding the text tool's caret.
    int64_t caretPage()
    {
        // With another tool, or without a caret, the answer is -1, and the test stops at its
        // ASSERT_GE instead of comparing with a page that was not found.
        const auto* tool = dynamic_cast<const TextTool*>(book.context().getTool());
        return tool != nullptr && tool->caret() != nullptr ? pageAt(tool->caret()->getBounds().centre) : -1;
    }
    /// The page under the middle of the view.
    int64_t middlePage()
    {
        const DocViewHolder& view = book.view();
        return pageAt(book.context().getBoundedView().deviceToWorld(PWPosition(view.width() / 2.0, view.height() / 2.0)));
    }
    std::string pageBar()
    {
        return book.window().findChild<QComboBox*>("pagePopUp")->itemText(0).toStdString();
    }

    pw_test::LongStoryWindow book{kPages, QSize(900, 700)};
    // A pointer, because the palette is made in SetUp(), after activatePC(). Declared after
    // `book`, it is destroyed before the window it follows.
    std::unique_ptr<PagePaletteController> palette;
};

} // namespace

// The cases share one window and run in this order, each starting where the one before left the
// view: Ctrl+Home is a real move only because Ctrl+End came first.
TEST_F(CurrentPageTest, WhateverMovesTheViewThePageBarAndThePaletteNameThePageShown)
{
    DocViewHolder& view = book.view();
    QScrollBar& scroller = *book.window().organiser().verticalScroller();
    const struct {
        const char* what;
        std::function<void()> move;
        // A function and not a number, since the caret and the middle of the view give the answer
        // only after the move.
        std::function<int64_t()> expected;
    } cases[] = {
        {"Ctrl+End", [&] { QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier); }, [&] { return caretPage(); }},
        {"Ctrl+Home", [&] { QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier); }, [] { return int64_t{0}; }},
        {"Page Down six times",
         [&] {
             for (int i = 0; i < 6; ++i)
                 QTest::keyClick(&view, Qt::Key_PageDown);
         },
         [&] { return middlePage(); }},
        {"the scroll bar's thumb a third of the way down",
         [&] {
             // A third of the range is counted from the minimum, so 0 to 900 would give 300.
             // SliderMove then emits actionTriggered and takes the position as the value, as
             // dragging the thumb does.
             scroller.setSliderPosition(scroller.minimum() + (scroller.maximum() - scroller.minimum()) / 3);
             scroller.triggerAction(QAbstractSlider::SliderMove);
         },
         [&] { return middlePage(); }},
        {"Ctrl+Page Up", [&] { QTest::keyClick(&view, Qt::Key_PageUp, Qt::ControlModifier); },
         [&] { return middlePage(); }},
    };
    int64_t last = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.move();
        QCoreApplication::processEvents();
        const int64_t page = c.expected();
        ASSERT_GE(page, 0) << "the case names no page";
        EXPECT_NE(page, last) << "the move did not change the page: the case tests nothing";
        last = page;
        EXPECT_EQ(book.context().getCurrentPageIndex(), page);
        EXPECT_EQ(pageBar(), "Page " + std::to_string(page + 1) + " of " + std::to_string(kPages));
        EXPECT_EQ(palette->currentPageOrSpread().text().toStdString(),
                  "Current Page: " + std::to_string(page + 1) + " of " + std::to_string(kPages));
    }
}

namespace {

/// How many of the view's pixels each of the first pages fills.
std::vector<double> pixelsOfPages(pw_test::LongStoryWindow& book, int64_t pages)
{
    // Measures the rectangle each page takes on the view, whatever page the window calls current.
    // A page out of view gets 0 and is not left out, so a position in the vector is also a page
    // index.
    const DocViewHolder& view = book.view();
    const QRectF shown(0.0, 0.0, view.width(), view.height());
    std::vector<double> pixels;
    for (int64_t page = 0; page < pages; ++page) {
        const LE_IF* holder = book.context().mainModel().getPageHolder(page);
        PWLocation location;
        if (holder != nullptr)
            leLocationToGlobal(*holder, location);
        const PWBounds bounds = holder ? transformBounds(holder->getBounds(), location) : PWBounds();
        const BoundedView& mapping = book.context().getBoundedView();
        const PWPosition far(bounds.origin.x + bounds.extents.width, bounds.origin.y + bounds.extents.height);
        const PWPosition a = mapping.worldToDevice(bounds.origin);
        const PWPosition b = mapping.worldToDevice(far);
        // The mapped corners need not come out as top left and bottom right, hence normalized().
        // The intersection keeps the part in view: a page showing 600 by 400 pixels counts 240000.
        const QRectF inView = QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)).normalized() & shown;
        pixels.push_back(bounds.valid && !inView.isEmpty() ? inView.width() * inView.height() : 0.0);
    }
    return pixels;
}

} // namespace

// The cases come in pairs with the same zoom and starting page, one on each side of the point
// where the neighbouring page takes the lead. At 150 % a single notch decides: after eleven up
// page 3 still fills most, after twelve page 2 does.
TEST(CurrentPageAfterTheWheel, ThePageThatFillsMostOfTheViewIsTheOneThePageBarAndThePaletteName)
{
    constexpr int kBookPages = 12;
    pw_test::LongStoryWindow book{kBookPages, QSize(900, 1000)};
    ASSERT_TRUE(book.showActive());
    book.settle();
    book.manager().activatePC(book.context());
    PagePaletteController palette;
    DocViewOrganiser& organiser = book.window().organiser();
    // Each case goes to a page at a zoom, as the page bar does, then turns the wheel at the
    // middle of the view.
    const struct {
        const char* what;
        double zoom;
        int64_t from;
        int notches; // down when positive
        int64_t current;
    } cases[] = {
        {"at 50 %, five notches down from page 1: page 1 fills most, page 2 shows under it", 50.0, 0, 5, 0},
        {"at 50 %, ten notches down from page 1: page 2 fills more", 50.0, 0, 10, 1},
        {"at 150 %, eleven notches up from page 3: page 2 shows over it, page 3 fills most", 150.0, 2, -11, 2},
        {"at 150 %, twelve notches up from page 3: page 2 fills more", 150.0, 2, -12, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The zoom comes first because gotoPage() is told to show the page at the current zoom;
        // changing it afterwards could move the view off its starting point.
        book.context().setZoom(c.zoom);
        book.context().gotoPage(c.from, kShowAtCurrentZoom);
        QCoreApplication::processEvents();
        ASSERT_EQ(book.context().getCurrentPageIndex(), c.from);
        for (int i = 0; i < std::abs(c.notches); ++i) {
            const QPointF middle = organiser.rect().center();
            // Qt counts 120 for a notch, positive away from the user, so a notch down is -120.
            QWheelEvent notch(middle, organiser.mapToGlobal(middle), QPoint(), QPoint(0, c.notches > 0 ? -120 : 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&organiser, &notch);
        }
        QCoreApplication::processEvents();
        const std::vector<double> pixels = pixelsOfPages(book, kBookPages);
        std::string shown;
        for (std::size_t page = 0; page < pixels.size(); ++page)
            if (pixels[page] > 0.0)
                shown += " page " + std::to_string(page + 1) + ": " +
                         std::to_string(static_cast<long>(pixels[page])) + " px";
        SCOPED_TRACE("shown:" + shown);
        // The case shows what it says: no page fills more of the view than the one expected, and
        // another one shows beside it.
        const auto expected = static_cast<std::size_t>(c.current);
        // One pixel of slack allows for rounding in the mapping. A failure here means that the
        // layout or the scroll distance has changed and the case no longer shows what it says, not
        // that the wrong page was named.
        for (std::size_t page = 0; page < pixels.size(); ++page)
            ASSERT_LE(pixels[page], pixels[expected] + 1.0) << "page " << page + 1;
        // With a single page in view there would be nothing to choose between, so at least two
        // must have a share.
        ASSERT_GE(std::count_if(pixels.begin(), pixels.end(), [](double p) { return p > 0.0; }), 2);

        EXPECT_EQ(book.context().getCurrentPageIndex(), c.current);
        const std::string named = std::to_string(c.current + 1) + " of " + std::to_string(kBookPages);
        EXPECT_EQ(book.window().findChild<QComboBox*>("pagePopUp")->itemText(0).toStdString(), "Page " + named);
        EXPECT_EQ(palette.currentPageOrSpread().text().toStdString(), "Current Page: " + named);
    }
}

// The current page of a document window follows the view, whatever moves it: the page bar and
// the Page & Spread palette name the page the window shows, in the benchmark book's long story.

#include "ui/window/long_story_window.h"

#include "ui/palettes/PagePaletteController.h"
#include "ui/window/DocViewOrganiser.h"

#include "core_engine/document/q7_page_manager.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_main_model.h"
#include "core_engine/tools/q7_text_tool.h"
#include "core_engine/tools/q7_visible_caret.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Q7_NS;

namespace {

constexpr int kPages = 200;

class CurrentPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    std::unique_ptr<PagePaletteController> palette;
};

} // namespace

TEST_F(CurrentPageTest, WhateverMovesTheViewThePageBarAndThePaletteNameThePageShown)
{
    DocViewHolder& view = book.view();
    QScrollBar& scroller = *book.window().organiser().verticalScroller();
    const struct {
        const char* what;
        std::function<void()> move;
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

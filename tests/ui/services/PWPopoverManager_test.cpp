/*
 * Tests the hyperlink popover's whole life: opening beside an anchor, being replaced, closing by
 * key or click, and refusing to open without content. The fixture gives the manager a factory that
 * makes a line edit for each popover and keeps a guarded pointer to it, so a test can see both
 * which editor is shown and whether an old one was deleted.
 */
#include "ui/services/PWPopoverManager.h"

#include "support/qt_test_application.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Q7_NS;

namespace {

struct Popovers : ::testing::Test {
    Popovers()
    {
        manager.setHyperlinkContentFactory([this] {
            auto* editor = new QLineEdit;
            editors.push_back(editor);
            return editor;
        });
        window.setGeometry(100, 100, 400, 300);
        window.show();
        // The popover is placed from the window's position on screen, so the window must really be
        // showing before a test starts.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    static int shownPopovers()
    {
        int shown = 0;
        // Each true condition adds 1, so popovers that are hidden but not yet deleted are left
        // out.
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown += qobject_cast<QCPopover*>(widget) && widget->isVisible();
        return shown;
    }

    // Declared before the window because members are built in order and a widget needs the
    // application object to exist first.
    struct Application {
        Application() { pw_test::qtTestApplication(); }
    } application;
    QWidget window;
    PWPopoverManager manager;
    std::vector<QPointer<QWidget>> editors;
};

} // namespace

TEST_F(Popovers, OpensAsAPopupBesideTheRectangle)
{
    const QRect anchor(50, 60, 40, 20);
    ASSERT_TRUE(manager.showHyperlinkPopoverRelativeToRect(anchor, &window, PopoverEdge::Right));
    QCPopover* popover = manager.hyperlinkPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(manager.hyperlinkPopoverVisible());
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->windowType(), Qt::Popup);
    EXPECT_EQ(QApplication::activePopupWidget(), popover);
    EXPECT_EQ(popover->contentWidget(), editors.back().data());

    // The anchor is in window coordinates and the popover's frame in screen coordinates, so the
    // anchor is mapped first. A QRect's right edge is its last pixel column: 50 + 40 - 1 = 89
    // within the window. The popover must start 1 to 8 pixels beyond it.
    const QRect target(window.mapToGlobal(anchor.topLeft()), anchor.size());
    const QRect shown = popover->frameGeometry();
    EXPECT_GT(shown.left(), target.right());
    EXPECT_LE(shown.left() - target.right(), 8);
    EXPECT_NEAR(shown.center().y(), target.center().y(), 2);
}

TEST_F(Popovers, ShowingAgainLeavesOnePopoverWithANewEditor)
{
    ASSERT_TRUE(manager.showHyperlinkPopoverForView(&window));
    QPointer<QCPopover> first = manager.hyperlinkPopover();
    ASSERT_TRUE(manager.showHyperlinkPopoverForView(&window));
    // The replaced popover is deleted through a posted event, which must be delivered before the
    // pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(shownPopovers(), 1);
    ASSERT_EQ(editors.size(), 2u);
    EXPECT_TRUE(editors[0].isNull());
    EXPECT_EQ(manager.hyperlinkPopover()->contentWidget(), editors[1].data());
    EXPECT_TRUE(manager.hyperlinkPopoverVisible());
}

TEST_F(Popovers, ClosesOnEscapeOrAClickOutside)
{
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "click outside");
        // A new spy for each pass sees just that pass's two signals: true on opening, then false
        // on closing.
        QSignalSpy visibility(&manager, &PWPopoverManager::hyperlinkPopoverVisibilityChanged);
        ASSERT_TRUE(manager.showHyperlinkPopoverRelativeToRect(QRect(10, 10, 20, 20), &window, PopoverEdge::Bottom));
        QPointer<QCPopover> popover = manager.hyperlinkPopover();
        // The click goes to the native window, near the corner opposite the anchor, so it passes
        // through Qt's popup handling instead of straight to a widget.
        if (escape)
            QTest::keyClick(popover, Qt::Key_Escape);
        else
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(390, 290));
        EXPECT_FALSE(manager.hyperlinkPopoverVisible());
        EXPECT_EQ(manager.hyperlinkPopover(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(popover.isNull());
        EXPECT_TRUE(editors.back().isNull());
        ASSERT_EQ(visibility.size(), 2);
        EXPECT_TRUE(visibility[0][0].toBool());
        EXPECT_FALSE(visibility[1][0].toBool());
    }
}

TEST_F(Popovers, WithoutAnEditorNothingOpens)
{
    // This manager has no content factory, while the window is the same visible one, so the
    // missing editor is what stops the popover.
    PWPopoverManager bare;
    EXPECT_FALSE(bare.showHyperlinkPopoverForView(&window));
    EXPECT_FALSE(bare.hyperlinkPopoverVisible());
    EXPECT_EQ(shownPopovers(), 0);
}

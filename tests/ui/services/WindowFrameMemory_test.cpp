/*
 * Tests how windows get back the place and size they had when last hidden, and how windows are
 * kept reachable on the screen. The tests attach the memory to a window under a name, show it,
 * move or resize it and hide it, then show another window under that name and compare. Others
 * write text straight into the shared in-memory store, to see which entries are used and which
 * give way to the default place.
 */
#include "ui/shell/PWCustomWindow.h"
#include "ui/services/WindowFrameMemory.h"

#include "application/memory_defaults_store.h"
#include "application/q7_user_defaults.h"
#include "support/qt_test_application.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include "ui/wait_until.h"

using namespace Q7_NS;

namespace {

using MemoryStore = test::MemoryDefaultsStore;

struct WindowFrames : ::testing::Test {
    WindowFrames() { pw_test::qtTestApplication(); }

    /// A dialog of that name, resizable or sized for its contents, shown at once.
    std::unique_ptr<QDialog> open(const QString& name, bool fixed)
    {
        auto dialog = std::make_unique<QDialog>();
        if (fixed)
            dialog->setFixedSize(200, 120);
        else
            dialog->resize(200, 120);
        // Attached before show(), because the tests expect the remembered frame to be in force
        // once the window is exposed. The 200 x 120 set above is the size that remains when
        // nothing usable is stored.
        WindowFrameMemory::remember(dialog.get(), name, &store);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    // Handed by address to each dialog made by open(). As a member of the fixture it outlives
    // those dialogs, which are locals of the tests.
    MemoryStore store;
};

} // namespace

TEST_F(WindowFrames, ADialogOpensWhereItWasLeft)
{
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "sized for its contents" : "resizable");
        // Both rounds use the name "Panel", so without this the fixed dialog would start from the
        // 320 x 240 frame the resizable one left.
        store.stored.clear();
        {
            auto first = open("Panel", fixed);
            first->move(120, 90);
            if (!fixed)
                first->resize(320, 240);
            first->hide();
        }
        EXPECT_TRUE(store.stored.at(WindowFrameMemory::settingsKey("Panel")).isString());
        auto again = open("Panel", fixed);
        EXPECT_EQ(again->pos(), QPoint(120, 90));
        // A fixed dialog takes back only its place and stays 200 x 120; a resizable one also takes
        // back the 320 x 240 it was given.
        EXPECT_EQ(again->size(), fixed ? QSize(200, 120) : QSize(320, 240));
        // Another name has a memory of its own.
        auto other = open("Other", fixed);
        EXPECT_NE(other->pos(), QPoint(120, 90));
    }
}

TEST_F(WindowFrames, AnUnusablePlaceIsIgnored)
{
    auto fresh = open("Panel", false);
    // Measured while the store is still empty, so it is the place a dialog gets with nothing
    // remembered. Each unusable entry below must lead to this same place.
    const QPoint defaultPlace = fresh->pos();
    fresh.reset();
    for (const char* stored : {"40000 40000 200 120", "12 x 200 120", "10 10 200", "10 10 0 120", ""}) {
        SCOPED_TRACE(stored);
        store.stored[WindowFrameMemory::settingsKey("Panel")] = std::string(stored);
        auto dialog = open("Panel", false);
        EXPECT_EQ(dialog->pos(), defaultPlace);
        EXPECT_EQ(dialog->size(), QSize(200, 120));
    }
    // An integer where text belongs is read as nothing, not as a place.
    store.stored[WindowFrameMemory::settingsKey("Panel")] = int64_t(5);
    EXPECT_EQ(open("Panel", false)->pos(), defaultPlace);
}

TEST_F(WindowFrames, TheCustomWindowKeepsItsFrameInTheInstalledSettings)
{
    // PWCustomWindow is given no store of its own, so the fixture's store is installed as the user
    // defaults for the length of this test.
    const UserDefaultsSeam::Scoped installed({unowned<UserDefaultsStore_IF>(store), std::string("1.0")});
    {
        PWCustomWindow window("Custom");
        EXPECT_TRUE(window.isWindow());
        window.resize(300, 200);
        window.show();
        window.move(140, 70);
        window.hide();
    }
    PWCustomWindow again("Custom");
    again.show();
    EXPECT_EQ(again.geometry().size(), QSize(300, 200));
    EXPECT_EQ(again.pos(), QPoint(140, 70));

    store.stored.clear();
    // Without a name there is no key to store under. The store is emptied first, as the named
    // window above has left its entry there.
    PWCustomWindow unnamed;
    unnamed.show();
    unnamed.hide();
    EXPECT_TRUE(store.stored.empty());
}

TEST_F(WindowFrames, AStoredPlaceNoScreenCouldShowFallsBackToTheDefault)
{
    auto fresh = open("Panel", false);
    const QPoint defaultPlace = fresh->pos();
    fresh.reset();
    // The first four numbers are the inside as x, y, width and height; four more give the frame in
    // the same form. 9999999999 does not fit a 32-bit int. In "100 100 200 120 150 80 100 100" the
    // frame begins at x 150, to the right of the inside's left edge at 100, so it cannot hold it.
    for (const char* stored : {
             "2147483647 2147483647 40000 40000", "-2147483647 -2147483647 40000 40000",
             "0 0 40000 40000", "10 10 200 120 10 -2147483647 200 2147483647", "10 10 9999999999 120",
             // A frame that does not hold the window, and one whose title bar is above every screen.
             "100 100 200 120 150 80 100 100", "100 -60 200 120 100 -90 200 150"}) {
        SCOPED_TRACE(stored);
        store.stored[WindowFrameMemory::settingsKey("Panel")] = std::string(stored);
        auto dialog = open("Panel", false);
        EXPECT_EQ(dialog->pos(), defaultPlace);
        EXPECT_EQ(dialog->size(), QSize(200, 120));
    }
}

TEST_F(WindowFrames, TheInsideGoesBackWhereItWasWithTheFrameAroundIt)
{
    // A frame 30 pixels of title bar taller than the window: the window itself goes back to
    // where it was, not 30 pixels higher at the frame's place.
    store.stored[WindowFrameMemory::settingsKey("Panel")] = std::string("100 130 320 240 99 100 322 271");
    auto dialog = open("Panel", false);
    EXPECT_EQ(dialog->geometry(), QRect(100, 130, 320, 240));
    dialog->hide();
    const auto stored = WindowFrameMemory::decode(store.stored.at(WindowFrameMemory::settingsKey("Panel")).toString());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->inside, QRect(100, 130, 320, 240));
    // The frame written on hiding depends on the platform's decorations, so the test asks only
    // that it holds the inside, not for the 30 pixels given above.
    EXPECT_TRUE(stored->frame.contains(stored->inside));
    // What was stored reads back as it was written.
    const WindowFrameMemory::Frame framed{QRect(5, 40, 300, 200), QRect(4, 10, 302, 231)};
    const auto again = WindowFrameMemory::decode(WindowFrameMemory::encode(framed));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->inside, framed.inside);
    EXPECT_EQ(again->frame, framed.frame);
}

TEST_F(WindowFrames, AWindowShownWithItsTitleBarOffTheScreenIsBroughtOntoIt)
{
    // The cases are placed relative to the usable area, so they lie outside it whatever the size
    // of the screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        QPoint at;
        const char* where;
    } cases[] = {{{area.left() + 50, area.top() - 400}, "above"},
                 {{area.left() + 50, area.bottom() + 300}, "below"},
                 {{area.left() - 1000, area.top() + 50}, "left"},
                 {{area.right() + 500, area.top() + 50}, "right"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QDialog dialog;
        WindowFrameMemory::keepTitleBarOnScreen(&dialog);
        dialog.setGeometry(QRect(c.at, QSize(200, 120)));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The strip 10 pixels high along the top of the frame stands for the title bar. The wait
        // allows for a window that is moved only after it has been exposed.
        PW_WAIT_UNTIL(area.intersects(QRect(dialog.frameGeometry().topLeft(), QSize(dialog.width(), 10))), 5000);
        EXPECT_GE(dialog.frameGeometry().top(), area.top());
        EXPECT_EQ(dialog.size(), QSize(200, 120));
    }
    // A window taller than the screen is shortened to fit below its title bar.
    QDialog tall;
    WindowFrameMemory::keepTitleBarOnScreen(&tall);
    // Starts 50 pixels above the area and is 400 taller than it, so moving alone cannot make it
    // fit; the height has to shrink too.
    tall.setGeometry(area.left(), area.top() - 50, 200, area.height() + 400);
    tall.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tall));
    PW_WAIT_UNTIL(tall.frameGeometry().top() >= area.top(), 5000);
    EXPECT_LE(tall.frameGeometry().height(), area.height());
}

TEST_F(WindowFrames, AStoredSizeBelowTheWindowsMinimumIsIgnored)
{
    for (const bool fromLayout : {false, true}) {
        SCOPED_TRACE(fromLayout ? "minimum from the layout" : "minimum set on the window");
        const auto make = [fromLayout] {
            auto dialog = std::make_unique<QDialog>();
            if (fromLayout) {
                auto* content = new QWidget(dialog.get());
                content->setMinimumSize(180, 100);
                auto* layout = new QVBoxLayout(dialog.get());
                // With no margins the layout's minimum is that of its content, 180 x 100, the same
                // limit the other round sets on the window itself.
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(content);
            } else {
                dialog->setMinimumSize(180, 100);
            }
            dialog->resize(200, 120);
            return dialog;
        };
        const auto show = [this, &make] {
            std::unique_ptr<QDialog> dialog = make();
            WindowFrameMemory::remember(dialog.get(), "Sized", &store);
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            return dialog;
        };
        store.stored.clear();
        // The dialog made here lives only to the end of this statement and may leave its frame in
        // the store, which is why the store is cleared again afterwards.
        const QPoint defaultPlace = show()->pos();
        store.stored.clear();
        // Below the minimum in both directions, then in width only (150 < 180), then in height
        // only (90 < 100). One side too small is enough for the whole entry, place included, to be
        // ignored.
        for (const char* stored : {"10 10 1 1", "10 10 150 300", "10 10 300 90"}) {
            SCOPED_TRACE(stored);
            store.stored[WindowFrameMemory::settingsKey("Sized")] = std::string(stored);
            auto dialog = show();
            EXPECT_EQ(dialog->pos(), defaultPlace);
            EXPECT_EQ(dialog->size(), QSize(200, 120));
        }
        // At the minimum itself, the stored frame is the user's.
        store.stored[WindowFrameMemory::settingsKey("Sized")] = std::string("10 10 180 100");
        auto dialog = show();
        EXPECT_EQ(dialog->geometry(), QRect(10, 10, 180, 100));
    }
}

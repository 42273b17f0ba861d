/*
 * Checks that message boxes, once the static install has run, are at least as wide as the room
 * computed for their title and no wider than the primary screen's available area. Each box in a
 * small table of titles is shown, measured, hidden and shown again, so a first layout and a
 * repeated show are both covered.
 */
#include "ui/widgets/AlertTitleRoom.h"

#include "support/qt_test_application.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

using namespace Q7_NS;

TEST(AlertTitleRoom, EveryMessageBoxIsWideEnoughForItsWholeTitleAndStaysOnTheScreen)
{
    pw_test::qtTestApplication();
    AlertTitleRoom::install();
    AlertTitleRoom::install(); // once is enough: a second call adds nothing
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    const struct {
        const char* title;
        const char* message;
    } cases[] = {
        {"The document could not be opened", "The file is empty."},
        {"The Change Could Not Be Made", "No room."},
        {"OK?", "A message that is longer than its title, as many are, wrapping where it must."},
        {"A title far longer than any screen could show in one title bar, however wide that screen "
         "may be, and longer still, so that it must be cut somewhere in the end",
         "Short."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        QMessageBox box(QMessageBox::Warning, c.title, c.message, QMessageBox::Ok);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        // Together with the upper bound below, this also limits widthForTitle: the overlong title
        // can pass only if the computed room stays within the available screen width.
        EXPECT_GE(box.width(), AlertTitleRoom::widthForTitle(c.title)) << "the title bar would cut the title";
        EXPECT_LE(box.width(), screen);
        // Shown again, it keeps its size rather than growing.
        const int width = box.width();
        box.hide();
        box.show();
        EXPECT_EQ(box.width(), width);
    }
}

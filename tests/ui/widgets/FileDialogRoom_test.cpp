// A file chooser of ours opens with its detail columns wide enough for what they show, whatever
// the last chooser left in the settings, and never larger than the screen.

#include "ui/widgets/FileDialogRoom.h"

#include "support/qt_test_application.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace Q7_NS;

TEST(FileDialogRoom, TheDetailColumnsHoldTheirTextsAndTheDialogFitsTheScreen)
{
    pw_test::qtTestApplication();
    QWidget window;
    window.resize(900, 700);
    QFileDialog dialog(&window, "Choose Image");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    auto* details = dialog.findChild<QTreeView*>();
    ASSERT_NE(details, nullptr);
    // What a cramped chooser left behind.
    for (int column = 0; column < 4; ++column)
        details->header()->resizeSection(column, 40);

    giveFileDialogRoom(dialog);

    const QFontMetrics metrics(details->font());
    EXPECT_GE(details->header()->sectionSize(1), metrics.horizontalAdvance("1023.9 KiB"));
    EXPECT_GE(details->header()->sectionSize(2), metrics.horizontalAdvance("PNG image"));
    EXPECT_GE(details->header()->sectionSize(3), metrics.horizontalAdvance("13 Dec 2026 09:13:24"));
    EXPECT_GE(details->header()->sectionSize(0), dialog.width() / 3);
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(dialog.width(), screen.width());
    EXPECT_LE(dialog.height(), screen.height());
    EXPECT_GE(dialog.width(), 700) << "the chooser keeps its cramped size";
}

// A modal dialog keeps the keyboard from the windows it blocks: a window manager or the toolkit
// that gives the keyboard to the dialog's window, or to a panel kept in front of that window,
// sees it come back to the dialog; a window the dialog leaves free keeps it. A dialog brought
// forward takes the keyboard from any window of the program, or the question stacked on it does;
// a question or a sheet over the dialog keeps the keyboard.

#include "ui/widgets/DialogKeyboard.h"

#include "../wait_until.h"
#include "support/qt_test_application.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace Q7_NS;

namespace {

/// A window, a panel kept in front of it (as the inspector is), another window, and a dialog
/// opened over the first window as the program opens its dialogs.
struct DialogKeyboardTest : ::testing::Test {
    DialogKeyboardTest()
    {
        pw_test::qtTestApplication();
        DialogKeyboard::install();
        for (QWidget* each : {&window, &other}) {
            each->resize(400, 300);
            each->show();
        }
        panel.resize(200, 300);
        panel.show();
        panel.windowHandle()->setTransientParent(window.windowHandle());
        activate(window);
        dialog = new QDialog(&window);
        dialog->resize(200, 100);
        dialog->open();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    }
    ~DialogKeyboardTest() override { delete dialog; }

    static void activate(QWidget& widget)
    {
        widget.activateWindow();
        QCoreApplication::processEvents();
    }

    QWidget window;
    QWidget panel{nullptr, Qt::Tool};
    QWidget other;
    QDialog* dialog = nullptr;
};

} // namespace

TEST_F(DialogKeyboardTest, TheKeyboardGivenToAWindowTheDialogBlocksComesBackToTheDialog)
{
    for (QWidget* blocked : {static_cast<QWidget*>(&window), &panel}) {
        SCOPED_TRACE(blocked == &window ? "the dialog's window" : "a panel in front of it");
        activate(*blocked);
        PW_WAIT_UNTIL(dialog->isActiveWindow(), 2000);
    }
}

TEST_F(DialogKeyboardTest, AWindowTheDialogLeavesFreeKeepsTheKeyboard)
{
    activate(other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::qWait(400);
    EXPECT_TRUE(other.isActiveWindow()) << "the user went on in another window";
}

TEST_F(DialogKeyboardTest, ADialogBroughtForwardTakesTheKeyboardOrTheQuestionStackedOnItDoes)
{
    activate(other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    DialogKeyboard::bringForward(*dialog);
    PW_WAIT_UNTIL(dialog->isActiveWindow(), 2000);

    auto* question = new QDialog(dialog);
    question->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(question));
    activate(other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    DialogKeyboard::bringForward(*dialog);
    PW_WAIT_UNTIL(question->isActiveWindow(), 2000);
}

TEST_F(DialogKeyboardTest, AQuestionOrASheetOverTheDialogKeepsTheKeyboard)
{
    // The dialog itself blocked by what stands over it: one it opened over its own window, and
    // an application-modal one (as the task chooser runs) with a sheet of its own.
    auto* alone = new QDialog;
    alone->setWindowModality(Qt::ApplicationModal);
    const std::unique_ptr<QDialog> ownsAlone(alone);
    const struct {
        const char* what;
        QDialog* dialog;
    } cases[] = {{"a window-modal dialog", dialog}, {"an application-modal dialog", alone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.dialog->show();
        activate(*c.dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.dialog));
        auto* question = new QDialog(c.dialog);
        question->setWindowModality(Qt::WindowModal);
        question->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(question));
        PW_WAIT_UNTIL(QGuiApplication::focusWindow() == question->windowHandle(), 2000);
        // Long enough for several of the dialog's claims, were it to make any: the keyboard
        // stays where the user types the answer.
        int moves = 0;
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [&moves] { ++moves; });
        QTest::qWait(1000);
        QObject::disconnect(watch);
        EXPECT_EQ(moves, 0);
        EXPECT_TRUE(question->isActiveWindow());
        delete question;
    }
}

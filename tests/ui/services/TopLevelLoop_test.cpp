#include "ui/services/TopLevelLoop.h"

#include "support/qt_test_application.h"
#include "../wait_until.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Q7_NS;

namespace {

struct TopLevelWork : ::testing::Test {
    TopLevelWork()
    {
        // The test turns no loop of its own around its steps: any exec() below is nested.
        TopLevelLoop::setOwnLoopLevel(0);
        for (QWidget* window : {&first, &second}) {
            window->resize(300, 200);
            window->show();
        }
    }
    ~TopLevelWork() override
    {
        static_cast<void>(QTest::qWaitFor([] { return TopLevelLoop::waiting() == 0; }, 2000));
        TopLevelLoop::setOwnLoopLevel(1);
    }

    struct Application {
        Application() { pw_test::qtTestApplication(); }
    } application;
    QWidget first;
    QWidget second;
    std::string ran;
};

} // namespace

TEST_F(TopLevelWork, RunsAtOnceWhenNothingIsNestedAndPostedWorkWaitsForTheLoop)
{
    TopLevelLoop::run(&first, [this] { ran += "a"; });
    EXPECT_EQ(ran, "a");
    TopLevelLoop::post(&first, [this] { ran += "b"; });
    EXPECT_EQ(ran, "a");
    PW_WAIT_EQ(ran, std::string("ab"), 2000);
}

TEST_F(TopLevelWork, WorkDueInsideADialogsLoopRunsOnceAfterItAndNeverUnderIt)
{
    // The dialog is the window's own child, as a file dialog of the window is: work that
    // deleted the window inside the dialog's loop would delete the dialog under its own exec().
    auto* dialog = new QDialog(&first);
    bool ranInside = false;
    QTimer::singleShot(0, dialog, [&] {
        EXPECT_TRUE(TopLevelLoop::inNestedLoop());
        TopLevelLoop::run(&first, [&] {
            ran += "close";
            ranInside = TopLevelLoop::inNestedLoop();
        });
        TopLevelLoop::run(nullptr, [&] { ran += "+next"; });
        QTimer::singleShot(100, dialog, [&] {
            EXPECT_EQ(ran, "");
            dialog->accept();
        });
    });
    dialog->exec();
    PW_WAIT_EQ(ran, std::string("close+next"), 2000);
    EXPECT_FALSE(ranInside);
    delete dialog;
}

TEST_F(TopLevelWork, AWindowModalDialogHoldsOnlyItsOwnWindowsWork)
{
    auto* dialog = new QDialog(&first);
    dialog->open();
    ASSERT_TRUE(TopLevelLoop::dialogOpenOver(&first));
    ASSERT_FALSE(TopLevelLoop::dialogOpenOver(&second));
    // A child object of the window counts as the window.
    auto* part = new QObject(&first);
    TopLevelLoop::run(part, [this] { ran += "first"; });
    TopLevelLoop::run(&second, [this] { ran += "second"; });
    EXPECT_EQ(ran, "second");
    QTest::qWait(100);
    EXPECT_EQ(ran, "second");
    dialog->accept();
    PW_WAIT_EQ(ran, std::string("secondfirst"), 2000);
    delete dialog;
}

TEST_F(TopLevelWork, WorkWhoseGuardGoesIsDroppedAndTheRestKeepsItsOrder)
{
    auto* dialog = new QDialog(&first);
    dialog->open();
    auto gone = std::make_unique<QObject>(&first);
    TopLevelLoop::run(&first, [this] { ran += "1"; });
    TopLevelLoop::run(gone.get(), [this] { ran += "x"; });
    TopLevelLoop::run(&first, [this] {
        ran += "2";
        // Work asked for by running work follows what already waited.
        TopLevelLoop::run(&first, [this] { ran += "4"; });
    });
    TopLevelLoop::run(&first, [this] { ran += "3"; });
    gone.reset();
    dialog->accept();
    PW_WAIT_EQ(ran, std::string("1234"), 2000);
    EXPECT_EQ(TopLevelLoop::waiting(), 0u);
    delete dialog;
}

TEST_F(TopLevelWork, AnOutcomeOthersWaitForRunsAfterTheDialogEvenWhenItsWindowHasGone)
{
    auto window = std::make_unique<QWidget>();
    window->show();
    auto* dialog = new QDialog(window.get());
    dialog->open();
    TopLevelLoop::runAfterDialogsOf(window.get(), [this] { ran += "told"; });
    TopLevelLoop::run(window.get(), [this] { ran += "dropped"; });
    QTest::qWait(60);
    EXPECT_EQ(ran, "");
    window.reset();
    PW_WAIT_EQ(ran, std::string("told"), 2000);
}

// A drag's or a modal alert's loop runs with the window's widgets on its stack: a close of the
// window that comes due in it (the window manager's, a timer's) waits for the loop to end and
// then happens once, never deleting the widgets under the loop.
TEST_F(TopLevelWork, AClosedWindowWhoseClosesAreHeldGoesOnceAfterTheNestedLoop)
{
    struct Counted : QWidget {
        explicit Counted(int& closes) : closes(closes) { setAttribute(Qt::WA_DeleteOnClose); }
        void closeEvent(QCloseEvent* event) override
        {
            ++closes;
            QWidget::closeEvent(event);
        }
        int& closes;
    };
    int closes = 0;
    QPointer<QWidget> window = new Counted(closes);
    window->show();
    auto* view = new QWidget(window);
    QEventLoop drag;
    QTimer::singleShot(0, view, [&] {
        EXPECT_TRUE(TopLevelLoop::inNestedLoop());
        EXPECT_FALSE(window->close()) << "held while the loop turns";
        EXPECT_FALSE(window->close());
        // What the loop would run next: the window's deletion, had the close gone through.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window.isNull());
        drag.quit();
    });
    {
        const TopLevelLoop::CloseHold hold(view);
        drag.exec();
    }
    EXPECT_FALSE(window.isNull());
    EXPECT_EQ(closes, 0);
    PW_WAIT_UNTIL(window.isNull(), 2000);
    EXPECT_EQ(closes, 1) << "the closes asked meanwhile come as one";
}

// A close of a window that comes due while a dialog of the window is up (a save's end, a timer,
// any code) waits for the dialog's answer and then happens once; the dialog is never taken
// along unanswered. A close once the dialog is answered goes through at once.
TEST_F(TopLevelWork, AWindowsDialogHoldsItsClosesUntilItIsAnswered)
{
    QPointer<QWidget> window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QPointer<QDialog> dialog = new QDialog(window);
    TopLevelLoop::holdClosesWhileShown(*dialog);
    dialog->open();
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->close());
    QTest::qWait(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull()) << "closed under its dialog";
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    dialog->accept();
    PW_WAIT_UNTIL(window.isNull(), 2000);

    // Answered already: nothing is held.
    QPointer<QWidget> second = new QWidget;
    second->setAttribute(Qt::WA_DeleteOnClose);
    second->show();
    auto* answered = new QDialog(second);
    TopLevelLoop::holdClosesWhileShown(*answered);
    answered->open();
    answered->accept();
    EXPECT_TRUE(second->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
}

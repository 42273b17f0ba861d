#include "ui/shell/CloseSequence.h"
#include "ui/documents/DiskTask.h"
#include "ui/documents/DocumentProxy.h"
#include "ui/documents/SaveFileSink.h"
#include "ui/documents/SaveJob.h"
#include "ui/shell/AppController.h"
#include "ui/shell/DocumentController.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/WindowCommands.h"

#include "application/memory_defaults_store.h"
#include "application/q7_user_defaults.h"
#include "core_engine/commands/q7_document_setting_commands.h"
#include "core_engine/document/q7_document.h"
#include "ui/autosave_wait.h"
#include "ui/documents/commit_gate.h"
#include "ui/document_windows.h"
#include "ui/engine_with_timers.h"
#include "ui/scripted_window_dialogs.h"
#include "ui/file_bytes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace Q7_NS;
using pw_test::readBytes;
using Answer = SaveReview::Answer;

QList<QMessageBox*> boxesNamed(const QString& name)
{
    QList<QMessageBox*> found;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box != nullptr && box->isVisible() && box->objectName() == name)
            found.append(box);
    return found;
}

void click(QMessageBox& box, QMessageBox::StandardButton which)
{
    for (QAbstractButton* button : box.buttons())
        if (box.standardButton(button) == which)
            return button->click();
    ADD_FAILURE() << "no such button";
}

/// Edited documents with files in the test's folder, in windows closed at the test's end; every
/// share the test stops is let go first, whatever way the test left.
struct CloseSequenceTest : pw_test::DocumentWindowsTest {
    static void SetUpTestSuite() { pw_test::startEngineWithProgramTimers(); }

    ~CloseSequenceTest() override
    {
        for (const std::unique_ptr<pw_test::HeldCommits>& share : shares)
            share->release();
        for (const QPointer<DocWindowController>& window : windows) {
            if (window && window->proxy() != nullptr)
                window->proxy()->saveJob().endForClose();
        }
        for (QMessageBox* box : boxesNamed("keptInAutosave"))
            box->done(QMessageBox::Ok);
        // The windows close in the base's end; what they leave on the disk ends here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(DiskTask::endAll(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
    }

    /// A document saved to `name` in the folder, then edited with `edit` as its title: the
    /// window that shows it.
    DocWindowController* editedDocument(const QString& name, const std::string& edit)
    {
        std::unique_ptr<DocumentProxy> proxy = newDocument();
        EXPECT_TRUE(proxy->save(folder.filePath(name)));
        proxy->setAutosaveInterval(3600);
        proxy->getQ7Document()->executeCommand(std::make_unique<DocCMD_SetDocumentTitle>(edit));
        auto* window = shown(new DocWindowController(std::move(proxy)), QSize(500, 400));
        window->commands().setDialogs(std::make_unique<pw_test::ScriptedWindowDialogs>(&alerts, QString()));
        return window;
    }

    /// The document's commits wait on a share that stopped; its other writes go through.
    pw_test::HeldCommits* stopShare(DocumentProxy& document)
    {
        // Held past the longest the test waits: only the test lets the share answer again.
        shares.push_back(std::make_unique<pw_test::HeldCommits>(pw_test::HeldCommitSink::Ends::Written,
                                                                std::chrono::seconds(60)));
        document.setSinkFactory(shares.back()->sinks());
        return shares.back().get();
    }

    static void shareAnswersAgain(DocumentProxy& document)
    {
        document.setSinkFactory([] { return std::make_unique<SaveFileSink>(SaveFileSink::Writing::AtCommit); });
    }

    /// Answers for the windows, each asked once: `asked` lists them in the order asked.
    void answer(DocWindowController& window, Answer given)
    {
        window.setSaveReviewer([this, given](const QString& name) {
            asked.append(name);
            return given;
        });
    }

    std::vector<std::unique_ptr<pw_test::HeldCommits>> shares;
    QStringList alerts;
    QStringList asked;
};

/// Quit with two edited documents whose answers are Save, the share of the first stopping as
/// its file is committed: both are asked before anything is saved; the second is saved and
/// closed; the first, once its save is stuck, goes into its autosave, and the quit ends after
/// saying so, its stuck commit left to the program. Where the autosave folder does not answer
/// either, the first document stays open, the user is told, and the program stays.
TEST_F(CloseSequenceTest, AQuitNeverStopsAtADocumentWhoseDiskDoesNotAnswer)
{
    struct Case {
        const char* what;
        const char* prefix;
        /// The share stopped under a Ctrl+S before the quit, and more was typed after it.
        bool savedBefore;
        bool autosaveAnswers;
    };
    const Case cases[] = {
        {"the share stops as the quit saves", "kept-", false, true},
        {"the share stopped under an earlier Ctrl+S", "earlier-", true, true},
        {"the autosave folder stopped too", "open-", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString prefix = c.prefix;
        const bool autosaveAnswers = c.autosaveAnswers;
        QPointer<DocWindowController> a = editedDocument(prefix + "A.pwd", "typed into A");
        QPointer<DocWindowController> b = editedDocument(prefix + "B.pwd", "typed into B");
        pw_test::HeldCommits* const share = stopShare(*a->proxy());
        if (c.savedBefore) {
            ASSERT_TRUE(a->commands().save());
            ASSERT_TRUE(QTest::qWaitFor([&share] { return share->entered(); }, 10000));
            a->proxy()->getQ7Document()->executeCommand(std::make_unique<DocCMD_SetDocumentTitle>("typed into A last"));
        }
        asked.clear();
        answer(*a, Answer::Save);
        bool savingWhileAsked = true;
        b->setSaveReviewer([&](const QString& name) {
            asked.append(name);
            savingWhileAsked = !c.savedBefore && (share->entered() || a->proxy()->saveJob().busy());
            return Answer::Save;
        });
        std::optional<CloseSequence::Ending> ending;
        CloseSequence sequence({a, b}, /*quitting=*/true, [&ending](CloseSequence::Ending how) { ending = how; });
        sequence.start();
        ASSERT_TRUE(QTest::qWaitFor([this] { return asked.size() == 2; }, 5000));
        EXPECT_EQ(asked, QStringList({prefix + "A.pwd", prefix + "B.pwd"}));
        EXPECT_FALSE(savingWhileAsked) << "every document is asked before anything is saved";
        ASSERT_TRUE(QTest::qWaitFor([&share] { return share->entered(); }, 10000));
        if (autosaveAnswers)
            shareAnswersAgain(*a->proxy());
        EXPECT_TRUE(QTest::qWaitFor([&b] { return b.isNull() || !b->isVisible(); }, 10000)) << "B was held up";
        EXPECT_TRUE(readBytes(folder.filePath(prefix + "B.pwd")).contains("typed into B"));

        const auto told = [&] { return !boxesNamed("keptInAutosave").isEmpty() || ending.has_value(); };
        ASSERT_TRUE(QTest::qWaitFor(told, int(SaveJob::kStuckCommit.count() + CloseSequence::kAutosavePatience.count()) + 10000));
        EXPECT_FALSE(readBytes(folder.filePath(prefix + "A.pwd")).contains("typed into A"));
        if (autosaveAnswers) {
            const QList<QMessageBox*> kept = boxesNamed("keptInAutosave");
            ASSERT_EQ(kept.size(), 1);
            EXPECT_TRUE(kept.front()->text().contains(prefix + "A.pwd")) << kept.front()->text().toStdString();
            EXPECT_TRUE(kept.front()->text().contains("does not answer"));
            EXPECT_FALSE(ending.has_value()) << "the end waits for the word to be read";
            EXPECT_TRUE(a.isNull() || !a->isVisible()) << "the kept document's window would refuse the end";
            EXPECT_GE(DiskTask::handedOnRunning(), 1) << "the stuck commit is the program's";
            click(*kept.front(), QMessageBox::Ok);
            EXPECT_EQ(ending, CloseSequence::Ending::ClosedAll);
            // Left for the next start to offer, with the last text typed, once what the program
            // holds has ended.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            share->release();
            pw_test::documentsDiskSettled();
            const std::string last = c.savedBefore ? "typed into A last" : "typed into A";
            const auto offered = DocumentController::findAutosaves(DocumentProxy::autosaveFolder());
            EXPECT_EQ(std::ranges::count_if(offered, [&last](const auto& found) {
                          return !found.inUse && readBytes(found.autosavePath).contains(last.c_str());
                      }),
                      1);
        } else {
            EXPECT_EQ(ending, CloseSequence::Ending::Kept);
            ASSERT_FALSE(a.isNull());
            EXPECT_TRUE(a->isVisible());
            EXPECT_TRUE(a->proxy()->isDocumentEdited());
            const QList<QMessageBox*> unable = [] {
                QList<QMessageBox*> found;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible() &&
                                                                     box->windowTitle() == "Unable to Save")
                        found.append(box);
                return found;
            }();
            ASSERT_EQ(unable.size(), 1);
            EXPECT_TRUE(unable.front()->text().contains("stays open")) << unable.front()->text().toStdString();
            unable.front()->done(QMessageBox::Ok);
        }
        EXPECT_EQ(asked.size(), 2) << "nobody was asked twice";
        share->release();
    }
}

/// A Cancel at the second question keeps both documents open and edited, whatever the first
/// answer was: nothing was saved or closed before it.
TEST_F(CloseSequenceTest, CancelAtTheSecondQuestionKeepsBoth)
{
    for (const Answer first : {Answer::Save, Answer::DontSave}) {
        SCOPED_TRACE(first == Answer::Save ? "Save, then Cancel" : "Don't Save, then Cancel");
        const QString prefix = first == Answer::Save ? "save-" : "dont-";
        QPointer<DocWindowController> a = editedDocument(prefix + "A.pwd", "typed into A");
        QPointer<DocWindowController> b = editedDocument(prefix + "B.pwd", "typed into B");
        asked.clear();
        answer(*a, first);
        answer(*b, Answer::Cancel);
        std::optional<CloseSequence::Ending> ending;
        CloseSequence sequence({a, b}, /*quitting=*/true, [&ending](CloseSequence::Ending how) { ending = how; });
        sequence.start();
        ASSERT_TRUE(QTest::qWaitFor([&ending] { return ending.has_value(); }, 10000));
        EXPECT_EQ(ending, CloseSequence::Ending::Kept);
        QTest::qWait(50);
        EXPECT_EQ(asked, QStringList({prefix + "A.pwd", prefix + "B.pwd"}));
        for (const QPointer<DocWindowController>& window : {a, b}) {
            ASSERT_FALSE(window.isNull());
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(window->proxy()->isDocumentEdited());
            EXPECT_EQ(window->proxy()->closeUnderWay(), nullptr);
        }
        EXPECT_FALSE(readBytes(folder.filePath(prefix + "A.pwd")).contains("typed into A"));
    }
}

/// Ctrl+Q pressed in a close's question is taken once it is answered: the question is the
/// quit's for that document, and the next one is asked only then. Don't Save goes on to the
/// other document and ends the program; Cancel cancels the quit, asking nothing more.
TEST_F(CloseSequenceTest, QuitPressedInACloseQuestionIsTakenAfterTheAnswer)
{
    test::MemoryDefaultsStore store;
    UserDefaultsEnvironment environment;
    environment.shortVersion = "3.0.1";
    registerUserDefaults(store, environment);
    PWUserDefaultsManager defaults(store, environment.shortVersion);
    AppController app(*manager, defaults, store, nullptr);
    for (const QMessageBox::StandardButton given : {QMessageBox::Discard, QMessageBox::Cancel}) {
        SCOPED_TRACE(given == QMessageBox::Discard ? "Don't Save" : "Cancel");
        const QString prefix = given == QMessageBox::Discard ? "discard-" : "cancel-";
        QPointer<DocWindowController> a = editedDocument(prefix + "A.pwd", "typed into A");
        QPointer<DocWindowController> b = editedDocument(prefix + "B.pwd", "typed into B");
        asked.clear();
        answer(*b, Answer::DontSave);
        std::vector<DocumentClose::Outcome> closedByCtrlW;
        a->closeDocument([&closedByCtrlW](DocumentClose::Outcome outcome) { closedByCtrlW.push_back(outcome); });
        ASSERT_TRUE(QTest::qWaitFor([] { return boxesNamed("saveReview").size() == 1; }, 5000));
        QMessageBox* question = boxesNamed("saveReview").front();
        question->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(question));
        QTest::keyClick(question, Qt::Key_Q, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&app] { return app.isQuitting(); }, 5000)) << "the quit was dropped";
        QTest::qWait(50);
        EXPECT_TRUE(asked.isEmpty()) << "B is asked once A's question is answered";
        EXPECT_EQ(boxesNamed("saveReview").size(), 1) << "A is not asked a second time";
        click(*question, given);
        const bool quits = given == QMessageBox::Discard;
        if (quits) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return (a.isNull() || !a->isVisible()) && (b.isNull() || !b->isVisible()); },
                                        10000));
            EXPECT_EQ(asked, QStringList{prefix + "B.pwd"});
            EXPECT_TRUE(app.isQuitting());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !closedByCtrlW.empty(); }, 10000));
            QTest::qWait(50);
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_TRUE(a->isVisible() && b->isVisible());
            EXPECT_FALSE(app.isQuitting()) << "Cancel cancelled the quit";
        }
        EXPECT_EQ(closedByCtrlW, std::vector<DocumentClose::Outcome>{quits ? DocumentClose::Outcome::Closed
                                                                           : DocumentClose::Outcome::Kept});
        EXPECT_TRUE(boxesNamed("saveReview").isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

/// Ctrl+W after Ctrl+S on a share that stopped: the save under way holds every change, so the
/// close asks nothing; its title says that the disk does not answer, and the window goes once
/// the share answers and the file holds the edit.
TEST_F(CloseSequenceTest, ACloseThatFollowsAStuckSaveSaysSoAndAsksNothing)
{
    QPointer<DocWindowController> window = editedDocument("Stuck.pwd", "saved before the close");
    pw_test::HeldCommits* const share = stopShare(*window->proxy());
    answer(*window, Answer::Cancel);
    ASSERT_TRUE(window->commands().save());
    ASSERT_TRUE(QTest::qWaitFor([&share] { return share->entered(); }, 10000));
    EXPECT_FALSE(window->close());
    EXPECT_NE(window->windowTitle().indexOf("Closing after the save\u2026"), -1) << window->windowTitle().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowTitle().contains("does not answer"); },
                                int(SaveJob::kStuckCommit.count()) + 5000))
        << window->windowTitle().toStdString();
    EXPECT_NE(window->windowTitle().indexOf("Closing after the save\u2026 the disk does not answer"), -1)
        << window->windowTitle().toStdString();
    QTest::qWait(200);
    EXPECT_TRUE(asked.isEmpty()) << "a second question about the changes being saved";
    EXPECT_TRUE(boxesNamed("saveReview").isEmpty());
    EXPECT_TRUE(window->isVisible());
    share->release();
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull() || !window->isVisible(); }, 10000));
    EXPECT_TRUE(readBytes(folder.filePath("Stuck.pwd")).contains("saved before the close"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
}

} // namespace

// The windows of the program's start and of files handed over by a later start: a document
// asked for is shown once read, never held back by the welcome panel or the task chooser, and
// what the settings say to do without one waits for the welcome panel; a file open already,
// or being opened, shows its one window, by whatever path it comes again.

#include "ui/documents/DocumentProxy.h"
#include "ui/services/FileIdentity.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/shell/AppController.h"
#include "ui/shell/PlatformTimerAdapter.h"
#include "ui/shell/TaskChooserController.h"
#include "ui/shell/WelcomePanelController.h"
#include "ui/window/DocWindowController.h"

#include "application/memory_defaults_store.h"
#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "integration/q7_platform_services.h"
#include "support/fake_interaction.h"
#include "ui/engine_with_timers.h"
#include "ui/scope_guards.h"
#include "support/qt_test_application.h"
#include "ui/wait_until.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using namespace Q7_NS;

struct StartWindowsTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        pw_test::startEngineWithProgramTimers();
    }

    StartWindowsTest()
    {
        // As at the program's start, before its main loop: every loop below is a question's or
        // a dialog's.
        TopLevelLoop::setOwnLoopLevel(0);
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        manager->adoptEngineRegistries();
        UserDefaultsEnvironment environment;
        environment.shortVersion = "3.0.1";
        registerUserDefaults(store, environment);
        defaults = std::make_unique<PWUserDefaultsManager>(store, environment.shortVersion);
        app = std::make_unique<AppController>(*manager, *defaults, store, nullptr);
        AppController::Choosers choosers;
        choosers.newDocument = [this]() -> std::unique_ptr<DocumentProxy> {
            ++newDocumentSheets;
            return nullptr;
        };
        app->setChoosers(std::move(choosers));
    }

    ~StartWindowsTest() override
    {
        for (DocWindowController* window : AppController::documentWindows())
            pw_test::closeForGood(window);
        if (WelcomePanelController* panel = app->welcomePanel())
            panel->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        static_cast<void>(QTest::qWaitFor([] { return TopLevelLoop::waiting() == 0; }, 2000));
        TopLevelLoop::setOwnLoopLevel(1);
    }

    /// A document file in the test's folder.
    QString documentFile(const char* name)
    {
        const QString path = folder.filePath(name);
        std::string error;
        EXPECT_TRUE(saveDocument(Document(210.0, 297.0, 1, 1, false), path.toStdString(), error)) << error;
        return path;
    }

    void settings(bool welcome, int startupAction)
    {
        defaults->setShowWelcomeScreenAtStartup(welcome);
        defaults->setStartupAction(startupAction);
    }

    /// Whether the window is shown, in front, with nothing modal holding it back.
    static bool workable(DocWindowController* window)
    {
        return window != nullptr && window->isVisible() && QApplication::activeModalWidget() == nullptr &&
               QTest::qWaitForWindowActive(window);
    }

    QTemporaryDir data;
    QTemporaryDir folder;
    std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped installed{manager};
    pw_test::ScriptedModalAlert alerts;
    test::MemoryDefaultsStore store;
    std::unique_ptr<PWUserDefaultsManager> defaults;
    std::unique_ptr<AppController> app;
    int newDocumentSheets = 0;
};

} // namespace

TEST_F(StartWindowsTest, AFileAskedForShowsOnceReadWithTheWelcomePanelBesideItHoldingNothingBack)
{
    settings(true, 1);
    ASSERT_TRUE(app->showStartWindows({documentFile("Asked.pwd")}, 0));
    PW_WAIT_EQ(app->opensUnderWay(), 0, 10000);
    const QList<DocWindowController*> windows = AppController::documentWindows();
    ASSERT_EQ(windows.size(), 1);
    WelcomePanelController* panel = app->welcomePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isModal());
    EXPECT_TRUE(workable(windows.front())) << "the document is held back";
    // Closing the panel with a document open asks nothing more.
    panel->accept();
    QCoreApplication::processEvents();
    EXPECT_EQ(newDocumentSheets, 0);
    EXPECT_EQ(app->taskChooser(), nullptr);
    EXPECT_EQ(AppController::documentWindows().size(), 1);
}

TEST_F(StartWindowsTest, WithoutAFileTheStartUpActionWaitsForTheWelcomePanelUnlessAFileCameMeanwhile)
{
    for (const bool handed : {false, true}) {
        SCOPED_TRACE(handed ? "a file handed over meanwhile" : "nothing meanwhile");
        settings(true, 2);
        newDocumentSheets = 0;
        ASSERT_TRUE(app->showStartWindows({}, 0));
        WelcomePanelController* panel = app->welcomePanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isModal());
        EXPECT_EQ(newDocumentSheets, 0) << "the new document's sheet came before the welcome panel closed";
        if (handed) {
            app->openHandedFiles({documentFile("Handed.pwd")});
            PW_WAIT_EQ(AppController::documentWindows().size(), 1, 10000);
            EXPECT_TRUE(workable(AppController::documentWindows().front()));
        }
        panel->accept();
        QCoreApplication::processEvents();
        EXPECT_EQ(newDocumentSheets, handed ? 0 : 1);
        for (DocWindowController* window : AppController::documentWindows())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The controller ended the start with nothing chosen: the next case starts afresh.
        app = std::make_unique<AppController>(*manager, *defaults, store, nullptr);
        AppController::Choosers choosers;
        choosers.newDocument = [this]() -> std::unique_ptr<DocumentProxy> {
            ++newDocumentSheets;
            return nullptr;
        };
        app->setChoosers(std::move(choosers));
    }
}

// The task chooser, or the Open dialog chosen from it, waiting for an answer: a file handed
// over is the answer. It is put away, and the file opens once its loop has ended.
TEST_F(StartWindowsTest, AFileHandedOverWhileTheTaskChooserWaitsIsItsAnswerOpenedOnceItHasGone)
{
    settings(false, 1);
    const QString path = documentFile("Handed.pwd");
    for (const bool openChosen : {false, true}) {
        SCOPED_TRACE(openChosen ? "its Open dialog up" : "the chooser up");
        // The Open dialog, answered (as cancelled) when put away.
        QPointer<QDialog> openDialog;
        AppController::Choosers choosers;
        choosers.openFiles = [&](QWidget*, std::function<void(const QStringList&)> answer) -> QDialog* {
            openDialog = new QDialog;
            openDialog->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(openDialog, &QDialog::finished, [answer] { answer({}); });
            openDialog->open();
            return openDialog;
        };
        app->setChoosers(std::move(choosers));
        bool waitingWasUp = false;
        bool openedUnderIt = false;
        const auto handOver = [&] {
            waitingWasUp = openChosen ? openDialog && openDialog->isVisible()
                                      : app->taskChooser() != nullptr && app->taskChooser()->isVisible();
            app->openHandedFiles({path});
            openedUnderIt = !AppController::documentWindows().isEmpty();
        };
        QTimer::singleShot(0, [&] {
            if (!openChosen)
                return handOver();
            app->taskChooser()->openDocumemt();
            QTimer::singleShot(0, handOver);
        });
        // Should either stay, it is dismissed after a while, so that the test ends and says so.
        bool leftWaiting = false;
        QTimer dismiss;
        dismiss.setSingleShot(true);
        QObject::connect(&dismiss, &QTimer::timeout, [&] {
            leftWaiting = app->taskChooser() != nullptr || openDialog;
            if (TaskChooserController* chooser = app->taskChooser())
                chooser->reject();
            if (openDialog)
                openDialog->reject();
        });
        dismiss.start(10000);
        EXPECT_TRUE(app->showStartWindows({}, 0)) << "the start ended with a document on its way";
        EXPECT_TRUE(waitingWasUp);
        EXPECT_FALSE(leftWaiting) << "the chooser went on waiting over the document handed over";
        EXPECT_FALSE(openedUnderIt) << "the file opened inside the loop of what waited";
        // The program's own loop opens it.
        PW_WAIT_EQ(AppController::documentWindows().size(), 1, 5000);
        EXPECT_TRUE(workable(AppController::documentWindows().front()));
        EXPECT_EQ(newDocumentSheets, 0);
        AppController::documentWindows().front()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The start is over: the next case starts afresh.
        app = std::make_unique<AppController>(*manager, *defaults, store, nullptr);
    }
}

namespace {

/// Asks each question inside a loop of its own, as a modal box does, and answers the first
/// button once the work given for the first question has run in that loop.
class QuestionWithItsLoop final : public ModalAlert_IF {
public:
    QuestionWithItsLoop() : m_previous(setModalAlert(this)) {}
    ~QuestionWithItsLoop() override { setModalAlert(m_previous); }
    QuestionWithItsLoop(const QuestionWithItsLoop&) = delete;
    QuestionWithItsLoop& operator=(const QuestionWithItsLoop&) = delete;

    int runModalAlert(const std::string& title, const std::string&, const std::vector<std::string>&) override
    {
        asked.push_back(title);
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [this, &loop] {
            if (std::function<void()> work = std::exchange(during, nullptr))
                work();
            // What the work left queued comes in this loop too, as the user's answer would.
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
        });
        loop.exec();
        return 0;
    }

    std::function<void()> during;
    std::vector<std::string> asked;

private:
    ModalAlert_IF* m_previous;
};

} // namespace

// A file whose open asks a question, handed over again (a double-click, a link to it) while
// the question is up: no second question, no second document; its window comes forward as it
// shows. Another file handed over meanwhile opens once the question is answered, from the
// program's own loop, never under the question.
TEST_F(StartWindowsTest, AFileRequestedAgainWhileItsOpenAsksIsThatOpensAndOthersWaitForTheAnswer)
{
    settings(false, 0);
    const QString asking = documentFile("Older.pwd");
    {
        // Written by an earlier version: its open asks whether to update the format.
        QFile file(asking);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString bytes = QString::fromUtf8(file.readAll());
        file.close();
        bytes.replace(QRegularExpression(R"(year="\d+")"), R"(year="2019")");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.toUtf8());
    }
    ASSERT_EQ(::symlink(QFile::encodeName(asking).constData(), QFile::encodeName(folder.filePath("Link.pwd")).constData()),
              0);
    const QString other = documentFile("Other.pwd");
    QuestionWithItsLoop question;
    std::size_t shownUnderTheQuestion = 0;
    question.during = [&] {
        app->openHandedFiles({asking});
        app->openHandedFiles({folder.filePath("Link.pwd"), other});
        // Open Recent, or any other way in, while the question's loop turns.
        EXPECT_TRUE(app->openFile(folder.filePath("./Older.pwd")));
        shownUnderTheQuestion = AppController::documentWindows().size();
    };
    ASSERT_EQ(app->openFiles({asking}), 1);
    PW_WAIT_EQ(AppController::documentWindows().size(), 2, 10000);
    PW_WAIT_EQ(app->opensUnderWay(), 0, 10000);
    ASSERT_EQ(question.asked.size(), 1u) << "a second question about one file";
    EXPECT_EQ(question.asked[0], "Version Update Warning");
    EXPECT_EQ(shownUnderTheQuestion, 0u) << "a file opened under the question";
    QStringList files;
    for (DocWindowController* window : AppController::documentWindows()) {
        files.append(QFileInfo(window->proxy()->fileName()).fileName());
        // The format's update made an edit, which no close here is to ask about.
        window->proxy()->getQ7Document()->clearModified();
    }
    files.sort();
    EXPECT_EQ(files, (QStringList{"Older.pwd", "Other.pwd"}));
    EXPECT_EQ(question.asked.size(), 1u);
}

TEST_F(StartWindowsTest, FilesThatCannotBeOpenedEndTheStartAfterTheirAlerts)
{
    settings(true, 1);
    app->showStartWindows({folder.filePath("Missing.pwd"), folder.filePath("Gone.pwd")}, 0);
    PW_WAIT_EQ(app->opensUnderWay(), 0, 10000);
    EXPECT_EQ(alerts.asked.size(), 2u);
    EXPECT_TRUE(app->isQuitting()) << "the start went on with nothing to show";
    EXPECT_EQ(app->welcomePanel(), nullptr) << "a start that ends shows no welcome panel";
    // With an autosave recovered the program goes on, the welcome panel beside it.
    EXPECT_TRUE(app->showStartWindows({folder.filePath("Missing.pwd")}, 1));
    EXPECT_NE(app->welcomePanel(), nullptr);
}

TEST_F(StartWindowsTest, EachNewDocumentWindowCascadesFromTheLastInsteadOfHidingIt)
{
    settings(false, 0);
    ASSERT_EQ(app->openFiles({documentFile("One.pwd"), documentFile("Two.pwd"), documentFile("Three.pwd")}), 3);
    PW_WAIT_EQ(AppController::documentWindows().size(), 3, 10000);
    const QList<DocWindowController*> windows = AppController::documentWindows();
    ASSERT_EQ(windows.size(), 3);
    // No window hides another: every two stand apart by a step right and down.
    for (DocWindowController* one : windows) {
        EXPECT_TRUE(one->screen()->availableGeometry().contains(one->geometry()))
            << "the cascade took a window off the screen";
        for (DocWindowController* other : windows) {
            if (one == other)
                continue;
            const QPoint apart = one->geometry().topLeft() - other->geometry().topLeft();
            EXPECT_GE(std::abs(apart.x()), 16) << one->windowTitle().toStdString() << " over "
                                               << other->windowTitle().toStdString();
            EXPECT_GE(std::abs(apart.y()), 16);
            EXPECT_EQ(apart.x(), apart.y()) << "not on one diagonal";
        }
    }
}

// One document per file: a file open already, reached again by another path, from the Open
// dialog, a later start's hand-over or Open Recent, brings its window forward. Two documents of
// one file would each save over the other's text.
TEST_F(StartWindowsTest, AFileOpenAlreadyByAnyPathBringsItsWindowForwardAndACopyIsAnotherDocument)
{
    ASSERT_TRUE(QDir(folder.path()).mkpath("inner"));
    const QString path = folder.filePath("inner/Doc.pwd");
    std::string error;
    ASSERT_TRUE(saveDocument(Document(210.0, 297.0, 1, 1, false), path.toStdString(), error)) << error;
    const auto link = [](const QString& target, const QString& at, bool hard) {
        const QByteArray from = QFile::encodeName(target);
        const QByteArray to = QFile::encodeName(at);
        return (hard ? ::link(from.constData(), to.constData()) : ::symlink(from.constData(), to.constData())) == 0;
    };
    ASSERT_TRUE(link(path, folder.filePath("Symbolic.pwd"), /*hard=*/false));
    ASSERT_TRUE(link(path, folder.filePath("Hard.pwd"), /*hard=*/true));
    ASSERT_TRUE(link(folder.filePath("inner"), folder.filePath("alias"), /*hard=*/false));
    ASSERT_TRUE(QFile::copy(path, folder.filePath("Copy.pwd")));

    ASSERT_EQ(app->openFiles({path}), 1);
    PW_WAIT_EQ(AppController::documentWindows().size(), 1, 10000);
    DocWindowController* first = AppController::documentWindows().front();
    const struct {
        const char* how;
        QString path;
    } ways[] = {
        {"a symbolic link", folder.filePath("Symbolic.pwd")},
        {"a hard link", folder.filePath("Hard.pwd")},
        {"a path through ..", folder.filePath("inner/../inner/./Doc.pwd")},
        {"a linked folder", folder.filePath("alias/Doc.pwd")},
        {"a path relative to the working folder", QDir::current().relativeFilePath(path)},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        EXPECT_TRUE(FileIdentity::sameFile(way.path, path));
        EXPECT_EQ(app->openFiles({way.path}), 1);
        PW_WAIT_EQ(app->opensUnderWay(), 0, 10000);
        EXPECT_EQ(AppController::documentWindows(), QList<DocWindowController*>{first});
    }
    // A later start's hand-over and Open Recent go the same way.
    app->openHandedFiles({folder.filePath("Symbolic.pwd")});
    EXPECT_TRUE(app->openRecentDocument(folder.filePath("Hard.pwd")));
    PW_WAIT_EQ(app->opensUnderWay(), 0, 10000);
    EXPECT_EQ(AppController::documentWindows(), QList<DocWindowController*>{first});
    EXPECT_TRUE(alerts.asked.empty());

    // A copy holds the same bytes but is a file of its own: a document of its own.
    EXPECT_FALSE(FileIdentity::sameFile(folder.filePath("Copy.pwd"), path));
    EXPECT_EQ(app->openFiles({folder.filePath("Copy.pwd")}), 1);
    PW_WAIT_EQ(AppController::documentWindows().size(), 2, 10000);
    // Paths to nothing are no file at all, not one file.
    EXPECT_FALSE(FileIdentity::sameFile(folder.filePath("none.pwd"), folder.filePath("none.pwd")));

    // Moved to another folder and renamed since it was opened (in the file manager), then
    // opened there: the document holds that file still.
    const QList<DocWindowController*> before = AppController::documentWindows();
    ASSERT_TRUE(QDir(folder.path()).mkpath("moved"));
    const QString moved = folder.filePath("moved/Renamed.pwd");
    ASSERT_TRUE(QFile::rename(path, moved));
    EXPECT_EQ(app->openFiles({moved}), 1);
    PW_WAIT_EQ(app->opensUnderWay(), 0, 10000);
    EXPECT_EQ(AppController::documentWindows(), before);
    EXPECT_TRUE(alerts.asked.empty());
}

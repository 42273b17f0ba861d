// A file's open on its way: its read held on the worker (a disk that lags or stopped answering)
// while the window that asked says so and goes on; answered, refused, given up by Escape or by
// closing the window, asked for again by another name: one read, one window, one word.

#include "ui/documents/DiskTask.h"
#include "ui/documents/DocumentProxy.h"
#include "ui/documents/OpenJob.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/shell/AppController.h"
#include "ui/shell/OpenErrorText.h"
#include "ui/shell/ProgramWindow.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/ExternalChange.h"

#include "application/memory_defaults_store.h"
#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_document_file.h"
#include "support/fake_interaction.h"
#include "ui/engine_with_timers.h"
#include "ui/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include <unistd.h>

namespace {

using namespace Q7_NS;

/// A disk whose reads wait, while it is held, until it is let go; shared with the workers, so
/// that a test that ends early leaves none of them on its locals. A read on the window's thread
/// would wait for good: it gives up after a while instead, so that such a fault fails the test.
struct HeldDisk {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    /// Only the files whose names end so are held (all when empty).
    QString onlyEnding;
    int waiting = 0;
    int reads = 0;

    void read(const QString& path)
    {
        std::unique_lock lock(mutex);
        ++reads;
        if (!path.endsWith(onlyEnding))
            return;
        ++waiting;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(20), [this] { return !held; });
        --waiting;
    }
    void hold(bool holding)
    {
        const std::lock_guard lock(mutex);
        held = holding;
        changed.notify_all();
    }
    int readsWaiting()
    {
        const std::lock_guard lock(mutex);
        return waiting;
    }
    int readsMade()
    {
        const std::lock_guard lock(mutex);
        return reads;
    }
};

struct OpenOnAWorkerTest : ::testing::Test {
    static void SetUpTestSuite() { pw_test::startEngineWithProgramTimers(); }

    OpenOnAWorkerTest()
    {
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        manager->adoptEngineRegistries();
        UserDefaultsEnvironment environment;
        environment.shortVersion = "3.0.1";
        registerUserDefaults(store, environment);
        defaults = std::make_unique<PWUserDefaultsManager>(store, environment.shortVersion);
        app = std::make_unique<AppController>(*manager, *defaults, store, nullptr);
        OpenJob::setDiskHoldForTests([disk = disk](const QString& path) { disk->read(path); });
    }

    ~OpenOnAWorkerTest() override
    {
        // No task chooser comes up for the last window closed here.
        app->programEnds();
        disk->hold(false);
        OpenJob::setDiskHoldForTests(nullptr);
        for (DocWindowController* window : AppController::documentWindows())
            window->close();
        if (ProgramWindow* window = app->programWindow())
            window->stepAside();
        static_cast<void>(QTest::qWaitFor([] { return DiskTask::handedOnRunning() == 0; }, 20000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
    }

    QString documentFile(const QString& name)
    {
        const QString path = folder.filePath(name);
        std::string error;
        EXPECT_TRUE(saveDocument(Document(210.0, 297.0, 1, 1, false), path.toStdString(), error)) << error;
        return path;
    }

    /// The window of a document opened with the disk answering.
    DocWindowController* openWindow(const QString& name)
    {
        const int before = static_cast<int>(AppController::documentWindows().size());
        app->openFiles({documentFile(name)});
        if (!QTest::qWaitFor([&] { return AppController::documentWindows().size() == before + 1; }, 10000))
            return nullptr;
        DocWindowController* window = windowOf(name);
        if (window != nullptr)
            window->activateWindow();
        return window;
    }

    static DocWindowController* windowOf(const QString& name)
    {
        for (DocWindowController* window : AppController::documentWindows()) {
            if (window->proxy() != nullptr && QFileInfo(window->proxy()->fileName()).fileName() == name)
                return window;
        }
        return nullptr;
    }

    std::shared_ptr<HeldDisk> disk = std::make_shared<HeldDisk>();
    QTemporaryDir data;
    QTemporaryDir folder;
    std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped installed{manager};
    pw_test::ScriptedModalAlert alerts;
    test::MemoryDefaultsStore store;
    std::unique_ptr<PWUserDefaultsManager> defaults;
    std::unique_ptr<AppController> app;
};

} // namespace

// The read waits on the disk; the window that asked says "Opening…", then that the disk does
// not answer, and goes on meanwhile; once the disk answers the document shows and the word goes.
TEST_F(OpenOnAWorkerTest, TheAskingWindowSaysOpeningAndThatTheDiskIsSilentThenTheDocumentShows)
{
    DocWindowController* asker = openWindow("Asker.pwd");
    ASSERT_NE(asker, nullptr);
    const QString other = documentFile("Other.pwd");
    disk->hold(true);
    ASSERT_EQ(app->openFiles({other}), 1);
    PW_WAIT_EQ(disk->readsWaiting(), 1, 10000);
    EXPECT_TRUE(asker->windowTitle().endsWith(QString::fromUtf8(" \u2014 Opening\u2026")))
        << asker->windowTitle().toStdString();
    EXPECT_EQ(app->opensUnderWay(), 1);
    PW_WAIT_UNTIL(asker->windowTitle().endsWith(QStringLiteral("the disk does not answer")),
                  OpenJob::kSilence.count() + 10000);
    EXPECT_EQ(AppController::documentWindows().size(), 1) << "shown before the disk answered";

    disk->hold(false);
    PW_WAIT_UNTIL(windowOf("Other.pwd") != nullptr, 10000);
    EXPECT_EQ(app->opensUnderWay(), 0);
    EXPECT_FALSE(asker->windowTitle().contains(QStringLiteral("Opening"))) << asker->windowTitle().toStdString();
    EXPECT_TRUE(alerts.asked.empty());
}

// The files of one request show in its order, their questions too; but none waits behind one
// whose disk does not answer.
TEST_F(OpenOnAWorkerTest, TheFilesOfARequestShowInItsOrderButNoneWaitsBehindASilentDisk)
{
    DocWindowController* asker = openWindow("Asker.pwd");
    ASSERT_NE(asker, nullptr);
    const QString slow = documentFile("First-slow.pwd");
    const QString quick = documentFile("Second.pwd");
    {
        const std::lock_guard lock(disk->mutex);
        disk->onlyEnding = QStringLiteral("-slow.pwd");
    }
    const int readsBefore = disk->readsMade();
    disk->hold(true);
    ASSERT_EQ(app->openFiles({slow, quick}), 2);
    PW_WAIT_EQ(disk->readsMade(), readsBefore + 2, 10000);
    PW_WAIT_EQ(disk->readsWaiting(), 1, 10000);
    QTest::qWait(300);
    EXPECT_EQ(windowOf("Second.pwd"), nullptr) << "shown before the file asked for first";
    PW_WAIT_UNTIL(windowOf("Second.pwd") != nullptr, OpenJob::kSilence.count() + 10000);
    EXPECT_EQ(windowOf("First-slow.pwd"), nullptr);
    disk->hold(false);
    PW_WAIT_UNTIL(windowOf("First-slow.pwd") != nullptr, 10000);
    EXPECT_TRUE(alerts.asked.empty());
}

// Refused by the look or by the reader: the alert says why in plain words, and nothing shows.
TEST_F(OpenOnAWorkerTest, AFileThatCannotBeReadIsToldWithItsReasonAndNothingShows)
{
    DocWindowController* asker = openWindow("Asker.pwd");
    ASSERT_NE(asker, nullptr);
    ASSERT_TRUE(QDir(folder.path()).mkdir("Folder.pwd"));
    QFile damaged(folder.filePath("Damaged.pwd"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<?xml version=\"1.0\"?>\n<q7:File xmlns:q7=\"urn:x\">");
    damaged.close();
    const struct {
        const char* name;
        QString reason;
    } cases[] = {
        {"Missing.pwd", OpenErrorText::unusableFileReason(folder.filePath("Missing.pwd"))},
        {"Folder.pwd", OpenErrorText::unusableFileReason(folder.filePath("Folder.pwd"))},
        {"Damaged.pwd", QStringLiteral("The file ends too early")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.asked.clear();
        app->openFiles({folder.filePath(c.name)});
        PW_WAIT_EQ(app->opensUnderWay(), 0, 10000);
        ASSERT_EQ(alerts.asked.size(), 1u);
        EXPECT_EQ(alerts.asked[0].title, OpenErrorText::title().toStdString());
        EXPECT_NE(alerts.asked[0].message.find(c.reason.toStdString()), std::string::npos) << alerts.asked[0].message;
        EXPECT_EQ(AppController::documentWindows(), QList<DocWindowController*>{asker});
        EXPECT_FALSE(asker->windowTitle().contains(QStringLiteral("Opening")));
    }
}

// Escape in the window that asked, or its close, gives the open up: the word goes at once, and
// once the disk answers nothing shows and nothing is said.
TEST_F(OpenOnAWorkerTest, EscapeOrClosingTheAskingWindowGivesTheOpenUp)
{
    // Another document stays open: the program goes on without the window that asked.
    ASSERT_NE(openWindow("Keeper.pwd"), nullptr);
    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Escape" : "the window closed");
        DocWindowController* asker = openWindow(byEscape ? "Escaping.pwd" : "Closing.pwd");
        ASSERT_NE(asker, nullptr);
        const QString other = documentFile("Other.pwd");
        const int readsBefore = disk->readsMade();
        disk->hold(true);
        app->openFiles({other});
        PW_WAIT_EQ(disk->readsMade(), readsBefore + 1, 10000);
        if (byEscape) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(asker));
            QTest::keyClick(asker, Qt::Key_Escape);
            EXPECT_FALSE(asker->windowTitle().contains(QStringLiteral("Opening")))
                << asker->windowTitle().toStdString();
        } else {
            asker->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        PW_WAIT_EQ(app->opensUnderWay(), 0, 10000);
        disk->hold(false);
        PW_WAIT_EQ(DiskTask::handedOnRunning(), 0, 10000);
        // Whatever the worker's end posted has come and gone.
        QTest::qWait(50);
        EXPECT_EQ(windowOf("Other.pwd"), nullptr) << "a given-up open showed its document";
        EXPECT_TRUE(alerts.asked.empty());
        if (byEscape)
            asker->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Asked for again, by its own name or another, while its read waits: one read of it, one
// window; a file open already comes forward without a read.
TEST_F(OpenOnAWorkerTest, AFileAskedForTwiceWhileItIsReadIsReadOnceAndShownOnce)
{
    DocWindowController* asker = openWindow("Asker.pwd");
    ASSERT_NE(asker, nullptr);
    const QString path = documentFile("Twice.pwd");
    const QString link = folder.filePath("Link.pwd");
    ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    const int readsBefore = disk->readsMade();
    disk->hold(true);
    ASSERT_EQ(app->openFiles({path}), 1);
    EXPECT_EQ(app->openFiles({folder.filePath("./Twice.pwd")}), 1);
    app->openHandedFiles({path});
    EXPECT_TRUE(app->openRecentDocument(path));
    EXPECT_EQ(app->opensUnderWay(), 1) << "a second open of one file by its name";
    // By another name the look tells which file it is: read, then joined.
    EXPECT_EQ(app->openFiles({link}), 1);
    PW_WAIT_EQ(disk->readsWaiting(), 2, 10000);
    disk->hold(false);
    PW_WAIT_EQ(app->opensUnderWay(), 0, 10000);
    EXPECT_EQ(AppController::documentWindows().size(), 2) << "one window for the file, whichever name won";
    EXPECT_EQ(disk->readsMade(), readsBefore + 2);

    // Open already: brought forward, nothing read.
    EXPECT_EQ(app->openFiles({asker->proxy()->fileName()}), 1);
    EXPECT_EQ(app->opensUnderWay(), 0);
    EXPECT_EQ(disk->readsMade(), readsBefore + 2);
    EXPECT_TRUE(alerts.asked.empty());
}

// With no window to say it (a hand-over, the start), the program's window comes up to tell the
// open, names the file, and steps aside for the document.
TEST_F(OpenOnAWorkerTest, AnOpenNoWindowAskedForIsToldInTheProgramsWindow)
{
    const QString path = documentFile("Handed.pwd");
    disk->hold(true);
    app->openFiles({path});
    PW_WAIT_UNTIL(app->programWindow() != nullptr && app->programWindow()->isVisible(),
                  FileOpens::kTellAfter.count() + 10000);
    EXPECT_TRUE(app->programWindow()->words()->text().contains(QString::fromUtf8("\u201CHanded.pwd\u201D")))
        << app->programWindow()->words()->text().toStdString();
    disk->hold(false);
    PW_WAIT_UNTIL(windowOf("Handed.pwd") != nullptr, 10000);
    PW_WAIT_UNTIL(app->programWindow() == nullptr || !app->programWindow()->isVisible(), 10000);
}

// Reload, the answer to a file another program changed, reads on the worker too: the window
// keeps its document and its input while the read waits, and gives it up only for the file read
// again, in a window of its own; closed first, it gives the read up and nothing shows.
TEST_F(OpenOnAWorkerTest, AReloadReadsOnTheWorkerAndItsWindowGoesOnlyForTheFileReadAgain)
{
    // Another document stays open: the program goes on without the window that reloads.
    ASSERT_NE(openWindow("Keeper.pwd"), nullptr);
    for (const bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "the window closed first" : "read again");
        QPointer<DocWindowController> window = openWindow("Reloaded.pwd");
        ASSERT_FALSE(window.isNull());
        const DocumentProxy* before = window->proxy();
        QStringList failures;
        disk->hold(true);
        const int readsBefore = disk->readsMade();
        ExternalChange::reload(*window, [&failures](const QString& reason) { failures.append(reason); });
        PW_WAIT_EQ(disk->readsMade(), readsBefore + 1, 10000);
        EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Opening"))) << window->windowTitle().toStdString();
        EXPECT_TRUE(window->isVisible());
        if (closedFirst) {
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        disk->hold(false);
        PW_WAIT_EQ(DiskTask::handedOnRunning(), 0, 10000);
        if (closedFirst) {
            QTest::qWait(50);
            EXPECT_EQ(windowOf("Reloaded.pwd"), nullptr) << "a read given up showed its document";
        } else {
            PW_WAIT_UNTIL(window.isNull() || !window->isVisible(), 10000);
            PW_WAIT_UNTIL(windowOf("Reloaded.pwd") != nullptr, 10000);
            EXPECT_NE(windowOf("Reloaded.pwd")->proxy(), before);
            windowOf("Reloaded.pwd")->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();
    }
}

// A quit closes the window a file was asked in, and gives that open up. A file no window asked
// for (the command line, one chosen in a dialog the quit waited for) shows first and the quit
// goes on over it; but one whose disk has been silent is given up, and the quit waits no more.
TEST_F(OpenOnAWorkerTest, AQuitGivesUpWhatItsWindowsAskedForAndWaitsForNoSilentDisk)
{
    defaults->setShowWelcomeScreenAtStartup(false);
    const struct {
        const char* what;
        const char* name;
        bool askedInTheWindow;
        bool silent;
        bool shown;
    } cases[] = {
        {"asked in the window", "Asked.pwd", true, false, false},
        {"no window asked, the disk answering", "Chosen.pwd", false, false, true},
        {"no window asked, the disk silent", "Silent.pwd", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(openWindow("Asker.pwd"), nullptr);
        const QString chosen = documentFile(c.name);
        disk->hold(true);
        if (c.askedInTheWindow)
            app->openFiles({chosen});
        else
            app->showStartWindows({chosen}, /*recovered=*/1);
        PW_WAIT_EQ(disk->readsWaiting(), 1, 10000);
        app->quit();
        PW_WAIT_UNTIL(AppController::documentWindows().isEmpty(), 10000);
        if (!c.silent)
            disk->hold(false);
        PW_WAIT_EQ(app->opensUnderWay(), 0, OpenJob::kSilence.count() + 10000);
        PW_WAIT_UNTIL(AppController::documentWindows().isEmpty(), 10000);
        // Shown, the file went into the recent list.
        EXPECT_EQ(app->recentDocuments().documents().contains(chosen), c.shown);
        disk->hold(false);
        PW_WAIT_EQ(DiskTask::handedOnRunning(), 0, 10000);
        app = std::make_unique<AppController>(*manager, *defaults, store, nullptr);
    }
}

#include "ui/shell/DocumentController.h"
#include "ui/documents/DiskTask.h"
#include "ui/documents/DocumentProxy.h"
#include "ui/shell/PlatformTimerAdapter.h"
#include "ui/services/Program_IF.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/WindowCommands.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/widgets/InterfaceUtilities.h"

#include "ui/shell/AppController.h"
#include "application/memory_defaults_store.h"
#include "application/q7_spell_controller.h"
#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/text/q7_spell_checker_if.h"
#include "book/pw_book.h"
#include "application/q7_application_manager.h"
#include "application/q7_user_defaults_store_if.h"
#include "core_engine/commands/q7_document_setting_commands.h"
#include "core_engine/document/q7_doc_cmd_if.h"
#include "core_engine/document/q7_document.h"
#include "integration/q7_platform_services.h"
#include "support/fake_interaction.h"
#include "ui/engine_with_timers.h"
#include "support/qt_test_application.h"
#include "support/spelling_fakes.h"
#include "ui/autosave_wait.h"
#include "ui/documents/commit_gate.h"
#include "ui/documents/disk_question_answerer.h"
#include "ui/scope_guards.h"
#include "ui/scripted_window_dialogs.h"
#include "ui/file_bytes.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iostream>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

using namespace Q7_NS;
using pw_test::readBytes;

/// A real save file that runs out of room after some bytes, as a full disk does.
class FullDiskSink : public SaveFileSink {
public:
    explicit FullDiskSink(std::size_t room) : m_room(room) {}
    bool write(const char* data, std::size_t size) override
    {
        if (size > m_room)
            return false;
        m_room -= size;
        return SaveFileSink::write(data, size);
    }

private:
    std::size_t m_room;
};

/// Counts the events of some types that reach an object.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : m_type(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

/// A save's failure told as a full disk, where it is none.
void expectNoFullDisk(const QString& error)
{
    for (const char* fullDisk : {"enough space", "TIP", "large images"})
        EXPECT_FALSE(error.contains(QString::fromUtf8(fullDisk))) << error.toStdString();
}

/// A question about the file on disk, counted and answered Cancel; what it counts is shared
/// with the job, which may outlive the test.
SaveJob::Ask countingQuestion(std::shared_ptr<int> asked)
{
    return [asked](const QString&, SaveJob::DiskChange, const QString&, SaveJob::Answer answer) {
        ++*asked;
        answer(std::nullopt);
    };
}

/// Starts a save of the document as the window's Save does and waits for its end: whether it
/// was written (none: it never ended). `meanwhile` runs once the save has begun.
std::optional<bool> saveWaited(DocumentProxy& proxy, const std::shared_ptr<int>& asked,
                               const std::function<void()>& meanwhile = {})
{
    auto written = std::make_shared<std::optional<bool>>();
    proxy.startSave(QString(), nullptr, [written](bool ok) { *written = ok; }, countingQuestion(asked));
    if (meanwhile)
        meanwhile();
    EXPECT_TRUE(QTest::qWaitFor([written] { return written->has_value(); }, 20000)) << "the save ended";
    return *written;
}

/// Holds the first commit of this program that reaches its rename of a path, as a disk that
/// hangs there does, until the test lets it go or ends, however it ends. Its state is shared
/// with the probe, which a commit handed to the program reaches on a worker of its own.
class RenameHold {
public:
    explicit RenameHold(const QString& path) : m_state(std::make_shared<State>())
    {
        AtomicFileWriter::setRenameProbe(
            [state = m_state, target = QFile::encodeName(path).toStdString()](const std::string& writtenPath) {
                std::unique_lock lock(state->mutex);
                if (writtenPath != target || state->held)
                    return;
                state->held = true;
                state->changed.wait(lock, [&state] { return state->letGo; });
            });
    }
    RenameHold(const RenameHold&) = delete;
    RenameHold& operator=(const RenameHold&) = delete;
    ~RenameHold()
    {
        letGo();
        AtomicFileWriter::setRenameProbe(nullptr);
    }
    bool holding() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->held && !m_state->letGo;
    }
    void letGo()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->letGo = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool letGo = false;
    };
    std::shared_ptr<State> m_state;
};

using pw_test::ClosedAtScopeEnd;
using pw_test::HeldCommits;
using pw_test::HeldCommitSink;
using pw_test::SaveHeard;
using pw_test::ScriptedWindowDialogs;

struct DocumentProxyTest : ::testing::Test {
    QTemporaryDir data;
    QTemporaryDir folder;
    ApplicationManagerImpl manager;
    pw_test::ScriptedModalAlert alerts;

    static void SetUpTestSuite()
    {
        pw_test::startEngineWithProgramTimers();
    }

    DocumentProxyTest()
    {
        // The autosave folder follows the data folder.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
    }
    ~DocumentProxyTest() override
    {
        // What the test's documents left on the disk ends within the test, in its own folders.
        pw_test::documentsDiskSettled();
    }

    std::unique_ptr<DocumentProxy> newDocument(int pages = 2)
    {
        NewDocumentSettings settings;
        settings.pageCount = pages;
        QString error;
        auto proxy = DocumentProxy::createNew(settings, manager, error);
        EXPECT_TRUE(proxy) << error.toStdString();
        return proxy;
    }

    /// A change as the user makes it: a command of the document's history.
    static void edit(DocumentProxy& proxy, const std::string& title)
    {
        proxy.getQ7Document()->executeCommand(std::make_unique<DocCMD_SetDocumentTitle>(title));
    }

    /// The window's Save, waited for: whether the file was written (false when the save was
    /// refused or never ended). Alerts posted at its end are shown before it returns.
    static bool saveAndWait(DocWindowController& window, const QString& path = QString())
    {
        auto written = std::make_shared<std::optional<bool>>();
        if (!window.commands().save(path, [written](bool ok) { *written = ok; }) && !written->has_value())
            return false;
        EXPECT_TRUE(QTest::qWaitFor([written] { return written->has_value(); }, 10000)) << "the save ended";
        QCoreApplication::processEvents();
        return written->value_or(false);
    }

    /// The window's close button, waited for until the close is decided: whether it went.
    static bool closeAndWait(QPointer<DocWindowController> window)
    {
        window->close();
        const auto decided = [&window] {
            return window.isNull() || !window->isVisible() ||
                   (!window->proxy()->saveJob().busy() && window->proxy()->closeUnderWay() == nullptr);
        };
        EXPECT_TRUE(QTest::qWaitFor(decided, 10000)) << "the close was decided";
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull() || !window->isVisible();
    }
};

TEST_F(DocumentProxyTest, AFailedSaveLeavesTheOldFileByteIdenticalAndResetsTheStatus)
{
    auto proxy = newDocument();
    const QString path = folder.filePath("doc.xml");
    ASSERT_TRUE(proxy->save(path));
    EXPECT_EQ(proxy->fileWriteStatus(), kFileWritten);
    const QByteArray before = readBytes(path);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(proxy->fileSizeOnDisk(), static_cast<uint64_t>(before.size()));

    edit(*proxy, "changed");
    proxy->setSinkFactory([] { return std::make_unique<FullDiskSink>(100); });
    QString error;
    int code = 0;
    EXPECT_FALSE(proxy->save(QString(), &error, &code));
    EXPECT_EQ(proxy->fileWriteStatus(), kFileWriteFailed);
    EXPECT_EQ(code, 640);
    EXPECT_TRUE(error.contains("Unable to write this document")) << error.toStdString();
    EXPECT_EQ(readBytes(path), before);
    EXPECT_TRUE(proxy->isDocumentEdited()) << "a failed save leaves the document edited";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"doc.xml"}) << "no temporary file is left";

    proxy->setSinkFactory([] { return std::make_unique<SaveFileSink>(); });
    const QString readOnly = folder.filePath("missing-folder/doc.xml");
    EXPECT_FALSE(proxy->save(readOnly, &error, &code));
    EXPECT_EQ(proxy->fileWriteStatus(), kFileOpenFailed);
    EXPECT_EQ(code, 512);
    EXPECT_TRUE(proxy->save(QString()));
    EXPECT_EQ(proxy->fileWriteStatus(), kFileWritten) << "each save starts from a reset status";
    EXPECT_FALSE(proxy->isDocumentEdited());
}

TEST_F(DocumentProxyTest, AutosavesOnlyWhatChangedUnderUniqueNamesAndDropsThemOnSaveOrCleanClose)
{
    auto first = newDocument();
    auto second = newDocument();
    EXPECT_FALSE(pw_test::autosaveAndWait(*first)) << "an unedited document is not autosaved";
    edit(*first, "one");
    edit(*second, "two");
    uint64_t size = 0;
    ASSERT_TRUE(pw_test::autosaveAndWait(*first));
    size = first->autosaves().lastSize();
    ASSERT_TRUE(pw_test::autosaveAndWait(*second));
    EXPECT_NE(first->autosavePath(), second->autosavePath());
    EXPECT_TRUE(first->autosavePath().startsWith(DocumentProxy::autosaveFolder()));
    EXPECT_TRUE(first->autosavePath().startsWith(data.path()));
    EXPECT_EQ(size, static_cast<uint64_t>(QFileInfo(first->autosavePath()).size()));
    EXPECT_FALSE(pw_test::autosaveAndWait(*first)) << "nothing changed since the last autosave";
    edit(*first, "one again");
    EXPECT_TRUE(pw_test::autosaveAndWait(*first));

    EXPECT_EQ(DocumentController::findAutosaves(DocumentProxy::autosaveFolder()).size(), 2u);
    const QString firstAutosave = first->autosavePath();
    ASSERT_TRUE(first->save(folder.filePath("one.xml")));
    pw_test::autosaveDiskSettled(*first);
    EXPECT_FALSE(QFile::exists(firstAutosave));
    second->closeCleanly();
    pw_test::autosaveDiskSettled(*second);
    EXPECT_TRUE(DocumentController::findAutosaves(DocumentProxy::autosaveFolder()).empty());
}

TEST_F(DocumentProxyTest, RecoveryBringsBackTheEditAndItsFileAndTheOwnerDeletesTheDocument)
{
    auto proxy = newDocument(3);
    const QString path = folder.filePath("book.xml");
    ASSERT_TRUE(proxy->save(path));
    edit(*proxy, "the edit");
    ASSERT_TRUE(pw_test::autosaveAndWait(*proxy));
    proxy.reset(); // as a crash would leave it: the autosave stays
    pw_test::documentsDiskSettled();
    EXPECT_TRUE(manager.getOpenDocuments().empty()) << "the document object takes its document out when it goes";

    const auto found = DocumentController::findAutosaves(DocumentProxy::autosaveFolder());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(QString::fromStdString(found[0].origin.documentPath), QFileInfo(path).absoluteFilePath());
    alerts.answers = {0, 0};
    DocumentOpening refused;
    auto recovered = DocumentProxy::recover(found[0].autosavePath, found[0].origin, manager, refused);
    ASSERT_TRUE(recovered) << refused.recoverySuggestion;
    EXPECT_EQ(recovered->getQ7Document()->title, "the edit");
    EXPECT_TRUE(recovered->isDocumentEdited());
    EXPECT_EQ(recovered->fileName(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(manager.getOpenDocuments().size(), 1u);
    ASSERT_TRUE(recovered->save(QString()));
    pw_test::autosaveDiskSettled(*recovered);
    EXPECT_TRUE(DocumentController::findAutosaves(DocumentProxy::autosaveFolder()).empty());
}

/// A document changed as it is opened (here brought up from an earlier file format, once the
/// user accepts) is told only through the document's own mark, no command: it is edited, its
/// window asks before closing, and the change reaches the first autosave, once.
TEST_F(DocumentProxyTest, ADocumentChangedAsItOpensIsMarkedAndReachesTheAutosave)
{
    const QString path = folder.filePath("older.pwd");
    {
        auto proxy = newDocument();
        edit(*proxy, "written by an earlier version");
        ASSERT_TRUE(proxy->save(path));
    }
    // The file as an earlier version wrote it: its header names no format version.
    QByteArray bytes = readBytes(path);
    const qsizetype from = bytes.indexOf("<DocumentVersion");
    ASSERT_GE(from, 0);
    bytes.remove(from, bytes.indexOf("/>", from) + 2 - from);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    alerts.asked.clear();
    alerts.answers = {0}; // Accept the update
    DocumentOpening refused;
    auto opened = DocumentProxy::open(path, manager, refused);
    ASSERT_TRUE(opened) << refused.recoverySuggestion;
    ASSERT_EQ(alerts.asked.size(), 1u);
    EXPECT_EQ(alerts.asked[0].title, "Version Update Warning");
    EXPECT_TRUE(opened->isDocumentEdited()) << "the update marks the document";
    ASSERT_TRUE(pw_test::autosaveAndWait(*opened)) << "and reaches the first autosave";
    EXPECT_EQ(readBytes(opened->autosavePath()).contains("<DocumentVersion"), true) << "as the updated file";
    EXPECT_FALSE(pw_test::autosaveAndWait(*opened)) << "once";
    EXPECT_TRUE(opened->isDocumentEdited()) << "an autosave is no save";
}

TEST_F(DocumentProxyTest, ANeverSavedDocumentComesBackUnderItsOwnName)
{
    // The autosave keeps no name inside: a recovered "Untitled-1" must not come back nameless
    // (a window titled by nothing, a Save dialog proposing nothing in the program's folder).
    auto proxy = newDocument();
    const std::string name = proxy->getQ7Document()->name;
    ASSERT_FALSE(name.empty());
    edit(*proxy, "never saved");
    ASSERT_TRUE(pw_test::autosaveAndWait(*proxy));
    EXPECT_EQ(DocumentProxy::documentNameOfAutosave(proxy->autosavePath()).toStdString(), name);
    proxy.reset();
    pw_test::documentsDiskSettled();

    const auto found = DocumentController::findAutosaves(DocumentProxy::autosaveFolder());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].origin.documentPath.empty());
    alerts.answers = {0, 0};
    DocumentOpening refused;
    auto recovered = DocumentProxy::recover(found[0].autosavePath, found[0].origin, manager, refused);
    ASSERT_TRUE(recovered) << refused.recoverySuggestion;
    EXPECT_EQ(recovered->displayName().toStdString(), name);
    EXPECT_TRUE(recovered->isDocumentEdited());
    recovered->closeCleanly();

    // Names that are no autosave's give nothing rather than a wrong name.
    for (const char* file : {"book.xml", "book-1234.xml", "notes-8c2f0d1e-33a4-4b51-9e0c-0d0c3c1b2a99.txt",
                             "x-zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz.xml"})
        EXPECT_TRUE(DocumentProxy::documentNameOfAutosave(file).isEmpty()) << file;
    EXPECT_EQ(DocumentProxy::documentNameOfAutosave("/a/My-Book-8c2f0d1e-33a4-4b51-9e0c-0d0c3c1b2a99.xml"), "My-Book");
}

TEST_F(DocumentProxyTest, TheAutosaveTimerWritesOnlyAfterAChange)
{
    auto proxy = newDocument();
    proxy->setAutosaveInterval(0.02);
    QTest::qWait(80);
    EXPECT_TRUE(proxy->autosavePath().isEmpty());
    edit(*proxy, "timed");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !proxy->autosavePath().isEmpty() && QFile::exists(proxy->autosavePath()); }, 5000));
    EXPECT_TRUE(readBytes(proxy->autosavePath()).contains("timed"));
    proxy->closeCleanly();
}

/// A change that breaks off half-way.
class BrokenCommand : public DocCMD_IF {
public:
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<BrokenCommand>(); }
    std::string getName() const override { return "BrokenCommand"; }
    int getKind() const override { return kStructure; }
    bool isUndoable() const override { return true; }
    bool isValid() const override { return true; }
    void execute(Document&) override { throw std::runtime_error("the disk went away"); }
    void undo(Document&) override {}
    void afterExecute(Document&) override {}
};

TEST_F(DocumentProxyTest, AFailedChangeIsToldInAnAlertOnceItsEventIsHandled)
{
    auto proxy = newDocument();
    QString title;
    QString text;
    proxy->getQ7Document()->executeCommand(std::make_unique<BrokenCommand>());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "not while the command's caller is still at work";
    // Read (and answered) by a timer: one turning inside a loop of the alert's own would see a
    // deeper loop than the test's.
    int levelShown = -1;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && title.isEmpty()) {
            title = box->windowTitle();
            text = box->text();
            levelShown = QThread::currentThread()->loopLevel();
            box->accept();
        }
    });
    look.start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !title.isEmpty(); }, 5000));
    EXPECT_EQ(levelShown, QThread::currentThread()->loopLevel()) << "shown without a loop of its own";
    EXPECT_EQ(title, "The Change Could Not Be Made");
    EXPECT_TRUE(text.contains("BrokenCommand: the disk went away")) << text.toStdString();
    EXPECT_TRUE(text.contains("can no longer be undone")) << text.toStdString();
    proxy->closeCleanly();
}

TEST_F(DocumentProxyTest, StartUpOffersEveryAutosaveAndKeepsOnlyWhatTheUserTakesBack)
{
    QString declinedPath;
    {
        auto kept = newDocument(3);
        edit(*kept, "kept edit");
        ASSERT_TRUE(pw_test::autosaveAndWait(*kept));
        auto declined = newDocument(1);
        edit(*declined, "declined edit");
        ASSERT_TRUE(pw_test::autosaveAndWait(*declined));
        declinedPath = declined->autosavePath();
        // Autosaves are offered oldest first: the first is made the older.
        const std::filesystem::path keptPath = kept->autosavePath().toStdString();
        std::filesystem::last_write_time(keptPath, std::filesystem::last_write_time(keptPath) - std::chrono::minutes(1));
    } // a process that ends without a clean close leaves its autosaves behind
    pw_test::documentsDiskSettled();
    ASSERT_EQ(DocumentController::findAutosaves(DocumentProxy::autosaveFolder()).size(), 2u);

    alerts.answers = {0, 0, 1}; // recover the first (and acknowledge), cancel the second
    auto recovered = DocumentController::recoverAutosaves(manager);
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0]->getQ7Document()->title, "kept edit");
    EXPECT_EQ(recovered[0]->getQ7Document()->getBodyPages().getPageCount(), 3u);
    EXPECT_FALSE(manager.isRestoring());
    ASSERT_EQ(alerts.asked.size(), 3u);
    EXPECT_EQ(alerts.asked[2].title, "Found Autosaved Document");
    EXPECT_FALSE(QFile::exists(declinedPath)) << "a declined autosave is removed";
    const auto left = DocumentController::findAutosaves(DocumentProxy::autosaveFolder());
    ASSERT_EQ(left.size(), 1u) << "the recovered one stays until the document is saved or closed";
    EXPECT_EQ(left[0].autosavePath, recovered[0]->autosavePath());
    recovered[0]->closeCleanly();
}

TEST_F(DocumentProxyTest, TheAutosavePeriodComesFromTheSettingsWithinWhatATimerCanHold)
{
    struct MemoryStore : UserDefaultsStore_IF {
        PropertyValue value;
        PropertyValue objectForKey(const std::string& key) const override
        {
            return key == "AutosaveDelay" ? value : PropertyValue();
        }
        void setObject(const std::string&, const PropertyValue&) override {}
        void registerDefaults(const std::vector<RegisteredDefault>&) override {}
        void synchronize() override {}
    } store;
    const std::pair<PropertyValue, double> cases[] = {
        {PropertyValue(int64_t{300}), 300.0},
        {PropertyValue(2.5), 2.5},
        {PropertyValue(int64_t{-5}), 0.0},
        {PropertyValue(), 0.0},
        {PropertyValue(std::nan("")), 0.0},
        {PropertyValue(1e12), 24.0 * 24 * 3600},
    };
    for (const auto& [value, seconds] : cases) {
        store.value = value;
        EXPECT_DOUBLE_EQ(DocumentController::autosaveDelay(store), seconds) << describe(value);
    }
}

TEST_F(DocumentProxyTest, ClosingASavedDocumentsWindowAsksNothingAndLeavesNoAutosave)
{
    const QString path = folder.filePath("closed.xml");
    auto saved = newDocument();
    edit(*saved, "first");
    ASSERT_TRUE(pw_test::autosaveAndWait(*saved));
    const QString savedAutosave = saved->autosavePath();
    ASSERT_TRUE(saved->save(path));
    edit(*saved, "second");
    ASSERT_TRUE(pw_test::autosaveAndWait(*saved));
    ASSERT_TRUE(saved->save(QString()));

    QPointer<DocWindowController> window = new DocWindowController(std::move(saved));
    const ClosedAtScopeEnd closed(window);
    int asked = 0;
    window->setSaveReviewer([&asked](const QString&) {
        ++asked;
        return SaveReview::Answer::Cancel;
    });
    window->show();
    EXPECT_TRUE(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(savedAutosave));
    EXPECT_TRUE(DocumentController::findAutosaves(DocumentProxy::autosaveFolder()).empty());
}

/// Closing an edited document's window, answered each of the review's three ways.
TEST_F(DocumentProxyTest, ClosingAnEditedDocumentAsksAndFollowsTheAnswer)
{
    struct Case {
        SaveReview::Answer answer;
        bool hasFile;
        bool closes;
        bool fileHoldsEdit;
        bool autosaveLeft;
    };
    const Case cases[] = {
        {SaveReview::Answer::Save, true, true, true, false},
        {SaveReview::Answer::Save, false, true, true, false},
        {SaveReview::Answer::DontSave, true, true, false, false},
        {SaveReview::Answer::Cancel, true, false, false, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        const QString path = folder.filePath(QStringLiteral("review-%1.xml").arg(index++));
        auto proxy = newDocument();
        if (c.hasFile) {
            ASSERT_TRUE(proxy->save(path));
        }
        edit(*proxy, "the edit");
        ASSERT_TRUE(pw_test::autosaveAndWait(*proxy));
        const QString autosave = proxy->autosavePath();
        const QString name = proxy->displayName();

        QPointer<DocWindowController> window = new DocWindowController(std::move(proxy));
        const ClosedAtScopeEnd closed(window);
        // A new document's Save asks for its file first.
        QStringList alerts;
        window->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&alerts, path));
        QStringList askedAbout;
        window->setSaveReviewer([&](const QString& asked) {
            askedAbout.append(asked);
            return c.answer;
        });
        window->show();
        EXPECT_EQ(closeAndWait(window), c.closes);
        EXPECT_EQ(askedAbout, QStringList{name});
        EXPECT_EQ(window.isNull(), c.closes);
        // The autosave goes on its worker, the window waiting for none of it.
        if (window.isNull())
            pw_test::documentsDiskSettled();
        else
            pw_test::autosaveDiskSettled(*window->proxy());
        EXPECT_EQ(QFile::exists(autosave), c.autosaveLeft);
        EXPECT_EQ(readBytes(path).contains("the edit"), c.fileHoldsEdit);
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
        if (!window.isNull()) {
            EXPECT_TRUE(window->proxy()->isDocumentEdited()) << "the kept window keeps its edits";
            window->setSaveReviewer([](const QString&) { return SaveReview::Answer::DontSave; });
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(DocumentProxyTest, AFailedSaveOrACancelledNameKeepsTheWindowAndItsEdits)
{
    struct Case {
        const char* what;
        QString chosenPath;
        bool fullDisk;
        bool alerted;
    };
    const Case cases[] = {
        {"a folder that is not there", folder.filePath("missing/doc.xml"), false, true},
        {"a full disk", folder.filePath("full.xml"), true, true},
        {"the name not given", QString(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto proxy = newDocument();
        edit(*proxy, "kept edit");
        if (c.fullDisk)
            proxy->setSinkFactory([] { return std::make_unique<FullDiskSink>(100); });
        QPointer<DocWindowController> window = new DocWindowController(std::move(proxy));
        const ClosedAtScopeEnd closed(window);
        QStringList alerts;
        window->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&alerts, c.chosenPath));
        window->setSaveReviewer([](const QString&) { return SaveReview::Answer::Save; });
        window->show();
        EXPECT_FALSE(closeAndWait(window));
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->proxy()->getQ7Document()->title, "kept edit");
        EXPECT_TRUE(window->proxy()->isDocumentEdited());
        EXPECT_EQ(alerts.size(), c.alerted ? 1 : 0) << alerts.join("; ").toStdString();
        if (!c.chosenPath.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.chosenPath)) << "no partial file is left";
        }
        window->setSaveReviewer([](const QString&) { return SaveReview::Answer::DontSave; });
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DocumentProxyTest, AFailedAutosaveIsToldOnceAndNeverClosesTheWindow)
{
    // The data folder is a file: the autosave folder cannot be made, whoever runs the test.
    QTemporaryDir blocked;
    QFile plug(blocked.filePath("data"));
    ASSERT_TRUE(plug.open(QIODevice::WriteOnly));
    plug.close();
    qputenv("XDG_DATA_HOME", plug.fileName().toUtf8());

    auto proxy = newDocument();
    DocumentProxy* document = proxy.get();
    QPointer<DocWindowController> window = new DocWindowController(std::move(proxy));
    const ClosedAtScopeEnd closed(window);
    QStringList alerts;
    window->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&alerts, QString()));
    window->show();
    edit(*document, "unprotected");
    EXPECT_FALSE(pw_test::autosaveAndWait(*document));
    edit(*document, "still unprotected");
    EXPECT_FALSE(pw_test::autosaveAndWait(*document));
    ASSERT_EQ(alerts.size(), 1) << "told once, not at every period";
    EXPECT_TRUE(alerts[0].startsWith("Unable to Autosave")) << alerts[0].toStdString();
    EXPECT_TRUE(alerts[0].contains("cannot be made")) << alerts[0].toStdString();

    int asked = 0;
    window->setSaveReviewer([&asked](const QString&) {
        ++asked;
        return SaveReview::Answer::Cancel;
    });
    EXPECT_FALSE(window->close());
    EXPECT_EQ(asked, 1);
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(document->getQ7Document()->title, "still unprotected");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    window->setSaveReviewer([](const QString&) { return SaveReview::Answer::DontSave; });
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST_F(DocumentProxyTest, ANewDocumentTakesItsFilesNameAsTitleAndAChosenTitleStays)
{
    auto proxy = newDocument();
    Document& document = *proxy->getQ7Document();
    ASSERT_EQ(document.title, "Untitled");
    // A failed save leaves the title as it was.
    EXPECT_FALSE(proxy->save(folder.filePath("missing-folder/Draft.pwd")));
    EXPECT_EQ(document.title, "Untitled");
    ASSERT_TRUE(proxy->save(folder.filePath("Annual report.pwd")));
    EXPECT_EQ(document.title, "Annual report");
    EXPECT_TRUE(readBytes(folder.filePath("Annual report.pwd")).contains("Annual report"));
    // Once the document has a title, another file name does not change it.
    ASSERT_TRUE(proxy->save(folder.filePath("copy.pwd")));
    EXPECT_EQ(document.title, "Annual report");
    // A document that has a file already keeps its title, as one read from a file does.
    auto opened = newDocument();
    ASSERT_TRUE(opened->save(folder.filePath("first.pwd")));
    opened->getQ7Document()->title = "Untitled";
    ASSERT_TRUE(opened->save(folder.filePath("second.pwd")));
    EXPECT_EQ(opened->getQ7Document()->title, "Untitled");
    auto chosen = newDocument();
    edit(*chosen, "Board minutes");
    ASSERT_TRUE(chosen->save(folder.filePath("minutes-draft.pwd")));
    EXPECT_EQ(chosen->getQ7Document()->title, "Board minutes");
}

namespace {

/// The process id of a process that has ended: what a program killed with SIGKILL leaves in
/// its lock.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

TEST_F(DocumentProxyTest, AnAutosaveIsOfferedOnlyOnceTheProgramThatWritesItHasEnded)
{
    auto live = newDocument();
    edit(*live, "live edit");
    ASSERT_TRUE(pw_test::autosaveAndWait(*live));
    const QString autosave = live->autosavePath();

    auto found = DocumentController::findAutosaves(DocumentProxy::autosaveFolder());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].inUse);
    EXPECT_TRUE(DocumentController::recoverAutosaves(manager).empty());
    EXPECT_TRUE(alerts.asked.empty()) << "an autosave in use is not even offered";
    DocumentOpening refused;
    EXPECT_EQ(DocumentProxy::recover(autosave, AutosaveOrigin(), manager, refused), nullptr);
    EXPECT_TRUE(QFile::exists(autosave));
    edit(*live, "live edit again");
    EXPECT_TRUE(pw_test::autosaveAndWait(*live));
    EXPECT_EQ(live->autosavePath(), autosave) << "the owner keeps its own autosave";

    // Its owner killed: the lock names a process that is no more.
    live.reset();
    pw_test::documentsDiskSettled();
    {
        QFile lock(autosave + ".lock");
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(static_cast<qlonglong>(endedProcess())) + "\n" +
                   QCoreApplication::applicationName().toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    found = DocumentController::findAutosaves(DocumentProxy::autosaveFolder());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].inUse);
    alerts.answers = {0, 0};
    auto recovered = DocumentController::recoverAutosaves(manager);
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0]->getQ7Document()->title, "live edit again");
    EXPECT_TRUE(DocumentController::findAutosaves(DocumentProxy::autosaveFolder())[0].inUse)
        << "the program that recovered it owns it now";
    recovered[0]->closeCleanly();
    pw_test::autosaveDiskSettled(*recovered[0]);
    EXPECT_TRUE(QDir(DocumentProxy::autosaveFolder()).entryList(QDir::Files).isEmpty())
        << "a clean close leaves neither the autosave nor its lock";
}

TEST_F(DocumentProxyTest, AnAutosaveThatCannotBeReadIsMovedAsideAndNotOfferedAgain)
{
    const QString autosaves = DocumentProxy::autosaveFolder();
    ASSERT_TRUE(QDir().mkpath(autosaves));
    const QString damaged = autosaves + "/damaged-0b7e1c52-8f0e-4a53-9d0c-1a2b3c4d5e6f.xml";
    for (const auto& [path, bytes] : {std::pair{damaged, QByteArray("<q7:File><Header>")},
                                      std::pair{damaged + ".origin", QByteArray("/somewhere/damaged.pwd")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    alerts.answers = {0, 0};
    EXPECT_TRUE(DocumentController::recoverAutosaves(manager).empty());
    ASSERT_EQ(alerts.asked.size(), 2u);
    EXPECT_EQ(alerts.asked[1].title, "Autosaved Document Discarded");
    EXPECT_TRUE(DocumentController::findAutosaves(autosaves).empty());
    const QString aside = autosaves + "/unreadable/" + QFileInfo(damaged).fileName();
    EXPECT_EQ(readBytes(aside), QByteArray("<q7:File><Header>")) << "kept, for a later look";
    EXPECT_EQ(readBytes(aside + ".origin"), QByteArray("/somewhere/damaged.pwd"));

    alerts.asked.clear();
    EXPECT_TRUE(DocumentController::recoverAutosaves(manager).empty());
    EXPECT_TRUE(alerts.asked.empty()) << "the next start does not try it again";
}

TEST_F(DocumentProxyTest, AutosaveNamesFitAFileNameWhateverTheDocumentIsCalled)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x84");
    for (const QString& name : {QString(230, QLatin1Char('a')), QString(230, QChar(0x00E9)), emoji.repeated(60),
                                QStringLiteral("a/b"), QString()}) {
        const QString file = DocumentProxy::autosaveFileName(name);
        SCOPED_TRACE(file.toStdString());
        // The longest companion: the origin file's temporary name while it is written.
        EXPECT_LE(("." + file + ".origin.tmp-12345678").toUtf8().size(), 255);
        EXPECT_FALSE(file.contains(QLatin1Char('/')));
        EXPECT_TRUE(file.endsWith(".xml"));
        EXPECT_EQ(QString::fromUtf8(file.toUtf8()), file) << "whole characters only";
    }

    // A document saved under the longest name a file may have is autosaved all the same.
    auto proxy = newDocument();
    const QString longName = folder.filePath(QString(251, QLatin1Char('n')) + ".pwd");
    ASSERT_TRUE(proxy->save(longName));
    edit(*proxy, "long name");
    QString failure;
    QObject::connect(proxy.get(), &DocumentProxy::autosaveFailed, [&failure](const QString& reason) { failure = reason; });
    EXPECT_TRUE(pw_test::autosaveAndWait(*proxy)) << failure.toStdString();
    EXPECT_TRUE(QFile::exists(proxy->autosavePath()));
    proxy->closeCleanly();
}

TEST_F(DocumentProxyTest, SaveAndAutosaveFailuresGiveTheSystemsReason)
{
    auto proxy = newDocument(40);
    edit(*proxy, "too big for the limit");
    QString autosaveFailure;
    QObject::connect(proxy.get(), &DocumentProxy::autosaveFailed,
            [&autosaveFailure](const QString& reason) { autosaveFailure = reason; });
    // Files of this process may hold no more than a few bytes, as on a disk that is full.
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = before;
    tight.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    QString error;
    int code = 0;
    const bool saved = proxy->save(folder.filePath("limited.xml"), &error, &code);
    const bool autosaved = pw_test::autosaveAndWait(*proxy);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    EXPECT_FALSE(saved);
    EXPECT_EQ(code, 640);
    EXPECT_TRUE(error.contains("The system says: " + reason)) << error.toStdString();
    EXPECT_FALSE(autosaved);
    EXPECT_TRUE(autosaveFailure.contains(reason)) << autosaveFailure.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath("limited.xml"))) << "what fitted is never taken for the document";
    proxy->closeCleanly();
}

/// The program as far as a reload needs it: a reloaded document gets a window of its own.
class WindowShowingProgram : public Program_IF {
public:
    WindowShowingProgram() { setInstance(this); }
    ~WindowShowingProgram() override { setInstance(nullptr); }
    void showOpenedDocument(std::unique_ptr<DocumentProxy> document) override
    {
        shown.add(new DocWindowController(std::move(document)))->show();
    }
    void newDocument() override {}
    void openDocument() override {}
    RecentDocuments& recentDocuments() override { std::abort(); }
    void clearRecentDocuments() override {}
    bool openRecentDocument(const QString&) override { return false; }
    void keepRecentDocumentsIn(QMenu&) override {}
    bool anyDocumentEdited() const override { return false; }
    bool anyDocumentOpen() const override { return false; }
    void saveAllDocuments() override {}
    bool closeAllDocuments() override { return false; }
    bool quit() override { return false; }
    bool taskChooserPanel() override { return false; }
    void preferencesPanel() override {}
    void welcomeInfoPanel() override {}
    void viewOptionsPanel() override {}
    void aboutPanel() override {}
    bool openHelpPageForTag(int) override { return false; }
    void setAppearanceForTag(int) override {}
    bool appearanceTicked(int) const override { return false; }

private:
    ClosedAtScopeEnd shown;
};

/// Saving over a file that another program wrote since it was opened, answered each way.
TEST_F(DocumentProxyTest, SavingOverAFileChangedByAnotherProgramAsksFirst)
{
    struct Case {
        const char* what;
        QString answer;
        bool saved;
        bool fileHoldsEdit;
        bool copyHoldsEdit;
        bool windowStays;
    };
    const Case cases[] = {
        {"cancel", "Cancel", false, false, false, true},
        {"save as", "Save As\u2026", true, false, true, true},
        {"keep mine", "Keep Mine", true, true, false, true},
        {"reload", "Reload", false, false, false, false},
    };
    WindowShowingProgram program;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QStringLiteral("shared-%1.xml").arg(index));
        const QString copy = folder.filePath(QStringLiteral("copy-%1.xml").arg(index++));
        {
            auto other = newDocument(1);
            ASSERT_TRUE(other->save(path));
        }
        DocumentOpening refused;
        auto proxy = DocumentProxy::open(path, manager, refused);
        ASSERT_TRUE(proxy) << refused.recoverySuggestion;
        EXPECT_FALSE(proxy->fileChangedOnDisk());
        edit(*proxy, "mine");
        {
            // Another program writes the file: here another document object, another title.
            auto other = DocumentProxy::open(path, manager, refused);
            ASSERT_TRUE(other);
            edit(*other, "theirs");
            ASSERT_TRUE(other->save(QString()));
        }
        const QByteArray theirs = readBytes(path);
        EXPECT_TRUE(proxy->fileChangedOnDisk());

        QPointer<DocWindowController> window = new DocWindowController(std::move(proxy));
        const ClosedAtScopeEnd closed(window);
        QStringList windowAlerts;
        window->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&windowAlerts, QString()));
        window->show();
        pw_test::DiskQuestionAnswerer question({c.answer}, copy);
        EXPECT_EQ(saveAndWait(*window), c.saved);
        ASSERT_EQ(question.asked.size(), 1u);
        EXPECT_EQ(question.asked[0].title, "The File Was Changed by Another Program");
        EXPECT_NE(question.asked[0].message.find(QFileInfo(path).absoluteFilePath().toStdString()), std::string::npos);
        EXPECT_EQ(question.asked[0].loopLevel, QThread::currentThread()->loopLevel()) << "asked without a loop of its own";
        EXPECT_EQ(readBytes(path).contains("mine"), c.fileHoldsEdit);
        if (!c.fileHoldsEdit) {
            EXPECT_EQ(readBytes(path), theirs) << "the other program's file is untouched";
        }
        EXPECT_EQ(readBytes(copy).contains("mine"), c.copyHoldsEdit);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.windowStays || window.isNull() || !window->isVisible(); }, 5000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(!window.isNull() && window->isVisible(), c.windowStays);
        if (!c.windowStays) {
            // The file as it is now, in a window of its own.
            DocWindowController* reloaded = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* other = qobject_cast<DocWindowController*>(top); other && other->isVisible())
                    reloaded = other;
            ASSERT_NE(reloaded, nullptr);
            EXPECT_EQ(reloaded->proxy()->getQ7Document()->title, "theirs");
            EXPECT_FALSE(reloaded->proxy()->isDocumentEdited());
            reloaded->close();
        } else {
            question.asked.clear();
            if (c.saved) {
                edit(*window->proxy(), "mine again");
                EXPECT_TRUE(saveAndWait(*window));
                EXPECT_TRUE(question.asked.empty()) << "once saved, the file is this program's again";
            }
            window->setSaveReviewer([](const QString&) { return SaveReview::Answer::DontSave; });
            window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(windowAlerts.isEmpty()) << windowAlerts.join("; ").toStdString();
    }
}

/// Saving a document whose file another program renamed or deleted since it was opened: the
/// save asks before it brings the file back, answered each way.
TEST_F(DocumentProxyTest, SavingAFileThatWasRenamedOrDeletedAsksFirst)
{
    struct Case {
        const char* what;
        bool renamed; // else deleted
        QString answer;
        bool saved;
        bool placeHoldsEdit; // the file is back at its old path, with the edit
        bool copyHoldsEdit;
    };
    const Case cases[] = {
        {"deleted, cancel", false, "Cancel", false, false, false},
        {"deleted, save here", false, "Save Here", true, true, false},
        {"renamed, save as", true, "Save As\u2026", true, false, true},
        {"renamed, save here", true, "Save Here", true, true, false},
        {"renamed, cancel", true, "Cancel", false, false, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QStringLiteral("kept-%1.xml").arg(index));
        const QString moved = folder.filePath(QStringLiteral("renamed-%1.xml").arg(index));
        const QString copy = folder.filePath(QStringLiteral("copy-%1.xml").arg(index++));
        {
            auto other = newDocument(1);
            ASSERT_TRUE(other->save(path));
        }
        DocumentOpening refused;
        auto proxy = DocumentProxy::open(path, manager, refused);
        ASSERT_TRUE(proxy) << refused.recoverySuggestion;
        EXPECT_FALSE(proxy->fileGoneFromDisk());
        edit(*proxy, "mine");
        const QByteArray original = readBytes(path);
        if (c.renamed)
            ASSERT_TRUE(QFile::rename(path, moved));
        else
            ASSERT_TRUE(QFile::remove(path));
        EXPECT_TRUE(proxy->fileGoneFromDisk());
        EXPECT_FALSE(proxy->fileChangedOnDisk()) << "a file gone is not a file changed";
        EXPECT_EQ(proxy->fileMovedTo(), c.renamed ? QFileInfo(moved).absoluteFilePath() : QString());

        QPointer<DocWindowController> window = new DocWindowController(std::move(proxy));
        const ClosedAtScopeEnd closed(window);
        QStringList windowAlerts;
        window->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&windowAlerts, QString()));
        window->show();
        pw_test::DiskQuestionAnswerer question({c.answer}, copy);
        EXPECT_EQ(saveAndWait(*window), c.saved);
        ASSERT_EQ(question.asked.size(), 1u);
        EXPECT_EQ(question.asked[0].title, "The File Was Moved or Deleted");
        EXPECT_NE(question.asked[0].message.find(QFileInfo(path).absoluteFilePath().toStdString()), std::string::npos);
        EXPECT_EQ(question.asked[0].message.find(QFileInfo(moved).fileName().toStdString()) != std::string::npos,
                  c.renamed)
            << "the new name is told when it is known";
        EXPECT_EQ(QFile::exists(path), c.placeHoldsEdit);
        if (c.placeHoldsEdit) {
            EXPECT_TRUE(readBytes(path).contains("mine"));
        }
        EXPECT_EQ(readBytes(copy).contains("mine"), c.copyHoldsEdit);
        if (c.renamed) {
            EXPECT_EQ(readBytes(moved), original) << "the file at its new place is left as it is";
        }

        question.asked.clear();
        if (c.saved) {
            edit(*window->proxy(), "mine again");
            EXPECT_TRUE(saveAndWait(*window));
            EXPECT_TRUE(question.asked.empty()) << "once saved, the file is in place again";
        }
        window->setSaveReviewer([](const QString&) { return SaveReview::Answer::DontSave; });
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(windowAlerts.isEmpty()) << windowAlerts.join("; ").toStdString();
    }
}

/// The window's Save with its commit held, as on a disk that lags: Save returns at once and the
/// window's own loop goes on. A command done meanwhile is not in the file, keeps the mark and goes
/// into the next autosave; autosaves skip their turn while the commit is held; a second Save asked
/// for with nothing changed is the same save, one asked for after a change follows it.
TEST_F(DocumentProxyTest, ASaveIsAJobThatWritesTheDocumentAsItWasAndEndsOnTheWindowsThread)
{
    const QString path = folder.filePath("held.xml");
    auto proxy = newDocument();
    ASSERT_TRUE(proxy->save(path));
    edit(*proxy, "written while the disk lags");
    HeldCommits held;
    proxy->setSinkFactory(held.sinks());
    QPointer<DocWindowController> window = new DocWindowController(std::move(proxy));
    const ClosedAtScopeEnd closed(window);
    DocumentProxy& document = *window->proxy();
    QStringList alerts;
    window->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&alerts, QString()));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    SaveHeard first;
    SaveHeard same;
    ASSERT_TRUE(window->commands().save(QString(), first.done()));
    EXPECT_FALSE(first.any()) << "Save returned before the file was in place";
    ASSERT_TRUE(QTest::qWaitFor([&held] { return held.entered(); }, 10000)) << "the commit began";
    EXPECT_NE(held.gate().thread(), std::this_thread::get_id()) << "the commit runs off the window thread";
    EXPECT_TRUE(window->windowTitle().contains("Saving")) << window->windowTitle().toStdString();
    // Nothing changed since the document was written: a second Save is the one under way.
    EXPECT_TRUE(window->commands().save(QString(), same.done()));
    EXPECT_FALSE(pw_test::autosaveAndWait(document)) << "the autosave skips its turn while the commit is held";

    edit(document, "changed while the file is committed");
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&first] { return first.any(); }, 10000));
    EXPECT_EQ(first.heard(), std::vector<bool>{true});
    EXPECT_EQ(same.heard(), std::vector<bool>{true}) << "the second Save ended with the first, once";
    const QByteArray written = readBytes(path);
    EXPECT_TRUE(written.contains("written while the disk lags"));
    EXPECT_FALSE(written.contains("changed while the file is committed"));
    EXPECT_TRUE(document.isDocumentEdited()) << "only what was written is marked saved";
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_FALSE(window->windowTitle().contains("Saving"));
    EXPECT_TRUE(pw_test::autosaveAndWait(document)) << "the next autosave takes the change the file lacks";
    EXPECT_TRUE(readBytes(document.autosavePath()).contains("changed while the file is committed"));

    // A Save asked for during a commit after a change follows that commit and writes the change.
    held.holdNext();
    SaveHeard again;
    SaveHeard after;
    ASSERT_TRUE(window->commands().save(QString(), again.done()));
    ASSERT_TRUE(QTest::qWaitFor([&held] { return held.entered(); }, 10000));
    edit(document, "made during the second commit");
    ASSERT_TRUE(window->commands().save(QString(), after.done()));
    // The save that follows is written once this commit has ended, past the gate let go here.
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&after] { return after.any(); }, 10000));
    EXPECT_EQ(again.heard(), std::vector<bool>{true});
    EXPECT_EQ(after.heard(), std::vector<bool>{true});
    EXPECT_TRUE(readBytes(path).contains("made during the second commit"));
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();

    window->setSaveReviewer([](const QString&) { return SaveReview::Answer::DontSave; });
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

/// The autosave timer's autosave is a job too: committed off the window thread, and a change made
/// while it is committed goes into the next one.
TEST_F(DocumentProxyTest, AChangeMadeWhileAnAutosaveIsCommittedGoesIntoTheNextAutosave)
{
    auto proxy = newDocument();
    edit(*proxy, "autosaved first");
    HeldCommits held;
    proxy->setSinkFactory(held.sinks());
    ASSERT_TRUE(proxy->autosave());
    ASSERT_TRUE(QTest::qWaitFor([&held] { return held.entered(); }, 10000));
    EXPECT_NE(held.gate().thread(), std::this_thread::get_id());
    EXPECT_FALSE(proxy->autosave()) << "one autosave at a time";
    edit(*proxy, "changed while the autosave is committed");
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&proxy] { return !proxy->autosaves().committing(); }, 10000));
    const QString autosave = proxy->autosavePath();
    EXPECT_TRUE(readBytes(autosave).contains("autosaved first"));
    EXPECT_FALSE(readBytes(autosave).contains("changed while the autosave is committed"));
    EXPECT_TRUE(proxy->autosave()) << "the change the autosave lacks is written at the next turn";
    ASSERT_TRUE(QTest::qWaitFor([&proxy] { return !proxy->autosaves().committing(); }, 10000));
    EXPECT_TRUE(readBytes(autosave).contains("changed while the autosave is committed"));
    EXPECT_FALSE(proxy->autosave()) << "once it holds everything, nothing more is written";
    proxy->closeCleanly();
}

/// The autosave's folder stops answering (a home folder on a share that hangs): its commit is
/// held, and nothing else waits for it. A save and a Save As to another folder are written
/// meanwhile, the autosave's next turn is skipped rather than piled on, and the document's close
/// returns at once; the autosave is removed once its commit has ended, never put back after.
TEST_F(DocumentProxyTest, AStuckAutosaveHoldsUpNoSaveAndNoClose)
{
    const QString path = folder.filePath("beside.xml");
    auto proxy = newDocument();
    ASSERT_TRUE(proxy->save(path));
    edit(*proxy, "autosaved into a folder that hangs");
    HeldCommits held;
    proxy->setSinkFactory(held.sinks());
    ASSERT_TRUE(proxy->autosave());
    ASSERT_TRUE(QTest::qWaitFor([&held] { return held.entered(); }, 10000));
    proxy->setSinkFactory([] { return std::make_unique<SaveFileSink>(SaveFileSink::Writing::AtCommit); });

    edit(*proxy, "saved beside the stuck autosave");
    std::optional<bool> saved;
    EXPECT_EQ(proxy->startSave(QString(), nullptr, [&saved](bool written) { saved = written; }),
              SaveJob::Taken::Started);
    ASSERT_TRUE(QTest::qWaitFor([&saved] { return saved.has_value(); }, 10000)) << "the save did not wait";
    EXPECT_TRUE(*saved);
    EXPECT_TRUE(readBytes(path).contains("saved beside the stuck autosave"));
    EXPECT_FALSE(proxy->isDocumentEdited());

    edit(*proxy, "saved elsewhere");
    const QString elsewhere = folder.filePath("elsewhere.xml");
    std::optional<bool> savedAs;
    proxy->startSave(elsewhere, nullptr, [&savedAs](bool written) { savedAs = written; });
    ASSERT_TRUE(QTest::qWaitFor([&savedAs] { return savedAs.has_value(); }, 10000));
    EXPECT_TRUE(*savedAs);
    EXPECT_TRUE(readBytes(elsewhere).contains("saved elsewhere"));
    edit(*proxy, "not autosaved while the last one hangs");
    EXPECT_FALSE(proxy->autosave()) << "the autosave's next turn is skipped";

    const QString autosaveFolder = DocumentProxy::autosaveFolder();
    const auto before = std::chrono::steady_clock::now();
    proxy->closeCleanly();
    proxy.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1)) << "the close waited";
    held.release();
    EXPECT_TRUE(DiskTask::endAll(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
    EXPECT_TRUE(QDir(autosaveFolder).entryList({"*.xml", "*.origin", "*.lock"}, QDir::Files | QDir::Hidden).isEmpty())
        << "the autosave went once its commit ended: "
        << QDir(autosaveFolder).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
}

/// A save whose commit the disk leaves unanswered does not turn the autosave off: once it has
/// waited kStuckCommit, the autosave goes beside it with what was typed after Ctrl+S.
TEST_F(DocumentProxyTest, AnAutosaveGoesBesideASaveTheDiskDoesNotAnswer)
{
    auto proxy = newDocument();
    ASSERT_TRUE(proxy->save(folder.filePath("stuck.xml")));
    edit(*proxy, "saved into a share that hangs");
    HeldCommits held;
    proxy->setSinkFactory(held.sinks());
    proxy->startSave(QString(), nullptr, {});
    ASSERT_TRUE(QTest::qWaitFor([&held] { return held.entered(); }, 10000));
    proxy->setSinkFactory([] { return std::make_unique<SaveFileSink>(SaveFileSink::Writing::AtCommit); });
    edit(*proxy, "typed after Ctrl+S");
    EXPECT_FALSE(proxy->autosave()) << "a save the disk answers so far writes it all";
    ASSERT_TRUE(QTest::qWaitFor([&proxy] { return proxy->saveJob().stuck(); },
                                static_cast<int>(SaveJob::kStuckCommit.count()) + 5000));
    EXPECT_TRUE(pw_test::autosaveAndWait(*proxy));
    EXPECT_TRUE(readBytes(proxy->autosavePath()).contains("typed after Ctrl+S"));
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&proxy] { return !proxy->saveJob().busy(); }, 10000));
    proxy->closeCleanly();
}

/// A document closed while its save's commit is held (a share that stopped): the commit is the
/// program's, and nothing of it is read before it has ended. The save is given up without a
/// word; the title it took from the file's name goes back; the file goes in place once the disk
/// answers.
TEST_F(DocumentProxyTest, ACommitHandedOnAtTheCloseIsReadByNobodyBeforeItEnds)
{
    auto proxy = newDocument();
    proxy->getQ7Document()->setModified();
    const QString path = folder.filePath("handed-on.pwd");
    HeldCommits held;
    proxy->setSinkFactory(held.sinks());
    SaveHeard saved;
    EXPECT_EQ(proxy->startSave(path, nullptr, saved.done()), SaveJob::Taken::Started);
    ASSERT_TRUE(QTest::qWaitFor([&held] { return held.entered(); }, 10000));
    ASSERT_EQ(proxy->getQ7Document()->title, "handed-on");
    proxy->closeCleanly();
    EXPECT_TRUE(QTest::qWaitFor([&saved] { return saved.any(); }, 10000));
    EXPECT_EQ(saved.heard(), std::vector<bool>{false}) << "not known to be written";
    EXPECT_EQ(proxy->getQ7Document()->title, "Untitled");
    EXPECT_EQ(DiskTask::handedOnRunning(), 1);
    proxy.reset();
    held.release();
    EXPECT_TRUE(DiskTask::endAll(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
    EXPECT_FALSE(held.readDuringCommit()) << "the sink was read while its commit ran";
    EXPECT_TRUE(QFile::exists(path));
}

/// Save As onto a file another open document holds, by its own name or through a link to it, is
/// refused with the other document's name: two documents of one file would each save over the
/// other's work. The file stays as it was; saving onto a file nobody holds goes through.
TEST_F(DocumentProxyTest, SaveAsOntoAFileAnotherOpenDocumentHoldsIsRefused)
{
    const QString held = folder.filePath("held.xml");
    auto holder = newDocument();
    edit(*holder, "the holder's");
    ASSERT_TRUE(holder->save(held));
    const QByteArray before = readBytes(held);
    const QString link = folder.filePath("link-to-held.xml");
    ASSERT_TRUE(QFile::link(held, link));
    auto other = newDocument();
    edit(*other, "the other's");
    for (const QString& target : {held, link}) {
        SCOPED_TRACE(target.toStdString());
        std::optional<bool> written;
        EXPECT_EQ(other->startSave(target, nullptr, [&written](bool ok) { written = ok; }), SaveJob::Taken::Started);
        ASSERT_TRUE(QTest::qWaitFor([&written] { return written.has_value(); }, 10000));
        EXPECT_FALSE(*written);
        EXPECT_TRUE(other->lastSaveError().contains("held.xml")) << other->lastSaveError().toStdString();
        EXPECT_TRUE(other->lastSaveError().contains("Close that document first")) << other->lastSaveError().toStdString();
        QString error;
        EXPECT_FALSE(other->save(target, &error)) << "nor here and now";
        EXPECT_TRUE(error.contains("Close that document first")) << error.toStdString();
        EXPECT_EQ(readBytes(held), before);
        EXPECT_TRUE(other->isDocumentEdited());
    }
    // Its own file a document saves as ever, and a file nobody holds is no question.
    edit(*holder, "saved again");
    EXPECT_TRUE(holder->save(held));
    EXPECT_TRUE(other->save(folder.filePath("free.xml")));
    holder->closeCleanly();
    other->closeCleanly();
}

/// A save here and now (the headless program's) behind another program's commit of the same
/// file that holds its lock for good: it waits only so long, then fails saying why (never as a
/// full disk), the file as it was and no temporary left.
TEST_F(DocumentProxyTest, ASaveHereAndNowWaitsForAnotherProgramsLockOnlySoLong)
{
    const QString path = folder.filePath("locked.xml");
    auto proxy = newDocument();
    ASSERT_TRUE(proxy->save(path));
    const QByteArray before = readBytes(path);
    edit(*proxy, "behind a held lock");
    const int other = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    proxy->setSinkFactory([] {
        auto sink = std::make_unique<SaveFileSink>(SaveFileSink::Writing::AtCommit);
        sink->setLockPatience(300);
        return sink;
    });
    QString error;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(proxy->save(QString(), &error));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    ::close(other);
    EXPECT_TRUE(error.contains("Another program has been writing this file for 1 s")) << error.toStdString();
    expectNoFullDisk(error);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"locked.xml"});
    EXPECT_TRUE(proxy->isDocumentEdited());
    EXPECT_TRUE(proxy->save(QString())) << "once let go, it saves";
    proxy->closeCleanly();
}

/// The window's save (a job) behind another program's commit of the same file that holds its
/// lock for good: it fails once its patience is out, saying that another program has been
/// writing the file, never that the disk is full, and asks no question about a change.
TEST_F(DocumentProxyTest, AWaitOnAnotherProgramsLockIsToldAsSuchInTheWindow)
{
    const QString path = folder.filePath("locked-in-window.xml");
    auto proxy = newDocument();
    ASSERT_TRUE(proxy->save(path));
    const QByteArray before = readBytes(path);
    edit(*proxy, "behind a held lock");
    const int other = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    const std::unique_ptr<const int, void (*)(const int*)> closeAtEnd(&other, [](const int* fd) { ::close(*fd); });
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    proxy->setSinkFactory([] {
        auto sink = std::make_unique<SaveFileSink>(SaveFileSink::Writing::AtCommit);
        sink->setLockPatience(300);
        return sink;
    });
    auto asked = std::make_shared<int>(0);
    EXPECT_EQ(saveWaited(*proxy, asked), std::optional<bool>(false));
    EXPECT_EQ(*asked, 0) << "no question about another program's change";
    const QString error = proxy->lastSaveError();
    EXPECT_TRUE(error.contains("Another program has been writing this file for 1 s")) << error.toStdString();
    expectNoFullDisk(error);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_TRUE(proxy->isDocumentEdited());
    proxy->closeCleanly();
}

/// This program's own earlier save of a file is held in its rename by a disk that hangs; its
/// document is closed (the commit goes on as the program's), and the file is opened again,
/// edited and saved. The newer save never takes the earlier one for another program's change:
/// landed before the newer save or while its commit waits for the lock, the newer text is
/// written over it without a question; held past the newer commit's patience, the save fails
/// saying that an earlier save holds the file, and the older text lands later.
TEST_F(DocumentProxyTest, ThisProgramsOwnEarlierSaveIsNeverAnotherProgramsChange)
{
    enum class Lands { BeforeTheNewerSave, WhileTheNewerWaits, AfterTheNewerGaveUp };
    struct Case {
        const char* what;
        Lands lands;
        bool written;
        const char* fileHolds;
    };
    const Case cases[] = {
        {"it lands before the newer save", Lands::BeforeTheNewerSave, true, "the newer text"},
        {"it lands while the newer commit waits for its lock", Lands::WhileTheNewerWaits, true, "the newer text"},
        {"it is held past the newer commit's patience", Lands::AfterTheNewerGaveUp, false, "the older text"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QStringLiteral("own-%1.pwd").arg(index++));
        auto older = newDocument();
        edit(*older, "the first text");
        ASSERT_TRUE(older->save(path));
        edit(*older, "the older text");
        RenameHold hold(path);
        older->startSave(QString(), nullptr, {});
        ASSERT_TRUE(QTest::qWaitFor([&hold] { return hold.holding(); }, 10000));
        older->closeCleanly();
        older.reset();
        DocumentOpening refused;
        auto newer = DocumentProxy::open(path, manager, refused);
        ASSERT_TRUE(newer) << refused.recoverySuggestion;
        EXPECT_EQ(newer->getQ7Document()->title, "the first text");
        edit(*newer, "the newer text");
        if (c.lands == Lands::BeforeTheNewerSave) {
            hold.letGo();
            ASSERT_TRUE(QTest::qWaitFor([&path] { return readBytes(path).contains("the older text"); }, 10000));
        }
        if (c.lands == Lands::AfterTheNewerGaveUp)
            newer->setSinkFactory([] {
                auto sink = std::make_unique<SaveFileSink>(SaveFileSink::Writing::AtCommit);
                sink->setLockPatience(300);
                return sink;
            });
        auto asked = std::make_shared<int>(0);
        const auto whileItWaits = [&] {
            if (c.lands != Lands::WhileTheNewerWaits)
                return;
            EXPECT_TRUE(QTest::qWaitFor(
                [&newer] { return newer->saveJob().state() == SaveJob::State::Committing; }, 10000));
            hold.letGo();
        };
        EXPECT_EQ(saveWaited(*newer, asked, whileItWaits), std::optional<bool>(c.written));
        EXPECT_EQ(*asked, 0) << "never asked about another program's change";
        if (!c.written) {
            const QString error = newer->lastSaveError();
            EXPECT_TRUE(error.contains("An earlier save of this file")) << error.toStdString();
            EXPECT_FALSE(error.contains("Another program")) << error.toStdString();
            expectNoFullDisk(error);
            EXPECT_TRUE(newer->isDocumentEdited()) << "the newer text is still the document's";
            hold.letGo();
        }
        EXPECT_TRUE(DiskTask::endAll(std::chrono::steady_clock::now() + std::chrono::seconds(10)))
            << "the older commit ended";
        EXPECT_TRUE(readBytes(path).contains(c.fileHolds));
        newer->closeCleanly();
    }
}

/// What a backup by hard links, a chmod or a file indexer does to a document's file between its
/// read (or its last save) and the next save moves the change time alone: the save asks
/// nothing. A rewrite of its bytes whose times were given back is asked about.
TEST_F(DocumentProxyTest, AChangeOfTheFilesAttributesAloneAsksNothingAtTheNextSave)
{
    struct Case {
        const char* what;
        bool opened; // else the document's own last save wrote the file
        // False where the file system does not take the change (extended attributes on some).
        std::function<bool(const QString& path)> change;
        bool asked;
    };
    const auto chmodded = [](const QString& path) {
        return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    };
    const auto sameMode = [](const QString& path) {
        return QFile::setPermissions(path, QFile::permissions(path));
    };
    const auto chowned = [](const QString& path) {
        // To the owner it has: as a backup tool that keeps owners does.
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 &&
               ::chown(QFile::encodeName(path).constData(), status.st_uid, status.st_gid) == 0;
    };
    const auto hardLinked = [](const QString& path) {
        return ::link(QFile::encodeName(path).constData(), QFile::encodeName(path + ".backup").constData()) == 0;
    };
    const auto attributeSet = [](const QString& path) {
        // As a browser marks a download or a file indexer its findings.
        return ::setxattr(QFile::encodeName(path).constData(), "user.pagewick.seen", "1", 1, 0) == 0;
    };
    const auto accessed = [](const QString& path) {
        // touch -a: the access time now, the modification time left alone.
        const struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    };
    const auto rewritten = [](const QString& path) {
        struct stat before {};
        if (::stat(QFile::encodeName(path).constData(), &before) != 0)
            return false;
        QByteArray bytes = readBytes(path);
        bytes.replace("the text read", "THE TEXT READ");
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    };
    const Case cases[] = {
        {"opened, then chmod", true, chmodded, false},
        {"saved, then chmod to the same mode", false, sameMode, false},
        {"opened, then chown to its owner", true, chowned, false},
        {"saved, then a hard link", false, hardLinked, false},
        {"opened, then an extended attribute", true, attributeSet, false},
        {"saved, then touch -a", false, accessed, false},
        {"opened, its bytes rewritten with its times given back", true, rewritten, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QStringLiteral("attributes-%1.pwd").arg(index++));
        auto proxy = newDocument();
        edit(*proxy, "the text read");
        ASSERT_TRUE(proxy->save(path));
        if (c.opened) {
            proxy->closeCleanly();
            DocumentOpening refused;
            proxy = DocumentProxy::open(path, manager, refused);
            ASSERT_TRUE(proxy) << refused.recoverySuggestion;
        }
        const FileStamp before = proxy->diskStamp();
        // Past the grain of the clock that stamps the change, so that the change time moves.
        ASSERT_TRUE(QTest::qWaitFor(
            [&before] {
                struct timespec now {};
                ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
                return now.tv_sec > before.changedSeconds ||
                       (now.tv_sec == before.changedSeconds && now.tv_nsec > before.changedNanoseconds);
            },
            5000));
        if (!c.change(path)) {
            ASSERT_EQ(errno, ENOTSUP) << "the change could not be made: " << std::strerror(errno);
            std::cout << c.what << ": not taken by this file system, left out\n";
            proxy->closeCleanly();
            continue;
        }
        ASSERT_TRUE(before.differsOnlyInChangeTime(FileStamp::of(QFile::encodeName(path).toStdString())));
        edit(*proxy, "the text saved");
        auto asked = std::make_shared<int>(0);
        EXPECT_EQ(saveWaited(*proxy, asked), std::optional<bool>(!c.asked));
        EXPECT_EQ(*asked, c.asked ? 1 : 0);
        EXPECT_EQ(readBytes(path).contains("the text saved"), !c.asked);
        proxy->closeCleanly();
        QFile::remove(path + ".backup");
    }
}

/// Save As onto a file another open document holds is refused also after another program
/// replaced that file (a new inode, as a save of theirs makes): the other document's name
/// still names it, by its own name or through a link.
TEST_F(DocumentProxyTest, SaveAsOntoAFileAnotherDocumentHoldsIsRefusedAfterAnotherProgramReplacedIt)
{
    const QString held = folder.filePath("replaced.xml");
    auto holder = newDocument();
    ASSERT_TRUE(holder->save(held));
    const QString link = folder.filePath("link-to-replaced.xml");
    ASSERT_TRUE(QFile::link(held, link));
    QFile theirs(held + ".theirs");
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("another program's file");
    theirs.close();
    ASSERT_EQ(::rename(QFile::encodeName(held + ".theirs").constData(), QFile::encodeName(held).constData()), 0);
    ASSERT_FALSE(holder->diskStamp().sameFileAs(FileStamp::of(QFile::encodeName(held).toStdString())))
        << "a new inode";
    auto other = newDocument();
    edit(*other, "the other's");
    for (const QString& target : {held, link}) {
        SCOPED_TRACE(target.toStdString());
        auto written = std::make_shared<std::optional<bool>>();
        EXPECT_EQ(other->startSave(target, nullptr, [written](bool ok) { *written = ok; }), SaveJob::Taken::Started);
        ASSERT_TRUE(QTest::qWaitFor([written] { return written->has_value(); }, 10000));
        EXPECT_EQ(*written, std::optional<bool>(false));
        EXPECT_TRUE(other->lastSaveError().contains("Close that document first")) << other->lastSaveError().toStdString();
        QString error;
        EXPECT_FALSE(other->save(target, &error)) << "nor here and now";
        EXPECT_TRUE(error.contains("Close that document first")) << error.toStdString();
        EXPECT_EQ(readBytes(held), QByteArray("another program's file"));
    }
    holder->closeCleanly();
    other->closeCleanly();
}

/// The system gives the autosave no thread (a limit on threads or memory): the failure is told
/// like any autosave's, and the program goes on.
TEST_F(DocumentProxyTest, AnAutosaveWithoutAThreadIsToldAsItsFailure)
{
    auto proxy = newDocument();
    edit(*proxy, "no thread for it");
    QString failure;
    QObject::connect(proxy.get(), &DocumentProxy::autosaveFailed, [&failure](const QString& reason) { failure = reason; });
    DiskTask::setThreadRefusal([] { return true; });
    const bool autosaved = pw_test::autosaveAndWait(*proxy);
    DiskTask::setThreadRefusal(nullptr);
    EXPECT_FALSE(autosaved);
    EXPECT_TRUE(failure.contains("could not be started")) << failure.toStdString();
    EXPECT_TRUE(pw_test::autosaveAndWait(*proxy)) << "the next turn writes it";
    proxy->closeCleanly();
}

/// The program's end writes the autosave at once, on the calling thread, even in the middle of a
/// drag, and a document with nothing to autosave needs nothing.
TEST_F(DocumentProxyTest, TheProgramsEndWritesTheAutosaveAtOnce)
{
    auto proxy = newDocument();
    const auto deadline = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(3); };
    EXPECT_EQ(proxy->autosaveForProgramEnd(deadline()), EndAutosave::NothingToWrite);
    EXPECT_TRUE(proxy->autosavePath().isEmpty());
    edit(*proxy, "typed before the end");
    SaveJob::setPointerProbe([] { return true; });
    EXPECT_FALSE(pw_test::autosaveAndWait(*proxy)) << "the timer's autosave waits for the drop";
    EXPECT_EQ(proxy->autosaveForProgramEnd(deadline()), EndAutosave::Written);
    SaveJob::setPointerProbe({});
    EXPECT_TRUE(readBytes(proxy->autosavePath()).contains("typed before the end"));
    proxy->closeCleanly();
}

/// What waits for a document's save runs once at its end, and not at all when its window (its
/// guard) went meanwhile; a save to another file asked for meanwhile follows the one under way.
TEST_F(DocumentProxyTest, WhatWaitsForASaveRunsOnceAndIsDroppedWhenItsWindowWent)
{
    const QString path = folder.filePath("waited.xml");
    auto proxy = newDocument();
    ASSERT_TRUE(proxy->save(path));
    edit(*proxy, "the edit");
    HeldCommits held;
    proxy->setSinkFactory(held.sinks());
    std::map<std::string, int> ran;
    auto gone = std::make_unique<QObject>();
    QObject kept;
    const auto count = [&ran](std::string name) { return [&ran, name](bool written) { ran[name] += written ? 1 : 100; }; };
    EXPECT_EQ(proxy->startSave(QString(), &kept, count("save")), SaveJob::Taken::Started);
    ASSERT_TRUE(QTest::qWaitFor([&held] { return held.entered(); }, 10000));
    proxy->saveJob().whenDone(gone.get(), count("window gone"));
    proxy->saveJob().whenDone(&kept, count("close"));
    proxy->saveJob().whenDone(nullptr, count("quit"));
    EXPECT_EQ(proxy->startSave(QString(), &kept, count("second save")), SaveJob::Taken::Merged);
    EXPECT_EQ(proxy->startSave(folder.filePath("copy.xml"), &kept, count("save as")), SaveJob::Taken::Queued);
    gone.reset();
    EXPECT_TRUE(ran.empty());
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran.contains("save as"); }, 10000));
    QTest::qWait(20);
    const std::map<std::string, int> once{{"save", 1}, {"close", 1}, {"quit", 1}, {"second save", 1}, {"save as", 1}};
    EXPECT_EQ(ran, once);
    EXPECT_TRUE(readBytes(folder.filePath("copy.xml")).contains("the edit"));
    std::vector<bool> idle;
    proxy->saveJob().whenDone(nullptr, [&idle](bool written) { idle.push_back(written); });
    EXPECT_EQ(idle, std::vector<bool>{true}) << "with no save under way, nothing waits";
    proxy->closeCleanly();
}

/// A save asked for during a drag waits for the drop however long the button is held, the title
/// saying so; then, before it writes, it asks again about the file on disk, which another program
/// changed meanwhile.
TEST_F(DocumentProxyTest, ASaveAskedForDuringADragWaitsForTheDropAndAsksAboutTheDiskAfter)
{
    struct Case {
        const char* what;
        QString answer;
        bool written;
    };
    const Case cases[] = {{"keep mine", "Keep Mine", true}, {"cancel", "Cancel", false}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QStringLiteral("dragged-%1.xml").arg(index++));
        auto proxy = newDocument();
        ASSERT_TRUE(proxy->save(path));
        edit(*proxy, "dropped");
        QPointer<DocWindowController> window = new DocWindowController(std::move(proxy));
        const ClosedAtScopeEnd closed(window);
        QStringList windowAlerts;
        window->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&windowAlerts, QString()));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        bool buttonHeld = true;
        SaveJob::setPointerProbe([&buttonHeld] { return buttonHeld; });
        const pw_test::AtScopeEnd realButtons([] { SaveJob::setPointerProbe({}); });
        SaveHeard written;
        pw_test::DiskQuestionAnswerer question({c.answer});
        ASSERT_TRUE(window->commands().save(QString(), written.done()));
        EXPECT_EQ(window->proxy()->saveJob().state(), SaveJob::State::WaitingForDrop);
        EXPECT_TRUE(window->windowTitle().contains("Saving after the drag")) << window->windowTitle().toStdString();
        // Another program writes the file while the button is held.
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("x");
        }
        const QByteArray theirs = readBytes(path);
        QTest::qWait(300);
        EXPECT_FALSE(written.any()) << "nothing is written while the button is held";
        EXPECT_TRUE(question.asked.empty()) << "nor asked";
        buttonHeld = false;
        EXPECT_TRUE(QTest::qWaitFor([&written] { return written.any(); }, 10000));
        ASSERT_EQ(question.asked.size(), 1u) << "the disk question is asked after the wait";
        EXPECT_EQ(question.asked[0].title, "The File Was Changed by Another Program");
        EXPECT_EQ(written.heard(), std::vector<bool>{c.written});
        if (c.written) {
            EXPECT_TRUE(readBytes(path).contains("dropped"));
        } else {
            EXPECT_EQ(readBytes(path), theirs) << "the other program's file is untouched";
        }
        EXPECT_EQ(window->proxy()->isDocumentEdited(), !c.written);
        EXPECT_FALSE(window->windowTitle().contains("Saving"));
        EXPECT_TRUE(windowAlerts.isEmpty()) << windowAlerts.join("; ").toStdString();
        window->setSaveReviewer([](const QString&) { return SaveReview::Answer::DontSave; });
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

/// Spelling's Ignore, Ignore Selected Word (Learn) and Unignore change the document outside its
/// history, as the document's info does through its own setting: each keeps the document marked
/// and reaches the next autosave; made while a save's commit is held, each keeps the mark after
/// the save and is in the next autosave, not in the file.
TEST_F(DocumentProxyTest, ChangesOutsideTheHistoryKeepTheMarkAndReachTheNextAutosave)
{
    const QString path = folder.filePath("book.pwd");
    {
        std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(1);
        SaveFileSink sink;
        uint64_t size = 0;
        ASSERT_EQ(writeDocumentFile(*book, sink, path.toStdString(), size), kFileWritten);
    }
    DocumentOpening refused;
    auto proxy = DocumentProxy::open(path, manager, refused);
    ASSERT_TRUE(proxy) << refused.recoverySuggestion;
    HeldCommits held;
    held.release();
    proxy->setSinkFactory(held.sinks());
    QPointer<DocWindowController> window = new DocWindowController(std::move(proxy));
    const ClosedAtScopeEnd closed(window);
    DocumentProxy& document = *window->proxy();
    QStringList alerts;
    window->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&alerts, QString()));
    window->resize(700, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    DocPresentationContext& context = *window->getDocPresentationContext();
    pw_test::KnowingSpellChecker checker;
    pw_test::SilentSpellingPanel panel;
    SpellController spelling(checker, panel);
    // The book's first word, selected as a double click selects it.
    Flow& flow = pw_book::bookFlow(window->document());
    const std::string text = pw_book::generateText(1);
    const std::size_t wordEnd = text.find(' ');
    const auto selectFirstWord = [&] {
        FlowCursor from(&flow);
        from.setIterator(flow.iteratorAt(0));
        FlowCursor to(&flow);
        to.setIterator(flow.iteratorAt(wordEnd));
        context.selection().setTextRangeSelection(from, to, true, SelectionManager_IF::kCharacterMode);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    int round = 0;
    const Case cases[] = {
        {"the spelling panel's Ignore", [&] { spelling.ignoreSpelling(&context, "qwzxv" + std::to_string(round)); }},
        {"Ignore Selected Word", [&] {
             selectFirstWord();
             spelling.ignoreSelectedWord(&context);
         }},
        {"Unignore", [&] {
             selectFirstWord();
             EXPECT_TRUE(spelling.removeSelectedIgnoredWord(&context));
         }},
        {"the document's info", [&] {
             window->document().executeCommand(
                 std::make_unique<DocCMD_SetDocumentAuthor>("author " + std::to_string(round)));
         }},
    };
    for (const bool duringCommit : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (duringCommit ? ", during a held commit" : ""));
            ++round;
            // Saved first: the document is clean and its file and autosave agree.
            if (document.isDocumentEdited()) {
                ASSERT_TRUE(saveAndWait(*window));
            }
            ASSERT_FALSE(document.isDocumentEdited());
            if (!duringCommit) {
                c.change();
                EXPECT_TRUE(document.isDocumentEdited()) << "the change marks the document";
                ASSERT_TRUE(pw_test::autosaveAndWait(document)) << "the change reaches the next autosave";
                EXPECT_NE(readBytes(document.autosavePath()), readBytes(path));
                EXPECT_FALSE(pw_test::autosaveAndWait(document)) << "and only once";
                continue;
            }
            // Something to write, then the change while the file is committed.
            edit(document, "round " + std::to_string(round));
            held.holdNext();
            SaveHeard written;
            ASSERT_TRUE(window->commands().save(QString(), written.done()));
            ASSERT_TRUE(QTest::qWaitFor([&held] { return held.entered(); }, 10000));
            c.change();
            const QByteArray before = readBytes(path);
            held.release();
            ASSERT_TRUE(QTest::qWaitFor([&written] { return written.any(); }, 10000));
            EXPECT_EQ(written.heard(), std::vector<bool>{true});
            EXPECT_NE(readBytes(path), before) << "the save wrote";
            EXPECT_TRUE(document.isDocumentEdited()) << "the change made during the commit keeps the mark";
            EXPECT_TRUE(window->isWindowModified());
            ASSERT_TRUE(pw_test::autosaveAndWait(document)) << "and reaches the next autosave";
            EXPECT_NE(readBytes(document.autosavePath()), readBytes(path)) << "the file lacks it";
        }
    }
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
    window->setSaveReviewer([](const QString&) { return SaveReview::Answer::DontSave; });
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// The close button, Ctrl+W and the window manager's close, asked for again while the document's
/// question is open, bring that one question forward and ask nothing more; its one answer decides.
TEST_F(DocumentProxyTest, ASecondCloseWhileTheQuestionIsOpenAsksNothingMore)
{
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Save" : "Don't Save");
        const QString path = folder.filePath(QStringLiteral("asked-%1.xml").arg(save));
        auto proxy = newDocument();
        ASSERT_TRUE(proxy->save(path));
        edit(*proxy, "the edit");
        QPointer<DocWindowController> window = new DocWindowController(std::move(proxy));
        const ClosedAtScopeEnd closed(window);
        QStringList alerts;
        window->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&alerts, QString()));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_FALSE(window->close()) << "the question is open; the window waits for its answer";
        pw_test::Heard<DocumentClose::Outcome> closedByCtrlW;
        window->closeDocument(closedByCtrlW.done());
        EXPECT_FALSE(window->close());
        const auto questions = [] {
            QList<QMessageBox*> open;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top);
                    box && box->isVisible() && box->objectName() == "saveReview")
                    open.append(box);
            return open;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return !questions().isEmpty(); }, 5000));
        ASSERT_EQ(questions().size(), 1) << "one question for the document";
        EXPECT_FALSE(closedByCtrlW.any());
        QMessageBox* question = questions().front();
        question->button(save ? QMessageBox::Save : QMessageBox::Discard)->click();
        EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull() || !window->isVisible(); }, 10000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(closedByCtrlW.heard(), std::vector<DocumentClose::Outcome>{DocumentClose::Outcome::Closed})
            << "Ctrl+W heard the one answer, once";
        EXPECT_TRUE(questions().isEmpty()) << "nothing more was asked";
        EXPECT_EQ(readBytes(path).contains("the edit"), save);
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
    }
}

/// Quit with two edited documents while the save of one is held in its commit (with a change
/// made meanwhile), Quit and Close All pressed again, the window manager's close and Ctrl+W in the
/// other: each document is asked once, the program ends once both are answered, and each file
/// holds what its answer said.
TEST_F(DocumentProxyTest, QuitWhileASaveIsHeldAsksOncePerDocument)
{
    test::MemoryDefaultsStore store;
    UserDefaultsEnvironment environment;
    environment.shortVersion = "3.0.1";
    registerUserDefaults(store, environment);
    PWUserDefaultsManager defaults(store, environment.shortVersion);
    AppController app(manager, defaults, store, nullptr);
    const QString pathA = folder.filePath("A.xml");
    const QString pathB = folder.filePath("B.xml");
    HeldCommits held;
    auto a = newDocument();
    ASSERT_TRUE(a->save(pathA));
    edit(*a, "A's first edit");
    a->setSinkFactory(held.sinks());
    auto b = newDocument();
    ASSERT_TRUE(b->save(pathB));
    edit(*b, "B's edit");
    QPointer<DocWindowController> windowA = app.showDocument(std::move(a));
    QPointer<DocWindowController> windowB = app.showDocument(std::move(b));
    ClosedAtScopeEnd closed;
    closed.add(windowA);
    closed.add(windowB);
    ASSERT_TRUE(windowA && windowB);
    std::map<QString, int> asked;
    windowA->setSaveReviewer([&asked](const QString& name) {
        ++asked[name];
        return SaveReview::Answer::Save;
    });
    QStringList alerts;
    windowA->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&alerts, QString()));
    // B is asked with the real question, which stays open until it is answered.
    ASSERT_TRUE(windowA->commands().save());
    ASSERT_TRUE(QTest::qWaitFor([&held] { return held.entered(); }, 10000));
    edit(*windowA->proxy(), "A's edit during the commit");

    EXPECT_FALSE(app.quit()) << "the quit goes on later";
    EXPECT_FALSE(app.quit());
    EXPECT_FALSE(app.closeAllDocuments());
    windowB->close();
    windowB->closeDocument();
    windowA->close();
    const auto questions = [] {
        int open = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible() && box->objectName() == "saveReview")
                ++open;
        return open;
    };
    QTest::qWait(50);
    EXPECT_LE(questions(), 1);
    held.release();
    // A's question (answered Save at once) and its save, then B's, in whichever order the quit
    // visits them: B's question is answered once it shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return questions() == 1 || windowB.isNull(); }, 10000));
    EXPECT_EQ(questions(), 1) << "one question for B, however often it was asked to close";
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible() && box->objectName() == "saveReview")
            for (QAbstractButton* button : box->buttons())
                if (box->standardButton(button) == QMessageBox::Discard)
                    button->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return (windowA.isNull() || !windowA->isVisible()) &&
                                             (windowB.isNull() || !windowB->isVisible()); }, 10000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(asked, (std::map<QString, int>{{"A.xml", 1}})) << "A was asked once";
    EXPECT_EQ(questions(), 0);
    EXPECT_TRUE(readBytes(pathA).contains("A's edit during the commit")) << "A saved as answered";
    EXPECT_FALSE(readBytes(pathB).contains("B's edit")) << "B not saved, as answered";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
}

TEST_F(DocumentProxyTest, ACommitThatFailsOffTheWindowThreadIsToldAndLeavesTheOldFile)
{
    const QString path = folder.filePath("kept.xml");
    auto proxy = newDocument();
    ASSERT_TRUE(proxy->save(path));
    const QByteArray before = readBytes(path);
    edit(*proxy, "never written");
    HeldCommits held(HeldCommitSink::Ends::Failed);
    held.release();
    proxy->setSinkFactory(held.sinks());
    QPointer<DocWindowController> window = new DocWindowController(std::move(proxy));
    const ClosedAtScopeEnd closed(window);
    QStringList alerts;
    window->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&alerts, QString()));
    window->show();

    EXPECT_FALSE(saveAndWait(*window));
    EXPECT_NE(held.gate().thread(), std::this_thread::get_id());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith("Unable to Save")) << alerts[0].toStdString();
    EXPECT_TRUE(alerts[0].contains(QString::fromLocal8Bit(std::strerror(EIO)))) << alerts[0].toStdString();
    EXPECT_EQ(window->proxy()->fileWriteStatus(), kFileWriteFailed);
    EXPECT_TRUE(window->proxy()->isDocumentEdited());
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.xml"})
        << "no temporary file is left";

    window->setSaveReviewer([](const QString&) { return SaveReview::Answer::DontSave; });
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

/// A real save file that counts the times it was opened: when the document was written.
class CountingSink : public SaveFileSink {
public:
    explicit CountingSink(int& opened) : m_opened(opened) {}
    bool open(const std::string& path) override
    {
        ++m_opened;
        return SaveFileSink::open(path);
    }

private:
    int& m_opened;
};

} // namespace

/// Two programs save one file at once (here two document objects read from it, each in its
/// window), the first one's commit slow or not: one file holds one of the texts, the other one
/// is asked about the file, and no window says saved for what is not in the file.
TEST_F(DocumentProxyTest, OfTwoSavesOfOneFileAtOnceOneIsWrittenAndTheOtherAsked)
{
    for (const bool slowCommit : {true, false}) {
        SCOPED_TRACE(slowCommit ? "the first commit slow" : "both commits as fast as the disk");
        const QString path = folder.filePath(QStringLiteral("shared-%1.pwd").arg(slowCommit));
        ASSERT_TRUE(newDocument()->save(path));
        QList<QPointer<DocWindowController>> windows;
        QStringList windowAlerts;
        HeldCommits held;
        ClosedAtScopeEnd closed;
        for (const char* text : {"ONE", "TWO"}) {
            DocumentOpening refused;
            auto proxy = DocumentProxy::open(path, manager, refused);
            ASSERT_TRUE(proxy) << refused.recoverySuggestion;
            edit(*proxy, text);
            if (slowCommit && windows.isEmpty())
                proxy->setSinkFactory(held.sinks());
            windows.append(closed.add(new DocWindowController(std::move(proxy))));
            windows.back()->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&windowAlerts, QString()));
            windows.back()->show();
        }
        pw_test::DiskQuestionAnswerer question({QStringLiteral("Cancel")});
        const SaveHeard written[2];
        ASSERT_TRUE(windows[0]->commands().save(QString(), written[0].done()));
        if (slowCommit) {
            ASSERT_TRUE(QTest::qWaitFor([&held] { return held.entered(); }, 10000));
        }
        QTest::qWait(50);
        ASSERT_TRUE(windows[1]->commands().save(QString(), written[1].done()));
        if (slowCommit) {
            ASSERT_TRUE(QTest::qWaitFor([&written] { return written[1].any(); }, 10000));
            held.release();
        }
        ASSERT_TRUE(QTest::qWaitFor([&written] { return written[0].any() && written[1].any(); }, 10000));
        const QByteArray file = readBytes(path);
        const bool holdsOne = file.contains("ONE");
        EXPECT_NE(holdsOne, file.contains("TWO")) << "the file holds one of the texts";
        ASSERT_EQ(question.asked.size(), 1u) << "the other one is asked";
        EXPECT_EQ(question.asked[0].title, "The File Was Changed by Another Program");
        for (int i = 0; i < 2; ++i) {
            const bool inFile = (i == 0) == holdsOne;
            EXPECT_EQ(written[i].heard(), std::vector<bool>{inFile}) << "window " << i;
            EXPECT_EQ(windows[i]->proxy()->isDocumentEdited(), !inFile) << "window " << i;
            EXPECT_EQ(windows[i]->isWindowModified(), !inFile) << "window " << i;
        }
        if (slowCommit) {
            EXPECT_TRUE(file.contains("TWO")) << "the slow commit found the other's file and replaced nothing";
        }
        EXPECT_TRUE(windowAlerts.isEmpty()) << windowAlerts.join("; ").toStdString();
        for (const QPointer<DocWindowController>& window : windows) {
            window->setSaveReviewer([](const QString&) { return SaveReview::Answer::DontSave; });
            window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

/// Whatever waits on the document's job says so in the title at once: a Save behind an autosave
/// being committed, a close behind it, and a Save as soon as it is asked for, before the
/// document is written at the loop's next turn.
TEST_F(DocumentProxyTest, EveryWaitOnTheJobIsShownInTheTitleAtOnce)
{
    const QString path = folder.filePath("shown.pwd");
    auto proxy = newDocument();
    ASSERT_TRUE(proxy->save(path));
    edit(*proxy, "typed");
    int opened = 0;
    proxy->setSinkFactory([&opened] { return std::make_unique<CountingSink>(opened); });
    QPointer<DocWindowController> window = new DocWindowController(std::move(proxy));
    const ClosedAtScopeEnd closed(window);
    DocumentProxy& document = *window->proxy();
    QStringList alerts;
    window->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&alerts, QString()));
    window->show();
    const auto title = [&window] { return window->windowTitle().toStdString(); };

    SaveHeard saved;
    ASSERT_TRUE(window->commands().save(QString(), saved.done()));
    EXPECT_NE(title().find("Saving"), std::string::npos) << title();
    EXPECT_EQ(opened, 0) << "the title says so before the document is written";
    ASSERT_TRUE(QTest::qWaitFor([&saved] { return saved.any(); }, 10000));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(title().find("Saving"), std::string::npos) << title();

    // An autosave held in its commit, as on a home folder that lags.
    edit(document, "typed again");
    HeldCommits held;
    document.setSinkFactory(held.sinks());
    ASSERT_TRUE(document.autosave());
    ASSERT_TRUE(QTest::qWaitFor([&held] { return held.entered(); }, 10000));
    EXPECT_EQ(title().find("Saving"), std::string::npos) << "an autosave alone is not shown: " << title();
    saved.clear();
    ASSERT_TRUE(window->commands().save(QString(), saved.done()));
    EXPECT_NE(title().find("Saving\u2026"), std::string::npos) << "a Save behind the autosave: " << title();
    window->setSaveReviewer([](const QString&) { return SaveReview::Answer::Save; });
    EXPECT_FALSE(window->close());
    EXPECT_NE(title().find("Closing after the save\u2026"), std::string::npos) << title();
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.isNull() || !window->isVisible(); }, 10000));
    EXPECT_EQ(saved.heard(), std::vector<bool>{true});
    EXPECT_TRUE(readBytes(path).contains("typed again"));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// "Unable to Save" names the document's size, whatever was written before the failure: a disk
/// full after a few bytes, or a folder that is not there (nothing written).
TEST_F(DocumentProxyTest, UnableToSaveStatesTheDocumentsSizeNotWhatWasWritten)
{
    struct Case {
        const char* what;
        QString path;
        bool fullDisk;
    };
    const Case cases[] = {
        {"a full disk", folder.filePath("full.pwd"), true},
        {"a folder that is not there", folder.filePath("missing/doc.pwd"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto proxy = newDocument(4);
        edit(*proxy, "a document of some size");
        const QString size = fileSizeString(documentFileSize(*proxy->getQ7Document()));
        if (c.fullDisk)
            proxy->setSinkFactory([] { return std::make_unique<FullDiskSink>(100); });
        QString error;
        EXPECT_FALSE(proxy->save(c.path, &error));
        EXPECT_TRUE(error.contains("Document file size: " + size)) << error.toStdString();
        EXPECT_FALSE(error.contains("Document file size: " + fileSizeString(100))) << error.toStdString();
        EXPECT_FALSE(error.contains("Document file size: " + fileSizeString(0))) << error.toStdString();
    }
}

/// A close that comes due while a dialog of the window is open (shown with open(), or run in a
/// loop of its own) takes effect once the dialog is answered: its own action first, then the
/// close, never under it.
TEST_F(DocumentProxyTest, ACloseThatComesDueUnderADialogOfTheWindowWaitsForItsAnswer)
{
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "the dialog in a loop of its own" : "the dialog shown with open()");
        // The test's turns of the loop are the program's own; a dialog's exec() is nested.
        TopLevelLoop::setOwnLoopLevel(0);
        const pw_test::AtScopeEnd ownLoopAgain([] { TopLevelLoop::setOwnLoopLevel(1); });
        const QString path = folder.filePath(QStringLiteral("under-%1.pwd").arg(nested));
        auto proxy = newDocument();
        ASSERT_TRUE(proxy->save(path));
        edit(*proxy, "saved as the window closes");
        HeldCommits held;
        proxy->setSinkFactory(held.sinks());
        QPointer<DocWindowController> window = new DocWindowController(std::move(proxy));
        const ClosedAtScopeEnd closed(window);
        QStringList alerts;
        window->commands().setDialogs(std::make_unique<ScriptedWindowDialogs>(&alerts, QString()));
        window->setSaveReviewer([](const QString&) { return SaveReview::Answer::Save; });
        window->show();
        ASSERT_TRUE(window->commands().save());
        ASSERT_TRUE(QTest::qWaitFor([&held] { return held.entered(); }, 10000));
        EXPECT_FALSE(window->close()) << "the close waits for the save";

        bool windowThereAfterTheSave = false;
        auto* dialog = new QDialog(window);
        QPointer<QDialog> guard = dialog;
        const auto answerOnceSaved = [&] {
            held.release();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->proxy()->saveJob().busy(); }, 10000));
            QTest::qWait(100);
            windowThereAfterTheSave = !window.isNull() && window->isVisible() && !guard.isNull();
            if (!guard.isNull())
                guard->accept();
        };
        if (nested) {
            QTimer::singleShot(0, answerOnceSaved);
            dialog->exec();
        } else {
            dialog->open();
            answerOnceSaved();
        }
        EXPECT_TRUE(windowThereAfterTheSave) << "nothing closed under the dialog";
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); }, 10000))
            << "the window closes once the dialog is answered";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(readBytes(path).contains("saved as the window closes"));
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
    }
}

/// The program ends while a save is held in its commit for good, as on a network disk that
/// stopped answering: the end returns by its deadline with the autosave written beside it, and
/// the program ends with status 0, whether the commit never ends or ends after the document went.
TEST_F(DocumentProxyTest, TheProgramsEndLeavesAStuckCommitAndWritesTheAutosave)
{
    for (const char* mode : {"forever", "after"}) {
        SCOPED_TRACE(mode);
        QTemporaryDir here;
        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(PW_END_PROBE, {here.path(), mode});
        ASSERT_TRUE(probe.waitForFinished(120000)) << "the program never ended";
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), 0);
        const QStringList said = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed().split(' ');
        ASSERT_EQ(said.size(), 3) << said.join(' ').toStdString();
        EXPECT_EQ(said[0], "end");
        EXPECT_EQ(said[1], "Written");
        EXPECT_TRUE(readBytes(said[2]).contains("typed during the held save")) << "the autosave holds the last text";
        EXPECT_EQ(readBytes(here.filePath("Doc.pwd")).contains("the held save"), std::string(mode) == "after")
            << "a commit let go after the document went still puts its file in place";
    }
}

/// A title given while a save's commit is held, which then fails, stays: the failure takes back
/// only what the save itself did (a new document's title taken from its file's name).
TEST_F(DocumentProxyTest, ATitleGivenWhileAFailingCommitIsHeldStays)
{
    for (const bool hasFile : {true, false}) {
        SCOPED_TRACE(hasFile ? "a document with a file" : "a new document");
        auto proxy = newDocument();
        const QString path = folder.filePath(QStringLiteral("titled-%1.pwd").arg(hasFile));
        if (hasFile) {
            ASSERT_TRUE(proxy->save(path));
        }
        if (hasFile)
            edit(*proxy, "before the save");
        else
            proxy->getQ7Document()->setModified();
        HeldCommits held(HeldCommitSink::Ends::Failed);
        proxy->setSinkFactory(held.sinks());
        std::optional<bool> written;
        EXPECT_EQ(proxy->startSave(path, nullptr, [&written](bool ok) { written = ok; }), SaveJob::Taken::Started);
        ASSERT_TRUE(QTest::qWaitFor([&held] { return held.entered(); }, 10000));
        if (!hasFile) {
            EXPECT_EQ(proxy->getQ7Document()->title, "titled-0") << "titled after its file while it is written";
        }
        edit(*proxy, "given during the commit");
        held.release();
        ASSERT_TRUE(QTest::qWaitFor([&written] { return written.has_value(); }, 10000));
        EXPECT_EQ(written, std::optional<bool>(false));
        EXPECT_EQ(proxy->getQ7Document()->title, "given during the commit");
        proxy->closeCleanly();
    }
}

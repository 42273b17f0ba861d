#include "ui/documents/DocumentAutosave.h"
#include "ui/documents/DocumentProxy.h"
#include "ui/shell/DocumentController.h"

#include "application/q7_application_manager.h"
#include "application/q7_autosave_origin.h"
#include "core_engine/commands/q7_document_setting_commands.h"
#include "core_engine/document/q7_document.h"
#include "support/fake_interaction.h"
#include "support/scoped_variable.h"
#include "ui/autosave_wait.h"
#include "ui/engine_with_timers.h"
#include "ui/file_bytes.h"
#include "ui/documents/one_page_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace Q7_NS;
using pw_test::readBytes;
using pw_test::writeBytes;

/// Holds the next commit of a sink made with it until opened, as an autosave folder that stops
/// answering holds it; shared by the test and every sink, so that a commit handed on outlives
/// neither.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool entered = false;
    bool open = false;

    void pass()
    {
        std::unique_lock lock(mutex);
        if (!std::exchange(armed, false))
            return;
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void arm()
    {
        const std::lock_guard lock(mutex);
        armed = true;
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    bool wasEntered()
    {
        const std::lock_guard lock(mutex);
        return entered;
    }
};

class GatedSink : public SaveFileSink {
public:
    explicit GatedSink(std::shared_ptr<Gate> gate) : SaveFileSink(Writing::AtCommit), m_gate(std::move(gate)) {}
    bool commit() override
    {
        m_gate->pass();
        return SaveFileSink::commit();
    }

private:
    std::shared_ptr<Gate> m_gate;
};

/// The process id of a process that has ended: what a program killed leaves in its lock.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

/// A lock as a killed program leaves it: its file names a process that is no more.
void writeDeadLock(const QString& autosavePath)
{
    ASSERT_TRUE(writeBytes(autosavePath + ".lock", QByteArray::number(static_cast<qlonglong>(endedProcess())) + "\n" +
                                           QCoreApplication::applicationName().toUtf8() + "\n" +
                                           QSysInfo::machineHostName().toUtf8() + "\n"));
}

struct DocumentAutosaveTest : ::testing::Test {
    QTemporaryDir data;
    QTemporaryDir runtime;
    QTemporaryDir folder;
    // The autosave folder follows the data folder; the removals' notes the runtime folder.
    pw_test::ScopedVariable dataHome{"XDG_DATA_HOME", data.path().toStdString()};
    pw_test::ScopedVariable runtimeHome{"XDG_RUNTIME_DIR", runtime.path().toStdString()};
    ApplicationManagerImpl manager;
    pw_test::ScriptedModalAlert alerts;

    static void SetUpTestSuite() { pw_test::startEngineWithProgramTimers(); }

    ~DocumentAutosaveTest() override
    {
        // Before the variables the workers read are given back.
        pw_test::documentsDiskSettled();
    }

    std::unique_ptr<DocumentProxy> newDocument() { return pw_test::onePageDocument(manager); }

    static void edit(DocumentProxy& proxy, const std::string& title)
    {
        proxy.getQ7Document()->executeCommand(std::make_unique<DocCMD_SetDocumentTitle>(title));
    }

    /// A document saved to `file`, edited and autosaved, left as a killed program leaves it:
    /// the autosave's path.
    QString autosaveLeftBehind(const QString& file)
    {
        auto proxy = newDocument();
        EXPECT_TRUE(proxy->save(file));
        edit(*proxy, "autosaved edit");
        EXPECT_TRUE(pw_test::autosaveAndWait(*proxy));
        const QString autosave = proxy->autosavePath();
        proxy.reset();
        pw_test::documentsDiskSettled();
        return autosave;
    }
};

/// What the start does with an autosave left behind, by what became of its document's file.
TEST_F(DocumentAutosaveTest, TheStartNeverOffersAnAutosaveAsTheDocumentOverAFileSavedAfterIt)
{
    enum class Then { Untouched, AttributesChanged, Rewritten, RewrittenTimesGivenBack, Removed };
    enum class Comes { AsDocument, AsCopy, Not };
    struct Case {
        const char* name;
        Then file;
        /// The companion as an earlier version wrote it: the path alone.
        bool olderCompanion;
        /// A removal noted and never done: "" none, "declined", "saved", "saved, landed later"
        /// (the autosave's held commit landed after the save).
        std::string note;
        std::deque<int> answers;
        /// The first question asked; empty for none.
        std::string asked;
        Comes comes;
        bool autosaveLeft;
        /// For a document taken back: whether its first save asks about its file.
        bool saveAsks;
    };
    const std::string found = "Found Autosaved Document";
    const std::string older = "Document Saved After Its Autosave";
    const Case cases[] = {
        {"file unchanged", Then::Untouched, false, "", {0, 0}, found, Comes::AsDocument, true, false},
        {"file's attributes changed since", Then::AttributesChanged, false, "", {0, 0}, found, Comes::AsDocument,
         true, false},
        {"file saved after: open a copy", Then::Rewritten, false, "", {0}, older, Comes::AsCopy, true, false},
        {"file saved after: remove", Then::Rewritten, false, "", {1}, older, Comes::Not, false, false},
        {"file saved after: keep", Then::Rewritten, false, "", {2}, older, Comes::Not, true, false},
        {"file changed before the autosave", Then::RewrittenTimesGivenBack, false, "", {0, 0}, found,
         Comes::AsDocument, true, true},
        {"file gone", Then::Removed, false, "", {0, 0}, found, Comes::AsDocument, true, true},
        {"older companion, file unchanged", Then::Untouched, true, "", {0, 0}, found, Comes::AsDocument, true, false},
        {"older companion, file saved after", Then::Rewritten, true, "", {2}, older, Comes::Not, true, false},
        {"closed without saving, removal left", Then::Untouched, false, "declined", {}, "", Comes::Not, false, false},
        {"saved, removal left", Then::Rewritten, false, "saved", {}, "", Comes::Not, false, false},
        {"saved, the autosave landed later, removal left", Then::Rewritten, false, "saved, landed later", {}, "",
         Comes::Not, false, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.filePath(QStringLiteral("case-%1.pwd").arg(index++));
        const QString autosave = autosaveLeftBehind(file);
        ASSERT_TRUE(QFile::exists(autosave));
        const std::filesystem::path autosaveFile = autosave.toStdString();
        switch (c.file) {
        case Then::Untouched:
            break;
        case Then::AttributesChanged: {
            // Until the change time has moved, which a coarse clock may take a moment to show.
            const FileStamp before = FileStamp::of(file.toStdString());
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    QFile::setPermissions(file, QFile::permissions(file));
                    return FileStamp::of(file.toStdString()) != before;
                },
                5000));
            break;
        }
        case Then::Rewritten:
            ASSERT_TRUE(writeBytes(file, "another program's version"));
            break;
        case Then::RewrittenTimesGivenBack:
            ASSERT_TRUE(writeBytes(file, "another program's version"));
            std::filesystem::last_write_time(file.toStdString(), std::filesystem::last_write_time(autosaveFile) -
                                                                     std::chrono::minutes(1));
            break;
        case Then::Removed:
            ASSERT_TRUE(QFile::remove(file));
            break;
        }
        if (c.olderCompanion) {
            ASSERT_TRUE(writeBytes(DocumentAutosave::companionOf(autosave), QFileInfo(file).absoluteFilePath().toUtf8()));
        }
        if (!c.note.empty()) {
            AutosaveRemovalNote note{autosave.toStdString(), "", std::nullopt};
            if (c.note != "declined")
                note.savedTo = QFileInfo(file).absoluteFilePath().toStdString();
            if (c.note == "saved, landed later") {
                note.saved = FileStamp::of(file.toStdString());
                std::filesystem::last_write_time(autosaveFile, std::filesystem::last_write_time(file.toStdString()) +
                                                                   std::chrono::minutes(1));
            }
            ASSERT_TRUE(QDir().mkpath(DocumentAutosave::removalNotesFolder()));
            ASSERT_TRUE(writeBytes(DocumentAutosave::removalNotesFolder() + "/" + QFileInfo(autosave).fileName(),
                                   QByteArray::fromStdString(note.toBytes())));
        }
        const QByteArray fileBefore = readBytes(file);

        alerts.asked.clear();
        alerts.answers = c.answers;
        auto recovered = DocumentController::recoverAutosaves(manager);

        EXPECT_EQ(alerts.asked.empty() ? std::string() : alerts.asked.front().title, c.asked);
        EXPECT_EQ(readBytes(file), fileBefore) << "the start never touches the file";
        EXPECT_EQ(QFile::exists(autosave), c.autosaveLeft);
        EXPECT_TRUE(DocumentAutosave::leftRemovals().empty()) << "a note is used once";
        ASSERT_EQ(recovered.size(), c.comes == Comes::Not ? 0u : 1u);
        if (c.comes == Comes::AsDocument) {
            EXPECT_EQ(recovered[0]->fileName(), QFileInfo(file).absoluteFilePath());
            EXPECT_EQ(recovered[0]->getQ7Document()->title, "autosaved edit");
            EXPECT_EQ(recovered[0]->fileChangedOnDisk() || recovered[0]->fileGoneFromDisk(), c.saveAsks);
        }
        if (c.comes == Comes::AsCopy) {
            EXPECT_TRUE(recovered[0]->fileName().isEmpty()) << "a copy is saved nowhere without a question";
            EXPECT_EQ(recovered[0]->displayName().toStdString(), QFileInfo(file).completeBaseName().toStdString() +
                                                                     " (older autosave)");
            EXPECT_EQ(recovered[0]->getQ7Document()->title, "autosaved edit");
        }
        for (auto& document : recovered)
            document->closeCleanly();
        recovered.clear();
        pw_test::documentsDiskSettled();
        // What a row kept goes before the next, whose start would find it too.
        DocumentAutosave::discard(autosave);
        QFile::remove(autosave + ".lock");
        ASSERT_TRUE(DocumentController::findAutosaves(DocumentProxy::autosaveFolder()).empty());
    }
}

/// The note of a removal that waits behind a commit the disk does not answer: kept where the
/// disk answers, naming the file saved to (none when the changes were given up), and gone with
/// the removal.
TEST_F(DocumentAutosaveTest, ARemovalWaitingOnTheDiskIsNotedUntilItIsDone)
{
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "closed without saving");
        const QString file = folder.filePath(saved ? "saved.pwd" : "declined.pwd");
        auto gate = std::make_shared<Gate>();
        auto proxy = newDocument();
        // On every way out the commit is let go and what runs on the disk ends.
        struct Release {
            std::shared_ptr<Gate> gate;
            ~Release()
            {
                gate->release();
                pw_test::documentsDiskSettled();
            }
        } release{gate};
        proxy->setSinkFactory([gate] { return std::make_unique<GatedSink>(gate); });
        ASSERT_TRUE(proxy->save(file));
        edit(*proxy, "first");
        ASSERT_TRUE(pw_test::autosaveAndWait(*proxy));
        const QString autosave = proxy->autosavePath();
        edit(*proxy, "second");
        gate->arm();
        ASSERT_TRUE(proxy->autosave());
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->wasEntered(); }, 10000));

        if (saved)
            ASSERT_TRUE(proxy->save(QString()));
        else
            proxy->closeCleanly();
        const QString note = DocumentAutosave::removalNotesFolder() + "/" + QFileInfo(autosave).fileName();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(note); }, 10000)) << "the removal is noted";
        const std::vector<AutosaveRemovalNote> notes = DocumentAutosave::leftRemovals();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].autosavePath, autosave.toStdString());
        EXPECT_EQ(notes[0].savedTo, saved ? QFileInfo(file).absoluteFilePath().toStdString() : std::string());
        EXPECT_EQ(notes[0].saved.has_value(), saved);
        if (saved) {
            EXPECT_TRUE(notes[0].saved->sameFileAs(FileStamp::of(file.toStdString())));
        }
        EXPECT_TRUE(QFile::exists(autosave)) << "the removal waits for the commit";

        gate->release();
        pw_test::autosaveDiskSettled(*proxy);
        EXPECT_FALSE(QFile::exists(autosave));
        EXPECT_FALSE(QFile::exists(note)) << "the note goes with the removal";
        proxy.reset();
    }
}

TEST_F(DocumentAutosaveTest, TheStartSweepsWhatAnAutosaveThatIsGoneLeftAndNothingElse)
{
    const QString autosaves = DocumentProxy::autosaveFolder();
    ASSERT_TRUE(QDir().mkpath(autosaves));
    const QString gone = autosaves + "/Gone-0b7e1c52-8f0e-4a53-9d0c-1a2b3c4d5e6f.xml";
    const QString goneName = QFileInfo(gone).fileName();
    const QStringList swept = {gone + ".lock", gone + ".origin", autosaves + "/." + goneName + ".tmp-0123abcd",
                               autosaves + "/." + goneName + ".origin.tmp-89abcdef"};
    writeDeadLock(gone);
    for (const QString& path : swept.mid(1))
        ASSERT_TRUE(writeBytes(path, "left by a kill"));
    // A companion without a lock: its owner went before it locked anything.
    const QString unlocked = autosaves + "/Unlocked-1b7e1c52-8f0e-4a53-9d0c-1a2b3c4d5e6f.xml";
    ASSERT_TRUE(writeBytes(unlocked + ".origin", "/somewhere/unlocked.pwd"));

    // Kept: an autosave there (to be offered), one whose owner runs, a temporary a writer holds,
    // and names that are no autosave's.
    const QString present = autosaves + "/Present-2b7e1c52-8f0e-4a53-9d0c-1a2b3c4d5e6f.xml";
    ASSERT_TRUE(writeBytes(present, "<autosave/>"));
    ASSERT_TRUE(writeBytes(present + ".origin", "/somewhere/present.pwd"));
    writeDeadLock(present);
    const QString owned = autosaves + "/Owned-3b7e1c52-8f0e-4a53-9d0c-1a2b3c4d5e6f.xml";
    const std::unique_ptr<QLockFile> ownersLock = DocumentAutosave::lockFor(owned);
    ASSERT_TRUE(ownersLock->tryLock(0));
    ASSERT_TRUE(writeBytes(owned + ".origin", "/somewhere/owned.pwd"));
    const QString writing = autosaves + "/.Writing-4b7e1c52-8f0e-4a53-9d0c-1a2b3c4d5e6f.xml.tmp-00aa11bb";
    ASSERT_TRUE(writeBytes(writing, "being written"));
    const int writer = ::open(QFile::encodeName(writing).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    const QStringList others = {autosaves + "/notes.txt", autosaves + "/.Other.xml.tmp-notahexx",
                                autosaves + "/Other.xml.origin.bak"};
    for (const QString& path : others)
        ASSERT_TRUE(writeBytes(path, "the user's own"));

    DocumentController::sweepLeftovers(autosaves);
    for (const QString& path : swept)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFile::exists(unlocked + ".origin"));
    EXPECT_FALSE(QFile::exists(unlocked + ".lock")) << "the sweep's own lock goes with it";
    for (const QString& path : QStringList{present, present + ".origin", present + ".lock", owned + ".lock",
                                           owned + ".origin", writing} +
                                   others)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    ::close(writer);
}

} // namespace

// The temporary files of the desktop's saves: a save killed before its commit leaves its
// temporary beside the document, which the next save of that document or its next opening
// removes; nothing else is ever removed, whatever names it or however it looks.
#include "ui/documents/DocumentProxy.h"
#include "ui/shell/PlatformTimerAdapter.h"

#include "application/q7_application_manager.h"
#include "core_engine/commands/q7_document_setting_commands.h"
#include "core_engine/document/q7_document.h"
#include "integration/q7_platform_services.h"
#include "support/child_process.h"
#include "support/fake_interaction.h"
#include "ui/engine_with_timers.h"
#include "support/qt_test_application.h"
#include "ui/autosave_wait.h"
#include "ui/file_bytes.h"
#include "ui/documents/one_page_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <ios>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Q7_NS;
using pw_test::readBytes;
using pw_test::writeBytes;

mode_t permissionsOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

QSet<QString> entriesOf(const QString& folder)
{
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return QSet<QString>(names.begin(), names.end());
}

/// The entry made since `before` whose name holds `name`: the temporary of a save of it.
QString madeSince(const QString& folder, const QSet<QString>& before, const QString& name)
{
    QStringList made;
    for (const QString& entry : entriesOf(folder) - before) {
        if (entry.contains(name))
            made.append(entry);
    }
    EXPECT_EQ(made.size(), 1) << made.join(", ").toStdString();
    return made.value(0);
}

/// The name with its last character changed, within the characters a temporary's unique part
/// has: another temporary's name, as far as its look goes.
QString anotherOfTheLook(const QString& name, QChar last)
{
    return name.chopped(1) + (name.back() == last ? QChar(last.unicode() + 1) : last);
}

/// The save probe: a process that writes the temporaries of saves of the files named through
/// the desktop's save sink and stops before their commit, where a test kills it or lets it
/// commit.
class SaveProbe {
public:
    explicit SaveProbe(const QStringList& files)
    {
        m_process.start(PW_SAVE_PROBE, files);
        while (m_process.state() != QProcess::NotRunning && !m_process.canReadLine())
            m_process.waitForReadyRead(1000);
        m_writing = m_process.readLine().trimmed() == "writing";
    }
    ~SaveProbe() { kill(); }
    bool writing() const { return m_writing; }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }
    /// As a user's kill does: no chance to clean up.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(-1);
    }
    /// Lets its saves commit; true when every one did.
    bool commit()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(-1) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    bool m_writing = false;
};

struct SaveLeftoversTest : ::testing::Test {
    QTemporaryDir data;
    QTemporaryDir folder;
    ApplicationManagerImpl manager;

    static void SetUpTestSuite()
    {
        pw_test::startEngineWithProgramTimers();
    }

    SaveLeftoversTest()
    {
        // The program's data folder, for the probe too: nothing of it may matter to a save.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
    }
    ~SaveLeftoversTest() override { pw_test::documentsDiskSettled(); }

    std::unique_ptr<DocumentProxy> newDocument() { return pw_test::onePageDocument(manager); }

    bool saveNew(const QString& path)
    {
        auto proxy = newDocument();
        QString error;
        const bool saved = proxy && proxy->save(path, &error);
        EXPECT_TRUE(saved) << error.toStdString();
        return saved;
    }
};

TEST_F(SaveLeftoversTest, AKilledSavesTemporaryGoesAtTheNextSaveOrOpeningAndNoOtherFileDoes)
{
    struct Next {
        const char* what;
        std::function<bool(SaveLeftoversTest& test, const QString& document)> run;
    };
    const Next nexts[] = {
        {"the next save", [](SaveLeftoversTest& test, const QString& document) { return test.saveNew(document); }},
        {"opening the document",
         [](SaveLeftoversTest& test, const QString& document) {
             DocumentOpening refused;
             const bool opened = DocumentProxy::open(document, test.manager, refused) != nullptr;
             EXPECT_TRUE(opened) << refused.recoverySuggestion;
             return opened;
         }},
    };
    for (const Next& next : nexts) {
        SCOPED_TRACE(next.what);
        QTemporaryDir here(folder.filePath("case-XXXXXX"));
        const QString document = here.filePath("Doc.pwd");
        const QString other = here.filePath("Other.pwd");
        ASSERT_TRUE(saveNew(document));
        const QByteArray asSaved = readBytes(document);

        // A save of the document under way in another program; then one of it and one of
        // another document, killed before their commit.
        QSet<QString> before = entriesOf(here.path());
        SaveProbe live({document});
        ASSERT_TRUE(live.writing()) << live.errors().toStdString();
        const QString liveTemporary = madeSince(here.path(), before, "Doc.pwd");
        before = entriesOf(here.path());
        SaveProbe killed({document, other});
        ASSERT_TRUE(killed.writing()) << killed.errors().toStdString();
        const QString killedTemporary = madeSince(here.path(), before, "Doc.pwd");
        const QString otherTemporary = madeSince(here.path(), before, "Other.pwd");
        killed.kill();
        ASSERT_TRUE(QFile::exists(here.filePath(killedTemporary))) << "the kill left the temporary, as a real one does";
        EXPECT_EQ(readBytes(document), asSaved);

        // What only looks like the killed save's temporary: the same name in another folder, and
        // a link of its look to a file of the user's.
        ASSERT_TRUE(QDir(here.path()).mkdir("elsewhere"));
        const QString elsewhere = here.filePath("elsewhere/" + killedTemporary);
        ASSERT_TRUE(writeBytes(elsewhere, "the same name in another folder"));
        const QString precious = here.filePath("precious.txt");
        ASSERT_TRUE(writeBytes(precious, "the user's own"));
        const QString link = here.filePath(anotherOfTheLook(killedTemporary, QLatin1Char('1')));
        ASSERT_TRUE(QFile::link(precious, link));

        EXPECT_TRUE(next.run(*this, document));
        EXPECT_FALSE(QFile::exists(here.filePath(killedTemporary))) << "the killed save's temporary stayed";
        EXPECT_TRUE(QFile::exists(here.filePath(otherTemporary))) << "another document's temporary went";
        EXPECT_TRUE(QFile::exists(here.filePath(liveTemporary))) << "a running program's temporary went";
        EXPECT_EQ(readBytes(elsewhere), "the same name in another folder");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(readBytes(precious), "the user's own");
        EXPECT_FALSE(QFile::exists(other)) << "the killed save never replaced its file";

        // The running program's save was left whole: it commits.
        ASSERT_TRUE(live.commit()) << live.errors().toStdString();
        EXPECT_TRUE(readBytes(document).startsWith("the save of")) << readBytes(document).left(80).toStdString();
        EXPECT_FALSE(QFile::exists(here.filePath(liveTemporary)));
    }
}

/// An autosave whose program was killed while it wrote it (the autosave and its companion, each
/// half-written beside it): declined at the next start, it goes with those temporaries, a hidden
/// copy of what the user chose to discard; taken back, the temporaries go as it is taken over.
/// Another document's temporary stays either way.
TEST_F(SaveLeftoversTest, ADeclinedOrRecoveredAutosaveTakesItsTemporariesWithIt)
{
    for (const bool declined : {true, false}) {
        SCOPED_TRACE(declined ? "declined" : "recovered");
        QString autosave;
        {
            auto proxy = newDocument();
            proxy->getQ7Document()->executeCommand(std::make_unique<DocCMD_SetDocumentTitle>("autosaved"));
            ASSERT_TRUE(pw_test::autosaveAndWait(*proxy));
            autosave = proxy->autosavePath();
        } // left as a killed program leaves it
        pw_test::documentsDiskSettled();
        const QString folder = QFileInfo(autosave).absolutePath();
        const QString name = QFileInfo(autosave).fileName();
        QSet<QString> before = entriesOf(folder);
        SaveProbe killed({autosave, autosave + ".origin", folder + "/Another-document.xml"});
        ASSERT_TRUE(killed.writing()) << killed.errors().toStdString();
        const QString autosaveTemporary = madeSince(folder, before, name + ".tmp");
        const QString companionTemporary = madeSince(folder, before, name + ".origin.tmp");
        const QString otherTemporary = madeSince(folder, before, "Another-document");
        killed.kill();

        pw_test::ScriptedModalAlert alerts(declined ? std::deque<int>{1} : std::deque<int>{0, 0});
        DocumentOpening refused;
        auto recovered = DocumentProxy::recover(autosave, AutosaveOrigin(), manager, refused);
        EXPECT_EQ(recovered == nullptr, declined) << refused.recoverySuggestion;
        EXPECT_EQ(QFile::exists(autosave), !declined);
        EXPECT_FALSE(QFile::exists(folder + "/" + autosaveTemporary));
        EXPECT_FALSE(QFile::exists(folder + "/" + companionTemporary));
        EXPECT_TRUE(QFile::exists(folder + "/" + otherTemporary)) << "another document's temporary went";
        if (recovered) {
            EXPECT_EQ(recovered->getQ7Document()->title, "autosaved");
            recovered->closeCleanly();
        }
        QFile::remove(folder + "/" + otherTemporary);
    }
}

TEST_F(SaveLeftoversTest, AnotherUsersFileOfATemporarysNameStays)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another user's needs the superuser to make it here";
    const QString document = folder.filePath("Doc.pwd");
    ASSERT_TRUE(saveNew(document));
    const QSet<QString> before = entriesOf(folder.path());
    SaveProbe killed({document});
    ASSERT_TRUE(killed.writing()) << killed.errors().toStdString();
    const QString temporary = folder.filePath(madeSince(folder.path(), before, "Doc.pwd"));
    killed.kill();
    // The user nobody's (65534, as on Debian): just what a killed save leaves, but not ours.
    ASSERT_EQ(::chown(QFile::encodeName(temporary).constData(), 65534, 65534), 0);
    ASSERT_TRUE(saveNew(document));
    DocumentOpening refused;
    EXPECT_TRUE(DocumentProxy::open(document, manager, refused)) << refused.recoverySuggestion;
    EXPECT_TRUE(QFile::exists(temporary));
}

TEST_F(SaveLeftoversTest, AFileNamedInTheOldJournalOfSavesUnderWayIsLeftAlone)
{
    // What an earlier version kept in the data folder: an entry naming a file with its device
    // and inode, of a program long ended. Whatever it names is none of a save's business.
    const QString precious = folder.filePath("precious.txt");
    ASSERT_TRUE(writeBytes(precious, "the user's own"));
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(precious).constData(), &status), 0);
    const QString journal = data.filePath("pagewick/saves-under-way");
    ASSERT_TRUE(QDir().mkpath(journal));
    const QByteArray path = QFile::encodeName(precious);
    const QByteArray entry = "pagewick save temporary 1\npid 999999\ndevice " +
                             QByteArray::number(quint64(status.st_dev)) + "\ninode " +
                             QByteArray::number(quint64(status.st_ino)) + "\npath " + QByteArray::number(path.size()) +
                             "\n" + path + "\n";
    ASSERT_TRUE(writeBytes(journal + "/999999-abcdefabcdef.entry", entry));

    const QString document = folder.filePath("Doc.pwd");
    ASSERT_TRUE(saveNew(document));
    DocumentOpening refused;
    EXPECT_TRUE(DocumentProxy::open(document, manager, refused)) << refused.recoverySuggestion;
    EXPECT_EQ(readBytes(precious), "the user's own");
}

/// Writes the text through a sink to the path, committed; the sink's error when it fails.
std::string saveThroughSink(const QString& path, const std::string& text,
                            SaveFileSink::Writing writing = SaveFileSink::Writing::AtOnce)
{
    SaveFileSink sink(writing);
    if (!sink.open(path.toStdString()) || !sink.write(text.data(), text.size()) || !sink.commit())
        return sink.errorString().empty() ? "failed" : sink.errorString();
    return "saved";
}

TEST_F(SaveLeftoversTest, TheSaveKeepsPermissionsLinksAndRefusalsAsBefore)
{
    // The replaced file's permissions stay; a new file gets what the umask leaves of 0666.
    const QString kept = folder.filePath("kept.pwd");
    ASSERT_TRUE(writeBytes(kept, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    EXPECT_EQ(saveThroughSink(kept, "new"), "saved");
    EXPECT_EQ(permissionsOf(kept), 0640u);
    EXPECT_EQ(saveThroughSink(kept, "held for the commit", SaveFileSink::Writing::AtCommit), "saved");
    EXPECT_EQ(readBytes(kept), "held for the commit");
    EXPECT_EQ(permissionsOf(kept), 0640u);
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        const QString made = folder.filePath(QStringLiteral("new-%1.pwd").arg(mask, 0, 8));
        const mode_t before = ::umask(mask);
        const std::string result = saveThroughSink(made, "new");
        ::umask(before);
        EXPECT_EQ(result, "saved");
        EXPECT_EQ(permissionsOf(made), 0666u & ~mask) << "umask " << std::oct << mask;
    }

    // A chain of links is written where it ends, and the links stay; so is a link to a file
    // not there yet.
    ASSERT_TRUE(QDir(folder.path()).mkdir("real"));
    const QString real = folder.filePath("real/doc.pwd");
    ASSERT_TRUE(writeBytes(real, "old"));
    ASSERT_TRUE(QFile::link("real/doc.pwd", folder.filePath("relative.pwd")));
    ASSERT_TRUE(QFile::link(folder.filePath("relative.pwd"), folder.filePath("link.pwd")));
    EXPECT_EQ(saveThroughSink(folder.filePath("link.pwd"), "through the links"), "saved");
    EXPECT_TRUE(QFileInfo(folder.filePath("link.pwd")).isSymLink());
    EXPECT_TRUE(QFileInfo(folder.filePath("relative.pwd")).isSymLink());
    EXPECT_EQ(readBytes(real), "through the links");
    ASSERT_TRUE(QFile::link("real/later.pwd", folder.filePath("dangling.pwd")));
    EXPECT_EQ(saveThroughSink(folder.filePath("dangling.pwd"), "made"), "saved");
    EXPECT_TRUE(QFileInfo(folder.filePath("dangling.pwd")).isSymLink());
    EXPECT_EQ(readBytes(folder.filePath("real/later.pwd")), "made");
    EXPECT_EQ(QDir(folder.filePath("real")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"doc.pwd", "later.pwd"}));

    // The longest names a file may have, new or replaced.
    ASSERT_TRUE(QDir(folder.path()).mkdir("long"));
    const QString longFolder = folder.filePath("long");
    for (const QString& name : {QString(251, QLatin1Char('n')) + ".pwd", QString(125, QChar(0x00E9)) + ".pwd"}) {
        const QString path = longFolder + "/" + name;
        ASSERT_LE(QFile::encodeName(name).size(), 255);
        EXPECT_EQ(saveThroughSink(path, "new"), "saved");
        EXPECT_EQ(saveThroughSink(path, "replaced"), "saved");
        EXPECT_EQ(readBytes(path), "replaced");
    }
    EXPECT_EQ(QDir(longFolder).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A full disk fails the very write that meets it, and its reason outlives the cancel.
    const std::string full = pw_test::runInChild(
        [this] {
            SaveFileSink sink;
            const std::string block(3000, 'x');
            const bool opened = sink.open(folder.filePath("full.pwd").toStdString());
            const bool first = sink.write(block.data(), block.size());
            const bool second = sink.write(block.data(), block.size());
            sink.cancel();
            return std::string(opened ? "opened " : "") + (first ? "first " : "") + (second ? "second " : "") + "| " +
                   sink.errorString();
        },
        {.fileSizeLimit = 4096, .withoutFileOverride = false});
    EXPECT_EQ(full, std::string("opened first | ") + std::strerror(EFBIG));
    EXPECT_FALSE(QFile::exists(folder.filePath("full.pwd")));
    // Bytes held for the commit: both writes are taken, and the commit meets the full disk
    // and fails in its words, the file there before untouched and nothing left beside it.
    const QString heldPath = folder.filePath("held.pwd");
    ASSERT_TRUE(writeBytes(heldPath, "old"));
    const QStringList before = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    const std::string held = pw_test::runInChild(
        [&heldPath] {
            SaveFileSink sink(SaveFileSink::Writing::AtCommit);
            const std::string block(3000, 'x');
            const bool opened = sink.open(heldPath.toStdString());
            const bool first = sink.write(block.data(), block.size());
            const bool second = sink.write(block.data(), block.size());
            const bool committed = sink.commit();
            return std::string(opened ? "opened " : "") + (first ? "first " : "") + (second ? "second " : "") +
                   (committed ? "committed " : "") + "| " + sink.errorString();
        },
        {.fileSizeLimit = 4096, .withoutFileOverride = false});
    EXPECT_EQ(held, std::string("opened first second | ") + std::strerror(EFBIG));
    EXPECT_EQ(readBytes(heldPath), "old");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), before);

    // What cannot be written is refused in the system's words and nothing is left.
    EXPECT_EQ(saveThroughSink(folder.filePath("real"), "x"), std::strerror(EISDIR));
    EXPECT_EQ(saveThroughSink(folder.filePath("missing/doc.pwd"), "x"), std::strerror(ENOENT));
    ASSERT_TRUE(QDir(folder.path()).mkdir("read-only"));
    const QString readOnly = folder.filePath("read-only");
    ASSERT_TRUE(writeBytes(readOnly + "/locked.pwd", "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly + "/locked.pwd").constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    // Not as the superuser, whom no permission stops.
    const std::string refused = pw_test::runInChild(
        [&readOnly] {
            return saveThroughSink(readOnly + "/new.pwd", "x") + "|" + saveThroughSink(readOnly + "/locked.pwd", "x");
        },
        {.fileSizeLimit = std::nullopt, .withoutFileOverride = true});
    EXPECT_EQ(refused, std::string(std::strerror(EACCES)) + "|" + std::strerror(EACCES));
    EXPECT_EQ(readBytes(readOnly + "/locked.pwd"), "old");
    EXPECT_EQ(QDir(readOnly).entryList(QDir::Files | QDir::Hidden), QStringList{"locked.pwd"});
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
}

} // namespace

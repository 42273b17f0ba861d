// The temporary files of saves: a save killed before its commit leaves its temporary beside
// the document, which the next save or start removes; files of the same look that no save of
// this program made, and the temporaries of saves still being written, stay.
#include "ui/services/DocumentProxy.h"
#include "ui/services/SaveTemporaries.h"
#include "ui/shell/PlatformTimerAdapter.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_document.h"
#include "integration/q7_platform_services.h"
#include "support/child_process.h"
#include "support/qt_test_application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ios>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Q7_NS;

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

ino_t inodeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

mode_t permissionsOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

/// The files in the folder named as a save's temporary beside `name` is named.
QStringList temporariesOf(const QString& folder, const QString& name)
{
    const QRegularExpression pattern("^" + QRegularExpression::escape(name) + "\\.[A-Za-z0-9]{6}$");
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(pattern);
}

/// The save probe: a process that writes the temporaries of saves of the files named and
/// stops before their commit, where a test kills it.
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

private:
    QProcess m_process;
    bool m_writing = false;
};

struct SaveTemporariesTest : ::testing::Test {
    QTemporaryDir data;
    QTemporaryDir folder;
    ApplicationManagerImpl manager;

    static void SetUpTestSuite()
    {
        pw_test::qtTestApplication();
        DesktopServices desktop;
        desktop.timers = &PlatformTimerAdapter::create;
        startPlatformEngine(desktop);
    }

    SaveTemporariesTest()
    {
        // The journal of saves under way follows the data folder, for the probe too.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
    }

    std::unique_ptr<DocumentProxy> newDocument()
    {
        NewDocumentSettings settings;
        settings.pageCount = 1;
        QString error;
        auto proxy = DocumentProxy::createNew(settings, manager, error);
        EXPECT_TRUE(proxy) << error.toStdString();
        return proxy;
    }

    QStringList journalEntries() const { return QDir(SaveJournal::folder()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(SaveTemporariesTest, AKilledSavesTemporaryGoesAtTheNextSaveOrStartAndNoOtherFileDoes)
{
    struct Case {
        const char* what;
        /// What comes after the killed save: true when it saved the document.
        std::function<bool(SaveTemporariesTest&, const QString& document)> next;
    };
    const Case cases[] = {
        {"the next save",
         [](SaveTemporariesTest& test, const QString& document) {
             auto proxy = test.newDocument();
             return proxy && proxy->save(document);
         }},
        {"the next start",
         [](SaveTemporariesTest&, const QString&) {
             SaveJournal::sweep();
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir here(folder.filePath("case-XXXXXX"));
        const QString document = here.filePath("Doc.pwd");
        const QString other = here.filePath("Other.pwd");
        ASSERT_TRUE(writeBytes(document, "the document as last saved"));

        SaveProbe probe({document, other});
        ASSERT_TRUE(probe.writing()) << probe.errors().toStdString();
        const QStringList killed = temporariesOf(here.path(), "Doc.pwd");
        const QStringList replaced = temporariesOf(here.path(), "Other.pwd");
        ASSERT_EQ(killed.size(), 1);
        ASSERT_EQ(replaced.size(), 1);
        // While its program runs, a save's temporary is its own.
        c.next(*this, here.filePath("Meanwhile.pwd"));
        EXPECT_TRUE(QFile::exists(here.filePath(killed[0])));
        EXPECT_TRUE(QFile::exists(here.filePath(replaced[0])));

        probe.kill();
        ASSERT_TRUE(QFile::exists(here.filePath(killed[0]))) << "the kill left the temporary, as a real one does";
        EXPECT_EQ(readBytes(document), "the document as last saved");
        // One left temporary replaced since by a file of another's (a new inode under the same
        // name), and a file that only looks like a temporary.
        const QString replacedPath = here.filePath(replaced[0]);
        const ino_t killedInode = inodeOf(replacedPath);
        ASSERT_TRUE(writeBytes(replacedPath + ".new", "another program's file"));
        ASSERT_TRUE(::rename(QFile::encodeName(replacedPath + ".new").constData(),
                             QFile::encodeName(replacedPath).constData()) == 0);
        ASSERT_NE(inodeOf(replacedPath), killedInode);
        const QString lookalike = here.filePath("Doc.pwd.AbC123");
        ASSERT_TRUE(writeBytes(lookalike, "a file no save made"));

        const bool saved = c.next(*this, document);
        EXPECT_FALSE(QFile::exists(here.filePath(killed[0]))) << "the killed save's temporary stayed";
        EXPECT_EQ(readBytes(replacedPath), "another program's file");
        EXPECT_EQ(readBytes(lookalike), "a file no save made");
        EXPECT_EQ(temporariesOf(here.path(), "Doc.pwd"), QStringList{"Doc.pwd.AbC123"});
        const QByteArray now = readBytes(document);
        if (saved)
            EXPECT_TRUE(now.startsWith("<?xml")) << now.left(80).toStdString();
        else
            EXPECT_EQ(now, "the document as last saved");
        EXPECT_FALSE(QFile::exists(other)) << "the killed save never replaced its file";
        EXPECT_TRUE(journalEntries().isEmpty()) << journalEntries().join(", ").toStdString();
    }
}

TEST_F(SaveTemporariesTest, ASaveUnderWayInThisProgramKeepsItsTemporaryThroughAnotherSave)
{
    const QString first = folder.filePath("First.pwd");
    SaveFileSink sink;
    ASSERT_TRUE(sink.open(first.toStdString())) << sink.errorString();
    const std::string text = "written before another save";
    ASSERT_TRUE(sink.write(text.data(), text.size()));
    auto proxy = newDocument();
    ASSERT_TRUE(proxy->save(folder.filePath("Second.pwd")));
    EXPECT_EQ(SaveJournal::sweep(), 0);
    ASSERT_TRUE(sink.commit()) << sink.errorString();
    EXPECT_EQ(readBytes(first), QByteArray::fromStdString(text));
    EXPECT_TRUE(temporariesOf(folder.path(), "First.pwd").isEmpty());
    EXPECT_TRUE(journalEntries().isEmpty());
}

/// Writes the text through a sink to the path, committed; the sink's error when it fails.
std::string saveThroughSink(const QString& path, const std::string& text)
{
    SaveFileSink sink;
    if (!sink.open(path.toStdString()) || !sink.write(text.data(), text.size()) || !sink.commit())
        return sink.errorString().empty() ? "failed" : sink.errorString();
    return "saved";
}

TEST_F(SaveTemporariesTest, TheSaveKeepsPermissionsLinksAndRefusalsAsBefore)
{
    // The replaced file's permissions stay; a new file gets what the umask leaves of 0666.
    const QString kept = folder.filePath("kept.pwd");
    ASSERT_TRUE(writeBytes(kept, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    EXPECT_EQ(saveThroughSink(kept, "new"), "saved");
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
    EXPECT_EQ(QDir(folder.filePath("real")).entryList(QDir::Files), (QStringList{"doc.pwd", "later.pwd"}));

    // The longest names a file may have, new or replaced: the temporary's name is cut to fit,
    // at a whole character.
    ASSERT_TRUE(QDir(folder.path()).mkdir("long"));
    const QString longFolder = folder.filePath("long");
    for (const QString& name : {QString(251, QLatin1Char('n')) + ".pwd", QString(125, QChar(0x00E9)) + ".pwd"}) {
        const QString path = longFolder + "/" + name;
        ASSERT_LE(QFile::encodeName(name).size(), 255);
        EXPECT_EQ(saveThroughSink(path, "new"), "saved");
        EXPECT_EQ(saveThroughSink(path, "replaced"), "saved");
        EXPECT_EQ(readBytes(path), "replaced");
    }
    EXPECT_EQ(QDir(longFolder).entryList(QDir::Files).size(), 2);

    // What cannot be written is refused in the system's words and nothing is left.
    EXPECT_EQ(saveThroughSink(folder.filePath("real"), "x"), "Filename refers to a directory");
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
    EXPECT_EQ(refused, std::string(std::strerror(EACCES)) + "|Existing file " +
                           (readOnly + "/locked.pwd").toStdString() + " is not writable");
    EXPECT_EQ(readBytes(readOnly + "/locked.pwd"), "old");
    EXPECT_EQ(QDir(readOnly).entryList(QDir::Files), QStringList{"locked.pwd"});
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
}

} // namespace

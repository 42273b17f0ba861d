#include "ui/shell/DocumentController.h"
#include "ui/shell/DocumentProxy.h"
#include "ui/shell/PlatformTimerAdapter.h"
#include "ui/window/DocWindowController.h"

#include "application/q7_application_manager.h"
#include "application/q7_user_defaults_store_if.h"
#include "core_engine/document/q7_document.h"
#include "integration/q7_platform_services.h"
#include "support/fake_interaction.h"
#include "support/qt_test_application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

namespace {

using namespace Q7_NS;

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A real QSaveFile that runs out of room after some bytes, as a full disk does.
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

struct DocumentProxyTest : ::testing::Test {
    QTemporaryDir data;
    QTemporaryDir folder;
    ApplicationManagerImpl manager;
    pw_test::ScriptedModalAlert alerts;

    static void SetUpTestSuite()
    {
        pw_test::qtTestApplication();
        // The windows' contexts run timers, as the program's do.
        DesktopServices desktop;
        desktop.timers = &PlatformTimerAdapter::create;
        startPlatformEngine(desktop);
    }

    DocumentProxyTest()
    {
        // The autosave folder follows the data folder.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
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

    static void edit(DocumentProxy& proxy, const std::string& title)
    {
        proxy.getQ7Document()->title = title;
        proxy.getQ7Document()->setModified();
        proxy.receiveModelChange();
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
    EXPECT_FALSE(first->autosave()) << "an unedited document is not autosaved";
    edit(*first, "one");
    edit(*second, "two");
    uint64_t size = 0;
    ASSERT_TRUE(first->autosave(&size));
    ASSERT_TRUE(second->autosave());
    EXPECT_NE(first->autosavePath(), second->autosavePath());
    EXPECT_TRUE(first->autosavePath().startsWith(DocumentProxy::autosaveFolder()));
    EXPECT_TRUE(first->autosavePath().startsWith(data.path()));
    EXPECT_EQ(size, static_cast<uint64_t>(QFileInfo(first->autosavePath()).size()));
    EXPECT_FALSE(first->autosave()) << "nothing changed since the last autosave";
    edit(*first, "one again");
    EXPECT_TRUE(first->autosave());

    EXPECT_EQ(DocumentController::findAutosaves(DocumentProxy::autosaveFolder()).size(), 2u);
    const QString firstAutosave = first->autosavePath();
    ASSERT_TRUE(first->save(folder.filePath("one.xml")));
    EXPECT_FALSE(QFile::exists(firstAutosave));
    second->closeCleanly();
    EXPECT_TRUE(DocumentController::findAutosaves(DocumentProxy::autosaveFolder()).empty());
}

TEST_F(DocumentProxyTest, RecoveryBringsBackTheEditAndItsFileAndTheOwnerDeletesTheDocument)
{
    auto proxy = newDocument(3);
    const QString path = folder.filePath("book.xml");
    ASSERT_TRUE(proxy->save(path));
    edit(*proxy, "the edit");
    ASSERT_TRUE(proxy->autosave());
    proxy.reset(); // as a crash would leave it: the autosave stays
    EXPECT_TRUE(manager.getOpenDocuments().empty()) << "the document object takes its document out when it goes";

    const auto found = DocumentController::findAutosaves(DocumentProxy::autosaveFolder());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].originalPath, QFileInfo(path).absoluteFilePath());
    alerts.answers = {0, 0};
    DocumentOpening refused;
    auto recovered = DocumentProxy::recover(found[0].autosavePath, found[0].originalPath, manager, refused);
    ASSERT_TRUE(recovered) << refused.recoverySuggestion;
    EXPECT_EQ(recovered->getQ7Document()->title, "the edit");
    EXPECT_TRUE(recovered->isDocumentEdited());
    EXPECT_EQ(recovered->fileName(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(manager.getOpenDocuments().size(), 1u);
    ASSERT_TRUE(recovered->save(QString()));
    EXPECT_TRUE(DocumentController::findAutosaves(DocumentProxy::autosaveFolder()).empty());
}

TEST_F(DocumentProxyTest, TheAutosaveTimerWritesOnlyAfterAChange)
{
    auto proxy = newDocument();
    proxy->setAutosaveInterval(0.02);
    QTest::qWait(80);
    EXPECT_TRUE(proxy->autosavePath().isEmpty());
    edit(*proxy, "timed");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !proxy->autosavePath().isEmpty(); }, 5000));
    EXPECT_TRUE(QFile::exists(proxy->autosavePath()));
    proxy->closeCleanly();
}

TEST_F(DocumentProxyTest, StartUpOffersEveryAutosaveAndKeepsOnlyWhatTheUserTakesBack)
{
    QString declinedPath;
    {
        auto kept = newDocument(3);
        edit(*kept, "kept edit");
        ASSERT_TRUE(kept->autosave());
        auto declined = newDocument(1);
        edit(*declined, "declined edit");
        ASSERT_TRUE(declined->autosave());
        declinedPath = declined->autosavePath();
        // Autosaves are offered oldest first: the first is made the older.
        const std::filesystem::path keptPath = kept->autosavePath().toStdString();
        std::filesystem::last_write_time(keptPath, std::filesystem::last_write_time(keptPath) - std::chrono::minutes(1));
    } // a process that ends without a clean close leaves its autosaves behind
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

TEST_F(DocumentProxyTest, ClosingTheWindowLeavesNoAutosaveOfASavedDocumentAndBringsAnEditedOnesUpToDate)
{
    const QString path = folder.filePath("closed.xml");
    auto saved = newDocument();
    edit(*saved, "first");
    ASSERT_TRUE(saved->autosave());
    const QString savedAutosave = saved->autosavePath();
    ASSERT_TRUE(saved->save(path));
    edit(*saved, "second");
    ASSERT_TRUE(saved->autosave());
    ASSERT_TRUE(saved->save(QString()));

    auto edited = newDocument();
    edit(*edited, "never saved");
    ASSERT_TRUE(edited->autosave());
    const QString editedAutosave = edited->autosavePath();
    edit(*edited, "edited after the autosave");

    for (auto* proxy : {&saved, &edited}) {
        QPointer<DocWindowController> window = new DocWindowController(std::move(*proxy));
        window->show();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }
    EXPECT_FALSE(QFile::exists(savedAutosave));
    const auto left = DocumentController::findAutosaves(DocumentProxy::autosaveFolder());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].autosavePath, editedAutosave);
    alerts.answers = {0, 0};
    DocumentOpening refused;
    auto recovered = DocumentProxy::recover(left[0].autosavePath, left[0].originalPath, manager, refused);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->getQ7Document()->title, "edited after the autosave") << "closing brought the autosave up to date";
    recovered->closeCleanly();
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
    auto chosen = newDocument();
    edit(*chosen, "Board minutes");
    ASSERT_TRUE(chosen->save(folder.filePath("minutes-draft.pwd")));
    EXPECT_EQ(chosen->getQ7Document()->title, "Board minutes");
}

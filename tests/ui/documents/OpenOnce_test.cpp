// One document per file: a file that is open already, reached again by another path (a
// symbolic link, a hard link, a path through `..`, a linked folder), from the Open dialog, a
// later start's hand-over or Open Recent, brings its window forward. Two documents of one file
// would each save over the other's text.

#include "ui/documents/DocumentProxy.h"
#include "ui/services/FileIdentity.h"
#include "ui/shell/AppController.h"
#include "ui/shell/PlatformTimerAdapter.h"
#include "ui/window/DocWindowController.h"

#include "application/memory_defaults_store.h"
#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_document_file.h"
#include "integration/q7_platform_services.h"
#include "support/fake_interaction.h"
#include "support/qt_test_application.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <unistd.h>

namespace {

using namespace Q7_NS;

struct OpenOnceTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        pw_test::qtTestApplication();
        DesktopServices desktop;
        desktop.timers = &PlatformTimerAdapter::create;
        startPlatformEngine(desktop);
    }

    OpenOnceTest()
    {
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        manager->adoptEngineRegistries();
        UserDefaultsEnvironment environment;
        environment.shortVersion = "3.0.1";
        registerUserDefaults(store, environment);
        defaults = std::make_unique<PWUserDefaultsManager>(store, environment.shortVersion);
        app = std::make_unique<AppController>(*manager, *defaults, store, nullptr);
    }

    ~OpenOnceTest() override
    {
        for (DocWindowController* window : AppController::documentWindows())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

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

TEST_F(OpenOnceTest, AFileOpenAlreadyByAnyPathBringsItsWindowForwardAndACopyIsAnotherDocument)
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
    ASSERT_EQ(AppController::documentWindows().size(), 1);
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
        EXPECT_EQ(AppController::documentWindows(), QList<DocWindowController*>{first});
    }
    // A later start's hand-over and Open Recent go the same way.
    app->openHandedFiles({folder.filePath("Symbolic.pwd")});
    EXPECT_TRUE(app->openRecentDocument(folder.filePath("Hard.pwd")));
    EXPECT_EQ(AppController::documentWindows(), QList<DocWindowController*>{first});
    EXPECT_TRUE(alerts.asked.empty());

    // A copy holds the same bytes but is a file of its own: a document of its own.
    EXPECT_FALSE(FileIdentity::sameFile(folder.filePath("Copy.pwd"), path));
    EXPECT_EQ(app->openFiles({folder.filePath("Copy.pwd")}), 1);
    EXPECT_EQ(AppController::documentWindows().size(), 2);
    // Paths to nothing are no file at all, not one file.
    EXPECT_FALSE(FileIdentity::sameFile(folder.filePath("none.pwd"), folder.filePath("none.pwd")));
}

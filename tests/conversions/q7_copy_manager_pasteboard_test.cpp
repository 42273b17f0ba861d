// The copy manager over the desktop's clipboard: what another program puts there is seen as
// newer than the engine's own copy and taken in once; the engine's own writes are not.

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/presentation/q7_copy_manager.h"
#include "core_engine/selection/q7_platform_clipboard_if.h"
#include "integration/clipboard/q7_platform_clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <memory>
#include <string>

using namespace Q7_NS;

namespace {

QGuiApplication& guiApplication()
{
    if (auto* running = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return *running;
    static int argc = 1;
    static char name[] = "pw_conversions_tests";
    static char* argv[] = {name, nullptr};
    static auto* application = new QGuiApplication(argc, argv);
    return *application;
}

class CountingObserver : public ObserverBaseImpl<CopyManagerObserver_IF> {
public:
    void clipboardContentsChanged(CopyManagerSubject_IF&) override { ++changes; }
    int changes = 0;
};

TEST(CopyManagerPasteboard, ForeignTextIsTakenInOnceAndTheEnginesOwnWritesAreNotForeign)
{
    guiApplication();
    std::unique_ptr<PlatformClipboard_IF> clipboard = makePlatformClipboard(PasteboardKind::kGeneral);
    ASSERT_NE(clipboard, nullptr) << "the platform's start-up installs the clipboards";
    PlatformClipboard_IF* platformClipboard = clipboard.get();
    PasteboardCopyManager platform(std::move(clipboard));
    CopyManagerBase manager;
    manager.setup(&platform);
    CountingObserver observer;
    observer.subscribe(&manager);

    EXPECT_FALSE(platform.isPlatformDataNewerThanQ7Data());
    QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
    EXPECT_TRUE(platform.isPlatformDataNewerThanQ7Data());
    manager.synchWithPlatform();
    EXPECT_FALSE(manager.hasOwnData());
    EXPECT_EQ(observer.changes, 1);
    ASSERT_EQ(manager.getClipboard().numContentStreams(), 1u);
    ASSERT_EQ(manager.getClipboard().getContentStreams().size(), 1u);
    EXPECT_EQ(manager.getClipboard().getContentStreams()[0]->size(), 20u);

    // Nothing new: the engine clipboard stays as it is.
    manager.synchWithPlatform();
    EXPECT_EQ(observer.changes, 1);

    // The engine's own copy, once taken as its own, is not foreign data.
    ContentStream ours;
    for (char c : std::string("ours"))
        ours.appendItem(std::make_unique<CodePointCSItem>(c, 0, 0));
    platformClipboard->setText(ours, ours.begin(), ours.end());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ours"));
    platform.setUpdated();
    manager.synchWithPlatform();
    EXPECT_EQ(observer.changes, 1);
    observer.unsubscribeAll();
}

} // namespace

// The process's drag manager and copy manager at the program's end: what their clipboards hold
// goes when their owners go, before main returns, each picture before the platform side it was
// offered to, and nothing of them is taken apart in exit()'s handlers, where a library loaded
// later (poppler, as the first PDF picture comes) has already ended its own statics.

#include "application/q7_drag_manager.h"
#include "application/q7_process_managers.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_seam.h"
#include "core_engine/presentation/q7_copy_manager.h"
#include "core_engine/selection/q7_platform_clipboard_if.h"
#include "core_engine/selection/q7_platform_drag_manager_if.h"
#include "support/fake_render_image.h"
#include "support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS::test {
namespace {

/// What was taken apart, in order.
std::vector<std::string> g_takenApart;

/// The statics of a library loaded after the managers were first used: exit()'s handlers end
/// them before anything made earlier.
std::atomic<bool> g_libraryEnded{false};

struct LibraryStatics {
    LibraryStatics() = default;
    LibraryStatics(const LibraryStatics&) = delete;
    LibraryStatics& operator=(const LibraryStatics&) = delete;
    ~LibraryStatics() { g_libraryEnded = true; }
};

/// A picture whose copies (what a clipboard keeps) note when they go, and end the process with
/// status 3 when they go after the library's statics, as poppler's document then would.
class NotedPicture : public pw_test::FakeRenderImage {
public:
    explicit NotedPicture(std::string name) : FakeRenderImage(10, 10), m_name(std::move(name)) {}
    NotedPicture(const NotedPicture& other) : FakeRenderImage(other), m_name(other.m_name), m_copy(true) {}
    NotedPicture& operator=(const NotedPicture&) = delete;
    ~NotedPicture() override
    {
        if (!m_copy)
            return;
        if (g_libraryEnded)
            std::_Exit(3);
        g_takenApart.push_back(m_name);
    }
    std::unique_ptr<RenderImage_IF> clone() const override { return std::make_unique<NotedPicture>(*this); }

private:
    std::string m_name;
    bool m_copy = false;
};

/// A pasteboard that keeps nothing and notes when it goes.
class NotedClipboard : public PlatformClipboard_IF {
public:
    explicit NotedClipboard(std::string name) : m_name(std::move(name)) {}
    NotedClipboard(const NotedClipboard&) = delete;
    NotedClipboard& operator=(const NotedClipboard&) = delete;
    ~NotedClipboard() override { g_takenApart.push_back(m_name); }
    void updateAvailableDataTypes() override {}
    void clear() override {}
    bool hasFiles() const override { return false; }
    uint64_t getTextCount() const override { return 0; }
    uint64_t getImageCount() const override { return 0; }
    void setText(const ContentStream_IF&, ContentItemPosition, ContentItemPosition) override {}
    void setImages(const std::vector<RenderImage_IF*>&) override {}
    void getData(ClipboardTexts&, ClipboardImages&) override {}

private:
    std::string m_name;
};

class NotedDragPlatform : public PlatformDragManager_IF {
public:
    explicit NotedDragPlatform(std::string name) : clipboard(std::move(name)) {}
    PlatformClipboard_IF* getPlatformClipboard() override { return &clipboard; }
    void useDragPasteboard() override {}
    NotedClipboard clipboard;
};

class NotedCopyPlatform : public PlatformCopyManager_IF {
public:
    PlatformClipboard_IF& getPlatformClipboard() override { return clipboard; }
    void setUpdated() override {}
    bool isPlatformDataNewerThanQ7Data() const override { return false; }
    NotedClipboard clipboard{"copy pasteboard"};
};

/// A picture left on each clipboard of the process as it exits (the test program's own managers,
/// which main owns), with a library's statics made after the managers: the pictures must not go
/// after those statics.
[[noreturn]] void exitWithPicturesOnTheClipboards()
{
    // Never destroyed: they stand for the platform, which outlives the managers.
    DragManager::instance().setup(new NotedDragPlatform("drag pasteboard"));
    CopyManagerBase::instance().setup(new NotedCopyPlatform);
    NotedPicture picture("picture");
    DragManager::instance().clipboard().setImages({&picture});
    CopyManagerBase::instance().getClipboard().setImages({&picture});
    static const LibraryStatics library;
    std::exit(g_takenApart.empty() ? 0 : 4);
}

TEST(ProcessManagersAtExit, NothingOnTheClipboardsIsTakenApartAfterALaterLibrarysStatics)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWithPicturesOnTheClipboards(), testing::ExitedWithCode(0), "");
}

TEST(ProcessManagers, TheirOwnersTakeThePicturesApartBeforeThePasteboardsTheyWereOfferedTo)
{
    const pw_test::ProcessManagersAside aside;
    g_takenApart.clear();
    NotedPicture picture("picture");
    {
        const ProcessManagers managers;
        // The pasteboard the engine's start-up gives the copy manager.
        const Seam<PlatformClipboardFactory>::Scoped pasteboards(
            [](PasteboardKind) { return std::make_unique<NotedClipboard>("copy pasteboard"); });
        setUpCopyManager();
        DragManager::instance().adopt(std::make_unique<NotedDragPlatform>("drag pasteboard"));
        ASSERT_TRUE(CopyManagerBase::instance().isSetup());
        ASSERT_TRUE(DragManager::instance().isSetup());
        DragManager::instance().clipboard().setImages({&picture});
        CopyManagerBase::instance().getClipboard().setImages({&picture});
        EXPECT_TRUE(g_takenApart.empty());
    }
    // The drag manager's owner went first: it was made last.
    EXPECT_EQ(g_takenApart,
              (std::vector<std::string>{"picture", "drag pasteboard", "picture", "copy pasteboard"}));
    // Nothing stands in for them once their owners have gone: a process owns its managers or
    // has none, and a copy manager without an owner is not set up.
    EXPECT_THROW(DragManager::instance(), Q7ProgramError);
    EXPECT_THROW(CopyManagerBase::instance(), Q7ProgramError);
    const Seam<PlatformClipboardFactory>::Scoped pasteboards(
        [](PasteboardKind) { return std::make_unique<NotedClipboard>("unowned pasteboard"); });
    EXPECT_NO_THROW(setUpCopyManager());
    EXPECT_EQ(g_takenApart.size(), 4U) << "no pasteboard was made for no manager";
}

TEST(ProcessManagers, OneOwnerAtATime)
{
    const pw_test::ProcessManagersAside aside;
    const ProcessManagers managers;
    EXPECT_ANY_THROW(ProcessManagers());
    EXPECT_ANY_THROW(ProcessCopyManager());
    EXPECT_ANY_THROW(ProcessDragManager());
    // The managers asked for are the owners' throughout.
    DragManager& drag = DragManager::instance();
    EXPECT_EQ(&DragManager::instance(), &drag);
    EXPECT_EQ(dragManagerHooks(), &drag);
}

} // namespace
} // namespace Q7_NS::test

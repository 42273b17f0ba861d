#include "core_engine/foundation/q7_atomic_file.h"

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include <condition_variable>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

namespace Q7_NS::test {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("q7_atomic_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        target = (folder / "doc.q7").string();
        std::ofstream(target) << "old";
    }
    void TearDown() override
    {
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
    }
    std::string contents() const
    {
        std::ifstream in(target);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {})); }

    fs::path folder;
    std::string target;
};

TEST_F(AtomicFileTest, CommitReplacesTheFileAndLeavesNoTemporary)
{
    AtomicFileWriter writer(target);
    ASSERT_TRUE(writer.isOpen()) << writer.error();
    writer.stream() << "new";
    EXPECT_EQ(contents(), "old") << "the target changes only at commit";
    ASSERT_TRUE(writer.commit()) << writer.error();
    EXPECT_EQ(contents(), "new");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, DroppedWriterLeavesTheOldFile)
{
    {
        AtomicFileWriter writer(target);
        writer.stream() << "half a document";
    }
    EXPECT_EQ(contents(), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, ReadOnlyFolderIsReportedWithTheSystemsReasonAndTheOldFileKept)
{
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    for (const std::string& path : {target, (folder / "new.q7").string()}) {
        const std::string error = pw_test::runInChild(
            [&path] {
                AtomicFileWriter writer(path);
                writer.stream() << "new";
                return writer.commit() ? std::string("written") : writer.error();
            },
            {.fileSizeLimit = std::nullopt, .withoutFileOverride = true});
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(std::strerror(EACCES)), std::string::npos) << error;
    }
    EXPECT_EQ(contents(), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, WriteThatTheDiskRefusesGivesTheSystemsReasonAndLeavesNothingBehind)
{
    // A file size limit fails the write as a full disk does, with an errno of its own.
    const std::string error = pw_test::runInChild(
        [this] {
            AtomicFileWriter writer(target);
            const std::string block(100000, 'x');
            writer.write(block.data(), block.size());
            writer.stream() << "more";
            return writer.commit() ? std::string("written") : writer.error();
        },
        {.fileSizeLimit = 4096, .withoutFileOverride = false});
    EXPECT_NE(error.find("cannot write " + target), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_EQ(error.find("Unknown error"), std::string::npos) << error;
    EXPECT_EQ(contents(), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, FailedFinishingStepAbandonsTheWriteWithItsReason)
{
    AtomicFileWriter writer(target);
    writer.stream() << "new";
    std::string seen;
    EXPECT_FALSE(writer.commit([&seen](const std::string& temporary, std::string& reason) {
        seen = temporary;
        reason = "the table could not be repaired";
        return false;
    }));
    EXPECT_NE(writer.error().find("the table could not be repaired"), std::string::npos) << writer.error();
    EXPECT_EQ(fs::path(seen).parent_path(), folder);
    EXPECT_EQ(fs::path(seen).filename().string().front(), '.') << "temporary files are hidden";
    EXPECT_EQ(contents(), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, HeaderPatchedAfterTheBodyLandsInPlace)
{
    AtomicFileWriter writer(target);
    ASSERT_TRUE(writer.write("HEAD----", 8));
    const std::string body(200000, 'b');
    ASSERT_TRUE(writer.write(body.data(), body.size()));
    EXPECT_EQ(writer.size(), 8u + body.size());
    ASSERT_TRUE(writer.writeAt(4, "1234", 4));
    ASSERT_TRUE(writer.write("end", 3));
    ASSERT_TRUE(writer.commit()) << writer.error();
    EXPECT_EQ(contents(), "HEAD1234" + body + "end");
}

TEST_F(AtomicFileTest, WritingThroughSymbolicLinksReplacesWhatTheyLeadToAndKeepsThem)
{
    const fs::path real = folder / "real" / "doc.q7";
    fs::create_directories(real.parent_path());
    std::ofstream(real) << "old";
    fs::remove(target);
    // A relative link, and an absolute link to that one: a chain.
    fs::create_symlink("real/doc.q7", folder / "relative.q7");
    fs::create_symlink(folder / "relative.q7", target);
    AtomicFileWriter writer(target);
    writer.stream() << "new";
    ASSERT_TRUE(writer.commit()) << writer.error();
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_TRUE(fs::is_symlink(folder / "relative.q7"));
    EXPECT_EQ(contents(), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(real.parent_path()), {}), 1);

    // A link to a file not there yet makes it there.
    const fs::path dangling = folder / "dangling.q7";
    fs::create_symlink("real/later.q7", dangling);
    AtomicFileWriter later(dangling.string());
    later.stream() << "made";
    ASSERT_TRUE(later.commit()) << later.error();
    EXPECT_TRUE(fs::is_symlink(dangling));
    std::ifstream made(folder / "real" / "later.q7");
    std::string text;
    made >> text;
    EXPECT_EQ(text, "made");

    // A loop of links is refused with the system's reason.
    fs::create_symlink("loop-b", folder / "loop-a");
    fs::create_symlink("loop-a", folder / "loop-b");
    AtomicFileWriter looped((folder / "loop-a").string());
    EXPECT_FALSE(looped.isOpen());
    EXPECT_NE(looped.error().find(std::strerror(ELOOP)), std::string::npos) << looped.error();
}

TEST_F(AtomicFileTest, TemporaryFilesOfKilledRunsGoAndThoseOfLiveWritersStay)
{
    const fs::path stale = folder / ".doc.q7.tmp-0badf00d";
    const fs::path unrelated = folder / ".other.q7.tmp-0badf00d";
    std::ofstream(stale) << "half a document";
    std::ofstream(unrelated) << "another target's";
    AtomicFileWriter live(target);
    live.stream() << "live";
    {
        AtomicFileWriter next(target);
        next.stream() << "next";
        ASSERT_TRUE(next.commit()) << next.error();
    }
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(unrelated));
    ASSERT_TRUE(live.commit()) << live.error() << ": a live writer's temporary file was taken for a stale one";
    EXPECT_EQ(contents(), "live");
}

TEST_F(AtomicFileTest, MissingFolderIsReported)
{
    const std::string elsewhere = (folder / "missing" / "doc.q7").string();
    AtomicFileWriter writer(elsewhere);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(writer.commit());
    EXPECT_NE(writer.error().find(elsewhere), std::string::npos) << writer.error();
    EXPECT_FALSE(fs::exists(elsewhere));
}

TEST_F(AtomicFileTest, FolderAsTargetIsRefused)
{
    AtomicFileWriter writer(folder.string());
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(writer.commit());
    EXPECT_NE(writer.error().find("folder"), std::string::npos) << writer.error();
}

TEST_F(AtomicFileTest, FailedStreamWriteIsReportedAndTheOldFileKept)
{
    // What a full disk leaves behind: a stream in a failed state.
    AtomicFileWriter writer(target);
    ASSERT_TRUE(writer.isOpen());
    writer.stream().setstate(std::ios::badbit);
    EXPECT_FALSE(writer.commit());
    EXPECT_EQ(contents(), "old");
    EXPECT_EQ(entries(), 1u);
}

/// Another program at work on the target between a writer's start and its commit, each way it
/// can change it: the commit that expects the file as it was replaces nothing and says so; one
/// that finds it as expected replaces it.
TEST_F(AtomicFileTest, ACommitReplacesOnlyTheFileItExpects)
{
    struct Case {
        const char* what;
        bool targetThereBefore;
        std::function<void(const std::string& target)> meanwhile;
        bool replaced;
        const char* left; // what the target holds afterwards; null: no file
    };
    const auto replaceWith = [](const std::string& text) {
        return [text](const std::string& path) {
            std::ofstream(path + ".other") << text;
            fs::rename(path + ".other", path);
        };
    };
    const Case cases[] = {
        {"left alone", true, [](const std::string&) {}, true, "new"},
        {"replaced by another program's save", true, replaceWith("theirs"), false, "theirs"},
        {"written in place", true, [](const std::string& path) { std::ofstream(path, std::ios::app) << "+theirs"; },
         false, "old+theirs"},
        {"removed", true, [](const std::string& path) { fs::remove(path); }, false, nullptr},
        // cp --preserve=timestamps, rsync --inplace -t, touch -r: the same length and the same
        // modification time, but the inode changed, which no program can set back.
        {"rewritten in place, its time given back", true,
         [](const std::string& path) {
             struct stat before {};
             ASSERT_EQ(::stat(path.c_str(), &before), 0);
             // Past the clock's grain, so that the change time moves.
             std::this_thread::sleep_for(std::chrono::milliseconds(30));
             std::ofstream(path, std::ios::in | std::ios::out) << "OLD";
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
             const FileStamp now = FileStamp::of(path);
             EXPECT_EQ(now.size, before.st_size);
             EXPECT_EQ(now.modifiedSeconds, before.st_mtim.tv_sec);
             EXPECT_EQ(now.modifiedNanoseconds, before.st_mtim.tv_nsec);
         },
         false, "OLD"},
        {"still not there", false, [](const std::string&) {}, true, "new"},
        {"made meanwhile", false, replaceWith("theirs"), false, "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(target);
        if (c.targetThereBefore)
            std::ofstream(target) << "old";
        const FileStamp seen = FileStamp::of(target);
        EXPECT_EQ(seen.exists, c.targetThereBefore);
        AtomicFileWriter writer(target);
        writer.expectTarget(seen);
        writer.stream() << "new";
        c.meanwhile(target);
        EXPECT_EQ(writer.commit(), c.replaced) << writer.error();
        EXPECT_EQ(writer.targetChanged(), !c.replaced);
        if (!c.replaced) {
            EXPECT_NE(writer.error().find("another program changed it"), std::string::npos) << writer.error();
            EXPECT_FALSE(writer.committedStamp().exists);
        }
        EXPECT_EQ(fs::exists(target), c.left != nullptr);
        if (c.left != nullptr) {
            EXPECT_EQ(contents(), c.left);
        }
        EXPECT_EQ(entries(), c.left != nullptr ? 1u : 0u) << "no temporary file is left";
    }
}

/// The stamp a commit gives is that of the file it put in place, not of whatever the path
/// names a moment later: a file another program saves right after it is never taken for it.
TEST_F(AtomicFileTest, TheCommittedStampIsTheWrittenFilesEvenWhenAnotherReplacesItAtOnce)
{
    AtomicFileWriter writer(target);
    writer.stream() << "mine";
    ASSERT_TRUE(writer.commit()) << writer.error();
    const FileStamp mine = writer.committedStamp();
    EXPECT_TRUE(mine.exists);
    EXPECT_EQ(mine, FileStamp::of(target));
    EXPECT_EQ(mine.size, 4);
    std::ofstream(target + ".other") << "theirs!";
    fs::rename(target + ".other", target);
    EXPECT_NE(writer.committedStamp(), FileStamp::of(target));
    EXPECT_EQ(writer.committedStamp(), mine);
}

/// Another program's writer holds the lock on the file for as long as it likes (a program
/// stopped in its commit, a disk that hangs under it): the commit waits for it only so long,
/// then gives up with a clear reason, the file untouched and no temporary left.
TEST_F(AtomicFileTest, ACommitWaitsForAnothersLockOnlySoLong)
{
    const FileStamp seen = FileStamp::of(target);
    const int other = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    AtomicFileWriter writer(target);
    writer.expectTarget(seen);
    writer.setLockPatience(300);
    writer.stream() << "new";
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(writer.commit());
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_GE(waited, std::chrono::milliseconds(290));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_NE(writer.error().find("another program has been writing it"), std::string::npos) << writer.error();
    EXPECT_FALSE(writer.targetChanged()) << "nothing says the file changed: it was not looked at";
    ::close(other);
    EXPECT_EQ(contents(), "old");
    EXPECT_EQ(entries(), 1u) << "no temporary file is left";

    // Let go in time, the commit goes through.
    const int again = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(again, LOCK_EX), 0);
    AtomicFileWriter patient(target);
    patient.expectTarget(seen);
    patient.setLockPatience(10000);
    patient.stream() << "new";
    std::thread letGo([again] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(again);
    });
    EXPECT_TRUE(patient.commit()) << patient.error();
    letGo.join();
    EXPECT_EQ(contents(), "new");
}

/// Two writers that read the same file commit at the same moment, round after round: one
/// replaces it, the other finds it replaced and leaves it; never both.
TEST_F(AtomicFileTest, OfTwoCommitsAtOnceOverTheSameFileOneWinsAndTheOtherIsTold)
{
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        std::ofstream(target) << "old";
        const FileStamp seen = FileStamp::of(target);
        AtomicFileWriter one(target);
        AtomicFileWriter two(target);
        one.expectTarget(seen);
        two.expectTarget(seen);
        one.stream() << "one";
        two.stream() << "two";
        std::atomic<int> ready = 0;
        bool committed[2] = {};
        const auto commit = [&ready](AtomicFileWriter& writer, bool& result) {
            ++ready;
            while (ready.load() < 2) {
            }
            result = writer.commit();
        };
        std::thread first(commit, std::ref(one), std::ref(committed[0]));
        std::thread second(commit, std::ref(two), std::ref(committed[1]));
        first.join();
        second.join();
        ASSERT_NE(committed[0], committed[1]) << "exactly one commit replaces the file";
        EXPECT_EQ(contents(), committed[0] ? "one" : "two");
        EXPECT_TRUE((committed[0] ? two : one).targetChanged());
        EXPECT_EQ((committed[0] ? one : two).committedStamp(), FileStamp::of(target));
        EXPECT_EQ(entries(), 1u);
    }
}

/// Waits until the clock that stamps a change of the file has moved past its last one, so that
/// the next change shows in its change time.
void waitPastChangeTime(const std::string& path)
{
    const FileStamp stamp = FileStamp::of(path);
    for (;;) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > stamp.changedSeconds ||
            (now.tv_sec == stamp.changedSeconds && now.tv_nsec > stamp.changedNanoseconds))
            return;
        std::this_thread::yield();
    }
}

/// What may be done to the file between a save's read and its commit that moves its change time
/// alone, and what the save's look (stillHeldBy) and the commit's last look make of it: a change
/// of attributes over the same bytes is no change; a rewrite whose times were given back is one,
/// and so is any change where the bytes read were never seen.
TEST_F(AtomicFileTest, TheLastLookTellsAChangeOfContentFromAChangeOfAttributes)
{
    struct Case {
        const char* what;
        /// False where the file system cannot do it: the row is passed over.
        std::function<bool(const std::string& path)> change;
        bool bytesSeen;
        bool replaced;
        const char* left;
    };
    const Case cases[] = {
        {"chmod to the same mode", [](const std::string& path) { return ::chmod(path.c_str(), 0644) == 0; }, true,
         true, "new"},
        {"chmod to another mode", [](const std::string& path) { return ::chmod(path.c_str(), 0600) == 0; }, true,
         true, "new"},
        {"chown to its own owner",
         [](const std::string& path) { return ::chown(path.c_str(), ::geteuid(), ::getegid()) == 0; }, true, true,
         "new"},
        {"a hard link, as a backup by links makes",
         [](const std::string& path) { return ::link(path.c_str(), (path + ".backup").c_str()) == 0; }, true, true,
         "new"},
        {"an extended attribute",
         [](const std::string& path) { return ::setxattr(path.c_str(), "user.q7.test", "1", 1, 0) == 0; }, true, true,
         "new"},
        {"read, its access time set (touch -a)",
         [](const std::string& path) {
             const struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
             return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
         },
         true, true, "new"},
        {"its bytes rewritten, its times given back",
         [](const std::string& path) {
             struct stat before {};
             ::stat(path.c_str(), &before);
             std::ofstream(path, std::ios::in | std::ios::out) << "OLD";
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
         },
         true, false, "OLD"},
        {"chmod, the bytes read never seen", [](const std::string& path) { return ::chmod(path.c_str(), 0644) == 0; },
         false, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(target);
        fs::remove(target + ".backup");
        std::ofstream(target) << "old";
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
        const SeenFile seen{FileStamp::of(target), c.bytesSeen ? ContentDigest::ofBytes("old") : ContentDigest{}, 0};
        AtomicFileWriter writer(target);
        writer.expectTarget(seen);
        writer.stream() << "new";
        waitPastChangeTime(target);
        if (!c.change(target)) {
            std::cout << "passed over, the file system cannot: " << c.what << ": " << std::strerror(errno) << "\n";
            continue;
        }
        const FileStamp now = FileStamp::of(target);
        ASSERT_TRUE(seen.stamp.differsOnlyInChangeTime(now)) << "the change time alone moved";
        EXPECT_EQ(seen.stillHeldBy(target, now), c.replaced) << "the save's look";
        EXPECT_EQ(writer.commit(), c.replaced) << writer.error();
        EXPECT_EQ(writer.targetChanged(), !c.replaced);
        EXPECT_EQ(contents(), c.left);
        if (c.replaced) {
            EXPECT_TRUE(writer.committedFile().content.sameBytesAs(ContentDigest::ofBytes("new")))
                << "the file put in place is known by its bytes for the next save";
        }
    }
    fs::remove(target + ".backup");
}

/// Holds the first commit of this program that reaches its rename of the target, as a disk
/// that hangs there does, until let go; a commit still held when the test ends is let go then.
class HeldRename {
public:
    explicit HeldRename(const std::string& target)
    {
        AtomicFileWriter::setRenameProbe([this, target](const std::string& writtenPath) {
            std::unique_lock lock(m_mutex);
            if (writtenPath != target || m_heldOne)
                return;
            m_heldOne = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_letGo; });
        });
    }
    HeldRename(const HeldRename&) = delete;
    HeldRename& operator=(const HeldRename&) = delete;
    ~HeldRename()
    {
        letGo();
        if (m_committing.joinable())
            m_committing.join();
        AtomicFileWriter::setRenameProbe(nullptr);
    }
    /// Commits the writer on a thread of its own and returns once it is held in its rename.
    void commitHeld(AtomicFileWriter& writer)
    {
        m_committing = std::thread([this, &writer] { m_committed = writer.commit(); });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_heldOne; });
    }
    void letGo()
    {
        const std::lock_guard lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }
    /// Lets it go and waits for its commit's end: whether it committed.
    bool land()
    {
        letGo();
        m_committing.join();
        return m_committed;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_heldOne = false;
    bool m_letGo = false;
    bool m_committed = false;
    std::thread m_committing;
};

/// This program's earlier commit of the file is held in its rename by a disk that hangs while a
/// later save of the file commits. A save that saw the file after the earlier commit began takes
/// what that commit puts in place for the file it expects: it writes over it whether it lands
/// before the later look or while the later commit waits for its lock; held past the later one's
/// patience, the later one gives up saying that an earlier save holds the file, not another
/// program. A save that saw the file before the earlier commit began finds it changed.
TEST_F(AtomicFileTest, AnEarlierCommitOfThisProgramIsWaitedForAndWrittenOver)
{
    enum class Lands { BeforeTheLaterCommit, WhileTheLaterWaits, AfterTheLaterGaveUp };
    struct Case {
        const char* what;
        bool seenAfterItBegan;
        Lands lands;
        bool replaced;
        LockHolder gaveUpOn;
        const char* left;
    };
    const Case cases[] = {
        {"it lands before the later commit", true, Lands::BeforeTheLaterCommit, true, LockHolder::Nobody, "later"},
        {"it lands while the later commit waits", true, Lands::WhileTheLaterWaits, true, LockHolder::Nobody, "later"},
        {"it is held past the later one's patience", true, Lands::AfterTheLaterGaveUp, false, LockHolder::ThisProgram,
         "earlier"},
        {"the file was seen before it began", false, Lands::WhileTheLaterWaits, false, LockHolder::Nobody, "earlier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(target) << "old";
        const SeenFile before = SeenFile::of(target);
        HeldRename held(target);
        AtomicFileWriter earlier(target);
        earlier.expectTarget(before);
        earlier.stream() << "earlier";
        held.commitHeld(earlier);
        const SeenFile seen = c.seenAfterItBegan ? SeenFile::of(target) : before;
        EXPECT_EQ(seen.stamp, before.stamp) << "the earlier commit has replaced nothing yet";
        AtomicFileWriter later(target);
        later.expectTarget(seen);
        later.setLockPatience(c.lands == Lands::AfterTheLaterGaveUp ? 300 : 20000);
        later.stream() << "later";
        if (c.lands == Lands::BeforeTheLaterCommit) {
            ASSERT_TRUE(held.land());
            EXPECT_TRUE(seen.stillHeldBy(target, FileStamp::of(target))) << "the later save's look asks nothing";
        }
        std::optional<std::thread> letGo;
        if (c.lands == Lands::WhileTheLaterWaits)
            letGo.emplace([&held] {
                // The outcome is the same if it lands before the later commit takes the lock.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                held.letGo();
            });
        EXPECT_EQ(later.commit(), c.replaced) << later.error();
        if (letGo)
            letGo->join();
        EXPECT_EQ(later.lockHeldBy(), c.gaveUpOn);
        EXPECT_EQ(later.targetChanged(), !c.replaced && c.gaveUpOn == LockHolder::Nobody);
        if (c.gaveUpOn == LockHolder::ThisProgram) {
            EXPECT_NE(later.error().find("an earlier save of it"), std::string::npos) << later.error();
            EXPECT_EQ(later.error().find("another program"), std::string::npos) << later.error();
        }
        if (c.lands != Lands::BeforeTheLaterCommit) {
            EXPECT_TRUE(held.land()) << "the earlier commit lands over the file it expected";
        }
        EXPECT_EQ(contents(), c.left);
        EXPECT_EQ(entries(), 1u) << "no temporary file is left";
    }
}

} // namespace
} // namespace Q7_NS::test

// What a killed write leaves beside its target, and what is never taken for it: the temporary
// file of a write killed before its commit goes when the next writer for that target starts or
// when that document is opened; every other file stays, whatever it looks like.
#include "core_engine/foundation/q7_atomic_file.h"

#include "support/child_process.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Q7_NS::test {
namespace {

namespace fs = std::filesystem;

/// A writer in a process of its own, stopped after its first bytes: one that ends at once is a
/// write killed half-way (nothing of it cleans up); one that waits holds its temporary file
/// until it is killed.
class WriterProcess {
public:
    enum class Ends { AtOnce, WhenKilled };

    WriterProcess(const std::string& target, Ends ends)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            // Never deleted: a killed process runs no destructor.
            auto* writer = new AtomicFileWriter(target);
            const char answer = writer->isOpen() && writer->write("half", 4) && writer->flush() ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1 || ends == Ends::AtOnce)
                ::_exit(0);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = 'n';
        m_writing = m_pid > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
        if (ends == Ends::AtOnce)
            kill();
    }
    ~WriterProcess() { kill(); }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool writing() const { return m_writing; }
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_writing = false;
};

class AtomicFileLeftovers : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("q7_leftovers_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    /// The names in the folder that start as a temporary beside `name` does.
    std::set<std::string> temporariesOf(const std::string& name) const
    {
        std::set<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string file = entry.path().filename().string();
            if (file.starts_with("." + name.substr(0, 16)) && file.find(".tmp") != std::string::npos)
                found.insert(file);
        }
        return found;
    }
    /// The one temporary made beside `name` since those of `before`.
    std::string newTemporary(const std::string& name, const std::set<std::string>& before) const
    {
        std::set<std::string> now = temporariesOf(name);
        for (const std::string& old : before)
            now.erase(old);
        EXPECT_EQ(now.size(), 1u) << name;
        return now.empty() ? std::string() : *now.begin();
    }

    fs::path folder;
};

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

TEST_F(AtomicFileLeftovers, AKilledWritesTemporaryGoesAtTheNextWriterOrOpeningAndNoOtherFileDoes)
{
    struct Next {
        const char* what;
        std::function<void(const std::string& target)> run;
    };
    const Next nexts[] = {
        {"the next writer", [](const std::string& target) {
             AtomicFileWriter writer(target);
             writer.stream() << "new";
             EXPECT_TRUE(writer.commit()) << writer.error();
         }},
        {"opening the document", [](const std::string& target) { AtomicFileWriter::removeLeftovers(target); }},
    };
    for (const Next& next : nexts) {
        SCOPED_TRACE(next.what);
        fs::remove_all(folder);
        fs::create_directories(folder / "elsewhere");
        const std::string target = (folder / "doc.q7").string();
        writeText(target, "old");

        // A write of the document under way in another program, and one in this program whose
        // commit is to run on a worker thread; then two killed half-way, of it and of another.
        WriterProcess live(target, WriterProcess::Ends::WhenKilled);
        ASSERT_TRUE(live.writing());
        const std::string liveTemporary = newTemporary("doc.q7", {});
        AtomicFileWriter here(target);
        ASSERT_TRUE(here.write("written here", 12) && here.flush()) << here.error();
        const std::string hereTemporary = newTemporary("doc.q7", {liveTemporary});
        WriterProcess killed(target, WriterProcess::Ends::AtOnce);
        ASSERT_TRUE(killed.writing());
        const std::string killedTemporary = newTemporary("doc.q7", {liveTemporary, hereTemporary});
        WriterProcess otherKilled((folder / "other.q7").string(), WriterProcess::Ends::AtOnce);
        ASSERT_TRUE(otherKilled.writing());
        const std::string otherTemporary = newTemporary("other.q7", {});

        // Files that are not a killed write's temporary of doc.q7, each of a way to mistake one.
        writeText(folder / "precious", "the user's own");
        const std::string lookalikes[] = {
            ".doc.q7.tmp-0BADF00D",  // capital letters: no writer names a file so
            ".doc.q7.tmp-0badf00",   // a digit short
            ".doc.q7.tmp-0badf00d0", // a digit more
            "doc.q7.tmp-0badf00d",   // not hidden
            ".doc.q7.tmp~0badf00d",  // the mark of a cut name, which this one is not
            ".doc.q7.tmp-0badf00g",  // not hexadecimal
            ".doc.q7.tmp-0bad f00",
        };
        for (const std::string& name : lookalikes)
            writeText(folder / name, "a file no writer made");
        writeText(folder / "elsewhere" / ".doc.q7.tmp-0badf00d", "the same name in another folder");
        fs::create_symlink(folder / "precious", folder / ".doc.q7.tmp-11111111");
        ASSERT_EQ(::mkfifo((folder / ".doc.q7.tmp-22222222").c_str(), 0600), 0);
        fs::create_directory(folder / ".doc.q7.tmp-33333333");

        next.run(target);

        EXPECT_FALSE(fs::exists(folder / killedTemporary)) << "the killed write's temporary stayed";
        EXPECT_TRUE(fs::exists(folder / otherTemporary)) << "another document's temporary went";
        EXPECT_TRUE(fs::exists(folder / liveTemporary)) << "a running program's temporary went";
        EXPECT_TRUE(fs::exists(folder / hereTemporary)) << "this program's own temporary went";
        for (const std::string& name : lookalikes)
            EXPECT_EQ(pw_test::readAll(folder / name), "a file no writer made") << name;
        EXPECT_EQ(pw_test::readAll(folder / "elsewhere" / ".doc.q7.tmp-0badf00d"), "the same name in another folder");
        EXPECT_TRUE(fs::is_symlink(folder / ".doc.q7.tmp-11111111"));
        EXPECT_EQ(pw_test::readAll(folder / "precious"), "the user's own");
        EXPECT_TRUE(fs::is_fifo(folder / ".doc.q7.tmp-22222222"));
        EXPECT_TRUE(fs::is_directory(folder / ".doc.q7.tmp-33333333"));

        // The write of this program is committed on another thread, its temporary untouched.
        bool committed = false;
        std::thread worker([&here, &committed] { committed = here.commit(); });
        worker.join();
        EXPECT_TRUE(committed) << here.error();
        EXPECT_EQ(pw_test::readAll(target), "written here");
        // Once its program has ended, the other's temporary is a leftover like any.
        live.kill();
        next.run(target);
        EXPECT_FALSE(fs::exists(folder / liveTemporary));
        EXPECT_TRUE(fs::exists(folder / otherTemporary));
    }
}

TEST_F(AtomicFileLeftovers, LongNamesKeepTheirTemporariesApart)
{
    // Names that begin alike: of 100 bytes, whole in their temporaries' names; of 250, cut and
    // told apart by the rest. A name of the longest length, in two-byte characters, is written.
    const std::string longest = [] {
        std::string name;
        for (int i = 0; i < 126; ++i)
            name += "\xC3\xA9";
        return name + ".q7";
    }();
    ASSERT_EQ(longest.size(), 255u);
    for (const std::size_t shared : {std::size_t{90}, std::size_t{240}}) {
        SCOPED_TRACE(shared);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string first = (folder / (std::string(shared, 'n') + "-first.q7")).string();
        const std::string second = (folder / (std::string(shared, 'n') + "-second.q7")).string();
        WriterProcess killed(second, WriterProcess::Ends::AtOnce);
        ASSERT_TRUE(killed.writing());
        const std::size_t before = static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
        ASSERT_EQ(before, 1u);

        AtomicFileWriter writer(first);
        writer.stream() << "first";
        ASSERT_TRUE(writer.commit()) << writer.error();
        AtomicFileWriter::removeLeftovers(first);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2) << "the other name's temporary went";
        EXPECT_EQ(AtomicFileWriter::removeLeftovers(second), 1);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
    }
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / longest).string();
    WriterProcess killed(path, WriterProcess::Ends::AtOnce);
    ASSERT_TRUE(killed.writing());
    AtomicFileWriter writer(path);
    writer.stream() << "longest";
    ASSERT_TRUE(writer.commit()) << writer.error();
    EXPECT_EQ(pw_test::readAll(path), "longest");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "the killed write's temporary stayed";
}

TEST_F(AtomicFileLeftovers, TheFirstFailureIsGivenInTheSystemsWordsAtTheWriteThatMetIt)
{
    const std::string target = (folder / "doc.q7").string();
    writeText(target, "old");
    // A file size limit refuses a write as a full disk does, with an errno of its own.
    const std::string seen = pw_test::runInChild(
        [&target] {
            AtomicFileWriter writer(target);
            const std::string block(3000, 'x');
            const bool first = writer.write(block.data(), block.size()) && writer.flush();
            const bool second = writer.write(block.data(), block.size()) && writer.flush();
            writer.discard();
            const bool committed = writer.commit();
            return std::string(first ? "first " : "") + (second ? "second " : "") + (committed ? "committed " : "") +
                   "| " + writer.systemReason();
        },
        {.fileSizeLimit = 4096, .withoutFileOverride = false});
    EXPECT_EQ(seen, std::string("first | ") + std::strerror(EFBIG));
    EXPECT_EQ(pw_test::readAll(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);

    AtomicFileWriter intoFolder(folder.string());
    EXPECT_EQ(intoFolder.systemReason(), std::strerror(EISDIR));
}

} // namespace
} // namespace Q7_NS::test

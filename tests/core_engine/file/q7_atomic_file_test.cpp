#include "core_engine/foundation/q7_atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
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

TEST_F(AtomicFileTest, ReadOnlyFolderIsReportedAndTheOldFileKept)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    AtomicFileWriter writer(target);
    EXPECT_FALSE(writer.isOpen());
    writer.stream() << "new";
    EXPECT_FALSE(writer.commit());
    EXPECT_NE(writer.error().find(target), std::string::npos) << writer.error();
    EXPECT_EQ(contents(), "old");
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

} // namespace
} // namespace Q7_NS::test

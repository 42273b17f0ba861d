/*
 * Checks that the file readers accept only regular files and respect a size cap. Each special file
 * is tried in a child process, because a mistake there could block or use up memory instead of
 * failing an expectation. The child sends its outcome back as text, which the parent searches for
 * the path and the reason.
 */
#include "core_engine/foundation/q7_regular_file.h"

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Q7_NS;

namespace {

namespace fs = std::filesystem;

class RegularFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folders;
        // leftovers under the same name are removed first.
        folder = fs::temp_directory_path() / ("q7_regular_file_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(RegularFile, NonRegularFilesAreRefusedBeforeAnyRead)
{
    const std::string fifo = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = (folder / "socket").string();
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure was zeroed and one byte is held back, so the path stays terminated even if it
    // is cut.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // Binding creates the socket's entry in the file system, which is all this case needs.
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {folder.string(), "it is a folder"},
        {fifo, "it is a named pipe"},
        {"/dev/zero", "it is a device"},
        {socketPath, "it is a socket"},
        {(folder / "missing").string(), std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        // A pipe without a writer would block an ordinary open for ever, and /dev/zero would
        // fill memory: the child is stopped long before either could finish.
        const std::string error = pw_test::runInChild(
            [&c] {
                ::alarm(10);
                std::string reason;
                if (readRegularFile(c.path, 1u << 30, reason))
                    return std::string("read");
                RegularFileReader reader(c.path);
                // Success gives a bare word that lacks the expected text, so the checks below
                // fail; otherwise the messages of both ways of reading are joined.
                return reader.isOpen() ? std::string("opened") : reason + "\n" + reader.error();
            },
            {});
        EXPECT_NE(error.find("The file " + c.path + " cannot be"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    ::close(listening);
}

TEST_F(RegularFile, ReadsWholeFilesUpToTheCapAndRefusesLargerOnes)
{
    const std::string path = (folder / "data").string();
    // The file holds 70000 + 3 = 70003 bytes, so the first cap fits exactly and the next is one
    // byte short.
    std::ofstream(path, std::ios::binary) << std::string(70000, 'a') << "end";
    // Starts with old text to show that a successful read clears it.
    std::string error = "stale";
    const auto bytes = readRegularFile(path, 70003, error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(bytes->size(), 70003u);
    EXPECT_EQ(std::string(bytes->end() - 3, bytes->end()), "end");
    EXPECT_TRUE(error.empty());

    EXPECT_FALSE(readRegularFile(path, 70002, error));
    EXPECT_EQ(error, "The file " + path + " cannot be read: it is larger than 70002 bytes");
    EXPECT_FALSE(readRegularFile(path, 1u << 16, error));
    EXPECT_NE(error.find("larger than 65536 bytes"), std::string::npos) << error;
}

} // namespace

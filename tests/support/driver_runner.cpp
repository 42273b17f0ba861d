/*
 * Runs the driver program through the shell in a scratch folder and gives tests its exit code and
 * captured output. SetUp must come first, as it fills in the driver path and the folder that the
 * other methods build on. ScriptFixture adds a document made by the driver itself, then runs step
 * files on it.
 */
#include "support/driver_runner.h"

#include <cstdlib>
#include <fstream>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace pw_test {

DriverFixture::DriverFixture(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}

void DriverFixture::SetUp()
{
    const char* build = std::getenv("PW_BUILD_DIR");
    // The skip returns from SetUp at once and leaves the folder path empty, which TearDown checks.
    if (build == nullptr)
        GTEST_SKIP() << "PW_BUILD_DIR is set by CTest";
    driver = std::string(build) + "/tools/pw_driver";
    folder = std::filesystem::temp_directory_path() / (folderPrefix_ + std::to_string(::getpid()));
    // Clears leftovers of an earlier process that had the same id.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

void DriverFixture::TearDown()
{
    if (!folder.empty())
        std::filesystem::remove_all(folder);
}

int DriverFixture::run(const std::string& arguments)
{
    // Both files are overwritten by each run, so out() and err() show the latest one.
    const std::string command =
        driver + " " + arguments + " >" + (folder / "out").string() + " 2>" + (folder / "err").string();
    const int status = std::system(command.c_str());
    // An exit code of 3 comes back as 3; a status that is no normal exit gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string DriverFixture::path(const std::string& name) const { return (folder / name).string(); }
std::string DriverFixture::out() const { return readAll(folder / "out"); }
std::string DriverFixture::err() const { return readAll(folder / "err"); }
bool DriverFixture::exists(const std::string& name) const { return std::filesystem::exists(folder / name); }

ScriptFixture::ScriptFixture(std::string folderPrefix, std::string makeCommand, std::string documentName)
    : DriverFixture(std::move(folderPrefix)), document(std::move(documentName)), makeCommand_(std::move(makeCommand))
{
}

void ScriptFixture::SetUp()
{
    DriverFixture::SetUp();
    // A skip in the base SetUp returns only from that function, so it is tested again here.
    if (IsSkipped())
        return;
    ASSERT_EQ(run(makeCommand_ + " " + path(document)), 0) << err();
}

std::string ScriptFixture::dumpAfter(const std::string& steps, const std::string& options)
{
    std::ofstream(path("steps.txt")) << steps;
    EXPECT_EQ(run("script " + path(document) + " " + path("steps.txt") + " " + options), 0) << steps << err();
    return out();
}

// Without the marker find() gives npos, and the whole dump is returned.
std::string ScriptFixture::documentPart(const std::string& dump) { return dump.substr(0, dump.find("current spread")); }

} // namespace pw_test

#include "support/driver_runner.h"

#include <cstdlib>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace pw_test {

DriverFixture::DriverFixture(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}

void DriverFixture::SetUp()
{
    const char* build = std::getenv("PW_BUILD_DIR");
    if (build == nullptr)
        GTEST_SKIP() << "PW_BUILD_DIR is set by CTest";
    driver = std::string(build) + "/tools/pw_driver";
    folder = std::filesystem::temp_directory_path() / (folderPrefix_ + std::to_string(::getpid()));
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
    const std::string command =
        driver + " " + arguments + " >" + (folder / "out").string() + " 2>" + (folder / "err").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string DriverFixture::path(const std::string& name) const { return (folder / name).string(); }
std::string DriverFixture::out() const { return readAll(folder / "out"); }
std::string DriverFixture::err() const { return readAll(folder / "err"); }
bool DriverFixture::exists(const std::string& name) const { return std::filesystem::exists(folder / name); }

} // namespace pw_test

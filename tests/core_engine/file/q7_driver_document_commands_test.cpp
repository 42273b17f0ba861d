#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class DriverDocumentCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* build = std::getenv("PW_BUILD_DIR");
        if (build == nullptr)
            GTEST_SKIP() << "PW_BUILD_DIR is set by CTest";
        driver = std::string(build) + "/tools/pw_driver";
        folder = std::filesystem::temp_directory_path() / ("pw_driver_documents_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    /// The driver's exit code; its output goes to the file "out" in the folder.
    int run(const std::string& arguments)
    {
        const std::string command = driver + " " + arguments + " >" + (folder / "out").string() + " 2>" +
                                    (folder / "err").string();
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    std::string driver;
    std::filesystem::path folder;
};

TEST_F(DriverDocumentCommands, NewRoundTripAndInfo)
{
    ASSERT_EQ(run("new --pages 5 --facing " + path("new.q7")), 0) << readAll(folder / "err");
    ASSERT_EQ(run("roundtrip " + path("new.q7") + " " + path("copy.q7")), 0) << readAll(folder / "err");
    // Colour profiles included: the built-in ones carry a fixed date, not the time of the run.
    EXPECT_EQ(readAll(folder / "copy.q7"), readAll(folder / "new.q7"));
    ASSERT_EQ(run("info " + path("copy.q7")), 0);
    EXPECT_EQ(readAll(folder / "out"),
              "pages: 5\nspreads: 3\nmaster spreads: 3\nlayers: 1\nflows: 0\ngraphics: 0\n");

    std::ofstream(path("in.txt")) << "one\ntwo\n";
    ASSERT_EQ(run("import-text " + path("in.txt") + " " + path("text.q7")), 0) << readAll(folder / "err");
    ASSERT_EQ(run("info " + path("text.q7")), 0);
    EXPECT_NE(readAll(folder / "out").find("flows: 1\ngraphics: 1\n"), std::string::npos) << readAll(folder / "out");
}

TEST_F(DriverDocumentCommands, UnreadableInputFailsWithoutCreatingTheOutput)
{
    std::ofstream(path("bad.q7")) << "<q7:File><Document no_of_layers=\"0\"/></q7:File>";
    EXPECT_EQ(run("roundtrip " + path("bad.q7") + " " + path("out.q7")), 1);
    EXPECT_NE(readAll(folder / "err").find("no_of_layers 0 outside"), std::string::npos) << readAll(folder / "err");
    EXPECT_FALSE(std::filesystem::exists(folder / "out.q7"));
    EXPECT_EQ(run("info " + path("missing.q7")), 1);
    EXPECT_EQ(run("new --pages 0 " + path("zero.q7")), 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "zero.q7"));
}

} // namespace

#pragma once

#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pw_test {

/// Runs the built pw_driver as a user's script would, in a scratch folder of the test's own;
/// skipped when CTest has not said where the build is.
class DriverFixture : public ::testing::Test {
protected:
    /// The scratch folder's name begins with the prefix and ends with the process id, so
    /// suites running at once keep apart.
    explicit DriverFixture(std::string folderPrefix);

    void SetUp() override;
    void TearDown() override;

    /// The driver's exit code; its output goes to the files "out" and "err" in the folder.
    int run(const std::string& arguments);
    std::string path(const std::string& name) const;
    std::string out() const;
    std::string err() const;
    bool exists(const std::string& name) const;

    std::string driver;
    std::filesystem::path folder;

private:
    std::string folderPrefix_;
};

/// A driver fixture whose test document is made before each test by a driver command ("new",
/// "gen-book ..."), with scripts run on it as a user runs them.
class ScriptFixture : public DriverFixture {
protected:
    ScriptFixture(std::string folderPrefix, std::string makeCommand, std::string document);

    void SetUp() override;

    /// Writes the steps to "steps.txt" and runs them on the document with the options; a run
    /// that fails fails the test. Returns the driver's output.
    std::string dumpAfter(const std::string& steps, const std::string& options = "--dump --session");
    /// The dump without the session's part (selection, undo and redo depths).
    static std::string documentPart(const std::string& dump);
    /// What a file of the scratch folder holds (empty when there is none).
    std::string file(const std::string& name) const { return readAll(folder / name); }

    std::string document;

private:
    std::string makeCommand_;
};

} // namespace pw_test

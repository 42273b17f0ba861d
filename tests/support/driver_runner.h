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

} // namespace pw_test

#pragma once

#include <string>

namespace pw_test {

/// What a shell command did: its exit status (-1 when it did not exit normally or could not
/// start) and its standard output.
struct CommandResult {
    int status = -1;
    std::string output;
};

/// Runs a command through the shell.
CommandResult runCommand(const std::string& command);

/// Whether a command-line tool is on the PATH.
bool haveTool(const std::string& name);

} // namespace pw_test

/// Skips the running test when a tool is missing.
#define PW_REQUIRE_TOOL(tool)                                                                                      \
    do {                                                                                                           \
        if (!::pw_test::haveTool(tool))                                                                            \
            GTEST_SKIP() << tool << " is not installed";                                                           \
    } while (0)

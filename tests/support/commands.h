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

} // namespace pw_test

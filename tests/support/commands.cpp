/*
 * Runs shell commands through popen, collecting standard output until it ends and only then the
 * exit status, and looks tools up the same way.
 */
#include "support/commands.h"

#include <array>
#include <cstdio>

#include <sys/wait.h>

namespace pw_test {

CommandResult runCommand(const std::string& command)
{
    CommandResult result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // A shell killed by a signal has no exit status and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool haveTool(const std::string& name)
{
    return runCommand("command -v " + name + " >/dev/null 2>&1").status == 0;
}

} // namespace pw_test

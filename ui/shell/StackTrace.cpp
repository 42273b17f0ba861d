#include "ui/shell/StackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace Q7_NS {

namespace {

constexpr int kMaxFrames = 128;

/// What one frame resolves to.
struct FrameName {
    std::string module;
    uintptr_t offset = 0;      ///< from the module's load address
    uintptr_t lookup = 0;      ///< the address addr2line reads for this module
    std::string function;      ///< empty when unknown
    std::string location;      ///< "file:line", empty when unknown
};

/// A return address points after its call; one byte back lies inside the call, which
/// matters when the call is the last instruction of a function that does not return.
uintptr_t callSite(void* returnAddress)
{
    return reinterpret_cast<uintptr_t>(returnAddress) - 1;
}

/// Position-independent modules are read by addr2line at their offsets, fixed-address
/// executables at their run-time addresses.
bool isFixedAddressModule(const void* base)
{
    const auto* header = static_cast<const ElfW(Ehdr)*>(base);
    return header && header->e_type == ET_EXEC;
}

/// GCC moves the rarely run part of a function (often the path that throws) into a
/// separate block named "<function>.cold"; the report names the function itself.
std::string withoutColdSuffix(std::string function)
{
    for (const std::string suffix : {".cold", " [clone .cold]"}) {
        if (function.size() > suffix.size() && function.ends_with(suffix))
            function.erase(function.size() - suffix.size());
    }
    return function;
}

/// The loader names the program by the argv[0] it was started with, which addr2line
/// cannot open when the program was found through PATH; the kernel knows its real file.
struct MainProgram {
    const void* base = nullptr;
    std::string path;
};

MainProgram findMainProgram()
{
    MainProgram program;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(getauxval(AT_PHDR)), &info) != 0)
        program.base = info.dli_fbase;
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0)
        program.path.assign(path, static_cast<size_t>(length));
    return program;
}

FrameName nameFromLoader(uintptr_t address, const MainProgram& program)
{
    FrameName frame;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0)
        return frame;
    if (info.dli_fbase == program.base && !program.path.empty())
        frame.module = program.path;
    else if (info.dli_fname)
        frame.module = info.dli_fname;
    const auto base = reinterpret_cast<uintptr_t>(info.dli_fbase);
    frame.offset = address - base;
    frame.lookup = isFixedAddressModule(info.dli_fbase) ? address : frame.offset;
    if (info.dli_sname)
        frame.function = withoutColdSuffix(StackTrace::demangle(info.dli_sname));
    return frame;
}

/// Runs addr2line on one module for several addresses; its output is two lines per address
/// (function, file:line), or nothing when the tool is missing or fails.
std::vector<std::string> runAddr2line(const std::string& module, const std::vector<uintptr_t>& addresses)
{
    std::vector<std::string> args = {"addr2line", "-f", "-C", "-e", module};
    for (uintptr_t address : addresses) {
        char text[2 + 2 * sizeof(uintptr_t) + 1];
        std::snprintf(text, sizeof text, "0x%jx", static_cast<uintmax_t>(address));
        args.emplace_back(text);
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "addr2line", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);

    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
            if (count > 0) {
                output.append(buffer, static_cast<size_t>(count));
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            break;
        }
    }
    close(pipeEnds[0]);
    if (spawned != 0)
        return {};
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};

    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    if (lines.size() != 2 * addresses.size())
        return {};
    return lines;
}

bool isUnknown(const std::string& text)
{
    return text.empty() || text.rfind("??", 0) == 0;
}

/// Fills in the names addr2line knows, module by module; it reads the full symbol table
/// and the debug information, which name static functions the loader cannot.
void nameFromAddr2line(std::vector<FrameName>& frames)
{
    std::map<std::string, std::vector<size_t>> byModule;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!frames[i].module.empty())
            byModule[frames[i].module].push_back(i);
    }
    for (const auto& [module, indices] : byModule) {
        std::vector<uintptr_t> addresses;
        for (size_t index : indices)
            addresses.push_back(frames[index].lookup);
        const std::vector<std::string> lines = runAddr2line(module, addresses);
        if (lines.empty())
            continue;
        for (size_t k = 0; k < indices.size(); ++k) {
            FrameName& frame = frames[indices[k]];
            if (!isUnknown(lines[2 * k]))
                frame.function = withoutColdSuffix(lines[2 * k]);
            if (!isUnknown(lines[2 * k + 1]))
                frame.location = lines[2 * k + 1];
        }
    }
}

std::string moduleName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::vector<void*> StackTrace::capture()
{
    void* buffer[kMaxFrames + 1];
    const int count = backtrace(buffer, kMaxFrames + 1);
    // The first address lies in this function, which the report need not show.
    if (count <= 1)
        return {};
    return std::vector<void*>(buffer + 1, buffer + count);
}

std::vector<std::string> StackTrace::symbolise(const std::vector<void*>& frames)
{
    const MainProgram program = findMainProgram();
    std::vector<FrameName> names;
    names.reserve(frames.size());
    for (void* address : frames)
        names.push_back(nameFromLoader(callSite(address), program));
    nameFromAddr2line(names);

    std::vector<std::string> lines;
    lines.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const FrameName& frame = names[i];
        std::ostringstream line;
        line << '#' << i << "  " << (frame.function.empty() ? "??" : frame.function);
        if (!frame.location.empty())
            line << " at " << frame.location;
        if (!frame.module.empty())
            line << "  (" << moduleName(frame.module) << "+0x" << std::hex << frame.offset << ')';
        lines.push_back(line.str());
    }
    return lines;
}

std::string StackTrace::demangle(const std::string& name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !plain)
        return name;
    return plain.get();
}

} // namespace Q7_NS

#include "integration/images/q7_child_process.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Q7_NS {

namespace {

namespace fs = std::filesystem;

/// The child's first steps, on the parent's memory before it runs its program: other threads
/// of the parent may hold locks meanwhile, so only async-signal-safe calls are made here.
bool confineChild(pid_t parent, const ChildLimits& limits, int devNull)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setpgid(0, 0);
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return false;
    // The parent may have died before the death signal was armed; then nobody waits.
    if (getppid() != parent)
        return false;
    if (limits.addressSpace) {
        const rlimit space{static_cast<rlim_t>(*limits.addressSpace), static_cast<rlim_t>(*limits.addressSpace)};
        if (setrlimit(RLIMIT_AS, &space) != 0)
            return false;
    }
    for (int fd = 0; fd <= 2; ++fd) {
        if (dup2(devNull, fd) < 0)
            return false;
    }
    if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0) {
        const long most = sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < (most > 0 ? most : 1024); ++fd)
            close(static_cast<int>(fd));
    }
    return true;
}

/// Waits for the child until the time limit; a child still running then is killed with its
/// whole group. Whatever else the group holds is killed when the child has ended, too.
ChildOutcome waitForChild(pid_t child, const ChildLimits& limits)
{
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    auto pause = std::chrono::microseconds(500);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR) {
            kill(-child, SIGKILL);
            return ChildOutcome::Failed;
        }
        const bool cancelled = limits.cancelled != nullptr && limits.cancelled->load();
        if (cancelled || std::chrono::steady_clock::now() >= deadline) {
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return cancelled ? ChildOutcome::Cancelled : ChildOutcome::TimedOut;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    kill(-child, SIGKILL);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildOutcome::Succeeded : ChildOutcome::Failed;
}

/// The program's path: the name itself when it holds a slash, else the first executable of
/// that name on the PATH; empty when there is none.
std::string findProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr && *path != '\0' ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

/// What a spawned child needs, made before it starts.
struct SpawnArguments {
    pid_t parent;
    const ChildLimits* limits;
    int devNull;
    const char* path;
    char** argv;
    char** envp;
};

/// The stack a spawned child runs on until it becomes the program.
constexpr std::size_t kSpawnStackBytes = 64 * 1024;

/// A spawned child's first steps, on memory it shares with this process: only system calls.
/// The handlers of this process would run in its memory, so every caught signal goes back to
/// its default before the signals are let in.
int spawnedChild(void* raw)
{
    const auto* spawn = static_cast<const SpawnArguments*>(raw);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN && action.sa_handler != SIG_DFL) {
            action.sa_handler = SIG_DFL;
            action.sa_flags = 0;
            sigaction(signal, &action, nullptr);
        }
    }
    if (confineChild(spawn->parent, *spawn->limits, spawn->devNull))
        execve(spawn->path, spawn->argv, spawn->envp);
    _exit(127);
}

std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

fs::path temporaryBase()
{
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    return error ? fs::path("/tmp") : base;
}

/// The process id in a folder's name ("<prefix><pid>-XXXXXX"); 0 for another name.
pid_t ownerOfFolder(const std::string& name, const std::string& prefix)
{
    if (!name.starts_with(prefix))
        return 0;
    const std::size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || dash == prefix.size())
        return 0;
    pid_t pid = 0;
    for (std::size_t i = prefix.size(); i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9' || pid > 100000000)
            return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

/// Removes the folders of processes that died before they could (killed while their child
/// ran); folders of live processes and of other users stay.
void removeFoldersOfEndedRuns(const fs::path& base, const std::string& prefix)
{
    std::error_code error;
    for (fs::directory_iterator entry(base, error), end; !error && entry != end; entry.increment(error)) {
        const pid_t owner = ownerOfFolder(entry->path().filename().string(), prefix);
        if (owner <= 0 || owner == getpid())
            continue;
        struct stat status {};
        if (lstat(entry->path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
            continue;
        if (kill(owner, 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove_all(entry->path(), ignored);
        }
    }
}

} // namespace

ChildOutcome runConfinedProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment, const ChildLimits& limits)
{
    const std::string path = findProgram(program);
    if (path.empty())
        return ChildOutcome::NotStarted;
    // Everything the child needs is made before the fork.
    std::vector<std::string> argumentTexts = arguments;
    argumentTexts.insert(argumentTexts.begin(), program);
    std::vector<std::string> environmentTexts = environment;
    std::vector<char*> argv = pointersTo(argumentTexts);
    std::vector<char*> envp = pointersTo(environmentTexts);
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0)
        return ChildOutcome::NotStarted;
    SpawnArguments spawn{getpid(), &limits, devNull, path.c_str(), argv.data(), envp.data()};
    // The child shares this process's memory until it runs the program, as posix_spawn makes
    // one: no page table is copied and no page goes copy-on-write, so that the threads that go
    // on working meanwhile (the window's) never wait on the kernel for it. Signals stay blocked
    // here until the child has gone its own way.
    alignas(16) static thread_local std::array<char, kSpawnStackBytes> stack;
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t child = clone(&spawnedChild, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD, &spawn);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    close(devNull);
    if (child < 0)
        return ChildOutcome::NotStarted;
    // Set from both sides, so that the group exists whichever runs first.
    setpgid(child, child);
    return waitForChild(child, limits);
}

PrivateTemporaryFolder::PrivateTemporaryFolder(const std::string& prefix)
{
    const fs::path base = temporaryBase();
    removeFoldersOfEndedRuns(base, prefix);
    std::string pattern = (base / (prefix + std::to_string(getpid()) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()))
        m_path = pattern;
}

PrivateTemporaryFolder::~PrivateTemporaryFolder()
{
    if (m_path.empty())
        return;
    std::error_code error;
    fs::remove_all(m_path, error);
}

bool PrivateTemporaryFolder::write(const char* name, const std::vector<std::uint8_t>& bytes) const
{
    if (m_path.empty())
        return false;
    std::ofstream out(file(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

std::vector<std::string> environmentWithTemporaryFolder(const std::string& folder)
{
    std::vector<std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.starts_with("TMPDIR=") || text.starts_with("TEMP=") || text.starts_with("TMP="))
            continue;
        environment.push_back(text);
    }
    for (const char* name : {"TMPDIR=", "TEMP=", "TMP="})
        environment.push_back(name + folder);
    return environment;
}

} // namespace Q7_NS

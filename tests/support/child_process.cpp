/*
 * Runs a piece of work in a forked process, so that limits and dropped privileges never touch the
 * test program itself. The child applies its options, runs the work and sends the text back
 * through a pipe; its exit status tells the parent whether that text counts.
 */
#include "support/child_process.h"

#include <cerrno>
#include <csignal>

#include <grp.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pw_test {

namespace {

/// The unprivileged user and group of Debian and most systems.
constexpr uid_t kNobody = 65534;

bool holdIn(const ChildOptions& options)
{
    // The signal's default action would kill the process at the limit; ignored, it leaves the
    // write to fail with EFBIG.
    if (options.fileSizeLimit) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit), static_cast<rlim_t>(*options.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return false;
    }
    // The user goes last, since without root the groups could no longer be changed.
    if (options.withoutFileOverride && ::geteuid() == 0)
        return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0
            && ::setresuid(kNobody, kNobody, kNobody) == 0;
    return true;
}

} // namespace

std::string runInChild(const std::function<std::string()>& work, const ChildOptions& options)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "child failed";
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return "child failed";
    }
    if (child == 0) {
        ::close(channel[0]);
        int status = 1;
        if (holdIn(options)) {
            const std::string text = work();
            status = ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
        }
        ::_exit(status);
    }
    ::close(channel[1]);
    // Reads to the end before waiting: a child with more text than the pipe holds would otherwise
    // block in write while the parent waited for it.
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(channel[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "child failed";
}

} // namespace pw_test

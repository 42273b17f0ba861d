/* A network share that lags or stops answering, for the checks of the real program: loaded with
 * LD_PRELOAD, it slows every call that names a path under PW_SLOW_FOLDER (a look at a file, an
 * open, a listing, a lock's file, a rename) by PW_SLOW_MS milliseconds while the file
 * PW_SLOW_GATE exists, and holds each such call for as long as the file PW_STOP_GATE exists (a
 * share that stopped answering), keeping PW_STOP_GATE".held" meanwhile. Each such call the
 * program's main thread (the window's) makes while a gate exists is written to PW_SLOW_LOG, one
 * line "<call> <path>", so that a check can tell which calls the window made itself; those of the
 * main threads of the processes the program starts (its file choosers), which inherit the library,
 * go to PW_SLOW_LOG".children". Without those variables every call goes straight through. */
#define _GNU_SOURCE
#include <dirent.h>
#include <execinfo.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#define REAL(name) static __typeof__(name)* real_##name; if (real_##name == NULL) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

static int gateOpen(const char* variable)
{
    const char* gate = getenv(variable);
    struct stat seen;
    /* A look by system call: the library's own stat would come back here. */
    return gate != NULL && syscall(SYS_newfstatat, AT_FDCWD, gate, &seen, 0) == 0;
}

static int underFolder(int folder, const char* path)
{
    const char* slow = getenv("PW_SLOW_FOLDER");
    if (slow == NULL || path == NULL)
        return 0;
    if (path[0] != '/') {
        /* A name relative to a folder descriptor: the folder's own path says where it is. */
        char link[64];
        char where[4096];
        if (folder == AT_FDCWD)
            snprintf(link, sizeof link, "/proc/self/cwd");
        else
            snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
        const ssize_t length = syscall(SYS_readlink, link, where, sizeof where - 1);
        if (length <= 0)
            return 0;
        where[length] = '\0';
        return strncmp(where, slow, strlen(slow)) == 0;
    }
    return strncmp(path, slow, strlen(slow)) == 0;
}

/* The first process that loads the library is the program: it names itself for the processes it
 * starts, which inherit its environment. */
__attribute__((constructor)) static void nameTheProgram(void)
{
    if (getenv("PW_SLOW_PROGRAM") != NULL)
        return;
    char pid[32];
    snprintf(pid, sizeof pid, "%d", (int)getpid());
    setenv("PW_SLOW_PROGRAM", pid, 0);
}

static void noteFromMainThread(const char* call, const char* path)
{
    const char* logPath = getenv("PW_SLOW_LOG");
    if (logPath == NULL || syscall(SYS_gettid) != getpid())
        return;
    const char* program = getenv("PW_SLOW_PROGRAM");
    char childrenLog[4200];
    if (program != NULL && atol(program) != (long)getpid()) {
        snprintf(childrenLog, sizeof childrenLog, "%s.children", logPath);
        logPath = childrenLog;
    }
    char line[4200];
    const int length = snprintf(line, sizeof line, "%s %s\n", call, path);
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (length > 0)
        syscall(SYS_write, fd, line, (size_t)(length < (int)sizeof line ? length : (int)sizeof line - 1));
    /* With PW_SLOW_STACKS, the call's stack too, for a look at who made it. */
    if (getenv("PW_SLOW_STACKS") != NULL) {
        void* frames[48];
        const int count = backtrace(frames, 48);
        backtrace_symbols_fd(frames, count, fd);
    }
    syscall(SYS_close, fd);
}

static void lag(int folder, const char* path, const char* call)
{
    if (!underFolder(folder, path))
        return;
    const int slow = gateOpen("PW_SLOW_GATE");
    const int stopped = gateOpen("PW_STOP_GATE");
    if (!slow && !stopped)
        return;
    noteFromMainThread(call, path);
    if (slow) {
        const char* delay = getenv("PW_SLOW_MS");
        const long ms = delay != NULL ? atol(delay) : 0;
        const struct timespec wait = {ms / 1000, (ms % 1000) * 1000 * 1000};
        nanosleep(&wait, NULL);
    }
    if (stopped) {
        char held[4096];
        snprintf(held, sizeof held, "%s.held", getenv("PW_STOP_GATE"));
        const int marker = (int)syscall(SYS_openat, AT_FDCWD, held, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (marker >= 0)
            syscall(SYS_close, marker);
        const struct timespec step = {0, 20 * 1000 * 1000};
        while (gateOpen("PW_STOP_GATE"))
            nanosleep(&step, NULL);
    }
}

int stat(const char* path, struct stat* status) { REAL(stat); lag(AT_FDCWD, path, "stat"); return real_stat(path, status); }
int stat64(const char* path, struct stat64* status) { REAL(stat64); lag(AT_FDCWD, path, "stat"); return real_stat64(path, status); }
int lstat(const char* path, struct stat* status) { REAL(lstat); lag(AT_FDCWD, path, "lstat"); return real_lstat(path, status); }
int lstat64(const char* path, struct stat64* status) { REAL(lstat64); lag(AT_FDCWD, path, "lstat"); return real_lstat64(path, status); }
int fstatat(int folder, const char* path, struct stat* status, int flags)
{
    REAL(fstatat);
    if (path[0] != '\0')
        lag(folder, path, "fstatat");
    return real_fstatat(folder, path, status, flags);
}
int fstatat64(int folder, const char* path, struct stat64* status, int flags)
{
    REAL(fstatat64);
    if (path[0] != '\0')
        lag(folder, path, "fstatat");
    return real_fstatat64(folder, path, status, flags);
}
int statx(int folder, const char* path, int flags, unsigned int mask, struct statx* status)
{
    REAL(statx);
    if (path[0] != '\0')
        lag(folder, path, "statx");
    return real_statx(folder, path, flags, mask, status);
}
int access(const char* path, int mode) { REAL(access); lag(AT_FDCWD, path, "access"); return real_access(path, mode); }
int faccessat(int folder, const char* path, int mode, int flags)
{
    REAL(faccessat);
    lag(folder, path, "faccessat");
    return real_faccessat(folder, path, mode, flags);
}
int mkdir(const char* path, mode_t mode) { REAL(mkdir); lag(AT_FDCWD, path, "mkdir"); return real_mkdir(path, mode); }
int unlink(const char* path) { REAL(unlink); lag(AT_FDCWD, path, "unlink"); return real_unlink(path); }
int unlinkat(int folder, const char* path, int flags)
{
    REAL(unlinkat);
    lag(folder, path, "unlinkat");
    return real_unlinkat(folder, path, flags);
}
ssize_t readlink(const char* path, char* buffer, size_t size)
{
    REAL(readlink);
    lag(AT_FDCWD, path, "readlink");
    return real_readlink(path, buffer, size);
}
long pathconf(const char* path, int name) { REAL(pathconf); lag(AT_FDCWD, path, "pathconf"); return real_pathconf(path, name); }
DIR* opendir(const char* path) { REAL(opendir); lag(AT_FDCWD, path, "opendir"); return real_opendir(path); }
int rename(const char* from, const char* to) { REAL(rename); lag(AT_FDCWD, to, "rename"); return real_rename(from, to); }
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    REAL(renameat2);
    lag(toFolder, to, "rename");
    return real_renameat2(fromFolder, from, toFolder, to, flags);
}

static mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & __O_TMPFILE) ? (mode_t)va_arg(arguments, int) : 0;
}

int open(const char* path, int flags, ...)
{
    REAL(open);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    lag(AT_FDCWD, path, "open");
    return real_open(path, flags, mode);
}
int open64(const char* path, int flags, ...)
{
    REAL(open64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    lag(AT_FDCWD, path, "open");
    return real_open64(path, flags, mode);
}
int openat(int folder, const char* path, int flags, ...)
{
    REAL(openat);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    lag(folder, path, "openat");
    return real_openat(folder, path, flags, mode);
}
int openat64(int folder, const char* path, int flags, ...)
{
    REAL(openat64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    lag(folder, path, "openat");
    return real_openat64(folder, path, flags, mode);
}

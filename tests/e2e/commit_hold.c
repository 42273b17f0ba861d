/* A disk that lags, for the checks of the real program: loaded with LD_PRELOAD, it holds every
 * rename whose new name contains PW_HOLD_MATCH for as long as the file PW_HOLD_FILE exists. While
 * it holds one it keeps the file PW_HOLD_FILE".held", so that a check knows a save is in its
 * commit (written, not yet in place) and can act meanwhile, then let it go by removing
 * PW_HOLD_FILE. With PW_HOLD_DELAY_MS instead of PW_HOLD_FILE, every such rename is slow: it
 * waits that many milliseconds and goes through. Without those variables every call goes
 * straight through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void holdWhileGated(const char* newPath)
{
    const char* match = getenv("PW_HOLD_MATCH");
    const char* gate = getenv("PW_HOLD_FILE");
    const char* delay = getenv("PW_HOLD_DELAY_MS");
    if (match == NULL || newPath == NULL || strstr(newPath, match) == NULL)
        return;
    if (delay != NULL) {
        const long ms = atol(delay);
        const struct timespec slow = {ms / 1000, (ms % 1000) * 1000 * 1000};
        nanosleep(&slow, NULL);
        return;
    }
    if (gate == NULL)
        return;
    if (access(gate, F_OK) != 0)
        return;
    char held[4096];
    if (snprintf(held, sizeof held, "%s.held", gate) >= (int)sizeof held)
        return;
    const int marker = open(held, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (marker >= 0)
        close(marker);
    const struct timespec step = {0, 20 * 1000 * 1000};
    while (access(gate, F_OK) == 0)
        nanosleep(&step, NULL);
    unlink(held);
}

int rename(const char* oldPath, const char* newPath)
{
    static int (*real)(const char*, const char*);
    if (real == NULL)
        real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    holdWhileGated(newPath);
    return real(oldPath, newPath);
}

int renameat(int oldFolder, const char* oldPath, int newFolder, const char* newPath)
{
    static int (*real)(int, const char*, int, const char*);
    if (real == NULL)
        real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    holdWhileGated(newPath);
    return real(oldFolder, oldPath, newFolder, newPath);
}

int renameat2(int oldFolder, const char* oldPath, int newFolder, const char* newPath, unsigned int flags)
{
    static int (*real)(int, const char*, int, const char*, unsigned int);
    if (real == NULL)
        real = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    holdWhileGated(newPath);
    return real(oldFolder, oldPath, newFolder, newPath, flags);
}

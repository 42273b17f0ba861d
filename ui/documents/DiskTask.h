#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Q7_NS {

/// One piece of a save's work on the disk (a look at the target, a commit, an autosave's
/// removal) on a thread of its own, heard of on the thread of the object that started it, so
/// that a disk that lags or stops answering never stops the window. A task may follow another
/// (it starts once that one has ended, on whichever thread), may be left to itself, and may be
/// handed to the program when what started it goes: its worker then touches nothing but what
/// its work holds and the state it shares, never its starter again.
class DiskTask {
public:
    using Clock = std::chrono::steady_clock;
    /// The work, on the task's thread: true when it did what it was for.
    using Work = std::function<bool()>;
    /// Runs on the receiver's thread once the task has ended, unless the task was left, waited
    /// for or destroyed before.
    using Ended = std::function<void()>;

    /// Starts the work on a thread of its own, once `after` (when given) has ended; `ended` is
    /// posted to `receiver`. Null, with `error` in the system's words, when no thread can be
    /// made (a limit on threads or memory): nothing of the work has run then.
    static std::unique_ptr<DiskTask> start(Work work, QObject& receiver, Ended ended, std::string& error,
                                           const DiskTask* after = nullptr);
    /// Waits for a worker still running (one that was neither left nor handed on).
    ~DiskTask();
    DiskTask(const DiskTask&) = delete;
    DiskTask& operator=(const DiskTask&) = delete;

    /// Whether the work has ended, and whether it did what it was for.
    bool hasEnded() const;
    bool succeeded() const;
    Clock::time_point startedAt() const { return m_started; }
    /// Waits for the work at most until `deadline`; true when it has ended. `ended` is not
    /// called for a task waited for so: the caller takes its outcome.
    bool waitUntil(Clock::time_point deadline);
    /// Waits for the work at most until `deadline` and leaves `ended` posted, for the
    /// receiver's thread to take (sendPostedEvents, or its loop's next turn); true when ended.
    bool waitForEnd(Clock::time_point deadline) const;
    /// Lets the worker go on alone: it is never joined, and nobody hears of its end.
    void leave();

    /// Hands a task whose starter goes to the program: nobody hears of its end, and the
    /// program's end waits for it (endAll). A task that has ended is simply let go.
    static void handToProgram(std::unique_ptr<DiskTask> task);
    /// The program ends: the tasks handed to it are waited for until `deadline`, and those
    /// still running then are left to themselves. True when none was left.
    static bool endAll(Clock::time_point deadline);
    /// How many tasks handed to the program are still running.
    static int handedOnRunning();
    /// Whether the calling thread's event loop hears a task's end: the program's window thread
    /// does; the driver, a headless run or a thread without an application does not, and does
    /// the disk's work itself.
    static bool heardOnThisThread();
    /// Tests stand in for the system refusing a thread with this (null: the system's own).
    static void setThreadRefusal(std::function<bool()> refuse);

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
        bool succeeded = false;
        /// Null once nobody listens any more.
        QObject* receiver = nullptr;
        Ended onEnded;
    };

    DiskTask();
    void stopListening();

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
    Clock::time_point m_started;
};

} // namespace Q7_NS

#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Q7_NS {

class DocumentFileSink_IF;

/// One file's commit (its flush and rename) on a thread of its own, heard of on the thread of
/// the object that started it. It may be left to itself when the program ends: its worker then
/// touches nothing but the sink and the state it shares, never its starter again.
class BackgroundCommit {
public:
    using Clock = std::chrono::steady_clock;
    /// Runs on the receiver's thread once the commit has ended, unless the commit was left or
    /// destroyed before.
    using Ended = std::function<void()>;

    /// Starts committing the sink on a worker; `ended` is posted to `receiver`.
    BackgroundCommit(std::shared_ptr<DocumentFileSink_IF> sink, QObject& receiver, Ended ended);
    /// Waits for a worker still running (one that was not left).
    ~BackgroundCommit();
    BackgroundCommit(const BackgroundCommit&) = delete;
    BackgroundCommit& operator=(const BackgroundCommit&) = delete;

    /// Whether the worker has ended, and whether the file went in place.
    bool hasEnded() const;
    bool committed() const;
    Clock::time_point startedAt() const { return m_started; }
    /// Waits for the worker at most until `deadline`; true when it has ended. `ended` is not
    /// called for a commit waited for so: the caller takes its outcome.
    bool waitUntil(Clock::time_point deadline);
    /// Lets the worker go on alone: it is never joined, and nobody hears of its end.
    void leave();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
        bool committed = false;
        /// Null once nobody listens any more.
        QObject* receiver = nullptr;
        Ended onEnded;
    };

    void stopListening();

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
    Clock::time_point m_started;
};

} // namespace Q7_NS

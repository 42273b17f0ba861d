// A save's commit held where the test says, as a disk that lags holds it, by gates that a commit
// handed to the program shares: whatever the test's end, no commit waits for it or reaches it.
#pragma once

#include "ui/documents/DocumentProxy.h"
#include "ui/documents/SaveFileSink.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pw_test {

/// Where the test holds a save's commit and lets it go: the commit tells that it began and on
/// which thread, and whether another thread read its outcome before it ended.
class CommitGate {
public:
    /// A commit held longer than `patience` goes on by itself.
    explicit CommitGate(std::chrono::seconds patience = std::chrono::seconds(20)) : m_patience(patience) {}
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_thread = std::this_thread::get_id();
        m_entered = true;
        // A commit held on the window thread would never be let go: it goes on by itself
        // after a while, and the test fails on where it ran instead of hanging.
        m_released.wait_for(lock, m_patience, [this] { return m_open; });
    }
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_released.notify_all();
    }
    bool entered() const { return m_entered; }
    std::thread::id thread()
    {
        const std::lock_guard lock(m_mutex);
        return m_thread;
    }
    void noteReadDuringCommit() { m_readDuringCommit = true; }
    /// Whether the outcome of a commit that waited here was read while it still ran: only
    /// its worker may touch the sink until it ends.
    bool readDuringCommit() const { return m_readDuringCommit; }

private:
    std::chrono::seconds m_patience;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
    std::atomic<bool> m_entered = false;
    std::atomic<bool> m_readDuringCommit = false;
    std::thread::id m_thread;
};

/// A real save file whose commit waits at the gate it shares; a failing one then gives up as a
/// failed flush or rename does, the temporary file removed and the target untouched.
class HeldCommitSink : public Q7_NS::SaveFileSink {
public:
    enum class Ends { Written, Failed };

    HeldCommitSink(std::shared_ptr<CommitGate> gate, Ends ends)
        : SaveFileSink(Writing::AtCommit), m_gate(std::move(gate)), m_ends(ends)
    {
    }
    bool commit() override
    {
        m_committing = true;
        m_gate->pass();
        const bool written = m_ends == Ends::Written ? SaveFileSink::commit() : failCommit();
        m_committing = false;
        return written;
    }
    std::string errorString() const override
    {
        noteRead();
        return m_ends == Ends::Failed ? std::strerror(EIO) : SaveFileSink::errorString();
    }
    bool changedOnDisk() const override
    {
        noteRead();
        return SaveFileSink::changedOnDisk();
    }
    bool failedAtOpen() const override
    {
        noteRead();
        return SaveFileSink::failedAtOpen();
    }
    Q7_NS::FileStamp committedStamp() const override
    {
        noteRead();
        return SaveFileSink::committedStamp();
    }
    Q7_NS::SeenFile committedFile() const override
    {
        noteRead();
        return SaveFileSink::committedFile();
    }
    Q7_NS::HeldLock heldLock() const override
    {
        noteRead();
        return SaveFileSink::heldLock();
    }

private:
    bool failCommit()
    {
        cancel();
        return false;
    }
    void noteRead() const
    {
        if (m_committing && std::this_thread::get_id() != m_gate->thread())
            m_gate->noteReadDuringCommit();
    }

    std::shared_ptr<CommitGate> m_gate;
    Ends m_ends;
    std::atomic<bool> m_committing = false;
};

/// A document's save commits held at the test's gate: each sink made waits at the gate up when
/// it is made, until the test lets that gate go. The test may put up a new gate between saves;
/// every gate put up is let go when this goes, however the test ends, so that no commit handed
/// to the program waits for a test that has ended.
class HeldCommits {
public:
    explicit HeldCommits(HeldCommitSink::Ends ends = HeldCommitSink::Ends::Written,
                         std::chrono::seconds patience = std::chrono::seconds(20))
        : m_gates(std::make_shared<Gates>())
    {
        m_gates->ends = ends;
        m_gates->patience = patience;
        holdNext();
    }
    ~HeldCommits()
    {
        for (const std::shared_ptr<CommitGate>& gate : m_gates->all)
            gate->release();
    }
    HeldCommits(const HeldCommits&) = delete;
    HeldCommits& operator=(const HeldCommits&) = delete;

    /// For DocumentProxy::setSinkFactory; the sinks share the gates with this, and outlive it.
    Q7_NS::DocumentProxy::SinkFactory sinks() const
    {
        return [gates = m_gates] { return std::make_unique<HeldCommitSink>(gates->up, gates->ends); };
    }
    /// Puts up a new gate for the sinks made from now on; the one before holds what it holds.
    void holdNext()
    {
        m_gates->up = std::make_shared<CommitGate>(m_gates->patience);
        m_gates->all.push_back(m_gates->up);
    }
    /// The gate up now.
    CommitGate& gate() const { return *m_gates->up; }
    bool entered() const { return gate().entered(); }
    void release() const { gate().release(); }
    /// Whether the outcome of any commit held here was read while it still ran.
    bool readDuringCommit() const
    {
        for (const std::shared_ptr<CommitGate>& gate : m_gates->all)
            if (gate->readDuringCommit())
                return true;
        return false;
    }

private:
    struct Gates {
        std::shared_ptr<CommitGate> up;
        std::vector<std::shared_ptr<CommitGate>> all;
        HeldCommitSink::Ends ends = HeldCommitSink::Ends::Written;
        std::chrono::seconds patience{20};
    };
    std::shared_ptr<Gates> m_gates;
};

} // namespace pw_test

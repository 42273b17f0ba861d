#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <memory>

class QTimer;

namespace Q7_NS {

/// A check for the end-to-end tests: ticks every 10 ms on the main thread and writes each
/// pause of the event loop longer than 30 ms to a file, as "<ms> <end, monotonic seconds>
/// <own ms>", so that a test can tell how long the window stopped answering while it worked.
/// The own milliseconds are the part of the pause in which the thread was neither waiting in
/// its event loop for something to happen nor ready to run and waiting for a processor: its
/// own work, and whatever else it waited on (a child process, a file, the display server). On
/// a machine busier than its processors a thread with nothing to do wakes late from the event
/// loop's wait and then waits its turn; that pause is the machine's and not in the own time.
class EventLoopProbe : public QObject {
public:
    /// A moment of the probed thread, in nanoseconds: the monotonic clock, and how long the
    /// thread has waited for a processor in all.
    struct Moment {
        std::int64_t wall = 0;
        std::int64_t queued = 0;
    };
    /// The time between two ticks and the thread's own part of it, in nanoseconds.
    struct Pause {
        std::int64_t length = 0;
        std::int64_t own = 0;
    };

    /// The thread's waits in its event loop, summed, from which each pause's own part is told.
    class Ledger {
    public:
        explicit Ledger(Moment start) : m_lastTick(start) {}
        void waitBegan(Moment at);
        void waitEnded(Moment at);
        /// The pause since the last tick (or the start), ending at `at`.
        Pause tick(Moment at);

    private:
        Moment m_lastTick;
        Moment m_waitStart;
        bool m_waiting = false;
        // Since the last tick: the time in the event loop's wait, and the part of it after
        // the thread was woken in which it waited for a processor.
        std::int64_t m_waited = 0;
        std::int64_t m_queuedInWait = 0;
    };

    /// The probe the environment asks for (PW_EVENT_LOOP_PROBE naming the file); null without.
    static std::unique_ptr<EventLoopProbe> fromEnvironment();
    explicit EventLoopProbe(const QString& path);
    ~EventLoopProbe() override;
    EventLoopProbe(const EventLoopProbe&) = delete;
    EventLoopProbe& operator=(const EventLoopProbe&) = delete;

    /// True when the waits of this thread's event loop are seen (GLib's loop, as Qt runs it on
    /// Linux); without, a pause's own part still leaves out the waits for a processor, and
    /// nothing else.
    bool seesEventLoopWaits() const;

private:
    void tick();
    /// This thread's moment now.
    Moment now() const;
    friend struct EventLoopWaits;

    std::FILE* m_file = nullptr;
    int m_schedulerFigures = -1;
    QTimer* m_timer;
    std::unique_ptr<Ledger> m_ledger;
};

} // namespace Q7_NS

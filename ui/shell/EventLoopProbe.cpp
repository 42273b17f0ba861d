/*
 * Measures how long the event loop goes between two timer ticks, and how much of that gap was the
 * thread's own work. A 10 ms timer calls tick(), which reads the clock and the scheduler figure
 * and hands both to the ledger. Between ticks, a function put in place of GLib's poll tells the
 * same ledger when each wait begins and ends. The hook is shared static state held by one probe at
 * a time, and the probe must be made on the thread it watches.
 */
#include "ui/shell/EventLoopProbe.h"

#include <glib.h>

#include <QTimer>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace Q7_NS {

namespace {

constexpr int kTickMilliseconds = 10;
constexpr std::int64_t kReportedPauseNanoseconds = 30'000'000;

std::int64_t monotonicNanoseconds()
{
    timespec clock{};
    clock_gettime(CLOCK_MONOTONIC, &clock);
    return std::int64_t(clock.tv_sec) * 1'000'000'000 + clock.tv_nsec;
}

/// The thread's time waiting for a processor, the second of the kernel's scheduler figures
/// (open on the thread's own file); 0 where the kernel keeps none.
std::int64_t queuedNanoseconds(int figures)
{
    if (figures < 0)
        return 0;
    // pread at offset 0 reads the figures from the start each time through the one open
    // descriptor. The last byte is kept free for the terminator.
    char text[96];
    const ssize_t read = pread(figures, text, sizeof text - 1, 0);
    if (read <= 0)
        return 0;
    text[read] = '\0';
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    // The first parse only steps over the first figure; if it finds no number, end stays at text
    // and the result is 0.
    return end != text ? std::strtoll(end, nullptr, 10) : 0;
}

/// Set on the probed thread only: other threads' loops on GLib's default context are not its.
thread_local bool t_probedThread = false;

} // namespace

/// The probe standing in front of GLib's poll of the default main context, which is where the
/// main thread's event loop waits for events and timers.
struct EventLoopWaits {
    static inline EventLoopProbe* probe = nullptr;
    static inline GPollFunc previous = nullptr;

    static gint poll(GPollFD* fds, guint count, gint timeout)
    {
        // Picked once, so that the begin and the end of a wait go to the same probe.
        EventLoopProbe* const watching = t_probedThread ? probe : nullptr;
        if (watching != nullptr)
            watching->m_ledger->waitBegan(watching->now());
        const gint result = previous(fds, count, timeout);
        if (watching != nullptr)
            watching->m_ledger->waitEnded(watching->now());
        return result;
    }
};

void EventLoopProbe::Ledger::waitBegan(Moment at)
{
    m_waitStart = at;
    m_waiting = true;
}

void EventLoopProbe::Ledger::waitEnded(Moment at)
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_waited += at.wall - m_waitStart.wall;
    // This queued time already lies inside m_waited, so it is kept apart for tick() not to
    // subtract it twice.
    m_queuedInWait += at.queued - m_waitStart.queued;
}

EventLoopProbe::Pause EventLoopProbe::Ledger::tick(Moment at)
{
    // A wait still open counts up to now, and goes on from here.
    if (m_waiting) {
        waitEnded(at);
        waitBegan(at);
    }
    const std::int64_t length = at.wall - m_lastTick.wall;
    const std::int64_t queuedAwake = (at.queued - m_lastTick.queued) - m_queuedInWait;
    // With a length of 50 ms, 30 ms waited, and 12 ms queued of which 5 in the wait, 7 ms were
    // queued awake and 50 - 30 - 7 = 13 ms are the thread's own. The clock and the queue figure
    // are read one after the other, so the clamp keeps small mismatches within the pause.
    const std::int64_t own = std::clamp<std::int64_t>(length - m_waited - queuedAwake, 0, length);
    m_lastTick = at;
    m_waited = 0;
    m_queuedInWait = 0;
    return Pause{length, own};
}

std::unique_ptr<EventLoopProbe> EventLoopProbe::fromEnvironment()
{
    const QString path = qEnvironmentVariable("PW_EVENT_LOOP_PROBE");
    if (path.isEmpty())
        return nullptr;
    return std::make_unique<EventLoopProbe>(path);
}

EventLoopProbe::EventLoopProbe(const QString& path)
    : m_file(std::fopen(path.toLocal8Bit().constData(), "a")),
      m_schedulerFigures(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)), m_timer(new QTimer(this))
{
    // Made before the hook goes in, since the hook uses the ledger without checking for it.
    m_ledger = std::make_unique<Ledger>(now());
    t_probedThread = true;
    // A further probe leaves the first one's hook alone: it still ticks, but its ledger hears of
    // no waits.
    if (EventLoopWaits::probe == nullptr) {
        GMainContext* context = g_main_context_default();
        EventLoopWaits::previous = g_main_context_get_poll_func(context);
        EventLoopWaits::probe = this;
        g_main_context_set_poll_func(context, &EventLoopWaits::poll);
    }
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(kTickMilliseconds);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer->start();
}

EventLoopProbe::~EventLoopProbe()
{
    if (EventLoopWaits::probe == this) {
        g_main_context_set_poll_func(g_main_context_default(), EventLoopWaits::previous);
        EventLoopWaits::probe = nullptr;
    }
    if (m_schedulerFigures >= 0)
        close(m_schedulerFigures);
    if (m_file != nullptr)
        std::fclose(m_file);
}

bool EventLoopProbe::seesEventLoopWaits() const
{
    return EventLoopWaits::probe == this &&
           g_main_context_get_poll_func(g_main_context_default()) == &EventLoopWaits::poll;
}

EventLoopProbe::Moment EventLoopProbe::now() const
{
    return Moment{monotonicNanoseconds(), queuedNanoseconds(m_schedulerFigures)};
}

void EventLoopProbe::tick()
{
    const Moment at = now();
    const Pause pause = m_ledger->tick(at);
    // The ledger has started its next pause by now, whether or not this one is written. A pause of
    // exactly 30 ms is not.
    if (pause.length <= kReportedPauseNanoseconds || m_file == nullptr)
        return;
    // Whole milliseconds are cut, not rounded: 45,700,000 ns is written as 45.
    std::fprintf(m_file, "%" PRId64 " %.3f %" PRId64 "\n", pause.length / 1'000'000, double(at.wall) / 1e9,
                 pause.own / 1'000'000);
    // Flushed at once, so that a reader sees the line while the program still runs.
    std::fflush(m_file);
}

} // namespace Q7_NS

#pragma once

#include <memory>

class QTimer;

namespace Q7_NS {

class Timer_IF;

/// The desktop side of an engine timer: one QTimer on the main thread's event loop that
/// calls its notifyee's `fire` when the interval has elapsed, once or repeatedly.
/// Main thread only; a QCoreApplication must exist before `go`.
class PlatformTimer {
public:
    /// Period 1 second, not repeating, no notifyee.
    PlatformTimer();
    /// `period` in seconds (negative counts as 0); `notifyee` not owned, may be null.
    PlatformTimer(float period, bool repeats, Timer_IF* notifyee);
    ~PlatformTimer();
    PlatformTimer(const PlatformTimer&) = delete;
    PlatformTimer& operator=(const PlatformTimer&) = delete;

    /// Schedules the timer from now; nothing when it is already running.
    void go();
    /// Nothing when it is not running.
    void stop();
    /// Stop, then go: the interval starts again from now.
    void restart();
    bool isRunning() const { return m_IsRunning; }
    /// The interval has elapsed: a one-shot timer is stopped first, so that its notifyee
    /// sees it stopped and may start it again; then the notifyee fires.
    void platformTimerExpired();

    float period() const { return m_Period; }
    bool isCyclic() const { return m_Cyclic; }

private:
    std::unique_ptr<QTimer> m_QTimer;
    bool m_IsRunning = false;
    bool m_Cyclic = false;
    float m_Period = 1.0F;
    Timer_IF* m_TimerNotifyee = nullptr;
    /// Set while a notifyee runs, so that a notifyee which destroys this timer is noticed.
    bool* m_DestroyedWhileFiring = nullptr;
};

} // namespace Q7_NS

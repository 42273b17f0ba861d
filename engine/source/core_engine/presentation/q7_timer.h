#pragma once

#include "core_engine/foundation/q7_timer_if.h"

#include <memory>

namespace Q7_NS {

class Timer;

/// Called back when an engine timer expires.
class TimerNotification_IF {
public:
    virtual ~TimerNotification_IF() = default;
    virtual void timerFired(Timer& timer) = 0;
};

/// The engine's timer: drives a platform timer (owned) and calls its client when it fires.
class Timer : public Timer_IF {
public:
    /// Q7ProgramError when no platform timer factory is installed.
    Timer(TimerMode mode, TimerNotification_IF* client, double seconds);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() override;

    void start() override { m_platform->start(); }
    void stop() override { m_platform->stop(); }
    void restart() override { m_platform->restart(); }
    bool isRunning() const override { return m_platform->isRunning(); }
    /// Tells the client; nothing without one.
    void fire() override;

private:
    std::unique_ptr<Timer_IF> m_platform;
    TimerNotification_IF* m_client;
};

} // namespace Q7_NS

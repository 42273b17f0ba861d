#pragma once

#include "core_engine/foundation/q7_timer_if.h"

#include <memory>

namespace Q7_NS {

class PlatformTimer;

/// The platform timer the engine's timers drive: a Timer_IF over one PlatformTimer. It is
/// never the notifyee itself; the timer it was made for is.
class PlatformTimerAdapter : public Timer_IF {
public:
    /// Stopped; any mode but one-shot repeats. `seconds` is narrowed to single precision,
    /// `notifyee` is not owned.
    PlatformTimerAdapter(TimerMode mode, Timer_IF* notifyee, double seconds);
    ~PlatformTimerAdapter() override;
    PlatformTimerAdapter(const PlatformTimerAdapter&) = delete;
    PlatformTimerAdapter& operator=(const PlatformTimerAdapter&) = delete;

    void start() override;
    void stop() override;
    void restart() override;
    bool isRunning() const override;
    /// Does nothing: the platform timer notifies the engine's timer directly.
    void fire() override;

    const PlatformTimer& platformTimer() const { return *m_Timer; }

    /// The engine's factory (createPlatformTimer) for this adapter: the desktop program hands
    /// it to the engine's start-up (DesktopServices::timers).
    static std::unique_ptr<Timer_IF> create(TimerMode mode, Timer_IF* notifyee, double seconds);

private:
    std::unique_ptr<PlatformTimer> m_Timer;
};

} // namespace Q7_NS

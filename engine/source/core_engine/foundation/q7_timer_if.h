#pragma once

#include "core_engine/foundation/q7_seam.h"

#include <functional>
#include <memory>

namespace Q7_NS {

/// A timer that notifies on the main thread, one-shot or repeating. The engine's timer and
/// the platform timer it drives both implement it; the platform one calls `fire` on the
/// engine's when its interval has elapsed.
class Timer_IF {
public:
    virtual ~Timer_IF() = default;

    /// Schedules the timer; nothing when it is already running.
    virtual void start() = 0;
    /// Unschedules the timer; nothing when it is stopped.
    virtual void stop() = 0;
    /// Stop, then start: the interval starts again from now.
    virtual void restart() = 0;
    virtual bool isRunning() const = 0;
    /// The interval has elapsed.
    virtual void fire() = 0;

protected:
    Timer_IF() = default;
};

/// How often a timer fires once started; the values are the modes the engine passes.
enum class TimerMode : int {
    OneShot = 0,
    Repeating = 1,
};

/// Makes a stopped platform timer that calls `notifyee->fire()` (notifyee not owned, may be
/// null) each time `seconds` elapse; the caller owns the result.
using PlatformTimerFactory =
    std::function<std::unique_ptr<Timer_IF>(TimerMode mode, Timer_IF* notifyee, double seconds)>;

/// The platform's timer factory: the desktop program hands it to the engine's start-up; engine
/// tests install fakes. Empty while no platform makes timers.
using PlatformTimerSeam = Seam<PlatformTimerFactory>;

/// A new stopped platform timer from the installed factory. Throws Q7ProgramError when no
/// factory is installed, and Q7DomainError for an interval that is negative or not finite.
std::unique_ptr<Timer_IF> createPlatformTimer(TimerMode mode, Timer_IF* notifyee, double seconds);

} // namespace Q7_NS

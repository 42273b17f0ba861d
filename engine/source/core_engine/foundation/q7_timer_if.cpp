#include "core_engine/foundation/q7_timer_if.h"

#include "core_engine/foundation/q7_exception.h"

#include <cmath>
#include <utility>

namespace Q7_NS {

std::unique_ptr<Timer_IF> createPlatformTimer(TimerMode mode, Timer_IF* notifyee, double seconds)
{
    const PlatformTimerFactory& factory = PlatformTimerSeam::installed();
    if (!factory)
        throw Q7ProgramError("Timer_IF", "createPlatformTimer", "no platform timer factory installed");
    // A zero interval is a legitimate "as soon as the loop is idle"; a negative or NaN one
    // would reach the platform as a busy loop or an overflowed count.
    if (!std::isfinite(seconds) || seconds < 0.0)
        throw Q7DomainError("Timer_IF", "createPlatformTimer", "interval must be finite and not negative");
    std::unique_ptr<Timer_IF> timer = factory(mode, notifyee, seconds);
    if (!timer)
        throw Q7ProgramError("Timer_IF", "createPlatformTimer", "the platform made no timer");
    return timer;
}

} // namespace Q7_NS

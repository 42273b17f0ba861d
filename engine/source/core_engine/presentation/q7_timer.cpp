/*
 * Hands itself to the platform timer it owns and, when fired, calls a client it does not own.
 */
#include "core_engine/presentation/q7_timer.h"

namespace Q7_NS {

Timer::Timer(TimerMode mode, TimerNotification_IF* client, double seconds)
    : m_platform(createPlatformTimer(mode, this, seconds)), m_client(client)
{
}

Timer::~Timer() = default;

void Timer::fire()
{
    if (m_client)
        m_client->timerFired(*this);
}

} // namespace Q7_NS

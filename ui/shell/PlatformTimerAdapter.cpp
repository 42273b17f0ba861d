/*
 * Forwards the engine's timer calls to one owned PlatformTimer. Expiry does not come back through
 * this object: the notifyee is handed to PlatformTimer at construction and called from there.
 */
#include "ui/shell/PlatformTimerAdapter.h"

#include "ui/shell/PlatformTimer.h"

namespace Q7_NS {

PlatformTimerAdapter::PlatformTimerAdapter(TimerMode mode, Timer_IF* notifyee, double seconds)
    : m_Timer(std::make_unique<PlatformTimer>(static_cast<float>(seconds), mode != TimerMode::OneShot,
                                              notifyee))
{
}

PlatformTimerAdapter::~PlatformTimerAdapter()
{
    m_Timer->stop();
}

void PlatformTimerAdapter::start()
{
    m_Timer->go();
}

void PlatformTimerAdapter::stop()
{
    m_Timer->stop();
}

void PlatformTimerAdapter::restart()
{
    m_Timer->restart();
}

bool PlatformTimerAdapter::isRunning() const
{
    return m_Timer->isRunning();
}

void PlatformTimerAdapter::fire()
{
}

// The caller owns the returned timer, which does not run until start is called.
std::unique_ptr<Timer_IF> PlatformTimerAdapter::create(TimerMode mode, Timer_IF* notifyee, double seconds)
{
    return std::make_unique<PlatformTimerAdapter>(mode, notifyee, seconds);
}

} // namespace Q7_NS

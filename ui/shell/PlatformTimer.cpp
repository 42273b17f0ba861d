#include "ui/shell/PlatformTimer.h"

#include "core_engine/foundation/q7_timer_if.h"

#include <QObject>
#include <QTimer>

#include <climits>
#include <cmath>

namespace Q7_NS {

namespace {

int periodInMilliseconds(float period)
{
    if (!(period > 0.0F))
        return 0;
    const double milliseconds = std::round(static_cast<double>(period) * 1000.0);
    return milliseconds >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(milliseconds);
}

} // namespace

PlatformTimer::PlatformTimer()
    : PlatformTimer(1.0F, false, nullptr)
{
}

PlatformTimer::PlatformTimer(float period, bool repeats, Timer_IF* notifyee)
    : m_QTimer(std::make_unique<QTimer>())
    , m_Cyclic(repeats)
    , m_Period(period)
    , m_TimerNotifyee(notifyee)
{
    m_QTimer->setSingleShot(!m_Cyclic);
    // A coarse timer may fire up to 5 % early; the caret and the press delay should not.
    m_QTimer->setTimerType(Qt::PreciseTimer);
    m_QTimer->setInterval(periodInMilliseconds(m_Period));
    QObject::connect(m_QTimer.get(), &QTimer::timeout, [this] { platformTimerExpired(); });
}

PlatformTimer::~PlatformTimer()
{
    stop();
    if (!m_DestroyedWhileFiring)
        return;
    // Qt is still delivering this QTimer's timeout: deleting it now would pull it from
    // under the event loop, so the loop deletes it once the delivery is over.
    *m_DestroyedWhileFiring = true;
    m_QTimer->disconnect();
    m_QTimer.release()->deleteLater();
}

void PlatformTimer::go()
{
    if (m_IsRunning)
        return;
    m_QTimer->start();
    m_IsRunning = true;
}

void PlatformTimer::stop()
{
    if (!m_IsRunning)
        return;
    m_QTimer->stop();
    m_IsRunning = false;
}

void PlatformTimer::restart()
{
    stop();
    go();
}

void PlatformTimer::platformTimerExpired()
{
    // QTimer has already unscheduled a single-shot timer; only the state follows it.
    if (!m_Cyclic)
        m_IsRunning = false;
    if (!m_TimerNotifyee)
        return;
    // A notifyee may run a nested event loop in which this timer fires again, so the guard
    // of the outer delivery is kept and told too.
    bool destroyed = false;
    bool* outer = m_DestroyedWhileFiring;
    m_DestroyedWhileFiring = &destroyed;
    m_TimerNotifyee->fire();
    if (destroyed) {
        if (outer)
            *outer = true;
        return;
    }
    m_DestroyedWhileFiring = outer;
}

} // namespace Q7_NS

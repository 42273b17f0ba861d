#include "ui/shell/EventLoopProbe.h"

#include <QTimer>

#include <ctime>

namespace Q7_NS {

namespace {

constexpr int kTickMilliseconds = 10;
constexpr qint64 kReportedPauseMilliseconds = 30;

} // namespace

std::unique_ptr<EventLoopProbe> EventLoopProbe::fromEnvironment()
{
    const QString path = qEnvironmentVariable("PW_EVENT_LOOP_PROBE");
    if (path.isEmpty())
        return nullptr;
    return std::make_unique<EventLoopProbe>(path);
}

EventLoopProbe::EventLoopProbe(const QString& path)
    : m_file(std::fopen(path.toLocal8Bit().constData(), "a")), m_timer(new QTimer(this))
{
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(kTickMilliseconds);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_clock.start();
    m_last = m_clock.elapsed();
    m_timer->start();
}

EventLoopProbe::~EventLoopProbe()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void EventLoopProbe::tick()
{
    const qint64 now = m_clock.elapsed();
    const qint64 pause = now - m_last;
    m_last = now;
    if (pause <= kReportedPauseMilliseconds || m_file == nullptr)
        return;
    timespec monotonic{};
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    std::fprintf(m_file, "%lld %.3f\n", static_cast<long long>(pause),
                 double(monotonic.tv_sec) + double(monotonic.tv_nsec) / 1e9);
    std::fflush(m_file);
}

} // namespace Q7_NS

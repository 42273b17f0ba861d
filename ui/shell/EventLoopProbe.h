#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdio>
#include <memory>

class QTimer;

namespace Q7_NS {

/// A check for the end-to-end tests: ticks every 10 ms on the main thread and writes each
/// pause of the event loop longer than 30 ms to a file, as "<ms> <end, monotonic seconds>",
/// so that a test can tell how long the window stopped answering while it worked.
class EventLoopProbe : public QObject {
public:
    /// The probe the environment asks for (PW_EVENT_LOOP_PROBE naming the file); null without.
    static std::unique_ptr<EventLoopProbe> fromEnvironment();
    explicit EventLoopProbe(const QString& path);
    ~EventLoopProbe() override;
    EventLoopProbe(const EventLoopProbe&) = delete;
    EventLoopProbe& operator=(const EventLoopProbe&) = delete;

private:
    void tick();

    std::FILE* m_file = nullptr;
    QTimer* m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
};

} // namespace Q7_NS

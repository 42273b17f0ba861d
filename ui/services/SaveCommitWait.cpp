#include "ui/services/SaveCommitWait.h"

#include "ui/services/InputRefusal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <atomic>
#include <thread>

namespace Q7_NS {

namespace {

/// Commits under way; only the application's thread touches it.
int commitsUnderWay = 0;

} // namespace

bool SaveCommitWait::active() { return commitsUnderWay > 0; }

bool SaveCommitWait::run(const std::function<bool()>& commit)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread())
        return commit();
    ++commitsUnderWay;
    struct Leave {
        ~Leave() { --commitsUnderWay; }
    } leave;
    const InputRefusal refusal;
    // Receives the worker's last word, which wakes the loop below when it sleeps.
    QObject waker;
    std::atomic<bool> done = false;
    bool committed = false;
    {
        std::jthread worker([&] {
            try {
                committed = commit();
            } catch (...) {
                committed = false;
            }
            done.store(true, std::memory_order_release);
            QMetaObject::invokeMethod(&waker, [] {}, Qt::QueuedConnection);
        });
        // Not a QEventLoop: a quit asked for meanwhile ends every loop at once, and this one
        // must not end before the file is in place. The quit takes effect once it is.
        while (!done.load(std::memory_order_acquire))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return committed;
}

} // namespace Q7_NS

#include "ui/services/SaveCommitWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace Q7_NS {

namespace {

/// Commits under way and saves waiting to write; only the application's thread touches them.
int commitsUnderWay = 0;
int savesHeld = 0;

std::vector<std::function<void()>>& keptActions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}

/// Once the last save is done, what was kept runs from the event loop, in the order it was asked
/// for: the save that ended returns to its caller first.
void releaseKeptActions()
{
    if (SaveCommitWait::busy() || keptActions().empty())
        return;
    std::vector<std::function<void()>> actions = std::exchange(keptActions(), {});
    if (QCoreApplication* application = QCoreApplication::instance())
        QTimer::singleShot(0, application, [actions = std::move(actions)] {
            for (const std::function<void()>& action : actions)
                action();
        });
}

/// Set while what waited for the mouse buttons runs: it is carried out then, even when the
/// release was never heard.
bool pointerWaitOver = false;

/// What waits for the mouse buttons to be let go, looked at on a short timer while anything does.
class PointerRelease final : public QObject {
public:
    static PointerRelease& instance()
    {
        static QPointer<PointerRelease> release;
        if (release.isNull())
            release = new PointerRelease(QCoreApplication::instance());
        return *release;
    }

    void add(std::function<void()> action)
    {
        m_actions.push_back(std::move(action));
        if (!m_timer.isActive()) {
            m_waiting.start();
            m_timer.start();
        }
    }

private:
    /// A button the program never hears let go (its release went to a window that took the
    /// pointer) must not hold a save back for ever: past this the save is written all the same.
    static constexpr qint64 kLongestWaitMs = 30'000;

    explicit PointerRelease(QObject* parent) : QObject(parent)
    {
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (SaveCommitWait::pointerHeld() && m_waiting.elapsed() < kLongestWaitMs)
                return;
            m_timer.stop();
            pointerWaitOver = true;
            for (const std::function<void()>& action : std::exchange(m_actions, {}))
                action();
            pointerWaitOver = false;
        });
    }

    QTimer m_timer;
    QElapsedTimer m_waiting;
    std::vector<std::function<void()>> m_actions;
};

} // namespace

bool SaveCommitWait::pointerHeld()
{
    return !pointerWaitOver && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
           QGuiApplication::mouseButtons() != Qt::NoButton;
}

void SaveCommitWait::afterPointerReleased(std::function<void()> action)
{
    if (!action)
        return;
    if (QCoreApplication::instance() == nullptr)
        return action();
    PointerRelease::instance().add(std::move(action));
}

bool SaveCommitWait::active() { return commitsUnderWay > 0; }

bool SaveCommitWait::busy() { return commitsUnderWay > 0 || savesHeld > 0; }

void SaveCommitWait::afterSaves(std::function<void()> action)
{
    if (!action)
        return;
    keptActions().push_back(std::move(action));
    releaseKeptActions();
}

SaveCommitWait::Hold::Hold() { ++savesHeld; }

SaveCommitWait::Hold::~Hold()
{
    --savesHeld;
    releaseKeptActions();
}

bool SaveCommitWait::run(const std::function<bool()>& commit)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread())
        return commit();
    ++commitsUnderWay;
    struct Leave {
        ~Leave()
        {
            --commitsUnderWay;
            releaseKeptActions();
        }
    } leave;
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
        // must not end before the file is in place. The quit takes effect once it is. The
        // user's keys, clicks and wheel turns stay queued, in order, for the loop that called
        // the save: the save in hand returns before any of them can edit, close or save the
        // document.
        while (!done.load(std::memory_order_acquire))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
    return committed;
}

} // namespace Q7_NS

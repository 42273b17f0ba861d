/*
 * Exercises timers made by the platform factory through the engine's timer interface. Each test
 * starts a timer, runs a Qt event loop for a limited time and then examines what the notifyee
 * recorded. Firings arrive only while that loop runs, so a test controls when they can happen.
 * Timings are checked mainly against lower limits, because a busy machine may deliver a firing
 * late.
 */
#include "ui/shell/PlatformTimer.h"

#include "core_engine/foundation/q7_timer_if.h"
#include "support/qt_test_application.h"
#include "ui/shell/PlatformTimerAdapter.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

using namespace Q7_NS;

namespace {

/// The engine side of a timer in these tests: notes the test clock's reading at every
/// firing, whether its timer was running then, and runs an optional reaction.
class RecordingNotifyee : public Timer_IF {
public:
    explicit RecordingNotifyee(const QElapsedTimer& clock)
        : m_clock(clock)
    {
    }

    // Only fire() matters on the receiving side; the other overrides exist to satisfy the
    // interface.
    void start() override {}
    void stop() override {}
    void restart() override {}
    bool isRunning() const override { return false; }
    void fire() override
    {
        firedAt.push_back(m_clock.elapsed());
        // Read before the reaction runs, since that may stop, restart or destroy the timer.
        runningWhenFired.push_back(timer && timer->isRunning());
        if (onFire)
            onFire();
    }

    std::vector<qint64> firedAt;
    std::vector<bool> runningWhenFired;
    Timer_IF* timer = nullptr;
    std::function<void()> onFire;

private:
    const QElapsedTimer& m_clock;
};

class PlatformTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pw_test::qtTestApplication();
        clock.start();
    }

    /// Runs the event loop for `milliseconds` of the test clock.
    static void runEventLoopFor(int milliseconds)
    {
        // The quit is tied to the local loop, so a firing that arrives later cannot end another
        // loop.
        QEventLoop loop;
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Also hands the new timer to the notifyee, which asks it for its running state at each
    // firing.
    std::unique_ptr<Timer_IF> makeTimer(TimerMode mode, double seconds)
    {
        std::unique_ptr<Timer_IF> timer = createPlatformTimer(mode, &notifyee, seconds);
        notifyee.timer = timer.get();
        return timer;
    }

    // Declared before the notifyee, which keeps a reference to it, so the clock is constructed
    // first and destroyed last.
    QElapsedTimer clock;
    RecordingNotifyee notifyee{clock};
};

} // namespace

TEST_F(PlatformTimerTest, FactoryMakesAStoppedAdapterWithASinglePrecisionPeriod)
{
    const std::unique_ptr<Timer_IF> timer = makeTimer(TimerMode::Repeating, 0.025);
    auto* adapter = dynamic_cast<PlatformTimerAdapter*>(timer.get());
    ASSERT_NE(adapter, nullptr);
    EXPECT_FALSE(adapter->isRunning());
    // The period is compared as a float because 0.025 rounded to single precision differs from the
    // double.
    EXPECT_EQ(adapter->platformTimer().period(), 0.025F);
    EXPECT_TRUE(adapter->platformTimer().isCyclic());
    EXPECT_FALSE(makeTimer(TimerMode::OneShot, 0.5)->isRunning());
}

TEST_F(PlatformTimerTest, OneShotFiresOnceAfterItsIntervalAndIsStoppedWhenItFires)
{
    const std::unique_ptr<Timer_IF> timer = makeTimer(TimerMode::OneShot, 0.05);
    const qint64 startedAt = clock.elapsed();
    timer->start();
    EXPECT_TRUE(timer->isRunning());
    // Five intervals long, so a one-shot that wrongly repeated would be caught by the count.
    runEventLoopFor(250);
    ASSERT_EQ(notifyee.firedAt.size(), 1U);
    // Allows one millisecond less than the 50 ms interval.
    EXPECT_GE(notifyee.firedAt[0] - startedAt, 49);
    EXPECT_EQ(notifyee.runningWhenFired, std::vector<bool>{false});
    EXPECT_FALSE(timer->isRunning());
}

TEST_F(PlatformTimerTest, StartingTwiceSchedulesOneTimer)
{
    const std::unique_ptr<Timer_IF> timer = makeTimer(TimerMode::OneShot, 0.03);
    timer->start();
    timer->start();
    runEventLoopFor(10);
    // On a loaded machine the first firing may already have come; the second start then
    // schedules exactly one more, never two.
    const size_t firedBeforeRestart = notifyee.firedAt.size();
    timer->start();
    runEventLoopFor(150);
    EXPECT_EQ(notifyee.firedAt.size(), firedBeforeRestart + 1);
    timer->stop();
    EXPECT_FALSE(timer->isRunning());
}

TEST_F(PlatformTimerTest, RepeatingFiresUntilStopped)
{
    const std::unique_ptr<Timer_IF> timer = makeTimer(TimerMode::Repeating, 0.02);
    notifyee.onFire = [&] {
        if (notifyee.firedAt.size() == 3)
            timer->stop();
    };
    // Read before start(), so the delays measured from it are never too short. The three firings
    // may come no earlier than 19, 39 and 59 ms after it.
    const qint64 startedAt = clock.elapsed();
    timer->start();
    runEventLoopFor(250);
    ASSERT_EQ(notifyee.firedAt.size(), 3U);
    EXPECT_EQ(notifyee.runningWhenFired, (std::vector<bool>{true, true, true}));
    // A late firing may be followed by a quicker one; none comes before its due time.
    for (size_t i = 0; i < notifyee.firedAt.size(); ++i)
        EXPECT_GE(notifyee.firedAt[i] - startedAt, 20 * static_cast<qint64>(i + 1) - 1) << i;
    EXPECT_FALSE(timer->isRunning());
}

TEST_F(PlatformTimerTest, RestartDelaysTheNextFiringByAFullInterval)
{
    const std::unique_ptr<Timer_IF> timer = makeTimer(TimerMode::Repeating, 0.1);
    timer->start();
    // Stops 60 ms into a 100 ms interval. Had restart() kept the old schedule, the next firing
    // would come about 40 ms later, well below the 99 ms required.
    runEventLoopFor(60);
    const qint64 restartedAt = clock.elapsed();
    timer->restart();
    EXPECT_TRUE(timer->isRunning());
    runEventLoopFor(150);
    timer->stop();
    ASSERT_GE(notifyee.firedAt.size(), 1U);
    EXPECT_GE(notifyee.firedAt[0] - restartedAt, 99);
}

TEST_F(PlatformTimerTest, RestartOfAStoppedTimerStartsIt)
{
    const std::unique_ptr<Timer_IF> timer = makeTimer(TimerMode::OneShot, 0.02);
    timer->restart();
    EXPECT_TRUE(timer->isRunning());
    runEventLoopFor(100);
    EXPECT_EQ(notifyee.firedAt.size(), 1U);
}

TEST_F(PlatformTimerTest, OneShotMayBeStartedAgainFromItsNotification)
{
    const std::unique_ptr<Timer_IF> timer = makeTimer(TimerMode::OneShot, 0.02);
    // A one-shot is already stopped when it notifies, so start() begins a fresh interval. The size
    // check ends the chain at two firings.
    notifyee.onFire = [&] {
        if (notifyee.firedAt.size() < 2)
            timer->start();
    };
    timer->start();
    runEventLoopFor(200);
    EXPECT_EQ(notifyee.firedAt.size(), 2U);
    EXPECT_FALSE(timer->isRunning());
}

TEST_F(PlatformTimerTest, StoppedTimerDoesNotFire)
{
    const std::unique_ptr<Timer_IF> timer = makeTimer(TimerMode::Repeating, 0.02);
    timer->start();
    // The second stop() meets a timer that is already stopped and must do no harm.
    timer->stop();
    timer->stop();
    runEventLoopFor(80);
    EXPECT_TRUE(notifyee.firedAt.empty());
}

TEST_F(PlatformTimerTest, NotifyeeMayDestroyTheTimerThatFires)
{
    std::unique_ptr<Timer_IF> timer = makeTimer(TimerMode::Repeating, 0.01);
    // The timer is destroyed while its own notification is still on the call stack. The notifyee's
    // pointer is cleared first so that it does not dangle. The 80 ms leave room for several more
    // 10 ms periods, so a single firing shows that destruction ended the repetition.
    notifyee.onFire = [&] {
        notifyee.timer = nullptr;
        timer.reset();
    };
    timer->start();
    runEventLoopFor(80);
    EXPECT_EQ(notifyee.firedAt.size(), 1U);
    EXPECT_EQ(timer, nullptr);
}

TEST_F(PlatformTimerTest, TimerWithoutANotifyeeStillStopsAfterOneShot)
{
    // Built directly instead of through the factory; expiry must still clear the running state
    // with nobody to notify.
    PlatformTimer timer(0.01F, false, nullptr);
    timer.go();
    runEventLoopFor(60);
    EXPECT_FALSE(timer.isRunning());
}

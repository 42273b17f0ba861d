/*
 * Checks that createPlatformTimer passes its arguments to whatever factory PlatformTimerSeam
 * holds, and that it throws when there is no factory or the interval is unusable. The fixture
 * empties the seam first, then a test installs its own factory, so no real timer runs.
 */
#include "core_engine/foundation/q7_timer_if.h"

#include "core_engine/foundation/q7_exception.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Q7_NS;

namespace {

class NullTimer : public Timer_IF {
public:
    void start() override {}
    void stop() override {}
    void restart() override {}
    bool isRunning() const override { return false; }
    void fire() override {}
};

class PlatformTimerFactoryTest : public ::testing::Test {
protected:
    PlatformTimerSeam::Scoped m_timers{nullptr};
};

} // namespace

TEST_F(PlatformTimerFactoryTest, WithoutAFactoryCreatingATimerIsAProgramError)
{
    EXPECT_THROW(createPlatformTimer(TimerMode::OneShot, nullptr, 0.5), Q7ProgramError);
}

TEST_F(PlatformTimerFactoryTest, FactoryReceivesModeNotifyeeAndInterval)
{
    NullTimer client;
    TimerMode seenMode = TimerMode::OneShot;
    Timer_IF* seenNotifyee = nullptr;
    double seenSeconds = 0.0;
    // The lambda writes to locals of this test, so the installed factory must not be called once
    // the test body has returned.
    PlatformTimerSeam::install([&](TimerMode mode, Timer_IF* notifyee, double seconds) {
        seenMode = mode;
        seenNotifyee = notifyee;
        seenSeconds = seconds;
        return std::make_unique<NullTimer>();
    });
    EXPECT_NE(createPlatformTimer(TimerMode::Repeating, &client, 0.025), nullptr);
    EXPECT_EQ(seenMode, TimerMode::Repeating);
    EXPECT_EQ(seenNotifyee, &client);
    EXPECT_DOUBLE_EQ(seenSeconds, 0.025);
}

TEST_F(PlatformTimerFactoryTest, IntervalsThatCannotBeScheduledAreRefused)
{
    int made = 0;
    PlatformTimerSeam::install([&](TimerMode, Timer_IF*, double) {
        ++made;
        return std::make_unique<NullTimer>();
    });
    for (double seconds : {-0.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(seconds);
        EXPECT_THROW(createPlatformTimer(TimerMode::OneShot, nullptr, seconds), Q7DomainError);
    }
    // Still zero: all three intervals were refused before the factory was reached. Zero seconds
    // itself is valid, as the next call shows.
    EXPECT_EQ(made, 0);
    EXPECT_NE(createPlatformTimer(TimerMode::OneShot, nullptr, 0.0), nullptr);
}

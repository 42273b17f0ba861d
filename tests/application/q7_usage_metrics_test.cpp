/*
 * Runs usage metrics through launches, pauses and quitting over a memory store and a clock that
 * moves only when told, then reads what was stored. Each version has its own list of session
 * durations in whole seconds, and the running session owns the last entry. The defaults are
 * registered before the defaults manager loads them, and the metrics manager is built on that
 * manager before it hears that launching has finished.
 */
#include "application/q7_usage_metrics.h"

#include "application/memory_defaults_store.h"
#include "application/q7_user_defaults.h"

#include <gtest/gtest.h>

using namespace Q7_NS;
using test::MemoryDefaultsStore;

namespace {

using Array = PropertyValue::Array;
using Dictionary = PropertyValue::Dictionary;

/// A version's record as stored.
PropertyValue record(Array durations)
{
    return Dictionary{{"SessionDurations", std::move(durations)}};
}

/// One launch of version 2.1.3 over a store, on a clock the test moves.
struct Launch : ::testing::Test {
    void start()
    {
        registerUserDefaults(store, {true, "DejaVuSans", std::string("2.1.3")});
        defaults = std::make_unique<PWUserDefaultsManager>(store, std::string("2.1.3"));
        metrics = std::make_unique<PWUsageMetricsManager>(*defaults, [this] { return now; });
        metrics->appDidFinishLaunching();
    }
    // The extra 400 milliseconds show that fractions are dropped: periods of 40.4 and 20.4 seconds
    // make 60.8, stored as 60 and not 61.
    void pass(int seconds) { now += std::chrono::milliseconds(seconds * 1000 + 400); }
    PropertyValue storedDurations() const
    {
        return store.objectForKey("UsageMetrics").toDictionary().at("020103").toDictionary().at("SessionDurations");
    }

    MemoryDefaultsStore store;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    // Declared after the store and before the metrics manager, so destruction takes the metrics
    // manager first, then this, then the store.
    std::unique_ptr<PWUserDefaultsManager> defaults;
    std::unique_ptr<PWUsageMetricsManager> metrics;
};

} // namespace

TEST_F(Launch, FirstLaunchOfAVersionWritesOnlyWhenAPeriodEnds)
{
    start();
    EXPECT_EQ(metrics->sessionNumber(), 1);
    EXPECT_EQ(store.objectForKey("UsageMetrics").toDictionary().count("020103"), 0u) << "nothing written at load";
    pass(25);
    metrics->appBecameInactive();
    EXPECT_EQ(storedDurations(), PropertyValue(Array{25}));
    EXPECT_EQ(metrics->activeTimeInSecondsSinceLaunch(), 25);
}

TEST_F(Launch, ThirdLaunchAddsToItsOwnEntry)
{
    // Two durations on record make this the third session, and 100 + 250 gives the earlier total
    // of 350.
    store.stored["UsageMetrics"] = Dictionary{{"020103", record({100, 250})}};
    start();
    EXPECT_EQ(metrics->sessionNumber(), 3);
    EXPECT_EQ(metrics->totalActiveTimeInSecondsForThisVersion(), 350);

    pass(40);
    metrics->appBecameInactive();
    EXPECT_EQ(storedDurations(), PropertyValue(Array{100, 250, 40}));
    EXPECT_EQ(metrics->totalActiveTimeInSecondsForThisVersion(), 390);

    pass(1000); // inactive time is not counted
    metrics->appBecameActive();
    pass(20);
    metrics->appBecameInactive();
    // The second active period raises the session's entry from 40 to 60 rather than adding a
    // fourth one; 100 + 250 + 60 makes 410.
    EXPECT_EQ(storedDurations(), PropertyValue(Array{100, 250, 60}));
    EXPECT_EQ(metrics->totalActiveTimeInSecondsForThisVersion(), 410);
}

TEST_F(Launch, ASecondInactiveNoticeCountsNothingMore)
{
    start();
    pass(30);
    metrics->appBecameInactive();
    pass(500);
    metrics->appBecameInactive(); // the session's own notice after the application's
    EXPECT_EQ(storedDurations(), PropertyValue(Array{30}));
    EXPECT_EQ(metrics->activeTimeInSecondsSinceLaunch(), 30);
    metrics->appWillTerminate(true);
    EXPECT_EQ(metrics->activeTimeInSecondsSinceLaunch(), 30);
}

TEST_F(Launch, QuittingRecordsTheLastPeriodOnlyWhileActive)
{
    start();
    pass(10);
    // With false nothing is written, yet the period stays open, so the next call with true still
    // records its 10 seconds.
    metrics->appWillTerminate(false);
    EXPECT_EQ(store.objectForKey("UsageMetrics").toDictionary().count("020103"), 0u);
    metrics->appWillTerminate(true);
    EXPECT_EQ(storedDurations(), PropertyValue(Array{10}));
}

TEST_F(Launch, OtherVersionsAreCarriedOverKeepingOnlyTheirDurations)
{
    store.stored["UsageMetrics"] = Dictionary{
        {"010000", Dictionary{{"SessionDurations", Array{5, 6}}, {"Stray", "x"}}},
        {"020103", Dictionary{{"Other", 1}}},
    };
    // Only SessionDurations is kept from each record, so Stray and Other are gone once the
    // dictionary is written back.
    start();
    EXPECT_EQ(metrics->sessionNumber(), 1) << "a record without durations loads as an empty list";
    pass(3);
    metrics->appBecameInactive();
    EXPECT_EQ(store.objectForKey("UsageMetrics"),
              PropertyValue(Dictionary{{"010000", record({5, 6})}, {"020103", record({3})}}));
}

TEST_F(Launch, NoticesBeforeLaunchingFinishesLoseNothing)
{
    store.stored["UsageMetrics"] = Dictionary{{"020103", record({100})}};
    // start() is not used here because it would announce the finished launch; without that, the
    // notices leave the stored list at 100.
    registerUserDefaults(store, {true, "DejaVuSans", std::string("2.1.3")});
    defaults = std::make_unique<PWUserDefaultsManager>(store, std::string("2.1.3"));
    metrics = std::make_unique<PWUsageMetricsManager>(*defaults, [this] { return now; });
    metrics->appBecameActive();
    pass(5);
    metrics->appBecameInactive();
    EXPECT_EQ(storedDurations(), PropertyValue(Array{100}));
}

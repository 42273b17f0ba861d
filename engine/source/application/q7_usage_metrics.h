#pragma once

#include "application/q7_property_value.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace Q7_NS {

class PWUserDefaultsManager;

/// Measures how long the application is used while it is the active one: this session's
/// active time, the total of every session of the running version and the session's number.
/// The figures live in the user defaults under "UsageMetrics" and never leave them.
class PWUsageMetricsManager {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// Works on the manager's "UsageMetrics" (the manager must outlive this object); the clock
    /// is the steady clock unless a test gives its own.
    explicit PWUsageMetricsManager(PWUserDefaultsManager& defaults, Clock clock = {});

    int64_t activeTimeInSecondsSinceLaunch() const { return m_activeTimeInSecondsSinceLaunch; }
    int64_t totalActiveTimeInSecondsForThisVersion() const { return m_totalActiveTimeInSecondsForThisVersion; }
    int64_t sessionNumber() const { return m_sessionNumber; }

    /// Launching has finished: loads the stored figures and starts an active period.
    void appDidFinishLaunching();
    /// The application (or the user's session) became active: a period starts.
    void appBecameActive();
    /// The application (or the user's session) stopped being active: the period is recorded.
    void appBecameInactive();
    /// Quitting records the last period when the application is still the active one.
    void appWillTerminate(bool applicationIsActive);

private:
    void loadDefaults();
    void writeActiveTimePeriodToDefaults();

    PWUserDefaultsManager& m_defaults;
    Clock m_clock;
    int64_t m_activeTimeInSecondsSinceLaunch = 0;
    int64_t m_totalActiveTimeInSecondsForThisVersion = 0;
    int64_t m_sessionNumber = 0;
    std::chrono::steady_clock::time_point m_timeBecameActive;
    std::chrono::steady_clock::time_point m_timeBecameInactive;
    PropertyValue::Dictionary m_mutableUsageMetrics;
    std::string m_versionKey;
    bool m_loaded = false;
    // A period is open between an activation and the next deactivation; a second
    // deactivation notice finds none and records nothing.
    bool m_periodOpen = false;
};

} // namespace Q7_NS

/*
 * Counts the seconds the application spends active and keeps one running total per session, filed
 * by version, in the user defaults. Loading copies the stored records, works out this session's
 * number and the version's total, and opens the first period. A deactivation, or quitting while
 * active, closes the open period, adds its length to both totals and hands the whole dictionary
 * back to the defaults manager. m_loaded and m_periodOpen guard that step, so loading has to come
 * first and a period is counted once.
 */
#include "application/q7_usage_metrics.h"

#include "application/q7_user_defaults.h"

#include <limits>

namespace Q7_NS {

namespace {

constexpr const char* kSessionDurations = "SessionDurations";

int64_t saturatingAdd(int64_t a, int64_t b)
{
    // The limit is tested before adding because signed overflow is undefined; max - b cannot
    // itself overflow while b is positive.
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b)
        return std::numeric_limits<int64_t>::max();
    if (b < 0 && a < std::numeric_limits<int64_t>::min() - b)
        return std::numeric_limits<int64_t>::min();
    return a + b;
}

} // namespace

PWUsageMetricsManager::PWUsageMetricsManager(PWUserDefaultsManager& defaults, Clock clock)
    : m_defaults(defaults)
    , m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
}

void PWUsageMetricsManager::appDidFinishLaunching()
{
    loadDefaults();
}

void PWUsageMetricsManager::appBecameActive()
{
    m_timeBecameActive = m_clock();
    m_periodOpen = true;
}

void PWUsageMetricsManager::appBecameInactive()
{
    m_timeBecameInactive = m_clock();
    writeActiveTimePeriodToDefaults();
}

void PWUsageMetricsManager::appWillTerminate(bool applicationIsActive)
{
    if (!applicationIsActive)
        return;
    m_timeBecameInactive = m_clock();
    writeActiveTimePeriodToDefaults();
}

void PWUsageMetricsManager::loadDefaults()
{
    m_versionKey = m_defaults.metricsAppVersionAsString();
    m_mutableUsageMetrics.clear();
    // Only the session durations of each version are kept.
    for (const auto& [version, record] : m_defaults.usageMetrics()) {
        PropertyValue::Dictionary kept;
        kept[kSessionDurations] = record.toDictionary().count(kSessionDurations)
            ? PropertyValue(record.toDictionary().at(kSessionDurations).toArray())
            : PropertyValue(PropertyValue::Array());
        m_mutableUsageMetrics[version] = std::move(kept);
    }
    // A version run for the first time gets an empty record here; without it the at() below would
    // throw.
    if (!m_mutableUsageMetrics.count(m_versionKey))
        m_mutableUsageMetrics[m_versionKey] = PropertyValue::Dictionary{{kSessionDurations, PropertyValue::Array()}};

    const PropertyValue::Array& durations = m_mutableUsageMetrics[m_versionKey].toDictionary().at(kSessionDurations).toArray();
    m_sessionNumber = static_cast<int64_t>(durations.size()) + 1;
    m_activeTimeInSecondsSinceLaunch = 0;
    m_totalActiveTimeInSecondsForThisVersion = 0;
    for (const PropertyValue& duration : durations)
        m_totalActiveTimeInSecondsForThisVersion = saturatingAdd(m_totalActiveTimeInSecondsForThisVersion, duration.toInteger());
    m_loaded = true;
    // Opens the first period at this moment, replacing the start time of any activation that came
    // before loading.
    appBecameActive();
}

void PWUsageMetricsManager::writeActiveTimePeriodToDefaults()
{
    // Before loading there is no session to add to, and writing would replace the stored
    // figures with empty ones.
    if (!m_loaded || !m_periodOpen)
        return;
    m_periodOpen = false;
    // A steady clock never runs backwards; the bound keeps a period from ever subtracting.
    const int64_t seconds = std::max<int64_t>(
        0, std::chrono::duration_cast<std::chrono::seconds>(m_timeBecameInactive - m_timeBecameActive).count());
    // The cast to seconds dropped the fraction, so two periods of 1.9 seconds add 2 in all.
    m_activeTimeInSecondsSinceLaunch = saturatingAdd(m_activeTimeInSecondsSinceLaunch, seconds);
    m_totalActiveTimeInSecondsForThisVersion = saturatingAdd(m_totalActiveTimeInSecondsForThisVersion, seconds);

    PropertyValue::Dictionary record = m_mutableUsageMetrics[m_versionKey].toDictionary();
    PropertyValue::Array durations = record[kSessionDurations].toArray();
    // With [120, 60] stored, this is session 3 and entry 2: a first period of 30 seconds is
    // appended, and a second one of 20 overwrites that entry with 50.
    const auto entry = static_cast<std::size_t>(m_sessionNumber - 1);
    const PropertyValue total(m_activeTimeInSecondsSinceLaunch);
    if (entry < durations.size())
        durations[entry] = total;
    else if (entry == durations.size())
        durations.push_back(total);
    record[kSessionDurations] = std::move(durations);
    m_mutableUsageMetrics[m_versionKey] = std::move(record);
    m_defaults.setUsageMetrics(m_mutableUsageMetrics);
}

} // namespace Q7_NS

/*
 * Checks the settings from registration to use: the table of defaults, the values a manager loads,
 * and what its setters write. Registration gives the store fallback values without storing any. A
 * manager copies settings into memory when it is built, so the tests make a new one to see a
 * changed store. Values outside a setting's range are replaced only in memory. Setters change
 * memory and store together, and some post a notification before synchronising.
 */
#include "application/q7_user_defaults.h"

#include "application/memory_defaults_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

using namespace Q7_NS;
using test::MemoryDefaultsStore;

namespace {

UserDefaultsEnvironment environment(std::optional<bool> metric = true)
{
    return {metric, "DejaVuSans", std::string("2.1.3")};
}

// Registration runs before each test body, on a new store, because a manager built over a store
// without defaults would find nothing for settings never written.
struct Registered : ::testing::Test {
    Registered() { registerUserDefaults(store, environment()); }
    MemoryDefaultsStore store;
};

} // namespace

TEST(UserDefaultsTable, RegistersEverySettingOnceWithItsKind)
{
    const std::vector<RegisteredDefault> table = registeredUserDefaults(environment());
    ASSERT_EQ(table.size(), 61u);
    std::set<std::string> keys;
    // insert() reports false for a key already in the set, so a setting listed twice fails under
    // its name.
    for (const auto& [key, value] : table)
        EXPECT_TRUE(keys.insert(key).second) << key;
    EXPECT_EQ(table.front().first, "ShowWelcomeScreenAtStartup2.1.3");
    EXPECT_EQ(table.back().first, "MiscShapeLibOpen");

    MemoryDefaultsStore store;
    registerUserDefaults(store, environment());
    EXPECT_TRUE(store.stored.empty()) << "registering stores nothing";
    EXPECT_EQ(store.integerForKey("StartupAction"), 1);
    EXPECT_EQ(store.integerForKey("AutosaveDelay"), 300);
    EXPECT_EQ(store.objectForKey("DefaultFontName").toString(), "DejaVuSans");
    EXPECT_DOUBLE_EQ(store.doubleForKey("DefaultFontSize"), 12.0);
    EXPECT_EQ(store.integerForKey("DefaultLineSpacingValue"), 1);
    EXPECT_DOUBLE_EQ(store.doubleForKey("HyperlinksGalleryZoom"), 0.2);
    EXPECT_TRUE(store.objectForKey("UsageMetrics").isDictionary());
    EXPECT_EQ(store.integerForKey("ImageDisplayQuality"), 5);
}

TEST(UserDefaultsTable, WorkingUnitsFollowTheLocaleAndAreClampedAtLoad)
{
    // Index 6 is the place of the working units in the table; inserting a setting before it shifts
    // the index.
    EXPECT_EQ(registeredUserDefaults(environment(true))[6].second, PropertyValue(0));
    EXPECT_EQ(registeredUserDefaults(environment(false))[6].second, PropertyValue(1));
    EXPECT_EQ(registeredUserDefaults(environment(std::nullopt))[6].second, PropertyValue(0))
        << "a locale that gives no answer counts as metric";

    MemoryDefaultsStore store;
    registerUserDefaults(store, environment(false));
    EXPECT_EQ(storedWorkingUnits(store), 1);
    // Numbers are held to 0 through 4, so 9 gives 4 and -2 gives 0, and the text 2 counts as a
    // number. Text that is no number gives 0, not the registered 1.
    const std::pair<PropertyValue, int> cases[] = {{4, 4}, {3, 3}, {9, 4}, {-2, 0}, {"2", 2}, {"junk", 0}};
    for (const auto& [stored, expected] : cases) {
        store.stored["WorkingUnits"] = stored;
        EXPECT_EQ(storedWorkingUnits(store), expected) << describe(stored);
    }
}

TEST(UserDefaultsTable, VersionKeys)
{
    // Each of up to three parts takes two digits, so 2.1.3 gives 020103 and 3.0 is filled up to
    // 030000. A part that is no number counts as 00, while four parts or no version at all give
    // 010000.
    const std::pair<std::optional<std::string>, std::string> metrics[] = {
        {std::string("2.1.3"), "020103"}, {std::string("3.0"), "030000"}, {std::string("12.34.56"), "123456"},
        {std::string("1"), "010000"},     {std::nullopt, "010000"},        {std::string("1.2.3.4"), "010000"},
        {std::string("2.x.7"), "020007"},
    };
    for (const auto& [version, expected] : metrics)
        EXPECT_EQ(metricsAppVersionAsString(version), expected) << version.value_or("(none)");
    EXPECT_EQ(welcomeScreenKey(std::string("2.1.3")), "ShowWelcomeScreenAtStartup2.1.3");
    EXPECT_EQ(welcomeScreenKey(std::nullopt), "ShowWelcomeScreenAtStartup");
}

TEST_F(Registered, ManagerLoadsRegisteredValuesThenStoredOnes)
{
    PWUserDefaultsManager fresh(store, std::string("2.1.3"));
    EXPECT_TRUE(fresh.showWelcomeScreenAtStartup());
    EXPECT_TRUE(fresh.pageInspectorOpen());
    EXPECT_FALSE(fresh.docInspectorOpen());
    EXPECT_FALSE(fresh.showGrid());
    EXPECT_TRUE(fresh.polygonShapeLibOpen());
    EXPECT_FALSE(fresh.miscShapeLibOpen());
    EXPECT_FLOAT_EQ(fresh.thumbsGalleryZoom(), 0.5f);
    EXPECT_EQ(fresh.startupAction(), 1);
    EXPECT_EQ(fresh.imageDisplayQuality(), 5);

    store.stored["ShowGrid"] = "true"; // as a text settings file keeps it
    store.stored["CornerInspectorOpen"] = true;
    store.stored["AppAppearance"] = 2;
    // A second manager is needed, since fresh holds the values it read when built.
    PWUserDefaultsManager loaded(store, std::string("2.1.3"));
    EXPECT_TRUE(loaded.showGrid());
    EXPECT_TRUE(loaded.cornerInspectorOpen());
    EXPECT_EQ(loaded.appAppearance(), 2);
}

TEST_F(Registered, WelcomeScreenShowsAgainAfterAnUpdate)
{
    PWUserDefaultsManager old(store, std::string("2.1.3"));
    old.setShowWelcomeScreenAtStartup(false);
    EXPECT_FALSE(PWUserDefaultsManager(store, std::string("2.1.3")).showWelcomeScreenAtStartup());

    // The new version has its own key, under which nothing has been stored yet, so the registered
    // true applies again.
    registerUserDefaults(store, {true, "DejaVuSans", std::string("2.2.0")});
    PWUserDefaultsManager updated(store, std::string("2.2.0"));
    EXPECT_TRUE(updated.showWelcomeScreenAtStartup());
    EXPECT_EQ(updated.USER_DEFAULTS_KEY_ShowWelcomeAtStartup(), "ShowWelcomeScreenAtStartup2.2.0");
}

TEST_F(Registered, OutOfRangeModesLoadAsTheirDefaultsWithoutRewriting)
{
    // An edit mode out of range becomes 0: 7 and -1 both do, while 1 and 2 load as stored.
    const std::pair<int, int> editModes[] = {{7, 0}, {-1, 0}, {2, 2}, {1, 1}};
    for (const auto& [stored, loaded] : editModes) {
        store.stored["ViewEditMode"] = stored;
        EXPECT_EQ(PWUserDefaultsManager(store, std::nullopt).viewEditMode(), loaded) << stored;
        EXPECT_EQ(store.stored["ViewEditMode"], PropertyValue(stored));
    }
    // The accepted qualities are not a plain range: 3 lies between 0 and 4, which both load as
    // stored, yet it is replaced by the registered 5.
    const std::pair<int, int> qualities[] = {{3, 5}, {0, 0}, {4, 4}, {8, 8}, {9, 5}, {-1, 5}};
    for (const auto& [stored, loaded] : qualities) {
        store.stored["ImageDisplayQuality"] = stored;
        EXPECT_EQ(PWUserDefaultsManager(store, std::nullopt).imageDisplayQuality(), loaded) << stored;
        EXPECT_EQ(store.stored["ImageDisplayQuality"], PropertyValue(stored));
    }
    // A start-up action outside the three choices would end the program before any window;
    // one that cannot be read as a whole number counts as the registered default.
    const std::pair<PropertyValue, int64_t> actions[] = {
        {int64_t(99), 1}, {int64_t(-1), 1}, {INT64_MAX, 1}, {int64_t(0), 0}, {int64_t(1), 1}, {int64_t(2), 2},
        {std::string("2"), 2}, {std::string("0"), 0}, {std::string("abc"), 1}, {std::string(""), 1},
        {std::string("0x1"), 1}, {std::string("2 "), 1}, {std::string("1.5"), 1}, {true, 1}, {0.0, 0}, {2.0, 2}, {1.5, 1},
        {PropertyValue(), 1}};
    // Text counts only when all of it reads as a decimal whole number, so a trailing space, 0x1
    // and 1.5 fall back to 1, as does an empty value. A double counts when it is whole: 2.0 gives
    // 2, 1.5 gives 1.
    for (const auto& [stored, loaded] : actions) {
        SCOPED_TRACE(describe(stored));
        store.stored["StartupAction"] = stored;
        EXPECT_EQ(PWUserDefaultsManager(store, std::nullopt).startupAction(), loaded);
        EXPECT_EQ(store.stored["StartupAction"], stored) << "the stored value stays";
    }
    // Here the fallback is 0, so both 3 and -7 load as 0.
    const std::pair<int64_t, int64_t> appearances[] = {{3, 0}, {-7, 0}, {1, 1}, {2, 2}};
    for (const auto& [stored, loaded] : appearances) {
        store.stored["AppAppearance"] = stored;
        EXPECT_EQ(PWUserDefaultsManager(store, std::nullopt).appAppearance(), loaded) << stored;
    }
}

TEST_F(Registered, SettersWriteThroughAndPostOnlyForDrawnOptions)
{
    PWUserDefaultsManager manager(store, std::nullopt);
    // The poster writes to the store's own log, so one list shows the order of writing, posting
    // and synchronising.
    manager.setNotificationPoster([this](const std::string& name) { store.log.push_back("post " + name); });
    store.log.clear();

    manager.setShowGrid(true);
    EXPECT_EQ(store.log, (std::vector<std::string>{"set ShowGrid", "synchronize"}));
    EXPECT_TRUE(manager.showGrid());
    EXPECT_EQ(store.stored["ShowGrid"], PropertyValue(true));

    store.log.clear();
    manager.setShowTextShadows(false);
    EXPECT_EQ(store.log, (std::vector<std::string>{"set ShowTextShadows", "post PWNotificationViewDefaultsChange",
                                                   "synchronize"}));
    store.log.clear();
    manager.setEnableSpeedBoost(false);
    EXPECT_EQ(store.log, (std::vector<std::string>{"set EnableSpeedBoost", "post PWNotificationSpeedBoostStateChange",
                                                   "synchronize"}));
    store.log.clear();
    manager.setImageDisplayQuality(3);
    EXPECT_EQ(store.log, (std::vector<std::string>{"set ImageDisplayQuality", "post PWNotificationViewDefaultsChange",
                                                   "synchronize"}));
    // A manager built later over this store would load 5, since 3 is refused at loading.
    EXPECT_EQ(manager.imageDisplayQuality(), 3) << "setters do no range checks";

    // Getters answer from memory: another writer is not seen.
    store.stored["ShowGrid"] = false;
    EXPECT_TRUE(manager.showGrid());
}

TEST(UserDefaultsManager, SharedInstanceNeedsAStore)
{
    // An empty platform offers no store, and asking for the shared manager then has to throw.
    Seam<UserDefaultsPlatform>::Scoped none(UserDefaultsPlatform{});
    EXPECT_ANY_THROW(PWUserDefaultsManager::sharedInstance());
}

/*
 * Provides the program's settings as typed values held in memory over a key-value store. The
 * defaults are registered first, then the manager is built, and its setup() reads each managed
 * key, replacing unusable choices with a fallback. From then on getters answer from the fields,
 * while a setter changes its field and passes the value to write(), which stores it, posts a
 * notification if the key has one, and synchronises. The on/off settings are generated from one
 * macro list, so their loading and their setters cannot drift apart.
 */
#include "application/q7_user_defaults.h"

#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/foundation/q7_exception.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

namespace Q7_NS {

namespace {

constexpr const char* kWelcomeKeyStem = "ShowWelcomeScreenAtStartup";

// Empty pieces are kept, so the result has one part more than the text has dots: "2.1.3" gives
// three, "2." gives "2" and "", and an empty text gives one empty part.
// metricsAppVersionAsString() relies on that count.
std::vector<std::string> splitAtDots(const std::string& text)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const std::string::size_type dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}

/// The choice stored under the key, from 0 to `last`: a whole number (an integer, a whole
/// double, or text that is one and nothing else); anything else cannot be read as a choice and gives `fallback`.
int64_t storedChoice(const UserDefaultsStore_IF& store, const std::string& key, int64_t last, int64_t fallback)
{
    const PropertyValue value = store.objectForKey(key);
    std::optional<int64_t> choice;
    if (value.isInteger()) {
        choice = value.toInteger();
    } else if (value.isDouble()) {
        const double number = value.toDouble();
        // The range is tested before the cast, since converting a double that does not fit an
        // int64_t is undefined. NaN fails these comparisons and leaves the choice unset.
        if (number >= 0.0 && number <= double(last) && number == std::floor(number))
            choice = static_cast<int64_t>(number);
    } else if (value.isString()) {
        const std::string& text = value.toString();
        int64_t number = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, number);
        // The parse must succeed and use up the text: "2" is accepted, while "2x", " 2", "+2" and
        // a number too large for int64_t all lead to the fallback.
        if (!text.empty() && error == std::errc() && stop == end)
            choice = number;
    }
    if (!choice || *choice < 0 || *choice > last)
        return fallback;
    return *choice;
}

/// Leading blanks, an optional sign and the digits that follow; 0 when there are none, and
/// saturated at the int range as the platform's conversion is.
int leadingInteger(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        // Stopping just past INT_MAX + 1 keeps a long row of digits from overflowing the long
        // long, yet still lets "-2147483648" through exactly. Whatever exceeds the range is cut to
        // the int limits below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        return static_cast<int>(std::max(-value, static_cast<long long>(INT_MIN)));
    return static_cast<int>(std::min(value, static_cast<long long>(INT_MAX)));
}

} // namespace

std::string welcomeScreenKey(const std::optional<std::string>& shortVersion)
{
    return shortVersion ? kWelcomeKeyStem + *shortVersion : std::string(kWelcomeKeyStem);
}

std::string metricsAppVersionAsString(const std::optional<std::string>& shortVersion)
{
    if (!shortVersion)
        return "010000";
    const std::vector<std::string> parts = splitAtDots(*shortVersion);
    if (parts.size() != 2 && parts.size() != 3)
        return "010000";
    const int revision = parts.size() == 3 ? leadingInteger(parts[2]) : 0;
    // %02d is a minimum width, so a larger number takes more room; three ints need at most 33
    // characters and the terminator, which fits.
    char text[48];
    std::snprintf(text, sizeof text, "%02d%02d%02d", leadingInteger(parts[0]), leadingInteger(parts[1]), revision);
    return text;
}

std::vector<RegisteredDefault> registeredUserDefaults(const UserDefaultsEnvironment& environment)
{
    // No answer from the locale counts as metric.
    const int64_t workingUnits = environment.localeUsesMetricSystem.value_or(true) ? kUnitsMillimetres : kUnitsInches;
    return {
        {welcomeScreenKey(environment.shortVersion), true},
        {"StartupAction", 1},
        {"AppAppearance", 0},
        {"UsageMetrics", PWUserDefaultsManager::getDefaultUsageMetrics()},
        {"ReviewMetrics", PWUserDefaultsManager::getDefaultReviewMetrics()},
        {"EnableSpeedBoost", true},
        {"WorkingUnits", workingUnits},
        {"AutosaveDelay", 300},
        {"ShowMoreNewDocOptions", false},
        {"DefaultFontName", environment.userFontName},
        {"DefaultFontSize", 12.0},
        {"DefaultTextColour", "NSCalibratedWhiteColorSpace 0 1"},
        {"DefaultLineSpacingMode", 2},
        {"DefaultLineSpacingValue", 1.0},
        {"DefaultLinkTextColour", "NSCalibratedRGBColorSpace 0.5 0 0.5 1"},
        {"DefaultLinkUnderline", true},
        {"DefaultLinkBold", false},
        {"DefaultLinkItalic", false},
        {"DefaultUseDefaultStyle", true},
        {"ThumbsGalleryZoom", 0.5},
        {"ThumbsGalleryVisible", false},
        {"HyperlinksGalleryZoom", 0.2},
        {"InspectorsVisible", true},
        {"DocInspectorOpen", false},
        {"PageInspectorOpen", true},
        {"ObjectInspectorOpen", false},
        {"StrokeInspectorOpen", false},
        {"FillInspectorOpen", false},
        {"ImageInspectorOpen", false},
        {"ShadowInspectorOpen", false},
        {"FlowInspectorOpen", false},
        {"CharInspectorOpen", false},
        {"ParaInspectorOpen", false},
        {"CornerInspectorOpen", false},
        {"ViewEditMode", 0},
        {"SnapToGridOn", true},
        {"SnapToMarginsOn", true},
        {"ShowGrid", false},
        {"ShowMarginsAndBleed", true},
        {"ShowShapeOutlines", true},
        {"ShowColumnsAndGutters", true},
        {"ShowRunarounds", true},
        {"ShowInvisibleFlowItems", false},
        {"ShowHyperlinks", true},
        {"DesaturateStrokeAndFillColour", true},
        {"ShowImageType", true},
        {"ShowImageColouredBackground", true},
        {"ShowStrokeAndFillColour", true},
        {"ShowTextShadows", true},
        {"ShowShapeShadows", true},
        {"ImageDisplayQuality", 5},
        {"ShowSidebar", true},
        {"ShowKeyModifiers", true},
        {"ShowRulers", true},
        {"PolygonShapeLibOpen", true},
        {"CurvedShapeLibOpen", true},
        {"LineShapeLibOpen", false},
        {"ArrowShapeLibOpen", false},
        {"StarShapeLibOpen", false},
        {"CalloutShapeLibOpen", false},
        {"MiscShapeLibOpen", false},
    };
}

// Has to run before a PWUserDefaultsManager is made on the store, because setup() reads the values
// once and a later registration would not reach its fields.
void registerUserDefaults(UserDefaultsStore_IF& store, const UserDefaultsEnvironment& environment)
{
    store.registerDefaults(registeredUserDefaults(environment));
}

int storedWorkingUnits(const UserDefaultsStore_IF& store)
{
    // Clamping happens in 64 bits before the narrowing, so a huge stored number cannot wrap into a
    // valid unit. Unlike the choices in setup(), a bad value moves to the nearest end: 9 reads as
    // 4 and -1 as 0.
    return static_cast<int>(std::clamp<int64_t>(store.integerForKey("WorkingUnits"), kUnitsMillimetres, kUnitsPicas));
}

PWUserDefaultsManager& PWUserDefaultsManager::sharedInstance()
{
    static std::unique_ptr<PWUserDefaultsManager> instance;
    // The manager is made once and kept, so a platform installed afterwards has no effect on it.
    // If the store is missing, the throw leaves the pointer empty and a later call tries again.
    if (!instance) {
        const UserDefaultsPlatform& platform = UserDefaultsSeam::installed();
        if (!platform.store)
            throw Q7ProgramError("PWUserDefaultsManager", "sharedInstance", "no user defaults store installed");
        // The manager keeps only a reference to the store and does not share its ownership, so
        // something else must keep the store alive.
        instance = std::make_unique<PWUserDefaultsManager>(*platform.store, platform.shortVersion);
    }
    return *instance;
}

PWUserDefaultsManager::PWUserDefaultsManager(UserDefaultsStore_IF& store, std::optional<std::string> shortVersion)
    : m_store(store)
    , m_shortVersion(std::move(shortVersion))
{
    setup();
}

void PWUserDefaultsManager::setup()
{
    // The key has to be built before the next line reads with it.
    m_welcomeKey = welcomeScreenKey(m_shortVersion);
    m_showWelcomeScreenAtStartup = m_store.boolForKey(m_welcomeKey);
    // A damaged start-up action must not end the program before it shows a window: only the
    // three choices the program offers are taken (0 nothing, 1 the task chooser, 2 a new
    // document), anything else (text that is no whole number included) reads as the
    // registered task chooser. The stored value stays.
    m_startupAction = storedChoice(m_store, "StartupAction", 2, 1);
    m_appAppearance = storedChoice(m_store, "AppAppearance", 2, 0);
    // Both metrics dictionaries pass through their setters, so loading also writes them back and
    // synchronises. No poster can be set yet during construction.
    setUsageMetrics(m_store.dictionaryForKey("UsageMetrics"));
    setReviewMetrics(m_store.dictionaryForKey("ReviewMetrics"));
    m_thumbsGalleryZoom = static_cast<float>(m_store.doubleForKey("ThumbsGalleryZoom"));
    m_hyperlinksGalleryZoom = static_cast<float>(m_store.doubleForKey("HyperlinksGalleryZoom"));
// Expands to one assignment per list entry, such as m_showGrid = m_store.boolForKey("ShowGrid"); a
// new entry in the list is loaded without any change here.
#define Q7_LOAD_BOOLEAN(name, setter, key) m_##name = m_store.boolForKey(key);
    Q7_USER_DEFAULTS_BOOLEANS(Q7_LOAD_BOOLEAN)
#undef Q7_LOAD_BOOLEAN
    // Only these two are checked: the windows index tables with them. The stored value stays.
    m_viewEditMode = m_store.integerForKey("ViewEditMode");
    if (m_viewEditMode < 0 || m_viewEditMode > 2)
        m_viewEditMode = 0;
    m_imageDisplayQuality = m_store.integerForKey("ImageDisplayQuality");
    // The accepted qualities have a gap between 0 and 4, so a range test would not do: a stored 3
    // reads as 5, the registered default.
    constexpr int64_t kQualities[] = {0, 4, 5, 6, 7, 8};
    if (std::find(std::begin(kQualities), std::end(kQualities), m_imageDisplayQuality) == std::end(kQualities))
        m_imageDisplayQuality = 5;
}

// The setters change their field before calling this, and the store is updated before the poster
// runs, so a listener sees the new value from either. Without a poster the notification is dropped
// and the value is still saved.
void PWUserDefaultsManager::write(const std::string& key, const PropertyValue& value, const char* notification)
{
    m_store.setObject(key, value);
    if (notification && m_poster)
        m_poster(notification);
    m_store.synchronize();
}

// Only defined here and expanded further down, once notificationOf() has been declared.
#define Q7_DEFINE_BOOLEAN_SETTER(name, setter, key) \
    void PWUserDefaultsManager::setter(bool value)  \
    {                                               \
        m_##name = value;                           \
        write(key, value, notificationOf(key));     \
    }

namespace {

// Gives the notification for an on/off key, or nullptr for one that is saved silently. A new view
// switch that open windows must redraw for needs its key in this list.
const char* notificationOf(const std::string& key)
{
    if (key == "EnableSpeedBoost")
        return PWNotificationSpeedBoostStateChange;
    static const char* const kViewKeys[] = {"DesaturateStrokeAndFillColour", "ShowImageType",
                                            "ShowImageColouredBackground", "ShowStrokeAndFillColour",
                                            "ShowTextShadows", "ShowShapeShadows"};
    for (const char* viewKey : kViewKeys) {
        if (key == viewKey)
            return PWNotificationViewDefaultsChange;
    }
    return nullptr;
}

} // namespace

Q7_USER_DEFAULTS_BOOLEANS(Q7_DEFINE_BOOLEAN_SETTER)
#undef Q7_DEFINE_BOOLEAN_SETTER

void PWUserDefaultsManager::setShowWelcomeScreenAtStartup(bool value)
{
    // Stored under the versioned key, for example "ShowWelcomeScreenAtStartup2.1.3", so the choice
    // does not carry over to another version.
    m_showWelcomeScreenAtStartup = value;
    write(m_welcomeKey, value);
}

void PWUserDefaultsManager::setThumbsGalleryZoom(float value)
{
    m_thumbsGalleryZoom = value;
    // Widening a float to double loses nothing, so the cast back to float in setup() restores the
    // same zoom.
    write("ThumbsGalleryZoom", double(value));
}

void PWUserDefaultsManager::setHyperlinksGalleryZoom(float value)
{
    m_hyperlinksGalleryZoom = value;
    write("HyperlinksGalleryZoom", double(value));
}

void PWUserDefaultsManager::setStartupAction(int64_t value)
{
    // Kept as given, without a range check; callers should pass 0 to 2, as setup() reads anything
    // else as 1 at the next start.
    m_startupAction = value;
    write("StartupAction", value);
}

void PWUserDefaultsManager::setAppAppearance(int64_t value)
{
    m_appAppearance = value;
    write("AppAppearance", value);
}

void PWUserDefaultsManager::setUsageMetrics(PropertyValue::Dictionary value)
{
    m_usageMetrics = std::move(value);
    // Writes from the field because the parameter has just been moved from.
    write("UsageMetrics", m_usageMetrics);
}

void PWUserDefaultsManager::setReviewMetrics(PropertyValue::Dictionary value)
{
    m_reviewMetrics = std::move(value);
    write("ReviewMetrics", m_reviewMetrics);
}

void PWUserDefaultsManager::setViewEditMode(int64_t value)
{
    m_viewEditMode = value;
    // Saved without a notification, so windows are not told of the new mode from here.
    write("ViewEditMode", value);
}

void PWUserDefaultsManager::setImageDisplayQuality(int64_t value)
{
    m_imageDisplayQuality = value;
    // Shares the view options' notification. The value should be one of those setup() accepts, or
    // the next load replaces it with 5.
    write("ImageDisplayQuality", value, PWNotificationViewDefaultsChange);
}

} // namespace Q7_NS

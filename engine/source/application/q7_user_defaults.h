#pragma once

#include "application/q7_user_defaults_store_if.h"
#include "core_engine/foundation/q7_seam.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS {

/// Posted when the speed boost is switched.
inline constexpr const char* PWNotificationSpeedBoostStateChange = "PWNotificationSpeedBoostStateChange";
/// Posted when a view option that every open window draws with changes.
inline constexpr const char* PWNotificationViewDefaultsChange = "PWNotificationViewDefaultsChange";

/// What the registered defaults depend on that only the platform knows.
struct UserDefaultsEnvironment {
    /// Whether the user's locale measures in metric units; nullopt when it gives no answer.
    std::optional<bool> localeUsesMetricSystem;
    /// The font name of the desktop's user font.
    std::string userFontName;
    /// The application's short version string ("2.1.3"); nullopt when it has none.
    std::optional<std::string> shortVersion;
};

/// "ShowWelcomeScreenAtStartup" followed by the version, so that the welcome screen shows
/// again once after every update; the word alone without a version.
std::string welcomeScreenKey(const std::optional<std::string>& shortVersion);
/// The version as six digits, two each for major, minor and revision ("%02d%02d%02d"; a
/// two-part version has revision 0); "010000" for no version or any other number of parts.
std::string metricsAppVersionAsString(const std::optional<std::string>& shortVersion);

/// Every registered default, in registration order. Colours are written as their colour
/// space's id and components, alpha last ("NSCalibratedWhiteColorSpace 0 1").
std::vector<RegisteredDefault> registeredUserDefaults(const UserDefaultsEnvironment& environment);
/// Registers them with the store.
void registerUserDefaults(UserDefaultsStore_IF& store, const UserDefaultsEnvironment& environment);

/// The stored working units, clamped into the table of units (0 millimetres to 4 picas).
int storedWorkingUnits(const UserDefaultsStore_IF& store);

// The manager's one-byte boolean properties: name, setter, key.
#define Q7_USER_DEFAULTS_BOOLEANS(X)                                                         \
    X(enableSpeedBoost, setEnableSpeedBoost, "EnableSpeedBoost")                             \
    X(thumbsGalleryVisible, setThumbsGalleryVisible, "ThumbsGalleryVisible")                 \
    X(inspectorsVisible, setInspectorsVisible, "InspectorsVisible")                          \
    X(docInspectorOpen, setDocInspectorOpen, "DocInspectorOpen")                             \
    X(pageInspectorOpen, setPageInspectorOpen, "PageInspectorOpen")                          \
    X(objectInspectorOpen, setObjectInspectorOpen, "ObjectInspectorOpen")                    \
    X(cornerInspectorOpen, setCornerInspectorOpen, "CornerInspectorOpen")                    \
    X(strokeInspectorOpen, setStrokeInspectorOpen, "StrokeInspectorOpen")                    \
    X(fillInspectorOpen, setFillInspectorOpen, "FillInspectorOpen")                          \
    X(imageInspectorOpen, setImageInspectorOpen, "ImageInspectorOpen")                       \
    X(shadowInspectorOpen, setShadowInspectorOpen, "ShadowInspectorOpen")                    \
    X(flowInspectorOpen, setFlowInspectorOpen, "FlowInspectorOpen")                          \
    X(charInspectorOpen, setCharInspectorOpen, "CharInspectorOpen")                          \
    X(paraInspectorOpen, setParaInspectorOpen, "ParaInspectorOpen")                          \
    X(snapToGridOn, setSnapToGridOn, "SnapToGridOn")                                         \
    X(snapToMarginsOn, setSnapToMarginsOn, "SnapToMarginsOn")                                \
    X(showGrid, setShowGrid, "ShowGrid")                                                     \
    X(showMarginsAndBleed, setShowMarginsAndBleed, "ShowMarginsAndBleed")                    \
    X(showShapeOutlines, setShowShapeOutlines, "ShowShapeOutlines")                          \
    X(showColumnsAndGutters, setShowColumnsAndGutters, "ShowColumnsAndGutters")              \
    X(showRunarounds, setShowRunarounds, "ShowRunarounds")                                   \
    X(showInvisibleFlowItems, setShowInvisibleFlowItems, "ShowInvisibleFlowItems")           \
    X(showHyperlinks, setShowHyperlinks, "ShowHyperlinks")                                   \
    X(desaturateStrokeAndFillColour, setDesaturateStrokeAndFillColour, "DesaturateStrokeAndFillColour") \
    X(showImageType, setShowImageType, "ShowImageType")                                      \
    X(showImageColouredBackground, setShowImageColouredBackground, "ShowImageColouredBackground") \
    X(showStrokeAndFillColour, setShowStrokeAndFillColour, "ShowStrokeAndFillColour")        \
    X(showTextShadows, setShowTextShadows, "ShowTextShadows")                                \
    X(showShapeShadows, setShowShapeShadows, "ShowShapeShadows")                             \
    X(showSidebar, setShowSidebar, "ShowSidebar")                                            \
    X(showKeyModifiers, setShowKeyModifiers, "ShowKeyModifiers")                             \
    X(showRulers, setShowRulers, "ShowRulers")                                               \
    X(polygonShapeLibOpen, setPolygonShapeLibOpen, "PolygonShapeLibOpen")                    \
    X(curvedShapeLibOpen, setCurvedShapeLibOpen, "CurvedShapeLibOpen")                       \
    X(lineShapeLibOpen, setLineShapeLibOpen, "LineShapeLibOpen")                             \
    X(arrowShapeLibOpen, setArrowShapeLibOpen, "ArrowShapeLibOpen")                          \
    X(starShapeLibOpen, setStarShapeLibOpen, "StarShapeLibOpen")                             \
    X(calloutShapeLibOpen, setCalloutShapeLibOpen, "CalloutShapeLibOpen")                    \
    X(miscShapeLibOpen, setMiscShapeLibOpen, "MiscShapeLibOpen")

/// The store and version the shared manager is made on (the desktop program installs them
/// after registering the defaults).
struct UserDefaultsPlatform {
    std::shared_ptr<UserDefaultsStore_IF> store;
    std::optional<std::string> shortVersion;
};

using UserDefaultsSeam = Seam<UserDefaultsPlatform>;

/// The one object through which most of the program reads and writes its settings: loads the
/// managed values once, answers them from memory, and writes every change straight back
/// (synchronising at once), posting a notification for the display options windows redraw.
class PWUserDefaultsManager {
public:
    /// Receives the name of each notification a setter posts.
    using NotificationPoster = std::function<void(const std::string& name)>;

    /// The process's manager, made on first call over the installed UserDefaultsSeam. Throws
    /// Q7ProgramError when no store is installed.
    static PWUserDefaultsManager& sharedInstance();

    /// Loads the managed values from the store (which must outlive the manager).
    PWUserDefaultsManager(UserDefaultsStore_IF& store, std::optional<std::string> shortVersion);
    PWUserDefaultsManager(const PWUserDefaultsManager&) = delete;
    PWUserDefaultsManager& operator=(const PWUserDefaultsManager&) = delete;

    void setNotificationPoster(NotificationPoster poster) { m_poster = std::move(poster); }

    static PropertyValue::Dictionary getDefaultUsageMetrics() { return {}; }
    static PropertyValue::Dictionary getDefaultReviewMetrics() { return {}; }
    std::string metricsAppVersionAsString() const { return Q7_NS::metricsAppVersionAsString(m_shortVersion); }

#define Q7_DECLARE_BOOLEAN(name, setter, key) \
    bool name() const { return m_##name; }    \
    void setter(bool value);
    Q7_USER_DEFAULTS_BOOLEANS(Q7_DECLARE_BOOLEAN)
#undef Q7_DECLARE_BOOLEAN

    bool showWelcomeScreenAtStartup() const { return m_showWelcomeScreenAtStartup; }
    void setShowWelcomeScreenAtStartup(bool value);
    float thumbsGalleryZoom() const { return m_thumbsGalleryZoom; }
    void setThumbsGalleryZoom(float value);
    float hyperlinksGalleryZoom() const { return m_hyperlinksGalleryZoom; }
    void setHyperlinksGalleryZoom(float value);
    int64_t startupAction() const { return m_startupAction; }
    void setStartupAction(int64_t value);
    int64_t appAppearance() const { return m_appAppearance; }
    void setAppAppearance(int64_t value);
    const PropertyValue::Dictionary& usageMetrics() const { return m_usageMetrics; }
    void setUsageMetrics(PropertyValue::Dictionary value);
    const PropertyValue::Dictionary& reviewMetrics() const { return m_reviewMetrics; }
    void setReviewMetrics(PropertyValue::Dictionary value);
    int64_t viewEditMode() const { return m_viewEditMode; }
    void setViewEditMode(int64_t value);
    int64_t imageDisplayQuality() const { return m_imageDisplayQuality; }
    void setImageDisplayQuality(int64_t value);
    /// The version-dependent key of the welcome screen's switch.
    const std::string& USER_DEFAULTS_KEY_ShowWelcomeAtStartup() const { return m_welcomeKey; }

private:
    void setup();
    void write(const std::string& key, const PropertyValue& value, const char* notification = nullptr);

    UserDefaultsStore_IF& m_store;
    std::optional<std::string> m_shortVersion;
    NotificationPoster m_poster;

    bool m_showWelcomeScreenAtStartup = false;
#define Q7_BOOLEAN_FIELD(name, setter, key) bool m_##name = false;
    Q7_USER_DEFAULTS_BOOLEANS(Q7_BOOLEAN_FIELD)
#undef Q7_BOOLEAN_FIELD
    float m_thumbsGalleryZoom = 0;
    float m_hyperlinksGalleryZoom = 0;
    int64_t m_startupAction = 0;
    int64_t m_appAppearance = 0;
    PropertyValue::Dictionary m_usageMetrics;
    PropertyValue::Dictionary m_reviewMetrics;
    int64_t m_viewEditMode = 0;
    int64_t m_imageDisplayQuality = 0;
    std::string m_welcomeKey;
};

} // namespace Q7_NS

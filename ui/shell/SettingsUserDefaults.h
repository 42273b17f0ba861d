#pragma once

#include "application/q7_user_defaults.h"
#include "core_engine/styles/q7_font_platform_if.h"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <map>
#include <memory>

namespace Q7_NS {

/// The program's user defaults on QSettings (an INI file, by default under the XDG config
/// folder), with the registered defaults kept in memory beside it: the store the shell's
/// managers write and the defaults the engine's font manager reads.
class SettingsUserDefaults : public UserDefaultsStore_IF, public UserDefaults_IF {
public:
    /// The user's own settings file (pagewick/pagewick.ini in the XDG config folder).
    SettingsUserDefaults();
    /// The settings in the INI file at `path` (tests, and a program told where to keep them).
    /// A path that holds anything but a regular file (a link, a pipe, a folder, a device) is
    /// never opened, read or written: the settings then live in a private folder for this run
    /// only, starting from the registered defaults, and `usable()` says so.
    /// A value larger than kLargestValueBytes is no setting of the program: it is dropped from
    /// the file as it is read, with a line in the log.
    explicit SettingsUserDefaults(const QString& path);

    /// The most any one setting's value may hold.
    static constexpr std::size_t kLargestValueBytes = 256 * 1024;

    QString fileName() const { return m_settings.fileName(); }
    /// False when the settings file could not be used and this run's settings will not be kept.
    bool usable() const { return m_usable; }
    /// The user's own settings file, whether or not it is there.
    static QString userSettingsPath();

    PropertyValue objectForKey(const std::string& key) const override;
    void setObject(const std::string& key, const PropertyValue& value) override;
    void registerDefaults(const std::vector<RegisteredDefault>& defaults) override;
    void synchronize() override;

    std::optional<std::string> stringForKey(const std::string& key) const override;
    std::optional<double> doubleForKey(const std::string& key) const override;
    std::optional<long long> integerForKey(const std::string& key) const override;
    /// A colour written as its colour space's id and its components, alpha last.
    std::shared_ptr<const PlatformColourObject> platformColourForKey(const std::string& key) const override;

private:
    /// Where the settings are kept for this run: `path`, or when that is not a regular file
    /// (or missing) a file in m_privateFolder.
    QString settingsPathFor(const QString& path);
    void dropOversizedValues();

    bool m_usable = true;
    std::unique_ptr<QTemporaryDir> m_privateFolder;
    mutable QSettings m_settings;
    std::map<std::string, PropertyValue> m_registered;
};

/// What the registered defaults need from the desktop: whether the user's locale measures in
/// metric units (LC_MEASUREMENT), the user font's name and the program's version.
UserDefaultsEnvironment desktopUserDefaultsEnvironment(const std::string& userFontName);

/// The program's short version string.
std::string programShortVersion();

} // namespace Q7_NS

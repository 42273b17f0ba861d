#pragma once

#include "application/q7_user_defaults.h"
#include "core_engine/styles/q7_font_platform_if.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace Q7_NS {

class SettingsFileWriter;

/// The program's user defaults in an INI file (by default under the XDG config folder), read
/// once and answered from memory, with the registered defaults kept beside them: the store the
/// shell's managers write and the defaults the engine's font manager reads. Changes are written
/// to the file on a thread of its own (SettingsFileWriter), never by the caller.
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

    /// Writes what is still to be written, then ends the writing thread.
    ~SettingsUserDefaults() override;

    QString fileName() const { return m_path; }
    /// False when the settings file could not be used and this run's settings will not be kept.
    bool usable() const { return m_usable; }
    /// The user's own settings file, whether or not it is there.
    static QString userSettingsPath();

    PropertyValue objectForKey(const std::string& key) const override;
    void setObject(const std::string& key, const PropertyValue& value) override;
    void registerDefaults(const std::vector<RegisteredDefault>& defaults) override;
    /// Hands the settings to the writing thread; the file holds them soon after, and at the
    /// latest once waitUntilWritten() returns or the store goes.
    void synchronize() override;
    /// Returns once every change made so far is in the file.
    void waitUntilWritten();
    /// How many times the file was written since the store was made.
    std::uint64_t fileWrites() const;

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
    QString m_path;
    /// What the file holds, with the changes made since.
    QVariantMap m_values;
    std::unique_ptr<SettingsFileWriter> m_writer;
    std::map<std::string, PropertyValue> m_registered;
};

/// What the registered defaults need from the desktop: whether the user's locale measures in
/// metric units (LC_MEASUREMENT), the user font's name and the program's version.
UserDefaultsEnvironment desktopUserDefaultsEnvironment(const std::string& userFontName);

/// The program's short version string.
std::string programShortVersion();

} // namespace Q7_NS

/*
 * Keeps settings in memory and answers reads from there, so after the constructor has loaded the
 * INI file no read touches the disk. Each change updates the map and hands the whole map to the
 * writer, which puts it in the file on its own thread. A lookup tries the stored values first and
 * the registered defaults second, and the typed getters convert what that lookup returns. The
 * constructor settles the path, loads the file, makes the writer and then drops oversized values,
 * in that order. The map has no lock here, so a change must not overlap another call that uses it.
 */
#include "ui/shell/SettingsUserDefaults.h"

#include "ui/shell/SettingsFileWriter.h"

#include "integration/colour/q7_platform_colour.h"

#include "core_engine/foundation/q7_log.h"

#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <sys/stat.h>

namespace Q7_NS {

namespace {

// Recurses into arrays and dictionaries, so a nested value becomes a tree of QVariantList and
// QVariantMap that fromVariant can turn back. A value that passes none of the tests gives an
// invalid QVariant, which fromVariant returns as an empty PropertyValue.
QVariant toVariant(const PropertyValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isInteger())
        return qlonglong(value.toInteger());
    if (value.isDouble())
        return value.toDouble();
    if (value.isString())
        return QString::fromStdString(value.toString());
    if (value.isArray()) {
        QVariantList list;
        for (const PropertyValue& item : value.toArray())
            list.append(toVariant(item));
        return list;
    }
    if (value.isDictionary()) {
        QVariantMap map;
        for (const auto& [key, item] : value.toDictionary())
            map.insert(QString::fromStdString(key), toVariant(item));
        return map;
    }
    return {};
}

PropertyValue fromVariant(const QVariant& variant)
{
    switch (variant.typeId()) {
    case QMetaType::Bool:
        return variant.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return int64_t(variant.toLongLong());
    case QMetaType::ULongLong:
        // An unsigned value above INT64_MAX is held at that maximum, since a plain cast would turn
        // it negative: 18446744073709551615 becomes 9223372036854775807, not -1.
        return int64_t(std::min<qulonglong>(variant.toULongLong(), qulonglong(INT64_MAX)));
    case QMetaType::Double:
    case QMetaType::Float:
        return variant.toDouble();
    case QMetaType::QString:
        return variant.toString().toStdString();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        PropertyValue::Array array;
        for (const QVariant& item : variant.toList())
            array.push_back(fromVariant(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        PropertyValue::Dictionary dictionary;
        // toMap() returns a new map at each call, so one copy is kept for begin() and end() to
        // belong to the same map.
        const QVariantMap map = variant.toMap();
        for (auto item = map.begin(); item != map.end(); ++item)
            dictionary[item.key().toStdString()] = fromVariant(item.value());
        return dictionary;
    }
    // Types without a counterpart here, such as a byte array or a date, come back as an empty
    // PropertyValue.
    default:
        return {};
    }
}

/// About how many bytes the value holds, counted until past `limit`.
std::size_t variantBytes(const QVariant& value, std::size_t limit)
{
    switch (value.typeId()) {
    case QMetaType::QString: return static_cast<std::size_t>(value.toString().size()) * sizeof(QChar);
    case QMetaType::QByteArray: return static_cast<std::size_t>(value.toByteArray().size());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        std::size_t bytes = 0;
        // The extra byte for each item makes a long list of empty strings count too: three doubles
        // give 3 * (8 + 1) = 27. Stopping once past the limit spares walking a huge list, so a
        // result above the limit says only that it was passed.
        for (const QVariant& item : value.toList())
            if ((bytes += variantBytes(item, limit) + 1) > limit)
                break;
        return bytes;
    }
    case QMetaType::QVariantMap: {
        std::size_t bytes = 0;
        const QVariantMap map = value.toMap();
        for (auto item = map.begin(); item != map.end(); ++item)
            if ((bytes += static_cast<std::size_t>(item.key().size()) * sizeof(QChar) +
                          variantBytes(item.value(), limit)) > limit)
                break;
        return bytes;
    }
    default: return sizeof(double);
    }
}

/// A number, boolean or string that reads as a whole number; nullopt otherwise.
std::optional<double> numberOf(const PropertyValue& value)
{
    if (value.isBool() || value.isInteger() || value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    const std::string& text = value.toString();
    double number = 0;
    // from_chars ignores the locale and takes no leading space or plus sign. The whole text must
    // be used up: "1.5" gives 1.5, while "12px" stops at the p and gives nullopt. It also reads
    // "inf" and "nan", which the isfinite test turns away.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

SettingsUserDefaults::SettingsUserDefaults() : SettingsUserDefaults(userSettingsPath()) {}

// settingsPathFor runs while m_path is being initialised and sets m_usable and m_privateFolder.
// Both must stay declared before m_path, or their own initialisers would run afterwards and undo
// what it set.
SettingsUserDefaults::SettingsUserDefaults(const QString& path)
    : m_path(settingsPathFor(path))
{
    {
        // The inner block closes this QSettings before the writer for the same file exists. The
        // INI format keeps no number types, so a number saved earlier is read back as text, which
        // numberOf accepts.
        const QSettings file(m_path, QSettings::IniFormat);
        for (const QString& key : file.allKeys())
            m_values.insert(key, file.value(key));
    }
    // Must come before dropOversizedValues, which writes through m_writer when it removes
    // something.
    m_writer = std::make_unique<SettingsFileWriter>(m_path);
    dropOversizedValues();
}

// Defined here because destroying the unique_ptr needs the full SettingsFileWriter type, which the
// header only declares. Members go in reverse order of declaration, so the writer finishes its
// last write before m_privateFolder removes its folder.
SettingsUserDefaults::~SettingsUserDefaults() = default;

void SettingsUserDefaults::dropOversizedValues()
{
    // Every save of the settings writes the whole file again, and the program saves them many
    // times as it starts: one value of megabytes held the first window back for half a minute.
    // No setting of the program comes near this size; such a value is damage, and goes.
    bool dropped = false;
    for (auto it = m_values.begin(); it != m_values.end();) {
        const std::size_t bytes = variantBytes(it.value(), kLargestValueBytes);
        // A value of exactly the limit stays: a string of 131072 characters takes 262144 bytes and
        // is kept, one character more is dropped.
        if (bytes <= kLargestValueBytes) {
            ++it;
            continue;
        }
        q7Log("SettingsUserDefaults IGNORES THE SETTING %s: ITS VALUE HOLDS MORE THAN %zu BYTES, line %d",
              it.key().toStdString().c_str(), kLargestValueBytes, __LINE__);
        // erase returns the following entry, so the loop moves on without using the iterator it
        // has just invalidated.
        it = m_values.erase(it);
        dropped = true;
    }
    if (dropped)
        synchronize();
}

QString SettingsUserDefaults::userSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/pagewick/pagewick.ini");
}

QString SettingsUserDefaults::settingsPathFor(const QString& path)
{
    // Looked at without following a link: a link would have the settings written onto its
    // target, and opening a pipe or a device would hang the start or read garbage.
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    // A failing lstat includes the ordinary first start, when no file is there yet; the path is
    // then used as given.
    if (::lstat(name.constData(), &status) != 0 || S_ISREG(status.st_mode))
        return path;
    m_usable = false;
    const char* kind = S_ISLNK(status.st_mode)   ? "a link"
                       : S_ISDIR(status.st_mode) ? "a folder"
                       : S_ISFIFO(status.st_mode) ? "a pipe"
                                                 : "not a regular file";
    q7Log("SettingsUserDefaults CANNOT USE %s: IT IS %s; SETTINGS ARE KEPT FOR THIS RUN ONLY, line %d",
          name.constData(), kind, __LINE__);
    std::fprintf(stderr,
                 "pagewick: the settings file %s is %s, so it is left alone; this run starts from the default "
                 "settings and keeps no changes\n",
                 name.constData(), kind);
    // Held as a member because QTemporaryDir deletes its folder when destroyed, and the settings
    // file must last as long as the store.
    m_privateFolder = std::make_unique<QTemporaryDir>();
    return m_privateFolder->isValid() ? m_privateFolder->filePath(QStringLiteral("pagewick.ini")) : QString();
}

PropertyValue SettingsUserDefaults::objectForKey(const std::string& key) const
{
    // A stored entry hides the registered default even when it converts to an empty value.
    if (const auto found = m_values.constFind(QString::fromStdString(key)); found != m_values.cend())
        return fromVariant(found.value());
    const auto registered = m_registered.find(key);
    return registered == m_registered.end() ? PropertyValue() : registered->second;
}

void SettingsUserDefaults::setObject(const std::string& key, const PropertyValue& value)
{
    m_values.insert(QString::fromStdString(key), toVariant(value));
    // As a change to the settings always was, it is written soon even when no one asks.
    m_writer->write(m_values);
}

void SettingsUserDefaults::registerDefaults(const std::vector<RegisteredDefault>& defaults)
{
    // Registering a key again replaces its earlier default. Defaults stay out of m_values and so
    // are never written to the file.
    for (const auto& [key, value] : defaults)
        m_registered[key] = value;
}

void SettingsUserDefaults::synchronize()
{
    m_writer->write(m_values);
}

void SettingsUserDefaults::waitUntilWritten()
{
    m_writer->waitUntilWritten();
}

std::uint64_t SettingsUserDefaults::fileWrites() const
{
    return m_writer->writes();
}

std::optional<std::string> SettingsUserDefaults::stringForKey(const std::string& key) const
{
    const PropertyValue value = objectForKey(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> SettingsUserDefaults::doubleForKey(const std::string& key) const
{
    return numberOf(objectForKey(key));
}

std::optional<long long> SettingsUserDefaults::integerForKey(const std::string& key) const
{
    const std::optional<double> number = numberOf(objectForKey(key));
    // The limits lie just inside the long long range of about 9.223e18 either way, as converting a
    // double beyond it is undefined. The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (!number || *number < -9.2e18 || *number > 9.2e18)
        return std::nullopt;
    return static_cast<long long>(*number);
}

std::shared_ptr<const PlatformColourObject> SettingsUserDefaults::platformColourForKey(const std::string& key) const
{
    const PropertyValue value = objectForKey(key);
    if (!value.isString())
        return nullptr;
    // The first word names the colour space and every later word must be a number. With a space of
    // three components, an id followed by "0.2 0.4 0.6 1" has the four numbers needed; three or
    // five give nullptr.
    std::istringstream words(value.toString());
    std::string spaceId;
    words >> spaceId;
    std::shared_ptr<const PlatformColourSpace> space = PlatformColourSpace::forId(spaceId);
    if (!space)
        return nullptr;
    std::vector<double> components;
    std::string word;
    while (words >> word) {
        std::optional<double> number = numberOf(PropertyValue(word));
        if (!number)
            return nullptr;
        components.push_back(*number);
    }
    // The colour components and alpha, no more and no fewer.
    if (components.size() != space->componentCount() + 1)
        return nullptr;
    auto colour = std::make_shared<PlatformColourValue>();
    colour->space = std::move(space);
    colour->components = std::move(components);
    return colour->isUsable() ? colour : nullptr;
}

UserDefaultsEnvironment desktopUserDefaultsEnvironment(const std::string& userFontName)
{
    UserDefaultsEnvironment environment;
    // Both the US and the UK imperial systems count as not metric.
    environment.localeUsesMetricSystem = QLocale::system().measurementSystem() == QLocale::MetricSystem;
    environment.userFontName = userFontName;
    environment.shortVersion = programShortVersion();
    return environment;
}

std::string programShortVersion()
{
    return PW_SHORT_VERSION;
}

} // namespace Q7_NS

#pragma once

#include "application/q7_property_value.h"

#include <string>
#include <utility>
#include <vector>

namespace Q7_NS {

/// One registered default: its key and value, whose kind is the kind readers expect.
using RegisteredDefault = std::pair<std::string, PropertyValue>;

/// Where the user defaults live (QSettings in the desktop program, memory in tests). Reading
/// answers the stored value, else the registered one, else null; registered values are never
/// stored and never override what the user has.
class UserDefaultsStore_IF {
public:
    virtual ~UserDefaultsStore_IF() = default;

    virtual PropertyValue objectForKey(const std::string& key) const = 0;
    virtual void setObject(const std::string& key, const PropertyValue& value) = 0;
    virtual void registerDefaults(const std::vector<RegisteredDefault>& defaults) = 0;
    /// Writes what was set to lasting storage now.
    virtual void synchronize() = 0;

    bool boolForKey(const std::string& key) const { return objectForKey(key).toBool(); }
    int64_t integerForKey(const std::string& key) const { return objectForKey(key).toInteger(); }
    double doubleForKey(const std::string& key) const { return objectForKey(key).toDouble(); }
    /// Empty for a key that holds no dictionary.
    PropertyValue::Dictionary dictionaryForKey(const std::string& key) const
    {
        return objectForKey(key).toDictionary();
    }

protected:
    UserDefaultsStore_IF() = default;
};

} // namespace Q7_NS

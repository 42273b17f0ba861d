/*
 * Answers a lookup from values that were set, then from registered defaults, then with an empty
 * PropertyValue, so a test can tell a stored setting from one that is merely registered. Tests
 * also fill the maps directly, which adds nothing to the log.
 */
#pragma once

#include "application/q7_user_defaults_store_if.h"

#include <map>
#include <string>
#include <vector>

namespace Q7_NS::test {

/// User defaults in memory that log every write and synchronisation, in order.
class MemoryDefaultsStore : public UserDefaultsStore_IF {
public:
    PropertyValue objectForKey(const std::string& key) const override
    {
        if (auto found = stored.find(key); found != stored.end())
            return found->second;
        if (auto found = registered.find(key); found != registered.end())
            return found->second;
        return {};
    }
    void setObject(const std::string& key, const PropertyValue& value) override
    {
        stored[key] = value;
        log.push_back("set " + key);
    }
    // Registering again replaces a key's earlier default; neither stored nor log changes.
    void registerDefaults(const std::vector<RegisteredDefault>& defaults) override
    {
        for (const auto& [key, value] : defaults)
            registered[key] = value;
    }
    void synchronize() override { log.push_back("synchronize"); }

    std::map<std::string, PropertyValue> stored;
    std::map<std::string, PropertyValue> registered;
    std::vector<std::string> log;
};

} // namespace Q7_NS::test

#pragma once

#include <cstddef>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Q7_NS {

/// Entries a part of the program adds itself to under a key (a tool identifier, a command
/// identifier, a place in an order), so that no central list names them all. The first entry
/// under a key stays; a later one is refused. Walking the registry goes in key order.
///
/// A part adds itself with a Registration object at namespace scope in its own file. Such an
/// object in a static library reaches a program only when the linker takes its file, that is
/// when the program uses something else defined there (or links the library whole): a test
/// that reads a registry checks the entries it expects.
template <class Key, class Value>
class Registry {
public:
    using Entries = std::map<Key, Value>;

    /// False, keeping the first entry, when the key is taken; the refused key is remembered so
    /// that a program can refuse to run with two parts claiming one key.
    bool add(const Key& key, Value value)
    {
        const bool added = m_entries.emplace(key, std::move(value)).second;
        if (!added)
            m_refused.push_back(key);
        return added;
    }
    /// The keys a later entry was refused under, in the order of the refusals.
    const std::vector<Key>& refusedKeys() const { return m_refused; }

    /// Null when nothing is registered under the key.
    const Value* find(const Key& key) const
    {
        const auto found = m_entries.find(key);
        return found != m_entries.end() ? &found->second : nullptr;
    }

    /// Throws std::out_of_range when nothing is registered under the key.
    const Value& get(const Key& key) const
    {
        if (const Value* value = find(key))
            return *value;
        throw std::out_of_range("ObjectIndexMap::getObject(): Object not found with requested index");
    }

    bool contains(const Key& key) const { return m_entries.count(key) != 0; }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    typename Entries::const_iterator begin() const { return m_entries.begin(); }
    typename Entries::const_iterator end() const { return m_entries.end(); }

    std::vector<Key> keys() const
    {
        std::vector<Key> result;
        result.reserve(m_entries.size());
        for (const auto& entry : m_entries)
            result.push_back(entry.first);
        return result;
    }

    /// Takes an entry out again (a test that registered something of its own); false when there
    /// was none.
    bool remove(const Key& key) { return m_entries.erase(key) != 0; }

private:
    Entries m_entries;
    std::vector<Key> m_refused;
};

/// Adds one entry to a registry when it is constructed: a static object of this type in a
/// part's own file is how the part registers itself. Whether the key was free is kept, so a
/// clash shows in a test rather than passing silently.
template <class RegistryType>
class Registration {
public:
    template <class Key, class Value>
    Registration(RegistryType& registry, const Key& key, Value&& value)
        : m_added(registry.add(key, std::forward<Value>(value)))
    {
    }

    bool added() const { return m_added; }

private:
    bool m_added;
};

} // namespace Q7_NS

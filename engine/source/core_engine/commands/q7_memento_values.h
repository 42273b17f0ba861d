#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/styles/q7_colour.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Q7_NS {

/// The bytes of a value that undo must give back exactly: equal keys, indistinguishable values.
template <class T>
    requires std::is_arithmetic_v<T>
void appendMementoKey(std::string& key, const T& value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

inline void appendMementoKey(std::string& key, const PWLocation& location)
{
    appendMementoKey(key, location.position.x);
    appendMementoKey(key, location.position.y);
    appendMementoKey(key, location.orientation.angle);
}

/// A colour's class, space and every component with alpha: what a graphic draws and writes.
void appendMementoKey(std::string& key, const ColourVal& colour);

/// The old values of the graphics one command changed, in the order it changed them, each
/// distinct value held once: a change of a thousand graphics that shared a few values keeps a
/// few values and an index per graphic. Values are read back in the order they were added.
template <class V>
class MementoValues {
public:
    void clear()
    {
        m_values.clear();
        m_indices.clear();
        m_lookup.clear();
        m_next = 0;
    }

    void add(const V& value)
    {
        std::string key;
        appendMementoKey(key, value);
        const auto [found, inserted] = m_lookup.try_emplace(std::move(key), static_cast<uint32_t>(m_values.size()));
        if (inserted)
            m_values.push_back(value);
        m_indices.push_back(found->second);
    }

    /// All values are in: the look-up goes and the lists take no more room than they need.
    void seal()
    {
        m_lookup = {};
        m_values.shrink_to_fit();
        m_indices.shrink_to_fit();
    }

    /// Reading starts again at the first value added.
    void rewind() { m_next = 0; }
    bool hasNext() const { return m_next < m_indices.size(); }
    typename std::vector<V>::const_reference next() { return m_values[m_indices[m_next++]]; }

    std::size_t size() const { return m_indices.size(); }
    std::size_t distinctCount() const { return m_values.size(); }
    typename std::vector<V>::const_reference at(std::size_t index) const { return m_values[m_indices[index]]; }

private:
    std::vector<V> m_values;
    std::vector<uint32_t> m_indices;
    std::unordered_map<std::string, uint32_t> m_lookup;
    std::size_t m_next = 0;
};

} // namespace Q7_NS

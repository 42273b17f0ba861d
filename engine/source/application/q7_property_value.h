#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Q7_NS {

/// One value of the user defaults: nothing, a boolean, an integer, a number, a string, an
/// array or a dictionary of values (the settings store keeps these, nested as they are).
class PropertyValue {
public:
    using Array = std::vector<PropertyValue>;
    using Dictionary = std::map<std::string, PropertyValue>;

    PropertyValue() = default;
    PropertyValue(bool value) : m_value(value) {}
    PropertyValue(int value) : m_value(int64_t(value)) {}
    PropertyValue(int64_t value) : m_value(value) {}
    PropertyValue(double value) : m_value(value) {}
    PropertyValue(std::string value) : m_value(std::move(value)) {}
    PropertyValue(const char* value) : m_value(std::string(value)) {}
    PropertyValue(Array value) : m_value(std::move(value)) {}
    PropertyValue(Dictionary value) : m_value(std::move(value)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isBool() const { return std::holds_alternative<bool>(m_value); }
    bool isInteger() const { return std::holds_alternative<int64_t>(m_value); }
    bool isDouble() const { return std::holds_alternative<double>(m_value); }
    bool isString() const { return std::holds_alternative<std::string>(m_value); }
    bool isArray() const { return std::holds_alternative<Array>(m_value); }
    bool isDictionary() const { return std::holds_alternative<Dictionary>(m_value); }

    /// The typed readings: a boolean, integer or number converts to the others; a string
    /// is read as its text says ("true"/"yes"/"false"/"no", or a number written in full);
    /// anything else gives false, 0 or 0.0.
    bool toBool() const;
    int64_t toInteger() const;
    double toDouble() const;
    /// The string itself; empty for any other kind.
    const std::string& toString() const;
    /// The array or dictionary itself; empty for any other kind.
    const Array& toArray() const;
    const Dictionary& toDictionary() const;

    bool operator==(const PropertyValue& other) const = default;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, Array, Dictionary> m_value;
};

/// The value as one line of text, locale-free: "true"/"false", integers in decimal, numbers
/// in their shortest round-trip form, strings as they are, arrays as "(a, b)" and
/// dictionaries as "{key = value; ...}" in key order.
std::string describe(const PropertyValue& value);

} // namespace Q7_NS

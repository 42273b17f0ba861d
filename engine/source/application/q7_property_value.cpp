/*
 * Reads a settings value as whichever type the caller wants and prints it as text. The numeric
 * readings try the kinds a value can hold in turn and fall back to false or zero, with strings
 * going through shared helpers that need the whole text to be a number. The string and container
 * readings return references instead of copies. describe chooses its branch by the kind tests and
 * calls itself for nested items.
 */
#include "application/q7_property_value.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace Q7_NS {

namespace {

// Returned by reference when a value holds another kind, so they need static storage; a local
// would dangle.
const std::string kEmptyString;
const PropertyValue::Array kEmptyArray;
const PropertyValue::Dictionary kEmptyDictionary;

std::string lowered(const std::string& text)
{
    std::string result = text;
    // tolower is undefined for negative values, which a plain char can have, hence the unsigned
    // char parameter.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

/// A number written in full (the whole text parsed), or nothing.
bool parseNumber(const std::string& text, double& number)
{
    const char* end = text.data() + text.size();
    // from_chars ignores the locale and takes neither leading spaces nor a plus sign, so " 12" and
    // "+5" fail. It does accept "inf" and "nan", which the isfinite test turns away.
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && stop == end && std::isfinite(number);
}

// NaN fails both comparisons and would reach the cast, so callers make sure the number is finite
// first. In-range numbers lose their fraction toward zero: -2.7 gives -2.
int64_t saturated(double number)
{
    // The bounds keep the conversion defined for any stored number.
    if (number >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (number <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(number);
}

int64_t stringToInteger(const std::string& text)
{
    int64_t integer = 0;
    const char* end = text.data() + text.size();
    // Whole numbers are parsed directly because a double has 53 bits of precision:
    // 9007199254740993 would come back as 9007199254740992.
    const auto [stop, error] = std::from_chars(text.data(), end, integer);
    if (error == std::errc() && stop == end)
        return integer;
    double number = 0;
    // Text such as "2.9" or "1e3" gets here and gives 2 or 1000; integer text too long for 64 bits
    // ends at the limit.
    return parseNumber(text, number) ? saturated(number) : 0;
}

} // namespace

bool PropertyValue::toBool() const
{
    if (const bool* b = std::get_if<bool>(&m_value))
        return *b;
    if (const int64_t* i = std::get_if<int64_t>(&m_value))
        return *i != 0;
    if (const double* d = std::get_if<double>(&m_value))
        return *d != 0.0;
    if (const std::string* s = std::get_if<std::string>(&m_value)) {
        const std::string text = lowered(*s);
        if (text == "true" || text == "yes")
            return true;
        // "false" and "no" need no test of their own, since they do not parse and give 0. "0.5" is
        // cut to 0 and reads as false, while a stored 0.5 reads as true.
        return stringToInteger(text) != 0;
    }
    return false;
}

int64_t PropertyValue::toInteger() const
{
    if (const bool* b = std::get_if<bool>(&m_value))
        return *b ? 1 : 0;
    if (const int64_t* i = std::get_if<int64_t>(&m_value))
        return *i;
    // Infinities give 0 along with NaN; only finite numbers are held to the integer limits.
    if (const double* d = std::get_if<double>(&m_value))
        return std::isfinite(*d) ? saturated(*d) : 0;
    if (const std::string* s = std::get_if<std::string>(&m_value)) {
        const std::string text = lowered(*s);
        if (text == "true" || text == "yes")
            return 1;
        return stringToInteger(text);
    }
    return 0;
}

double PropertyValue::toDouble() const
{
    if (const bool* b = std::get_if<bool>(&m_value))
        return *b ? 1.0 : 0.0;
    if (const int64_t* i = std::get_if<int64_t>(&m_value))
        return static_cast<double>(*i);
    if (const double* d = std::get_if<double>(&m_value))
        return *d;
    if (const std::string* s = std::get_if<std::string>(&m_value)) {
        if (lowered(*s) == "true" || lowered(*s) == "yes")
            return 1.0;
        double number = 0;
        return parseNumber(*s, number) ? number : 0.0;
    }
    return 0.0;
}

const std::string& PropertyValue::toString() const
{
    const std::string* s = std::get_if<std::string>(&m_value);
    return s ? *s : kEmptyString;
}

const PropertyValue::Array& PropertyValue::toArray() const
{
    const Array* a = std::get_if<Array>(&m_value);
    return a ? *a : kEmptyArray;
}

const PropertyValue::Dictionary& PropertyValue::toDictionary() const
{
    const Dictionary* d = std::get_if<Dictionary>(&m_value);
    return d ? *d : kEmptyDictionary;
}

std::string describe(const PropertyValue& value)
{
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    if (value.isInteger())
        return std::to_string(value.toInteger());
    if (value.isDouble()) {
        // The shortest round-trip form of a double takes at most 24 characters, so the buffer has
        // room to spare.
        char buffer[64];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value.toDouble());
        return error == std::errc() ? std::string(buffer, end) : std::string("nan");
    }
    if (value.isString())
        return value.toString();
    if (value.isArray()) {
        std::string text = "(";
        // Empty for the first item and a comma afterwards, so no trailing separator has to be
        // removed: two integers print as "(1, 2)" and an empty array as "()".
        const char* separator = "";
        for (const PropertyValue& item : value.toArray()) {
            text += separator + describe(item);
            separator = ", ";
        }
        return text + ")";
    }
    if (value.isDictionary()) {
        std::string text = "{";
        const char* separator = "";
        for (const auto& [key, item] : value.toDictionary()) {
            text += separator + key + " = " + describe(item);
            separator = "; ";
        }
        return text + "}";
    }
    // Null prints as nothing, so an array holding one null also reads "()".
    return "";
}

} // namespace Q7_NS

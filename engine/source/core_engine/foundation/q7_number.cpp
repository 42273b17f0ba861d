#include "core_engine/foundation/q7_number.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <locale.h>

namespace Q7_NS {

namespace {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

} // namespace

std::string formatFixed6(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    // A value that rounds to zero is zero, whichever side it came from: "-0.000000" would make
    // two equal documents differ (a value and the same value moved there and back).
    if (text.size() > 1 && text.front() == '-' && text.find_first_not_of("0.", 1) == std::string_view::npos)
        text.remove_prefix(1);
    return std::string(text);
}

double parseAtof(std::string_view text)
{
    const std::string copy(text); // strtod needs a terminated string
    return strtod_l(copy.c_str(), nullptr, cLocale());
}

double parseSingle(std::string_view text)
{
    return static_cast<double>(static_cast<float>(parseAtof(text)));
}

int parseAtoi(std::string_view text)
{
    const std::string copy(text);
    const long long value = strtoll_l(copy.c_str(), nullptr, 10, cLocale());
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace Q7_NS

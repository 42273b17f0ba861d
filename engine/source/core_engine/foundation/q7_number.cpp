#include "core_engine/foundation/q7_number.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <locale.h>

namespace Q7_NS {

namespace {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

/// The value in millionths as its six decimals round, where the product value × 10^6 tells it:
/// the product is off the exact one by at most half an ulp, under 2^-18 below 2^34 millionths
/// (17 km in millimetres, beyond any document), so a product further than that from a half
/// rounds as the exact value does. Nullopt near a half, and for larger values.
std::optional<long long> plainMillionths(double value)
{
    constexpr double kLargest = 17179869184.0; // 2^34
    constexpr double kMargin = 1.0 / 65536.0;
    const double millionths = value * 1e6;
    if (!(std::fabs(millionths) < kLargest))
        return std::nullopt;
    const double whole = std::nearbyint(millionths);
    if (std::fabs(std::fabs(millionths - whole) - 0.5) < kMargin)
        return std::nullopt;
    return static_cast<long long>(whole);
}

} // namespace

std::size_t formatFixed6Into(char* out, double value)
{
    // Nearly every number a document writes is a plain one: whole digits, no big-number
    // formatting (which takes a few hundred instructions a value, many thousand values a page).
    if (const std::optional<long long> millionths = plainMillionths(value)) {
        const unsigned long long magnitude = *millionths < 0 ? 0ULL - static_cast<unsigned long long>(*millionths)
                                                              : static_cast<unsigned long long>(*millionths);
        char* end = out;
        // A value that rounds to zero is zero, whichever side it came from.
        if (*millionths < 0)
            *end++ = '-';
        end = std::to_chars(end, out + kFixed6Room, magnitude / 1000000ULL).ptr;
        *end++ = '.';
        unsigned long long fraction = magnitude % 1000000ULL;
        for (int place = 5; place >= 0; --place) {
            end[place] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        end += 6;
        return static_cast<std::size_t>(end - out);
    }
    const auto result = std::to_chars(out, out + kFixed6Room, value, std::chars_format::fixed, 6);
    std::string_view text(out, static_cast<std::size_t>(result.ptr - out));
    // A value that rounds to zero is zero, whichever side it came from: "-0.000000" would make
    // two equal documents differ (a value and the same value moved there and back).
    if (text.size() > 1 && text.front() == '-' && text.find_first_not_of("0.", 1) == std::string_view::npos) {
        std::memmove(out, out + 1, text.size() - 1);
        return text.size() - 1;
    }
    return text.size();
}

std::string formatFixed6(double value)
{
    char digits[kFixed6Room];
    return std::string(digits, formatFixed6Into(digits, value));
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

double writtenReal(double value)
{
    if (!(std::fabs(value) < kSingleWholeDigits))
        return value;
    return static_cast<double>(static_cast<float>(value));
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

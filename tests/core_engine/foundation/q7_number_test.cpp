#include "core_engine/foundation/q7_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// What the standard library's fixed notation gives, with its negative zero dropped.
std::string libraryFixed6(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string text(buffer, result.ptr);
    if (text.size() > 1 && text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

// Six decimals are the file format: every value is written as the library's correctly rounded
// fixed notation writes it, most of all those next to a half millionth, where a quick rounding
// of the value times a million would go the other way.
TEST(FormatFixed6, WritesWhatTheLibrarysFixedNotationWrites)
{
    std::vector<double> values{0.0, -0.0, 1.0, -1.0, 12.0, 0.1, 0.5, 2.5e-7, -2.5e-7, 5e-7, -5e-7, 1e-9, -1e-9,
                               0.0078125, -0.0078125, 210.0, 297.0, 4.233333333333333, 9999.9999995, 1e10, -1e10,
                               17179.869184, 17179.869185, 1e300, -1e300, std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::denorm_min()};
    std::mt19937_64 random(6);
    // Values near (k + 1/2) millionths, and the doubles next to them, at every scale a document uses.
    for (int i = 0; i < 20000; ++i) {
        const double scale = std::pow(10.0, std::uniform_int_distribution<int>(-6, 4)(random));
        const double half = (std::floor(std::uniform_real_distribution<double>(-1.0, 1.0)(random) * scale * 1e6) + 0.5) / 1e6;
        values.insert(values.end(), {half, std::nextafter(half, 1e300), std::nextafter(half, -1e300)});
        values.push_back(std::uniform_real_distribution<double>(-20000.0, 20000.0)(random));
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), std::uniform_int_distribution<int>(-80, -20)(random)));
    }
    int differences = 0;
    for (const double value : values) {
        if (formatFixed6(value) == libraryFixed6(value))
            continue;
        if (++differences <= 10)
            ADD_FAILURE() << "value " << value << ": " << formatFixed6(value) << " instead of " << libraryFixed6(value);
    }
    EXPECT_EQ(differences, 0);
}

} // namespace
} // namespace Q7_NS::test

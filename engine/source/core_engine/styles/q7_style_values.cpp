/*
 * Turns numbers and stored text into values a style can hold, giving a default or the nearest
 * limit for what does not fit instead of failing.
 */
#include "core_engine/styles/q7_style_values.h"

#include "core_engine/foundation/q7_number.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Q7_NS {

int16_t clampToInt16(double value)
{
    if (std::isnan(value))
        return 0;
    // The clamp works on the double, because converting a double outside the 16-bit range is
    // undefined: 40000.7 becomes 40000 and then 32767. NaN had to leave earlier, as a clamp cannot
    // bring it into range.
    const double truncated = std::trunc(value);
    return static_cast<int16_t>(std::clamp(truncated, double(std::numeric_limits<int16_t>::min()),
                                           double(std::numeric_limits<int16_t>::max())));
}

int16_t clampToInt16(long long value)
{
    return static_cast<int16_t>(std::clamp<long long>(value, std::numeric_limits<int16_t>::min(),
                                                      std::numeric_limits<int16_t>::max()));
}

double readStoredReal(std::string_view text)
{
    const double value = parseSingle(text);
    return std::isfinite(value) ? value : 0.0;
}

double readStoredSize(std::string_view text)
{
    return std::max(0.0, readStoredReal(text));
}

bool readStyleFlag(std::string_view text)
{
    return text == "true";
}

const char* styleFlagText(bool value)
{
    return value ? "true" : "false";
}

} // namespace Q7_NS

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Q7_NS {

/// Truncates toward zero into the 16-bit range, clamping instead of wrapping; NaN gives 0.
int16_t clampToInt16(double value);
/// Clamps into the 16-bit range.
int16_t clampToInt16(long long value);

/// A stored real (C atof at single precision); what is not finite reads as 0.
double readStoredReal(std::string_view text);
/// readStoredReal, never negative: sizes and stretch factors.
double readStoredSize(std::string_view text);
/// The style elements' booleans: true exactly for "true".
bool readStyleFlag(std::string_view text);
const char* styleFlagText(bool value);

} // namespace Q7_NS

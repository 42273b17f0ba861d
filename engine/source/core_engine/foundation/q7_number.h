#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Q7_NS {

/// Fixed notation with six decimals, independent of the process locale (12 -> "12.000000").
/// Never a negative zero: -1e-9 and -0.0 give "0.000000".
std::string formatFixed6(double value);
/// The room formatFixed6Into needs: the longest double in fixed notation with six decimals.
inline constexpr std::size_t kFixed6Room = 400;
/// formatFixed6 into `out`, which has kFixed6Room chars: how many it wrote.
std::size_t formatFixed6Into(char* out, double value);

/// The C library's atof in the "C" locale whatever the process locale: leading blanks, sign,
/// digits, fraction, exponent; text that does not start with a number gives 0.
double parseAtof(std::string_view text);

/// parseAtof narrowed to single precision, as the document reader stores real attributes.
double parseSingle(std::string_view text);
/// Below it single precision holds every whole number, and so every integer digit (2^24).
inline constexpr double kSingleWholeDigits = 16777216.0;
/// A real as the file writes it. Below kSingleWholeDigits in magnitude: narrowed as parseSingle
/// narrows what it reads, so that its text reads back to a value written with the same digits
/// (the wider value could come back one digit off). From there on: the value itself, with all
/// its integer digits, which narrowing would change; the reader's value then writes its own
/// digits again at every later save.
double writtenReal(double value);

/// The C library's atoi with its result clamped to the int range instead of overflowing.
int parseAtoi(std::string_view text);

} // namespace Q7_NS

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Q7_NS {

/// Decodes UTF-8 into a zero-terminated array of code points. A character spans as many bytes
/// as its lead byte announces (1 to 6, a stray byte counts as one), without validation; a
/// sequence cut short by the end of the input ends there. A negative length reads up to the
/// terminating zero byte. `count` (may be null) receives the number of code points.
std::unique_ptr<int32_t[]> utf8ToUcs4(const char* bytes, std::ptrdiff_t length, std::ptrdiff_t* count);

/// Encodes code points into a zero-terminated UTF-8 string of 1 to 6 bytes per value. A
/// negative count reads up to a zero value. A negative value stops the conversion: the result
/// is null and `errorIndex` (may be null) receives its index. `byteLength` (may be null)
/// receives the length of the result without its terminator.
std::unique_ptr<char[]> ucs4ToUtf8(const int32_t* codePoints, std::ptrdiff_t count,
                                   std::ptrdiff_t* errorIndex, std::ptrdiff_t* byteLength);

/// True for well-formed UTF-8 of at most 4 bytes per character, free of overlong forms,
/// surrogates, values above U+10FFFF and noncharacters. A negative length stops at the first
/// zero byte; otherwise the whole length must be consumed. `end` (may be null) receives where
/// reading stopped: the start of the first bad character, or the end.
bool validateUtf8(const char* bytes, std::ptrdiff_t length, const char** end);

/// Text lower-cased one code point at a time with the C library's mapping for the current
/// character-type locale, with the byte offset of every character in both forms, so that a
/// position found in the lower-cased text can be carried back to the original.
struct LowerCasedUtf8 {
    std::string text;
    /// One entry per character and one for the end: (offset in the original, offset in text).
    std::vector<std::pair<std::size_t, std::size_t>> boundaries;
};

/// Lower-cases valid UTF-8; invalid input is returned unchanged with one boundary per byte.
LowerCasedUtf8 lowerCaseUtf8(std::string_view bytes);

} // namespace Q7_NS

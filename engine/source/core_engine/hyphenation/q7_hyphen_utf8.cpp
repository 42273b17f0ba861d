/*
 * Converts between UTF-8 and arrays of code points, checks UTF-8 and lower-cases it. A lenient
 * decoder that goes by the lead byte and a strict check that rejects malformed input both read
 * through one bounds-aware view of the bytes. Lower-casing runs the strict check first, so the
 * decoder then meets only complete characters, and the encoder writes each mapped value back.
 */
#include "core_engine/hyphenation/q7_hyphen_utf8.h"

#include <algorithm>
#include <cwctype>

namespace Q7_NS {

namespace {

// Continuation bytes (0x80 to 0xBF), 0xFE and 0xFF match no range and count as one byte, so
// decoding still moves forward over them.
int sequenceLength(unsigned char lead)
{
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xF8 && lead <= 0xFB)
        return 5;
    if (lead == 0xFC || lead == 0xFD)
        return 6;
    return 1;
}

/// Bytes of the input: a negative length means "up to the zero terminator".
class ByteInput {
public:
    ByteInput(const char* bytes, std::ptrdiff_t length)
        : m_bytes(reinterpret_cast<const unsigned char*>(bytes)), m_length(length)
    {
    }

    // With a negative length this reads the byte at `i` itself, so positions must be tested in
    // order, stopping at the first end.
    bool atEnd(std::ptrdiff_t i) const { return m_length < 0 ? m_bytes[i] == 0 : i >= m_length; }
    unsigned char operator[](std::ptrdiff_t i) const { return m_bytes[i]; }

private:
    const unsigned char* m_bytes;
    std::ptrdiff_t m_length;
};

/// Decodes the character at `i` and moves `i` past it; never reads beyond the end, so a
/// truncated sequence keeps the bits it has.
int32_t decodeOne(const ByteInput& in, std::ptrdiff_t& i)
{
    const unsigned char lead = in[i++];
    const int length = sequenceLength(lead);
    if (length == 1)
        return lead;
    // The mask keeps the payload bits of the lead: for length 2 it is 0x1F, so 0xC3 gives 3, and a
    // following 0xA9 makes (3 << 6) | 0x29 = 0xE9.
    uint32_t value = lead & (0x7Fu >> length);
    for (int k = 1; k < length && !in.atEnd(i); ++k)
        value = (value << 6) | (in[i++] & 0x3Fu);
    return static_cast<int32_t>(value);
}

void appendUtf8(uint32_t value, std::string& out)
{
    auto put = [&out](uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (value < 0x80) {
        put(value);
        return;
    }
    int length = value < 0x800 ? 2 : value < 0x10000 ? 3 : value < 0x200000 ? 4 : value < 0x4000000 ? 5 : 6;
    static constexpr unsigned char kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    // For 0xE9 the length is 2: the lead is 0xC0 | 3 = 0xC3, and the loop adds 0x80 | 0x29 = 0xA9.
    put(kLeadMarks[length] | (value >> (6 * (length - 1))));
    for (int k = length - 2; k >= 0; --k)
        put(0x80 | ((value >> (6 * k)) & 0x3F));
}

bool isNoncharacter(uint32_t value)
{
    // The mask ignores the lowest bit and the plane, so 0xFFFE, 0xFFFF, 0x1FFFE and 0x1FFFF all
    // match.
    return (value >= 0xFDD0 && value <= 0xFDEF) || (value & 0xFFFE) == 0xFFFE;
}

/// Checks the character at `i`; on success moves `i` past it.
bool validateOne(const ByteInput& in, std::ptrdiff_t& i)
{
    const unsigned char lead = in[i];
    if (lead < 0x80) {
        ++i;
        return true;
    }
    int continuations = 0;
    uint32_t value = 0;
    uint32_t lowest = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only values beyond
    // 0x10FFFF, so they end in the rejection below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        value = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        value = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        value = lead & 0x07;
        lowest = 0x10000;
    } else {
        return false;
    }
    // Advances a separate index, so a failure leaves `i` at the start of the bad character, which
    // validateUtf8 reports through `end`.
    std::ptrdiff_t j = i + 1;
    for (int k = 0; k < continuations; ++k, ++j) {
        if (in.atEnd(j) || (in[j] & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (in[j] & 0x3F);
    }
    // The lowest value per length catches overlong forms that the lead ranges let through: 0xE0
    // 0x80 0x80 decodes to 0, below 0x800.
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) || isNoncharacter(value))
        return false;
    i = j;
    return true;
}

} // namespace

std::unique_ptr<int32_t[]> utf8ToUcs4(const char* bytes, std::ptrdiff_t length, std::ptrdiff_t* count)
{
    const ByteInput in(bytes, length);
    std::vector<int32_t> values;
    for (std::ptrdiff_t i = 0; !in.atEnd(i);)
        values.push_back(decodeOne(in, i));
    auto result = std::make_unique<int32_t[]>(values.size() + 1);
    std::copy(values.begin(), values.end(), result.get());
    result[values.size()] = 0;
    if (count != nullptr)
        *count = static_cast<std::ptrdiff_t>(values.size());
    return result;
}

std::unique_ptr<char[]> ucs4ToUtf8(const int32_t* codePoints, std::ptrdiff_t count,
                                   std::ptrdiff_t* errorIndex, std::ptrdiff_t* byteLength)
{
    std::string encoded;
    for (std::ptrdiff_t i = 0; count < 0 ? codePoints[i] != 0 : i < count; ++i) {
        if (codePoints[i] < 0) {
            if (errorIndex != nullptr)
                *errorIndex = i;
            return nullptr;
        }
        appendUtf8(static_cast<uint32_t>(codePoints[i]), encoded);
    }
    auto result = std::make_unique<char[]>(encoded.size() + 1);
    std::copy(encoded.begin(), encoded.end(), result.get());
    result[encoded.size()] = '\0';
    if (byteLength != nullptr)
        *byteLength = static_cast<std::ptrdiff_t>(encoded.size());
    return result;
}

bool validateUtf8(const char* bytes, std::ptrdiff_t length, const char** end)
{
    const ByteInput in(bytes, length);
    std::ptrdiff_t i = 0;
    bool valid = true;
    while (!in.atEnd(i)) {
        if (!validateOne(in, i)) {
            valid = false;
            break;
        }
    }
    if (end != nullptr)
        *end = bytes + i;
    return valid;
}

LowerCasedUtf8 lowerCaseUtf8(std::string_view bytes)
{
    LowerCasedUtf8 result;
    const auto length = static_cast<std::ptrdiff_t>(bytes.size());
    if (!validateUtf8(bytes.data(), length, nullptr)) {
        result.text = bytes;
        for (std::size_t i = 0; i <= bytes.size(); ++i)
            result.boundaries.emplace_back(i, i);
        return result;
    }
    const ByteInput in(bytes.data(), length);
    result.text.reserve(bytes.size());
    for (std::ptrdiff_t i = 0; !in.atEnd(i);) {
        // Recorded before decodeOne moves `i`. The offsets can drift apart: after a leading
        // three-byte character whose lower case takes one byte, the next entry is (3, 1).
        result.boundaries.emplace_back(static_cast<std::size_t>(i), result.text.size());
        const int32_t codePoint = decodeOne(in, i);
        const auto lower = static_cast<uint32_t>(std::towlower(static_cast<wint_t>(codePoint)));
        appendUtf8(lower, result.text);
    }
    result.boundaries.emplace_back(bytes.size(), result.text.size());
    return result;
}

} // namespace Q7_NS

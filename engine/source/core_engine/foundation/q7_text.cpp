/*
 * Converts between UTF-8 bytes and 32-bit code points. Encoding has one core, a helper that hands
 * out the bytes of one code point; the stream writer and the string appender differ only in the
 * sink they pass to it, and whole strings are encoded through the appender. Encoding validates
 * nothing, while decoding replaces malformed input with U+FFFD and carries on, so it has no
 * failure result.
 */
#include "core_engine/foundation/q7_text.h"

namespace Q7_NS {

namespace {

// Hands each UTF-8 byte of a code point to put, without validation: bits above bit 20 are
// dropped and surrogates are encoded like any other value.
template <typename Put>
void forEachUTF8Byte(uint32_t cp, Put put)
{
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | ((cp >> 6) & 0x1F));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | ((cp >> 12) & 0x0F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | ((cp >> 18) & 0x07));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::ostream& writeUTF8(uint32_t cp, std::ostream& out)
{
    forEachUTF8Byte(cp, [&out](uint32_t byte) { out.put(static_cast<char>(byte & 0xFF)); });
    return out;
}

CodepointString makeCodepointString(const char* text)
{
    CodepointString result;
    // Read as unsigned char so that bytes from 0x80 up become 128-255 instead of sign-extending.
    // The text must be non-null and end in a zero byte.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        result.push_back(*p);
    return result;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the sequence a lead byte announces, 0 for a byte that cannot lead.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only start overlong forms of values below 0x80, so the overlong test in
    // decodeUTF8 needs no two-byte case.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

CodepointString decodeUTF8(std::string_view bytes)
{
    CodepointString result;
    // An upper bound: every code point pushed consumes at least one byte.
    result.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = sequenceLength(lead);
        if (length == 0) {
            result.push_back(kReplacement);
            ++i;
            continue;
        }
        if (length == 1) {
            result.push_back(lead);
            ++i;
            continue;
        }
        // Keeps the lead's payload bits. For E2 82 AC the mask is 0x0F, so cp goes 0x2, 0x82,
        // 0x20AC.
        char32_t cp = lead & (0xFF >> (length + 1));
        int taken = 1;
        for (; taken < length && i + taken < bytes.size(); ++taken) {
            const auto next = static_cast<unsigned char>(bytes[i + taken]);
            if ((next & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values above U+10FFFF are malformed as well.
        const bool complete = taken == length;
        const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        const bool outOfRange = (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF;
        if (!complete || overlong || outOfRange) {
            result.push_back(kReplacement);
            // A broken sequence skips only the bytes that fitted, so the byte that broke it is
            // decoded afresh: E2 82 41 gives U+FFFD, then 'A'. A complete but forbidden one, such
            // as ED A0 80, is skipped whole for a single U+FFFD.
            i += complete ? static_cast<size_t>(length) : static_cast<size_t>(taken);
            continue;
        }
        result.push_back(cp);
        i += static_cast<size_t>(length);
    }
    return result;
}

std::string encodeUTF8(const CodepointString& text)
{
    std::string result;
    result.reserve(text.size());
    for (char32_t cp : text)
        appendUTF8(cp, result);
    return result;
}

void appendUTF8(uint32_t codePoint, std::string& out)
{
    forEachUTF8Byte(codePoint, [&out](uint32_t byte) { out.push_back(static_cast<char>(byte & 0xFF)); });
}

} // namespace Q7_NS

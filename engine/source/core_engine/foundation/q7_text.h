#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace Q7_NS {

/// Text as the engine holds it: one Unicode code point per 32-bit unit.
using CodepointString = std::u32string;

/// Writes the UTF-8 bytes of a code point. No check for surrogates or values above U+10FFFF:
/// bits above bit 20 are dropped. Callers that must produce valid XML use the archiver.
std::ostream& writeUTF8(uint32_t codePoint, std::ostream& out);

/// One unit per byte (0-255), no UTF-8 decoding: for built-in ASCII texts.
CodepointString makeCodepointString(const char* text);

/// Decodes UTF-8 into code points; each malformed or truncated sequence becomes U+FFFD.
CodepointString decodeUTF8(std::string_view bytes);

/// Encodes code points as UTF-8 with writeUTF8's rules.
std::string encodeUTF8(const CodepointString& text);
/// Appends the UTF-8 bytes of a code point to `out`, with writeUTF8's rules.
void appendUTF8(uint32_t codePoint, std::string& out);

/// True for the code points XML 1.0 allows in a document (TAB, LF, CR, U+0020-U+D7FF,
/// U+E000-U+FFFD, U+10000-U+10FFFF).
constexpr bool isXMLChar(uint32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF)
        || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

} // namespace Q7_NS

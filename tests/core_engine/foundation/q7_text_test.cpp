/*
 * Pins down that turning code points into UTF-8, one at a time or as a string, takes any 32-bit
 * value, while makeCodepointString does no decoding at all.
 */
#include "core_engine/foundation/q7_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

using namespace Q7_NS;

// writeUTF8 itself does not validate: surrogates are encoded and bits above bit 20 dropped.
// encodeUTF8 follows the same rules.
TEST(UTF8, WriteAndEncodeGiveTheRawBytesOfAnyValue)
{
    struct Case {
        uint32_t codePoint;
        std::string bytes;
    };
    // The last value loses bit 21, which leaves 0x41, yet keeps the four-byte form its size
    // selected: F0 80 81 81.
    const Case cases[] = {
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, "\xED\xA0\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x110000, "\xF4\x90\x80\x80"},
        {0x200041, "\xF0\x80\x81\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        std::ostringstream out;
        writeUTF8(c.codePoint, out);
        EXPECT_EQ(out.str(), c.bytes);
        EXPECT_EQ(encodeUTF8(CodepointString(1, static_cast<char32_t>(c.codePoint))), c.bytes);
    }
}

TEST(UTF8, CodepointStringTakesEachByteAsItIs)
{
    EXPECT_EQ(makeCodepointString("#Pn"), (CodepointString{0x23, 0x50, 0x6E}));
    EXPECT_EQ(makeCodepointString("\xE9"), (CodepointString{0xE9}));
}

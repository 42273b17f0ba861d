/*
 * Checks the conversions between UTF-8 and arrays of code points, along with validation and
 * lower-casing of UTF-8. Lengths are given in bytes or values, and a negative length means that
 * the input ends at its zero terminator. Validation is strict, while decoding also takes sequences
 * that validation refuses, so the two are tested on different input.
 */
#include "core_engine/hyphenation/q7_hyphen_utf8.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <vector>

using namespace Q7_NS;

namespace {

// Decodes with an explicit length and also checks that a zero follows the last value, outside the
// reported count.
std::vector<int32_t> decoded(std::string_view bytes)
{
    std::ptrdiff_t count = -1;
    auto values = utf8ToUcs4(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size()), &count);
    EXPECT_EQ(values[count], 0);
    return {values.get(), values.get() + count};
}

} // namespace

TEST(ValidateUtf8, AcceptsWellFormedAndRejectsEachKindOfBadSequence)
{
    struct Case { const char* name; std::string bytes; bool valid; std::ptrdiff_t stop; };
    // The stop is the full length for valid text, otherwise the offset where the bad sequence
    // begins, not the byte that spoils it: "x" plus a cut sequence stops at 1. The highest code
    // point accepted is U+10FFFD, since the two above it are noncharacters.
    const Case cases[] = {
        {"ascii", "hyphen", true, 6},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, 9},
        {"highest code point", "\xF4\x8F\xBF\xBD", true, 4},
        {"continuation without lead", "a\x80", false, 1},
        {"overlong two-byte lead", "\xC1\xBF", false, 0},
        {"overlong three bytes", "\xE0\x9F\xBF", false, 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", false, 0},
        {"surrogate", "ab\xED\xA0\x80", false, 2},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, 0},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false, 0},
        {"noncharacter U+FDD0", "\xEF\xB7\x90", false, 0},
        {"noncharacter U+FFFE", "\xEF\xBF\xBE", false, 0},
        {"noncharacter U+1FFFF", "\xF0\x9F\xBF\xBF", false, 0},
        {"sequence cut by the length", "x\xE2\x82", false, 1},
        {"continuation replaced by ascii", "\xC3(", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* end = nullptr;
        EXPECT_EQ(validateUtf8(c.bytes.data(), static_cast<std::ptrdiff_t>(c.bytes.size()), &end), c.valid);
        EXPECT_EQ(end - c.bytes.data(), c.stop);
    }
}

TEST(ValidateUtf8, NegativeLengthStopsAtTheTerminator)
{
    const char text[] = "ok\0\xFF";
    const char* end = nullptr;
    EXPECT_TRUE(validateUtf8(text, -1, &end));
    EXPECT_EQ(end, text + 2);
    // With a length of 4 the zero byte is an ordinary character, so the check goes on and stops at
    // 0xFF, offset 3.
    EXPECT_FALSE(validateUtf8(text, 4, &end));
    EXPECT_EQ(end, text + 3);
}

TEST(Utf8ToUcs4, CountsCharactersByTheirLeadByte)
{
    EXPECT_EQ(decoded("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::vector<int32_t>{0x61, 0xE9, 0x20AC, 0x1F600}));
    // Five- and six-byte forms decode by their bits although validateUtf8 refuses them.
    EXPECT_EQ(decoded("\xF8\x88\x80\x80\x80\xFD\xBF\xBF\xBF\xBF\xBF"), (std::vector<int32_t>{0x200000, 0x7FFFFFFF}));
    // A stray continuation byte is not dropped: it becomes a value of its own, 0x80.
    EXPECT_EQ(decoded("\x80z"), (std::vector<int32_t>{0x80, 0x7A}));
}

TEST(Utf8ToUcs4, TruncatedSequenceNeverReadsPastTheEnd)
{
    // Only the given bytes exist: a sanitizer build would report a read beyond them.
    auto exact = std::make_unique<char[]>(2);
    // The lead byte 0xF0 announces four bytes, but the buffer ends right after it and has no
    // terminator.
    std::memcpy(exact.get(), "a\xF0", 2);
    std::ptrdiff_t count = 0;
    auto values = utf8ToUcs4(exact.get(), 2, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(values[0], 'a');

    const char terminated[] = "\xE2\x82";
    values = utf8ToUcs4(terminated, -1, &count);
    EXPECT_EQ(count, 1);
    // The terminator cuts the sequence after two of three bytes. The value holds just the bits
    // read, 2 from the lead and 2 from the next byte, with no shift for the absent one.
    EXPECT_EQ(values[0], (0x2 << 6) | 0x2);
}

TEST(Ucs4ToUtf8, EncodesOneToSixBytesAndStopsAtANegativeValue)
{
    // One value for each encoded length from one to six bytes; the closing 0 ends the input
    // because the length passed is -1.
    const int32_t values[] = {0x61, 0xE9, 0x20AC, 0x1F600, 0x200000, 0x7FFFFFFF, 0};
    std::ptrdiff_t length = 0;
    auto text = ucs4ToUtf8(values, -1, nullptr, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text.get(), length),
              "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF8\x88\x80\x80\x80\xFD\xBF\xBF\xBF\xBF\xBF");
    EXPECT_EQ(text[length], '\0');
    EXPECT_EQ(std::vector<int32_t>(values, values + 6),
              decoded(std::string_view(text.get(), static_cast<std::size_t>(length))));

    const int32_t withNegative[] = {0x61, 0x62, -5, 0x63};
    std::ptrdiff_t errorIndex = -1;
    EXPECT_EQ(ucs4ToUtf8(withNegative, 4, &errorIndex, &length), nullptr);
    // The index counts values, not bytes: -5 is the third one. No partial text is returned.
    EXPECT_EQ(errorIndex, 2);
}

TEST(LowerCaseUtf8, KeepsTheOffsetsOfCharactersWhoseByteLengthChanges)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // KELVIN SIGN (3 bytes) and LATIN CAPITAL I WITH DOT ABOVE (2 bytes) lower-case to ASCII.
    const LowerCasedUtf8 lowered = lowerCaseUtf8("\xE2\x84\xAA\xC3\x89X\xC4\xB0");
    EXPECT_EQ(lowered.text, "k\xC3\xA9xi");
    // Pairs of byte offsets, original first, at the start of each character and at the end. The
    // first character shrinks from 3 bytes to 1, so the second starts at 3 in the original and at
    // 1 in the result.
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {{0, 0}, {3, 1}, {5, 3}, {6, 4}, {8, 5}};
    EXPECT_EQ(lowered.boundaries, expected);

    // Invalid input comes back unchanged, so even the valid "A" keeps its case.
    const LowerCasedUtf8 invalid = lowerCaseUtf8("A\xFF");
    EXPECT_EQ(invalid.text, "A\xFF");
    EXPECT_EQ(invalid.boundaries.size(), 3u);
    std::setlocale(LC_CTYPE, "C");
}

/*
 * Checks base64 decoding and the writing of numbers as attribute text. Each decoding case goes
 * through both the byte-string and the UTF-16 form of the decoder, which must give the same bytes.
 * The number makers return a name and text pair that is compared literally, and a double that is
 * not finite has to come out as zero with a log line naming the attribute.
 */
#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace Q7_NS;

using Bytes = std::vector<uint8_t>;

TEST(DecodeBase64, DecodesGroupsAndPadding)
{
    struct Case {
        const char* text;
        Bytes bytes;
    };
    // In the last case T has the value 19 and the unknown character adds 0, so the single byte is
    // 19 << 2 = 76, or 0x4C.
    const Case cases[] = {
        {"TQ==", {'M'}},
        {"TWE=", {'M', 'a'}},
        {"TWFu", {'M', 'a', 'n'}},
        {"TQ==TWFu", {'M', 'M', 'a', 'n'}}, // groups after a padded one still count
        {"====", {}},
        {"=WFu", {}},                       // a pad in the first two places drops the group
        {"T=Fu", {}},
        {"TWF", {}},                        // below four characters
        {"TWFuTW", {}},                     // not a multiple of four
        {"", {}},
        {"T!==", {0x4C}},                   // outside the alphabet counts as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeBase64(std::string(c.text)), c.bytes);
        const std::u16string units(c.text, c.text + std::char_traits<char>::length(c.text));
        EXPECT_EQ(decodeBase64(units.data(), units.size()), c.bytes);
    }
}

TEST(AttributeMakers, WriteLocaleFreeDecimalForms)
{
    EXPECT_EQ(makeAttribute("n", std::numeric_limits<uint64_t>::max()).second, "18446744073709551615");
    EXPECT_EQ(makeSignedAttribute("n", -42).second, "-42");
    EXPECT_EQ(makeIntAttribute("n", 7), (Attribute{"n", "7"}));
    EXPECT_EQ(makeDoubleAttribute("n", 12).second, "12.000000");
    EXPECT_EQ(makeDoubleAttribute("n", -0.5).second, "-0.500000");
}

TEST(AttributeMakers, NeverWriteANonFiniteNumber)
{
    for (const double poison : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()}) {
        // A fresh capture for each value, so the message logged for one cannot satisfy the check
        // for the next.
        ScopedLogCapture capture;
        EXPECT_EQ(makeDoubleAttribute("left_margin", poison), (Attribute{"left_margin", "0.000000"})) << poison;
        EXPECT_TRUE(capture.contains("NON-FINITE VALUE OF left_margin WRITTEN AS 0")) << poison;
    }
    ScopedLogCapture capture;
    // The largest double has 309 digits before the point; with the point and six decimals that
    // makes 316, so nothing may be cut.
    EXPECT_EQ(makeDoubleAttribute("n", std::numeric_limits<double>::max()).second.size(), 316u);
    EXPECT_TRUE(capture.lines().empty());
}

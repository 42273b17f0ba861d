/*
 * Checks how a hyphenation pattern is parsed from its text and applied to the output written so
 * far. Digits become priorities of the gaps between the key's bytes, and an optional part after a
 * slash names the letters to put around the hyphen and how many existing ones they replace.
 * Parsing, applying and lower-casing the key are tested apart.
 */
#include "core_engine/hyphenation/q7_hyphen_pattern.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace Q7_NS;

namespace {

// The iterators are not convertible to int8_t, so the braces pick the range constructor. Values
// must fit int8_t, as the conversion does not check them.
std::vector<int8_t> prio(std::initializer_list<int> values)
{
    return {values.begin(), values.end()};
}

} // namespace

TEST(HyphenPattern, ParsesKeysPrioritiesAndNonStandardParts)
{
    struct Case {
        const char* text;
        std::string key;
        std::vector<int8_t> priorities;
        int minus;
        int skip;
        std::string before;
        std::string after;
    };
    // Entry j is the priority of the gap before byte j, and gaps after the last digit are left
    // out: "2b1ic" gives 2 before "b" and 1 before "i". A priority above 127 is clamped to it.
    const Case cases[] = {
        {".ach4", ".ach", prio({0, 0, 0, 0, 4}), 0, 0, "", ""},
        {"2b1ic", "bic", prio({2, 1}), 0, 0, "", ""},
        {"a1b0", "ab", prio({0, 1}), 0, 0, "", ""},
        {"12ab", "ab", prio({12}), 0, 0, "", ""},
        {"plain", "plain", prio({}), 0, 0, "", ""},
        {"a999b", "ab", prio({0, 127}), 0, 0, "", ""},
        // The point lies before "k": "c" goes before the hyphen and is replaced, "k" after it.
        {"c1k/k=k", "ck", prio({0, 1}), 1, 1, "k", "k"},
        {"c1k/k=k,1,2", "ck", prio({0, 1}), 1, 1, "k", "k"},
        {"ab1c/x=y,2", "abc", prio({0, 0, 1}), 1, 0, "x", "y"},
        {"1ab/=", "ab", prio({1}), 0, 2, "", ""},
        {"a1b/x=y,0,2", "ab", prio({0, 1}), 1, 1, "x", "y"},
        {"a1b/x=y,99999999999999,1", "ab", prio({0, 1}), 0, 1, "x", "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const HyphenPattern pattern(c.text);
        EXPECT_EQ(pattern.key(), c.key);
        EXPECT_EQ(pattern.priorities(), c.priorities);
        EXPECT_EQ(pattern.minusCount(), c.minus);
        EXPECT_EQ(pattern.skipCount(), c.skip);
        EXPECT_EQ(pattern.textBefore(), c.before);
        EXPECT_EQ(pattern.textAfter(), c.after);
    }
}

TEST(HyphenPattern, ApplyReplacesTheLettersAroundTheHyphen)
{
    std::string output = "Zuc";
    EXPECT_EQ(HyphenPattern("a1b").apply(output, "="), 0);
    EXPECT_EQ(output, "Zuc=");

    output = "Zuc";
    // One letter, "c", is removed before "k-k" is appended. The returned 1 tells the caller to
    // pass over the next letter, already covered by the second "k".
    EXPECT_EQ(HyphenPattern("c1k/k=k").apply(output, "-"), 1);
    EXPECT_EQ(output, "Zuk-k");
}

TEST(HyphenPattern, MinusCountBeyondTheOutputIsClampedNotThrown)
{
    const HyphenPattern pattern(".ab1c/x=y,1,3");
    // The leading dot of the key counts as well, so 3 is one more than the two letters in the
    // output.
    ASSERT_EQ(pattern.minusCount(), 3);
    std::string output = "ab";
    EXPECT_NO_THROW(pattern.apply(output, "-"));
    EXPECT_EQ(output, "x-y");
}

TEST(HyphenPattern, LowerCasingAKeyKeepsPrioritiesOnTheirGaps)
{
    // Case mapping beyond ASCII depends on this process-wide locale, so it is set back at the end.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // U+0130 is two bytes, its lower case "i" one: the point before "x" must move with it.
    HyphenPattern pattern("\xC4\xB0" "1x3Y");
    ASSERT_EQ(pattern.priorities(), prio({0, 0, 1, 3}));
    pattern.lowerCaseKey();
    EXPECT_EQ(pattern.key(), "ixy");
    EXPECT_EQ(pattern.priorities(), prio({0, 1, 3}));
    std::setlocale(LC_CTYPE, "C");
}

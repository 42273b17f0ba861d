#include "core_engine/text/q7_hyphen_pattern_trie.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Q7_NS;

namespace {

std::unique_ptr<HyphenPatternTrie> trieFrom(const std::string& content)
{
    auto trie = std::make_unique<HyphenPatternTrie>();
    std::istringstream in(content);
    trie->loadPatterns(in);
    return trie;
}

/// The key of the winning pattern before each byte, "" where there is none.
std::vector<std::string> winnerKeys(const HyphenPatternTrie& trie, std::string_view word)
{
    std::vector<std::string> keys;
    for (const HyphenPattern* pattern : trie.applyPatterns(word))
        keys.push_back(pattern != nullptr ? pattern->key() : "");
    return keys;
}

using Keys = std::vector<std::string>;

} // namespace

TEST(HyphenPatternTrie, ReadsTheMinimumsThenPatterns)
{
    const auto trie = trieFrom("2 3\n1b\n");
    EXPECT_EQ(trie->minimumBefore(), 2);
    EXPECT_EQ(trie->minimumAfter(), 3);
    // Seven characters: only gaps with two before and three after may carry a point.
    EXPECT_EQ(winnerKeys(*trie, "bbbbbbb"), (Keys{"", "", "b", "b", "b", "", ""}));

    const auto defaults = trieFrom("1b\n");
    EXPECT_EQ(defaults->minimumBefore(), 1);
    EXPECT_EQ(defaults->minimumAfter(), 1);
    EXPECT_EQ(winnerKeys(*defaults, "bbb"), (Keys{"", "b", "b"}));

    const auto none = trieFrom("0 0 1b");
    EXPECT_EQ(winnerKeys(*none, "bb"), (Keys{"b", "b"}));
}

TEST(HyphenPatternTrie, LastTokenWithoutNewlineIsCheckedLikeAnyOther)
{
    // Before the fix the final "3" became a pattern and the minimum after stayed at 1.
    const auto numbers = trieFrom("2 3");
    EXPECT_EQ(numbers->minimumBefore(), 2);
    EXPECT_EQ(numbers->minimumAfter(), 3);

    // A final token of invalid UTF-8 is skipped, as it would be anywhere else.
    const auto invalid = trieFrom("1 1\na1b\xE2");
    EXPECT_EQ(winnerKeys(*invalid, "ab\xE2"), (Keys{"", "", ""}));
    const auto valid = trieFrom("1 1\na1b\xE2\x82\xAC");
    EXPECT_EQ(winnerKeys(*valid, "ab\xE2\x82\xAC"), (Keys{"", "ab\xE2\x82\xAC", "", "", ""}));
}

TEST(HyphenPatternTrie, RepeatedKeyKeepsTheLastPattern)
{
    const auto trie = trieFrom("1 1 a1b a2b");
    EXPECT_EQ(winnerKeys(*trie, "ab"), (Keys{"", ""}));
    const auto reversed = trieFrom("1 1 a2b a1b");
    EXPECT_EQ(winnerKeys(*reversed, "ab"), (Keys{"", "ab"}));
}

TEST(HyphenPatternTrie, TiesKeepThePatternAppliedFirst)
{
    // Same start offset: the longer key is applied first.
    EXPECT_EQ(winnerKeys(*trieFrom("1 1 a1b a1bc"), "abc"), (Keys{"", "abc", ""}));
    // Different start offsets: the earlier start is applied first.
    EXPECT_EQ(winnerKeys(*trieFrom("1 1 a1b xa1b"), "xab"), (Keys{"", "", "xab"}));
    // A higher even priority removes the point; a higher odd one takes it over.
    EXPECT_EQ(winnerKeys(*trieFrom("1 1 a1b xa2b"), "xab"), (Keys{"", "", ""}));
    EXPECT_EQ(winnerKeys(*trieFrom("1 1 a2b xa3b"), "xab"), (Keys{"", "", "xab"}));
}

TEST(HyphenPatternTrie, WordEdgesAndUpperCaseMatchLowerCasePatterns)
{
    const auto trie = trieFrom("1 1 .a1 1z. a1b");
    EXPECT_EQ(winnerKeys(*trie, "AAbZ"), (Keys{"", ".a", "ab", "z."}));
}

TEST(HyphenPatternTrie, ResultEntriesFollowCharactersNotBytes)
{
    // Minimums count characters: "é" is one character of two bytes.
    const auto trie = trieFrom("2 2 1b");
    EXPECT_EQ(winnerKeys(*trie, "\xC3\xA9" "bbb"), (Keys{"", "", "", "b", ""}));
}

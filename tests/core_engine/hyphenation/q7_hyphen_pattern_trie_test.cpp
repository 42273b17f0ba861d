#include "core_engine/hyphenation/q7_hyphen_pattern_trie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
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

TEST(HyphenPatternTrie, LoadReportsEmptyAndDamagedFiles)
{
    struct Case {
        const char* name;
        std::string content;
        HyphenPatternLoad result;
        std::size_t patterns;
    };
    const Case cases[] = {
        {"patterns", "2 3 a1b", HyphenPatternLoad::Loaded, 1},
        {"nothing", "", HyphenPatternLoad::Empty, 0},
        {"blanks and minimums", " \n2\t3\r\n", HyphenPatternLoad::Empty, 0},
        {"invalid UTF-8 skipped", "1 1 a1b \xFF c1d", HyphenPatternLoad::Damaged, 2},
        {"overlong token", "1 1 a1b " + std::string(HyphenPatternTrie::kMaxTokenBytes + 1, 'q'),
         HyphenPatternLoad::Damaged, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HyphenPatternTrie trie;
        std::istringstream in(c.content);
        EXPECT_EQ(trie.loadPatterns(in), c.result);
        EXPECT_EQ(trie.patternCount(), c.patterns);
    }
    // A refused file leaves the default minimums, not the ones it named.
    HyphenPatternTrie refused;
    std::istringstream in("3 4 " + std::string(HyphenPatternTrie::kMaxTokenBytes + 1, 'q'));
    refused.loadPatterns(in);
    EXPECT_EQ(refused.minimumBefore(), 1);
    EXPECT_EQ(refused.minimumAfter(), 1);
}

namespace {

/// Liang's method written out plainly: every pattern occurring at every start, longest first.
std::vector<std::string> plainWinnerKeys(const std::vector<HyphenPattern>& patterns, const std::string& word)
{
    const std::string text = "." + word + ".";
    std::vector<int> priorities(text.size() + 2, 0);
    std::vector<std::string> winners(text.size() + 1);
    for (std::size_t start = 0; start + 2 <= text.size(); ++start) {
        std::vector<const HyphenPattern*> matching;
        for (const HyphenPattern& p : patterns) {
            if (text.compare(start, p.key().size(), p.key()) == 0)
                matching.push_back(&p);
        }
        std::stable_sort(matching.begin(), matching.end(), [](const HyphenPattern* a, const HyphenPattern* b) {
            return a->key().size() > b->key().size();
        });
        for (const HyphenPattern* p : matching) {
            for (std::size_t j = 0; j < p->priorities().size(); ++j) {
                if (p->priorities()[j] <= priorities[start + j])
                    continue;
                priorities[start + j] = p->priorities()[j];
                winners[start + j] = p->priorities()[j] % 2 != 0 ? p->key() : "";
            }
        }
    }
    std::vector<std::string> result(word.size());
    for (std::size_t k = 0; k < word.size(); ++k)
        result[k] = winners[k + 1];
    return result;
}

} // namespace

TEST(HyphenPatternTrie, AgreesWithThePlainMethodOnRandomNestedPatterns)
{
    // Few letters and short words make patterns that nest inside one another and tie often,
    // the cases where applying the merged gaps of a path could differ from applying each
    // pattern on it.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::map<std::string, std::string> byKey; // the last pattern of a key wins
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            std::string text;
            const int letters = 1 + static_cast<int>(random() % 6);
            for (int l = 0; l < letters; ++l) {
                if (random() % 2 == 0)
                    text += static_cast<char>('0' + random() % 6);
                text += "ab."[random() % (l == 0 || l == letters - 1 ? 3 : 2)];
            }
            if (random() % 2 == 0)
                text += static_cast<char>('0' + random() % 6);
            byKey[HyphenPattern(text).key()] = text;
        }
        std::string file = "0 0";
        std::vector<HyphenPattern> patterns;
        for (const auto& [key, text] : byKey) {
            file += " " + text;
            patterns.emplace_back(text);
        }
        const auto trie = trieFrom(file);
        for (int w = 0; w < 20; ++w) {
            std::string word;
            const int length = 1 + static_cast<int>(random() % 12);
            for (int l = 0; l < length; ++l)
                word += "ab"[random() % 2];
            ASSERT_EQ(winnerKeys(*trie, word), plainWinnerKeys(patterns, word)) << file << " / " << word;
        }
    }
}

TEST(HyphenPatternTrie, InsertAfterLoadingMergesWithTheLongerPatternsBelow)
{
    const auto trie = trieFrom("1 1 ab1c");
    EXPECT_EQ(winnerKeys(*trie, "abc"), (Keys{"", "", "abc"}));
    // A shorter pattern with a higher even priority now covers the same gap.
    trie->insert(std::make_unique<HyphenPattern>("ab2"));
    EXPECT_EQ(winnerKeys(*trie, "abc"), (Keys{"", "", ""}));
    // Replacing it with an odd one of the same key gives the point back, to the new pattern.
    trie->insert(std::make_unique<HyphenPattern>("ab3"));
    EXPECT_EQ(winnerKeys(*trie, "abc"), (Keys{"", "", "ab"}));
    EXPECT_EQ(trie->applyPatterns("abc")[2]->priorities(), (std::vector<int8_t>{0, 0, 3}));
}

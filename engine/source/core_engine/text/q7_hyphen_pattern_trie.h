#pragma once

#include "core_engine/text/q7_hyphen_pattern.h"

#include <istream>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace Q7_NS {

/// Hyphenation patterns stored by key, one byte per level, with the minimum number of
/// characters a hyphenation point leaves before and after it. Read-only once loaded.
class HyphenPatternTrie {
public:
    HyphenPatternTrie();
    ~HyphenPatternTrie();
    HyphenPatternTrie(const HyphenPatternTrie&) = delete;
    HyphenPatternTrie& operator=(const HyphenPatternTrie&) = delete;

    /// Reads a pattern file: whitespace-separated tokens, the first two all-digit tokens being
    /// the minimums before and after a hyphen, every other valid UTF-8 token a pattern. Invalid
    /// tokens are skipped; an unreadable stream adds nothing.
    void loadPatterns(std::istream& in);

    /// Stores a pattern under its lower-cased key; a later pattern with the same key replaces
    /// the earlier one.
    void insert(std::unique_ptr<HyphenPattern> pattern);

    /// For a UTF-8 word of n bytes, n entries: entry k is the pattern that set an odd winning
    /// priority in the gap before byte k, or null. Points too close to either end of the word
    /// (counted in characters) are null. The patterns belong to the trie.
    std::vector<const HyphenPattern*> applyPatterns(std::string_view word) const;

    int minimumBefore() const { return m_minimumBefore; }
    int minimumAfter() const { return m_minimumAfter; }

private:
    struct Node {
        std::map<signed char, std::unique_ptr<Node>> children;
        std::unique_ptr<HyphenPattern> pattern;
    };

    void takeToken(std::string_view token, int& numbersRead);
    void matchAt(std::string_view text, std::size_t start, std::vector<int>& priorities,
                 std::vector<const HyphenPattern*>& winners) const;

    Node m_root;
    int m_minimumBefore = 1;
    int m_minimumAfter = 1;
};

} // namespace Q7_NS

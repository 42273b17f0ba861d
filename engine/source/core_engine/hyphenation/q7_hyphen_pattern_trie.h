#pragma once

#include "core_engine/hyphenation/q7_hyphen_pattern.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string_view>
#include <vector>

namespace Q7_NS {

/// What reading a pattern file found.
enum class HyphenPatternLoad {
    Loaded,   ///< patterns were read and every token was usable
    Missing,  ///< there was no file to read (set by the reader's caller)
    Empty,    ///< the file held no pattern
    Damaged,  ///< some tokens were unusable and were skipped, or the file was refused
};

/// Hyphenation patterns stored by key, one byte per level, with the minimum number of
/// characters a hyphenation point leaves before and after it. Read-only once loaded.
class HyphenPatternTrie {
public:
    /// The longest token a pattern file may hold; real patterns are a few dozen bytes at most,
    /// and a file with a longer token is refused whole.
    static constexpr std::size_t kMaxTokenBytes = 4096;

    HyphenPatternTrie();
    ~HyphenPatternTrie();
    HyphenPatternTrie(const HyphenPatternTrie&) = delete;
    HyphenPatternTrie& operator=(const HyphenPatternTrie&) = delete;

    /// Reads a pattern file: whitespace-separated tokens, the first two all-digit tokens being
    /// the minimums before and after a hyphen, every other valid UTF-8 token a pattern. Invalid
    /// tokens are skipped (Damaged); a token longer than kMaxTokenBytes, or a stream that fails
    /// while being read, leaves the trie empty with the default minimums (Damaged). Without a
    /// pattern the result is Empty.
    HyphenPatternLoad loadPatterns(std::istream& in);

    /// Stores a pattern under its lower-cased key; a later pattern with the same key replaces
    /// the earlier one.
    void insert(std::unique_ptr<HyphenPattern> pattern);

    /// For a UTF-8 word of n bytes, n entries: entry k is the pattern that set an odd winning
    /// priority in the gap before byte k, or null. Points too close to either end of the word
    /// (counted in characters) are null. The patterns belong to the trie.
    std::vector<const HyphenPattern*> applyPatterns(std::string_view word) const;

    int minimumBefore() const { return m_minimumBefore; }
    int minimumAfter() const { return m_minimumAfter; }
    std::size_t patternCount() const { return m_patterns.size(); }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // Nodes live in one array and name each other by index: a first child and a next sibling
    // per node, so a key byte costs one small record instead of a map node.
    struct Node {
        std::uint32_t firstChild = kNone;
        std::uint32_t nextSibling = kNone;
        std::uint32_t pattern = kNone;
        char byte = 0;
    };

    // The winning priority of one gap among every pattern along a path from the root, and the
    // pattern that set it (the longest on a tie, as it is applied first).
    struct MergedGap {
        std::int8_t priority = 0;
        std::uint32_t pattern = kNone;
    };

    struct StoredPattern {
        std::unique_ptr<HyphenPattern> pattern;
        /// The gaps of this pattern merged with those of every shorter pattern on its path, so
        /// that one start offset applies one list however many patterns it matches.
        std::vector<MergedGap> merged;
    };

    void clear();
    bool takeToken(std::string_view token, int& numbersRead);
    std::uint32_t child(std::uint32_t node, char byte) const;
    /// Stores the pattern without merging; returns its node and the nearest node above it that
    /// holds a pattern (kNone when there is none).
    std::pair<std::uint32_t, std::uint32_t> store(std::unique_ptr<HyphenPattern> pattern);
    /// Recomputes the merged gaps of every pattern at or below `node`.
    void mergeBelow(std::uint32_t node, std::uint32_t inheritedPattern);
    void matchAt(std::string_view text, std::size_t start, std::vector<int>& priorities,
                 std::vector<const HyphenPattern*>& winners) const;

    std::vector<Node> m_nodes;
    std::vector<StoredPattern> m_patterns;
    int m_minimumBefore = 1;
    int m_minimumAfter = 1;
};

} // namespace Q7_NS

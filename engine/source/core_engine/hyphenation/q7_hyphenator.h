#pragma once

#include "core_engine/hyphenation/q7_hyphen_pattern_trie.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Q7_NS {

class LanguageTag;

/// Divides words at the points the English pattern resource "en" allows. One serves the whole
/// process; it is used from the main thread only.
class Hyphenator {
public:
    /// Sets the process's character-type locale from the environment (it governs lower-casing)
    /// and loads the resource "en" from the installed resource folder (HyphenationResourcesSeam). Without a folder or without the
    /// resource no word gets a point. A resource that is missing, empty or damaged is logged
    /// once, here. The language is accepted and not consulted: one pattern file serves all
    /// text.
    explicit Hyphenator(const LanguageTag& language);
    ~Hyphenator();
    Hyphenator(const Hyphenator&) = delete;
    Hyphenator& operator=(const Hyphenator&) = delete;

    /// The UTF-8 word with `hyphen` inserted at every hyphenation point, keeping the case of
    /// every input byte; an empty string when the word is not valid UTF-8.
    std::string hyphenate(std::string_view word, std::string_view hyphen) const;

    const HyphenPatternTrie& patterns() const { return *m_trie; }
    /// What loading the resource found.
    HyphenPatternLoad loadResult() const { return m_loadResult; }

private:
    std::unique_ptr<HyphenPatternTrie> m_trie;
    HyphenPatternLoad m_loadResult = HyphenPatternLoad::Missing;
};

} // namespace Q7_NS

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Q7_NS {

/// A spelling checker for one language: which words it does not know, its guesses for them,
/// and the words each open document asks it to let pass (kept per document tag).
class SpellChecker_IF {
public:
    virtual ~SpellChecker_IF() = default;
    /// Whether a dictionary is loaded; without one nothing is reported misspelt.
    virtual bool isAvailable() const = 0;
    /// The word (UTF-8) is unknown to the dictionary and not ignored for the document.
    virtual bool isMisspelled(const std::string& word, int64_t documentTag) = 0;
    virtual std::vector<std::string> suggestions(const std::string& word) = 0;
    /// A new tag for a document's own ignored words; never handed out twice.
    virtual int64_t uniqueSpellDocumentTag() = 0;
    virtual void ignoreWord(const std::string& word, int64_t documentTag) = 0;
    /// Replaces the document's ignored words.
    virtual void setIgnoredWords(const std::vector<std::string>& words, int64_t documentTag) = 0;
};

} // namespace Q7_NS

#pragma once

#include "core_engine/text/q7_spell_checker_if.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class Hunspell;

namespace Q7_NS {

/// The spelling checker on Hunspell: the dictionaries installed in the system's Hunspell
/// folders, one language at a time, with a cache of the words already looked up (a book
/// repeats its words, and a dictionary look-up costs far more than a hash).
class HunspellChecker final : public SpellChecker_IF {
public:
    /// One installed dictionary: its language ("en_US") and its two files.
    struct Dictionary {
        std::string language;
        std::string affixPath;
        std::string dictionaryPath;
    };

    /// Where dictionaries are looked for: $DICPATH, then hunspell/ under $XDG_DATA_HOME and
    /// $XDG_DATA_DIRS, then the usual system folders.
    static std::vector<std::string> searchFolders();
    /// Every language with both files in the folders, the first folder winning, by language.
    static std::vector<Dictionary> installedDictionaries(const std::vector<std::string>& folders = searchFolders());
    /// The language of the locale (LC_ALL, LC_MESSAGES, LANG) when installed, else en_US,
    /// else the first installed; empty with none.
    static std::string preferredLanguage(const std::vector<Dictionary>& dictionaries);

    /// Loads the preferred dictionary of the folders; unavailable when there is none.
    explicit HunspellChecker(const std::vector<std::string>& folders = searchFolders());
    ~HunspellChecker() override;
    HunspellChecker(const HunspellChecker&) = delete;
    HunspellChecker& operator=(const HunspellChecker&) = delete;

    const std::vector<Dictionary>& dictionaries() const { return m_dictionaries; }
    const std::string& language() const { return m_language; }
    /// Switches to an installed language; false (and the language kept) otherwise.
    bool setLanguage(const std::string& language);

    bool isAvailable() const override { return m_hunspell != nullptr; }
    bool isMisspelled(const std::string& word, int64_t documentTag) override;
    std::vector<std::string> suggestions(const std::string& word) override;
    int64_t uniqueSpellDocumentTag() override { return m_nextTag++; }
    void ignoreWord(const std::string& word, int64_t documentTag) override;
    void setIgnoredWords(const std::vector<std::string>& words, int64_t documentTag) override;

private:
    /// The word in the dictionary's own encoding; false when it cannot be written in it.
    bool toDictionaryEncoding(const std::string& word, std::string& out) const;
    std::string fromDictionaryEncoding(const std::string& word) const;

    std::vector<Dictionary> m_dictionaries;
    std::string m_language;
    std::unique_ptr<Hunspell> m_hunspell;
    bool m_latin1 = false;
    std::unordered_map<std::string, bool> m_known;
    std::map<int64_t, std::set<std::string>> m_ignored;
    int64_t m_nextTag = 1;
};

} // namespace Q7_NS

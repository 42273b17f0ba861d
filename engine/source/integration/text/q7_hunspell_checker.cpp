/*
 * Finds spelling dictionaries on disk, loads one into Hunspell and answers spelling queries in
 * UTF-8. Folder names from the environment become a list of affix and word-list pairs, from which
 * the constructor picks a language and passes it to setLanguage. Words are converted to the
 * dictionary's encoding before a look-up, and guesses are converted back. Verdicts are cached per
 * word for the loaded language, while ignored words are kept per document tag and outlive a change
 * of language.
 */
#include "integration/text/q7_hunspell_checker.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace Q7_NS {

namespace {

// Splits at colons and drops empty parts, so "/a::/b" gives "/a" and "/b"; an unset variable
// (null) gives an empty list.
std::vector<std::string> splitPath(const char* value)
{
    std::vector<std::string> parts;
    if (value == nullptr)
        return parts;
    std::stringstream stream(value);
    std::string part;
    while (std::getline(stream, part, ':'))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

/// "en_US.UTF-8@euro" gives "en_US".
std::string localeLanguage()
{
    // The first variable that is set and not empty decides, even if its language turns out not to
    // be installed; later ones are then not consulted.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            continue;
        std::string language(value);
        // Without a dot or at sign find_first_of returns npos, and substr keeps the whole value.
        language = language.substr(0, language.find_first_of(".@"));
        return language;
    }
    return {};
}

} // namespace

std::vector<std::string> HunspellChecker::searchFolders()
{
    std::vector<std::string> folders = splitPath(std::getenv("DICPATH"));
    if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && *home != '\0')
        folders.push_back(std::string(home) + "/hunspell");
    else if (const char* user = std::getenv("HOME"); user != nullptr && *user != '\0')
        folders.push_back(std::string(user) + "/.local/share/hunspell");
    std::vector<std::string> data = splitPath(std::getenv("XDG_DATA_DIRS"));
    if (data.empty())
        data = {"/usr/local/share", "/usr/share"};
    for (const std::string& folder : data)
        folders.push_back(folder + "/hunspell");
    // These may already be in the list: with XDG_DATA_DIRS unset, /usr/share/hunspell was added by
    // the loop above.
    for (const char* folder : {"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts"})
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.emplace_back(folder);
    return folders;
}

std::vector<HunspellChecker::Dictionary> HunspellChecker::installedDictionaries(const std::vector<std::string>& folders)
{
    namespace fs = std::filesystem;
    std::vector<Dictionary> found;
    for (const std::string& folder : folders) {
        // With an error code passed in, a missing folder just counts as no directory and is
        // skipped instead of throwing.
        std::error_code error;
        if (!fs::is_directory(folder, error))
            continue;
        std::vector<fs::path> affixes;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".aff")
                affixes.push_back(entry.path());
        std::sort(affixes.begin(), affixes.end());
        for (const fs::path& affix : affixes) {
            fs::path dictionary = affix;
            dictionary.replace_extension(".dic");
            const std::string language = affix.stem().string();
            // Hyphenation and thesaurus files share the folders; only a word list pairs up.
            if (!fs::is_regular_file(dictionary, error) || !fs::is_regular_file(affix, error))
                continue;
            // Keeps languages unique, so a dictionary in an earlier folder hides one of the same
            // name in a later folder and a search by language has one answer.
            if (std::any_of(found.begin(), found.end(), [&](const Dictionary& d) { return d.language == language; }))
                continue;
            found.push_back({language, affix.string(), dictionary.string()});
        }
    }
    // preferredLanguage falls back on the front entry, so this order makes that the alphabetically
    // first language, de_DE before fr_FR.
    std::sort(found.begin(), found.end(), [](const Dictionary& a, const Dictionary& b) { return a.language < b.language; });
    return found;
}

std::string HunspellChecker::preferredLanguage(const std::vector<Dictionary>& dictionaries)
{
    const auto has = [&](const std::string& language) {
        return std::any_of(dictionaries.begin(), dictionaries.end(),
                           [&](const Dictionary& d) { return d.language == language; });
    };
    const std::string locale = localeLanguage();
    // The match is exact: a locale of "de" does not select de_DE and goes on to the fallbacks.
    if (!locale.empty() && has(locale))
        return locale;
    if (has("en_US"))
        return "en_US";
    return dictionaries.empty() ? std::string() : dictionaries.front().language;
}

HunspellChecker::HunspellChecker(const std::vector<std::string>& folders)
    : m_dictionaries(installedDictionaries(folders))
{
    const std::string language = preferredLanguage(m_dictionaries);
    if (!language.empty())
        setLanguage(language);
}

// Defined here because the header only declares Hunspell, and unique_ptr needs the complete type
// to delete it.
HunspellChecker::~HunspellChecker() = default;

bool HunspellChecker::setLanguage(const std::string& language)
{
    const auto dictionary = std::find_if(m_dictionaries.begin(), m_dictionaries.end(),
                                         [&](const Dictionary& d) { return d.language == language; });
    if (dictionary == m_dictionaries.end())
        return false;
    // Loaded into a local first, so that a refused encoding leaves the current dictionary,
    // language and cache as they were.
    auto hunspell = std::make_unique<Hunspell>(dictionary->affixPath.c_str(), dictionary->dictionaryPath.c_str());
    const std::string encoding = hunspell->get_dict_encoding();
    // Words come in as UTF-8; a dictionary in Latin-1 gets them converted, any other
    // eight-bit encoding is not offered.
    const bool latin1 = encoding == "ISO8859-1" || encoding == "ISO-8859-1";
    if (encoding != "UTF-8" && !latin1)
        return false;
    m_hunspell = std::move(hunspell);
    m_latin1 = latin1;
    m_language = language;
    // The cached verdicts came from the previous dictionary and would be wrong for this one.
    m_known.clear();
    return true;
}

bool HunspellChecker::toDictionaryEncoding(const std::string& word, std::string& out) const
{
    if (!m_latin1) {
        out = word;
        return true;
    }
    out.clear();
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto byte = static_cast<unsigned char>(word[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < word.size()) {
            // U+0080 to U+00FF take two UTF-8 bytes, led by C2 or C3. The lead's low two bits
            // become the top bits: "é" is C3 A9, giving C0 | 29 = E9. The increment consumes the
            // second byte.
            out += static_cast<char>(((byte & 0x03) << 6) | (static_cast<unsigned char>(word[++i]) & 0x3F));
        } else {
            // Any other lead byte means a character beyond U+00FF, such as "œ" (C5 93), or a
            // sequence cut short.
            return false;
        }
    }
    return true;
}

std::string HunspellChecker::fromDictionaryEncoding(const std::string& word) const
{
    if (!m_latin1)
        return word;
    std::string out;
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // The reverse split: E9 gives C0 | 3 = C3, then 80 | 29 = A9.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

bool HunspellChecker::isMisspelled(const std::string& word, int64_t documentTag)
{
    if (m_hunspell == nullptr || word.empty())
        return false;
    // Checked before the cache, which all documents share: a word ignored in one document must
    // still be flagged in another, and one already cached as wrong must stop being flagged once
    // ignored.
    if (const auto ignored = m_ignored.find(documentTag);
        ignored != m_ignored.end() && ignored->second.count(word) != 0)
        return false;
    // The cache stores whether the word is correct, hence the negation.
    if (const auto known = m_known.find(word); known != m_known.end())
        return !known->second;
    std::string encoded;
    // A word the dictionary cannot even spell is not the dictionary's to judge.
    const bool correct = !toDictionaryEncoding(word, encoded) || m_hunspell->spell(encoded);
    m_known.emplace(word, correct);
    return !correct;
}

// Empty when no dictionary is loaded or the word cannot be written in its encoding; ignored words
// and the cache play no part.
std::vector<std::string> HunspellChecker::suggestions(const std::string& word)
{
    std::vector<std::string> guesses;
    std::string encoded;
    if (m_hunspell == nullptr || !toDictionaryEncoding(word, encoded))
        return guesses;
    for (const std::string& guess : m_hunspell->suggest(encoded))
        guesses.push_back(fromDictionaryEncoding(guess));
    return guesses;
}

void HunspellChecker::ignoreWord(const std::string& word, int64_t documentTag)
{
    if (!word.empty())
        m_ignored[documentTag].insert(word);
}

void HunspellChecker::setIgnoredWords(const std::vector<std::string>& words, int64_t documentTag)
{
    // Replaces the document's whole set, including words added through ignoreWord; an empty list
    // clears it.
    m_ignored[documentTag] = std::set<std::string>(words.begin(), words.end());
}

} // namespace Q7_NS

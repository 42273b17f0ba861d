/*
 * Tests the spelling checker against the installed US English dictionary and against tiny
 * dictionaries written for the purpose. Folder supplies a temporary directory that a test fills
 * with .aff and .dic files before it hands the path to the checker. Document tags from the checker
 * then separate the ignored words of one document from those of another.
 */
#include "integration/text/q7_hunspell_checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <stdlib.h>

using namespace Q7_NS;

namespace {

namespace fs = std::filesystem;

/// A folder of its own, removed at the end.
class Folder {
public:
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "pw-hunspell-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs writable storage, and pattern holds
        // the real name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        m_path = pattern;
    }
    ~Folder() { fs::remove_all(m_path); }
    std::string path() const { return m_path.string(); }
    void write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return; binary mode keeps the bytes as given.
        std::ofstream(m_path / name, std::ios::binary) << bytes;
    }

private:
    fs::path m_path;
};

TEST(HunspellCheckerTest, TheInstalledDictionaryKnowsWordsAndGuessesAtOthers)
{
    HunspellChecker checker;
    // Depends on the machine, so a missing dictionary skips the test instead of failing it.
    if (!checker.setLanguage("en_US"))
        GTEST_SKIP() << "the US English dictionary is not installed";
    const int64_t tag = checker.uniqueSpellDocumentTag();
    EXPECT_FALSE(checker.isMisspelled("receive", tag));
    EXPECT_FALSE(checker.isMisspelled("can't", tag));
    EXPECT_TRUE(checker.isMisspelled("recieve", tag));
    // Asked twice, the cached answer is the same.
    EXPECT_TRUE(checker.isMisspelled("recieve", tag));
    const std::vector<std::string> guesses = checker.suggestions("recieve");
    EXPECT_NE(std::find(guesses.begin(), guesses.end(), "receive"), guesses.end());
}

TEST(HunspellCheckerTest, IgnoredWordsBelongToTheirDocumentOnly)
{
    Folder folder;
    folder.write("xx_YY.aff", "SET UTF-8\n");
    // A .dic file starts with its word count, here 2.
    folder.write("xx_YY.dic", "2\nhello\nworld\n");
    HunspellChecker checker({folder.path()});
    ASSERT_TRUE(checker.isAvailable());
    const int64_t one = checker.uniqueSpellDocumentTag();
    const int64_t two = checker.uniqueSpellDocumentTag();
    EXPECT_NE(one, two);
    EXPECT_TRUE(checker.isMisspelled("wurld", one));
    checker.ignoreWord("wurld", one);
    EXPECT_FALSE(checker.isMisspelled("wurld", one));
    EXPECT_TRUE(checker.isMisspelled("wurld", two));
    checker.setIgnoredWords({"helo"}, one);
    EXPECT_TRUE(checker.isMisspelled("wurld", one)) << "the list given replaces the old one";
    EXPECT_FALSE(checker.isMisspelled("helo", one));
}

TEST(HunspellCheckerTest, DictionariesAreFoundByLanguageAndALatinOneIsReadInItsOwnEncoding)
{
    Folder first;
    Folder second;
    // Hyphenation patterns share the folders but are no dictionary.
    first.write("hyph_de_DE.dic", "ISO8859-1\n");
    first.write("fr_FR.aff", "SET ISO8859-1\n");
    // 0xE9 is e acute in Latin-1; followed by a line feed it is not valid UTF-8.
    first.write("fr_FR.dic", std::string("2\ncaf\xE9\nth\xE9\n"));
    second.write("fr_FR.aff", "SET UTF-8\n");
    second.write("fr_FR.dic", "1\nautre\n");
    second.write("de_DE.aff", "SET UTF-8\n");
    second.write("de_DE.dic", "1\nHaus\n");

    const std::vector<HunspellChecker::Dictionary> found =
        HunspellChecker::installedDictionaries({first.path(), second.path()});
    // Three dictionaries on disk give two entries: fr_FR is in both folders and counts once, and
    // de_DE comes first although its folder is second.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].language, "de_DE");
    EXPECT_EQ(found[1].language, "fr_FR");
    EXPECT_EQ(fs::path(found[1].affixPath).parent_path().string(), first.path()) << "the first folder wins";

    HunspellChecker checker({first.path(), second.path()});
    ASSERT_TRUE(checker.setLanguage("fr_FR"));
    const int64_t tag = checker.uniqueSpellDocumentTag();
    EXPECT_FALSE(checker.isMisspelled("caf\xC3\xA9", tag)) << "UTF-8 in, Latin-1 dictionary";
    EXPECT_TRUE(checker.isMisspelled("cafe", tag));
    EXPECT_FALSE(checker.setLanguage("it_IT"));
    // A refused language leaves the one in use unchanged.
    EXPECT_EQ(checker.language(), "fr_FR");
}

TEST(HunspellCheckerTest, WithoutADictionaryNothingIsReportedMisspelt)
{
    Folder empty;
    HunspellChecker checker({empty.path()});
    EXPECT_FALSE(checker.isAvailable());
    // With no word list to look in, the checker must accept a word instead of flagging it.
    EXPECT_FALSE(checker.isMisspelled("qwxzzy", checker.uniqueSpellDocumentTag()));
    EXPECT_TRUE(checker.suggestions("qwxzzy").empty());
}

} // namespace

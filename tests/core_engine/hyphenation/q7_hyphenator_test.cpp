#include "core_engine/hyphenation/q7_hyphenator.h"

#include "core_engine/hyphenation/q7_hyphen_pattern_trie.h"
#include "core_engine/hyphenation/q7_hyphenation_resources.h"
#include "core_engine/hyphenation/q7_language_tag.h"
#include "core_engine/foundation/q7_log.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Q7_NS;

namespace {

/// Points the hyphenator at a folder for one test, with the user's locale set to UTF-8 so that
/// lower-casing reaches beyond ASCII; both are put back afterwards.
class HyphenatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedFolder = HyphenationResourcesSeam::installed().folder;
        const char* lcAll = std::getenv("LC_ALL");
        m_savedLcAll = lcAll != nullptr ? std::optional<std::string>(lcAll) : std::nullopt;
        setenv("LC_ALL", "C.UTF-8", 1);
        m_folder = std::filesystem::temp_directory_path()
            / ("pw_hyphenator_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
    }

    void TearDown() override
    {
        HyphenationResourcesSeam::install({m_savedFolder});
        if (m_savedLcAll)
            setenv("LC_ALL", m_savedLcAll->c_str(), 1);
        else
            unsetenv("LC_ALL");
        std::setlocale(LC_CTYPE, "C");
        std::filesystem::remove_all(m_folder);
    }

    Hyphenator withPatterns(const std::string& content)
    {
        std::ofstream(m_folder / "en", std::ios::binary) << content;
        HyphenationResourcesSeam::install({m_folder});
        return Hyphenator(LanguageTag("en"));
    }

    std::filesystem::path m_folder;

private:
    std::filesystem::path m_savedFolder;
    std::optional<std::string> m_savedLcAll;
};

} // namespace

TEST_F(HyphenatorTest, InsertsTheHyphenAtEveryPointAndKeepsTheCase)
{
    const Hyphenator hyphenator = withPatterns("1 1\nn1a\nr1c\n");
    struct Case { const char* word; const char* expected; };
    const Case cases[] = {
        {"banana", "ban-an-a"},
        {"BANANA", "BAN-AN-A"},
        {"BaRcA", "BaR-cA"},
        {"a", "a"},
        {"", ""},
        {"\xC3\xA9" "na", "\xC3\xA9n-a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(hyphenator.hyphenate(c.word, "-"), c.expected);
    }
    EXPECT_EQ(hyphenator.hyphenate("banana", "\xC2\xAD"), "ban\xC2\xAD" "an\xC2\xAD" "a");
}

TEST_F(HyphenatorTest, InvalidUtf8WordGivesAnEmptyResult)
{
    const Hyphenator hyphenator = withPatterns("1 1\nn1a\n");
    EXPECT_EQ(hyphenator.hyphenate("ban\xFF" "ana", "-"), "");
    EXPECT_EQ(hyphenator.hyphenate("ban\xED\xA0\x80", "-"), "");
}

TEST_F(HyphenatorTest, WithoutTheResourceNoWordGetsAPoint)
{
    HyphenationResourcesSeam::install({m_folder / "missing"});
    const Hyphenator missing(LanguageTag("en"));
    EXPECT_EQ(missing.patterns().minimumBefore(), 1);
    EXPECT_EQ(missing.patterns().minimumAfter(), 1);
    EXPECT_EQ(missing.hyphenate("hyphenation", "-"), "hyphenation");

    HyphenationResourcesSeam::install({});
    EXPECT_EQ(Hyphenator(LanguageTag("en")).hyphenate("hyphenation", "-"), "hyphenation");
}

TEST_F(HyphenatorTest, AResourceWithoutUsablePatternsIsLoggedOnce)
{
    const std::string tooLong(HyphenPatternTrie::kMaxTokenBytes + 1, 'x');
    const std::string longest(HyphenPatternTrie::kMaxTokenBytes, 'x');
    struct Case {
        const char* name;
        std::optional<std::string> content; // none: no file at all
        const char* logged;                 // null: nothing is logged
        const char* banana;
    };
    const Case cases[] = {
        {"sound", "1 1\nn1a\n", nullptr, "ban-an-a"},
        {"longest token", "1 1\nn1a\n" + longest + "\n", nullptr, "ban-an-a"},
        {"missing", std::nullopt, "NO HYPHENATION PATTERNS", "banana"},
        {"empty", "", "NO HYPHENATION PATTERNS", "banana"},
        {"minimums only", "2 3\n", "NO HYPHENATION PATTERNS", "banana"},
        // Unreadable tokens are skipped and the rest kept, but the file is reported.
        {"invalid UTF-8", "1 1\nn1a\n\xC3(\n", "DAMAGED HYPHENATION PATTERNS", "ban-an-a"},
        // A token no pattern comes near: not a pattern file, refused whole.
        {"token too long", "1 1\nn1a\n" + tooLong + "\n", "DAMAGED HYPHENATION PATTERNS", "banana"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_folder / "en");
        if (c.content)
            std::ofstream(m_folder / "en", std::ios::binary) << *c.content;
        HyphenationResourcesSeam::install({m_folder});
        ScopedLogCapture log;
        const Hyphenator hyphenator{LanguageTag("en")};
        EXPECT_EQ(hyphenator.hyphenate("banana", "-"), c.banana);
        EXPECT_EQ(hyphenator.hyphenate("banana", "-"), c.banana);
        if (c.logged == nullptr) {
            EXPECT_TRUE(log.lines().empty()) << log.lines().front();
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.logged)) << log.lines().front();
        EXPECT_TRUE(log.contains("Hyphenator::Hyphenator()")) << log.lines().front();
    }
}

TEST_F(HyphenatorTest, LowerCaseOfAnotherByteLengthDoesNotShiftThePoints)
{
    // KELVIN SIGN (3 bytes) lower-cases to "k" (1 byte); before the fix every point after it
    // landed two bytes early, inside a character.
    const Hyphenator hyphenator = withPatterns("1 1\na1b\nk1a\n");
    EXPECT_EQ(hyphenator.hyphenate("\xE2\x84\xAA" "ab", "-"), "\xE2\x84\xAA-a-b");
    // LATIN CAPITAL I WITH DOT ABOVE (2 bytes) lower-cases to "i" (1 byte).
    const Hyphenator dotted = withPatterns("1 1\ni1x\n");
    EXPECT_EQ(dotted.hyphenate("\xC4\xB0X\xC4\xB0X", "-"), "\xC4\xB0-X\xC4\xB0-X");
}

TEST_F(HyphenatorTest, NonStandardPatternsReplaceLettersAroundTheHyphen)
{
    const Hyphenator hyphenator = withPatterns("1 1\nc1k/k=k\n");
    EXPECT_EQ(hyphenator.hyphenate("zucker", "-"), "zuk-ker");
    // The pattern's letters reach back beyond the start of the word: clamped, not thrown.
    const Hyphenator reaching = withPatterns("1 1\n.ab1c/x=y,1,3\n");
    std::string result;
    EXPECT_NO_THROW(result = reaching.hyphenate("abc", "-"));
    EXPECT_EQ(result, "x-yc");
}

namespace {

const char* const kEnglishPatterns = "/usr/share/hyphen/hyph_en_US.dic";
const char* const kWordList = "/usr/share/dict/american-english";

// Hyphenates every word of a list with an independent implementation of the same method,
// reading Debian's dictionary rather than the generated resource, so the generator is checked
// as well.
const char* const kOracleScript = R"(import sys, pyphen
dic, words, out, left, right = sys.argv[1:6]
hyphenator = pyphen.Pyphen(filename=dic, left=int(left), right=int(right))
with open(words, encoding='utf-8') as source, open(out, 'w', encoding='utf-8') as target:
    for word in source:
        word = word.rstrip('\n')
        target.write(hyphenator.inserted(word, '-') + '\n')
)";

/// A Python 3 that has `module`: Debian installs pyphen for the system interpreter, which
/// another python3 earlier on the PATH may hide.
std::string pythonWith(const std::string& module)
{
    for (const char* candidate : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(candidate) + " -c 'import " + module + "' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return candidate;
    }
    return {};
}

std::vector<std::string> readLines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST_F(HyphenatorTest, EnglishResourceAgreesWithPyphenOnTheWholeWordList)
{
    const char* buildDir = std::getenv("PW_BUILD_DIR");
    ASSERT_NE(buildDir, nullptr) << "PW_BUILD_DIR is set by CTest";
    const std::filesystem::path resources = std::filesystem::path(buildDir) / "resources" / "hyphenation";
    ASSERT_TRUE(std::filesystem::exists(resources / "en")) << "build the target pw_hyphenation_resources";
    ASSERT_TRUE(std::filesystem::exists(kEnglishPatterns)) << "install hyphen-en-us";
    ASSERT_TRUE(std::filesystem::exists(kWordList)) << "install wamerican";
    const std::string python = pythonWith("pyphen");
    ASSERT_FALSE(python.empty()) << "install python3-pyphen";

    HyphenationResourcesSeam::install({resources});
    const Hyphenator hyphenator(LanguageTag("en"));
    ASSERT_EQ(hyphenator.patterns().minimumBefore(), 2);
    ASSERT_EQ(hyphenator.patterns().minimumAfter(), 3);

    const std::filesystem::path script = m_folder / "oracle.py";
    const std::filesystem::path expectedPath = m_folder / "expected.txt";
    std::ofstream(script) << kOracleScript;
    const std::string command = python + " " + script.string() + " " + kEnglishPatterns + " " + kWordList
        + " " + expectedPath.string() + " 2 3";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::vector<std::string> words = readLines(kWordList);
    const std::vector<std::string> expected = readLines(expectedPath);
    ASSERT_EQ(words.size(), expected.size());
    ASSERT_GT(words.size(), 50000u);
    std::size_t differences = 0;
    std::size_t hyphenated = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string actual = hyphenator.hyphenate(words[i], "-");
        hyphenated += actual != words[i] ? 1 : 0;
        if (actual == expected[i])
            continue;
        if (++differences <= 20)
            ADD_FAILURE() << words[i] << ": " << actual << " but pyphen gives " << expected[i];
    }
    EXPECT_EQ(differences, 0u);
    // Guards against agreeing on nothing: most dictionary words have at least one point.
    EXPECT_GT(hyphenated, words.size() / 2);
}

TEST_F(HyphenatorTest, ResourceOfATwoLevelDictionaryHoldsTheWordLevel)
{
    // The first level of such a dictionary only marks compound joints ("b1c" here); the word
    // patterns follow NEXTLEVEL.
    const char* sourceDir = std::getenv("PW_SOURCE_DIR");
    ASSERT_NE(sourceDir, nullptr) << "PW_SOURCE_DIR is set by CTest";
    const std::string python = pythonWith("os");
    ASSERT_FALSE(python.empty()) << "install python3";
    const std::filesystem::path dictionary = m_folder / "two_levels.dic";
    std::ofstream(dictionary) << "UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\nb1c\nNEXTLEVEL\na1b\n";
    const std::string command = python + " " + sourceDir + "/tools/gen_hyphen_patterns.py " + dictionary.string()
        + " " + (m_folder / "en").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    HyphenationResourcesSeam::install({m_folder});
    EXPECT_EQ(Hyphenator(LanguageTag("en")).hyphenate("abc", "-"), "a-bc");
    // The program's resources are read by every user of the machine.
    struct stat info {};
    ASSERT_EQ(::stat((m_folder / "en").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

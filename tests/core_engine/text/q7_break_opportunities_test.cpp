#include "core_engine/text/q7_break_opportunities.h"

#include "core_engine/hyphenation/q7_hyphenation_resources.h"
#include "core_engine/hyphenation/q7_hyphenator.h"
#include "text_layout_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace Q7_NS::test {
namespace {

using BreakOpportunitiesTest = TextLayoutTest;

struct BreakCase {
    const char* name;
    std::u32string text;
    const char* expected; ///< "index:kind:code" entries; the paragraph mark is the last item
};

TEST_F(BreakOpportunitiesTest, PairRulesGiveTheEntriesOfEachCase)
{
    const BreakCase cases[] = {
        {"one item has no entries", U"", ""},
        {"two words: one entry before the second", U"a b", "2:1:18"},
        {"hard line break: required after it", U"a\u2028b", "2:2:4"},
        {"CR LF: one required entry, after the LF", U"a\r\nb", "3:2:5"},
        {"opening parenthesis, spaces, letter: none", U"(  a", ""},
        {"hard line break before a blank: required after it", U"a\u2028 b", "2:2:4 3:1:18"},
        {"next line before a blank: required after it", U"a\u0085 b", "2:2:5 3:1:18"},
        {"carriage return or line feed before a blank: required after it", U"a\r b a\n b", "2:2:5 3:1:18 5:1:18 7:2:5 8:1:18"},
        {"combining mark before a blank: its letter's class", U"a\u0301 b", "3:1:18"},
        {"combining mark: none", U"a\u0301b", ""},
        {"tab after a letter: allowed before and after it", U"a\tb", "1:1:31 2:1:31"},
        {"no-break space: none", U"a\u00A0b", ""},
        {"hyphen-minus between letters: only after it", U"a-b", "2:1:31"},
        {"number with a comma: none", U"1,5", ""},
        {"closing quote and bracket stay with the word", U"\"a\") b", "5:1:18"},
        {"unassigned code points read as letters", U"\u0378\u0378", ""},
        {"unassigned code point before a space and a word", U"\u0378 b", "2:1:18"},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TextParagraph paragraph(c.text, paraStyle());
        EXPECT_EQ(paragraph.breakList(), c.expected);
    }
}

/// Where the Unicode line-breaking algorithm breaks Latin text ("÷" a break opportunity,
/// "×" none): pairs covered by the simplified rules, with their expected opportunities.
struct LatinSample {
    const char* name;
    std::u32string text;
    std::u32string marks; ///< one per pair: '/' break allowed, '!' break required, '.' none
};

TEST_F(BreakOpportunitiesTest, LatinSamplesAgreeWithTheLineBreakingAlgorithmOnEveryPair)
{
    const LatinSample samples[] = {
        {"words and punctuation", U"Hi, you.", U".../..."},
        {"apostrophe inside a word", U"can't go", U"...../."},
        {"quotes around a word", U"\"x\" y", U".../"},
        {"parentheses", U"(a) b", U".../"},
        {"currency and percent", U"$10 5%", U".../."},
        {"slash between letters", U"a/b", U"./"},
        {"hyphenated word", U"well-known", U"..../...."},
        {"dashes", U"a\u2014b", U"//"},
        {"question and exclamation", U"Why? No!", U"..../.."},
        {"decimal number", U"3.14 m", U"..../"},
        {"ellipsis", U"so\u2026 ok", U".../."},
        {"tab between words", U"a\tb", U"//"},
        {"line feed", U"a\nb", U".!"},
    };
    for (const LatinSample& sample : samples) {
        SCOPED_TRACE(sample.name);
        EXPECT_EQ(sample.marks.size() + 1, sample.text.size());
        const TextParagraph paragraph(sample.text, paraStyle());
        std::u32string marks;
        for (std::size_t i = 1; i < sample.text.size(); ++i) {
            const BreakSpec* breakSpec = paragraph.breaks->breakBefore(i);
            marks.push_back(!breakSpec ? U'.' : breakSpec->kind == kBreakRequired ? U'!' : U'/');
        }
        EXPECT_EQ(encodeUTF8(marks), encodeUTF8(sample.marks)) << encodeUTF8(sample.text);
    }
}

TEST_F(BreakOpportunitiesTest, HyphenationPointsJoinTheLineBreaksWithoutReplacingThem)
{
    // Points between every pair of letters.
    const TestHyphenator hyphenator("1 1\na1b\nb1c\nc1d\nd1e\n");
    const CSParaStyle hyphenating = paraStyle(ParagraphLayoutAttributes::LeftRagged, /*hyphenate=*/true);

    EXPECT_EQ(TextParagraph(U"abcde", hyphenating, 0, &hyphenator.get()).breakList(), "1:1:1h 2:1:1h 3:1:1h 4:1:1h");
    EXPECT_EQ(TextParagraph(U"abcde", paraStyle(), 0, &hyphenator.get()).breakList(), "");
    // Hyphen-minus: the letters on each side are hyphenated on their own.
    EXPECT_EQ(TextParagraph(U"ab-cd", hyphenating, 0, &hyphenator.get()).breakList(), "1:1:1h 3:1:31 4:1:1h");
    // Numbers are never hyphenated.
    EXPECT_EQ(TextParagraph(U"1,5", hyphenating, 0, &hyphenator.get()).breakList(), "");
}

TEST_F(BreakOpportunitiesTest, PointAtALineBreakKeepsTheLineBreakEntry)
{
    // A soft hyphen does not end the word, but a line may break after it: the point that the
    // patterns give at the same place keeps the line-break entry.
    const TestHyphenator hyphenator("1 1\n1c\n");
    const CSParaStyle hyphenating = paraStyle(ParagraphLayoutAttributes::LeftRagged, /*hyphenate=*/true);
    EXPECT_EQ(TextParagraph(U"ab\u00ADcd", hyphenating, 0, &hyphenator.get()).breakList(), "3:1:31");
}

TEST_F(BreakOpportunitiesTest, PointBeforeTheParagraphsFirstItemIsIgnored)
{
    // No minimum before a point: the patterns may put one before a word's first letter.
    const TestHyphenator hyphenator("0 0\n1a\n1b\n");
    const CSParaStyle hyphenating = paraStyle(ParagraphLayoutAttributes::LeftRagged, /*hyphenate=*/true);
    ASSERT_EQ(hyphenator.get().hyphenate("ab", "-"), "-a-b");
    EXPECT_EQ(TextParagraph(U"ab", hyphenating, 0, &hyphenator.get()).breakList(), "1:1:1h");
}

TEST_F(BreakOpportunitiesTest, OneLetterWordWithApostropheAtTheStartSplitsIntoTwoSegments)
{
    // The pattern needs the apostrophe and the "m" in one segment.
    const TestHyphenator hyphenator("1 1\n'1m\n");
    const CSParaStyle hyphenating = paraStyle(ParagraphLayoutAttributes::LeftRagged, /*hyphenate=*/true);
    EXPECT_EQ(TextParagraph(U"I'm", hyphenating, 0, &hyphenator.get()).breakList(), "");
    EXPECT_EQ(TextParagraph(U"a I'm", hyphenating, 0, &hyphenator.get()).breakList(), "2:1:18 4:1:1h");
}

// The suite's start-up hands the process hyphenator the build tree's English patterns.
TEST_F(BreakOpportunitiesTest, EnglishPatternsHyphenateThroughTheProcessHyphenator)
{
    const char* buildDir = std::getenv("PW_BUILD_DIR");
    if (!buildDir)
        GTEST_SKIP() << "PW_BUILD_DIR names the build tree with the generated patterns";
    EXPECT_EQ(HyphenationResourcesSeam::installed().folder,
              std::filesystem::path(buildDir) / "resources" / "hyphenation");
    const CSParaStyle hyphenating = paraStyle(ParagraphLayoutAttributes::LeftRagged, /*hyphenate=*/true);
    const TextParagraph paragraph(U"hyphenation", hyphenating);
    EXPECT_EQ(hyphenatorInstance().hyphenate("hyphenation", "-"), "hy-phen-ation");
    EXPECT_EQ(paragraph.breakList(), "2:1:1h 6:1:1h");
}

// Resources installed after the first hyphenated paragraph serve the next one.
TEST_F(BreakOpportunitiesTest, TheProcessHyphenatorFollowsTheInstalledResources)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pw_process_hyphenator_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "en") << "1 1\nb1c\n";
    const CSParaStyle hyphenating = paraStyle(ParagraphLayoutAttributes::LeftRagged, /*hyphenate=*/true);
    const std::string before = TextParagraph(U"abcd", hyphenating).breakList();
    {
        const HyphenationResourcesSeam::Scoped installed({folder});
        EXPECT_EQ(TextParagraph(U"abcd", hyphenating).breakList(), "2:1:1h");
    }
    EXPECT_EQ(TextParagraph(U"abcd", hyphenating).breakList(), before);
    EXPECT_NE(before, "2:1:1h");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Q7_NS::test

/*
 * Checks the line break class stored for each code point, against counts, sample rows and whole
 * ranges. Lookups pass kNoEntry as the fallback, so a code point without an entry can be told from
 * one that has a class. The tests read the shared CharacterData instance, except the last one,
 * which checks the order of the compiled ranges that the instance is filled from. The expected
 * values are those of one edition of the data.
 */
#include "core_engine/unicode/q7_character_data.h"

#include "core_engine/unicode/q7_unicode_tables_p.h"
#include "support/unicode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Q7_NS;
using namespace Q7_NS::LineBreak;

namespace {

using test::hex;

// Must differ from every class number, or a missing entry would pass for a stored class.
constexpr LineBreakClass kNoEntry = -1;

struct Row {
    CodePoint codePoint;
    LineBreakClass expected;
};

void expectRows(std::initializer_list<Row> rows)
{
    const CharacterData& data = characterDataInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(hex(row.codePoint));
        EXPECT_EQ(data.lineBreakClass(row.codePoint, kNoEntry), row.expected);
    }
}

// Both ends are included. The assertion leaves only this helper at the first mismatch, so a caller
// goes on with its next range.
void expectRange(CodePoint first, CodePoint last, LineBreakClass expected)
{
    const CharacterData& data = characterDataInstance();
    for (CodePoint cp = first; cp <= last; ++cp) {
        SCOPED_TRACE(hex(cp));
        ASSERT_EQ(data.lineBreakClass(cp, kNoEntry), expected);
    }
}

TEST(LineBreakTable, EntriesPerClass)
{
    struct ClassCount {
        const char* name;
        LineBreakClass cls;
        std::size_t count;
    };
    const ClassCount expected[] = {
        {"BK", BK, 4},     {"CR", CR, 1},       {"LF", LF, 1},     {"CM", CM, 1319},  {"NL", NL, 1},
        {"SG", SG, 2048},  {"WJ", WJ, 2},       {"ZW", ZW, 1},     {"GL", GL, 16},    {"SP", SP, 1},
        {"B2", B2, 1},     {"BA", BA, 113},     {"BB", BB, 19},    {"HY", HY, 1},     {"CB", CB, 3},
        {"CL", CL, 81},    {"EX", EX, 34},      {"IN", IN, 4},     {"NS", NS, 77},    {"OP", OP, 75},
        {"QU", QU, 34},    {"IS", IS, 13},      {"NU", NU, 362},   {"PO", PO, 23},    {"PR", PR, 42},
        {"SY", SY, 1},     {"AI", AI, 509},     {"AL", AL, 12318}, {"H2", H2, 399},   {"H3", H3, 10773},
        {"ID", ID, 73797}, {"JL", JL, 91},      {"JV", JV, 67},    {"JT", JT, 82},    {"SA", SA, 450},
        {"XX", XX, 0}};
    // Indexing creates a zero for a class that was not met, which is how XX, expected 0 times,
    // compares without a special case.
    std::map<LineBreakClass, std::size_t> counted;
    for (const auto& [cp, cls] : characterDataInstance().lineBreakClasses())
        ++counted[cls];
    std::size_t listed = 0;
    for (const ClassCount& c : expected) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(counted[c.cls], c.count);
        listed += c.count;
    }
    EXPECT_EQ(listed, 102763u);
    // The listed counts add up to the same 102763, so an entry with a class missing from the list
    // would make the map larger than that sum.
    EXPECT_EQ(characterDataInstance().lineBreakClasses().size(), 102763u) << "a number outside BK..SA stored";
}

TEST(LineBreakTable, TellingRows)
{
    // Neighbours with different classes show a range that runs too far: 0x000A to 0x000D must give
    // LF, BK, BK, CR.
    expectRows({{0x0009, BA},  {0x000B, BK},  {0x000C, BK},  {0x000D, CR},  {0x0020, SP},  {0x0022, QU},
                {0x0024, PR},  {0x0025, PO},  {0x0029, CL},  {0x002C, IS},  {0x002D, HY},  {0x002F, SY},
                {0x005D, CL},  {0x0085, NL},  {0x00A0, GL},  {0x00A7, AI},  {0x00AD, BA},  {0x00B4, BB},
                {0x0E01, SA},  {0x1100, JL},  {0x1160, JV},  {0x11A8, JT},  {0x200B, ZW},  {0x2014, B2},
                {0x2028, BK},  {0x2029, BK},  {0x2060, WJ},  {0x3005, NS},  {0x4E00, ID},  {0xAC00, H2},
                {0xAC01, H3},  {0xAC1C, H2},  {0xD7A3, H3},  {0xD800, SG},  {0xFEFF, WJ},  {0xFFFC, CB},
                {0xFFFD, AI},  {0x20000, ID}, {0xE0001, CM}, {0xE01EF, CM}, {0x000A, LF},  {0x0021, EX}});
}

// Values that later versions of the data file change: a table generated from one of them
// fails here.
TEST(LineBreakTable, ClassesOfVersion5_1)
{
    // Later editions give some of these code points classes that the count test does not list: CP
    // for 0x0029, HL for Hebrew letters such as 0xFB1D, CJ for small kana such as 0x3041 and ZWJ
    // for 0x200D.
    expectRows({{0x0029, CL},  {0x005D, CL},  {0x200D, CM},  {0x3000, ID},  {0x3035, ID},  {0xFB1D, AL},
                {0xFB1F, AL},  {0x231A, AL},  {0x231B, AL},  {0x2764, AL},  {0xFF66, AL},  {0x2614, AI},
                {0x2615, AI},  {0x261C, AI},  {0x261E, AI},  {0x2668, AI},  {0x261D, AL},  {0x270C, AL},
                {0x270D, AL},  {0xFD3E, OP},  {0xFD3F, CL},  {0x22EF, AL},  {0x09F2, PR},  {0x09F3, PR},
                {0x09F9, AL},  {0x06DE, CM},  {0x1885, AL},  {0x1886, AL},  {0x1B5C, BA},  {0x3041, NS},
                {0x3063, NS},  {0x30A1, NS},  {0x30FC, NS},  {0x31F0, NS},  {0xFF67, NS},  {0xFF70, NS}});
    expectRange(0x05D0, 0x05EA, AL);
    expectRange(0x05F0, 0x05F2, AL);
    expectRange(0x1F000, 0x1F02B, AL);
    expectRange(0x1F030, 0x1F093, AL);
    expectRange(0x2600, 0x2603, AL);
    expectRange(0x2701, 0x2704, AL);
    expectRange(0xFF71, 0xFF9D, AL);
    expectRange(0x2308, 0x230B, AL);
}

TEST(LineBreakTable, EdgesOfTheContents)
{
    // Pairs on either side of a boundary. 0xE666 and 0xE667 are the only two private use code
    // points here with an entry; with 0xFFFC they make up the 3 counted for CB.
    expectRows({{0x9FC3, ID},       {0x9FC4, kNoEntry}, {0x2A6D6, ID},       {0x2A6D7, kNoEntry},
                {0xD7A3, H3},       {0xD7A4, kNoEntry}, {0xE000, kNoEntry},  {0xE665, kNoEntry},
                {0xE666, CB},       {0xE667, CB},       {0xE668, kNoEntry},  {0xF8FF, kNoEntry},
                {0xFDD0, kNoEntry}, {0xFFFE, kNoEntry}, {0xF0000, kNoEntry}, {0x10FFFD, kNoEntry},
                {0xDFFF, SG}});
}

TEST(LineBreakTable, HangulSyllableIsH2ExactlyAtMultiplesOf28)
{
    const CharacterData& data = characterDataInstance();
    for (CodePoint cp = 0xAC00; cp <= 0xD7A3; ++cp) {
        // Syllables come in groups of 28, one without a final consonant and then 27 with one.
        // 0xAC1C is 0xAC00 + 28 and so H2; 0xD7A3 is at offset 11171, remainder 27, and so H3. The
        // 11172 syllables give 399 H2 and 10773 H3, as counted above.
        const LineBreakClass expected = (cp - 0xAC00) % 28 == 0 ? H2 : H3;
        if (data.lineBreakClass(cp, kNoEntry) != expected)
            FAIL() << hex(cp);
    }
}

TEST(LineBreakTable, CompiledRangesAscendWithoutOverlap)
{
    // Ascending ranges make the fill insert in ascending code point order.
    const auto ranges = unicode_tables::lineBreakClassRanges();
    // Without this an empty table would pass, as the loop would have nothing to check.
    ASSERT_FALSE(ranges.empty());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        SCOPED_TRACE(hex(ranges[i].first));
        EXPECT_LE(ranges[i].first, ranges[i].last);
        if (i > 0) {
            // Strict, because last belongs to its range: the next may start at last + 1 but not at
            // last.
            EXPECT_LT(ranges[i - 1].last, ranges[i].first);
        }
    }
}

} // namespace

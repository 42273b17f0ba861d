/*
 * Checks the word break class stored for each code point, by counts, by the full membership of the
 * smaller classes and by sample rows. Lookups pass kNoEntry as the fallback, which keeps a missing
 * entry apart from a stored class. The last test turns from the filled map to the compiled rows
 * and checks their order, which goes by class first and by code point second.
 */
#include "core_engine/unicode/q7_character_data.h"

#include "core_engine/unicode/q7_unicode_tables_p.h"
#include "support/unicode.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Q7_NS;
using namespace Q7_NS::WordBreak;

namespace {

using test::hex;

constexpr WordBreakClass kNoEntry = -1;

struct Row {
    CodePoint codePoint;
    WordBreakClass expected;
};

void expectRows(std::initializer_list<Row> rows)
{
    const CharacterData& data = characterDataInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(hex(row.codePoint));
        EXPECT_EQ(data.wordBreakClass(row.codePoint, kNoEntry), row.expected);
    }
}

// Scans the whole map for one class, so comparing the result with a full set shows surplus code
// points as well as missing ones.
std::set<CodePoint> codePointsOf(WordBreakClass cls)
{
    std::set<CodePoint> found;
    for (const auto& [cp, stored] : characterDataInstance().wordBreakClasses()) {
        if (stored == cls)
            found.insert(cp);
    }
    return found;
}

// Both ends of a pair are included, and a single code point is written as a pair of equal ends:
// {0x203F, 0x2040} gives two, {0x2054, 0x2054} one.
std::set<CodePoint> expand(std::initializer_list<std::pair<CodePoint, CodePoint>> ranges)
{
    std::set<CodePoint> all;
    for (const auto& [first, last] : ranges) {
        for (CodePoint cp = first; cp <= last; ++cp)
            all.insert(cp);
    }
    return all;
}

TEST(WordBreakTable, EntriesPerClass)
{
    struct ClassCount {
        const char* name;
        WordBreakClass cls;
        std::size_t count;
    };
    // Other is expected 0 times: code points of that class are left out of the map and not stored
    // with it.
    const ClassCount expected[] = {
        {"CR", CR, 1},           {"LF", LF, 1},           {"Newline", Newline, 5},
        {"Extend", Extend, 1455}, {"Format", Format, 137}, {"Katakana", Katakana, 309},
        {"ALetter", ALetter, 23694}, {"MidLetter", MidLetter, 8}, {"MidNum", MidNum, 15},
        {"MidNumLet", MidNumLet, 8}, {"Numeric", Numeric, 402}, {"ExtendNumLet", ExtendNumLet, 10},
        {"Other", Other, 0}};
    std::map<WordBreakClass, std::size_t> counted;
    for (const auto& [cp, cls] : characterDataInstance().wordBreakClasses())
        ++counted[cls];
    std::size_t listed = 0;
    for (const ClassCount& c : expected) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(counted[c.cls], c.count);
        listed += c.count;
    }
    EXPECT_EQ(listed, 26045u);
    // The same number as the sum of the listed counts, so an entry with an unlisted class would
    // show as a larger map.
    EXPECT_EQ(characterDataInstance().wordBreakClasses().size(), 26045u) << "a number outside CR..ExtendNumLet stored";
}

TEST(WordBreakTable, SmallClassesInFull)
{
    struct Case {
        const char* name;
        WordBreakClass cls;
        std::set<CodePoint> codePoints;
    };
    // Extend, ALetter and Numeric are left to the counts above and the sample rows below. The
    // ranges here agree with those counts: ExtendNumLet has 1 + 2 + 1 + 2 + 3 + 1 = 10 code
    // points.
    const Case cases[] = {
        {"CR", CR, {0x000D}},
        {"LF", LF, {0x000A}},
        {"Newline", Newline, {0x000B, 0x000C, 0x0085, 0x2028, 0x2029}},
        {"MidLetter", MidLetter, {0x003A, 0x00B7, 0x0387, 0x05F4, 0x2027, 0xFE13, 0xFE55, 0xFF1A}},
        {"MidNum", MidNum, {0x002C, 0x003B, 0x037E, 0x0589, 0x060C, 0x060D, 0x066C, 0x07F8, 0x2044, 0xFE10,
                            0xFE14, 0xFE50, 0xFE54, 0xFF0C, 0xFF1B}},
        {"MidNumLet", MidNumLet, {0x0027, 0x002E, 0x2018, 0x2019, 0x2024, 0xFE52, 0xFF07, 0xFF0E}},
        {"ExtendNumLet", ExtendNumLet, expand({{0x005F, 0x005F}, {0x203F, 0x2040}, {0x2054, 0x2054},
                                               {0xFE33, 0xFE34}, {0xFE4D, 0xFE4F}, {0xFF3F, 0xFF3F}})},
        {"Katakana", Katakana, expand({{0x3031, 0x3035}, {0x309B, 0x309C}, {0x30A0, 0x30FA}, {0x30FC, 0x30FF},
                                       {0x31F0, 0x31FF}, {0x32D0, 0x32FE}, {0x3300, 0x3357}, {0xFF66, 0xFF9D}})},
        {"Format", Format, expand({{0x00AD, 0x00AD}, {0x0600, 0x0603}, {0x06DD, 0x06DD}, {0x070F, 0x070F},
                                   {0x17B4, 0x17B5}, {0x200E, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064},
                                   {0x206A, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD},
                                   {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codePointsOf(c.cls), c.codePoints);
    }
}

TEST(WordBreakTable, TellingRows)
{
    expectRows({{0x0041, ALetter}, {0x3005, ALetter}, {0xAC00, ALetter}, {0xFF21, ALetter},
                {0x10400, ALetter}, {0x0300, Extend},  {0x0903, Extend},  {0x200C, Extend},
                {0x0030, Numeric}, {0x0660, Numeric}, {0x0E50, Numeric}, {0x1D7CE, Numeric}});
}

// Values that later versions of the data file change.
TEST(WordBreakTable, ClassesOfVersion5_2)
{
    // Later editions give Hebrew letters such as 0x05D0, the quotes 0x0022 and 0x0027, and 0x200D
    // classes of their own, and make the fullwidth digits from 0xFF10 to 0xFF19 Numeric. The test
    // name gives 5.2 where the line break tests give 5.1, so the two tables need different
    // editions of the data.
    expectRows({{0x0027, MidNumLet}, {0x0022, kNoEntry}, {0x05D0, ALetter}, {0x05EA, ALetter},
                {0x05F0, ALetter},   {0x05F2, ALetter},  {0xFB1D, ALetter}, {0x200D, Extend},
                {0x17B4, Format},    {0x17B5, Format},   {0xE0020, Format}, {0xE007F, Format},
                {0xFF10, kNoEntry},  {0xFF19, kNoEntry}, {0x180E, kNoEntry}, {0x202F, kNoEntry},
                {0x02C2, kNoEntry},  {0x02C5, kNoEntry}, {0x1CF2, Extend},  {0x19DA, Numeric},
                {0x110BD, Format}});
}

TEST(WordBreakTable, UnlistedCodePointsHaveNoEntry)
{
    // The fallback comes back for these, not Other, so a caller decides through its second
    // argument what an unlisted code point counts as.
    expectRows({{0x0020, kNoEntry}, {0x3042, kNoEntry}, {0x4E00, kNoEntry}, {0x0E01, kNoEntry}});
}

TEST(WordBreakTable, CompiledRowsGoClassByClassAndAscendWithinAClass)
{
    // The fill runs one insert operation per row: a single insert or a range insert.
    const auto rows = unicode_tables::wordBreakClassRanges();
    // Rows, not code points: these 820 expand to the 26045 entries counted above.
    EXPECT_EQ(rows.size(), 820u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE(hex(rows[i].first));
        EXPECT_LE(rows[i].first, rows[i].last);
        EXPECT_LE(rows[i - 1].classNumber, rows[i].classNumber);
        // Code points may step back where a new class begins, so ranges are compared only between
        // neighbours of the same class.
        if (rows[i - 1].classNumber == rows[i].classNumber) {
            EXPECT_LT(rows[i - 1].last, rows[i].first);
        }
    }
}

} // namespace

/*
 * Checks the compiled Unicode character names, first as finished contents and then as a container.
 * The content tests go through names(), which reads the shared CharacterData instance, and
 * nameOf(), which turns a missing entry into an empty string so that present and absent code
 * points fit in one expectRows() list. Tests that insert build their own CharacterNameTable or
 * CharacterData, so the shared names are only read here. The expected counts and texts belong to
 * one edition of the character data and have to change together with the table.
 */
#include "core_engine/unicode/q7_character_data.h"

#include "core_engine/unicode/q7_unicode_tables_p.h"
#include "support/unicode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <utility>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace Q7_NS;

namespace {

using test::hex;

// Returns a reference, so iterators from separate calls belong to the same map; nameOf() compares
// find() from one call with end() from another.
const CharacterData::NameMap& names()
{
    return characterDataInstance().characterNames();
}

// "" stands for no entry.
std::string nameOf(CodePoint cp)
{
    auto found = names().find(cp);
    // The copy into a string makes expectRows() compare text, not addresses.
    return found == names().end() ? std::string() : std::string(found->second);
}

struct Row {
    CodePoint codePoint;
    const char* expected;
};

void expectRows(std::initializer_list<Row> rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(hex(row.codePoint));
        EXPECT_EQ(nameOf(row.codePoint), row.expected);
    }
}

TEST(CharacterNameTable, EntriesPerPlaneFromNullToVariationSelector256)
{
    // Fatal on a wrong size, since begin() and rbegin() must not be dereferenced on an empty map.
    ASSERT_EQ(names().size(), 19332u);
    EXPECT_EQ(names().begin()->first, 0x0000u);
    EXPECT_STREQ(names().begin()->second, "NULL");
    EXPECT_EQ(names().rbegin()->first, 0xE01EFu);
    EXPECT_STREQ(names().rbegin()->second, "VARIATION SELECTOR-256");

    // One counter per plane: 0xE01EF >> 16 is 14, and the highest code point, 0x10FFFF, gives 16,
    // the last index. The four counts below add up to 14724 + 3727 + 544 + 337 = 19332, the full
    // size, so no other plane has an entry when they hold.
    std::size_t perPlane[17] = {};
    for (const auto& [cp, name] : names())
        ++perPlane[cp >> 16];
    EXPECT_EQ(perPlane[0], 14724u);
    EXPECT_EQ(perPlane[1], 3727u);
    EXPECT_EQ(perPlane[2], 544u);
    EXPECT_EQ(perPlane[14], 337u);
}

TEST(CharacterNameTable, ControlsTakeTheirUnicode1Names)
{
    const std::vector<std::string> expected = {
        "NULL", "START OF HEADING", "START OF TEXT", "END OF TEXT", "END OF TRANSMISSION", "ENQUIRY",
        "ACKNOWLEDGE", "BELL", "BACKSPACE", "CHARACTER TABULATION", "LINE FEED", "LINE TABULATION",
        "FORM FEED", "CARRIAGE RETURN", "SHIFT OUT", "SHIFT IN", "DATA LINK ESCAPE", "DEVICE CONTROL ONE",
        "DEVICE CONTROL TWO", "DEVICE CONTROL THREE", "DEVICE CONTROL FOUR", "NEGATIVE ACKNOWLEDGE",
        "SYNCHRONOUS IDLE", "END OF TRANSMISSION BLOCK", "CANCEL", "END OF MEDIUM", "SUBSTITUTE", "ESCAPE",
        "INFORMATION SEPARATOR FOUR", "INFORMATION SEPARATOR THREE", "INFORMATION SEPARATOR TWO",
        "INFORMATION SEPARATOR ONE", "DELETE", "XXX1", "XXX2", "BREAK PERMITTED HERE", "NO BREAK HERE", "XXX3",
        "NEXT LINE", "START OF SELECTED AREA", "END OF SELECTED AREA", "CHARACTER TABULATION SET",
        "CHARACTER TABULATION WITH JUSTIFICATION", "LINE TABULATION SET", "PARTIAL LINE FORWARD",
        "PARTIAL LINE BACKWARD", "REVERSE LINE FEED", "SINGLE SHIFT TWO", "SINGLE SHIFT THREE",
        "DEVICE CONTROL STRING", "PRIVATE USE ONE", "PRIVATE USE TWO", "SET TRANSMIT STATE", "CANCEL CHARACTER",
        "MESSAGE WAITING", "START OF GUARDED AREA", "END OF GUARDED AREA", "START OF STRING", "XXX4",
        "SINGLE CHARACTER INTRODUCER", "CONTROL SEQUENCE INTRODUCER", "STRING TERMINATOR",
        "OPERATING SYSTEM COMMAND", "PRIVACY MESSAGE", "APPLICATION PROGRAM COMMAND"};
    std::vector<std::string> controls;
    for (CodePoint cp = 0x0000; cp <= 0x009F; ++cp) {
        // Skips 0x20 to 0x7E, which leaves 32 + 33 = 65 names, with DELETE at index 32 of the
        // expected list. A missing entry adds an empty string and so does not shift the names
        // after it.
        if (cp <= 0x001F || cp >= 0x007F)
            controls.push_back(nameOf(cp));
    }
    EXPECT_EQ(controls, expected);
    expectRows({{0x0020, "SPACE"}, {0x00A0, "NO-BREAK SPACE"}, {0x00AD, "SOFT HYPHEN"}});
}

TEST(CharacterNameTable, RangesKeepTheirBoundaryLabelsOnly)
{
    // These ranges are stored as their two ends only: 0x4E00 and 0x9FC3 are found, while 0x4E01
    // and 0x9FC2 between them are not.
    expectRows({{0x3400, "<CJK Ideograph Extension A, First>"},
                {0x4DB5, "<CJK Ideograph Extension A, Last>"},
                {0x4E00, "<CJK Ideograph, First>"},
                {0x9FC3, "<CJK Ideograph, Last>"},
                {0xAC00, "<Hangul Syllable, First>"},
                {0xD7A3, "<Hangul Syllable, Last>"},
                {0xD800, "<Non Private Use High Surrogate, First>"},
                {0xDB7F, "<Non Private Use High Surrogate, Last>"},
                {0xDB80, "<Private Use High Surrogate, First>"},
                {0xDBFF, "<Private Use High Surrogate, Last>"},
                {0xDC00, "<Low Surrogate, First>"},
                {0xDFFF, "<Low Surrogate, Last>"},
                {0xE000, "<Private Use, First>"},
                {0xF8FF, "<Private Use, Last>"},
                {0x20000, "<CJK Ideograph Extension B, First>"},
                {0x2A6D6, "<CJK Ideograph Extension B, Last>"},
                {0x4E01, ""},
                {0x9FC2, ""},
                {0xAC01, ""},
                {0xDC01, ""},
                {0xE001, ""},
                {0x20001, ""}});
}

TEST(CharacterNameTable, NamesOfVersion5_1AsWritten)
{
    // BRAKCET at 0xFE18 and FHTORA at 0x1D0C5 are misspelt in Unicode itself, whose names are
    // never changed once assigned, so the spelling must stay. Among the empty rows, 0x9FC4 and
    // 0xE01F0 lie one past a last entry, and 0xFDD0, 0xFFFE and 0xFFFF are noncharacters.
    expectRows({{0x2F800, "CJK COMPATIBILITY IDEOGRAPH-2F800"},
                {0x1E9E, "LATIN CAPITAL LETTER SHARP S"},
                {0xA500, "VAI SYLLABLE EE"},
                {0x1F000, "MAHJONG TILE EAST WIND"},
                {0x01A2, "LATIN CAPITAL LETTER OI"},
                {0x0CDE, "KANNADA LETTER FA"},
                {0x2118, "SCRIPT CAPITAL P"},
                {0xFE18, "PRESENTATION FORM FOR VERTICAL RIGHT WHITE LENTICULAR BRAKCET"},
                {0x1D0C5, "BYZANTINE MUSICAL SYMBOL FHTORA SKLIRON CHROMA VASIS"},
                {0xFFFD, "REPLACEMENT CHARACTER"},
                {0x9FC4, ""},
                {0x0800, ""},
                {0xA4D0, ""},
                {0x1F100, ""},
                {0xFDD0, ""},
                {0xFFFE, ""},
                {0xFFFF, ""},
                {0xE01F0, ""},
                {0xF0000, ""},
                {0xFFFFD, ""},
                {0x100000, ""},
                {0x10FFFD, ""}});
}

TEST(CharacterNameTable, TextsAreDistinctPrintableAndSizedAsTheStandardGivesThem)
{
    std::set<std::string_view> distinct;
    std::size_t characters = 0;
    std::size_t longest = 0;
    CodePoint longestAt = 0;
    std::set<std::string_view> shortest;
    ASSERT_FALSE(names().empty());
    for (const auto& [cp, name] : names()) {
        // Fatal, because building a string_view from a null pointer is undefined.
        ASSERT_NE(name, nullptr) << hex(cp);
        const std::string_view text(name);
        distinct.insert(text);
        characters += text.size();
        // Strictly greater keeps the first of equally long names, which is the lowest code point
        // because the map ascends.
        if (text.size() > longest) {
            longest = text.size();
            longestAt = cp;
        }
        if (text.size() == 3)
            shortest.insert(text);
        // Labels such as <CJK Ideograph, First> contain lower-case letters, commas and brackets,
        // so the character check below passes over them.
        const bool rangeLabel = text.front() == '<';
        for (char c : text) {
            const bool plain = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-';
            if (!plain && !rangeLabel)
                ADD_FAILURE() << hex(cp) << " has '" << c << "'";
        }
    }
    // As many distinct texts as entries means that no two code points share a name.
    EXPECT_EQ(distinct.size(), 19332u);
    EXPECT_EQ(characters, 510001u);
    EXPECT_EQ(longest, 83u);
    EXPECT_EQ(longestAt, 0xFBF9u);
    EXPECT_EQ(shortest, (std::set<std::string_view>{"XOR", "NOR", "ARC", "SUN", "LEO"}));
}

TEST(CharacterNameTable, NamesPointIntoTheCompiledTextsAndAreNeverCopied)
{
    const auto texts = unicode_tables::characterNameTexts();
    // std::less orders pointers even into unrelated arrays, where a plain < gives no specified
    // result. The test needs that, since a stray name would point elsewhere.
    const std::less<const char*> before;
    for (const auto& [cp, name] : names()) {
        if (before(name, texts.data()) || !before(name, texts.data() + texts.size())) {
            FAIL() << hex(cp) << " is not in the compiled table";
        }
    }
}

// Inserts in any order read back ascending, as a map would give them, and a code point that
// already has a name keeps its first one.
TEST(CharacterNameTable, InsertsInAnyOrderReadBackAscendingWithTheFirstName)
{
    CharacterNameTable table;
    const std::pair<CodePoint, const char*> inserts[] = {
        {0x41, "A"}, {0x10, "TEN"}, {0x1F600, "FACE"}, {0x20, "SPACE"}, {0x10, "AGAIN"}, {0x1F600, "LATER"}, {0x0, "NUL"},
    };
    // Whether each insert is new: the second 0x10 and the second 0x1F600 are refused, and the
    // iterator returned then points to the entry already there.
    const bool fresh[] = {true, true, true, true, false, false, true};
    for (std::size_t i = 0; i < std::size(inserts); ++i) {
        const auto [at, inserted] = table.emplace(inserts[i].first, inserts[i].second);
        EXPECT_EQ(inserted, fresh[i]) << i;
        EXPECT_EQ(at->first, inserts[i].first) << i;
    }
    std::vector<std::pair<CodePoint, std::string>> read;
    for (const auto& [cp, name] : table)
        read.emplace_back(cp, name);
    EXPECT_EQ(read, (std::vector<std::pair<CodePoint, std::string>>{
                        {0x0, "NUL"}, {0x10, "TEN"}, {0x20, "SPACE"}, {0x41, "A"}, {0x1F600, "FACE"}}));
    EXPECT_EQ(table.find(0x20)->second, std::string("SPACE"));
    // The misses cover a gap between two keys (0x21), a place past the last key (0x1F601) and,
    // below, a table with no entries.
    EXPECT_EQ(table.find(0x21), table.end());
    EXPECT_EQ(table.find(0x1F601), table.end());
    const CharacterNameTable empty;
    EXPECT_EQ(empty.find(0x41), empty.end());
}

TEST(CharacterNameTable, SecondFillChangesNothing)
{
    CharacterData data;
    // A copy by value, so the second fill cannot change what it is compared with.
    const CharacterData::NameMap filled = data.characterNames();
    data.fillNames();
    EXPECT_EQ(data.characterNames(), filled) << "same code points with the same addresses";

    // Every insert of a second fill finds its code point taken.
    const char* texts = unicode_tables::characterNameTexts().data();
    // Each entry holds an offset into one shared block of text, so the base address plus
    // textOffset gives the same pointer that the fill stored.
    std::size_t inserted = 0;
    for (const unicode_tables::CharacterNameEntry& entry : unicode_tables::characterNameEntries())
        inserted += data.insertName(entry.codePoint, texts + entry.textOffset).second ? 1 : 0;
    EXPECT_EQ(inserted, 0u);
}

} // namespace

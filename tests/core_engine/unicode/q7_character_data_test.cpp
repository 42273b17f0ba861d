#include "core_engine/unicode/q7_character_data.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace Q7_NS;

// Allocation-failure injection for the whole test binary. Off unless a test arms it, and only
// armed inside death-test children, so the other tests run with the ordinary allocator.
namespace {
std::atomic<long> g_allocationsUntilFailure{-1};
std::atomic<long> g_liveAllocations{0};
} // namespace

void* operator new(std::size_t size)
{
    if (g_allocationsUntilFailure.load() == 0)
        throw std::bad_alloc();
    if (g_allocationsUntilFailure.load() > 0)
        --g_allocationsUntilFailure;
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block)
        throw std::bad_alloc();
    ++g_liveAllocations;
    return block;
}

void operator delete(void* block) noexcept
{
    if (!block)
        return;
    --g_liveAllocations;
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    ::operator delete(block);
}

namespace {

constexpr std::size_t kNameEntries = 19332;
constexpr std::size_t kLineBreakEntries = 102763;
constexpr std::size_t kWordBreakEntries = 26045;

void expectFullyBuilt(const CharacterData& data)
{
    EXPECT_EQ(data.characterNames().size(), kNameEntries);
    EXPECT_EQ(data.lineBreakClasses().size(), kLineBreakEntries);
    EXPECT_EQ(data.wordBreakClasses().size(), kWordBreakEntries);
}

// One object per test binary is enough for the tests that only read or add code points that
// the tables leave out; building it costs a few milliseconds.
CharacterData& scratchData()
{
    static CharacterData data;
    return data;
}

TEST(CharacterData, TwoRequestsReturnOneObjectFilledOnce)
{
    CharacterData& first = characterDataInstance();
    CharacterData& second = characterDataInstance();
    EXPECT_EQ(&first, &second);
    expectFullyBuilt(second);
}

TEST(CharacterData, LaterInsertForAPresentCodePointKeepsTheFirstValue)
{
    CharacterData& data = scratchData();
    const std::size_t names = data.characterNames().size();
    const std::size_t lineBreaks = data.lineBreakClasses().size();
    const std::size_t wordBreaks = data.wordBreakClasses().size();
    EXPECT_FALSE(data.insertLineBreakClass(0x0041, LineBreak::ID));
    EXPECT_EQ(data.lineBreakClass(0x0041), LineBreak::AL);
    EXPECT_FALSE(data.insertWordBreakClass(0x0041, WordBreak::Numeric));
    EXPECT_EQ(data.wordBreakClass(0x0041), WordBreak::ALetter);

    const char* nullName = data.characterNames().at(0x0000);
    auto [position, inserted] = data.insertName(0x0000, "SOMETHING ELSE");
    EXPECT_FALSE(inserted);
    EXPECT_EQ(position->second, nullName);
    EXPECT_EQ(data.characterNames().size(), names);
    EXPECT_EQ(data.lineBreakClasses().size(), lineBreaks);
    EXPECT_EQ(data.wordBreakClasses().size(), wordBreaks);
}

TEST(CharacterData, WordBreakRangeInsertsFirstToLastInclusive)
{
    CharacterData& data = scratchData();
    const std::size_t before = data.wordBreakClasses().size();

    data.insertWordBreakRange(0xF0010, 0xF000F, WordBreak::ALetter);
    EXPECT_EQ(data.wordBreakClasses().size(), before);

    data.insertWordBreakRange(0xF0001, 0xF0001, WordBreak::Numeric);
    EXPECT_EQ(data.wordBreakClasses().size(), before + 1);
    EXPECT_EQ(data.wordBreakClass(0xF0001), WordBreak::Numeric);

    data.insertWordBreakRange(0xF0000, 0xF0003, WordBreak::Katakana);
    EXPECT_EQ(data.wordBreakClasses().size(), before + 4);
    EXPECT_EQ(data.wordBreakClass(0xF0000), WordBreak::Katakana);
    EXPECT_EQ(data.wordBreakClass(0xF0001), WordBreak::Numeric) << "first value kept";
    EXPECT_EQ(data.wordBreakClass(0xF0003), WordBreak::Katakana);
    EXPECT_FALSE(data.wordBreakClasses().contains(0xF0004));

    // The top of the code unit range must not wrap the loop around.
    data.insertWordBreakRange(0xFFFFFFFE, 0xFFFFFFFF, WordBreak::Format);
    EXPECT_EQ(data.wordBreakClasses().size(), before + 6);
}

TEST(CharacterData, CodePointWithoutEntryTakesTheReadersDefault)
{
    const CharacterData& data = characterDataInstance();
    EXPECT_FALSE(data.lineBreakClasses().contains(0xE000));
    EXPECT_EQ(data.lineBreakClass(0xE000), LineBreak::XX);
    EXPECT_EQ(data.lineBreakClass(0xE000, LineBreak::AL), LineBreak::AL);
    EXPECT_FALSE(data.wordBreakClasses().contains(0x3042));
    EXPECT_EQ(data.wordBreakClass(0x3042), WordBreak::Other);
    EXPECT_EQ(data.wordBreakClass(0x3042, -1), -1);
    EXPECT_EQ(data.lineBreakClass(0x0041, LineBreak::XX), LineBreak::AL);
}

TEST(CharacterData, GetObjectOnCodePointWithoutEntryThrowsOutOfRange)
{
    const CharacterData& data = characterDataInstance();
    // Added entries sit beside the compiled ranges: a code point between two of them has none.
    CharacterData& scratch = scratchData();
    scratch.insertWordBreakClass(0xF0010, WordBreak::Katakana);
    scratch.insertWordBreakClass(0xF0012, WordBreak::Katakana);
    const std::string expected = "ObjectIndexMap::getObject(): Object not found with requested index";
    const struct {
        const char* table;
        const CodePointClassTable& map;
        CodePoint codePoint;
    } cases[] = {
        {"line break", data.lineBreakClasses(), 0xE000},     // private use, left to the reader
        {"line break", data.lineBreakClasses(), 0x0378},     // unassigned, between two ranges
        {"line break", data.lineBreakClasses(), 0x110000},   // past the last code point
        {"line break", data.lineBreakClasses(), 0xFFFFFFFF}, // the top of the code unit range
        {"word break", data.wordBreakClasses(), 0x3042},     // a letter with no word-break class
        {"word break", data.wordBreakClasses(), 0x0000},     // below the first range
        {"word break", scratch.wordBreakClasses(), 0xF0011},    // between two added entries
        {"word break", data.wordBreakClasses(), 0x110000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.table << " U+" << std::hex << c.codePoint);
        ASSERT_FALSE(c.map.contains(c.codePoint));
        try {
            c.map.getObject(c.codePoint);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(e.what(), expected);
        }
    }
    // A code point with an entry answers its class.
    EXPECT_EQ(scratch.wordBreakClasses().getObject(0xF0012), WordBreak::Katakana);
    EXPECT_EQ(data.lineBreakClasses().getObject(0x0041), LineBreak::AL);
}

TEST(CharacterData, InvisibleCodePointsAreExactlyTheListedRanges)
{
    const CodePoint invisible[] = {0x0000, 0x0020, 0x007F, 0x00A0, 0x00AD, 0x034F, 0x115F, 0x1160,
                                   0x180B, 0x180E, 0x2000, 0x200F, 0x2028, 0x202F, 0x205F, 0x2064,
                                   0x3000, 0x3164, 0xFE00, 0xFE0F, 0xFEFF, 0xFFF9, 0xFFFC, 0xFFFD,
                                   0xE0100, 0xE01EF};
    const CodePoint visible[] = {0x0021, 0x007E, 0x00A1, 0x00AC, 0x00AE, 0x034E, 0x0350, 0x115E,
                                 0x1161, 0x180A, 0x180F, 0x1FFF, 0x2010, 0x2027, 0x2030, 0x205E,
                                 0x2065, 0x2FFF, 0x3001, 0x3163, 0x3165, 0xFDFF, 0xFE10, 0xFEFE,
                                 0xFF00, 0xFFF8, 0xFFFE, 0xE0001, 0xE00FF, 0xE01F0, 0x10FFFF};
    for (CodePoint cp : invisible)
        EXPECT_TRUE(CharacterData::isInvisibleCodePoint(cp)) << std::hex << "U+" << cp;
    for (CodePoint cp : visible)
        EXPECT_FALSE(CharacterData::isInvisibleCodePoint(cp)) << std::hex << "U+" << cp;
}

// Runs in a fresh process: the singleton must not exist yet and the allocator is armed.
[[noreturn]] void failBuildsThenBuild()
{
    // In the line-break fill and in the word-break fill (after the object itself, each class
    // table takes a couple of allocations for all its ranges; the two marker classes come
    // between). The names wait for their first reader.
    const long failAt[] = {2, 6};
    for (long count : failAt) {
        const long live = g_liveAllocations.load();
        g_allocationsUntilFailure = count;
        try {
            characterDataInstance();
            std::fprintf(stderr, "built despite failure at allocation %ld\n", count);
            std::_Exit(1);
        } catch (const std::bad_alloc&) {
        }
        g_allocationsUntilFailure = -1;
        if (g_liveAllocations.load() != live) {
            std::fprintf(stderr, "failure at %ld leaked %ld blocks\n", count, g_liveAllocations.load() - live);
            std::_Exit(1);
        }
    }
    const CharacterData& data = characterDataInstance();
    // Pouring the names fails as a whole and is tried again by the next reader.
    const long live = g_liveAllocations.load();
    g_allocationsUntilFailure = 0;
    try {
        data.characterNames();
        std::fprintf(stderr, "names poured despite failure\n");
        std::_Exit(1);
    } catch (const std::bad_alloc&) {
    }
    g_allocationsUntilFailure = -1;
    if (g_liveAllocations.load() != live) {
        std::fprintf(stderr, "failed pouring leaked %ld blocks\n", g_liveAllocations.load() - live);
        std::_Exit(1);
    }
    const bool full = data.characterNames().size() == kNameEntries
        && data.lineBreakClasses().size() == kLineBreakEntries && data.wordBreakClasses().size() == kWordBreakEntries;
    std::fprintf(stderr, full ? "built anew\n" : "incomplete object\n");
    std::_Exit(full ? 0 : 1);
}

TEST(CharacterDataDeathTest, FailedBuildReleasesEverythingAndNextRequestBuildsAnew)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(failBuildsThenBuild(), testing::ExitedWithCode(0), "built anew");
}

void requestAfterDestruction()
{
    try {
        characterDataInstance();
        std::fprintf(stderr, "no dead reference\n");
        std::_Exit(1);
    } catch (const std::logic_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    // The error clears the destroyed mark, so the next request builds the object again.
    const bool full = characterDataInstance().lineBreakClasses().size() == kLineBreakEntries;
    std::_Exit(full ? 3 : 1);
}

[[noreturn]] void buildThenExit()
{
    // Registered before the object exists, so it runs after the object's destruction at exit.
    std::atexit(requestAfterDestruction);
    characterDataInstance();
    std::exit(0);
}

TEST(CharacterDataDeathTest, RequestAfterDestructionAtExitIsADeadReference)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(buildThenExit(), testing::ExitedWithCode(3), "Dead Reference Detected");
}

} // namespace

#include "core_engine/foundation/q7_byte_blocks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <sys/resource.h>
#include <unistd.h>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

std::string piecesOf(const ByteBlocks& blocks)
{
    std::string bytes;
    blocks.forEachPiece([&bytes](const char* data, std::size_t size) {
        bytes.append(data, size);
        return true;
    });
    return bytes;
}

/// Bytes that tell one offset from another, so that a piece out of place shows.
std::string patterned(std::size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + static_cast<char>(i * 7 % 251));
    return bytes;
}

} // namespace

TEST(ByteBlocksTest, AppendsAcrossBlockEdgesComeBackInOrder)
{
    constexpr std::size_t kBlock = ByteBlocks::kBlockBytes;
    // Pieces that end short of a block's end, exactly on it, and run over one or more.
    for (const std::size_t first : {std::size_t{1}, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock + 5}) {
        ByteBlocks blocks;
        const std::string a = patterned(first, 'a');
        const std::string b = patterned(kBlock / 2 + 3, 'q');
        blocks.append(a);
        blocks.append(b);
        blocks.append("", 0);
        EXPECT_EQ(blocks.size(), a.size() + b.size()) << first;
        EXPECT_TRUE(piecesOf(blocks) == a + b) << first;
        blocks.clear();
        EXPECT_TRUE(blocks.empty());
        EXPECT_EQ(piecesOf(blocks), "");
    }
}

TEST(ByteBlocksTest, AWriteThatRefusesStopsTheWalk)
{
    ByteBlocks blocks;
    blocks.append(patterned(2 * ByteBlocks::kBlockBytes + 1, 'x'));
    int calls = 0;
    EXPECT_FALSE(blocks.forEachPiece([&calls](const char*, std::size_t) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

TEST(ByteBlocksTest, TheSpareBlocksAreReusedAndNoMoreThanTheMostOneObjectHeld)
{
    const std::size_t spareBefore = ByteBlocks::spareBytes();
    {
        ByteBlocks big;
        big.append(patterned(3 * ByteBlocks::kBlockBytes, 'b'));
    }
    const std::size_t spare = ByteBlocks::spareBytes();
    EXPECT_GE(spare, 3 * ByteBlocks::kBlockBytes);
    EXPECT_LE(spare, ByteBlocks::kMostSpareBytes);
    {
        // A second file of the same size takes the spare blocks rather than new ones.
        ByteBlocks again;
        again.append(patterned(3 * ByteBlocks::kBlockBytes, 'c'));
        EXPECT_EQ(ByteBlocks::spareBytes(), spare - 3 * ByteBlocks::kBlockBytes);
        // Many small objects at once hold more in all than the most one has held: what they
        // give back beyond that goes to the system.
        ByteBlocks others[4];
        for (ByteBlocks& each : others)
            each.append(patterned(ByteBlocks::kBlockBytes + 1, 'd'));
    }
    EXPECT_EQ(ByteBlocks::spareBytes(), spare);
    EXPECT_GE(spare, spareBefore);
}

TEST(ByteBlocksTest, ADrainGivesEachBlockBackOnceItsBytesAreTaken)
{
    constexpr std::size_t kBlock = ByteBlocks::kBlockBytes;
    const std::string bytes = patterned(3 * kBlock, 'e');
    for (const bool refuseSecond : {false, true}) {
        SCOPED_TRACE(refuseSecond ? "the second piece refused" : "every piece taken");
        ByteBlocks source;
        source.append(bytes);
        const std::size_t spareBefore = ByteBlocks::spareBytes();
        std::vector<std::size_t> spareSeen;
        std::string taken;
        const bool all = source.drain([&](const char* data, std::size_t size) {
            spareSeen.push_back(ByteBlocks::spareBytes());
            taken.append(data, size);
            return !(refuseSecond && spareSeen.size() == 2);
        });
        // Where the bytes go finds the blocks before it spare: a file copied from one object
        // to another holds one file's blocks, not two.
        if (refuseSecond) {
            EXPECT_FALSE(all);
            EXPECT_EQ(spareSeen, (std::vector<std::size_t>{spareBefore, spareBefore + kBlock}));
            EXPECT_EQ(taken, bytes.substr(0, 2 * kBlock));
        } else {
            EXPECT_TRUE(all);
            EXPECT_EQ(spareSeen, (std::vector<std::size_t>{spareBefore, spareBefore + kBlock, spareBefore + 2 * kBlock}));
            EXPECT_EQ(taken, bytes);
        }
        EXPECT_TRUE(source.empty());
        EXPECT_EQ(piecesOf(source), "");
        EXPECT_EQ(ByteBlocks::spareBytes(), spareBefore + 3 * kBlock);
    }
}

/// An append that finds no memory for all its bytes adds none of them: the object holds what it
/// held, whole, so that a caller going on another way never writes part of the bytes twice.
TEST(ByteBlocksDeathTest, AnAppendWithoutMemoryAddsNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow takes the address space a limit would be set in";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer's shadow takes the address space a limit would be set in";
#endif
#endif
    EXPECT_EXIT(
        {
            ByteBlocks blocks;
            const std::string before = patterned(ByteBlocks::kBlockBytes + 100, 'b');
            blocks.append(before);
            const std::string source(32 * ByteBlocks::kBlockBytes, 'x');
            // The address space ends a few blocks beyond what the process holds now: the first
            // blocks are had, the rest refused.
            struct rlimit limit {};
            ::getrlimit(RLIMIT_AS, &limit);
            std::size_t held = 0;
            if (FILE* status = std::fopen("/proc/self/statm", "r")) {
                unsigned long pages = 0;
                if (std::fscanf(status, "%lu", &pages) == 1)
                    held = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
                std::fclose(status);
            }
            limit.rlim_cur = held + 8 * ByteBlocks::kBlockBytes;
            ::setrlimit(RLIMIT_AS, &limit);
            bool refused = false;
            try {
                blocks.append(source);
            } catch (const std::bad_alloc&) {
                refused = true;
            }
            // Compared in place: the limit leaves no room for a copy.
            std::size_t offset = 0;
            const bool same = blocks.forEachPiece([&before, &offset](const char* data, std::size_t size) {
                const bool matches = before.compare(offset, size, data, size) == 0;
                offset += size;
                return matches;
            });
            const bool whole = refused && blocks.size() == before.size() && same && offset == before.size();
            std::_Exit(whole ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

#include "core_engine/foundation/q7_content_digest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

namespace Q7_NS::test {
namespace {

std::string sampleBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

/// However the bytes come in, pieces of any size across the hasher's stripes, the digest is
/// that of the whole.
TEST(ContentDigest, BytesFedInPiecesOfAnySizeGiveTheDigestOfTheWhole)
{
    for (const std::size_t size : {0u, 1u, 7u, 31u, 32u, 33u, 64u, 1000u, 70000u}) {
        const std::string whole = sampleBytes(size);
        const ContentDigest expected = ContentDigest::ofBytes(whole);
        EXPECT_TRUE(expected.known);
        for (const std::size_t piece : {1u, 5u, 31u, 32u, 33u, 4096u}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", pieces of " + std::to_string(piece));
            ContentHasher hasher;
            for (std::size_t at = 0; at < whole.size(); at += piece)
                hasher.add(whole.data() + at, std::min(piece, whole.size() - at));
            EXPECT_EQ(hasher.digest(), expected);
        }
    }
}

/// A change of any one bit, at the start, in a stripe, in the tail, gives another digest; so
/// do bytes that differ only in their length.
TEST(ContentDigest, AnyChangedBitOrLengthGivesAnotherDigest)
{
    const std::string base = sampleBytes(1000);
    std::set<std::uint64_t> seen = {ContentDigest::ofBytes(base).value};
    for (const std::size_t at : {0u, 1u, 31u, 32u, 500u, 991u, 999u}) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string changed = base;
            changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
            EXPECT_TRUE(seen.insert(ContentDigest::ofBytes(changed).value).second) << "byte " << at << " bit " << bit;
        }
    }
    EXPECT_TRUE(seen.insert(ContentDigest::ofBytes(base + '\0').value).second);
    EXPECT_TRUE(seen.insert(ContentDigest::ofBytes(base.substr(0, 999)).value).second);
    EXPECT_FALSE(ContentDigest{}.sameBytesAs(ContentDigest{})) << "unknown bytes match nothing";
}

/// A file's digest is that of its bytes, read past the size of one read; what is not a
/// readable regular file has none.
TEST(ContentDigest, AFilesDigestIsThatOfItsBytes)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("q7_digest_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string bytes = sampleBytes((std::size_t(1) << 20) + 77);
    const std::string path = (folder / "file").string();
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(ContentDigest::ofFile(path), ContentDigest::ofBytes(bytes));
    EXPECT_FALSE(ContentDigest::ofFile((folder / "missing").string()).known);
    EXPECT_FALSE(ContentDigest::ofFile(folder.string()).known) << "a folder";
    fs::remove_all(folder);
}

} // namespace
} // namespace Q7_NS::test

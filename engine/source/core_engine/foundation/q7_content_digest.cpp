/*
 * Reduces bytes to a 64-bit digest, whether they come from memory, an open descriptor or a path.
 * ContentHasher mixes each full 32-byte stripe into four lanes and holds the remainder until later
 * bytes complete it, so where a caller cuts the input does not change the result. digest()
 * finishes on local copies of that state, so more bytes may be added afterwards. The file readers
 * feed the same hasher piece by piece, and a failed open or read gives an unknown digest.
 */
#include "core_engine/foundation/q7_content_digest.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Q7_NS {

namespace {

// Four lanes of multiply-rotate rounds over 32-byte stripes, then a merge and an avalanche:
// every input bit reaches every output bit, and a stripe costs four multiplications.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

// bits must lie in 1 to 63: a shift by 64 is undefined.
constexpr std::uint64_t rotateLeft(std::uint64_t value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

constexpr std::uint64_t round(std::uint64_t lane, std::uint64_t input)
{
    return rotateLeft(lane + input * kPrime2, 31) * kPrime1;
}

constexpr std::uint64_t mergeLane(std::uint64_t hash, std::uint64_t lane)
{
    return (hash ^ round(0, lane)) * kPrime1 + kPrime4;
}

// memcpy because bytes may be unaligned. The word takes the machine's byte order, so digests agree
// only between machines of the same endianness.
std::uint64_t word64(const unsigned char* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint32_t word32(const unsigned char* bytes)
{
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

/// How much of a file is read at a time for its digest.
constexpr std::size_t kReadPiece = std::size_t(1) << 20;

} // namespace

ContentHasher::ContentHasher() : m_lanes{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void ContentHasher::add(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    m_total += size;
    if (m_pendingSize > 0) {
        // With 20 bytes pending and 50 added, 12 complete the stripe, the loop below mixes 32 more
        // and 6 stay pending.
        const std::size_t taken = std::min(size, kStripe - m_pendingSize);
        std::memcpy(m_pending.data() + m_pendingSize, bytes, taken);
        m_pendingSize += taken;
        bytes += taken;
        size -= taken;
        if (m_pendingSize < kStripe)
            return;
        for (std::size_t lane = 0; lane < 4; ++lane)
            m_lanes[lane] = round(m_lanes[lane], word64(m_pending.data() + lane * 8));
        m_pendingSize = 0;
    }
    for (; size >= kStripe; bytes += kStripe, size -= kStripe) {
        for (std::size_t lane = 0; lane < 4; ++lane)
            m_lanes[lane] = round(m_lanes[lane], word64(bytes + lane * 8));
    }
    // Fewer than 32 bytes remain and nothing is pending, so they go in at the front.
    std::memcpy(m_pending.data(), bytes, size);
    m_pendingSize = size;
}

ContentDigest ContentHasher::digest() const
{
    std::uint64_t hash = kPrime5;
    // Below 32 bytes no stripe was mixed, so the lanes hold only their starting values and are
    // left out.
    if (m_total >= kStripe) {
        hash = rotateLeft(m_lanes[0], 1) + rotateLeft(m_lanes[1], 7) + rotateLeft(m_lanes[2], 12) +
               rotateLeft(m_lanes[3], 18);
        for (const std::uint64_t lane : m_lanes)
            hash = mergeLane(hash, lane);
    }
    hash += m_total;
    const unsigned char* tail = m_pending.data();
    std::size_t left = m_pendingSize;
    // A tail of 15 bytes goes in as one 8-byte word, one 4-byte word and three single bytes.
    for (; left >= 8; tail += 8, left -= 8)
        hash = rotateLeft(hash ^ round(0, word64(tail)), 27) * kPrime1 + kPrime4;
    if (left >= 4) {
        hash = rotateLeft(hash ^ (static_cast<std::uint64_t>(word32(tail)) * kPrime1), 23) * kPrime2 + kPrime3;
        tail += 4;
        left -= 4;
    }
    for (; left > 0; ++tail, --left)
        hash = rotateLeft(hash ^ (*tail * kPrime5), 11) * kPrime1;
    // Multiplication carries changes only towards higher bits; the shifts bring them back down.
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return ContentDigest{true, hash};
}

ContentDigest ContentDigest::ofBytes(std::string_view bytes)
{
    ContentHasher hasher;
    hasher.add(bytes.data(), bytes.size());
    return hasher.digest();
}

ContentDigest ContentDigest::ofOpenFile(int fd)
{
    if (fd < 0)
        return {};
    ContentHasher hasher;
    std::vector<char> piece(kReadPiece);
    off_t offset = 0;
    for (;;) {
        // pread leaves the descriptor's own offset alone. A short count is no end of file; only
        // zero is.
        const ssize_t count = ::pread(fd, piece.data(), piece.size(), offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return {};
        if (count == 0)
            return hasher.digest();
        hasher.add(piece.data(), static_cast<std::size_t>(count));
        offset += count;
    }
}

ContentDigest ContentDigest::ofFile(const std::string& path)
{
    // Never blocking on what is not a regular file (a pipe someone put in its place).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat status {};
    // Checked on the open descriptor, not the path, so the file tested is the one read.
    const ContentDigest digest =
        ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? ofOpenFile(fd) : ContentDigest{};
    ::close(fd);
    return digest;
}

} // namespace Q7_NS

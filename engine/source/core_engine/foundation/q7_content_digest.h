#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Q7_NS {

/// A 64-bit digest of a file's bytes, to tell whether a file whose attributes alone seem to
/// have changed still holds the same bytes. Made to catch accidental change at the speed of
/// memory, not to stand against a forger; kept in memory, and beside an autosave (for the file it
/// came from), never in a document's file.
struct ContentDigest {
    /// False where the bytes were not seen whole: such a digest matches nothing.
    bool known = false;
    std::uint64_t value = 0;

    bool operator==(const ContentDigest&) const = default;
    /// Whether both are known and equal.
    bool sameBytesAs(const ContentDigest& other) const { return known && other.known && value == other.value; }

    static ContentDigest ofBytes(std::string_view bytes);
    /// The bytes of the file open on the descriptor, read from its start whatever its offset;
    /// unknown when a read fails.
    static ContentDigest ofOpenFile(int fd);
    /// The bytes of the regular file at the path, links followed; unknown for anything else or
    /// when it cannot be read.
    static ContentDigest ofFile(const std::string& path);
};

/// Takes bytes in pieces of any size and gives the digest of all of them in order, the same as
/// ContentDigest::ofBytes of the whole.
class ContentHasher {
public:
    ContentHasher();
    void add(const void* data, std::size_t size);
    ContentDigest digest() const;

private:
    static constexpr std::size_t kStripe = 32;
    std::array<std::uint64_t, 4> m_lanes{};
    std::array<unsigned char, kStripe> m_pending{};
    std::size_t m_pendingSize = 0;
    std::uint64_t m_total = 0;
};

} // namespace Q7_NS

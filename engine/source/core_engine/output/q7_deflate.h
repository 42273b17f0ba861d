#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Q7_NS {

/// Where a deflate run takes its input from and sends its output to. The ZIP writer implements
/// it per archive (CRC and byte counting on input, encryption on output).
class DeflateIO_IF {
public:
    virtual ~DeflateIO_IF() = default;
    /// Fills at most `size` bytes; 0 ends the input.
    virtual std::size_t readInput(std::uint8_t* buffer, std::size_t size) = 0;
    /// Returns how many bytes were taken; fewer than `size` means the output failed.
    virtual std::size_t writeOutput(const std::uint8_t* data, std::size_t size) = 0;
};

/// A raw deflate (RFC 1951) compressor: hash chains, lazy matching, dynamic, fixed and stored
/// blocks. One state serves every entry of an archive: per entry call resetTrees(),
/// resetMatcher() and deflate(). The state is large (a few hundred kilobytes) and allocated
/// once, so keep it for as long as entries follow.
class DeflateState {
public:
    explicit DeflateState(DeflateIO_IF& io);
    ~DeflateState();
    DeflateState(const DeflateState&) = delete;
    DeflateState& operator=(const DeflateState&) = delete;

    /// Builds the code tables on first use and clears the block statistics.
    void resetTrees();
    /// Prepares the match finder for a new input at `level` (1 to 8) and adds the deflate
    /// option bits of the ZIP format to `flags`: 0x0004 below level 3, 0x0002 at level 8.
    /// Any other level records the error "bad pack level".
    void resetMatcher(int level, std::uint16_t& flags);
    /// Compresses the whole input into one stream whose last block is final. Returns the
    /// number of bytes the output took; a failed output stops the run early.
    std::uint64_t deflate();

    /// The first internal consistency failure of the current entry, empty when none.
    std::string_view error() const;
    /// True when the output refused bytes during the current entry.
    bool outputFailed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Q7_NS

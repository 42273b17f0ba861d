#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Q7_NS {

/// Bytes appended in whole large blocks, for a document file held in memory while it is
/// written. The blocks come from a spare list that every thread shares and go back to it when
/// the bytes are dropped, so that the next save finds its megabytes mapped and faulted in
/// already instead of mapping, zeroing and unmapping them afresh. The list keeps no more than
/// the most bytes one object has held (the largest file written so far), and never more than
/// kMostSpareBytes: that is all the memory saves keep for good.
class ByteBlocks {
public:
    static constexpr std::size_t kBlockBytes = std::size_t(2) << 20;
    static constexpr std::size_t kMostSpareBytes = std::size_t(64) << 20;

    ByteBlocks() = default;
    ByteBlocks(ByteBlocks&& other) noexcept;
    ByteBlocks& operator=(ByteBlocks&& other) noexcept;
    ByteBlocks(const ByteBlocks&) = delete;
    ByteBlocks& operator=(const ByteBlocks&) = delete;
    ~ByteBlocks();

    void append(const char* data, std::size_t size);
    void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    /// Calls write(data, size) for each block's bytes in order, until one returns false;
    /// whether all were taken.
    template <typename Write>
    bool forEachPiece(Write write) const
    {
        for (const Block& block : m_blocks) {
            if (block.size != 0 && !write(static_cast<const char*>(block.data), block.size))
                return false;
        }
        return true;
    }
    /// forEachPiece that gives each block back as soon as its bytes are taken, so that where
    /// they go (another object's blocks) takes this one's rather than fresh memory. Empties the
    /// object, whether all were taken or not.
    template <typename Write>
    bool drain(Write write)
    {
        bool taken = true;
        for (Block& block : m_blocks) {
            if (taken && block.size != 0)
                taken = write(static_cast<const char*>(block.data), block.size);
            // Given back only once written: a write that throws leaves this block and those
            // after it to the destructor.
            giveBackBlock(std::exchange(block, Block{nullptr, 0, false}));
        }
        m_blocks.clear();
        m_size = 0;
        return taken;
    }
    /// Drops the bytes; the blocks go to the spare list (or back to the system beyond it).
    void clear() noexcept;

    /// How many bytes of blocks lie spare now, on every thread.
    static std::size_t spareBytes() noexcept;

    struct Block {
        char* data;
        std::size_t size;
        /// A large slab of pool_memory's, else heap memory.
        bool large;
    };

private:
    /// To the spare list, or back to the system beyond it; a null block is nothing.
    static void giveBackBlock(const Block& block) noexcept;

    std::vector<Block> m_blocks;
    std::size_t m_size = 0;
};

} // namespace Q7_NS

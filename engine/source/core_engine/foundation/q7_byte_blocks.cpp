#include "core_engine/foundation/q7_byte_blocks.h"

#include "core_engine/foundation/q7_pooled_allocation.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace Q7_NS {

namespace {

static_assert(ByteBlocks::kBlockBytes == pool_memory::kLargeSlabBytes, "a byte block is one large slab");

/// Blocks of pool_memory's given back by the objects that held them.
struct SpareList {
    std::mutex mutex;
    std::vector<char*> blocks;
    /// The most blocks one ByteBlocks has held: the list keeps no more.
    std::size_t keepAtMost = 0;
};

SpareList& spareList()
{
    // Never destroyed: a ByteBlocks held by a static may give its blocks back at exit.
    static SpareList* const list = new SpareList;
    return *list;
}

constexpr std::size_t kMostSpareBlocks = ByteBlocks::kMostSpareBytes / ByteBlocks::kBlockBytes;

/// A block for an object that holds `held` already: a spare one, a new large slab, or (where
/// the system gives none) heap memory, which goes back to the heap rather than to the list.
ByteBlocks::Block takeBlock(std::size_t held)
{
    SpareList& list = spareList();
    {
        const std::lock_guard lock(list.mutex);
        list.keepAtMost = std::min(std::max(list.keepAtMost, held + 1), kMostSpareBlocks);
        if (!list.blocks.empty()) {
            char* block = list.blocks.back();
            list.blocks.pop_back();
            return ByteBlocks::Block{block, 0, true};
        }
    }
    if (void* slab = pool_memory::takeLargeSlab())
        return ByteBlocks::Block{static_cast<char*>(slab), 0, true};
    return ByteBlocks::Block{static_cast<char*>(::operator new(ByteBlocks::kBlockBytes)), 0, false};
}

void giveBack(const ByteBlocks::Block& given)
{
    char* const block = given.data;
    if (block == nullptr)
        return;
    if (!given.large) {
        ::operator delete(block);
        return;
    }
    SpareList& list = spareList();
    {
        const std::lock_guard lock(list.mutex);
        if (list.blocks.size() < list.keepAtMost) {
            try {
                list.blocks.push_back(block);
                return;
            } catch (const std::bad_alloc&) {
                // Given back to the system instead.
            }
        }
    }
    pool_memory::giveBackLargeSlab(block);
}

} // namespace

ByteBlocks::ByteBlocks(ByteBlocks&& other) noexcept
    : m_blocks(std::move(other.m_blocks))
    , m_size(std::exchange(other.m_size, 0))
{
    other.m_blocks.clear();
}

ByteBlocks& ByteBlocks::operator=(ByteBlocks&& other) noexcept
{
    if (this != &other) {
        clear();
        m_blocks = std::move(other.m_blocks);
        m_size = std::exchange(other.m_size, 0);
        other.m_blocks.clear();
    }
    return *this;
}

ByteBlocks::~ByteBlocks() { clear(); }

void ByteBlocks::giveBackBlock(const Block& block) noexcept { giveBack(block); }

void ByteBlocks::clear() noexcept
{
    for (const Block& block : m_blocks)
        giveBack(block);
    m_blocks.clear();
    m_size = 0;
}

void ByteBlocks::append(const char* data, std::size_t size)
{
    // Every block the bytes need is had before one byte is copied: a refusal (bad_alloc) leaves
    // the object as it was, so that a caller who goes on another way never writes part of
    // these bytes twice.
    const std::size_t room = m_blocks.empty() ? 0 : kBlockBytes - m_blocks.back().size;
    const std::size_t more = size > room ? (size - room + kBlockBytes - 1) / kBlockBytes : 0;
    if (more > 0) {
        m_blocks.reserve(m_blocks.size() + more);
        const std::size_t before = m_blocks.size();
        try {
            for (std::size_t taken = 0; taken < more; ++taken)
                m_blocks.push_back(takeBlock(m_blocks.size()));
        } catch (...) {
            for (std::size_t i = before; i < m_blocks.size(); ++i)
                giveBack(m_blocks[i]);
            m_blocks.resize(before);
            throw;
        }
    }
    // The first block with room: the last one that was partly full, or the first one taken.
    std::size_t index = m_blocks.size() - more - (room > 0 ? 1 : 0);
    while (size > 0) {
        Block& block = m_blocks[index];
        const std::size_t count = std::min(size, kBlockBytes - block.size);
        std::memcpy(block.data + block.size, data, count);
        block.size += count;
        m_size += count;
        data += count;
        size -= count;
        ++index;
    }
}

std::size_t ByteBlocks::spareBytes() noexcept
{
    SpareList& list = spareList();
    const std::lock_guard lock(list.mutex);
    return list.blocks.size() * kBlockBytes;
}

} // namespace Q7_NS

#include "core_engine/foundation/q7_pooled_allocation.h"

#include <cstdint>

#include <sys/mman.h>

namespace Q7_NS::pool_memory {

void* takeLargeSlab() noexcept
{
    // Twice the size is mapped so that an aligned block lies within; the ends are given back.
    // Only an aligned 2 MB range can become one huge page.
    const std::size_t mapped = 2 * kLargeSlabBytes;
    void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t aligned = (start + kLargeSlabBytes - 1) & ~(std::uintptr_t(kLargeSlabBytes) - 1);
    if (aligned > start)
        ::munmap(memory, aligned - start);
    const std::uintptr_t end = start + mapped;
    if (end > aligned + kLargeSlabBytes)
        ::munmap(reinterpret_cast<void*>(aligned + kLargeSlabBytes), end - (aligned + kLargeSlabBytes));
    // Only advice: where huge pages are off, the block is ordinary memory.
    ::madvise(reinterpret_cast<void*>(aligned), kLargeSlabBytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void giveBackLargeSlab(void* memory) noexcept
{
    if (memory != nullptr)
        ::munmap(memory, kLargeSlabBytes);
}

} // namespace Q7_NS::pool_memory

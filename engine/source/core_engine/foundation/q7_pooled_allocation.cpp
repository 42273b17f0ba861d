#include "core_engine/foundation/q7_pooled_allocation.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define Q7_POOLS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Q7_POOLS_UNDER_ASAN 1
#endif
#endif

namespace Q7_NS::pool_memory {

void* takeLargeSlab() noexcept
{
#ifdef Q7_POOLS_UNDER_ASAN
    // The leak checker looks for pointers in the heap, not in mappings of our own: objects
    // referred to only from a block would be reported lost. Under it, every slab is heap.
    return nullptr;
#else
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
#endif
}

void giveBackLargeSlab(void* memory) noexcept
{
    if (memory != nullptr)
        ::munmap(memory, kLargeSlabBytes);
}

void keepAtExit(void* memory) noexcept
{
    // Never destroyed: a static's destructor may still free its pooled objects into these
    // slabs after every pool is gone, and a leak checker must find them listed here.
    static std::mutex* const guard = new std::mutex;
    static std::vector<void*>* const kept = new std::vector<void*>;
    try {
        std::lock_guard<std::mutex> lock(*guard);
        kept->push_back(memory);
    } catch (...) {
        // Out of memory at exit: the slab is only reported, never reused.
    }
}

} // namespace Q7_NS::pool_memory

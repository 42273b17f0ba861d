// Counts the bytes a benchmark program holds through operator new. Replaces the global
// operator new and delete: include it in exactly one source file of a program.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {

/// Bytes allocated through operator new and not yet freed, since the program started.
inline std::ptrdiff_t g_liveBytes = 0;

/// Each block carries its size in front, so that unsized deletes are counted too.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

inline void* countedAllocate(std::size_t size)
{
    void* block = std::malloc(size + kBlockHeader);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    g_liveBytes += static_cast<std::ptrdiff_t>(size);
    return static_cast<char*>(block) + kBlockHeader;
}

inline void countedFree(void* pointer) noexcept
{
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - kBlockHeader;
    g_liveBytes -= static_cast<std::ptrdiff_t>(*static_cast<std::size_t*>(block));
    std::free(block);
}

} // namespace bench

void* operator new(std::size_t size) { return bench::countedAllocate(size); }
void* operator new[](std::size_t size) { return bench::countedAllocate(size); }
void operator delete(void* pointer) noexcept { bench::countedFree(pointer); }
void operator delete[](void* pointer) noexcept { bench::countedFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { bench::countedFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { bench::countedFree(pointer); }

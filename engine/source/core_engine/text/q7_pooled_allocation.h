#pragma once

#include <cstddef>
#include <new>

namespace Q7_NS {

/// Recycles the memory of one class's objects. Layout items are made and dropped by the
/// hundred thousand in every reflow; a free list per class and thread hands the memory of
/// the last paragraph's items to the next one instead of going through the heap each time.
/// The list keeps at most kMaximumFree blocks; memory beyond that goes back to the heap.
template <class T>
class PooledAllocation {
public:
    static void* operator new(std::size_t size)
    {
        FreeList& list = freeList();
        if (size != sizeof(T) || !list.head)
            return ::operator new(size);
        Block* block = list.head;
        list.head = block->next;
        --list.count;
        return block;
    }

    static void operator delete(void* memory, std::size_t size) noexcept
    {
        static_assert(sizeof(T) >= sizeof(Block));
        FreeList& list = freeList();
        if (!memory)
            return;
        if (size != sizeof(T) || list.count >= kMaximumFree) {
            ::operator delete(memory);
            return;
        }
        list.head = ::new (memory) Block{list.head};
        ++list.count;
    }

private:
    static constexpr std::size_t kMaximumFree = 1 << 16;

    struct Block {
        Block* next;
    };
    struct FreeList {
        Block* head = nullptr;
        std::size_t count = 0;
        ~FreeList()
        {
            while (head) {
                Block* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
    };
    static FreeList& freeList()
    {
        thread_local FreeList list;
        return list;
    }
};

} // namespace Q7_NS

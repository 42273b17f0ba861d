#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

namespace Q7_NS {

/// Whole blocks of memory for the pools' large slabs, aligned so that the kernel may back
/// them with huge pages: a long document's layout then takes one page fault per block instead
/// of one per 4 KB, which is most of a first layout's time on a fresh process.
namespace pool_memory {
inline constexpr std::size_t kLargeSlabBytes = std::size_t(2) << 20;
/// A block of kLargeSlabBytes, or nullptr when the system gives none (the caller then uses
/// the heap).
void* takeLargeSlab() noexcept;
void giveBackLargeSlab(void* memory) noexcept;
/// Keeps a slab that still holds objects when its thread's pool goes (objects held by statics
/// that are destroyed later): it stays listed where a leak checker sees it as memory in use.
void keepAtExit(void* memory) noexcept;
} // namespace pool_memory

/// Recycles the memory of one class's objects. Layout items are made and dropped by the
/// hundred thousand in every reflow: each thread keeps, per class, slabs of room for many
/// objects side by side and a free list over them, so that making an item takes no trip to
/// the heap and a paragraph's items lie close together. A class that has many objects (a long
/// story's glyphs) gets its further slabs as whole huge-page blocks. Once every object is gone,
/// slabs beyond kKeptObjects' worth go back (after an unusually long paragraph).
template <class T>
class PooledAllocation {
public:
    static void* operator new(std::size_t size)
    {
        if (size != sizeof(T))
            return ::operator new(size);
        if (poolGone())
            return ::operator new(size);
        Pool& pool = thePool();
        if (Block* block = pool.head) {
            pool.head = block->next;
            ++pool.live;
            return block;
        }
        // Counted only once the slot is there: a slab that cannot be had throws first.
        if (pool.fresh == pool.freshEnd)
            pool.addSlab();
        ++pool.live;
        return pool.fresh++;
    }

    /// How many objects of the class this thread's pool has room for: the most that were alive
    /// at once since it last gave its slabs back (when none was left alive).
    static std::size_t capacityOnThisThread() { return poolGone() ? 0 : thePool().capacity; }

    static void operator delete(void* memory, std::size_t size) noexcept
    {
        if (!memory)
            return;
        if (size != sizeof(T)) {
            ::operator delete(memory);
            return;
        }
        // An object that outlives its thread's pool (one held by a static, destroyed at exit)
        // is left where it lies: the pool's bookkeeping is gone.
        if (poolGone())
            return;
        Pool& pool = thePool();
        pool.head = ::new (memory) Block{pool.head};
        if (--pool.live == 0 && pool.capacity > kKeptObjects)
            pool.release();
    }

private:
    static constexpr std::size_t kSlabObjects = 256;
    static constexpr std::size_t kKeptObjects = 1 << 14;
    /// Past this many objects a pool's slabs are large blocks: below it, a class with a few
    /// objects would hold a mostly empty 2 MB block.
    static constexpr std::size_t kLargeAfterObjects = 1 << 14;

    struct Block {
        Block* next;
    };
    union Slot {
        Block block;
        alignas(T) unsigned char object[sizeof(T)];
    };
    /// How many objects a large block holds; none for a class too big to gain from them.
    static constexpr std::size_t kLargeSlabObjects =
        pool_memory::kLargeSlabBytes / sizeof(Slot) >= 4 * kSlabObjects ? pool_memory::kLargeSlabBytes / sizeof(Slot) : 0;
    struct Slab {
        Slot* memory; // not "slots": Qt's headers take that word
        bool large;
    };
    struct Pool {
        Block* head = nullptr;
        /// The newest slab's slots never handed out: taken in address order once the free list
        /// is empty. A slab's memory is only written as its slots are taken, so the pages of a
        /// block that is not yet needed are never made.
        Slot* fresh = nullptr;
        Slot* freshEnd = nullptr;
        std::size_t live = 0;
        std::size_t capacity = 0;
        std::vector<Slab> slabs;

        void addSlab()
        {
            Slab slab{nullptr, false};
            std::size_t count = kSlabObjects;
            if (kLargeSlabObjects != 0 && capacity >= kLargeAfterObjects) {
                slab = Slab{static_cast<Slot*>(pool_memory::takeLargeSlab()), true};
                count = kLargeSlabObjects;
            }
            if (slab.memory == nullptr) {
                slab = Slab{static_cast<Slot*>(::operator new(sizeof(Slot) * kSlabObjects)), false};
                count = kSlabObjects;
            }
            slabs.push_back(slab);
            capacity += count;
            fresh = slab.memory;
            freshEnd = slab.memory + count;
        }
        void release()
        {
            for (const Slab& slab : slabs) {
                if (slab.large)
                    pool_memory::giveBackLargeSlab(slab.memory);
                else
                    ::operator delete(slab.memory);
            }
            slabs.clear();
            capacity = 0;
            head = nullptr;
            fresh = nullptr;
            freshEnd = nullptr;
        }
        ~Pool()
        {
            // Objects still alive at thread exit keep their slabs.
            if (live == 0)
                release();
            else
                for (const Slab& slab : slabs)
                    pool_memory::keepAtExit(slab.memory);
            poolGone() = true;
        }
    };

    static Pool& thePool()
    {
        thread_local Pool pool;
        return pool;
    }
    /// Set once the thread's pool is destroyed; a plain flag, so it stays readable afterwards.
    static bool& poolGone()
    {
        thread_local bool gone = false;
        return gone;
    }
};

/// A standard allocator that takes single objects (the nodes of a list) from T's pool and
/// anything larger from the heap. It holds no state, so containers using it splice freely.
template <class T>
class PooledNodeAllocator {
public:
    using value_type = T;
    using is_always_equal = std::true_type;

    PooledNodeAllocator() noexcept = default;
    template <class U>
    PooledNodeAllocator(const PooledNodeAllocator<U>& /*other*/) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n == 1)
            return static_cast<T*>(PooledAllocation<T>::operator new(sizeof(T)));
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t n) noexcept
    {
        if (n == 1)
            PooledAllocation<T>::operator delete(memory, sizeof(T));
        else
            ::operator delete(memory);
    }

    template <class U>
    bool operator==(const PooledNodeAllocator<U>& /*other*/) const noexcept
    {
        return true;
    }
};

} // namespace Q7_NS

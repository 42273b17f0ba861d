#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

namespace Q7_NS {

/// Recycles the memory of one class's objects. Layout items are made and dropped by the
/// hundred thousand in every reflow: each thread keeps, per class, slabs of room for many
/// objects side by side and a free list over them, so that making an item takes no trip to
/// the heap and a paragraph's items lie close together. Once every object is gone, slabs
/// beyond kKeptObjects' worth go back to the heap (after an unusually long paragraph).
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
        if (!pool.head)
            pool.addSlab();
        Block* block = pool.head;
        pool.head = block->next;
        ++pool.live;
        return block;
    }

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
        if (--pool.live == 0 && pool.slabs.size() * kSlabObjects > kKeptObjects)
            pool.release();
    }

private:
    static constexpr std::size_t kSlabObjects = 256;
    static constexpr std::size_t kKeptObjects = 1 << 14;

    struct Block {
        Block* next;
    };
    union Slot {
        Block block;
        alignas(T) unsigned char object[sizeof(T)];
    };
    struct Pool {
        Block* head = nullptr;
        std::size_t live = 0;
        std::vector<Slot*> slabs;

        void addSlab()
        {
            Slot* slab = static_cast<Slot*>(::operator new(sizeof(Slot) * kSlabObjects));
            slabs.push_back(slab);
            // Pushed from the back, so that objects are handed out in address order.
            for (std::size_t i = kSlabObjects; i-- > 0;)
                head = ::new (&slab[i]) Block{head};
        }
        void release()
        {
            for (Slot* slab : slabs)
                ::operator delete(slab);
            slabs.clear();
            head = nullptr;
        }
        ~Pool()
        {
            // Objects still alive at thread exit keep their slabs.
            if (live == 0)
                release();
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

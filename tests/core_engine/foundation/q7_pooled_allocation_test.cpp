#include "core_engine/foundation/q7_pooled_allocation.h"

#include <gtest/gtest.h>

#include "support/sanitized.h"

#include <cstdint>
#include <cstdlib>
#include <list>
#include <numeric>
#include <memory>
#include <set>
#include <vector>

namespace Q7_NS::test {
namespace {

struct Pooled : PooledAllocation<Pooled> {
    explicit Pooled(int v) : value(v) {}
    virtual ~Pooled() = default;
    int value;
    double padding[3] = {};
};

/// A larger object of a class made from the pooled one: the pool's size check sends it to the heap.
struct Derived : Pooled {
    Derived() : Pooled(-1) {}
    double more[8] = {};
};

TEST(PooledAllocationTest, ObjectsAreDistinctAcrossSlabsAndFreedRoomIsMadeAgain)
{
    std::vector<std::unique_ptr<Pooled>> objects;
    std::set<const Pooled*> addresses;
    for (int i = 0; i < 1000; ++i) {
        objects.push_back(std::make_unique<Pooled>(i));
        addresses.insert(objects.back().get());
    }
    EXPECT_EQ(addresses.size(), objects.size());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(objects[static_cast<std::size_t>(i)]->value, i);

    const Pooled* freed = objects[500].get();
    objects[500].reset();
    auto again = std::make_unique<Pooled>(7);
    EXPECT_EQ(again.get(), freed);

    std::unique_ptr<Pooled> larger = std::make_unique<Derived>();
    EXPECT_EQ(larger->value, -1);
    EXPECT_EQ(addresses.count(larger.get()), 0u);
}

// A class with many objects takes its further room as whole aligned blocks (which the kernel may
// back with huge pages), hands out every object once, and gives the blocks back when all are gone:
// the second round would crash or repeat an address if a block were kept and freed twice.
TEST(PooledAllocationTest, ManyObjectsLieInWholeAlignedBlocksGivenBackWhenAllAreGone)
{
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<Pooled>> objects;
        std::set<const Pooled*> addresses;
        int blockStarts = 0;
        for (int i = 0; i < 120000; ++i) {
            objects.push_back(std::make_unique<Pooled>(i));
            addresses.insert(objects.back().get());
            if (reinterpret_cast<std::uintptr_t>(objects.back().get()) % pool_memory::kLargeSlabBytes == 0)
                ++blockStarts;
        }
        EXPECT_EQ(addresses.size(), objects.size());
#ifdef PW_TEST_SANITIZED
        // Under the leak checker every slab is ordinary heap, with no whole blocks to find.
        static_cast<void>(blockStarts);
#else
        EXPECT_GE(blockStarts, 2) << "round " << round;
#endif
        for (int i = 0; i < 120000; i += 997)
            ASSERT_EQ(objects[static_cast<std::size_t>(i)]->value, i);
    }
}

/// More objects than the pool keeps room for once all are gone, as a laid-out book holds.
void keepManyUntilExit()
{
    static std::vector<std::unique_ptr<Pooled>> kept;
    for (int i = 0; i < 40000; ++i)
        kept.push_back(std::make_unique<Pooled>(i));
    std::exit(0);
}

TEST(PooledAllocationTest, ObjectsHeldByAStaticOutliveThePoolAtExit)
{
    // The thread's pool goes before the static that holds the objects: deleting them then must
    // leave the pool's remains alone.
#ifdef PW_TEST_SANITIZED
    GTEST_SKIP() << "the leak checker reports the slabs that the pool leaves to the system at exit";
#endif
    EXPECT_EXIT(keepManyUntilExit(), testing::ExitedWithCode(0), "");
}

// Lists whose nodes come from the pool keep their values through splices between lists and
// through many lists made and dropped, and a vector (blocks of many) still works.
TEST(PooledAllocationTest, ListNodesFromThePoolKeepTheirValues)
{
    using PooledList = std::list<int, PooledNodeAllocator<int>>;
    PooledList evens;
    PooledList odds;
    for (int i = 0; i < 2000; ++i)
        (i % 2 == 0 ? evens : odds).push_back(i);
    // Dropping half of the nodes hands their room to the next ones.
    odds.remove_if([](int value) { return value % 4 == 1; });
    for (int i = 0; i < 500; ++i)
        odds.push_front(-i);
    evens.splice(evens.end(), odds, odds.begin(), std::next(odds.begin(), 500));
    ASSERT_EQ(evens.size(), 1500u);
    EXPECT_EQ(odds.size(), 500u);
    EXPECT_EQ(evens.front(), 0);
    EXPECT_EQ(evens.back(), 0);
    EXPECT_EQ(std::accumulate(evens.begin(), evens.end(), 0L), 999000L - 124750L);
    for (int value : odds)
        EXPECT_EQ(value % 4, 3);

    std::vector<long, PooledNodeAllocator<long>> many(3000);
    std::iota(many.begin(), many.end(), 0L);
    EXPECT_EQ(many[2999], 2999L);
}

} // namespace
} // namespace Q7_NS::test

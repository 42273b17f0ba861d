/*
 * Exercises the iterator adapters over standard containers, from read-only through writable to
 * inserting and removing, and the null iterators that stand for an empty sequence. The walks go
 * through the common read-only interface, so one pair of helpers serves every adapter. Two small
 * element types make visible what a container would hide: Counted shows when a pointee is deleted,
 * and Fragile makes an insertion fail on demand.
 */
#include "core_engine/foundation/q7_iterators.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

using namespace Q7_NS;

namespace {

// Rewinds first, so the result does not depend on where the iterator stood; it is left at the end.
std::vector<int> walkForwards(IterRO_IF<int>& it)
{
    std::vector<int> seen;
    for (it.first(); !it.isAtEnd(); it.next())
        seen.push_back(it.current());
    return seen;
}

// The end is one past the last element, so each round steps back before it reads. Testing
// isAtFirst() before the step lets an empty container give an empty result.
std::vector<int> walkBackwards(IterRO_IF<int>& it)
{
    std::vector<int> seen;
    for (it.toEnd(); !it.isAtFirst();) {
        it.previous();
        seen.push_back(it.current());
    }
    return seen;
}

/// Counts its destructions, to show which removals delete the pointee.
struct Counted {
    explicit Counted(int& deaths) : m_deaths(&deaths) {}
    virtual ~Counted() { ++*m_deaths; }
    // Points to a counter outside the object, so that the count can still be read after the object
    // is gone.
    int* m_deaths;
};

/// Throws from its copy once armed, to stand for a container failing to allocate.
struct Fragile {
    explicit Fragile(int v, bool armed = false) : value(v), throwOnCopy(armed) {}
    // Only copying an armed object throws; a copy starts disarmed.
    Fragile(const Fragile& other) : value(other.value), throwOnCopy(false)
    {
        if (other.throwOnCopy)
            throw std::bad_alloc();
    }
    Fragile& operator=(const Fragile&) = default;
    int value;
    bool throwOnCopy;
};

} // namespace

TEST(IterStdContainerAdapter, WalksListsAndVectorsBothWays)
{
    const std::list<int> list{1, 2, 3};
    std::vector<int> vector{4, 5, 6};
    IterROStdContainerAdapter<std::list<int>> ro(list);
    IterRWStdContainerAdapter<std::vector<int>> rw(vector);
    EXPECT_EQ(walkForwards(ro), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(walkBackwards(ro), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(walkForwards(rw), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(walkBackwards(rw), (std::vector<int>{6, 5, 4}));
}

TEST(IterStdContainerAdapter, EmptyContainerIsBothAtFirstAndAtEnd)
{
    std::list<int> list;
    IterRWIStdContainerAdapter<std::list<int>> it(list);
    // With no elements the first position and the end coincide, so both tests hold at once.
    it.first();
    EXPECT_TRUE(it.isAtEnd());
    EXPECT_TRUE(it.isAtFirst());
}

TEST(IterStdContainerAdapter, CloneKeepsThePositionAndMovesIndependently)
{
    std::list<int> list{1, 2, 3};
    IterRWIStdContainerAdapter<std::list<int>> it(list);
    // A new adapter stands on the first element, so one step without first() reaches 2.
    it.next();
    std::unique_ptr<IterRO_IF<int>> copy = it.clone();
    EXPECT_EQ(copy->current(), 2);
    copy->next();
    EXPECT_EQ(copy->current(), 3);
    EXPECT_EQ(it.current(), 2);
}

TEST(IterRWStdContainerAdapter, WritesThroughToTheContainer)
{
    std::vector<int> vector{1, 2};
    IterRWStdContainerAdapter<std::vector<int>> it(vector);
    it.next();
    it.current() = 7;
    EXPECT_EQ(vector, (std::vector<int>{1, 7}));
}

TEST(IterRWIStdContainerAdapter, InsertGoesBeforeCurrentAndBecomesCurrent)
{
    std::list<int> list{1, 2};
    IterRWIStdContainerAdapter<std::list<int>> it(list);
    it.insert(0);
    EXPECT_EQ(it.current(), 0);
    EXPECT_TRUE(it.isAtFirst());
    it.toEnd();
    // At the end there is no current element, so inserting before it appends: 3 becomes the last
    // element and one step leads back to the end.
    it.insert(3);
    EXPECT_EQ(it.current(), 3);
    it.next();
    EXPECT_TRUE(it.isAtEnd());
    EXPECT_EQ(list, (std::list<int>{0, 1, 2, 3}));
}

TEST(IterRWIStdContainerAdapter, RemoveMovesToTheFollowingElementAndIgnoresTheEnd)
{
    std::list<int> list{1, 2, 3};
    IterRWIStdContainerAdapter<std::list<int>> it(list);
    it.next();
    // Removing 2 makes 3 current, and removing 3 leaves the iterator at the end, where the third
    // remove() does nothing; 1 was never visited and remains.
    it.remove();
    EXPECT_EQ(it.current(), 3);
    it.remove();
    EXPECT_TRUE(it.isAtEnd());
    it.remove();
    EXPECT_EQ(list, (std::list<int>{1}));
}

TEST(IterRWIStdContainerAdapter, RemovalPolicyDecidesWhetherThePointeeDies)
{
    int deaths = 0;
    // This object lives on the stack, so the default policy must only drop the pointer; a delete
    // here would be undefined behaviour.
    Counted kept(deaths);
    {
        std::list<Counted*> list{&kept};
        IterRWIStdContainerAdapter<std::list<Counted*>> it(list);
        it.remove();
        EXPECT_TRUE(list.empty());
    }
    EXPECT_EQ(deaths, 0);

    std::list<Counted*> owning{new Counted(deaths), nullptr, new Counted(deaths)};
    // With this policy the iterator deletes what it removes: the count goes to 1, stays there for
    // the null entry, and reaches 2.
    IterRWIStdContainerAdapter<std::list<Counted*>, RemovalPolicyForPtr<Counted*>> it(owning);
    it.remove();
    EXPECT_EQ(deaths, 1);
    it.remove(); // a null entry is dropped without a delete
    it.remove();
    EXPECT_EQ(deaths, 2);
    EXPECT_TRUE(owning.empty());
}

TEST(IterRWIStdContainerAdapter, ContainerFailureBecomesQ7ExceptionAndChangesNothing)
{
    std::list<Fragile> list;
    list.emplace_back(1);
    IterRWIStdContainerAdapter<std::list<Fragile>> it(list);
    try {
        it.insert(Fragile(2, /*armed=*/true));
        FAIL() << "insert should have thrown";
    } catch (const Q7Exception& e) {
        EXPECT_EQ(e.className(), "IterRWIStdContainerAdapter");
        EXPECT_EQ(e.methodName(), "insert");
        // The text of the container's own exception is carried along as the further information.
        EXPECT_EQ(e.furtherInfo(), std::bad_alloc().what());
    }
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(it.current().value, 1);
}

TEST(IterNull, NeverMovesAndGivesItsHeldValue)
{
    int value = 5;
    IterRONull<int*> ro;
    IterRWINull<int*> rwi(&value);
    // Both are cast to the common interface so that the braced list has one element type.
    for (IterRO_IF<int*>* it : {static_cast<IterRO_IF<int*>*>(&ro), static_cast<IterRO_IF<int*>*>(&rwi)}) {
        EXPECT_TRUE(it->isAtEnd());
        it->next();
        it->previous();
        EXPECT_TRUE(it->isAtEnd());
        EXPECT_TRUE(it->isAtFirst());
    }
    EXPECT_EQ(ro.current(), nullptr);
    // Neither call may touch the held pointer, which current() and a clone must still give
    // afterwards.
    rwi.insert(nullptr);
    rwi.remove();
    EXPECT_EQ(rwi.current(), &value);
    EXPECT_EQ(rwi.clone()->current(), &value);
}

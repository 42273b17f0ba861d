/*
 * Exercises the ownership, range checking and lookup rules of the foundation collections.
 * Ownership is checked by counting: the test types raise a counter when constructed or copied and
 * lower it when destroyed, so a leak or a double delete shows as a wrong number. The counter
 * belongs to the test and is held by pointer, so it has to outlive the objects counted in it.
 * Refused operations are checked by the exception they throw and, in several tests, by the state
 * left behind.
 */
#include "core_engine/foundation/q7_collections.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

using namespace Q7_NS;

namespace {

/// A small interface whose objects count how many of them are alive.
struct Shape_IF {
    virtual ~Shape_IF() = default;
    virtual std::unique_ptr<Shape_IF> clone() const = 0;
    virtual int sides() const = 0;
};

struct Polygon : Shape_IF {
    Polygon(int n, int& alive) : m_sides(n), m_alive(&alive) { ++*m_alive; }
    // Written out because an implicit copy would not raise the counter, while its destructor would
    // still lower it.
    Polygon(const Polygon& other) : Shape_IF(), m_sides(other.m_sides), m_alive(other.m_alive) { ++*m_alive; }
    ~Polygon() override { --*m_alive; }
    std::unique_ptr<Shape_IF> clone() const override { return std::make_unique<Polygon>(*this); }
    int sides() const override { return m_sides; }
    int m_sides;
    int* m_alive;
};

/// An interface whose clone hands back a raw owning pointer.
struct Legacy_IF {
    virtual ~Legacy_IF() = default;
    virtual Legacy_IF* clone() const = 0;
};
// Counts like Polygon, but its clone gives the caller a raw pointer that the caller must delete.
struct Legacy : Legacy_IF {
    explicit Legacy(int& alive) : m_alive(&alive) { ++*m_alive; }
    Legacy(const Legacy& other) : Legacy_IF(), m_alive(other.m_alive) { ++*m_alive; }
    ~Legacy() override { --*m_alive; }
    Legacy* clone() const override { return new Legacy(*this); }
    int* m_alive;
};

/// A pooled value whose ordering looks only at its key, so equal keys count as one object.
struct Style {
    int key;
    std::string label;
    // Labels take no part, so two styles with the same key and different labels are equivalent to
    // an ordered container.
    bool operator<(const Style& other) const { return key < other.key; }
};

// Runs the action and returns the range error's detail text, or "no exception" if nothing was
// thrown, which then fails the caller's comparison. Any other exception type passes through to the
// test framework.
std::string furtherInfoOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Q7RangeError& e) {
        EXPECT_EQ(e.className(), "ArraySequence");
        EXPECT_EQ(e.methodName(), "checkRange()");
        return e.furtherInfo();
    }
    return "no exception";
}

} // namespace

TEST(IFWrapper, CopiesCloneAndEveryPointeeIsDeletedOnce)
{
    int alive = 0;
    {
        IFWrapper<Shape_IF> a(new Polygon(3, alive));
        IFWrapper<Shape_IF> b(a);
        EXPECT_NE(a.get(), b.get());
        EXPECT_EQ(b->sides(), 3);
        EXPECT_EQ(alive, 2);

        IFWrapper<Shape_IF> c(std::make_unique<Polygon>(4, alive));
        // The triangle b held is deleted and a clone of c's polygon takes its place, leaving one
        // object each in a, b and c.
        b = c;
        EXPECT_EQ(b->sides(), 4);
        EXPECT_EQ(alive, 3);
        const IFWrapper<Shape_IF>& same = b; // through a reference, as callers self-assign
        b = same; // self-assignment keeps the pointee
        EXPECT_EQ(b->sides(), 4);

        IFWrapper<Shape_IF> empty;
        // Assigning an empty wrapper deletes what c held, so the count falls from 3 to 2.
        c = empty;
        EXPECT_FALSE(c);
        EXPECT_FALSE(IFWrapper<Shape_IF>(empty));
        EXPECT_EQ(alive, 2);

        IFWrapper<Legacy_IF> legacy(new Legacy(alive));
        // The raw pointer from clone must be adopted by the copy: two polygons and two Legacy
        // objects make 4.
        IFWrapper<Legacy_IF> legacyCopy(legacy);
        EXPECT_EQ(alive, 4);
    }
    EXPECT_EQ(alive, 0);
}

TEST(ArraySequence, CheckRangeRejectsWithTheIndexAndSize)
{
    ArraySequence<int> three;
    for (int i = 0; i < 3; ++i)
        three.append(i);
    ArraySequence<int> empty;

    EXPECT_EQ(furtherInfoOf([&] { three.checkRange(3, false); }), "index out of range: 3, current size: 3");
    // With the flag true an index equal to the size passes, as an insertion at the end needs; 4 is
    // still refused for a size of 3.
    EXPECT_NO_THROW(three.checkRange(3, true));
    EXPECT_EQ(furtherInfoOf([&] { three.checkRange(4, true); }), "index out of range: 4, current size: 3");
    EXPECT_EQ(furtherInfoOf([&] { empty.checkRange(0, false); }), "index out of range: 0, current size: 0");
    EXPECT_NO_THROW(empty.checkRange(0, true));
    // An index computed as -1 wraps to the largest unsigned value, and is reported as -1.
    EXPECT_EQ(furtherInfoOf([&] { three.checkRange(static_cast<std::uint64_t>(-1), true); }),
              "index out of range: -1, current size: 3");
}

TEST(ArraySequence, IndexedOperationsCheckFirstAndLeaveTheSequenceUnchanged)
{
    // The argument sets room, not elements: after four insertions the sequence holds exactly four
    // values.
    ArraySequence<int> seq(20);
    EXPECT_GE(seq.capacity(), 20u);
    // The contents go from {2} to {0, 2}, {0, 1, 2} and {0, 1, 2, 3}, covering an insertion into
    // an empty sequence, at the front, in the middle and at the end.
    seq.insertAt(0, 2);
    seq.insertAt(0, 0);
    seq.insertAt(1, 1);
    seq.insertAt(3, 3);
    EXPECT_EQ(seq.elements(), (std::vector<int>{0, 1, 2, 3}));

    EXPECT_THROW(seq.insertAt(5, 9), Q7RangeError);
    EXPECT_THROW(seq.at(4), Q7RangeError);
    EXPECT_THROW(seq.removeAt(4), Q7RangeError);
    EXPECT_EQ(seq.size(), 4u);

    EXPECT_EQ(seq.removeAt(1), 1);
    EXPECT_EQ(seq.at(1), 2);
    EXPECT_EQ(seq.elements(), (std::vector<int>{0, 2, 3}));
}

TEST(ArraySequence, PointerPolicyDeletesWhatItStillHoldsOnly)
{
    int alive = 0;
    std::unique_ptr<Polygon> takenOut;
    {
        ArraySequence<Polygon*, PtrCollectionManagerPolicy> owning;
        owning.append(new Polygon(3, alive));
        owning.append(nullptr);
        owning.append(new Polygon(4, alive));
        // Removal hands the pointer to the caller, so the sequence must not delete it later. The
        // null entry left behind is harmless to delete.
        takenOut.reset(owning.removeAt(0));
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(takenOut->sides(), 3);

    // Lives on the stack, so a sequence that deleted it would be an error; the final count of 2 is
    // this object and the one taken out.
    Polygon kept(5, alive);
    {
        ArraySequence<Polygon*, ValueCollectionManagerPolicy> viewing;
        viewing.append(&kept);
    }
    EXPECT_EQ(alive, 2);
}

TEST(IndexGenerator, GeneratesInOrderAndSkipsReservedIdentifiers)
{
    IndexGenerator<long> ids;
    EXPECT_EQ(ids.generate(), 0);
    EXPECT_EQ(ids.generate(), 1);
    ids.reserve(10);
    EXPECT_EQ(ids.generate(), 11);
    // Reserving below the next identifier must not move it back, or identifiers already given out
    // would repeat.
    ids.reserve(5);
    ids.reserve(-3);
    EXPECT_EQ(ids.generate(), 12);
}

TEST(IndexGenerator, RefusesToWrapRoundAtTheTopOfTheRange)
{
    IndexGenerator<long> ids;
    constexpr long kMax = std::numeric_limits<long>::max();
    // Reserving the largest value would leave no next identifier. The refusal must not spoil the
    // generator, since the next reserve has to succeed.
    EXPECT_THROW(ids.reserve(kMax), Q7RangeError);
    ids.reserve(kMax - 1);
    // The next identifier would be the largest value itself, and moving past it would overflow, so
    // it is refused.
    EXPECT_THROW(ids.generate(), Q7RangeError);
}

TEST(ObjectPool, EqualValuesShareOnePooledCopy)
{
    ObjectPool<Style> pool;
    Style bold{1, "bold"};
    const Style* first = pool.findOrInsert(bold);
    EXPECT_NE(first, &bold);
    EXPECT_EQ(pool.findOrInsert(Style{1, "another name, same key"}), first);
    EXPECT_EQ(first->label, "bold");

    // Keys 0 and 2 sort on either side of 1, and the later lookup of key 0 must still give the
    // address returned here.
    const Style* italic = pool.findOrInsert(Style{0, "italic"});
    const Style* last = pool.findOrInsert(Style{2, "last"});
    EXPECT_NE(italic, first);
    EXPECT_NE(last, first);
    EXPECT_EQ(pool.size(), 3u);
    EXPECT_EQ(pool.findOrInsert(Style{0, ""}), italic);
}

TEST(ObjectIndexer, KeepsTheFirstEntryAndThrowsForMissingIndexes)
{
    Style a{1, "a"};
    Style b{2, "b"};
    ObjectIndexer<Style> indexer;
    EXPECT_TRUE(indexer.insert(7, &a).second);
    // A second insert under a taken index changes nothing and returns the entry already there,
    // with false.
    auto again = indexer.insert(7, &b);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->second, &a);
    EXPECT_EQ(indexer.getObject(7), &a);
    EXPECT_TRUE(indexer.contains(7));

    const ObjectIndexer<Style>& constIndexer = indexer;
    try {
        constIndexer.getObject(8);
        FAIL() << "missing index should throw";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "ObjectIndexer::getObject(): Object not found with requested index");
    }
}

TEST(ObjectIndexMap, ReturnsStoredValuesAndThrowsForMissingKeys)
{
    ObjectIndexMap<char32_t, int> classes;
    classes.insert(U'a', 6);
    EXPECT_FALSE(classes.insert(U'a', 7).second);
    // The refused insert left 6 in place, and getObject gives a reference, so adding 1 changes the
    // stored value to 7; an overwritten entry would give 8.
    classes.getObject(U'a') += 1;
    EXPECT_EQ(classes.getObject(U'a'), 7);
    EXPECT_FALSE(classes.contains(U'b'));
    try {
        classes.getObject(U'b');
        FAIL() << "missing key should throw";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "ObjectIndexMap::getObject(): Object not found with requested index");
    }
}

// The flattening a Bezier curve keeps: what it costs in memory, and that reading it gives
// what a poly-line through the same samples gives, to the last bit.
#include "core_engine/geometry/q7_bezier.h"

#include "core_engine/geometry/q7_polyline.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <memory>
#include <new>
#include <vector>

namespace {

/// Bytes allocated through operator new and not yet freed, counted while `counting` is set.
/// Each block carries its size in front, so that unsized deletes are counted too.
bool counting = false;
// Signed, because a block allocated before counting began may be freed while it runs, which takes
// the sum below zero.
std::ptrdiff_t liveBytes = 0;
// The size needs only part of this space. Stepping by the full maximum alignment keeps the pointer
// handed out as well aligned as the one malloc returned.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* countedAllocate(std::size_t size)
{
    void* block = std::malloc(size + kHeader);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    // The size is stored in front whether or not counting is on, since countedFree steps back over
    // the header for every block and may read it later.
    if (counting)
        liveBytes += static_cast<std::ptrdiff_t>(size);
    return static_cast<char*>(block) + kHeader;
}

void countedFree(void* pointer) noexcept
{
    if (!pointer)
        return;
    // Undoes the offset added by countedAllocate, as free must receive the very address malloc
    // returned.
    void* block = static_cast<char*>(pointer) - kHeader;
    if (counting)
        liveBytes -= static_cast<std::ptrdiff_t>(*static_cast<std::size_t*>(block));
    std::free(block);
}

} // namespace

// These replacements serve the whole test program and belong together. A pointer from
// countedAllocate lies kHeader bytes into its block, so a delete that skipped countedFree would
// release the wrong address. The sized deletes ignore their argument and rely on the stored size.
void* operator new(std::size_t size) { return countedAllocate(size); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
void operator delete(void* pointer) noexcept { countedFree(pointer); }
void operator delete[](void* pointer) noexcept { countedFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { countedFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { countedFree(pointer); }

namespace Q7_NS {
namespace {

PWBezierDef curveThrough(const std::vector<PWPosition>& controls, unsigned steps)
{
    PWBezierDef curve(controls.size(), steps);
    for (size_t i = 0; i < controls.size(); ++i)
        curve.pointAt(i) = controls[i];
    // The flattening is taken here, so update must follow the last control point; before it the
    // curve reads as empty.
    curve.update();
    return curve;
}

// Comparing bit patterns is stricter than comparing doubles: 0.0 and -0.0 differ here although
// they compare equal as numbers, while two NaNs with the same bits match.
std::vector<std::uint64_t> bitsOf(const PWLocation& location)
{
    return {std::bit_cast<std::uint64_t>(location.position.x), std::bit_cast<std::uint64_t>(location.position.y),
            std::bit_cast<std::uint64_t>(location.orientation.angle)};
}

std::vector<std::uint64_t> bitsOf(const PWBounds& bounds)
{
    return {bounds.valid, static_cast<std::uint64_t>(bounds.kind),
            std::bit_cast<std::uint64_t>(bounds.origin.x), std::bit_cast<std::uint64_t>(bounds.origin.y),
            std::bit_cast<std::uint64_t>(bounds.extents.width), std::bit_cast<std::uint64_t>(bounds.extents.height),
            std::bit_cast<std::uint64_t>(bounds.centre.x), std::bit_cast<std::uint64_t>(bounds.centre.y)};
}

std::vector<std::uint64_t> bitsOf(const std::list<PWPosition>& points)
{
    std::vector<std::uint64_t> bits;
    for (const PWPosition& p : points) {
        bits.push_back(std::bit_cast<std::uint64_t>(p.x));
        bits.push_back(std::bit_cast<std::uint64_t>(p.y));
    }
    return bits;
}

TEST(BezierFlattening, ReadsAsAPolyLineThroughItsSamplesBitForBit)
{
    // The sets cover three, four and five control points, a negative zero, widely different
    // magnitudes, and a curve whose control points all coincide and whose length is therefore
    // zero.
    const std::vector<std::vector<PWPosition>> controlSets = {
        {{0, 0}, {0.3, 10.7}, {10.1, 9.9}, {10, -0.0}},
        {{-3.25, 1e-7}, {5, 10}, {1e5, -2}},
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
        {{0, 0}, {7, -3}, {-2, 8}, {4, 4}, {1.5, -6}},
    };
    for (const std::vector<PWPosition>& controls : controlSets) {
        // The counts include 0, which still samples both ends, and 65636, which is 65536 + 100.
        // The same count goes to the constructor and to appendFlattened, so both samplings have to
        // agree.
        for (const unsigned steps : {0u, 2u, 7u, 100u, 65636u}) {
            SCOPED_TRACE(testing::Message() << controls.size() << " control points, " << steps << " steps");
            const PWBezierDef curve = curveThrough(controls, steps);
            std::list<PWPosition> samples;
            curve.appendFlattened(samples, steps);
            PWPolyLineDef line;
            for (const PWPosition& sample : samples)
                line.appendPoint(sample);
            // The line's length and bounds are cached and change only on update, so this must come
            // before any comparison.
            line.update();

            std::list<PWPosition> points;
            curve.appendPoints(points);
            EXPECT_EQ(bitsOf(points), bitsOf(samples));
            EXPECT_EQ(bitsOf(curve.bounds()), bitsOf(line.bounds()));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(curve.length()), std::bit_cast<std::uint64_t>(line.length()));
            // Fractions below 0 and above 1 ask for places before the start and past the end,
            // where the curve must extrapolate or stop just as the line does.
            for (const double fraction : {-0.5, 0.0, 1e-9, 0.123, 0.5, 0.999999, 1.0, 2.0}) {
                const double along = fraction * line.length();
                EXPECT_EQ(bitsOf(curve.locationAtDistance(along)), bitsOf(line.locationAtDistance(along)))
                    << "at " << along;
            }
        }
    }
}

TEST(BezierFlattening, IsEmptyUntilTheFirstUpdateAndFollowsOnlyUpdates)
{
    // The control points exist but update has not run, so every reading must match that of a
    // poly-line without points.
    const PWBezierDef fresh(4, 100);
    const PWPolyLineDef empty;
    EXPECT_EQ(bitsOf(fresh.bounds()), bitsOf(empty.bounds()));
    EXPECT_EQ(fresh.length(), 0.0);
    EXPECT_EQ(bitsOf(fresh.locationAtDistance(1.0)), bitsOf(empty.locationAtDistance(1.0)));
    std::list<PWPosition> none;
    fresh.appendPoints(none);
    EXPECT_TRUE(none.empty());

    PWBezierDef curve = curveThrough({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 50);
    std::list<PWPosition> updated;
    curve.appendPoints(updated);
    const PWLocation middle = curve.locationAtDistance(2.0);
    // An edit leaves the flattening of the last update in place until the next one.
    curve.pointAt(3) = PWPosition(40, 0);
    std::list<PWPosition> stale;
    curve.appendPoints(stale);
    EXPECT_EQ(bitsOf(stale), bitsOf(updated));
    EXPECT_EQ(bitsOf(curve.locationAtDistance(2.0)), bitsOf(middle));
    // The control points now reach x = 40, but the bounds still span the old samples from x = 0 to
    // x = 4.
    EXPECT_EQ(curve.bounds().extents.width, 4.0);
    // Copied between the edit and the update, so it takes over the old flattening. The 50 points
    // ending at (4, 0) show that copying does not flatten anew, and that updating the original
    // leaves the copy alone.
    const PWBezierDef copy = curve;
    curve.update();
    std::list<PWPosition> copied;
    copy.appendPoints(copied);
    ASSERT_EQ(copied.size(), 50u);
    EXPECT_EQ(copied.back(), PWPosition(4, 0));
    EXPECT_EQ(copy.bounds().extents.width, 4.0);
    EXPECT_GT(curve.bounds().extents.width, 39.0);
}

TEST(BezierFlattening, ACurveOfAHundredStepsHoldsAtMostTwoKilobytes)
{
    // Output outlines hold tens of thousands of these curves: a knot decoration of a
    // 40,000-corner outline once took 3.4 GB at 12.7 KB a curve.
    liveBytes = 0;
    counting = true;
    auto curve = std::make_unique<PWBezierDef>(4, 100);
    curve->pointAt(1) = PWPosition(0, 1);
    curve->pointAt(2) = PWPosition(1, 1);
    curve->pointAt(3) = PWPosition(1, 0);
    curve->update();
    std::unique_ptr<PWCurve_IF> copy = curve->clone();
    // Counting stops before the curves are released, so their frees are not subtracted and the sum
    // stays at what both held.
    counting = false;
    const std::ptrdiff_t bytesForBoth = liveBytes;
    curve.reset();
    copy.reset();
    // The limit covers the curve and its clone, 2 * 2048 = 4096 bytes. The lower limit is needed
    // because a count stuck at 0 would pass the upper one.
    EXPECT_LE(bytesForBoth, 2 * 2048);
    EXPECT_GE(bytesForBoth, static_cast<std::ptrdiff_t>(2 * sizeof(PWBezierDef))) << "the count misses the curves";
}

} // namespace
} // namespace Q7_NS

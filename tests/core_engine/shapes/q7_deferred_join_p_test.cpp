#include "core_engine/shapes/q7_deferred_join_p.h"

#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/shapes/q7_shape_builders.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <vector>

namespace Q7_NS {
namespace {

using shapes_detail::PWDeferredJoinContour;

std::vector<std::uint64_t> bitsOf(const PWContour_IF& contour)
{
    std::vector<std::uint64_t> bits;
    for (const PWCurve_IFWrapper& curve : contour.curves()) {
        bits.push_back(static_cast<std::uint64_t>(curve.typeCode()));
        for (size_t i = 0; i < curve.pointCount(); ++i) {
            bits.push_back(std::bit_cast<std::uint64_t>(curve.pointAt(i).x));
            bits.push_back(std::bit_cast<std::uint64_t>(curve.pointAt(i).y));
        }
    }
    return bits;
}

/// Line segments whose ends miss the next start by amounts that do not add up exactly, a
/// Bezier curve among them, and a tail of exactly joined segments on x = -0 (a join by +0
/// turns a negative zero positive).
PWContourDef ragged()
{
    PWContourDef contour;
    PWPosition at(1.0, -0.0);
    for (int i = 0; i < 12; ++i) {
        const PWPosition end = at + PWPosition(1.0 / (i + 3), 0.7 + 1e-13 * i);
        if (i == 6)
            contour.appendCurve(cubicBezier(at, at + PWPosition(0.3, 1), end + PWPosition(0.1, -1), end), false);
        else
            contour.appendCurve(PWLineSegDef(at, end), false);
        at = end + PWPosition(i % 2 ? 1e-9 / 3 : 0.0, 0.0);
    }
    contour.appendCurve(PWLineSegDef(contour.curves().back().lastPoint(), PWPosition(-0.0, 0.0)), false);
    for (int i = 0; i < 4; ++i)
        contour.appendCurve(PWLineSegDef(PWPosition(-0.0, i), PWPosition(-0.0, i + 1)), false);
    contour.setClosed(true);
    return contour;
}

/// Decorates the "corners" before the given curves of both contours alike, the way a
/// filleter does: rewrite the two ends at the corner, then insert the pieces there.
/// Exact pieces run from the rewritten end to the rewritten start, so every join moves by
/// +0; the others do not meet either end.
void decorate(PWContourDef& reference, PWContourDef& target, PWDeferredJoinContour* standIn,
              const std::vector<size_t>& corners, bool exactPieces = false)
{
    std::vector<PWCurveList::iterator> referencePlaces;
    std::vector<PWCurveList::iterator> places;
    for (size_t corner : corners) {
        referencePlaces.push_back(std::next(reference.curves().begin(), static_cast<long>(corner)));
        places.push_back(std::next(target.curves().begin(), static_cast<long>(corner)));
    }
    const PWLineSegDef piece(PWPosition(5, 5), PWPosition(5.1 + 1e-12, 4.9));
    const PWContourDef arc = buildCircularArcContour(1.3, 0.2, 0.37, PWPosition(2, -3));
    for (size_t k = 0; k < corners.size(); ++k) {
        if (standIn)
            standIn->prepareCorner(places[k]);
        for (PWCurveList::iterator place : {referencePlaces[k], places[k]}) {
            std::prev(place)->lastPoint() = PWPosition(0.1 * static_cast<double>(k), 3.0);
            place->firstPoint() = PWPosition(0.2 * static_cast<double>(k), 3.5);
        }
        PWContour_IF& insertInto = standIn ? static_cast<PWContour_IF&>(*standIn) : target;
        if (exactPieces) {
            const PWLineSegDef cut(std::prev(places[k])->lastPoint(), places[k]->firstPoint());
            reference.insertCurve(referencePlaces[k], cut);
            insertInto.insertCurve(places[k], cut);
            continue;
        }
        reference.insertCurve(referencePlaces[k], piece);
        insertInto.insertCurve(places[k], piece);
        for (const PWCurve_IFWrapper& curve : arc.curves()) {
            reference.insertCurve(referencePlaces[k], curve);
            insertInto.insertCurve(places[k], curve);
        }
    }
}

TEST(DeferredJoinContour, InsertingAtPreparedCornersGivesTheContoursOwnResultBitForBit)
{
    const std::vector<std::vector<size_t>> cornerLists = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 5, 10}, {12}, {2}};
    for (const bool exactPieces : {false, true}) {
        for (const std::vector<size_t>& corners : cornerLists) {
            SCOPED_TRACE(testing::Message() << corners.size() << " corners, exact " << exactPieces);
            PWContourDef reference = ragged();
            PWContourDef target = ragged();
            PWDeferredJoinContour standIn(target);
            decorate(reference, target, &standIn, corners, exactPieces);
            standIn.finish();
            EXPECT_EQ(bitsOf(target), bitsOf(reference));
        }
    }
}

TEST(DeferredJoinContour, ReadsThroughTheStandInAndUnpreparedInsertionsSeeTheWholeJoin)
{
    PWContourDef reference = ragged();
    PWContourDef target = ragged();
    PWDeferredJoinContour standIn(target);
    decorate(reference, target, &standIn, {1, 3});
    // Anything read through the stand-in is already joined to the end.
    EXPECT_EQ(bitsOf(standIn), bitsOf(reference));

    decorate(reference, target, &standIn, {4});
    const PWLineSegDef extra(PWPosition(9, 9), PWPosition(9.5, 9.25));
    const PWCurveList::iterator referenceLast = std::prev(reference.curves().end());
    const PWCurveList::iterator last = std::prev(target.curves().end());
    reference.insertCurve(referenceLast, extra);
    standIn.insertCurve(last, extra);
    standIn.finish();
    EXPECT_EQ(bitsOf(target), bitsOf(reference));
}

} // namespace
} // namespace Q7_NS

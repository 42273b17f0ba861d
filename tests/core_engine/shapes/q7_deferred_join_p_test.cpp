#include "core_engine/shapes/q7_deferred_join_p.h"

#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/shapes/q7_shape_builders.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

namespace Q7_NS {
namespace {

using shapes_detail::PWDeferredJoinContour;

/// Deferring the joins may change only the rounding they carry along.
constexpr double kJoinRounding = 1e-9;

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

TEST(DeferredJoinContour, InsertingAtPreparedCornersGivesTheContoursOwnResult)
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
            EXPECT_TRUE(test::sameCurvesWithin(target, reference, kJoinRounding));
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
    EXPECT_TRUE(test::sameCurvesWithin(standIn, reference, kJoinRounding));

    decorate(reference, target, &standIn, {4});
    const PWLineSegDef extra(PWPosition(9, 9), PWPosition(9.5, 9.25));
    const PWCurveList::iterator referenceLast = std::prev(reference.curves().end());
    const PWCurveList::iterator last = std::prev(target.curves().end());
    reference.insertCurve(referenceLast, extra);
    standIn.insertCurve(last, extra);
    standIn.finish();
    EXPECT_TRUE(test::sameCurvesWithin(target, reference, kJoinRounding));
}

/// A cubic curve that counts how often its points are walked for writing, as every
/// translation of a curve other than a line segment does.
class CountingBezier : public PWBezierDef {
public:
    explicit CountingBezier(const PWBezierDef& curve, int& walks) : PWBezierDef(curve), m_walks(walks) {}
    std::unique_ptr<PWCurve_IF> clone() const override { return std::make_unique<CountingBezier>(*this); }
    std::unique_ptr<IterRW_IF<PWPosition>> pointsRW() override
    {
        ++m_walks;
        return PWBezierDef::pointsRW();
    }

private:
    int& m_walks;
};

TEST(DeferredJoinContour, EachCurveBeyondTheCornersMovesOnceHoweverManyCornersMovedIt)
{
    // Corners at every other curve, pieces that miss both ends: each join moves all the
    // curves after it. Moving each curve once per earlier corner made the cost quadratic.
    constexpr int kCurves = 200;
    int walks = 0;
    PWContourDef reference;
    PWContourDef target;
    for (int i = 0; i < kCurves; ++i) {
        const PWPosition at(i, (i % 3) * 0.25);
        const PWBezierDef curve = cubicBezier(at, at + PWPosition(0.2, 1), at + PWPosition(0.8, -1),
                                              at + PWPosition(1, 0.1));
        reference.appendCurve(curve, /*join=*/true);
        target.appendCurve(CountingBezier(curve, walks), /*join=*/true);
    }
    std::vector<size_t> corners;
    for (size_t corner = 1; corner < kCurves; corner += 2)
        corners.push_back(corner);
    walks = 0;
    {
        PWDeferredJoinContour standIn(target);
        decorate(reference, target, &standIn, corners);
        standIn.finish();
    }
    // One walk per curve for the deferred joins, and one per piece for each outgoing curve,
    // joined at once.
    EXPECT_LE(walks, 3 * kCurves);
    EXPECT_TRUE(test::sameCurvesWithin(target, reference, kJoinRounding));
}

} // namespace
} // namespace Q7_NS

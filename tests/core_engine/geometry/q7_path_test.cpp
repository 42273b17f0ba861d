/*
 * Checks paths made of contours and curves: cached length and bounds, the walk from a distance to
 * a position, hit tests on regions, shared rectangles, contour transforms and thinning to a point
 * limit. Contours are added with appendContour, whose second argument says whether the caches are
 * refreshed at once. After appending with false, or after moving points directly, update() has to
 * run before length or bounds are read. The helpers zigZag, contourOf and thinnedPoints feed the
 * thinning tests, where the result is flattened to plain points and held against the original.
 */
#include "core_engine/geometry/q7_path.h"

#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_polyline.h"
#include "support/geometry.h"
#include "support/persisted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using namespace Q7_NS;
using namespace Q7_NS::test;

TEST(PWPathDef, RectanglePathHasClosedContourOfPerimeterLength)
{
    const PWPathDef path(box(0, 0, 10, 5));
    ASSERT_EQ(path.contours().size(), 1u);
    const PWContour_IF& contour = path.contours().front();
    EXPECT_TRUE(contour.isClosed());
    EXPECT_FALSE(contour.isHole());
    // Being closed and having coincident end points are separate flags: this contour has the first
    // without the second.
    EXPECT_FALSE(contour.endPointsCoincident());
    EXPECT_DOUBLE_EQ(path.length(), 30.0);
    EXPECT_TRUE(path.hasLength());
    EXPECT_TRUE(path.bounds().valid);
    EXPECT_DOUBLE_EQ(path.bounds().extents.width, 10.0);
    EXPECT_DOUBLE_EQ(path.bounds().extents.height, 5.0);
    EXPECT_TRUE(near(path.locationAtDistance(30).position, {0, 0}));
    // A distance past the end is clamped to the end. Wrapping round would give 45 - 30 = 15, which
    // is the opposite corner (10, 5).
    EXPECT_TRUE(near(path.locationAtDistance(45).position, {0, 0}));
    // The outline starts upwards: 5 units take it to (0, 5), and the remaining 2 run to the right.
    EXPECT_TRUE(near(path.locationAtDistance(7).position, {2, 5}));
    // The sides end at 5, 15, 20 and 30, so 27 lies on the last one, which runs back to the left
    // and therefore has angle pi.
    EXPECT_NEAR(path.locationAtDistance(27).orientation.angle, std::numbers::pi, 1e-12);
}

TEST(PWPathDef, DegeneratePathsAnswerWithoutLength)
{
    const PWPathDef empty;
    EXPECT_FALSE(empty.bounds().valid);
    EXPECT_EQ(empty.length(), 0.0);
    EXPECT_FALSE(empty.hasLength());
    // With no contour there is none that is open, so an empty path counts as closed.
    EXPECT_TRUE(empty.allClosed());
    EXPECT_TRUE(near(empty.locationAtDistance(3).position, {0, 0}));

    PWPathDef point;
    point.appendContour(polyLine({{4, 2}}), /*update=*/true);
    EXPECT_FALSE(point.hasLength());
    // A single point has no direction and no length to walk, so any distance gives the point
    // itself with angle 0.
    const PWLocation at = point.locationAtDistance(7);
    EXPECT_TRUE(near(at.position, {4, 2}));
    EXPECT_EQ(at.orientation.angle, 0.0);
}

TEST(PWPathDef, LocationWalksAcrossContours)
{
    PWPathDef path;
    path.appendContour(PWLineSegDef(PWPosition(0, 0), PWPosition(10, 0)), false);
    path.appendContour(PWLineSegDef(PWPosition(0, 5), PWPosition(0, 25)), false);
    EXPECT_EQ(path.length(), 0.0) << "appending without update leaves the caches";
    path.update();
    EXPECT_DOUBLE_EQ(path.length(), 30.0);
    // The first contour uses up 10 of the 15, and the other 5 are walked from the start of the
    // second at (0, 5). The gap between the contours adds no length.
    EXPECT_TRUE(near(path.locationAtDistance(15).position, {0, 10}));
    // A distance exactly on the joint belongs to the end of the first contour, not to the start
    // (0, 5) of the second.
    EXPECT_TRUE(near(path.locationAtDistance(10).position, {10, 0}));
    EXPECT_TRUE(near(path.endPosition(), {0, 25}));
}

TEST(PWPathDef, PersistsContoursAndCopiesIndependently)
{
    const PWPathDef path(box(0, 0, 1, 1));
    const std::string xml = persisted(path);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(xml.rfind("<Path>\n<Contour is_closed=\"true\" >\n<PolyLine>\n", 0), 0u);
    EXPECT_NE(xml.find("</PolyLine>\n</Contour>\n</Path>\n"), std::string::npos);

    PWPathDef copy(static_cast<const PWPath_IF&>(path));
    // Moving one corner to (-5, -5) while others stay at x = 1 makes the copy 6 wide once update()
    // has run.
    copy.contours().front().curves().front().firstPoint() = PWPosition(-5, -5);
    copy.update();
    EXPECT_DOUBLE_EQ(path.bounds().extents.width, 1.0);
    EXPECT_GT(copy.bounds().extents.width, 5.0);
}

TEST(PWRegion, EvenOddHitTest)
{
    PWPathDef squares(box(0, 0, 10, 10));
    squares.appendContour(PWContourDef(box(3, 3, 4, 4)), true);
    PWRegionDef region(squares);
    region.update();
    struct Case { const char* name; PWPosition p; bool inside; };
    // A point is inside when the number of outlines around it is odd: (5, 5) lies within both
    // squares, (1, 5) within the outer one alone. On the row y = 3 a ray to the right runs through
    // corners of the inner square, and these must add an even count or (1, 3) would turn out to be
    // outside.
    const Case kCases[] = {
        {"in the hole", {5, 5}, false},
        {"between the squares", {1, 5}, true},
        {"outside", {15, 5}, false},
        {"on a vertex row", {1, 3}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isPositionInRegion(region, c.p), c.inside);
    }
}

TEST(PWRegion, UpdateClosesOpenContours)
{
    PWPathDef path;
    path.appendContour(polyLine({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), true);
    EXPECT_FALSE(path.allClosed());
    PWRegionDef region(path);
    region.update();
    EXPECT_TRUE(region.path().allClosed());
    // The three sides given add up to 30; closing the contour adds the fourth, from (10, 0) back
    // to (0, 0).
    EXPECT_DOUBLE_EQ(region.path().length(), 40.0);
    EXPECT_TRUE(isPositionInRegion(region, {5, 5}));
}

// Pages of one size share their rectangle; any other bounds must get a rectangle of their own,
// and one released by everyone is made afresh.
TEST(SharedRectanglePath, SharedWhileHeldForTheSameBoundsOnly)
{
    const PWSharedPath page = sharedRectanglePath(PWBounds(210, 297));
    EXPECT_EQ(sharedRectanglePath(PWBounds(210, 297)), page);
    // Swapped sides and a different origin both count as other bounds, even while the page
    // rectangle is still held.
    for (const PWBounds& other : {PWBounds(297, 210), PWBounds(PWPosition(5, 0), PWPosition(215, 297))}) {
        const PWSharedPath path = sharedRectanglePath(other);
        EXPECT_NE(path, page);
        EXPECT_EQ(path->bounds(), other);
        EXPECT_TRUE(path->allClosed());
    }
    // The returned shared pointer is a temporary that dies at the end of this statement, so the
    // weak pointer expires only if the cache itself keeps no owning reference.
    std::weak_ptr<const PWPathDef> released = sharedRectanglePath(PWBounds(30, 40));
    EXPECT_TRUE(released.expired());
    EXPECT_EQ(sharedRectanglePath(PWBounds(30, 40))->bounds(), PWBounds(30, 40));
}

TEST(CountRayCrossings, ClosedOutlineCountsEachEdgeOnce)
{
    const PWPolyLineDef explicitlyClosed(box(0, 0, 10, 10));
    const PWPolyLineDef implicitlyClosed = polyLine({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    EXPECT_EQ(countRayCrossings(explicitlyClosed, {5, 5}), 1u);
    EXPECT_EQ(countRayCrossings(implicitlyClosed, {5, 5}), 1u);
    // From the left of the square the ray meets both upright sides, at x = 0 and x = 10; from (5,
    // 5) it meets just the right one.
    EXPECT_EQ(countRayCrossings(explicitlyClosed, {-5, 5}), 2u);
    EXPECT_EQ(countRayCrossings(PWPolyLineDef(), {0, 0}), 0u);
}

TEST(ContourTransforms, MoveEveryJointOnce)
{
    PWContourDef contour = segmentContour({{1, 0}, {2, 0}}, false);
    // Rotation comes before the move: (1, 0) turns to (0, 1) and then shifts to (100, 1). In the
    // other order the point would end near (0, 101).
    transformContourByLocation(PWLocation(PWPosition(100, 0), PWOrientation(std::numbers::pi / 2)), contour);
    EXPECT_TRUE(near(contour.startPosition(), {100, 1}));

    PWContourDef square = segmentContour({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, true);
    square.setEndPointsCoincident(true);
    transformContourByLocation(PWLocation(PWPosition(3, 4), PWOrientation(5e-7)), square);
    square.update();
    // The tolerance is 0. The start lies at the origin, where turning changes nothing, so it must
    // land exactly on (3, 4); a joint moved twice would be at (6, 8).
    EXPECT_TRUE(near(square.startPosition(), {3, 4}, 0));
    EXPECT_TRUE(near(square.curves().back().lastPoint(), {3, 4}, 0));
    // Two sides of 1 and a diagonal: a rigid move keeps their lengths, whereas a joint moved once
    // too often or left behind would stretch a side.
    EXPECT_DOUBLE_EQ(square.length(), 2 + std::sqrt(2.0));

    translateContour(PWPosition(-3, -4), square);
    square.update();
    EXPECT_TRUE(near(square.bounds().origin, {0, 0}));
}

namespace {

/// An open zig-zag poly-line of count points, x running 0, 1, 2 ...
PWPolyLineDef zigZag(std::size_t count)
{
    PWPolyLineDef line;
    for (std::size_t i = 0; i < count; ++i)
        line.appendPoint(PWPosition(double(i), double(i % 2)));
    // The points were appended one by one, so the caches are refreshed once here, before the line
    // is copied into a contour.
    line.update();
    return line;
}

// Wraps one curve in a contour. The closed flag is set before the single update(), so the caches
// are filled with the flag already in place.
PWContourDef contourOf(const PWCurve_IF& curve, bool closed)
{
    PWContourDef contour;
    contour.appendCurve(curve, false);
    contour.setClosed(closed);
    contour.update();
    return contour;
}

/// The points of a thinned path: all on poly-lines, in order, each one of the originals.
std::vector<PWPosition> thinnedPoints(const PWPath_IF& path)
{
    std::vector<PWPosition> points;
    for (const PWContour_IFWrapper& contour : path.contours()) {
        // EXPECT is needed here, since the ASSERT macros return without a value and do not compile
        // in a function that returns one.
        EXPECT_EQ(contour.curves().size(), 1u);
        for (const PWCurve_IFWrapper& curve : contour.curves()) {
            EXPECT_EQ(curve.typeCode(), PWCurveType::PolyLine);
            for (std::size_t i = 0; i < curve.pointCount(); ++i)
                points.push_back(curve.pointAt(i));
        }
    }
    return points;
}

} // namespace

TEST(ThinPath, PathsWithinTheLimitStayAsTheyAre)
{
    PWPathDef path;
    path.appendContour(contourOf(zigZag(100), false), false);
    PWBezierDef curve(4, 100);
    curve.pointAt(3) = PWPosition(5, 5);
    path.appendContour(contourOf(curve, true), true);
    // The Bezier curve counts with its 4 control points: 100 + 4 = 104. A path exactly at the
    // limit is left alone, so the curve keeps its type.
    EXPECT_EQ(pathPointCount(path), 104u);
    EXPECT_FALSE(thinPath(path, 104));
    EXPECT_EQ(path.contours().back().curves().front().typeCode(), PWCurveType::Bezier);
}

TEST(ThinPath, LongPathsKeepTheirCourseWithinTheLimit)
{
    struct Case {
        const char* name;
        std::function<PWPathDef()> make;
        std::size_t limit;
        std::size_t contoursLeft;
    };
    // For 25000 points and a limit of 10000, keeping one in two would leave 12500, too many, while
    // one in three leaves about 8334, between the two bounds checked below.
    const Case cases[] = {
        {"one long poly-line", [] { return PWPathDef(contourOf(zigZag(25000), false)); }, 10000, 1},
        {"Bezier curves in a row",
         [] {
             PWContourDef contour;
             for (int i = 0; i < 5000; ++i) {
                 PWBezierDef curve(4, 100);
                 curve.pointAt(0) = PWPosition(i, 0);
                 // The inner control points have fractional x and lie far from y = 0 and 1, so the
                 // checks on kept points fail if one of them is taken for a point of the curve.
                 curve.pointAt(1) = PWPosition(i + 0.3, 7);
                 curve.pointAt(2) = PWPosition(i + 0.6, -7);
                 curve.pointAt(3) = PWPosition(i + 1, 0);
                 contour.appendCurve(curve, false);
             }
             contour.setClosed(true);
             return PWPathDef(contour);
         },
         1000, 1},
        // Thirty thousand open two-point contours: at two points each only 5000 fit.
        {"many short contours",
         [] {
             PWPathDef path;
             for (int i = 0; i < 30000; ++i)
                 path.appendContour(contourOf(zigZag(2), false), false);
             path.update();
             return path;
         },
         10000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PWPathDef original = c.make();
        PWPathDef path = original;
        // True tells that the path was changed; the comparisons below make sense only then, so a
        // failure ends the test.
        ASSERT_TRUE(thinPath(path, c.limit));
        const std::vector<PWPosition> points = thinnedPoints(path);
        EXPECT_LE(points.size(), c.limit);
        EXPECT_GT(points.size(), c.limit / 2) << "no more is dropped than the limit asks";
        EXPECT_EQ(pathPointCount(path), points.size());
        EXPECT_EQ(path.contours().size(), c.contoursLeft);
        // Each contour's ends stay, and every point kept lies where the original passes.
        const PWContour_IF& first = path.contours().front();
        EXPECT_TRUE(near(first.startPosition(), original.contours().front().startPosition()));
        EXPECT_EQ(first.isClosed(), original.contours().front().isClosed());
        for (const PWPosition& p : points) {
            EXPECT_EQ(p.x, std::round(p.x));
            EXPECT_TRUE(p.y == 0 || p.y == 1) << p.y;
        }
        // Within one contour x must not decrease. With several contours x starts again at 0 in
        // each, so the order is not required there.
        EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                                   [](const PWPosition& a, const PWPosition& b) { return a.x < b.x; }) ||
                    c.contoursLeft > 1);
        // The caches are usable straight after thinning, without an update() by the caller.
        EXPECT_TRUE(path.bounds().valid);
    }
}

TEST(ThinPath, ContoursThinnedBelowWhatTheyNeedToDrawAreDropped)
{
    PWPathDef path;
    path.appendContour(contourOf(zigZag(9000), false), false);
    // Closed triangles: one point in five of theirs leaves too few.
    for (int i = 0; i < 3; ++i)
        path.appendContour(contourOf(zigZag(4), true), false);
    path.update();
    // There are 9000 + 3 * 4 = 9012 points, so even one in four would leave more than 2000.
    ASSERT_TRUE(thinPath(path, 2000));
    EXPECT_EQ(path.contours().size(), 1u);
    // The zig-zag is the one open contour, so this shows that it survived and the closed ones
    // went.
    EXPECT_FALSE(path.contours().front().isClosed());
    EXPECT_LE(pathPointCount(path), 2000u);
}

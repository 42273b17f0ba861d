/*
 * Checks that buildOutlinePath turns a single curve into a path with one contour holding a copy of
 * that curve, using a line segment and a four-point Bezier as sources.
 */
#include "core_engine/layout/q7_outline_path.h"

#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_line_segment.h"

#include <gtest/gtest.h>

using namespace Q7_NS;

namespace {

TEST(BuildOutlinePath, StraightLineGivesOneOpenContourWithLineBoundsThatIsNotEmpty)
{
    const PWLineSegDef line(PWPosition(10, 0), PWPosition(10, 50));

    const PWPathDef path = buildOutlinePath(line);

    ASSERT_EQ(path.contours().size(), 1u);
    const PWContour_IFWrapper& contour = path.contours().front();
    EXPECT_FALSE(contour.isClosed());
    EXPECT_EQ(contour.curves().size(), 1u);
    // A vertical line encloses no area and has width 0, so emptiness must not be judged by the
    // size of the bounds; they stay valid with kind Line.
    EXPECT_FALSE(path.isEmpty());
    const PWBounds bounds = path.bounds();
    EXPECT_TRUE(bounds.valid);
    EXPECT_EQ(bounds.kind, PWBounds::Line);
    EXPECT_EQ(bounds.origin, PWPosition(10, 0));
    EXPECT_DOUBLE_EQ(bounds.extents.width, 0.0);
    EXPECT_DOUBLE_EQ(bounds.extents.height, 50.0);
    EXPECT_DOUBLE_EQ(path.length(), 50.0);
}

TEST(BuildOutlinePath, BezierKeepsItsControlPointsAndTheSourceStaysItsOwn)
{
    PWBezierDef bezier(4, 10);
    const PWPosition points[] = {{0, 0}, {10, 20}, {30, 20}, {40, 0}};
    for (size_t i = 0; i < 4; ++i)
        bezier.pointAt(i) = points[i];
    bezier.update();

    const PWPathDef path = buildOutlinePath(bezier);
    // Moves the source's first point after the build. Had the path shared the curve's points, the
    // comparison for point 0 below would find (-100, -100) instead of (0, 0).
    bezier.pointAt(0) = PWPosition(-100, -100);

    const PWCurve_IFWrapper& curve = path.contours().front().curves().front();
    EXPECT_EQ(curve.typeCode(), bezier.typeCode());
    ASSERT_EQ(curve.pointCount(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(curve.pointAt(i), points[i]) << "point " << i;
}

} // namespace

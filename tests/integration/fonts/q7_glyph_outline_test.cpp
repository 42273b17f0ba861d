/*
 * Feeds hand-made FreeType outlines to decomposeOutline() and checks the lines and cubic curves
 * that come out. A fixture holds points, tags and contour ends in vectors and lends them to an
 * FT_Outline. The fixture must therefore outlive the outline, and its vectors must stay unchanged
 * while the outline is used.
 */
#include "integration/fonts/q7_glyph_outline.h"

#include <gtest/gtest.h>

using namespace Q7_NS;

namespace {

// Builds an outline of one contour from points with FreeType's on-curve flags.
struct OutlineFixture {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    // Index of the last point of each contour, counted over the whole outline: {2, 3, 7} means
    // points 0 to 2, point 3 alone, and points 4 to 7.
    std::vector<short> ends;

    FT_Outline outline()
    {
        FT_Outline o{};
        o.n_points = static_cast<short>(points.size());
        o.n_contours = static_cast<short>(ends.size());
        o.points = points.data();
        o.tags = tags.data();
        o.contours = ends.data();
        return o;
    }
};

void expectNear(const PWPosition& a, double x, double y)
{
    EXPECT_NEAR(a.x, x, 1e-9) << "x of (" << a.x << ", " << a.y << ")";
    EXPECT_NEAR(a.y, y, 1e-9) << "y of (" << a.x << ", " << a.y << ")";
}

} // namespace

TEST(GlyphOutline, QuadraticIsRaisedToTheSameCurveAsACubic)
{
    OutlineFixture f;
    f.points = {{0, 0}, {300, 600}, {600, 0}};
    f.tags = {FT_CURVE_TAG_ON, FT_CURVE_TAG_CONIC, FT_CURVE_TAG_ON};
    f.ends = {2};
    FT_Outline o = f.outline();
    const GlyphOutline outline = decomposeOutline(o);
    ASSERT_EQ(outline.size(), 1u);
    ASSERT_EQ(outline[0].segments.size(), 2u);
    const OutlineSegment& curve = outline[0].segments[0];
    ASSERT_EQ(curve.kind, OutlineSegment::Cubic);
    expectNear(curve.points[0], 0, 0);
    // Each inner control point lies two thirds of the way from an end to the quadratic's control
    // point: 2/3 of (300, 600) is (200, 400), and from (600, 0) it is (400, 400).
    expectNear(curve.points[1], 200, 400);
    expectNear(curve.points[2], 400, 400);
    expectNear(curve.points[3], 600, 0);
    // The closing line returns to the start.
    const OutlineSegment& line = outline[0].segments[1];
    ASSERT_EQ(line.kind, OutlineSegment::Line);
    expectNear(line.points[0], 600, 0);
    expectNear(line.points[1], 0, 0);
}

TEST(GlyphOutline, EachContourIsClosedSeparatelyAndLonePointsAreDropped)
{
    OutlineFixture f;
    // A triangle, a lone point, then a contour of one cubic and its closing line.
    f.points = {{0, 0}, {100, 0}, {100, 100}, {50, 50}, {10, 10}, {20, 10}, {20, 20}, {10, 20}};
    f.tags = {FT_CURVE_TAG_ON, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON,
              FT_CURVE_TAG_ON, FT_CURVE_TAG_CUBIC, FT_CURVE_TAG_CUBIC, FT_CURVE_TAG_ON};
    f.ends = {2, 3, 7};
    FT_Outline o = f.outline();
    const GlyphOutline outline = decomposeOutline(o);
    // The contour at (50, 50) has nothing to draw and leaves no empty entry behind.
    ASSERT_EQ(outline.size(), 2u);
    // Two lines join the three points and a third closes the triangle.
    ASSERT_EQ(outline[0].segments.size(), 3u);
    expectNear(outline[0].segments.back().points[1], 0, 0);
    ASSERT_EQ(outline[1].segments.size(), 2u);
    EXPECT_EQ(outline[1].segments[0].kind, OutlineSegment::Cubic);
    expectNear(outline[1].segments[0].points[1], 20, 10);
    expectNear(outline[1].segments[0].points[3], 10, 20);
    expectNear(outline[1].segments[1].points[1], 10, 10);
}

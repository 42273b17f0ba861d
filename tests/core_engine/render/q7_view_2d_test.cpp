/*
 * Checks how a 2D view maps world geometry, sizes, clipping and shadows onto its canvas. A point
 * goes through the object's transform, then through the inverse of the view's location, and is
 * then multiplied by the scale. Line widths, dashes, text and shadows are sizes and use the
 * horizontal scale alone. The scales are derived when drawing begins, so each view must begin
 * before it is tested. A recording canvas logs what it receives, in canvas units.
 */
#include "core_engine/render/q7_view_2d.h"

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "support/recording_canvas.h"
#include "support/fake_colours.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Q7_NS;
using pw_test::RecordingCanvas;

namespace {

void expectNear(const PWPosition& actual, const PWPosition& expected)
{
    // Rotations go through sine and cosine and leave tiny remainders, so positions are compared
    // within 1e-9.
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << "x of (" << actual.x << ", " << actual.y << ")";
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << "y of (" << actual.x << ", " << actual.y << ")";
}

class View2DTest : public ::testing::Test {
protected:
    void SetUp() override { Q7_NS::test::FakeColourManager::install(); }

    /// A view over a fresh recording canvas of the given size, with drawing begun.
    View2D& makeView(PWExtents canvasExtents, ViewScale factor = ViewScale())
    {
        auto owned = std::make_unique<RecordingCanvas>(canvasExtents);
        canvas = owned.get();
        view = std::make_unique<View2D>(std::move(owned), factor);
        // An ASSERT returns without a value, which a function returning a reference does not
        // allow, so a failed start is reported here without stopping the test.
        EXPECT_TRUE(view->beginDrawing());
        return *view;
    }

    RecordingCanvas* canvas = nullptr;
    std::unique_ptr<View2D> view;
};

} // namespace

TEST_F(View2DTest, ExtentsFactorSetsScalesAndSizesFollowTheHorizontalScale)
{
    View2D& v = makeView(PWExtents(200, 100), ViewScale{0.5, 0.5});
    // The factor is world units per canvas unit: 200 x 0.5 = 100 and 100 x 0.5 = 50. The scale
    // towards the canvas is its inverse, 1 / 0.5 = 2.
    EXPECT_EQ(v.getExtents(), PWExtents(100, 50));
    EXPECT_EQ(v.getInverseScale().x, 0.5);
    EXPECT_EQ(v.getInverseScale().y, 0.5);
    expectNear(v.worldToCanvas(PWPosition(1, 1)), PWPosition(2, 2)); // S = (2, 2)

    StrokeAttributes stroke;
    stroke.width = 1.0;
    stroke.dash.entries = {{3, 1}};
    v.setStrokeAttributes(stroke);
    EXPECT_EQ(canvas->getStrokeAttributes().width, 2.0);
    EXPECT_EQ(canvas->getStrokeAttributes().dash.entries[0].on, 6.0);
    stroke.hairline = true;
    stroke.width = 0.3;
    v.setStrokeAttributes(stroke);
    // A hairline's width passes through unchanged, where an ordinary width of 0.3 would have
    // become 0.6.
    EXPECT_EQ(canvas->getStrokeAttributes().width, 0.3);
    // The view keeps the unscaled state, so a new zoom scales it afresh.
    v.setExtentsFactor(ViewScale{1, 1});
    v.activate();
    // The dash of 3 given to the view is scaled by the new 1. Had the view kept the scaled 6, the
    // old zoom would carry over into the new one.
    EXPECT_EQ(canvas->getStrokeAttributes().dash.entries[0].on, 3.0);
}

TEST_F(View2DTest, UnevenFactorStretchesGeometryButNotSizes)
{
    View2D& v = makeView(PWExtents(200, 100), ViewScale{1, 0.5});
    // The scales are 1 / 1 = 1 across and 1 / 0.5 = 2 up, so only y is stretched.
    expectNear(v.worldToCanvas(PWPosition(3, 3)), PWPosition(3, 6));
    GlyphRenderAttributes text;
    text.size = PWExtents(4, 4);
    v.setTextAttributes(text);
    // Sizes take the horizontal scale of 1 in both directions. Using the vertical one would have
    // doubled the text height, and the same goes for the shadow below.
    EXPECT_EQ(canvas->getTextAttributes().size, PWExtents(4, 4));
    ShadowAttributes shadow;
    shadow.blur = 5;
    shadow.offset = PWPosition(1, -1);
    v.setShadow(shadow);
    EXPECT_EQ(canvas->getShadow().blur, 5);
    EXPECT_EQ(canvas->getShadow().offset, PWPosition(1, -1));
}

TEST_F(View2DTest, EmptyCanvasKeepsUnitScales)
{
    View2D& v = makeView(PWExtents(0, 0), ViewScale{0.5, 0.5});
    // A canvas without area gives no usable extents to derive a scale from, so the requested 0.5
    // is ignored and points pass through unchanged.
    EXPECT_EQ(v.getInverseScale().x, 1.0);
    expectNear(v.worldToCanvas(PWPosition(2, 3)), PWPosition(2, 3));
}

TEST_F(View2DTest, FailedPrepareDerivesNothing)
{
    auto owned = std::make_unique<RecordingCanvas>(PWExtents(50, 50));
    owned->setPrepareResult(false);
    View2D v(std::move(owned));
    EXPECT_FALSE(v.beginDrawing());
    EXPECT_FALSE(v.isPrepared());
    EXPECT_FALSE(v.canDraw());
    // The extents stay at their default although the canvas has a size of 50 x 50, because a
    // failed start stops before they are derived.
    EXPECT_EQ(v.getExtents(), PWExtents());
}

TEST_F(View2DTest, PointsGoThroughTransformThenInverseLocation)
{
    View2D& v = makeView(PWExtents(100, 100));
    v.setLocation(PWLocation(PWPosition(10, 20), PWOrientation(0)));
    v.setTransform(PWLocation(PWPosition(30, 40), PWOrientation(std::numbers::pi / 2)));
    PWLineSegDef segment(PWPosition(0, 0), PWPosition(1, 0));
    v.portray(segment, 0);
    ASSERT_EQ(canvas->log().size(), 1u);
    // (1, 0) turned a quarter to (0, 1), placed at (30, 41), seen from (10, 20): (20, 21).
    EXPECT_EQ(canvas->log()[0], "segment 20 20 20 21");
    PWPolyLineDef polyLine;
    polyLine.appendPoint(PWPosition(0, 0));
    polyLine.appendPoint(PWPosition(2, 0));
    polyLine.update();
    v.portray(polyLine, 0);
    // The second point (2, 0) turns to (0, 2), lands at (30, 42) and is seen from (10, 20) as (20,
    // 22).
    EXPECT_EQ(canvas->log()[1], "polyline 20 20 20 22");

    v.setLocation(PWLocation(PWPosition(0, 0), PWOrientation(5e-7)));
    // The transform set earlier is still in place, but this mapping leaves it out. Applied as a
    // rotation, 5e-7 would move x by about 3 x 5e-7 = 1.5e-6, well beyond the limit of 1e-9.
    expectNear(v.worldToCanvas(PWPosition(7, 3)), PWPosition(7, 3));
    EXPECT_EQ(v.worldToCanvas(PWPosition(7, 3)), PWPosition(7, 3)); // a sub-tolerance angle is no rotation
}

TEST_F(View2DTest, ContourPointsSharedByCurvesAreMappedOnce)
{
    View2D& v = makeView(PWExtents(100, 100), ViewScale{0.5, 0.5});
    v.setTransform(PWLocation(PWPosition(1, 1), PWOrientation(0)));
    PWContourDef square{PWBounds(PWPosition(0, 0), PWPosition(2, 3))};
    v.portray(square, 0);
    ASSERT_EQ(canvas->log().size(), 1u);
    // The corner (0, 0) maps to (0 + 1) x 2 = 2, and the size 2 x 3 doubles to 4 x 6. Neighbouring
    // curves share their end points, and mapping one twice would send that corner on to (2 + 1) x
    // 2 = 6.
    EXPECT_EQ(canvas->log()[0], "contour 2 2 4 6");

    PWRegionDef region{PWPathDef(PWBounds(PWPosition(0, 0), PWPosition(2, 3)))};
    region.update();
    v.portray(region, false);
    EXPECT_EQ(canvas->log()[1], "region 2 2 4 6");
    // The frame passed along with the region is mapped too and matches the mapped outline.
    EXPECT_EQ(canvas->lastRegionFrame().origin, PWPosition(2, 2));
    EXPECT_EQ(canvas->lastRegionFrame().extents, PWExtents(4, 6));
}

TEST_F(View2DTest, ClipBoundsGrowByAMillimetreAndDoNotNest)
{
    View2D& v = makeView(PWExtents(100, 100));
    EXPECT_FALSE(v.getClipBounds().valid);
    ASSERT_TRUE(v.setClipBounds(PWBounds(PWPosition(10, 10), PWPosition(30, 30))));
    const PWBounds clip = v.getClipBounds();
    // The reported clip is one millimetre larger on each side: 10 - 1 = 9 and 20 + 2 = 22. Objects
    // that just touch the edge are therefore not culled.
    EXPECT_EQ(clip.origin, PWPosition(9, 9));
    EXPECT_EQ(clip.extents, PWExtents(22, 22));
    // The canvas clips to the rectangle asked for, without the margin, with antialiasing off
    // only for the call.
    EXPECT_EQ(canvas->lastClipBounds().origin, PWPosition(10, 10));
    EXPECT_EQ(canvas->lastClipBounds().extents, PWExtents(20, 20));
    EXPECT_TRUE(canvas->getAntialias());
    EXPECT_EQ(canvas->clipDepth(), 1);

    // While one clip is set, a second is refused and nothing is pushed on the canvas. A caller
    // must pair clearClipBounds only with a call that returned true.
    EXPECT_FALSE(v.setClipBounds(PWBounds(PWPosition(0, 0), PWPosition(50, 50))));
    EXPECT_EQ(canvas->clipDepth(), 1);
    // Culling uses the clip: bounds beyond it are not visible.
    EXPECT_FALSE(v.isVisible(PWBounds(PWPosition(40, 40), PWPosition(45, 45)), PWLocation()));
    // The grown clip ends at 9 + 22 = 31, so bounds starting at 31 touch its edge and count as
    // visible.
    EXPECT_TRUE(v.isVisible(PWBounds(PWPosition(31, 31), PWPosition(45, 45)), PWLocation()));

    v.clearClipBounds();
    EXPECT_EQ(canvas->clipDepth(), 0);
    EXPECT_FALSE(v.getClipBounds().valid);
    // Without a clip, visibility is judged against the whole 100 x 100 view again.
    EXPECT_TRUE(v.isVisible(PWBounds(PWPosition(40, 40), PWPosition(45, 45)), PWLocation()));

    // A rectangle entirely outside the view is refused as well, so there is nothing to clear
    // afterwards. The count below stays at 1, from the first clip of this test.
    EXPECT_FALSE(v.setClipBounds(PWBounds(PWPosition(200, 200), PWPosition(210, 210))));
    EXPECT_FALSE(v.getClipBounds().valid);
    EXPECT_EQ(canvas->count("setClippingRegion"), 1);
}

TEST_F(View2DTest, ScrolledClipBoundsAreGivenAndReturnedInWorldMillimetres)
{
    View2D& v = makeView(PWExtents(100, 100));
    v.setLocation(PWLocation(PWPosition(50, 0), PWOrientation(0)));
    ASSERT_TRUE(v.setClipBounds(PWBounds(PWPosition(60, 10), PWPosition(80, 30))));
    // World x = 60 seen from a location of 50 is 10 on the canvas.
    EXPECT_EQ(canvas->lastClipBounds().origin, PWPosition(10, 10));
    // The result is turned back into world millimetres and includes the margin: 60 - 1 = 59 and 10
    // - 1 = 9. The caller can compare it with world bounds without knowing the scroll position.
    EXPECT_EQ(v.getClipBounds().origin, PWPosition(59, 9));
}

TEST_F(View2DTest, VisibilityCountsTouchingEdgesAndIgnoresTheValidFlag)
{
    View2D& v = makeView(PWExtents(100, 100));
    PWBounds touching(PWPosition(100, 0), PWPosition(110, 10));
    // The bounds begin exactly at the right edge of the view, and a shared edge is enough to be
    // visible.
    EXPECT_TRUE(v.isVisible(touching, PWLocation()));
    touching.valid = false;
    EXPECT_TRUE(v.isVisible(touching, PWLocation()));
    // The placement is applied before the test: the box starts at x = 101, past the edge at 100,
    // although its own coordinates lie inside the view.
    EXPECT_FALSE(v.isVisible(PWBounds(PWPosition(0, 0), PWPosition(5, 5)), PWLocation(PWPosition(101, 0), PWOrientation(0))));
}

TEST_F(View2DTest, EqualShadowsShareOneGroup)
{
    View2D& v = makeView(PWExtents(100, 100));
    ShadowAttributes s;
    s.colour = ColourManagerBody::instance().makeRGBColour(0.2, 0.2, 0.2);
    v.beginShadow(s);
    v.beginShadow(s);
    v.endShadow();
    v.endShadow();
    // The second begin finds an equal shadow already open and joins it, and the two ends together
    // close that one group.
    EXPECT_EQ(canvas->count("beginShadowGroup"), 1);
    EXPECT_EQ(canvas->count("endShadowGroup"), 1);

    ShadowAttributes other = s;
    other.blur = 6;
    v.beginShadow(s);
    v.beginShadow(other);
    v.endShadow();
    // The two unequal shadows open one group each, 1 + 2 = 3 in total. A single endShadow leaves
    // all three closed, so different shadows do not nest and need no end each.
    EXPECT_EQ(canvas->count("beginShadowGroup"), 3);
    EXPECT_EQ(canvas->count("endShadowGroup"), 3);
    EXPECT_EQ(v.getShadow().blur, 6);
}

TEST_F(View2DTest, GlyphsAndImagesCullAndLandAtTheTransformOrigin)
{
    View2D& v = makeView(PWExtents(100, 100), ViewScale{0.5, 0.5});
    v.setTransform(PWLocation(PWPosition(10, 5), PWOrientation(0.25)));
    v.portray(GlyphRecord{42, PWBounds(PWPosition(0, 0), PWPosition(3, 3))}, true);
    EXPECT_EQ(canvas->count("portray glyph"), 1);
    // The position is the transform's origin times the scale, (10, 5) x 2 = (20, 10). The angle is
    // handed on unscaled.
    EXPECT_EQ(canvas->lastPlacement().position, PWPosition(20, 10));
    EXPECT_EQ(canvas->lastPlacement().orientation.angle, 0.25);

    v.setTransform(PWLocation(PWPosition(90, 90), PWOrientation(0)));
    v.portray(GlyphRecord{42, PWBounds(PWPosition(0, 0), PWPosition(3, 3))}, true);
    EXPECT_EQ(canvas->count("portray glyph"), 1) << "outside the 50 x 50 view";
    // The last argument turns culling on. With it off, the same glyph reaches the canvas although
    // it lies outside the view.
    v.portray(GlyphRecord{42, PWBounds(PWPosition(0, 0), PWPosition(3, 3))}, false);
    EXPECT_EQ(canvas->count("portray glyph"), 2);

    // The transform still stands at (90, 90), outside the view, and a run of glyphs given there is
    // not passed on.
    v.portray(std::vector<Glyph>{1, 2}, std::vector<PWPosition>{{1, 0}, {1, 0}}, PWLocation());
    EXPECT_EQ(canvas->count("portray glyphs"), 0);
}

TEST_F(View2DTest, RotatedViewPassesTheBoxOfTwoMappedLinkCorners)
{
    View2D& v = makeView(PWExtents(100, 100));
    v.setLocation(PWLocation(PWPosition(0, 0), PWOrientation(std::numbers::pi / 2)));
    v.portrayExternalLinkSourceRect("http://example.org", PWBounds(PWPosition(0, 0), PWPosition(4, 2)));
    // (4, 2) turned back a quarter is (2, -4): the box of (0, 0) and (2, -4).
    const PWBounds& link = canvas->lastLinkRect();
    // The second corner lies below the first, so the origin takes its y from there and the extents
    // stay positive: 2 wide and 0 - (-4) = 4 high.
    expectNear(link.origin, PWPosition(0, -4));
    EXPECT_NEAR(link.extents.width, 2, 1e-9);
    EXPECT_NEAR(link.extents.height, 4, 1e-9);
}

TEST_F(View2DTest, DeviceUnitsMapBackToTheWorld)
{
    // The canvas is built by hand because makeView has no parameter for the units per millimetre.
    auto owned = std::make_unique<RecordingCanvas>(PWExtents(100, 100), /*unitsPerMillimetre=*/4.0);
    canvas = owned.get();
    View2D v(std::move(owned), ViewScale{0.5, 0.5});
    ASSERT_TRUE(v.beginDrawing());
    v.setLocation(PWLocation(PWPosition(10, 0), PWOrientation(0)));
    // Device (8, 4) over 4 units per millimetre is (2, 1) on the canvas, times 0.5 is (1, 0.5),
    // and adding the location gives (11, 0.5).
    expectNear(v.deviceToWorld(PWPosition(8, 4)), PWPosition(11, 0.5));
    // An extent is a distance, so the location is not added.
    expectNear(v.deviceExtentToWorld(PWPosition(8, 4)), PWPosition(1, 0.5));
    // One device unit covers 0.5 / 4 = 0.125 world millimetres.
    EXPECT_DOUBLE_EQ(v.getDeviceScale(), 0.125);
    expectNear(v.worldToDevice(PWPosition(11, 0.5)), PWPosition(8, 4));
    // The view shows 100 x 0.5 = 50 mm each way, so its middle is at 25, moved by the location to
    // x = 35.
    expectNear(v.getCentre(), PWPosition(35, 25));
}

TEST_F(View2DTest, ClippingRegionIsMappedAndKeepsTheCanvasAntialiasing)
{
    View2D& v = makeView(PWExtents(100, 100), ViewScale{0.5, 0.5});
    v.setTransform(PWLocation(PWPosition(5, 5), PWOrientation(0)));
    PWRegionDef region{PWPathDef(PWBounds(PWPosition(0, 0), PWPosition(10, 5)))};
    region.update();
    v.setClippingRegion(region, /*antialias=*/false);
    // The region from (5, 5) to (15, 10) is doubled, giving the origin (10, 10) and the extents 20
    // x 10.
    EXPECT_EQ(canvas->lastClipBounds().origin, PWPosition(10, 10));
    EXPECT_EQ(canvas->lastClipBounds().extents, PWExtents(20, 10));
    EXPECT_TRUE(canvas->getAntialias());
    // Antialiasing is switched off for the clip and then put back, which makes two calls and
    // leaves later drawing as it was.
    EXPECT_EQ(canvas->count("setAntialias"), 2);
    EXPECT_FALSE(v.getClipBounds().valid) << "a clipping region is not the clip bounds";
    // The region was pushed on the canvas's clip stack, so it needs its own restore; clearing the
    // clip bounds is a separate matter.
    v.restoreClippingRegion();
    EXPECT_EQ(canvas->clipDepth(), 0);
}

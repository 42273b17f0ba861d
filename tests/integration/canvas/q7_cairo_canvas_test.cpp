/*
 * Draws through PWCairoCanvas onto in-memory cairo bitmaps and checks the pixels that come out,
 * along with stored state, logged messages and cairo's own status. A canvas test sets colours and
 * attributes first, then calls portray, since a drawing uses the state in force at that moment,
 * and then probes the bitmap. Two coordinate systems are in play: image.at takes engine
 * millimetres with y pointing up, while pixelAt takes raw bitmap columns and rows with row 0 at
 * the top. One pixel is one point unless a backing scale is set, so a millimetre is 72 / 25.4,
 * about 2.835 pixels. The harder cases draw the same scene in two ways and demand equal pixels,
 * which covers region blurring, clipped dashes and difference blending.
 */
#include "integration/canvas/q7_cairo_canvas.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "integration/canvas/q7_cairo_blur.h"
#include "integration/colour/q7_platform_colour.h"
#include "integration/render_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

using namespace Q7_NS;
using namespace pw_test;

namespace {

// Alpha appears in the failure text but is not compared, so a test that cares about coverage must
// check it separately. The colours are read with alpha divided out: green filled at half alpha
// still reads 0, 255, 0. The default tolerance of 2 leaves room for 8-bit rounding.
void expectColour(const Pixel& p, int red, int green, int blue, int tolerance = 2)
{
    EXPECT_NEAR(p.red, red, tolerance) << "(" << p.red << ", " << p.green << ", " << p.blue << ", " << p.alpha << ")";
    EXPECT_NEAR(p.green, green, tolerance) << "(" << p.red << ", " << p.green << ", " << p.blue << ", " << p.alpha << ")";
    EXPECT_NEAR(p.blue, blue, tolerance) << "(" << p.red << ", " << p.green << ", " << p.blue << ", " << p.alpha << ")";
}

// Two squares wound the same way, the inner inside the outer.
PWRegionDef nestedSquares()
{
    // The outer square spans 10 to 50 and the inner 20 to 40, so (15, 15) lies in one square and
    // (30, 30) in both. With equal winding the count at (30, 30) is 2, which the two fill rules
    // judge differently.
    PWPathDef path(box(10, 10, 50, 50));
    path.appendContour(PWContourDef(box(20, 20, 40, 40)), /*update=*/true);
    PWRegionDef region(path);
    region.update();
    return region;
}

} // namespace

TEST(CairoCanvas, FillsAndStrokesLandWhereTheEngineYUpFrameSaysWithTheirColours)
{
    ImageCanvas image(300, 300);
    // The box runs from y 60 to 80, which is 170 to 227 points up, so in a bitmap 300 high it
    // covers about rows 73 to 130. Hence row 100 must be filled and row 200, at about y 35, must
    // be empty.
    image.fillRectangle(box(10, 60, 30, 80), rgb(1, 0, 0));
    expectColour(image.at(20, 70), 255, 0, 0);
    EXPECT_EQ(image.at(20, 50).alpha, 0);
    // y up: the square sits near the top of the bitmap, not the bottom.
    EXPECT_EQ(pixelAt(image.surface(), 56, 100).alpha, 255);
    EXPECT_EQ(pixelAt(image.surface(), 56, 200).alpha, 0);

    StrokeAttributes stroke;
    // Stroke widths are in millimetres. A line along y = 10 that is 2 wide inks y 9 to 11, so the
    // probe at y = 12 has to stay clear.
    stroke.width = 2.0;
    image.canvas().setStrokeColour(rgb(0, 0, 1));
    image.canvas().setStrokeAttributes(stroke);
    image.canvas().portray(PWLineSegDef(PWPosition(50, 10), PWPosition(90, 10)));
    expectColour(image.at(70, 10), 0, 0, 255);
    EXPECT_EQ(image.at(70, 12).alpha, 0);
}

TEST(CairoCanvas, PolylinesCloseOnlyWhenAskedAndBeziersAreStrokedOpen)
{
    // The open path is an L from (10, 10) by (40, 10) to (40, 40). Closing it adds the run back to
    // (10, 10), which passes through (25, 25); the open path leaves that point blank.
    PWPolyLineDef corner;
    for (const PWPosition& p : {PWPosition(10, 10), PWPosition(40, 10), PWPosition(40, 40)})
        corner.appendPoint(p);
    corner.update();
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        ImageCanvas image(200, 200);
        StrokeAttributes stroke;
        stroke.width = 1;
        image.canvas().setStrokeColour(rgb(0, 0, 0));
        image.canvas().setStrokeAttributes(stroke);
        image.canvas().portray(corner, closed);
        EXPECT_EQ(image.at(25, 10).alpha, 255);
        EXPECT_EQ(image.at(25, 25).alpha, closed ? 255 : 0); // on the closing diagonal
    }
}

TEST(CairoCanvas, FillRuleOneWindsAndEveryOtherValueIsEvenOdd)
{
    struct Case {
        const char* name;
        int rule;
        bool holeFilled;
    };
    // The point (30, 30) has winding number 2. The winding rule fills it because 2 is not zero,
    // and even-odd leaves it empty because 2 is even. The value 7 stands for a rule that is
    // neither constant and has to behave as even-odd.
    const Case kCases[] = {{"winding", kWindingRule, true}, {"even-odd", kEvenOddRule, false}, {"other", 7, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ImageCanvas image(200, 200);
        FillAttributes fill;
        fill.fillRule = c.rule;
        image.canvas().setFillColour(rgb(0, 0.5, 0));
        image.canvas().setFillAttributes(fill);
        const PWRegionDef region = nestedSquares();
        image.canvas().portray(region, frameOf(region.bounds()));
        EXPECT_EQ(image.at(15, 15).alpha, 255);
        EXPECT_EQ(image.at(30, 30).alpha, c.holeFilled ? 255 : 0);
    }
}

TEST(CairoCanvas, ClipKeepsDrawingInsideAndStateSetUnderItSurvivesTheRestore)
{
    ImageCanvas image(200, 200);
    image.canvas().setClippingRegion(rectangleRegion(box(10, 10, 20, 20)));
    image.fillRectangle(box(0, 0, 60, 60), rgb(0, 0, 1));
    // The colour changes while the clip is in force, and nothing sets it again before the later
    // square is drawn. If lifting the clip also rolled back the drawing state, that square would
    // not come out red.
    image.canvas().setFillColour(rgb(1, 0, 0));
    image.canvas().restoreClippingRegion();
    expectColour(image.at(15, 15), 0, 0, 255);
    EXPECT_EQ(image.at(30, 30).alpha, 0);

    const PWRegionDef later = rectangleRegion(box(40, 40, 50, 50));
    image.canvas().portray(later, frameOf(later.bounds()));
    expectColour(image.at(45, 45), 255, 0, 0);

    // A restore without a clip is refused instead of breaking the context for good.
    ScopedLogCapture log;
    image.canvas().restoreClippingRegion();
    image.fillRectangle(box(55, 55, 60, 60), rgb(0, 1, 0));
    expectColour(image.at(57, 57), 0, 255, 0);
    // A cairo context keeps its first error and silently ignores later drawing, so both the green
    // square and this status are needed to show that the extra restore did no harm.
    EXPECT_EQ(cairo_status(image.cairo()), CAIRO_STATUS_SUCCESS);
}

// Cairo reports bad input by putting the context in a lasting error state, after which drawing
// calls do nothing. The test therefore feeds in one bad value after another and looks at the end
// for an ordinary square that still gets drawn.
TEST(CairoCanvas, InputThatWouldPutCairoInItsErrorStateNeverBlanksTheRestOfThePage)
{
    ImageCanvas image(200, 200);
    Canvas_IF& canvas = image.canvas();
    const double nan = std::nan("");
    canvas.setFont(&dejaVuSans());

    GlyphRenderAttributes zeroWidth;
    // A size of zero in either direction gives a font matrix that cannot be inverted, which cairo
    // treats as an error. Width and height are tried separately, because a check on one would let
    // the other through.
    zeroWidth.size = PWExtents(0, 12);
    canvas.setTextAttributes(zeroWidth);
    canvas.portray(Glyph(36), PWLocation(PWPosition(10, 10), PWOrientation(0)));
    GlyphRenderAttributes flat;
    flat.size = PWExtents(12, 0);
    canvas.setTextAttributes(flat);
    canvas.portray(Glyph(36), PWLocation(PWPosition(10, 10), PWOrientation(0)));
    canvas.setTextAttributes(GlyphRenderAttributes());
    canvas.portray(Glyph(36), PWLocation(PWPosition(nan, 10), PWOrientation(nan)));

    StrokeAttributes stroke;
    stroke.width = nan;
    stroke.miterLimit = INFINITY;
    // Cairo rejects a dash array whose lengths are all zero, and also one with any negative
    // length. This entry is the first kind and {2, -1} below is the second.
    stroke.dash.entries = {{0.0, 0.0}};
    canvas.setStrokeAttributes(stroke);
    canvas.portray(PWLineSegDef(PWPosition(0, 0), PWPosition(nan, 5)));
    stroke.width = 1;
    stroke.dash.entries = {{2.0, -1.0}};
    canvas.setStrokeAttributes(stroke);
    canvas.portray(PWLineSegDef(PWPosition(0, 0), PWPosition(20, 5)));

    ShadowAttributes shadow = canvas.getShadow();
    shadow.blur = nan;
    shadow.offset = PWPosition(INFINITY, 0);
    canvas.setShadow(shadow);
    // The group has to close properly despite the NaN blur and the infinite offset. If it stayed
    // open, the red square drawn later would land in the group and not on the page.
    canvas.beginShadowGroup();
    image.fillRectangle(box(0, 0, 1, 1), rgb(0, 0, 0));
    canvas.endShadowGroup();
    canvas.endShadowGroup(); // unbalanced

    image.fillRectangle(box(30, 30, 50, 50), rgb(1, 0, 0));
    expectColour(image.at(40, 40), 255, 0, 0);
    EXPECT_EQ(cairo_status(image.cairo()), CAIRO_STATUS_SUCCESS);
}

TEST(CairoCanvas, AContextFoundBrokenIsReportedAndNotDrawnIntoAgain)
{
    ImageCanvas image(100, 100);
    cairo_restore(image.cairo()); // unbalanced: the borrowed context is broken for good
    // The capture starts after the context is broken, so the message has to come from the drawing
    // call that follows and not from the restore itself.
    ScopedLogCapture log;
    image.fillRectangle(box(10, 10, 20, 20), rgb(1, 0, 0));
    EXPECT_TRUE(log.contains("left the drawing context in error"));
}

TEST(CairoCanvas, InactiveCanvasLogsAndSkipsOrCarriesOnAsEachOperationDoes)
{
    ImageCanvas image(200, 200);
    image.canvas().deactivate();
    StrokeAttributes stroke;
    stroke.width = 2;
    image.canvas().setStrokeColour(rgb(0, 0, 1));
    // Capturing begins here, so a message from the colour call above would go unseen. That colour
    // still has to take effect, because the segment is expected in blue.
    ScopedLogCapture log;
    image.canvas().setStrokeAttributes(stroke);
    image.canvas().portray(PWLineSegDef(PWPosition(10, 10), PWPosition(50, 10)));
    PWPolyLineDef polyline;
    polyline.appendPoint(PWPosition(10, 30));
    polyline.appendPoint(PWPosition(50, 30));
    polyline.update();
    image.canvas().portray(polyline, /*closed=*/false);
    image.canvas().setClippingRegion(rectangleRegion(box(0, 0, 60, 60)));
    image.canvas().restoreClippingRegion();

    // Each expected text stops at "line " so that the number after it may change when the canvas
    // source is edited. The prefix tells whether the canvas or its render context noticed the
    // inactive state.
    EXPECT_TRUE(log.contains("CairoRenderContext Unactivated Canvas in setStrokeAttributes, line "));
    EXPECT_TRUE(log.contains("PWCairoCanvas Unactivated Canvas in portray line seg, line "));
    EXPECT_TRUE(log.contains("PWCairoCanvas Unactivated Canvas in portray polyline, line "));
    EXPECT_TRUE(log.contains("CairoRenderContext Unactivated Canvas in setClippingRegion, line "));
    EXPECT_TRUE(log.contains("CairoRenderContext Unactivated Canvas in restoreClippingRegion, line "));
    expectColour(image.at(30, 10), 0, 0, 255); // the segment is drawn anyway
    EXPECT_EQ(image.at(30, 30).alpha, 0);      // the polyline is not
}

TEST(CairoCanvas, InactiveCanvasNamesTheGlyphOperationThatWasCalledAndDrawsNoGlyph)
{
    ImageCanvas image(100, 100);
    image.canvas().setFont(&dejaVuSans());
    GlyphRenderAttributes text;
    text.size = PWExtents(40, 40);
    image.canvas().setTextAttributes(text);
    image.canvas().setFillColour(rgb(0, 0, 0));
    image.canvas().deactivate();
    // Both portray overloads and the active run at the end use this same location, so an empty
    // bitmap in the first part and ink in the last differ only by the canvas being active.
    const PWLocation at(PWPosition(10, 10), PWOrientation(0));
    {
        ScopedLogCapture log;
        image.canvas().portray(Glyph(36), at);
        // Exactly one line is required, so a collection call that went on to the single-glyph call
        // and logged twice would fail. Stopping here also keeps lines()[0] from reading an empty
        // list.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("PWCairoCanvas Unactivated Canvas in portray glyph, line "), std::string::npos)
            << log.lines()[0];
    }
    {
        ScopedLogCapture log;
        image.canvas().portray(std::vector<Glyph>{Glyph(36)}, std::vector<PWPosition>{PWPosition()}, at);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("PWCairoCanvas Unactivated Canvas in portray glyph collection, line "),
                  std::string::npos)
            << log.lines()[0];
    }
    image.canvas().activate(); // draws any queued glyph, of which there must be none
    // Glyphs may wait in a queue until a flush. Without this call the scan could find a blank
    // bitmap merely because a wrongly queued glyph had not been drawn yet.
    image.canvas().renderContext().flushGlyphs();
    for (double x = 5; x < 60; x += 1)
        for (double y = 5; y < 60; y += 1)
            ASSERT_EQ(image.at(x, y).alpha, 0) << x << ", " << y;

    // This is the control for the blank scan above: the same glyph, font, size and place must
    // leave ink once the canvas is active. Without it the test would also pass for a glyph that
    // has no outline.
    ScopedLogCapture log;
    image.canvas().portray(Glyph(36), at);
    image.canvas().renderContext().flushGlyphs();
    EXPECT_TRUE(log.lines().empty());
    bool inked = false;
    for (double x = 5; x < 60 && !inked; x += 1)
        for (double y = 5; y < 60 && !inked; y += 1)
            inked = image.at(x, y).alpha > 0;
    EXPECT_TRUE(inked) << "an active canvas draws the glyph";
}

// The comparisons are exact on purpose. They fix the defaults that drawing code starts from and
// the single precision in which some values are held.
TEST(CairoCanvas, StateValuesKeepTheirStoredPrecisionAndDefaults)
{
    ImageCanvas image(10, 10);
    EXPECT_TRUE(image.canvas().isPrepared());
    image.canvas().setAlpha(0.1);
    // The double 0.1 comes back as the nearest float, 0.10000000149011612, so alpha passes through
    // single precision. A canvas that kept the double would fail here.
    EXPECT_EQ(image.canvas().getAlpha(), 0.10000000149011612);
    EXPECT_EQ(image.canvas().getStrokeAttributes().miterLimit, 10.0);
    EXPECT_EQ(image.canvas().getShadow().blur, 3.0);
    EXPECT_EQ(image.canvas().getTextAttributes().size, PWExtents(12, 12));
    EXPECT_EQ(image.canvas().getFillColour(), rgb(1, 1, 1));
    EXPECT_EQ(image.canvas().getStrokeColour(), rgb(0, 0, 0));
    // 72 / 25.4 is 2.83464566929 as a double, and its nearest float is 2.8346457481384277, so this
    // conversion is in single precision too.
    EXPECT_EQ(image.canvas().millimetresToDevice(PWPosition(1, 1)).x, 2.8346457481384277);

    CairoRenderContext none(nullptr, CairoMapping::Points);
    PWCairoCanvas canvas(none);
    // A canvas reports itself prepared from construction on, even over a null cairo context. It
    // takes a call to prepare to find the missing context and turn the answer to false, so the
    // order of these three checks matters.
    EXPECT_TRUE(canvas.isPrepared());
    EXPECT_FALSE(canvas.prepare());
    EXPECT_FALSE(canvas.isPrepared());
}

TEST(CairoCanvas, HairlinesAreHalfADeviceUnitAndZeroDashesDrawSolid)
{
    ImageCanvas image(200, 200);
    StrokeAttributes stroke;
    // The hairline flag overrides the width: 10 is stored next to it, yet the line width in cairo
    // must be 0.5.
    stroke.hairline = true;
    stroke.width = 10;
    image.canvas().setStrokeColour(rgb(0, 0, 0));
    image.canvas().setStrokeAttributes(stroke);
    EXPECT_EQ(cairo_get_line_width(image.cairo()), 0.5);

    stroke.hairline = false;
    stroke.width = 2;
    // A dash entry with an on length of 0 makes the whole pattern solid, although the second entry
    // is a valid 3 on, 3 off. The samples are 1.3 mm apart, less than either gap, so a gap of 3 or
    // 5 mm could not slip between them.
    stroke.dash.entries = {{0.0, 5.0}, {3.0, 3.0}};
    image.canvas().setStrokeAttributes(stroke);
    image.canvas().portray(PWLineSegDef(PWPosition(0, 20), PWPosition(60, 20)));
    for (double x = 2; x < 58; x += 1.3)
        EXPECT_EQ(image.at(x, 20).alpha, 255) << x;
}

TEST(CairoCanvas, HairlineWithoutAntialiasingNeverFallsBetweenPixels)
{
    // One pixel a point: lines a little off a pixel's centre once missed every pixel.
    for (double offset : {0.0, 0.04, 0.25, 0.5, 0.75, 0.96}) {
        SCOPED_TRACE(offset);
        ImageCanvas image(100, 100);
        StrokeAttributes stroke;
        stroke.hairline = true;
        image.canvas().setStrokeColour(rgb(0, 0, 0));
        image.canvas().setStrokeAttributes(stroke);
        image.canvas().setAntialias(false);
        // Converts pixel position 40 + offset back to millimetres, so that offset 0.25 puts the
        // line at exactly 40.25 pixels across.
        const double x = (40.0 + offset) * 25.4 / 72.0;
        image.canvas().portray(PWLineSegDef(PWPosition(x, 2), PWPosition(x, 30)));
        int inked = 0;
        // Row 80 is about 6.9 mm up, well within the line's run from 2 to 30. The five columns
        // around 40 must hold exactly one full pixel: zero means the line fell between pixels, and
        // two means it grew too wide.
        for (int column = 38; column <= 42; ++column)
            inked += pixelAt(image.surface(), column, 80).alpha == 255 ? 1 : 0;
        EXPECT_EQ(inked, 1);
        // The width is read again after drawing, so the line may not be made to hit a pixel by
        // leaving a different width behind in the context.
        EXPECT_EQ(cairo_get_line_width(image.cairo()), 0.5);
    }
}

TEST(CairoCanvas, DifferenceDrawModeDrawsWhiteThroughDifferenceBlending)
{
    ImageCanvas image(100, 100);
    image.fillRectangle(box(0, 0, 30, 30), rgb(1, 0, 0));
    // Mode 255 still paints the fill colour, here blue, while 256 switches to difference blending.
    // The pair marks the boundary between the two behaviours.
    image.canvas().setDrawMode(255);
    image.fillRectangle(box(0, 0, 5, 5), rgb(0, 0, 1));
    expectColour(image.at(2, 2), 0, 0, 255);
    image.canvas().setDrawMode(256);
    image.fillRectangle(box(10, 10, 20, 20), rgb(0, 0, 1));
    // White differenced with the red background gives |1-1|, |0-1|, |0-1|, which is cyan. Had the
    // blue fill colour been the source, the result would be magenta, 255, 0, 255.
    expectColour(image.at(15, 15), 0, 255, 255);
}

TEST(CairoCanvas, LinearGradientRunsAcrossTheFrameAtItsAngle)
{
    struct Case {
        const char* name;
        double angle;
        PWPosition startProbe, endProbe;
    };
    // The probes lie 0.5 mm inside the frame. Along x that is 0.5 / 20, or 2.5 percent of the way,
    // for a red near 249; along y it is 0.5 / 10, or 5 percent, for a red near 242. Both clear the
    // limits of 230 and 25, and swapped ends would fail them.
    const Case kCases[] = {
        {"angle 0: smaller x to larger x", 0.0, PWPosition(10.5, 15), PWPosition(29.5, 15)},
        {"angle pi/2: smaller y to larger y", M_PI / 2, PWPosition(20, 10.5), PWPosition(20, 19.5)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ImageCanvas image(200, 200);
        FillAttributes fill;
        fill.kind = kLinearGradientFill;
        fill.gradientAngle = c.angle;
        image.canvas().setFillColour(rgb(1, 0, 0));
        image.canvas().setSecondaryFillColour(rgb(0, 0, 1));
        image.canvas().setFillAttributes(fill);
        const PWBounds bounds = box(10, 10, 30, 20);
        image.canvas().portray(rectangleRegion(bounds), frameOf(bounds));
        const Pixel start = image.at(c.startProbe.x, c.startProbe.y);
        const Pixel end = image.at(c.endProbe.x, c.endProbe.y);
        const Pixel middle = image.at(20, 15);
        EXPECT_GT(start.red, 230);
        EXPECT_LT(start.blue, 25);
        EXPECT_GT(end.blue, 230);
        EXPECT_LT(end.red, 25);
        EXPECT_NEAR(middle.red, 128, 6);
        EXPECT_NEAR(middle.blue, 128, 6);
    }
}

TEST(CairoCanvas, RadialGradientReachesItsEndColourAtTheCorners)
{
    ImageCanvas image(200, 200);
    FillAttributes fill;
    fill.kind = kRadialGradientFill;
    image.canvas().setFillColour(rgb(1, 0, 0));
    image.canvas().setSecondaryFillColour(rgb(0, 0, 1));
    image.canvas().setFillAttributes(fill);
    const PWBounds bounds = box(10, 10, 40, 30);
    image.canvas().portray(rectangleRegion(bounds), frameOf(bounds));
    const Pixel centre = image.at(25, 20);
    // The frame is 30 by 20, so its corners are sqrt(15² + 10²), about 18.0 mm, from the centre.
    // This probe is about 17.75 away, some 98 percent of that, so it is almost pure blue. A
    // gradient with a clearly larger radius would still show red here.
    const Pixel corner = image.at(10.2, 10.2);
    EXPECT_GT(centre.red, 240);
    EXPECT_GT(corner.blue, 235);
    EXPECT_LT(corner.red, 20);
}

TEST(CairoCanvas, GradientAlphaIsAppliedOnceOnBitmapTargets)
{
    // Canvas alpha 0.5 with opaque stops: the region ends up half covered, not a quarter.
    ImageCanvas image(200, 200);
    // Both stops are the same blue, so the gradient itself adds no variation and the alpha read
    // back depends on the canvas alpha alone. Applied once it gives about 128; applied twice it
    // would give about 64.
    FillAttributes fill;
    fill.kind = kLinearGradientFill;
    image.canvas().setFillColour(rgb(0, 0, 1));
    image.canvas().setSecondaryFillColour(rgb(0, 0, 1));
    image.canvas().setFillAttributes(fill);
    image.canvas().setAlpha(0.5);
    // The edges fall between pixels on purpose: 30.7 mm is 87.02 pixels and 20.7 mm is 58.68. An
    // intermediate bitmap whose size was rounded down could leave a strip along the far edges
    // uncovered.
    const PWBounds bounds = box(10.3, 10.3, 30.7, 20.7);
    image.canvas().portray(rectangleRegion(bounds), frameOf(bounds));
    EXPECT_NEAR(image.at(20, 15).alpha, 128, 2);
    // The bitmap covers the region up to its far edges (its size rounded up).
    EXPECT_NEAR(image.at(30.4, 20.4).alpha, 128, 2);

    // A region far larger than any bitmap may be still gets its gradient, at a lower
    // resolution.
    ImageCanvas large(100, 100);
    large.canvas().setFillColour(rgb(0, 0, 1));
    large.canvas().setSecondaryFillColour(rgb(0, 0, 1));
    large.canvas().setFillAttributes(fill);
    large.canvas().setAlpha(0.5);
    // The side of 40000 mm is about 113,386 pixels, beyond the 32,767 that a cairo image surface
    // allows. The gradient bitmap therefore cannot be made at full size.
    const PWBounds huge = box(-20000, -20000, 20000, 20000);
    large.canvas().portray(rectangleRegion(huge), frameOf(huge));
    EXPECT_NEAR(large.at(10, 10).alpha, 128, 2);
}

TEST(CairoCanvas, OtherFillKindsAreFlatFillsWhateverTheirAlpha)
{
    for (double alpha : {1.0, 0.5}) {
        SCOPED_TRACE(alpha);
        ImageCanvas image(100, 100);
        FillAttributes fill;
        fill.kind = 2;
        // This alpha belongs to the fill attributes, not to the canvas as setAlpha does. At 0.5
        // the pixel's alpha must be near 127.5 while its colour, with alpha divided out, stays
        // pure green.
        fill.primaryAlpha = alpha;
        image.canvas().setFillColour(rgb(0, 1, 0));
        image.canvas().setFillAttributes(fill);
        const PWBounds bounds = box(10, 10, 20, 20);
        image.canvas().portray(rectangleRegion(bounds), frameOf(bounds));
        const Pixel p = image.at(15, 15);
        expectColour(p, 0, 255, 0);
        EXPECT_NEAR(p.alpha, 255 * alpha, 1);
    }
}

TEST(CairoCanvas, GradientOverAFrameWithoutWidthDrawsNothing)
{
    ImageCanvas image(100, 100);
    FillAttributes fill;
    fill.kind = kLinearGradientFill;
    image.canvas().setFillAttributes(fill);
    image.canvas().setFillColour(rgb(1, 0, 0));
    // The region is 20 mm square but the frame has no width, and the gradient is laid out over the
    // frame. With no distance to spread the colours over, nothing is painted, not even a flat fill
    // in the region.
    const PWBounds flat = box(10, 10, 10, 20);
    image.canvas().portray(rectangleRegion(box(5, 5, 25, 25)), frameOf(flat));
    EXPECT_EQ(image.at(15, 15).alpha, 0);
}

TEST(CairoCanvas, ShadowGroupCastsOneBlurredShadowAtItsOffset)
{
    ImageCanvas image(200, 200);
    ShadowAttributes shadow = image.canvas().getShadow();
    // Offsets are in millimetres with y up, so (5, -5) moves the shadow right and down. The square
    // at 10 to 30 by 30 to 50 casts onto 15 to 35 by 25 to 45.
    shadow.offset = PWPosition(5, -5);
    shadow.blur = 2;
    shadow.alpha = 1.0;
    image.canvas().setShadow(shadow);
    image.canvas().beginShadowGroup();
    image.fillRectangle(box(10, 30, 30, 50), rgb(1, 0, 0));
    image.canvas().endShadowGroup();

    expectColour(image.at(20, 40), 255, 0, 0);
    // The point (32, 28) is outside the red square and 3 mm inside the shadow's right and lower
    // edges, far enough in for the blur to leave it nearly solid.
    const Pixel cast = image.at(32, 28); // right of and below the square: shadow only
    EXPECT_GT(cast.alpha, 200);
    expectColour(cast, 0, 0, 0);
    EXPECT_EQ(image.at(8, 52).alpha, 0); // above-left: nothing
    // The blur softens the shadow's edge.
    const Pixel edge = image.at(35, 30);
    // The point (35, 30) sits right on the shadow's unblurred right edge, where blurring leaves
    // roughly half the alpha. A hard edge would read close to 0 or 255 and fail one of the two
    // limits.
    EXPECT_GT(edge.alpha, 20);
    EXPECT_LT(edge.alpha, 235);
}

TEST(CairoCanvas, StateSetInsideAShadowGroupStillHoldsAfterIt)
{
    // Closing the group brings back the drawing context's state from before it; what was set
    // inside is the canvas's state all the same, and setting it again changes nothing.
    ImageCanvas image(100, 100);
    image.fillRectangle(box(0, 0, 60, 60), rgb(1, 0, 0));
    image.canvas().beginShadowGroup();
    image.canvas().setDrawMode(256);
    StrokeAttributes wide;
    wide.width = 6.0;
    image.canvas().setStrokeAttributes(wide);
    image.canvas().endShadowGroup();
    // The canvas already holds these values, so a setter that skips unchanged ones would do
    // nothing here. The cyan square and the wide line below come out right only if the context was
    // brought back in step with the canvas after the group closed.
    image.canvas().setDrawMode(256);
    image.canvas().setStrokeAttributes(wide);
    image.fillRectangle(box(10, 10, 20, 20), rgb(0, 0, 1));
    expectColour(image.at(15, 15), 0, 255, 255);
    image.canvas().setDrawMode(0);
    image.canvas().setStrokeColour(rgb(0, 1, 0));
    image.canvas().portray(PWLineSegDef(PWPosition(22, 25), PWPosition(32, 25)));
    // The probe is 2.5 mm above the line's centre, inside the 3 mm half width of a 6 mm stroke. A
    // narrower width left over from before the group would miss it.
    expectColour(image.at(27, 27.5), 0, 255, 0);
}

TEST(CairoCanvas, ColoursOfOtherSpacesAreDrawnInTheirSpacesRGBEquivalent)
{
    ImageCanvas image(100, 100);
    ColourManagerBody& colours = ColourManagerBody::instance();
    struct Case {
        const char* name;
        const char* spaceId;
        std::vector<double> components;
    };
    const Case kCases[] = {
        {"device CMYK red", kDeviceCMYKColourSpaceId, {0, 1, 1, 0}},
        {"calibrated grey", kCalibratedWhiteColourSpaceId, {0.5}},
        {"device RGB", kDeviceRGBColourSpaceId, {0.2, 0.4, 0.6}},
    };
    double x = 5;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string space = colours.platform().registerStandardColourSpace(c.spaceId);
        std::unique_ptr<Colour_IF> colour = colours.platform().createColourInSpace(space, c.spaceId, c.components);
        ASSERT_TRUE(colour);
        double expected[3];
        // The expected value comes from the colour space's own conversion and not from fixed
        // numbers, so the test checks that the canvas uses that conversion, whatever its results
        // are. The cast throws if the platform hands back another colour type.
        const auto& value = dynamic_cast<const PlatformColour&>(*colour).value();
        value.space->toCalibratedRGB(value.components.data(), expected);
        // The index has to be fetched while colour still owns the object, since the next line
        // moves it into the ColourVal.
        const int64_t index = colours.getColourspaceIndex(*colour);
        image.fillRectangle(box(x, 5, x + 5, 10), ColourVal(std::move(colour), index));
        expectColour(image.at(x + 2.5, 7.5), int(std::lround(expected[0] * 255)), int(std::lround(expected[1] * 255)),
                     int(std::lround(expected[2] * 255)));
        // Patches are 5 mm wide and start 10 mm apart, so one case cannot paint over the probe
        // point of another.
        x += 10;
    }
}

TEST(CairoBlur, BlurringTheBoxAroundTheInkMatchesBlurringTheWholeRaster)
{
    // A shadow group blurs only the box around what it drew, grown by the blur's reach; the
    // pixels must be those of blurring the whole raster, also where the box meets its border.
    struct Case {
        const char* name;
        double sigma;
        int inkX, inkY;
    };
    // The last case puts the ink in column 0 and at row 95 of 100, where its height of 5.25 runs
    // past the bottom. Its blur box starts at a negative column and ends below the raster, so
    // blurAlphaRegion has to cope with a box that overhangs.
    const Case kCases[] = {
        {"smallest blur", 0.5, 40, 40}, {"wide blur", 7.3, 50, 30}, {"ink at the border", 3.0, 0, 95}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CairoSurfacePtr whole(cairo_image_surface_create(CAIRO_FORMAT_A8, 120, 100));
        CairoSurfacePtr part(cairo_image_surface_create(CAIRO_FORMAT_A8, 120, 100));
        for (cairo_surface_t* surface : {whole.get(), part.get()}) {
            CairoContextPtr cr(cairo_create(surface));
            cairo_rectangle(cr.get(), c.inkX, c.inkY, 12.5, 5.25);
            cairo_fill(cr.get());
        }
        blurAlphaSurface(whole.get(), c.sigma);
        // The ink of 12.5 by 5.25 touches 13 by 6 pixels. The box is grown by the blur's spread
        // plus one on each side and is one pixel larger again at the right and bottom. A box that
        // is too tight would cut off the faint outer pixels and break the byte comparison.
        const int reach = blurSpread(c.sigma) + 1;
        blurAlphaRegion(part.get(), c.sigma, c.inkX - reach, c.inkY - reach, 14 + 2 * reach, 7 + 2 * reach);
        cairo_surface_flush(whole.get());
        cairo_surface_flush(part.get());
        const int stride = cairo_image_surface_get_stride(whole.get());
        EXPECT_EQ(0, std::memcmp(cairo_image_surface_get_data(whole.get()), cairo_image_surface_get_data(part.get()),
                                 static_cast<size_t>(stride) * 100));
        // Two blank rasters would also compare equal, so this makes sure there is ink in the
        // middle of the blurred rectangle.
        EXPECT_GT(cairo_image_surface_get_data(whole.get())[(c.inkY + 2) * stride + c.inkX + 6], 0);
    }
}

TEST(CairoCanvas, ShadowGroupPixelsStayExactlyAsTheyWere)
{
    // The group and its shadow are only worked on near what the group drew; every pixel of
    // the page must come out as when the whole visible area was blurred and composited.
    ImageCanvas image(220, 200);
    ShadowAttributes shadow = image.canvas().getShadow();
    shadow.offset = PWPosition(4, -3);
    shadow.blur = 3;
    shadow.alpha = 0.6;
    image.canvas().setShadow(shadow);
    image.canvas().beginShadowGroup();
    image.fillRectangle(box(10.3, 30.6, 30.2, 50.1), rgb(1, 0, 0));
    image.fillRectangle(box(25, 45, 60.5, 58), rgb(0, 0, 1));
    image.canvas().endShadowGroup();
    image.fillRectangle(box(90, 10, 100, 20), rgb(0, 1, 0));

    // Across the blue box's right edge into its shadow, and down through the red box's
    // lower edge and its shadow: the values drawn before the group was worked on in part.
    std::vector<int> across, down;
    // A step of 0.5 is exact in binary, so the loop really reaches 70 and yields 25 samples; the
    // downward loop yields 17. The size checks below rely on that before the lists are compared by
    // index.
    for (double x = 58; x <= 70; x += 0.5)
        across.push_back(image.at(x, 48).alpha);
    for (double y = 32; y >= 24; y -= 0.5)
        down.push_back(image.at(20, y).alpha);
    // The plateau of 153 is 255 times the shadow alpha of 0.6. The 204 before it is the blue box's
    // edge pixel at 60.5 mm, about half covered: 0.5 + 0.5 x 0.6 = 0.8. The fall after it centres
    // on the shadow's edge at 60.5 + 4 = 64.5 mm.
    const std::vector<int> kAcross = {255, 255, 255, 255, 255, 204, 153, 153, 153, 153, 153, 143, 122,
                                       89,  23,  7,   0,   0,   0,   0,   0,   0,   0,   0,   0};
    const std::vector<int> kDown = {255, 255, 255, 180, 153, 153, 153, 142, 120, 49, 21, 6, 0, 0, 0, 0, 0};
    ASSERT_EQ(across.size(), kAcross.size());
    ASSERT_EQ(down.size(), kDown.size());
    for (size_t i = 0; i < across.size(); ++i)
        EXPECT_NEAR(across[i], kAcross[i], 1) << "across " << i;
    for (size_t i = 0; i < down.size(); ++i)
        EXPECT_NEAR(down[i], kDown[i], 1) << "down " << i;
    expectColour(image.at(20, 40), 255, 0, 0);
    EXPECT_GT(image.at(62, 43).alpha, 0); // the shadow reaches right of and below the blue box
}

TEST(CairoCanvas, DashedHairlinesDrawnInsideAClipSetThePixelsAWholeDrawingSetsThere)
{
    PWPolyLineDef frame;
    for (const PWPosition& p : {PWPosition(5, 5), PWPosition(100, 5), PWPosition(100, 100), PWPosition(5, 100)})
        frame.appendPoint(p);
    frame.update();
    PWPolyLineDef diagonal;
    for (const PWPosition& p : {PWPosition(5, 95), PWPosition(60, 20), PWPosition(100, 60)})
        diagonal.appendPoint(p);
    diagonal.update();
    // Steps far shorter than a dash, well away from the clip that its last run crosses: the
    // pattern is carried over them, and dashes begin on one and reach into the clip.
    PWPolyLineDef stairs;
    // The steps add up to 29 runs of 1.2 mm, or 34.8 mm, before the long last run. That is not a
    // whole number of periods: with dashes of 0.9 and 0.7 it leaves 1.2 mm over. A pattern
    // restarted after skipping the steps would therefore be out of phase in the clip.
    for (int step = 0; step < 15; ++step) {
        stairs.appendPoint(PWPosition(16 + 1.2 * step, 40 - 1.2 * step));
        stairs.appendPoint(PWPosition(16 + 1.2 * (step + 1), 40 - 1.2 * step));
    }
    stairs.appendPoint(PWPosition(48, 8));
    stairs.update();
    constexpr int kSize = 300;
    // Both images go through this one function with the same state, so the clip is the only
    // intended difference between them.
    const auto draw = [&](ImageCanvas& image, bool antialias, const std::vector<DashEntry>& pattern) {
        StrokeAttributes stroke;
        stroke.hairline = true;
        stroke.dash.phase = 0.4;
        stroke.dash.entries = pattern;
        image.canvas().setAntialias(antialias);
        image.canvas().setStrokeColour(rgb(0, 0, 0));
        image.canvas().setStrokeAttributes(stroke);
        image.canvas().portray(frame, /*closed=*/true);
        image.canvas().portray(diagonal, /*closed=*/false);
        image.canvas().portray(stairs, /*closed=*/false);
    };
    const double pixelsPerMm = 72.0 / 25.4;
    // Across the frame's left edge, over its upper-right corner, across the diagonal's bend,
    // across the stairs' last run; with short dashes and with dashes longer than the steps.
    const std::vector<std::vector<DashEntry>> patterns = {{DashEntry{0.9, 0.7}}, {DashEntry{12.0, 1.1}}};
    for (const PWBounds& clip : {box(2, 30, 12, 50), box(95, 95, 104, 104), box(50, 12, 70, 30), box(38, 12, 44, 18)}) {
        // Long dashes without antialiasing only: cairo's smoothing of a long slanted dash
        // under a clip may round a pixel's share of ink differently, whatever is dashed.
        for (const auto& [antialias, pattern] :
             {std::pair{true, patterns[0]}, std::pair{false, patterns[0]}, std::pair{false, patterns[1]}}) {
            SCOPED_TRACE(testing::Message() << "clip at " << clip.origin.x << ", " << clip.origin.y << " antialias "
                                            << antialias << " dash " << pattern.front().on);
            ImageCanvas whole(kSize, kSize);
            draw(whole, antialias, pattern);
            ImageCanvas clipped(kSize, kSize);
            // Clipped as a repaired pass clips: on whole pixels, without antialiasing.
            clipped.canvas().setAntialias(false);
            // The clip is set while antialiasing is off, and draw then switches antialiasing to
            // the case's value. The clip's edge and the lines inside it can thus be treated
            // differently.
            clipped.canvas().setClippingRegion(rectangleRegion(clip));
            draw(clipped, antialias, pattern);
            clipped.canvas().restoreClippingRegion();
            // The pixels wholly inside the clip, off its own edges.
            const int left = static_cast<int>(std::ceil(clip.origin.x * pixelsPerMm)) + 1;
            const int right = static_cast<int>(std::floor((clip.origin.x + clip.extents.width) * pixelsPerMm)) - 1;
            const int top = kSize - static_cast<int>(std::floor((clip.origin.y + clip.extents.height) * pixelsPerMm)) + 1;
            const int bottom = kSize - static_cast<int>(std::ceil(clip.origin.y * pixelsPerMm)) - 1;
            int inked = 0;
            int differing = 0;
            for (int row = top; row <= bottom; ++row) {
                for (int column = left; column <= right; ++column) {
                    const Pixel a = pixelAt(whole.surface(), column, row);
                    const Pixel b = pixelAt(clipped.surface(), column, row);
                    inked += a.alpha > 0 ? 1 : 0;
                    differing += a.alpha != b.alpha || a.red != b.red || a.green != b.green || a.blue != b.blue;
                }
            }
            // Without this, a clip that showed no line at all would pass the pixel comparison with
            // nothing compared.
            EXPECT_GT(inked, 4) << "the clip shows part of an outline";
            EXPECT_EQ(differing, 0);
        }
    }

    // Still dashed: along the frame's bottom edge ink and gaps alternate about every 0.8 mm.
    ImageCanvas whole(kSize, kSize);
    draw(whole, true, patterns[0]);
    int changes = 0;
    bool wasInked = false;
    for (double x = 10; x < 90; x += 0.1) {
        // A gap of 0.7 mm is about two pixels, so its pixels can still carry a little smoothed
        // ink. The limit of 40 counts them as gap all the same.
        const bool inked = whole.at(x, 5).alpha > 40;
        changes += inked != wasInked;
        wasInked = inked;
    }
    // Over 80 mm a period of 1.6 mm repeats 50 times, for about 100 changes. A solid line would
    // give one, so 80 leaves room for a few blurred gaps and still proves that the line is dashed.
    EXPECT_GT(changes, 80);
}

namespace {

/// A canvas on an image of size points a side at a backing scale, as a high-density
/// screen's buffer is.
struct ScaledCanvas {
    ScaledCanvas(int size, int scale)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size * scale, size * scale))
    {
        // From here on drawing is in points while the surface holds scale times as many pixels a
        // side. That is why the extents below are given as size and not as size times scale.
        cairo_surface_set_device_scale(surface.get(), scale, scale);
        cairo.reset(cairo_create(surface.get()));
        context = std::make_unique<CairoRenderContext>(cairo.get(), CairoMapping::Points);
        context->setDeviceExtents(PWExtents(size, size));
        canvas = std::make_unique<PWCairoCanvas>(*context);
        EXPECT_TRUE(canvas->prepare());
        canvas->activate();
    }
    // Members are destroyed in reverse order, so the canvas goes before the render context it was
    // built on, then the cairo context, then the surface. Reordering them could leave one using
    // another that is already gone.
    CairoSurfacePtr surface;
    CairoContextPtr cairo;
    std::unique_ptr<CairoRenderContext> context;
    std::unique_ptr<PWCairoCanvas> canvas;
};

} // namespace

// Differencing with white is its own inverse on an opaque pixel: a value d becomes 1 - d, and a
// second pass brings d back. Dashes that overlap in a pixel, at a corner or where the path meets
// itself, would therefore wipe each other out unless the pixel is blended once.
TEST(CairoCanvas, DashedOutlinesInDifferenceModeTurnEachPixelTheirDashesInkOnce)
{
    constexpr int kSize = 160;
    // A background of every kind of pixel difference blending treats apart: light, dark,
    // and translucent rows.
    const auto paintBackground = [&](ScaledCanvas& image) {
        cairo_surface_t* surface = image.surface.get();
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const int pixels = cairo_image_surface_get_width(surface);
        for (int row = 0; row < pixels; ++row) {
            for (int column = 0; column < pixels; ++column) {
                // Every ninth row, starting at row 4, is translucent with alpha from 60 to 209;
                // the others are opaque. The format stores colours already multiplied by alpha, so
                // no channel may exceed it, which the remainder by alpha + 1 ensures. Row 4,
                // column 0 gets alpha 60, red 44, green 48 and blue 29.
                const uint32_t alpha = row % 9 == 4 ? static_cast<uint32_t>(60 + column % 150) : 255u;
                const uint32_t red = static_cast<uint32_t>(column * 37 + row * 11) % (alpha + 1);
                const uint32_t green = static_cast<uint32_t>(column * 5 + row * 73) % (alpha + 1);
                const uint32_t blue = static_cast<uint32_t>(column * row + 29) % (alpha + 1);
                const uint32_t pixel = alpha << 24 | red << 16 | green << 8 | blue;
                // An ARGB32 pixel is a 32-bit value in the machine's own byte order, so copying
                // the whole integer puts each channel in place on any machine.
                std::memcpy(data + row * stride + column * 4, &pixel, 4);
            }
        }
        // Cairo has to be told about pixels written directly into its memory, just as the flush
        // above had to come before touching them.
        cairo_surface_mark_dirty(surface);
    };
    PWPolyLineDef frame;
    for (const PWPosition& p : {PWPosition(2.3, 2.1), PWPosition(50.7, 2.1), PWPosition(50.7, 51.4),
                                PWPosition(2.3, 51.4)})
        frame.appendPoint(p);
    frame.update();
    // Open and turning back on itself, with runs on one line broken by a step.
    PWPolyLineDef steps;
    for (const PWPosition& p : {PWPosition(10.2, 15.6), PWPosition(30.4, 15.6), PWPosition(30.4, 25.5),
                                PWPosition(40.1, 25.5), PWPosition(40.1, 15.6), PWPosition(48.3, 15.6)})
        steps.appendPoint(p);
    steps.update();
    struct Case {
        const char* name;
        const PWPolyLineDef* path;
        bool closed;
        DashEntry dash;
        std::optional<PWBounds> clip;
        int scale;
    };
    // The dashes of 0.2 and 0.25 mm are about 0.57 and 0.71 pixels, so one period is hardly wider
    // than a pixel. At a backing scale of 2 the same lengths cover twice as many pixels, which
    // catches code that takes a point for a pixel.
    const Case cases[] = {
        {"frame", &frame, true, DashEntry{0.9, 0.7}, std::nullopt, 1},
        {"frame, dashes under a pixel", &frame, true, DashEntry{0.2, 0.25}, std::nullopt, 1},
        {"frame, long dashes", &frame, true, DashEntry{3.1, 1.3}, std::nullopt, 1},
        {"frame in a clip over a corner", &frame, true, DashEntry{0.9, 0.7}, box(45, 40, 60, 60), 1},
        {"steps", &steps, false, DashEntry{0.6, 0.6}, std::nullopt, 1},
        {"frame at a backing scale of 2", &frame, true, DashEntry{0.9, 0.7}, std::nullopt, 2},
        {"frame in a clip at a backing scale of 2", &frame, true, DashEntry{0.5, 0.3}, box(1, 30, 20, 60), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto draw = [&](ScaledCanvas& image, uint16_t mode) {
            StrokeAttributes stroke;
            stroke.hairline = true;
            stroke.dash.entries = {c.dash};
            image.canvas->setAntialias(false);
            if (c.clip)
                image.canvas->setClippingRegion(rectangleRegion(*c.clip));
            image.canvas->setDrawMode(mode);
            // Black would leave the background as it is if it were the source of the difference,
            // since |d - 0| = d. Any change in that mode thus comes from the white that the mode
            // draws with.
            image.canvas->setStrokeColour(rgb(0, 0, 0));
            image.canvas->setStrokeAttributes(stroke);
            image.canvas->portray(*c.path, c.closed);
            image.canvas->setDrawMode(kNormalDrawMode);
            if (c.clip)
                image.canvas->restoreClippingRegion();
            // The comparison below reads the raw bytes, so pending drawing must be written out
            // first.
            cairo_surface_flush(image.surface.get());
        };
        // The pixels the dashes ink, drawn in black on nothing.
        ScaledCanvas ink(kSize, c.scale);
        draw(ink, kNormalDrawMode);
        ScaledCanvas drawn(kSize, c.scale);
        paintBackground(drawn);
        draw(drawn, kDifferenceDrawMode);
        // Each inked pixel blended by itself.
        ScaledCanvas expected(kSize, c.scale);
        paintBackground(expected);
        cairo_t* cr = expected.cairo.get();
        cairo_save(cr);
        // The identity matrix removes the scaling of the context but not the device scale of the
        // surface. One pixel is therefore 1 / scale units, 0.5 at a scale of 2, and the rectangles
        // below use that unit.
        cairo_identity_matrix(cr);
        cairo_reset_clip(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        const int pixels = kSize * c.scale;
        const double unit = 1.0 / c.scale;
        int inked = 0;
        for (int row = 0; row < pixels; ++row) {
            for (int column = 0; column < pixels; ++column) {
                const int alpha = pixelAt(ink.surface.get(), column, row).alpha;
                // With antialiasing off a pixel is either inked or not. A partial value would make
                // the mask ambiguous, since the expected image inverts whole pixels.
                ASSERT_TRUE(alpha == 0 || alpha == 255) << column << ", " << row;
                if (alpha == 0)
                    continue;
                ++inked;
                cairo_rectangle(cr, column * unit, row * unit, unit, unit);
                // Each pixel is filled on its own and visited once, so the expected image cannot
                // suffer from the double blending that the test looks for.
                cairo_fill(cr);
            }
        }
        cairo_restore(cr);
        cairo_surface_flush(expected.surface.get());
        EXPECT_GT(inked, 20);
        // Compared as stored, premultiplied.
        const unsigned char* a = cairo_image_surface_get_data(drawn.surface.get());
        const unsigned char* b = cairo_image_surface_get_data(expected.surface.get());
        const int stride = cairo_image_surface_get_stride(drawn.surface.get());
        int differing = 0;
        // Stored bytes are compared because dividing alpha back out of the translucent rows
        // rounds, and could hide or invent small differences. A row of four-byte pixels has no
        // padding, so stepping by 4 visits exactly the pixels.
        for (int offset = 0; offset < stride * pixels; offset += 4)
            differing += std::memcmp(a + offset, b + offset, 4) != 0 ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

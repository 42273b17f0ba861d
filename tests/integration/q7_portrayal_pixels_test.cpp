/*
 * Draws small graphic trees through the cairo screen view into an image window and reads single
 * pixels back. Each test builds a tree from pooled styles, passes it to the fixture's draw() with
 * a location in millimetres, and then samples the host's window. The samples rest on a scale of 4
 * pixels to the millimetre with y running up from row 100, so a change to the fixture's window or
 * zoom would move them all.
 */
#include "integration/canvas/q7_cairo_screen_view.h"

#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/portrayal/q7_glyph_node.h"
#include "core_engine/portrayal/q7_graphic_decorators.h"
#include "core_engine/portrayal/q7_label.h"
#include "render_test_support.h"
#include "screen_view_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace Q7_NS;
using pw_test::Pixel;
using pw_test::pixelAt;

namespace {

// These tests compare exactly, so a pixel blended by smoothing at an edge matches none of them;
// samples must lie where one colour covers the whole pixel.
bool isRed(const Pixel& p) { return p.red == 255 && p.green == 0 && p.blue == 0 && p.alpha == 255; }
bool isBlue(const Pixel& p) { return p.red == 0 && p.green == 0 && p.blue == 255 && p.alpha == 255; }
bool isWhite(const Pixel& p) { return p.red == 255 && p.green == 255 && p.blue == 255 && p.alpha == 255; }

class PortrayalPixelsTest : public pw_test::ScreenViewFixture {
protected:
    /// A 20 x 10 mm rectangle filled red and stroked blue, 2 mm wide with round joins.
    static std::unique_ptr<LE_IF> strokedAndFilledRectangle()
    {
        RenderStylePools& pools = *RenderStylePools::instance();
        const ColourVal red = pw_test::rgb(1, 0, 0);
        const ColourVal blue = pw_test::rgb(0, 0, 1);
        StrokeAttributes stroke;
        stroke.width = 2.0;
        stroke.join = kRoundJoin;
        const auto strokeStyle = pools.pooled(StrokeRenderStyle(stroke, blue, false, 0));
        const auto fillStyle = pools.pooled(FillRenderStyle(FillAttributes(), red, false, red, 0));
        // The outline starts at the local origin; where it lands is left to the location given to
        // draw().
        const PWPathDef outline(PWBounds(PWPosition(0, 0), PWPosition(20, 10)));
        PWRegionDef area(outline);
        area.update();
        auto filled = std::make_unique<LEStyledRegion>(std::make_unique<LELeafHost>(), LERegionImpl(area, fillStyle));
        // The stroked path takes ownership of the filled region and wraps it, so one node carries
        // both.
        return std::make_unique<LEStrokedPath>(std::move(filled), LEGeomImpl<PWPathDef>(outline, strokeStyle));
    }
};

} // namespace

TEST_F(PortrayalPixelsTest, StrokedAndFilledRectangleLandsWhereItsLocationPutsIt)
{
    // Placed at (10, 5): the rectangle covers x 10..30 and y 5..15, its stroke 1 mm either side.
    const auto node = strokedAndFilledRectangle();
    draw(*node, PWLocation(PWPosition(10, 5), PWOrientation(0)));
    cairo_surface_t* window = host.window();
    // Column is 4 * x and row is 100 - 4 * y: (20, 10) gives column 80, row 60.
    EXPECT_TRUE(isRed(pixelAt(window, 80, 60)));   // (20, 10): the fill
    // Column 40 covers x 10 to 10.25, which the fill covers too, so blue here also shows that the
    // stroke is painted over the fill.
    EXPECT_TRUE(isBlue(pixelAt(window, 40, 60)));  // (10, 10): on the left edge
    EXPECT_TRUE(isBlue(pixelAt(window, 38, 60)));  // (9.5, 10): the outer half of the stroke
    EXPECT_TRUE(isBlue(pixelAt(window, 80, 40)));  // (20, 15): on the top edge
    // The stroke ends at x = 9, column 36, so column 34 is clear of it.
    EXPECT_TRUE(isWhite(pixelAt(window, 34, 60))); // (8.5, 10): beyond the stroke
    EXPECT_TRUE(isWhite(pixelAt(window, 80, 30))); // (20, 17.5)
}

TEST_F(PortrayalPixelsTest, AGlyphOfNoSizeLeavesTheCanvasDrawing)
{
    // A label built at no size (a tool label at device scale 0) comes before the rectangle.
    GlyphRenderAttributes none;
    none.size = PWExtents(0, 0);
    const ColourVal black = pw_test::rgb(0, 0, 0);
    RenderStylePools& pools = *RenderStylePools::instance();
    const auto fill = pools.pooled(FillRenderStyle(FillAttributes(), black, true, black, 0));
    // The style receives the fill as a bare pointer, so fill is kept in scope until the drawing is
    // done.
    const auto style = pools.pooled(GlyphRenderStyle(&pw_test::dejaVuSans(), none, nullptr, fill.get()));
    auto group = std::make_unique<LEGroupHost>();
    group->appendChild(makeLabel(U"Ab", style));
    // Has to follow the label: the test asks whether drawing still works after the empty glyphs.
    group->appendChild(strokedAndFilledRectangle());
    draw(*group, PWLocation(PWPosition(10, 5), PWOrientation(0)));
    EXPECT_TRUE(isRed(pixelAt(host.window(), 80, 60)));
    // A cairo context keeps its first error and ignores later drawing, so one scale of zero
    // reaching it would lose everything after the label.
    EXPECT_EQ(cairo_status(host.windowContext()), CAIRO_STATUS_SUCCESS);
}

TEST_F(PortrayalPixelsTest, LabelGlyphsSitAtTheFontsAdvances)
{
    const Font_IF& font = pw_test::dejaVuSans();
    GlyphRenderAttributes text;
    text.size = PWExtents(10, 10);
    const ColourVal black = pw_test::rgb(0, 0, 0);
    RenderStylePools& pools = *RenderStylePools::instance();
    const auto fill = pools.pooled(FillRenderStyle(FillAttributes(), black, true, black, 0));
    const auto style = pools.pooled(GlyphRenderStyle(&font, text, nullptr, fill.get()));
    const std::u32string sample = U"AVa1 W";
    const auto label = makeLabel(sample, style);
    // Each character has its own child, the space included. Fatal on failure, because the loop
    // indexes the sample by child.
    ASSERT_EQ(label->getChildCount(), sample.size());

    double pen = 0.0;
    std::size_t index = 0;
    auto it = label->getChildIteratorRO();
    for (it->first(); !it->isAtEnd(); it->next(), ++index) {
        const auto* leaf = dynamic_cast<const LEGlyphNode*>(it->current());
        ASSERT_NE(leaf, nullptr);
        // The narrowing cast loses nothing, as every character of the sample is ASCII.
        const Glyph glyph = font.getGlyph(static_cast<char16_t>(sample[index]));
        // Glyph 0 is the font's mark for a missing character.
        EXPECT_NE(glyph, 0u);
        EXPECT_EQ(static_cast<Glyph>(leaf->glyph().glyph), glyph);
        // Checked before this glyph's own advance is added: the first sits at 0, the second at the
        // advance of "A", with no kerning between "A" and "V".
        EXPECT_DOUBLE_EQ(leaf->getLocation().position.x, pen) << "glyph " << index;
        pen += font.getAdvance(glyph, text.size).x;
    }
    // Advances of zero would satisfy the loop with every glyph at 0; this rules that out.
    EXPECT_GT(pen, 20.0); // six glyphs of a 10 mm font

    // Drawn at (5, 10) on the baseline: some ink between the baseline and the cap height.
    draw(*label, PWLocation(PWPosition(5, 10), PWOrientation(0)));
    bool inked = false;
    // Scans x from 5 to 15 mm at y = 12, 2 mm above the baseline: row 100 - 48 = 52. One pixel
    // that is not pure white is enough, so smoothed edges count as ink.
    for (int column = 20; column < 60 && !inked; ++column)
        inked = !isWhite(pixelAt(host.window(), column, 100 - 4 * 12));
    EXPECT_TRUE(inked);
}

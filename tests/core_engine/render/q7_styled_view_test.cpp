/*
 * Checks that a styled view turns pooled styles into canvas settings and leaves out those already
 * in force. A drawing call passes from the styled view through the 2D view to a recording canvas,
 * which counts each setting by name. Fill, font and text attributes are remembered between
 * objects, while the stroke, draw mode and antialiasing are sent with each object. A setting made
 * directly on the view makes the remembered fill unusable, so the next object sends its fill
 * again.
 */
#include "core_engine/render/q7_styled_view.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/render/q7_view_2d.h"
#include "support/recording_canvas.h"
#include "support/fake_colours.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

using namespace Q7_NS;
using pw_test::RecordingCanvas;

namespace {

Q7_NS::test::FakeFont fakeFont(const char* name)
{
    Q7_NS::test::FakeFontTraits fontTraits;
    fontTraits.name = name;
    return Q7_NS::test::FakeFont(fontTraits);
}

class StyledViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Q7_NS::test::FakeColourManager::install();
        auto owned = std::make_unique<RecordingCanvas>(PWExtents(210, 297));
        // Ownership passes to the 2D view and from there to the styled view; the raw pointer is
        // kept so that the tests can read the counts.
        canvas = owned.get();
        view = std::make_unique<StyledView>(std::make_unique<View2D>(std::move(owned)));
        ASSERT_TRUE(view->beginDrawing());
        view->activate();
        // Beginning to draw already pushes a default style and font. Clearing the counts here lets
        // each test count from zero.
        canvas->resetCounts();
    }

    static ColourVal rgb(double r, double g, double b) { return ColourManagerBody::instance().makeRGBColour(r, g, b); }
    static HandleType<FillRenderStyle> fill(const ColourVal& colour)
    {
        return RenderStylePools::instance()->pooled(FillRenderStyle(FillAttributes(), colour, true, colour, 0));
    }
    static HandleType<StrokeRenderStyle> stroke(const ColourVal& colour)
    {
        return RenderStylePools::instance()->pooled(StrokeRenderStyle(StrokeAttributes(), colour, true, 0));
    }
    static HandleType<GlyphRenderStyle> glyphStyle(const Font_IF* font, double size, const ColourVal& colour)
    {
        GlyphRenderAttributes text;
        text.size = PWExtents(size, size);
        // Interning gives equal strokes and fills one address each, so two styles from this helper
        // differ only where the font, size or colour differs.
        return RenderStylePools::instance()->pooled(
            GlyphRenderStyle(font, text, stroke(rgb(0, 0, 0)).get(), fill(colour).get()));
    }
    static PWRegionDef square()
    {
        PWRegionDef region{PWPathDef(PWBounds(PWPosition(0, 0), PWPosition(1, 1)))};
        region.update();
        return region;
    }

    RecordingCanvas* canvas = nullptr;
    std::unique_ptr<StyledView> view;
};

} // namespace

TEST(StyledViewBegin, PushesTheDefaultStyleAndFontAtBeginDrawing)
{
    Q7_NS::test::FakeColourManager::install();
    auto owned = std::make_unique<RecordingCanvas>(PWExtents(100, 100));
    RecordingCanvas* canvas = owned.get();
    StyledView view(std::make_unique<View2D>(std::move(owned)));
    ASSERT_TRUE(view.beginDrawing());
    EXPECT_EQ(canvas->count("setStrokeColour"), 1);
    EXPECT_EQ(canvas->count("setFillColour"), 1);
    EXPECT_EQ(canvas->count("setSecondaryFillColour"), 1);
    EXPECT_EQ(canvas->count("setFillAttributes"), 1);
    EXPECT_EQ(canvas->count("setFont"), 1);
    EXPECT_EQ(canvas->getStrokeAttributes().width, 1.0);
    // Beginning to draw pushes the settings but does not activate the canvas; the fixture calls
    // activate for that itself.
    EXPECT_FALSE(canvas->isActive());

    auto failing = std::make_unique<RecordingCanvas>(PWExtents(100, 100));
    failing->setPrepareResult(false);
    RecordingCanvas* failingCanvas = failing.get();
    StyledView unprepared(std::make_unique<View2D>(std::move(failing)));
    EXPECT_FALSE(unprepared.beginDrawing());
    // When the canvas cannot be prepared, no default style is pushed to it.
    EXPECT_EQ(failingCanvas->count("setStrokeColour"), 0);
}

TEST_F(StyledViewTest, FillIsSentOnceForARunAndAgainAfterADirectChange)
{
    const auto red = fill(rgb(1, 0, 0));
    const PWRegionDef region = square();
    view->portray(region, red, false);
    view->portray(region, red, false);
    EXPECT_EQ(canvas->count("setFillColour"), 1);
    EXPECT_EQ(canvas->count("portray region"), 2);
    EXPECT_EQ(canvas->count("setDrawMode"), 2) << "draw mode and antialiasing go with every object";

    // The direct change is the second fill colour sent and the red after it the third. If the view
    // still trusted the remembered style, the last region would be drawn in blue.
    view->setFillColour(rgb(0, 0, 1));
    view->portray(region, red, false);
    EXPECT_EQ(canvas->count("setFillColour"), 3);
}

TEST_F(StyledViewTest, StrokeIsSentWithEveryObject)
{
    const auto pen = stroke(rgb(0, 0.5, 0));
    PWLineSegDef segment(PWPosition(0, 0), PWPosition(1, 1));
    view->portray(segment, pen, 0);
    view->portray(segment, pen, 0);
    // Unlike a fill, the same pen is sent again for the second segment, so both counts follow the
    // number of objects.
    EXPECT_EQ(canvas->count("setStrokeColour"), 2);
    EXPECT_EQ(canvas->count("setStrokeAttributes"), 2);
}

TEST_F(StyledViewTest, GlyphStyleSendsFontAndTextAttributesOnlyWhenTheyChange)
{
    Q7_NS::test::FakeFont font = fakeFont("Serif");
    const auto body = glyphStyle(&font, 4, rgb(0, 0, 0));
    const GlyphRecord glyph{7, PWBounds(PWPosition(0, 0), PWPosition(2, 3))};
    view->portray(glyph, body, false);
    view->portray(glyph, body, false);
    EXPECT_EQ(canvas->count("setFont"), 1);
    EXPECT_EQ(canvas->count("setTextAttributes"), 1);
    EXPECT_EQ(canvas->count("portray glyph"), 2);
    EXPECT_EQ(canvas->getFont(), &font);

    GlyphRenderAttributes skewed;
    skewed.size = PWExtents(4, 4);
    skewed.skewAngle = 0.2;
    // The new style reuses the font, stroke and fill of the first one and has the same size, so
    // only the skew differs. The text attributes are then sent a second time and the font is not.
    const auto italic = RenderStylePools::instance()->pooled(GlyphRenderStyle(&font, skewed, body->stroke, body->fill));
    view->portray(glyph, italic, false);
    EXPECT_EQ(canvas->count("setFont"), 1);
    EXPECT_EQ(canvas->count("setTextAttributes"), 2);
    EXPECT_EQ(canvas->getTextAttributes().skewAngle, 0.2);
}

// A page of running text in three styles changes style at word boundaries, not per glyph:
// fill, font and text attributes reach the canvas once per change of style.
TEST_F(StyledViewTest, PageOfFiveThousandGlyphsInThreeStylesPushesPerStyleChange)
{
    Q7_NS::test::FakeFont serif = fakeFont("Serif");
    Q7_NS::test::FakeFont sans = fakeFont("Sans");
    const HandleType<GlyphRenderStyle> styles[] = {glyphStyle(&serif, 3.9, rgb(0, 0, 0)),
                                                   glyphStyle(&serif, 3.9, rgb(0.6, 0, 0)),
                                                   glyphStyle(&sans, 5.0, rgb(0, 0, 0))};
    // Body text with an emphasised word every 24 words and a heading every 500 glyphs.
    int styleChanges = 0;
    // No style has the number -1, so the first glyph counts as a change, matching the first push
    // to the canvas.
    int previous = -1;
    for (int i = 0; i < 5000; ++i) {
        const int word = i / 6;
        // The heading test comes first, so it wins where an emphasised word falls inside a
        // heading: glyphs 1002 to 1007 are word 167, and 167 % 24 = 23, but they stay in the
        // heading style.
        const int style = (i % 500) < 20 ? 2 : (word % 24 == 23 ? 1 : 0);
        styleChanges += style != previous;
        previous = style;
        // Lines hold 80 glyphs, from x = 15 to 196.7, and run down from y = 280 to 19.6. Each
        // glyph thus lies on the 210 x 297 page, and culling removes none of the 5000.
        view->setTransform(PWLocation(PWPosition(15 + (i % 80) * 2.3, 280 - (i / 80) * 4.2), PWOrientation(0)));
        view->portray(GlyphRecord{Glyph(65 + i % 26), PWBounds(PWPosition(0, 0), PWPosition(2, 3))}, styles[style],
                      true);
    }
    const int pushes = canvas->count("setFillColour") + canvas->count("setFont") + canvas->count("setTextAttributes");
    // A change of style sends at most a fill, a font and text attributes. The loop makes 83
    // changes, so the limit is 249 pushes, against 15000 if each glyph sent all three.
    EXPECT_LE(pushes, 3 * styleChanges);
    EXPECT_LT(pushes, 500) << "a few hundred, not one per glyph";
    EXPECT_EQ(canvas->count("portray glyph"), 5000);
}

TEST_F(StyledViewTest, NullStyleIsAProgramError)
{
    const PWRegionDef region = square();
    EXPECT_THROW(view->portray(region, HandleType<FillRenderStyle>(), false), Q7ProgramError);
    // The error must come before the region is passed on, so the canvas has drawn nothing.
    EXPECT_EQ(canvas->count("portray region"), 0);
}

/*
 * Checks single glyph nodes and the labels that makeLabel builds from them. A font with simple
 * metrics makes glyph positions predictable, and a pooled glyph style carries font and size into
 * the nodes. Drawing is judged by the call log of the fixture's view, except where the font that
 * reaches the canvas matters; there a styled view over a recording canvas is used. Glyph nodes
 * refuse children, while a label holds its glyphs as children and answers hits for them as a
 * whole.
 */
#include "core_engine/portrayal/q7_label.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/portrayal/q7_glyph_node.h"
#include "core_engine/render/q7_styled_view.h"
#include "core_engine/render/q7_view_2d.h"
#include "portrayal_fixture.h"
#include "support/recording_canvas.h"
#include "support/fake_fonts.h"

#include <memory>

using namespace Q7_NS;
using namespace pw_test;

namespace {

/// A fake font whose digit 1 is narrow and whose pairs are kerned by a fixed amount.
class KernedFont : public Q7_NS::test::FakeFont {
public:
    KernedFont() : FakeFont(fontTraits()) {}
    // At size 10 the digit 1 advances by 3 and any other glyph by 5.
    PWPosition getAdvance(const Glyph& glyph, const PWExtents& size) const override
    {
        return PWPosition((glyph == '1' ? 0.3 : 0.5) * size.width, 0.0);
    }
    PWPosition getKerning(const Glyph&, const Glyph&, const PWExtents& size) const override
    {
        return PWPosition(-0.05 * size.width, 0.0);
    }

private:
    // Static because it supplies the base class constructor's argument, before this object's own
    // part exists.
    static Q7_NS::test::FakeFontTraits fontTraits()
    {
        Q7_NS::test::FakeFontTraits s;
        s.name = "Kerned";
        return s;
    }
};

class LabelTest : public PortrayalTest {
protected:
    // The stroke and fill handles are temporaries that live until the return expression is
    // complete, so their raw pointers are good for the pooling call. The font may be null, which
    // one test uses on purpose.
    HandleType<GlyphRenderStyle> glyphStyle(const Font_IF* font, double size)
    {
        GlyphRenderAttributes text;
        text.size = PWExtents(size, size);
        return RenderStylePools::instance()->pooled(GlyphRenderStyle(font, text, stroke(1).get(), fill().get()));
    }
    // The iterator has to be placed with first() before isAtEnd() is asked, so a label without
    // children gives an empty list.
    std::vector<double> childXs(const LE_IF& label)
    {
        std::vector<double> xs;
        auto it = label.getChildIteratorRO();
        for (it->first(); !it->isAtEnd(); it->next())
            xs.push_back(it->current()->getLocation().position.x);
        return xs;
    }

    // Styles are built with this font's address; as a fixture member it outlives the labels and
    // glyphs local to a test body.
    KernedFont font;
};

} // namespace

TEST_F(LabelTest, GlyphRenderBoxGrowsTheInkBoxByEightHundredths)
{
    // Each side grows by 0.08 of the extent: 2 * 0.08 = 0.16 across and 3 * 0.08 = 0.24 upwards,
    // so the width becomes 2.32 and the height 3.48.
    expectBounds(glyphRenderBox(rect(0, 0, 2, 3)), -0.16, -0.24, 2.32, 3.48, 1e-12);
    EXPECT_FALSE(glyphRenderBox(PWBounds()).valid);
    // A point has no extent to take a share of, so it stays a point at its place. Invalid bounds
    // stay invalid.
    const PWBounds space = glyphRenderBox(rect(4, 0, 0, 0));
    expectBounds(space, 4, 0, 0, 0);
    EXPECT_EQ(space.kind, PWBounds::Point);
}

TEST_F(LabelTest, GlyphLeafDrawsItsGlyphAfterDroppingTheViewsStyle)
{
    LEGlyphNode glyph('A', glyphStyle(&font, 10), rect(0, 0, 5, 7.5), true,
                      at(3, 0));
    EXPECT_EQ(glyph.getDebugName(), "LEHost[LEGlyphImpl]");
    // The passed location and the glyph's own add up to x = 13. The reset has to come before the
    // glyph is drawn, because it makes the view send the style again.
    glyph.portray(view, at(10, 10), PortrayContext(), false);
    const std::vector<std::string> expected = {"setTransform 13 10 0", "resetGlyphStyle", "portray styled glyph"};
    EXPECT_EQ(view.log(), expected);
    // A leaf rejects any attempt to add a child, even a null one.
    EXPECT_THROW(glyph.appendChild(nullptr), Q7ProgramError);
    expectBounds(glyph.clone()->getRenderBounds(view), -0.4, -0.6, 5.8, 8.7, 1e-9);
}

TEST_F(LabelTest, GlyphLeafGivesBackItsInkBoundsWholeAndDerivesItsRenderBox)
{
    PWBounds slanted = rect(-0.25, -1.5, 4.75, 7.125);
    slanted.origin = PWPosition(-0.1, -0.3); // not a multiple of the extents: kept bit for bit
    const struct {
        const char* name;
        PWBounds ink;
    } cases[] = {
        {"area", rect(0.3, -1.7, 5.1, 7.9)},
        {"slanted", slanted},
        {"space", rect(4, 0, 0, 0)},
        {"line", rect(1, 2, 3, 0)},
        {"none", PWBounds()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LEGlyphNode glyph('A', glyphStyle(&font, 10), c.ink, true, at(3, 0));
        // The braced list holds copies that live for the whole loop. Original and clone must both
        // match exactly, so no tolerance is used.
        for (const PWBounds& kept : {glyph.getBounds(), glyph.clone()->getBounds()}) {
            EXPECT_EQ(kept.valid, c.ink.valid);
            EXPECT_EQ(kept.kind, c.ink.kind);
            EXPECT_EQ(kept.origin.x, c.ink.origin.x);
            EXPECT_EQ(kept.origin.y, c.ink.origin.y);
            EXPECT_EQ(kept.extents.width, c.ink.extents.width);
            EXPECT_EQ(kept.extents.height, c.ink.extents.height);
        }
        const PWBounds expected = glyphRenderBox(c.ink);
        const PWBounds render = glyph.getRenderBounds(view);
        EXPECT_EQ(render.valid, expected.valid);
        // Invalid bounds have no meaningful numbers to compare, so only their validity is checked.
        if (expected.valid)
            expectBounds(render, expected.origin.x, expected.origin.y, expected.extents.width,
                         expected.extents.height, 0.0);
    }
}

TEST_F(LabelTest, ResetGlyphsPushTheirStyleAgainThroughTheStyledView)
{
    auto owned = std::make_unique<RecordingCanvas>(PWExtents(100, 100));
    RecordingCanvas* canvas = owned.get();
    StyledView styled(std::make_unique<View2D>(std::move(owned)));
    ASSERT_TRUE(styled.beginDrawing());
    styled.activate();
    // Both glyphs share one pooled style, the case in which the view sees no change and has no
    // reason to send the font a second time.
    const auto style = glyphStyle(&font, 10);
    for (bool reset : {false, true}) {
        canvas->resetCounts();
        LEGlyphNode a('A', style, rect(0, 0, 5, 7.5), reset, PWLocation());
        LEGlyphNode b('B', style, rect(0, 0, 5, 7.5), reset, at(5, 0));
        a.portray(styled, PWLocation(), PortrayContext(), false);
        canvas->setFont(nullptr); // something else drew with another font in between
        b.portray(styled, PWLocation(), PortrayContext(), false);
        // Without the reset the view believes its font is still current and sends none.
        EXPECT_EQ(canvas->getFont(), reset ? &font : nullptr) << "reset " << reset;
    }
    styled.deactivate();
}

TEST_F(LabelTest, InkBoxOutlineFollowsTheDisplayOption)
{
    LEGlyphNode glyph('A', glyphStyle(&font, 10), rect(0, 0, 5, 7.5), false,
                      PWLocation());
    PortrayContext context;
    context.options = 0x400;
    glyph.portray(view, PWLocation(), context, false);
    EXPECT_EQ(count("portray polyline"), 1);
    // This glyph was made with its reset flag off, so no reset is logged even with the outline
    // drawn.
    EXPECT_EQ(count("resetGlyphStyle"), 0);
    EXPECT_TRUE(view.getStrokeAttributes().hairline);
    view.clear();
    glyph.portray(view, PWLocation(), PortrayContext(), false);
    EXPECT_EQ(count("portray polyline"), 0);
}

TEST_F(LabelTest, AGlyphOfNoSizeDrawsNothing)
{
    // Zero and negative sizes are both skipped. Culling is off here, so it cannot be what keeps
    // the glyph away.
    for (double size : {0.0, -3.0}) {
        view.clear();
        LEGlyphNode glyph('A', glyphStyle(&font, size), rect(0, 0, 0, 0), true, PWLocation());
        glyph.portray(view, PWLocation(), PortrayContext(), false);
        EXPECT_EQ(count("portray styled glyph"), 0);
    }
}

TEST_F(LabelTest, CulledGlyphLeavesTheViewAlone)
{
    view.setVisibleArea(rect(100, 100, 1, 1));
    LEGlyphNode glyph('A', glyphStyle(&font, 10), rect(0, 0, 5, 7.5), true,
                      PWLocation());
    // The glyph asks for a style reset, yet nothing is logged: culling is decided before the view
    // is touched.
    glyph.portray(view, PWLocation(), PortrayContext(), true);
    EXPECT_TRUE(view.log().empty());
}

TEST_F(LabelTest, LabelPlacesEachGlyphAtThePenMovedByAdvanceAndKerning)
{
    // The pen starts at 0, moves by 3 - 0.5 to 2.5 after the 1, and by 5 - 0.5 to 7 after the 2.
    const auto label = makeLabel(U"12a", glyphStyle(&font, 10));
    ASSERT_EQ(label->getChildCount(), 3u);
    const std::vector<double> xs = childXs(*label);
    EXPECT_DOUBLE_EQ(xs[0], 0.0);
    EXPECT_NEAR(xs[1], 3.0 - 0.5, 1e-12);        // the narrow 1, kerned
    EXPECT_NEAR(xs[2], 3.0 - 0.5 + 5.0 - 0.5, 1e-12);
    EXPECT_EQ(label->getDebugName(), "LEHostImpl");

    const auto copy = label->clone();
    // The clone keeps the computed positions exactly and has glyphs of its own to draw.
    EXPECT_EQ(childXs(*copy), xs);
    copy->portray(view, PWLocation(), PortrayContext(), false);
    EXPECT_EQ(count("portray styled glyph"), 3);
}

TEST_F(LabelTest, EmptyLabelIsNeverHit)
{
    const auto label = makeLabel(U"", glyphStyle(&font, 10));
    EXPECT_FALSE(label->hasChildren());
    EXPECT_FALSE(label->getBounds().valid);
    // A wide tolerance around the origin must not turn invalid bounds into a hit.
    double tolerance = 10;
    EXPECT_FALSE(label->hit(view, PWPosition(0, 0), tolerance, nullptr, false));
}

TEST_F(LabelTest, LabelHitsWithinItsRenderBoxAndReportsOnlyItself)
{
    const auto label = makeLabel(U"ab", glyphStyle(&font, 10));
    const PWBounds box = label->getRenderBounds(view);
    const double right = box.origin.x + box.extents.width;
    HitRecorder visitor;
    double tolerance = 1.0;
    // The tolerance of 1 is added outside the render box, so 0.9 past its right edge hits and 1.1
    // misses. The visitor gets the label, not the glyph under the point.
    EXPECT_TRUE(label->hit(view, PWPosition(right + 0.9, box.centre.y), tolerance, &visitor, false));
    EXPECT_FALSE(label->hit(view, PWPosition(right + 1.1, box.centre.y), tolerance, &visitor, false));
    ASSERT_EQ(visitor.visited.size(), 1u);
    EXPECT_EQ(visitor.visited[0], label.get());
}

TEST_F(LabelTest, CharactersBeyondOneUnitAndMissingFontsGiveNoGlyphOrNoLabelText)
{
    // This character lies above 0xFFFF and does not fit one 16-bit unit. It still gets a node,
    // with glyph 0, whereas a style without a font yields no nodes at all.
    const auto label = makeLabel(U"\U0001F600", glyphStyle(&font, 10));
    ASSERT_EQ(label->getChildCount(), 1u);
    const auto* leaf = dynamic_cast<const LEGlyphNode*>(label->getFirstChild());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->glyph().glyph, 0);
    EXPECT_EQ(makeLabel(U"abc", glyphStyle(nullptr, 10))->getChildCount(), 0u);
}

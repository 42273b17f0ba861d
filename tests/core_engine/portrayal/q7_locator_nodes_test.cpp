/*
 * Checks the nodes that wrap another node to give it a shadow, a location or an alignment. Each
 * test builds a leaf with a known box, hands it to the wrapper, and compares bounds, recorded
 * drawing calls or reported hits. A wrapper's own location is kept apart from its bounds, which
 * are given in its own frame. Text shadows also share state in the styled view, where one group
 * can stay open over several nodes.
 */
#include "core_engine/text/q7_locator_nodes.h"

#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/portrayal/q7_graphic_decorators.h"
#include "core_engine/render/q7_styled_view.h"
#include "core_engine/render/q7_view_2d.h"
#include "portrayal_fixture.h"
#include "support/recording_canvas.h"

#include <cmath>
#include <limits>
#include <memory>

using namespace Q7_NS;
using namespace pw_test;

namespace {

// The alpha of 0.5 is fixed, so only offset and blur vary between the cases.
ShadowAttributes shadow(double dx, double dy, double blur)
{
    ShadowAttributes attributes;
    attributes.offset = PWPosition(dx, dy);
    attributes.blur = blur;
    attributes.alpha = 0.5;
    return attributes;
}

// Without the second argument drawing is not simplified; simplified drawing leaves shadows out
// whatever the option bits say.
PortrayContext options(uint64_t bits, bool simplified = false)
{
    PortrayContext context;
    context.options = bits;
    context.simplifiedDrawing = simplified;
    return context;
}

using LocatorNodesTest = PortrayalTest;

} // namespace

TEST_F(LocatorNodesTest, ShadowWidensStyledAndRenderBoundsButNotPlainBounds)
{
    // Offset 2 and blur 1 put the shadow at x from 1 to 13 and y from -1 to 11. Joined with the 10
    // by 10 box this gives the origin (0, -1) and the size 13 by 12.
    LEShadowGeom node(boxLeaf(rect(0, 0, 10, 10)), shadow(2, 0, 1), true, false);
    expectBounds(node.getStyledBounds(), 0, -1, 13, 12);
    expectBounds(node.getRenderBounds(view), 0, -1, 13, 12);
    expectBounds(node.getBounds(), 0, 0, 10, 10);
    EXPECT_EQ(node.getDebugName(), "LEShadowGeom[D: LEHost[BoxImpl]]");
    // A host without content has no valid bounds, and the shadow must not make up an area around
    // nothing.
    EXPECT_FALSE(LEShadowGeom(std::make_unique<LELeafHost>(), shadow(2, 0, 1), true, false).getStyledBounds().valid);
}

TEST_F(LocatorNodesTest, ShadowValuesFromAFileThatMakeNoSenseAreGuarded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        ShadowAttributes in;
        double x, y, w, h;
    };
    // In the last case both NaN values act as zero, so only the y offset of 1 is left and the
    // height grows from 10 to 11.
    const Case cases[] = {
        {shadow(2, 0, -3), 0, 0, 12, 10},   // a negative blur does not shrink the shadow
        {shadow(2, 0, 0), 0, 0, 12, 10},    // a zero blur is a sharp shadow
        {shadow(nan, 1, nan), 0, 0, 10, 11},
    };
    for (const Case& c : cases) {
        LEShadowGeom node(boxLeaf(rect(0, 0, 10, 10)), c.in, true, false);
        expectBounds(node.getStyledBounds(), c.x, c.y, c.w, c.h);
        // The stored blur is corrected too, not just the bounds. A NaN would fail here as well,
        // since any comparison with it is false.
        EXPECT_GE(node.shadow().blur, 0.0);
    }
}

TEST_F(LocatorNodesTest, ShadowDrawsOnlyWhenItsKindIsShown)
{
    struct Case {
        bool text;
        uint64_t options;
        bool simplified;
        bool shadowed;
    };
    const Case cases[] = {
        {false, kShowShapeShadows, false, true},  {false, kShowTextShadows, false, false},
        {true, kShowTextShadows, false, true},    {true, kShowShapeShadows, false, false},
        {false, kShowShapeShadows, true, false}, // simplified drawing while scrolling
        {false, 0, false, false},
    };
    for (const Case& c : cases) {
        view.clear();
        // The two flags tell a shape shadow from a text shadow, and exactly one of them is set in
        // each case.
        LEShadowGeom node(boxLeaf(rect(0, 0, 10, 10)), shadow(2, 0, 1), !c.text, c.text);
        node.portray(view, PWLocation(), options(c.options, c.simplified), false);
        EXPECT_EQ(count("beginShadow"), c.shadowed ? 1 : 0);
        // A text shadow is not closed by the node that began it, so that the next glyph can join
        // it. Only a shape shadow ends within its own drawing call.
        EXPECT_EQ(count("endShadow"), c.shadowed && !c.text ? 1 : 0);
        EXPECT_EQ(count("portray path 0 0 10 10"), 1); // the node itself always draws once
    }
}

TEST_F(LocatorNodesTest, NeighbouringTextShadowsShareOneGroupUntilTheShadowChanges)
{
    auto owned = std::make_unique<RecordingCanvas>(PWExtents(100, 100));
    // Ownership moves into the view on the next line; the pointer stays usable for as long as
    // styled lives.
    RecordingCanvas* canvas = owned.get();
    StyledView styled(std::make_unique<View2D>(std::move(owned)));
    ASSERT_TRUE(styled.beginDrawing());
    styled.activate();
    // Resetting after activation keeps calls made during setup out of the counts.
    canvas->resetCounts();
    const ShadowAttributes grey = shadow(1, -1, 0.5);
    // The second shadow is a copy that differs in colour alone, which must be enough to start a
    // new group.
    ShadowAttributes red = grey;
    red.colour = ColourManagerBody::instance().makeRGBColour(1, 0, 0);
    LEShadowGeom first(boxLeaf(rect(0, 0, 2, 2)), grey, false, true);
    LEShadowGeom second(boxLeaf(rect(2, 0, 2, 2)), grey, false, true);
    LEShadowGeom third(boxLeaf(rect(4, 0, 2, 2)), red, false, true);
    for (LEShadowGeom* glyph : {&first, &second})
        glyph->portray(styled, PWLocation(), options(kShowTextShadows), false);
    EXPECT_EQ(canvas->count("beginShadowGroup"), 1);
    EXPECT_EQ(canvas->count("endShadowGroup"), 0);
    third.portray(styled, PWLocation(), options(kShowTextShadows), false);
    // The red glyph closes the grey group and opens its own: two begun and one ended, with the
    // second still open.
    EXPECT_EQ(canvas->count("beginShadowGroup"), 2);
    EXPECT_EQ(canvas->count("endShadowGroup"), 1);
    // Closes the group left open by the last glyph before the view is deactivated.
    styled.endShadow();
    styled.deactivate();
}

TEST_F(LocatorNodesTest, LocatorPlacesTheWrappedNodeInsideItsOwnFrame)
{
    LELocator locator(boxLeaf(rect(0, 0, 2, 2), at(0, 3)), at(10, 20));
    // The bounds contain the leaf's shift of 3 but not the locator's own (10, 20), which is
    // reported by getLocation().
    expectBounds(locator.getBounds(), 0, 3, 2, 2);
    EXPECT_EQ(locator.getLocation().position.x, 10);
    locator.portray(view, at(100, 0), PortrayContext(), false);
    ASSERT_FALSE(view.transforms().empty());
    // The outer transform, the locator and the leaf add up: 100 + 10 + 0 = 110 across and 0 + 20 +
    // 3 = 23 up.
    EXPECT_EQ(view.transforms().back().position.x, 110);
    EXPECT_EQ(view.transforms().back().position.y, 23); // the superscript shift composed with the baseline

    const auto copy = locator.clone();
    EXPECT_EQ(copy->getLocation().position.y, 20);
    expectBounds(copy->getBounds(), 0, 3, 2, 2);
}

TEST_F(LocatorNodesTest, CentreAlignerCentresTheNodeOnItsLocation)
{
    struct Case {
        PWBounds box;
        double x, y;
    };
    // The last two numbers are the expected shift, minus the centre of the box. For the box at (2,
    // 2) with size 2 by 2 the centre is (3, 3), so the shift is (-3, -3).
    const Case cases[] = {{rect(0, 0, 10, 4), -5, -2}, {rect(0, 0, 4, 2), -2, -1}, {rect(2, 2, 2, 2), -3, -3}};
    for (const Case& c : cases) {
        LEAligner<CentreAlignPolicy> aligner(boxLeaf(c.box, at(7, 8)));
        EXPECT_EQ(aligner.getLocation().position.x, 7); // the node's old place is the aligner's
        EXPECT_EQ(aligner.getLocation().position.y, 8);
        const PWBounds placed = aligner.getBounds();
        EXPECT_NEAR(placed.origin.x + 0.5 * placed.extents.width, 0.0, 1e-12);
        EXPECT_NEAR(placed.origin.y + 0.5 * placed.extents.height, 0.0, 1e-12);
        EXPECT_NEAR(placed.origin.x - c.box.origin.x, c.x, 1e-12);
        EXPECT_NEAR(placed.origin.y - c.box.origin.y, c.y, 1e-12);
    }
}

TEST_F(LocatorNodesTest, CornerAlignersPutTheirCornerOnTheLocation)
{
    // The y axis points up, so the top of this box is at y = 4 and has to move down by 4 to reach
    // the location.
    LEAligner<TopLeftAlignPolicy> topLeft(boxLeaf(rect(0, 0, 10, 4)));
    expectBounds(topLeft.getBounds(), 0, -4, 10, 4);
    LEAligner<BottomLeftAlignPolicy> bottomLeft(boxLeaf(rect(3, 1, 10, 4)));
    expectBounds(bottomLeft.getBounds(), 0, 0, 10, 4);
    // The clone has the same bounds, so the shift is carried over and not applied a second time.
    expectBounds(bottomLeft.clone()->getBounds(), 0, 0, 10, 4);
}

TEST_F(LocatorNodesTest, AlignerHitsInTheWrappedNodesFrameAndReportsItself)
{
    LEAligner<CentreAlignPolicy> aligner(std::make_unique<TargetLeaf>("box", rect(0, 0, 10, 4)));
    HitRecorder visitor;
    double tolerance = 0.05;
    // (-4.9, 1.9) in the aligner's frame is (0.1, 3.9) in the box's: inside its top-left corner.
    EXPECT_TRUE(aligner.hit(view, PWPosition(-4.9, 1.9), tolerance, &visitor, false));
    // The wrapped node reports before the aligner. The count is fatal because both entries are
    // read next.
    ASSERT_EQ(visitor.visited.size(), 2u);
    EXPECT_EQ(visitor.visited[0]->getDebugName(), "box");
    EXPECT_EQ(visitor.visited[1], &aligner);
    // Centred, the box ends at x = 5, and 5.2 is 0.2 beyond it, more than the tolerance of 0.05.
    EXPECT_FALSE(aligner.hit(view, PWPosition(5.2, 0), tolerance, &visitor, false));

    visitor.visited.clear();
    EXPECT_TRUE(aligner.hit(view, PWPosition(0, 0), tolerance, &visitor, true));
    // With reporting suppressed neither the aligner nor the box is visited, although the hit
    // itself succeeds.
    EXPECT_TRUE(visitor.visited.empty());
}

/*
 * Checks decorators that wrap a drawable node and change how it answers hits, reports bounds or
 * draws. A decorator takes over its child, and the test then queries it or portrays it and reads
 * the calls recorded by the fixture's view. Where the effect on the canvas matters, a StyledView
 * over a View2D over a RecordingCanvas is built instead, and drawing is begun and the view
 * activated before anything is portrayed. Option bits in the PortrayContext decide whether
 * outlines and colours show.
 */
#include "core_engine/portrayal/q7_graphic_decorators.h"

#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/render/q7_styled_view.h"
#include "core_engine/render/q7_view_2d.h"
#include "portrayal_fixture.h"
#include "support/recording_canvas.h"

#include <memory>
#include <stdexcept>

using namespace Q7_NS;
using namespace pw_test;

namespace {

class GraphicDecoratorsTest : public PortrayalTest {
protected:
    // The stroked path is itself a decorator around an empty leaf, so wrapping it once more gives
    // a chain of three. The caller owns the result and normally moves it straight into the
    // decorator under test.
    std::unique_ptr<LE_IF> strokedSquare()
    {
        return std::make_unique<LEStrokedPath>(std::make_unique<LELeafHost>(),
                                               LEGeomImpl<PWPathDef>(PWPathDef(rect(0, 0, 10, 10)), stroke(1, 1)));
    }
    // Assigns the whole option mask, so bits not passed in are off, whatever a default context
    // holds.
    static PortrayContext options(uint64_t bits)
    {
        PortrayContext context;
        context.options = bits;
        return context;
    }
};

} // namespace

TEST_F(GraphicDecoratorsTest, HitLoggerAnswersForTheWholeChain)
{
    LEGeometryHitLogger logger(strokedSquare());
    EXPECT_TRUE(logger.supports(kLEGeometryInterface));
    EXPECT_FALSE(logger.supports(kLEGuideInterface));
    EXPECT_EQ(logger.getDebugName(), "LEGeometryHitLogger[D: LEStyledGeom[D: LEHost[LENullImpl]]]");

    HitRecorder visitor;
    double tolerance = 0.5;
    // The point lies 0.2 outside the right edge at x = 10, within the tolerance of 0.5. The
    // visitor must receive the logger itself, not the stroked path inside it.
    EXPECT_TRUE(logger.hit(view, PWPosition(10.2, 5), tolerance, &visitor, false));
    ASSERT_EQ(visitor.visited.size(), 1u);
    EXPECT_EQ(visitor.visited[0], &logger);

    visitor.visited.clear();
    // With the last argument true the hit is still answered, but nothing is reported to the
    // visitor.
    EXPECT_TRUE(logger.hit(view, PWPosition(10.2, 5), tolerance, &visitor, true));
    EXPECT_TRUE(visitor.visited.empty());
    EXPECT_FALSE(logger.hit(view, PWPosition(5, 5), tolerance, &visitor, false));
    EXPECT_TRUE(visitor.visited.empty());
}

TEST_F(GraphicDecoratorsTest, OutlineDashDrawsOnlyWithShowShapeOutlines)
{
    LEShapeOutlineDash dash(std::make_unique<LELeafHost>(), PWPathDef(rect(0, 0, 10, 10)));
    dash.portray(view, PWLocation(), options(0), false);
    EXPECT_EQ(count("portray path 0 0 10 10"), 0);

    view.clear();
    // A scale other than 1 makes its factor visible in the dash length: 1.32 * 0.35278 * 0.5 is
    // about 0.2328.
    view.setDeviceScale(0.5);
    dash.portray(view, PWLocation(), options(kShowShapeOutlines), false);
    EXPECT_EQ(count("portray path 0 0 10 10"), 1);
    EXPECT_EQ(view.getDrawMode(), 0); // difference blending is switched off again
    const StrokeAttributes stroke = view.getStrokeAttributes();
    EXPECT_TRUE(stroke.hairline);
    ASSERT_EQ(stroke.dash.entries.size(), 1u);
    // 1.32 points on screen at every zoom: twice 0.66 points in millimetres per device unit.
    EXPECT_NEAR(stroke.dash.entries[0].on, 2.0 * 0.66 * 0.35277777777777775 * 0.5, 1e-7);
    EXPECT_DOUBLE_EQ(stroke.dash.entries[0].off, stroke.dash.entries[0].on);
}

TEST_F(GraphicDecoratorsTest, OutlineDashBoundsAndHits)
{
    LEShapeOutlineDash dash(boxLeaf(rect(20, 0, 2, 2)), PWPathDef(rect(0, 0, 10, 10)));
    // The union of child and outline: the child ends at x = 22, the outline at y = 10.
    expectBounds(dash.getBounds(), 0, 0, 22, 10);
    view.setDeviceScale(2.0);
    // Only the outline grows, by half the device scale, here 1. It then covers -1 to 11 both ways
    // while the child still ends at 22, which gives 23 by 12.
    expectBounds(dash.getRenderBounds(view), -1, -1, 23, 12);
    HitRecorder visitor;
    double tolerance = 0.5;
    EXPECT_TRUE(dash.hit(view, PWPosition(0.4, 5), tolerance, &visitor, false));
    EXPECT_FALSE(dash.hit(view, PWPosition(5, 5), tolerance, &visitor, false)); // inside is not the outline
    EXPECT_EQ(dash.getOutline().bounds().extents.width, 10);
}

TEST_F(GraphicDecoratorsTest, ClipperPassesOnlyHitsInsideTheShape)
{
    PWRegionDef shape{PWPathDef(rect(0, 0, 10, 10))};
    // The image reaches from -5 to 25, well past the shape, so a point such as (20, 5) is inside
    // the image and only the clip can reject it. The bounds are likewise cut down to the shape.
    auto image = std::make_unique<TargetLeaf>("image", rect(-5, -5, 30, 30));
    LEClipperDecorator clipper(std::move(image), shape, true);
    expectBounds(clipper.getBounds(), 0, 0, 10, 10);
    expectBounds(clipper.getRenderBounds(view), 0, 0, 10, 10);
    HitRecorder visitor;
    double tolerance = 0.5;
    EXPECT_TRUE(clipper.hit(view, PWPosition(5, 5), tolerance, &visitor, false));
    ASSERT_EQ(visitor.visited.size(), 1u);
    EXPECT_EQ(visitor.visited[0]->getDebugName(), "image");
    EXPECT_FALSE(clipper.hit(view, PWPosition(20, 5), tolerance, &visitor, false)); // the image is not asked
    EXPECT_EQ(visitor.visited.size(), 1u);

    clipper.portray(view, PWLocation(), PortrayContext(), false);
    const auto& log = view.log();
    const auto clip = std::find(log.begin(), log.end(), "setClippingRegion");
    const auto restore = std::find(log.begin(), log.end(), "restoreClippingRegion");
    ASSERT_NE(clip, log.end());
    EXPECT_LT(clip, restore);
}

/// A leaf whose drawing fails.
struct FailingDrawImpl {
    static const char* name() { return "FailingDrawImpl"; }
    PWBounds getBounds() const { return rect(0, 0, 5, 5); }
    PWBounds getStyledBounds() const { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF&) const { return getBounds(); }
    // The exception leaves through the clipper's portray while the clip is set, which is the path
    // the next test needs.
    void draw(StyledView_IF&) const { throw std::runtime_error("cannot draw"); }
};

// What is drawn after a failed drawing is not left inside its clip.
TEST_F(GraphicDecoratorsTest, ClipperRestoresTheCanvasWhenTheClippedDrawingFails)
{
    auto owned = std::make_unique<RecordingCanvas>(PWExtents(100, 100));
    // Ownership moves into the View2D on the next line, so this raw pointer is the way to inspect
    // the canvas afterwards. It stays valid as long as the styled view lives.
    RecordingCanvas* canvas = owned.get();
    StyledView styled(std::make_unique<View2D>(std::move(owned)));
    ASSERT_TRUE(styled.beginDrawing());
    styled.activate();
    LEClipperDecorator clipper(std::make_unique<LEHost<FailingDrawImpl, LE_IF, CompositeLeafImpl>>(),
                               PWRegionDef(PWPathDef(rect(0, 0, 3, 3))), true);
    EXPECT_THROW(clipper.portray(styled, PWLocation(), PortrayContext(), false), std::runtime_error);
    // Shows that a clip was really set. Without this check a depth of 0 would also pass if the
    // clipper had never clipped.
    EXPECT_EQ(canvas->count("setClippingRegion"), 1);
    EXPECT_EQ(canvas->clipDepth(), 0);
}

TEST_F(GraphicDecoratorsTest, OverallAlphaReachesTheCanvasAndIsRestored)
{
    auto owned = std::make_unique<RecordingCanvas>(PWExtents(100, 100));
    RecordingCanvas* canvas = owned.get();
    StyledView styled(std::make_unique<View2D>(std::move(owned)));
    ASSERT_TRUE(styled.beginDrawing());
    styled.activate();

    struct Case {
        uint64_t options;
        double expected;
    };
    // Showing colours is the precondition: desaturating alone leaves the alpha at 0. The
    // decorator's 0.5 replaces the canvas value of 0.8 instead of being multiplied by it, which
    // would give 0.4.
    const Case cases[] = {
        {kShowStrokeAndFillColour | kDesaturateStrokeAndFillColour, 0.075}, // 0.15 of 0.5
        {kShowStrokeAndFillColour, 0.5},
        {kDesaturateStrokeAndFillColour, 0.0}, // colours hidden
        {0, 0.0},
    };
    for (const Case& c : cases) {
        // The probe writes through a pointer to this vector, so it is declared before the
        // decorator and outlives it.
        std::vector<double> seen;
        auto probe = std::make_unique<AlphaProbe>(AlphaProbeImpl{rect(0, 0, 5, 5), &seen});
        LEOverallAlpha alpha(std::move(probe), 0.5);
        styled.setAlpha(0.8);
        alpha.portray(styled, PWLocation(), options(c.options), false);
        // The child is drawn once in each case, even when the alpha it sees is 0.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NEAR(seen[0], c.expected, 1e-8);
        EXPECT_DOUBLE_EQ(canvas->getAlpha(), 0.8);
    }
    // An alpha above 1 is held at 1. No child is needed because nothing is drawn.
    EXPECT_EQ(LEOverallAlpha(nullptr, 7.0).alpha(), 1.0);
    styled.deactivate();
}

TEST_F(GraphicDecoratorsTest, DecoratorsCloneWithTheirOwnState)
{
    LEOverallAlpha alpha(strokedSquare(), 0.25);
    const auto copy = alpha.clone();
    // The clone is returned as a base pointer; the cast proves that the decorator was copied and
    // not just its child.
    ASSERT_NE(dynamic_cast<LEOverallAlpha*>(copy.get()), nullptr);
    EXPECT_EQ(dynamic_cast<LEOverallAlpha*>(copy.get())->alpha(), 0.25);
    EXPECT_EQ(copy->getDebugName(), "LEOverallAlpha[D: LEStyledGeom[D: LEHost[LENullImpl]]]");

    LEClipperDecorator clipper(strokedSquare(), PWRegionDef(PWPathDef(rect(0, 0, 3, 3))), true);
    // The child square is 10 wide, so bounds of 3 by 3 can only come from a region carried over
    // into the clone.
    expectBounds(clipper.clone()->getBounds(), 0, 0, 3, 3);
    LEShapeOutlineDash dash(strokedSquare(), PWPathDef(rect(0, 0, 4, 4)));
    EXPECT_EQ(dash.clone()->getOutline().bounds().extents.width, 4);
}

TEST_F(GraphicDecoratorsTest, CulledDecoratorsDrawNothing)
{
    // Far away from the square, so culling, requested by the last argument, applies. Both
    // decorators get the option that would make them draw, and even state changes must be absent
    // from the log.
    view.setVisibleArea(rect(500, 500, 5, 5));
    LEOverallAlpha alpha(strokedSquare(), 0.5);
    alpha.portray(view, PWLocation(), options(kShowStrokeAndFillColour), true);
    LEShapeOutlineDash dash(strokedSquare(), PWPathDef(rect(0, 0, 10, 10)));
    dash.portray(view, PWLocation(), options(kShowShapeOutlines), true);
    EXPECT_TRUE(view.log().empty());
}

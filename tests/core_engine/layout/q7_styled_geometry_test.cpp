/*
 * Checks the nodes that put a stroked path, a filled region or an invisible path around another
 * layout node. For bounds, hits and drawing such a node combines its own geometry with the answer
 * of the node it wraps, so nodes can be stacked into a chain. Styles come as shared handles from
 * RenderStylePools and need a colour manager, which the fixture installs before each test body.
 * Drawing is checked through the call log of a RecordingView, and hits through the nodes a
 * HitRecorder collects.
 */
#include "core_engine/layout/q7_styled_geometry.h"

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/render/q7_render_styles.h"
#include "support/fake_colours.h"
#include "support/layout_fakes.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace Q7_NS;
using pw_test::HitRecorder;
using pw_test::RecordingView;
using pw_test::rect;

namespace {

class StyledGeometryTest : public ::testing::Test {
protected:
    // stroke() and fill() ask ColourManagerBody::instance() for a stock colour, so no style may be
    // built before this has run, for example in a member initialiser.
    void SetUp() override { Q7_NS::test::FakeColourManager::install(); }

    static HandleType<StrokeRenderStyle> stroke(double width, int join, int cap, bool hairline = false)
    {
        StrokeAttributes attributes;
        attributes.width = width;
        attributes.join = join;
        attributes.cap = cap;
        attributes.hairline = hairline;
        const ColourVal& black = ColourManagerBody::instance().getStockColour(1);
        return RenderStylePools::instance()->pooled(StrokeRenderStyle(attributes, black, true, 0));
    }
    static HandleType<FillRenderStyle> fill()
    {
        const ColourVal& black = ColourManagerBody::instance().getStockColour(1);
        return RenderStylePools::instance()->pooled(FillRenderStyle(FillAttributes(), black, true, black, 0));
    }
    static PWPathDef rectangle(double x, double y, double w, double h) { return PWPathDef(rect(x, y, w, h)); }
    // The wrapped leaf has no bounds of its own, so what a test measures comes from the 10 by 20
    // path and its stroke alone.
    static std::unique_ptr<LEStrokedPath> strokedRectangle(const HandleType<StrokeRenderStyle>& style)
    {
        return std::make_unique<LEStrokedPath>(std::make_unique<LELeafHost>(),
                                               LEGeomImpl<PWPathDef>(rectangle(0, 0, 10, 20), style));
    }
    static std::unique_ptr<LEStyledRegion> region(const PWPathDef& path)
    {
        PWRegionDef area(path);
        area.update();
        return std::make_unique<LEStyledRegion>(std::make_unique<LELeafHost>(), LERegionImpl(area, fill()));
    }

    RecordingView view;
};

// ASSERT_TRUE leaves just this helper, not the calling test, and requires it to return void. The
// 1e-6 margin absorbs rounded factors such as 0.70710675.
void expectBounds(const PWBounds& bounds, double x, double y, double w, double h)
{
    ASSERT_TRUE(bounds.valid);
    EXPECT_NEAR(bounds.origin.x, x, 1e-6);
    EXPECT_NEAR(bounds.origin.y, y, 1e-6);
    EXPECT_NEAR(bounds.extents.width, w, 1e-6);
    EXPECT_NEAR(bounds.extents.height, h, 1e-6);
}

} // namespace

TEST_F(StyledGeometryTest, StyledBoundsOfAStrokedRectangleFollowJoinAndCap)
{
    struct Case {
        int join;
        int cap;
        bool hairline;
        // Distance added on each of the four sides. With 10, the 10 by 20 rectangle starts at
        // (-10, -10) and measures 30 by 40.
        double expectedGrowth;
    };
    const Case cases[] = {
        {kMiterJoin, kButtCap, false, 10.0},       // 5 x 2: half the mitre limit
        {kRoundJoin, kButtCap, false, 1.0},        // half the width: 12 x 22
        {kBevelJoin, kSquareCap, false, 1.4142135}, // 0.70710675 x 2
        {kRoundJoin, kRoundCap, false, 1.0},
        {kMiterJoin, kButtCap, true, 5.0},         // a hairline counts as width 1
        {kRoundJoin, kSquareCap, true, 0.70710675},
    };
    // The hairline rows also pass width 2.0, which must be ignored in favour of 1. In the last row
    // the square cap outweighs the round join, which alone would add 0.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "join " << c.join << " cap " << c.cap << " hairline " << c.hairline);
        const auto node = strokedRectangle(stroke(2.0, c.join, c.cap, c.hairline));
        const double e = c.expectedGrowth;
        expectBounds(node->getStyledBounds(), -e, -e, 10 + 2 * e, 20 + 2 * e);
        // The plain bounds follow the path and ignore the stroke, whatever its join, cap or width.
        expectBounds(node->getBounds(), 0, 0, 10, 20);
    }
}

TEST_F(StyledGeometryTest, RenderBoundsUseTheJoinOnlyAndTheDeviceScaleForHairlines)
{
    view.setDeviceScale(0.25);
    // A projecting cap with a round join still widens by half the width when drawn.
    expectBounds(strokedRectangle(stroke(2.0, kRoundJoin, kSquareCap))->getRenderBounds(view), -1, -1, 12, 22);
    // The mitre factor still applies when drawing: 5 x 2 = 10 on each side.
    expectBounds(strokedRectangle(stroke(2.0, kMiterJoin, kButtCap))->getRenderBounds(view), -10, -10, 30, 40);
    // For a hairline both the stored width 7 and the mitre factor drop out. Half the device scale
    // is added, 0.25 / 2 = 0.125 on each side, so 10 by 20 becomes 10.25 by 20.25.
    expectBounds(strokedRectangle(stroke(7.0, kMiterJoin, kButtCap, true))->getRenderBounds(view), -0.125, -0.125,
                 10.25, 20.25);
}

TEST_F(StyledGeometryTest, ANegativeWidthFromAFileWidensNothing)
{
    // Used as it stands, the mitre rule would give 5 x -4 = -20 on each side and turn the width of
    // 10 into -30. The growth has to stop at 0.
    const auto node = strokedRectangle(stroke(-4.0, kMiterJoin, kButtCap));
    expectBounds(node->getStyledBounds(), 0, 0, 10, 20);
    expectBounds(node->getRenderBounds(view), 0, 0, 10, 20);
}

TEST_F(StyledGeometryTest, HitLimitIsToleranceAndHalfTheStrokeWidth)
{
    const PWPathDef path = rectangle(0, 0, 10, 20);
    const HandleType<StrokeRenderStyle> wide = stroke(2.0, kRoundJoin, kButtCap);
    const HandleType<StrokeRenderStyle> hairline = stroke(2.0, kRoundJoin, kButtCap, true);
    double tolerance = 0.5;
    struct Case {
        PWPosition point;
        const HandleType<StrokeRenderStyle>* style;
        bool hits;
    };
    // The limit itself counts as a hit: -0.5 and -1.5 lie exactly on it. The hairline is built
    // with width 2, so the miss at -0.6 shows that its width is ignored; otherwise the limit would
    // be 1.5. The centre (5, 10) is 5 away from the nearest edge, and the corner point is about
    // 0.42 away.
    const Case cases[] = {
        {PWPosition(-0.5, 5), nullptr, true},   // the tolerance alone
        {PWPosition(-0.6, 5), nullptr, false},
        {PWPosition(-0.5, 5), &hairline, true}, // a hairline adds nothing
        {PWPosition(-0.6, 5), &hairline, false},
        {PWPosition(-1.5, 5), &wide, true},     // 0.5 + 2 / 2
        {PWPosition(-1.6, 5), &wide, false},
        {PWPosition(5, 10), &wide, false},      // the interior of a closed contour does not count
        {PWPosition(10.3, 20.3), nullptr, true}, // near a corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(LEGeomHitTest(path, c.point, tolerance, c.style), c.hits);
    }
}

TEST_F(StyledGeometryTest, HitReportsTheStrokeNodeAloneAndHonoursSuppressVisit)
{
    auto node = strokedRectangle(stroke(2.0, kRoundJoin, kButtCap));
    double tolerance = 0.5;
    HitRecorder visitor;
    // The point is 1.2 outside the edge: beyond the tolerance of 0.5, but within 0.5 plus half the
    // stroke width of 2.
    EXPECT_TRUE(node->hit(view, PWPosition(-1.2, 5), tolerance, &visitor, false));
    ASSERT_EQ(visitor.visited.size(), 1u);
    EXPECT_EQ(visitor.visited[0], node.get());

    visitor.visited.clear();
    // Suppressing the visit changes what is reported, not the result: the hit still returns true
    // while the visitor stays empty.
    EXPECT_TRUE(node->hit(view, PWPosition(-1.2, 5), tolerance, &visitor, true));
    EXPECT_TRUE(visitor.visited.empty());
    EXPECT_FALSE(node->hit(view, PWPosition(5, 10), tolerance, &visitor, false));
}

TEST_F(StyledGeometryTest, WrappedNodeHitsCountButNeverReportThemselves)
{
    auto target = std::make_unique<pw_test::TargetLeaf>("inner", rect(20, 0, 5, 5));
    LEStrokedPath node(std::move(target), LEGeomImpl<PWPathDef>(rectangle(0, 0, 10, 20), stroke(1, 1, 0)));
    HitRecorder visitor;
    double tolerance = 0.1;
    // The point lies inside the inner target and 12 away from the path's right edge, so the hit
    // can come only from the wrapped node. The styled node is reported in its place, unlike
    // LE_IFWrapper, which lets the wrapped node report itself.
    EXPECT_TRUE(node.hit(view, PWPosition(22, 2), tolerance, &visitor, false));
    ASSERT_EQ(visitor.visited.size(), 1u);
    EXPECT_EQ(visitor.visited[0], &node);
}

TEST_F(StyledGeometryTest, HiddenGeometryHitsWithoutDrawing)
{
    LEHiddenPath node(std::make_unique<LELeafHost>(), LEHiddenGeomImpl<PWPathDef>(rectangle(0, 0, 10, 20)));
    // Without a stroke style there is no width to add, so styled, render and plain path extents
    // agree.
    expectBounds(node.getStyledBounds(), 0, 0, 10, 20);
    expectBounds(node.getRenderBounds(view), 0, 0, 10, 20);
    double tolerance = 0.5;
    // 0.4 from the right edge and within the tolerance. A null visitor is allowed when only the
    // result matters.
    EXPECT_TRUE(node.hit(view, PWPosition(10.4, 3), tolerance, nullptr, false));
    node.portray(view, PWLocation(), PortrayContext(), false);
    EXPECT_EQ(std::count(view.log().begin(), view.log().end(), "portray styled path"), 0);
}

TEST_F(StyledGeometryTest, PortraysTheWrappedNodeFirstThenItsStrokeInTheWrappedFrame)
{
    auto leaf = std::make_unique<LELeafHost>();
    leaf->setLocation(pw_test::at(3, 4));
    LEStrokedPath node(std::move(leaf), LEGeomImpl<PWPathDef>(rectangle(0, 0, 10, 20), stroke(1, 1, 0)));
    node.portray(view, pw_test::at(100, 0), PortrayContext(), false);
    // The leaf logs a transform even though it draws nothing, and the stroke then sets its own.
    // Both are the passed location plus the leaf's: 100 + 3 and 0 + 4.
    const std::vector<std::string> expected = {"setTransform 103 4 0", "setTransform 103 4 0", "portray styled path"};
    EXPECT_EQ(view.log(), expected);
}

TEST_F(StyledGeometryTest, CulledStrokeStillAsksTheWrappedNode)
{
    view.setVisibleArea(rect(500, 500, 10, 10));
    auto region = std::make_unique<LEStyledRegion>(
        std::make_unique<LELeafHost>(), LERegionImpl(PWRegionDef(rectangle(0, 0, 1, 1)), fill()));
    LEStrokedPath node(std::move(region), LEGeomImpl<PWPathDef>(rectangle(0, 0, 10, 20), stroke(1, 1, 0)));
    // The last argument turns on the visibility test. A stroke outside the visible area must not
    // end the call early, because the wrapped node can lie elsewhere than the path. With both out
    // of view not even a transform is logged.
    node.portray(view, PWLocation(), PortrayContext(), true);
    EXPECT_TRUE(view.log().empty());
    EXPECT_GE(view.visibilityTests(), 2); // the inner region and the stroke were both asked
}

TEST_F(StyledGeometryTest, EmptyPathAddsNothingToTheWrappedBounds)
{
    auto inner = pw_test::boxLeaf(rect(1, 1, 2, 2));
    LEStrokedPath node(std::move(inner), LEGeomImpl<PWPathDef>(PWPathDef(), stroke(2, 0, 0)));
    // Merging the empty path as a point at the origin would stretch these bounds to (0, 0, 3, 3).
    // The stroke's growth must not be applied to the wrapped node's box either.
    expectBounds(node.getBounds(), 1, 1, 2, 2);
    expectBounds(node.getStyledBounds(), 1, 1, 2, 2);
}

// The path never changes once built, so a clone shares it rather than copying it.
TEST_F(StyledGeometryTest, NamesAndClonesShareTheStyleAndThePath)
{
    const auto node = strokedRectangle(stroke(2, 0, 0));
    // The name contains the wrapped node's own name, so a chain of nodes shows up as nested
    // brackets.
    EXPECT_EQ(node->getDebugName(), "LEStyledGeom[D: LEHost[LENullImpl]]");
    const std::unique_ptr<LE_IF> copy = node->clone();
    const auto* typed = dynamic_cast<const LEStrokedPath*>(copy.get());
    ASSERT_NE(typed, nullptr);
    // Addresses are compared, not values, so an equal but separate copy of the style or path would
    // fail.
    EXPECT_EQ(typed->impl().style().get(), node->impl().style().get());
    EXPECT_EQ(&typed->impl().geometry(), &node->impl().geometry());
    EXPECT_EQ(typed->getDebugName(), node->getDebugName());
}

TEST_F(StyledGeometryTest, StyledRegionHitsByEvenOddAfterTheBoundsTest)
{
    PWPathDef frame = rectangle(0, 0, 10, 5);
    // The second contour cuts a hole from x 2 to 8 and y 1 to 4. A point in it lies inside both
    // contours, an even count, and so is outside the region.
    frame.appendContour(PWContourDef(rect(2, 1, 6, 3)), /*update=*/true);
    auto node = region(frame);
    expectBounds(node->getBounds(), 0, 0, 10, 5);
    expectBounds(node->getRenderBounds(view), 0, 0, 10, 5);
    double tolerance = 0.5;
    HitRecorder visitor;
    // The tolerance widens the bounds to x = 10.5, which lets this point through the first check,
    // but the area test that follows grants no tolerance.
    EXPECT_FALSE(node->hit(view, PWPosition(10.1, 2), tolerance, &visitor, false)); // in the widened bounds only
    EXPECT_FALSE(node->hit(view, PWPosition(5, 2.5), tolerance, &visitor, false));  // in the hole
    // Between the outer edge and the hole the point is inside one contour, an odd count, so it
    // hits.
    EXPECT_TRUE(node->hit(view, PWPosition(1, 2.5), tolerance, &visitor, false));
    ASSERT_EQ(visitor.visited.size(), 1u);
    EXPECT_EQ(visitor.visited[0], node.get());
}

TEST_F(StyledGeometryTest, PlainLeafHasNoBoundsNeverHitsAndDrawsNothing)
{
    LELeafHost leaf;
    leaf.setLocation(pw_test::at(4, 5));
    // Bounds marked invalid mean "nothing here", which differs from a valid box of size 0; callers
    // must look at the flag before using the numbers.
    EXPECT_FALSE(leaf.getBounds().valid);
    double tolerance = 1.0;
    EXPECT_FALSE(leaf.hit(view, PWPosition(0, 0), tolerance, nullptr, false));
    leaf.portray(view, PWLocation(), PortrayContext(), false);
    EXPECT_EQ(view.log(), std::vector<std::string>{"setTransform 4 5 0"});
}

TEST_F(StyledGeometryTest, GuideNodeBuildsTheChainFromStyleIndices)
{
    RenderStylePools& pools = *RenderStylePools::instance();
    // The style handle is a temporary, so the index has to keep naming the style after that handle
    // is gone.
    const uint32_t strokeIndex = pools.strokeIndex.indexOf(stroke(0.5, kRoundJoin, kButtCap).get());
    const uint32_t fillIndex = pools.fillIndex.indexOf(fill().get());

    // An empty path gives null even with usable styles, so callers must be ready for no node at
    // all.
    EXPECT_EQ(makeGuideNode(PWPathDef(), strokeIndex, fillIndex), nullptr);

    // Index 0 means no style. With neither stroke nor fill the path becomes a hidden node, which
    // can still be hit but is not drawn.
    const auto hidden = makeGuideNode(rectangle(0, 0, 4, 4), 0, 0);
    ASSERT_NE(hidden, nullptr);
    EXPECT_NE(dynamic_cast<LEHiddenPath*>(hidden.get()), nullptr);
    double tolerance = 0.1;
    EXPECT_TRUE(hidden->hit(view, PWPosition(4, 2), tolerance, nullptr, false));

    const auto full = makeGuideNode(rectangle(0, 0, 4, 4), strokeIndex, fillIndex);
    // The chain from outside in is stroke, fill, plain leaf. Since a node draws what it wraps
    // before itself, this nesting puts the fill under the stroke.
    EXPECT_EQ(full->getDebugName(), "LEStyledGeom[D: LEStyledGeom[D: LEHost[LENullImpl]]]");
    full->portray(view, PWLocation(), PortrayContext(), false);
    const auto& log = view.log();
    const auto region = std::find(log.begin(), log.end(), "portray styled region");
    const auto path = std::find(log.begin(), log.end(), "portray styled path");
    ASSERT_NE(region, log.end());
    EXPECT_LT(region, path); // the fill lies under the stroke

    // An index past those handed out by the pool must throw, rather than being treated like 0 and
    // giving a hidden node.
    EXPECT_THROW(makeGuideNode(rectangle(0, 0, 4, 4), pools.strokeIndex.nextIndex() + 5, 0), std::out_of_range);
}

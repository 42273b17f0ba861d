/*
 * Checks a guide, a straight segment with an orientation, a stroke style and an offset that counts
 * only towards its spread coordinate. Guides are built directly and asked for coordinates,
 * interfaces, hits and bounds, or portrayed into the fixture's recording view. Some tests first
 * change the view's device scale or visible area, since render bounds and culling depend on them.
 */
#include "core_engine/portrayal/q7_guide.h"

#include "core_engine/layout/q7_portray_context.h"
#include "portrayal_fixture.h"

using namespace Q7_NS;
using namespace pw_test;

namespace {

class GuideTest : public PortrayalTest {
protected:
    // The offset is kept apart from the segment: y = 12 with offset 30 gives coordinate 12 and
    // spread coordinate 42.
    static LEGuide horizontal(double y, double offset, const HandleType<StrokeRenderStyle>& style)
    {
        return LEGuide(PWLineSegDef(PWPosition(0, y), PWPosition(210, y)), LEGuide::kHorizontal, style, offset);
    }
};

} // namespace

TEST_F(GuideTest, CoordinatesAcrossTheGuide)
{
    LEGuide across = horizontal(12, 30, stroke(0, 0, 0, true));
    EXPECT_TRUE(across.isHorizontal());
    EXPECT_EQ(across.getCoordinate(), 12);
    EXPECT_EQ(across.getSpreadCoordinate(), 42);

    // For a vertical guide the coordinate is the segment's x, not its y.
    LEGuide down(PWLineSegDef(PWPosition(15, 0), PWPosition(15, 297)), LEGuide::kVertical, stroke(0, 0, 0, true), 0);
    EXPECT_TRUE(down.isVertical());
    EXPECT_EQ(down.getCoordinate(), 15);
    EXPECT_EQ(down.getEnd().y, 297);
}

TEST_F(GuideTest, InterfaceQueriesAndNames)
{
    LEGuide guide = horizontal(12, 0, stroke(0, 0, 0, true));
    EXPECT_TRUE(guide.supports(kLEGuideInterface));
    EXPECT_FALSE(guide.supports(kLEGraphicInterface));
    const auto* asGuide = interfaceCast<LEGuide_IF>(guide, kLEGuideInterface);
    ASSERT_NE(asGuide, nullptr);
    EXPECT_EQ(asGuide->getKind(), 0);
    EXPECT_EQ(asGuide->getDebugName(), "LEGuide");
    EXPECT_EQ(guide.getObjectID(), -1);
    EXPECT_EQ(guide.getOutline().contours().size(), 1u);
}

TEST_F(GuideTest, HitsWithinTheToleranceOfTheSegment)
{
    LEGuide hairline = horizontal(12, 0, stroke(5, 0, 0, true));
    LEGuide thick = horizontal(12, 0, stroke(1, 1, 0));
    double tolerance = 0.5;
    struct Case {
        LEGuide* guide;
        PWPosition point;
        bool hits;
    };
    // The hairline reaches just the tolerance of 0.5, the thick stroke 0.5 further. Past the end
    // the distance to the end point counts: offsets 0.3 and 0.2 give 0.36, a hit, while 0.45 and
    // 0.3 give 0.54, a miss although each offset alone is below 0.5.
    const Case cases[] = {
        {&hairline, PWPosition(50, 12.4), true}, {&hairline, PWPosition(50, 12.6), false},
        {&thick, PWPosition(50, 12.95), true},   {&thick, PWPosition(50, 13.05), false},
        {&hairline, PWPosition(210.3, 12.2), true}, // beyond the end, near the end point
        {&hairline, PWPosition(210.45, 12.3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(c.guide->hit(view, c.point, tolerance, nullptr, false), c.hits);
    }
    HitRecorder visitor;
    // Passing true answers the hit without reporting it; the same point with false reports the
    // guide once.
    EXPECT_TRUE(hairline.hit(view, PWPosition(50, 12), tolerance, &visitor, true));
    EXPECT_TRUE(visitor.visited.empty());
    EXPECT_TRUE(hairline.hit(view, PWPosition(50, 12), tolerance, &visitor, false));
    ASSERT_EQ(visitor.visited.size(), 1u);
    EXPECT_EQ(visitor.visited[0], &hairline);
}

TEST_F(GuideTest, BoundsWidenByTheStroke)
{
    LEGuide guide = horizontal(12, 0, stroke(3, 0, 0, true));
    expectBounds(guide.getBounds(), 0, 12, 210, 0);
    // This query takes no view, so it cannot follow the device scale; the margin is 5 on every
    // side. The render bounds below do follow it, with half of 0.4, so 0.2, on every side.
    expectBounds(guide.getStyledBounds(), -5, 7, 220, 10);
    view.setDeviceScale(0.4);
    expectBounds(guide.getRenderBounds(view), -0.2, 11.8, 210.4, 0.4);
}

TEST_F(GuideTest, PortraysTheSegmentAtItsPlaceAndClonesWhole)
{
    LEGuide guide = horizontal(12, 30, stroke(1, 1, 0));
    guide.setLocation(at(5, 0));
    // The guide's own location is added to the one passed in: 5 + 100 gives x = 105. The spread
    // offset of 30 does not enter the transform.
    guide.portray(view, at(100, 100), PortrayContext(), true);
    const std::vector<std::string> expected = {"setTransform 105 100 0", "portray styled segment"};
    EXPECT_EQ(view.log(), expected);

    const auto copy = guide.clone();
    const auto* copied = interfaceCast<LEGuide_IF>(*copy, kLEGuideInterface);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getSpreadCoordinate(), 42);
    EXPECT_EQ(copy->getLocation().position.x, 5);
    EXPECT_EQ(copy->getDebugName(), "LEGuide");

    // Drops the two calls logged above, so that an empty log shows the culled guide added none.
    view.clear();
    view.setVisibleArea(rect(1000, 1000, 1, 1));
    guide.portray(view, PWLocation(), PortrayContext(), true);
    EXPECT_TRUE(view.log().empty());
}

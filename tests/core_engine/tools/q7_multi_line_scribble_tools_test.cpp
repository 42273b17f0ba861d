// The multi-line and freeform scribble tools: the outlines they append (open, closed, thinned),
// the segments the multi-line kinds build, and the clicks and drags that must add nothing.

#include "core_engine/tools/drawing_tool_fixture.h"

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/tools/q7_multi_line_segments.h"
#include "core_engine/tools/q7_multi_line_tool.h"
#include "core_engine/tools/q7_scribble_tool.h"

#include <cmath>

namespace Q7_NS::test {
namespace {

// Wide enough to absorb the rounding of the seven-digit curve constant used in the expected points
// below.
constexpr double kNear = 1e-4;

// Checks with EXPECT because gtest's fatal ASSERT needs a function returning void. Call it on a
// graphic that has a shape with a contour; the tests assert the graphic count first.
const PWContour_IF& onlyContour(DEGraphic& element)
{
    const PWContourList& contours = element.getShape()->getPath().contours();
    EXPECT_EQ(contours.size(), 1u);
    return contours.front();
}

void expectAt(const PWPosition& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, kNear);
    EXPECT_NEAR(p.y, y, kNear);
}

// ---------------------------------------------------------------- multi-line

TEST_F(DrawingToolTest, ClicksFixNodesAndADoubleClickAppendsTheOpenLine)
{
    choose(kMultiLineToolId);
    click(10, 10);
    move(40, 10);
    click(40, 10);
    move(40, 40);
    click(40, 40);
    move(70, 40);
    click(70, 40);
    // The second press carries a click count of 2 and lands on the last node, so it ends the line
    // without adding a segment: four nodes give three curves.
    press(70, 40, 0, 2);
    release(70, 40, 0, 2);
    ASSERT_EQ(graphicCount(), 1);
    const PWContour_IF& contour = onlyContour(graphic(0));
    EXPECT_FALSE(contour.isClosed());
    ASSERT_EQ(contour.curves().size(), 3u);
    // Contour points are relative to the graphic's location, so it is added back before comparing
    // with the clicked positions.
    const PWPosition at = graphic(0).getLocation().position;
    expectAt(contour.curves().front().firstPoint() + at, 10, 10);
    expectAt(contour.curves().back().lastPoint() + at, 70, 40);
    EXPECT_FALSE(graphic(0).getGraphicStyle().getHasFill());
    // A finished line hands over to the pointer tool, and the whole series of clicks counts as one
    // undo step.
    EXPECT_EQ(m_context->getToolId(), kPointerToolId);
    EXPECT_EQ(m_document.getUndoCount(), 1u);
}

TEST_F(DrawingToolTest, EndingNearTheStartClosesTheLineOnTheStartNode)
{
    choose(kMultiLineToolId);
    // Two view units, turned into page distance by the current scale, so the end lies near the
    // start without touching it.
    const double near = 2.0 * scale();
    click(10, 10);
    move(50, 10);
    click(50, 10);
    move(50, 50);
    click(50, 50);
    move(10 + near, 10);
    click(10 + near, 10);
    click(10 + near, 10, 0, 2);
    ASSERT_EQ(graphicCount(), 1);
    const PWContour_IF& contour = onlyContour(graphic(0));
    EXPECT_TRUE(contour.isClosed());
    // Compared exactly, not within a tolerance: the end must have been moved onto the start node,
    // although the last click was 2 view units away from it.
    EXPECT_EQ(contour.curves().back().lastPoint(), contour.curves().front().firstPoint());
}

TEST_F(DrawingToolTest, RepeatedClicksOnOneNodeAddNoZeroLengthSegment)
{
    choose(kMultiLineToolId);
    click(10, 10);
    click(10, 10);
    move(30, 10);
    click(30, 10);
    click(30, 10);
    move(30, 30);
    click(30, 30);
    click(30, 30, 0, 2);
    ASSERT_EQ(graphicCount(), 1);
    const PWContour_IF& contour = onlyContour(graphic(0));
    // Six clicks fall on three distinct nodes, (10, 10), (30, 10) and (30, 30), which leaves two
    // segments.
    ASSERT_EQ(contour.curves().size(), 2u);
    for (const PWCurve_IF& curve : contour.curves())
        EXPECT_GT(curve.length(), 1e-6);
}

TEST_F(DrawingToolTest, DoubleClickWithoutASegmentMakesNothing)
{
    choose(kMultiLineToolId);
    click(10, 10);
    // The first click has already begun a line, so this double click has to end one that holds a
    // single node and no segment.
    click(10, 10, 0, 2);
    EXPECT_EQ(graphicCount(), 0);
    EXPECT_EQ(m_document.getUndoCount(), 0u);
}

TEST_F(DrawingToolTest, EscapeDiscardsAndDeleteTakesNodesBackOneByOne)
{
    // Casting to a reference throws if the id brings up another kind of tool, so the test stops
    // here instead of going on with a wrong object.
    auto& tool = dynamic_cast<MultiLineTool&>(choose(kMultiLineToolId));
    click(10, 10);
    move(30, 10);
    click(30, 10);
    m_context->cancelOperation();
    EXPECT_FALSE(tool.isBuilding());

    click(10, 10);
    move(30, 10);
    click(30, 10);
    move(30, 30);
    // Two nodes are fixed, at (10, 10) and (30, 10). The first delete takes back the second node
    // and leaves the line under way; the next one takes the start node and ends it.
    m_context->deleteBackward();
    EXPECT_TRUE(tool.isBuilding());
    m_context->deleteBackward();
    EXPECT_FALSE(tool.isBuilding());
    EXPECT_EQ(graphicCount(), 0);
}

TEST_F(DrawingToolTest, SegmentKeysChooseKindAndOrientationAcrossLines)
{
    auto& tool = dynamic_cast<MultiLineTool&>(choose(kMultiLineToolId));
    // The keys arrive before the first click, so the settings must hold for a line that has not
    // begun yet.
    m_context->keyTyped('3');
    m_context->keyTyped('v');
    m_context->keyTyped('x');
    EXPECT_EQ(tool.segmentKind(), kBalancedCurveSegment);
    EXPECT_EQ(tool.orientation(), kVertical);
    click(10, 10);
    move(40, 30);
    click(40, 30);
    click(40, 30, 0, 2);
    ASSERT_EQ(graphicCount(), 1);
    const PWContour_IF& contour = onlyContour(graphic(0));
    ASSERT_EQ(contour.curves().size(), 1u);
    EXPECT_EQ(contour.curves().front().typeCode(), PWCurveType::Bezier);
    // Appending the line left this tool; choosing it again must bring back the same segment kind,
    // not a default.
    m_context->setTool(kMultiLineToolId);
    EXPECT_EQ(tool.segmentKind(), kBalancedCurveSegment);
}

TEST_F(DrawingToolTest, ShiftTurnsStraightSegmentsToFiveDegreeSteps)
{
    auto& tool = dynamic_cast<MultiLineTool&>(choose(kMultiLineToolId));
    click(10, 10);
    m_context->flagsChanged(kModShift);
    // From (10, 10) to (50, 11) the direction is about 1.4 degrees. The nearest multiple of five
    // is 0, so the preview must come out level.
    move(50, 11, kModShift);
    const PWCurve_IF* preview = tool.builder().currentSegment();
    ASSERT_NE(preview, nullptr);
    EXPECT_NEAR(preview->lastPoint().y, preview->firstPoint().y, 1e-9);
}

TEST(MultiLineSegments, CurvesJoinTheirEndsAsTheirKindsDemand)
{
    const PWPosition s(0, 0);
    const PWPosition e(10, 4);
    const PWBezierDef arc = quarterArcSegment(s, e, false);
    // 0.5522847 is the usual handle length for drawing a quarter circle as a cubic curve. Over a
    // width of 10 the first handle reaches x = 5.522847; over a height of 4 the second one stops
    // 2.209 short of the end, at y = 1.791.
    expectAt(arc.pointAt(1), 5.522847, 0);
    expectAt(arc.pointAt(2), 10, 4 - 0.5522847 * 4);
    const PWBezierDef upright = quarterArcSegment(s, e, true);
    expectAt(upright.pointAt(1), 0, 0.5522847 * 4);
    // The wave ends level with its start, swinging by the height difference.
    const PWBezierDef wave = waveSegment(s, e);
    expectAt(wave.lastPoint(), 10, 0);
    EXPECT_GT(wave.pointAt(1).y, 0.0);
    EXPECT_LT(wave.pointAt(2).y, 0.0);
    // Straight curves keep their handles on the chord; ski slopes leave and arrive level.
    const PWBezierDef straight = straightCurveSegment(s, e);
    // The start is the origin, so a zero cross product with the end point means that the handle
    // lies on the chord.
    EXPECT_NEAR(straight.pointAt(1).cross(e), 0.0, 1e-9);
    const PWBezierDef ski = skiSlopeSegment(s, e);
    EXPECT_NEAR(ski.pointAt(1).y, 0.0, 1e-12);
    EXPECT_NEAR(ski.pointAt(2).y, 4.0, 1e-12);
    // A leftward horizontal balanced curve still leaves horizontally.
    const PWBezierDef left = balancedCurveFromPoint(s, PWPosition(-10, 4), kHorizontal);
    EXPECT_NEAR(left.pointAt(1).y, 0.0, 1e-9);
    EXPECT_LT(left.pointAt(1).x, 0.0);
    expectAt(left.lastPoint(), -10, 4);
}

TEST(MultiLineSegments, TangentialSegmentsContinueThePreviousDirection)
{
    PWLineSegDef previous(PWPosition(0, 0), PWPosition(0, 10));
    previous.update();
    // The (0, 0) passed in is not where a tangential segment starts: it begins at the previous
    // segment's end, (0, 10), as the straight line below confirms.
    const std::unique_ptr<PWCurve_IF> arc =
        buildMultiLineSegment(kFilletSegment, kTangential, &previous, PWPosition(0, 0), PWPosition(5, 15));
    ASSERT_EQ(arc->pointCount(), 4u);
    // Leaves upwards, as the previous segment ran.
    EXPECT_NEAR(arc->pointAt(1).x, 0.0, 1e-9);
    EXPECT_GT(arc->pointAt(1).y, 10.0);
    expectAt(arc->lastPoint(), 5, 15);
    const std::unique_ptr<PWCurve_IF> line =
        buildMultiLineSegment(kStraightLineSegment, kTangential, &previous, PWPosition(0, 0), PWPosition(5, 15));
    EXPECT_EQ(line->typeCode(), PWCurveType::LineSegment);
    expectAt(line->firstPoint(), 0, 10);
}

TEST(MultiLineSegments, FinishingClosesOnlyWithinTheDistance)
{
    struct Case {
        double endX;
        bool closed;
    };
    // Both outlines start at (0, 0) and end at (endX, 0), so endX is the gap itself: 0.5 is within
    // the distance of 1.0 and closes, 2.0 is not and stays open.
    for (const Case c : {Case{0.5, true}, Case{2.0, false}}) {
        PWContourDef contour;
        contour.appendCurve(PWLineSegDef(PWPosition(0, 0), PWPosition(10, 0)), false);
        contour.appendCurve(PWLineSegDef(PWPosition(10, 0), PWPosition(c.endX, 10)), false);
        contour.appendCurve(PWLineSegDef(PWPosition(c.endX, 10), PWPosition(c.endX, 0)), false);
        contour.update();
        const PWContourDef finished = MultiLineTool::finishedContour(contour, 1.0);
        EXPECT_EQ(finished.isClosed(), c.closed) << c.endX;
        if (c.closed) {
            // Closing moves the last point from (0.5, 0) onto the start; it does not add a short
            // extra segment.
            EXPECT_EQ(finished.curves().back().lastPoint(), PWPosition(0, 0));
        }
    }
}

// ---------------------------------------------------------------- scribble

PWPolyLineDef polyLine(const std::vector<PWPosition>& points)
{
    PWPolyLineDef line;
    for (const PWPosition& p : points)
        line.appendPoint(p);
    line.update();
    return line;
}

// A scribble keeps its points in a single curve, so the first curve's count stands for the
// outline. An outline without curves counts as 0.
std::size_t pointsOf(const PWContourDef& contour)
{
    return contour.curves().empty() ? 0 : contour.curves().front().pointCount();
}

TEST(ScribbleOutline, ThinsToTurnsAndClosesNearItsStart)
{
    struct Case {
        const char* what;
        std::vector<PWPosition> samples;
        std::size_t points;
        bool closed;
    };
    // Every case uses a closing distance of 1. In the 4 degree case the last step rises 0.07 over
    // 1, too slight a turn to keep the middle point, while the right angle keeps its corner. The
    // loop ends 0.5 from its start, so its last sample moves onto the start and the count stays 5.
    // With three samples the same gap of 0.5 does not close.
    const Case cases[] = {
        {"straight", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 2, false},
        {"nearly straight (4 degrees)", {{0, 0}, {1, 0}, {2, 0.07}}, 2, false},
        {"one corner", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}, 3, false},
        {"loop back to the start", {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0.5}}, 5, true},
        {"three samples never close", {{0, 0}, {5, 0}, {0.5, 0}}, 3, false},
        {"ends too far to close", {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 2}}, 5, false},
    };
    for (const Case& c : cases) {
        const PWContourDef contour = ScribbleTool::scribbleContour(polyLine(c.samples), 1.0);
        EXPECT_EQ(pointsOf(contour), c.points) << c.what;
        EXPECT_EQ(contour.isClosed(), c.closed) << c.what;
        if (c.closed) {
            EXPECT_EQ(contour.curves().front().lastPoint(), contour.curves().front().firstPoint()) << c.what;
        }
    }
}

TEST_F(DrawingToolTest, StraightScribbleGivesTwoPoints)
{
    choose(kScribbleToolId);
    press(10, 10);
    // Twenty-five drags follow the press, all on one level line, so thinning has to drop
    // everything between the two ends.
    for (int x = 12; x <= 60; x += 2)
        drag(x, 10);
    release(60, 10);
    ASSERT_EQ(graphicCount(), 1);
    const PWContour_IF& contour = onlyContour(graphic(0));
    ASSERT_EQ(contour.curves().size(), 1u);
    EXPECT_EQ(contour.curves().front().pointCount(), 2u);
    EXPECT_FALSE(graphic(0).getGraphicStyle().getHasFill());
    EXPECT_EQ(m_context->getToolId(), kPointerToolId);
    EXPECT_EQ(m_document.getUndoCount(), 1u);
}

TEST_F(DrawingToolTest, ScribbleDropsSamplesWithinTwiceTheViewScale)
{
    auto& tool = dynamic_cast<ScribbleTool&>(choose(kScribbleToolId));
    const double s = scale();
    press(10, 10);
    drag(10 + 1.5 * s, 10);
    EXPECT_EQ(tool.samples().pointCount(), 1u);
    // The distance counts from the last kept sample at 10, not from the dropped one: 2.5 units
    // pass the limit of 2, whereas the step from the dropped sample is only 1 unit.
    drag(10 + 2.5 * s, 10);
    EXPECT_EQ(tool.samples().pointCount(), 2u);
    m_context->cancelOperation();
    // The release still arrives after the cancel and must not append the samples gathered before
    // it.
    release(10 + 2.5 * s, 10);
    EXPECT_EQ(graphicCount(), 0);
}

TEST_F(DrawingToolTest, ClickWithTheScribbleToolMakesNothing)
{
    choose(kScribbleToolId);
    click(10, 10);
    EXPECT_EQ(graphicCount(), 0);
    // Only a finished scribble returns to the pointer tool; a click that made nothing leaves this
    // one chosen.
    EXPECT_EQ(m_context->getToolId(), kScribbleToolId);
}

} // namespace
} // namespace Q7_NS::test

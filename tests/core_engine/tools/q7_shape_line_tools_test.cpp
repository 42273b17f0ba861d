// The shape tools and the straight line tool, driven through a document window's context:
// what they append, with which style and bounds, which tool follows, and the gestures that
// must make nothing.

#include "core_engine/tools/drawing_tool_fixture.h"

#include "core_engine/shapes/q7_preset_shapes.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/tools/q7_line_seg_tool.h"
#include "core_engine/tools/q7_shape_tool.h"

#include <cmath>
#include <numbers>

namespace Q7_NS::test {
namespace {

// Absolute tolerance for coordinates read back after a gesture. Checks on pure geometry or on
// directions use tighter limits of their own, down to 1e-9, and checks on path length use 1e-3.
constexpr double kNear = 1e-4;

void expectBounds(const PWBounds& bounds, double x, double y, double width, double height)
{
    // A failed ASSERT returns from this helper but not from the test that called it: invalid
    // bounds skip the four comparisons below, and the calling test runs on with a failure
    // recorded.
    ASSERT_TRUE(bounds.valid);
    EXPECT_NEAR(bounds.origin.x, x, kNear);
    EXPECT_NEAR(bounds.origin.y, y, kNear);
    EXPECT_NEAR(bounds.extents.width, width, kNear);
    EXPECT_NEAR(bounds.extents.height, height, kNear);
}

TEST_F(DrawingToolTest, EveryPresetHasAShapeToolAndLineShapesDrawNoFill)
{
    // The casts give the braced list a single element type, without which the range-for could not
    // deduce it.
    for (long id : {long(kLineSegToolId), long(kMultiLineToolId), long(kScribbleToolId)})
        EXPECT_NE(toolFactories().find(id), nullptr) << id;
    for (const PWPresetShape& preset : presetShapes()) {
        const ToolFactory* factory = toolFactories().find(preset.id);
        // ASSERT rather than EXPECT, because the next line calls through this pointer; the same
        // holds for the cast result before toolName() is read.
        ASSERT_NE(factory, nullptr) << preset.id;
        const std::unique_ptr<Tool_IF> tool = (*factory)();
        const auto* shapeTool = dynamic_cast<const ShapeTool*>(tool.get());
        ASSERT_NE(shapeTool, nullptr) << preset.id;
        EXPECT_STREQ(shapeTool->toolName(), preset.name);
        // Ids from 300 to 399 are the shapes without a fill: 302 fails both halves of the
        // condition and must be unfilled, while 207 passes the first half and 502 the second, so
        // both must be filled. A new preset has to take an id on the matching side of these
        // limits.
        EXPECT_EQ(shapeTool->isFilled(), preset.id < 300 || preset.id >= 400) << preset.id;
        EXPECT_EQ(shapeTool->toolStyle().getHasFillets(), preset.hasCorners) << preset.id;
        EXPECT_TRUE(shapeTool->isDrawingTool());
    }
}

TEST_F(DrawingToolTest, DraggedRectangleSpansTheDragAsOneUndoableCommandAndHandsOverToThePointer)
{
    choose(102);
    dragFromTo(10, 10, 40, 30);
    ASSERT_EQ(graphicCount(), 1);
    DEGraphic& made = graphic(0);
    // Width and height are differences of the two drag points: 40 - 10 = 30 and 30 - 10 = 20.
    expectBounds(spreadBounds(made), 10, 10, 30, 20);
    EXPECT_TRUE(made.getGraphicStyle().getHasStroke());
    EXPECT_TRUE(made.getGraphicStyle().getHasFill());
    EXPECT_DOUBLE_EQ(made.getGraphicStyle().getStrokeWidth(), kOnePointStroke);
    EXPECT_EQ(m_context->getToolId(), kPointerToolId);
    EXPECT_EQ(m_context->selection().numSelectedGraphics(), 1u);
    // One entry covers the shape together with its style, so the single undo below has to take the
    // graphic away again. The reference made is not read after that undo.
    EXPECT_EQ(m_document.getUndoCount(), 1u);
    m_document.undo();
    EXPECT_EQ(graphicCount(), 0);
}

TEST_F(DrawingToolTest, CapsLockKeepsTheShapeToolForTheNextShape)
{
    choose(200);
    m_context->flagsChanged(kModCapsLock);
    dragFromTo(10, 10, 30, 30, kModCapsLock);
    // There is no choose() between the two drags, so a second graphic can appear just if the shape
    // tool was still current after the first. The modifier goes in twice, as a flags change and
    // with the drag itself.
    dragFromTo(50, 50, 60, 70, kModCapsLock);
    EXPECT_EQ(graphicCount(), 2);
    EXPECT_EQ(m_context->getToolId(), 200);
}

TEST_F(DrawingToolTest, ShiftKeepsThePresetsProportionsAndOptionSpansAboutThePress)
{
    // The rounded-ends rectangle is twice as wide as high.
    struct Case {
        uint64_t flags;
        double x, y, width, height;
    };
    // The drag runs from (20, 20) to (60, 60). Shift keeps the width of 40 and halves the height
    // to 20. Option makes the press the centre, so x runs from 20 - 40 = -20 to 60, which is 80
    // wide. With both, the half size is 40 by 20 about (20, 20), giving x from -20 and y from 0,
    // 80 by 40.
    const Case cases[] = {
        {0, 20, 20, 40, 40},
        {kModShift, 20, 20, 40, 20},
        {kModOption, -20, -20, 80, 80},
        {kModShift | kModOption, -20, 0, 80, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        choose(207);
        // The graphics of earlier cases stay in the document, so the count before the drag is also
        // the index of the graphic this case appends.
        const long before = graphicCount();
        m_context->flagsChanged(c.flags);
        dragFromTo(20, 20, 60, 60, c.flags);
        // The modifiers are let go before the next case, which would otherwise choose its tool
        // with the old ones still down.
        m_context->flagsChanged(0);
        ASSERT_EQ(graphicCount(), before + 1);
        expectBounds(spreadBounds(graphic(before)), c.x, c.y, c.width, c.height);
    }
}

TEST_F(DrawingToolTest, GesturesWithoutAnAreaMakeNothing)
{
    choose(102);
    click(10, 10);
    // This drag is 40 wide with no height, and the next is 40 high with no width; either one alone
    // must be refused. The three gestures share one choose(), so the tool also has to stay current
    // after each refusal, as the last check confirms.
    dragFromTo(10, 10, 50, 10);
    dragFromTo(10, 10, 10, 50);
    EXPECT_EQ(graphicCount(), 0);
    EXPECT_EQ(m_document.getUndoCount(), 0u);
    EXPECT_EQ(m_context->getToolId(), 102);
}

TEST_F(DrawingToolTest, ReleaseAwayFromTheLastDragStillSpansTheLastDrag)
{
    choose(102);
    press(10, 10);
    drag(30, 40);
    release(90, 90);
    ASSERT_EQ(graphicCount(), 1);
    // The size comes from the last drag point: 30 - 10 = 20 by 40 - 10 = 30. Taking the release
    // point instead would give 80 by 80.
    expectBounds(spreadBounds(graphic(0)), 10, 10, 20, 30);
}

TEST_F(DrawingToolTest, DoubleClickGoesToThePointerToolWithItsClickCount)
{
    choose(102);
    click(10, 10);
    // The arguments after the position are the flags and the click count. The first click makes
    // nothing and so leaves the shape tool current, which is why this second press still reaches
    // it.
    press(10, 10, 0, 2);
    EXPECT_EQ(m_context->getToolId(), kPointerToolId);
    // Comparing the whole vector shows that the pointer tool got exactly one press, and that its
    // count was still 2 rather than starting again at 1.
    EXPECT_EQ(m_pointer.pressClicks, std::vector<int>{2});
    EXPECT_EQ(graphicCount(), 0);
}

TEST_F(DrawingToolTest, CommandMakesATextShapeAndTheNextPlainShapeGetsStrokeAndFillBack)
{
    // The cast to a reference throws if the chosen tool is of another type. The reference is read
    // again further down, after the context has moved on to the text tool.
    auto& tool = dynamic_cast<ShapeTool&>(choose(200));
    m_context->flagsChanged(kModCommand);
    dragFromTo(10, 10, 40, 40, kModCommand);
    m_context->flagsChanged(0);
    ASSERT_EQ(graphicCount(), 1);
    EXPECT_FALSE(graphic(0).getGraphicStyle().getHasStroke());
    EXPECT_FALSE(graphic(0).getGraphicStyle().getHasFill());
    EXPECT_NE(graphic(0).getBoundedLayoutContainer(), nullptr);
    EXPECT_EQ(m_context->getToolId(), kTextToolId);
    // The caret waits at the start of the new frame's text.
    EXPECT_NE(m_context->selection().getTextCursor(), nullptr);
    EXPECT_EQ(m_context->selection().numSelectedGraphics(), 0u);
    EXPECT_FALSE(tool.toolStyle().getHasStroke());

    // The style left by the text shape has no stroke, as checked just above. The second graphic
    // can have stroke and fill again just if the tool puts them back when Command is up.
    m_context->setTool(200);
    dragFromTo(50, 50, 70, 70);
    ASSERT_EQ(graphicCount(), 2);
    EXPECT_TRUE(graphic(1).getGraphicStyle().getHasStroke());
    EXPECT_TRUE(graphic(1).getGraphicStyle().getHasFill());
}

TEST_F(DrawingToolTest, TextShapeWithoutATextToolKeepsTheHistoryAndGoesToThePointer)
{
    // With its entry erased, the application manager has no text tool to hand over to after the
    // text shape, so the pointer tool has to take its place.
    m_app.tools.erase(kTextToolId);
    choose(200);
    dragFromTo(10, 10, 40, 40);
    // The first shape has already handed over to the pointer tool, so Command goes down before the
    // shape tool is chosen again: the tool becomes current with the modifier already held.
    m_context->flagsChanged(kModCommand);
    m_context->setTool(200);
    dragFromTo(50, 50, 70, 70, kModCommand);
    m_context->flagsChanged(0);
    EXPECT_EQ(graphicCount(), 2);
    // One entry for the plain shape and one for the text shape. The failed change to a text tool
    // must neither drop the earlier entry nor add one.
    EXPECT_EQ(m_document.getUndoCount(), 2u);
    EXPECT_EQ(m_context->getToolId(), kPointerToolId);
}

TEST_F(DrawingToolTest, LineShapesAreDrawnWithoutFill)
{
    choose(302);
    dragFromTo(10, 10, 50, 40);
    ASSERT_EQ(graphicCount(), 1);
    EXPECT_FALSE(graphic(0).getGraphicStyle().getHasFill());
    EXPECT_TRUE(graphic(0).getGraphicStyle().getHasStroke());
}

TEST_F(DrawingToolTest, StarToolsDrawAPlainOutline)
{
    choose(502);
    dragFromTo(10, 10, 50, 50);
    ASSERT_EQ(graphicCount(), 1);
    EXPECT_EQ(graphic(0).getShape()->getClassName(), "GenericShape");
    expectBounds(spreadBounds(graphic(0)), 10, 10, 40, 40);
}

TEST_F(DrawingToolTest, RubberBandOnlyRepairsAroundTheRectangleAndItsReadout)
{
    choose(102);
    press(10, 10);
    drag(40, 30);
    // Overlay regions are in the view's model coordinates, not in the spread's, so the spread's
    // position is added to the expected values. The rectangle from (10, 10), 30 by 20, grown by 2
    // on each side, starts at (8, 8) and is 34 by 24. The check reads the first region, so the
    // order in which the tool adds its regions matters.
    std::vector<PWBounds> regions;
    m_context->getTool()->buildOverlay(regions);
    ASSERT_FALSE(regions.empty());
    const PWPosition origin = m_context->getSpreadLocation().position;
    // The rectangle grown by 2 mm.
    expectBounds(regions.front(), origin.x + 8, origin.y + 8, 34, 24);
    release(40, 30);
}

TEST_F(DrawingToolTest, FeedbackIsDrawnOnlyWhileAGestureIsUnderWay)
{
    // Every drawing tool's feedback, with and without modifiers, reaches the canvas only
    // while its gesture is under way.
    struct Case {
        long tool;
        uint64_t flags;
    };
    for (const Case c : {Case{102, 0}, Case{206, kModCommand}, Case{302, kModShift | kModOption},
                         Case{kScribbleToolId, 0}}) {
        SCOPED_TRACE(c.tool);
        choose(c.tool);
        m_context->flagsChanged(c.flags);
        press(10, 10, c.flags);
        drag(30, 20, c.flags);
        // Emptied after the first drag, so the log read below holds just what the second drag and
        // the redraw put on the canvas.
        m_canvas->resetCounts();
        drag(40, 30, c.flags);
        m_context->drawView();
        EXPECT_FALSE(m_canvas->log().empty());
        // The cancel comes while the button is still down, so the release after it reaches a
        // gesture that has already ended. After a further move the tool must report no region to
        // repair.
        m_context->cancelOperation();
        release(40, 30, c.flags);
        m_context->flagsChanged(0);
        m_canvas->resetCounts();
        move(50, 50);
        std::vector<PWBounds> regions;
        m_context->getTool()->buildOverlay(regions);
        EXPECT_TRUE(regions.empty());
        m_context->setTool(kPointerToolId);
    }
}

TEST_F(DrawingToolTest, ClickToolsShowTheirLineBetweenClicksUntilEscape)
{
    for (const long id : {long(kLineSegToolId), long(kMultiLineToolId)}) {
        SCOPED_TRACE(id);
        choose(id);
        click(10, 10);
        m_canvas->resetCounts();
        // A move without a button, after one click has placed the first node, is enough for these
        // tools to have a line to show.
        move(30, 20);
        m_context->drawView();
        EXPECT_FALSE(m_canvas->log().empty());
        std::vector<PWBounds> regions;
        m_context->getTool()->buildOverlay(regions);
        EXPECT_FALSE(regions.empty());
        m_context->cancelOperation();
        // The vector still holds the regions from before the cancel; without emptying it the check
        // below could not tell them from new ones.
        regions.clear();
        m_context->getTool()->buildOverlay(regions);
        EXPECT_TRUE(regions.empty());
        m_context->setTool(kPointerToolId);
    }
}

TEST_F(DrawingToolTest, FeedbackPassesLeaveTheViewWhereItWasAndTheLineEndsUnderThePointer)
{
    // The pointer stays on its screen pixel while the feedback is drawn: a pass that moved the
    // view would put the next node far from the pointer.
    struct Case {
        long tool;
        bool clicks; // placed by clicks, else by a drag
    };
    for (const Case& c : {Case{kLineSegToolId, true}, Case{kMultiLineToolId, true}, Case{102, false},
                         Case{kScribbleToolId, false}}) {
        SCOPED_TRACE(c.tool);
        choose(c.tool);
        // A device position worked out once, before the feedback is drawn. The same pixel is used
        // for the later events, so a view that had moved would map it to another place in the
        // spread.
        const PWPosition end = at(40, 30);
        if (c.clicks) {
            click(10, 10);
            m_context->mouseMoved(end, 0, 0);
        } else {
            press(10, 10);
            drag(25, 20);
            drag(40, 30);
        }
        const PWPosition before = m_view->getOffset();
        // With the view at the origin, a pass that reset the offset to zero would go unnoticed;
        // this makes sure that the comparison below can fail.
        ASSERT_GT(before.length(), 1.0) << "the view stands away from the model's origin";
        // Two passes, so that a shift which shows up or adds up on the second one is caught as
        // well.
        for (int pass = 0; pass < 2; ++pass)
            m_context->drawView(end, 0);
        EXPECT_NEAR(m_view->getOffset().x, before.x, kNear);
        EXPECT_NEAR(m_view->getOffset().y, before.y, kNear);
        // The line is finished on the unchanged pixel, and its end has to read back as (40, 30).
        // It is the first case and the others are cancelled, so the count of one graphic holds.
        if (c.tool == kLineSegToolId) {
            m_context->mouseMoved(end, 0, 0);
            m_context->mouseDown(end, 0, 1);
            m_context->mouseUp(end, 0, 1);
            ASSERT_EQ(graphicCount(), 1);
            const std::vector<PWPosition> points = spreadPoints(graphic(0));
            ASSERT_EQ(points.size(), 2u);
            EXPECT_NEAR(points[1].x, 40, kNear);
            EXPECT_NEAR(points[1].y, 30, kNear);
        } else {
            m_context->cancelOperation();
            // A drag still has its button down after the cancel and needs the release; the tools
            // that work by clicks have none down.
            if (!c.clicks)
                release(40, 30);
        }
        m_context->setTool(kPointerToolId);
    }
}

TEST(FiveDegreeConstraint, TurnsToTheNearestStepAndKeepsTheLength)
{
    struct Case {
        double degrees;
        double expected;
    };
    // In steps of five, 47 is 9.4 and goes to 9, which is 45; the tie at 47.5 goes up to 50.
    // 359.97 rounds to 360 and must read as 0, and -47 is the same as 313, which goes to 315.
    const Case cases[] = {{47.0, 45.0}, {47.5, 50.0}, {359.97, 0.0}, {182.4, 180.0}, {-47.0, 315.0}};
    for (const Case& c : cases) {
        const double radians = c.degrees * std::numbers::pi / 180.0;
        // The start lies away from the origin, so a constraint that turned the end about (0, 0)
        // instead of about the start would fail.
        const PWPosition start(3, 4);
        const PWPosition end = start + PWPosition(10.0 * std::cos(radians), 10.0 * std::sin(radians));
        const PWPosition constrained = constrainToFiveDegrees(start, end);
        EXPECT_NEAR(directionDegrees(constrained - start), c.expected, 1e-9) << c.degrees;
        EXPECT_NEAR(distance(constrained, start), 10.0, 1e-9) << c.degrees;
    }
}

TEST_F(DrawingToolTest, TwoClicksAppendAOnePointLineWithoutFill)
{
    choose(kLineSegToolId);
    click(10, 10);
    // The end node follows moves made without a button, so the pointer is moved to the end point
    // before the second click.
    move(40, 30);
    click(40, 30);
    ASSERT_EQ(graphicCount(), 1);
    const std::vector<PWPosition> points = spreadPoints(graphic(0));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x, 10, kNear);
    EXPECT_NEAR(points[0].y, 10, kNear);
    EXPECT_NEAR(points[1].x, 40, kNear);
    EXPECT_NEAR(points[1].y, 30, kNear);
    EXPECT_FALSE(graphic(0).getGraphicStyle().getHasFill());
    EXPECT_DOUBLE_EQ(graphic(0).getGraphicStyle().getStrokeWidth(), kOnePointStroke);
    EXPECT_EQ(m_context->getToolId(), kPointerToolId);
    EXPECT_EQ(m_document.getUndoCount(), 1u);
}

TEST_F(DrawingToolTest, APressDraggedAndReleasedPlacesOnlyTheStartNodeAndTheNextClickEndsTheLine)
{
    // The line tool works by two clicks: a quick drag is a press that sets the start node, and
    // the drag itself leaves the end node where it was until the pointer moves without a button.
    choose(kLineSegToolId);
    press(10, 10);
    drag(25, 15);
    drag(40, 30);
    release(40, 30);
    EXPECT_EQ(graphicCount(), 0);
    move(50, 20);
    click(50, 20);
    ASSERT_EQ(graphicCount(), 1);
    const std::vector<PWPosition> points = spreadPoints(graphic(0));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x, 10, kNear);
    EXPECT_NEAR(points[0].y, 10, kNear);
    // The end is where the later move and click were, not (40, 30) where the button of the first
    // press came up.
    EXPECT_NEAR(points[1].x, 50, kNear);
    EXPECT_NEAR(points[1].y, 20, kNear);
}

TEST_F(DrawingToolTest, ShiftLineAt47DegreesBecomes45WithItsLengthKept)
{
    choose(kLineSegToolId);
    const double radians = 47.0 * std::numbers::pi / 180.0;
    const double x = 10 + 40 * std::cos(radians);
    const double y = 10 + 40 * std::sin(radians);
    click(10, 10);
    // Shift goes down after the first click, so just the end node is constrained. The pointer at
    // 47 degrees is near (37.28, 39.25); turned to 45 degrees at the same length of 40, the end
    // lies near (38.28, 38.28).
    m_context->flagsChanged(kModShift);
    move(x, y, kModShift);
    click(x, y, kModShift);
    ASSERT_EQ(graphicCount(), 1);
    const std::vector<PWPosition> points = spreadPoints(graphic(0));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(directionDegrees(points[1] - points[0]), 45.0, 1e-6);
    EXPECT_NEAR(distance(points[0], points[1]), 40.0, 1e-3);
}

TEST_F(DrawingToolTest, DoubleClickOnTheStartNodeMakesNoZeroLengthLine)
{
    choose(kLineSegToolId);
    click(10, 10);
    // The second press falls on the start node itself. It has to be refused without ending the
    // line, so that the click at (30, 10) completes one of length 30 - 10 = 20.
    click(10, 10, 0, 2);
    EXPECT_EQ(graphicCount(), 0);
    // The start node still waits for its end.
    move(30, 10);
    click(30, 10);
    ASSERT_EQ(graphicCount(), 1);
    EXPECT_NEAR(graphic(0).getShape()->getPath().length(), 20.0, 1e-3);
}

TEST_F(DrawingToolTest, OptionMakesTheStartNodeTheMidpoint)
{
    choose(kLineSegToolId);
    click(20, 20);
    m_context->flagsChanged(kModOption);
    move(30, 25, kModOption);
    click(30, 25, kModOption);
    ASSERT_EQ(graphicCount(), 1);
    const std::vector<PWPosition> points = spreadPoints(graphic(0));
    ASSERT_EQ(points.size(), 2u);
    // With the pointer at (30, 25) and the middle at (20, 20), the other end is (10, 15).
    // Comparing the averages leaves open which of the two ends is stored first.
    EXPECT_NEAR((points[0].x + points[1].x) / 2.0, 20, kNear);
    EXPECT_NEAR((points[0].y + points[1].y) / 2.0, 20, kNear);
}

TEST_F(DrawingToolTest, EscapeTakesTheStartNodeBack)
{
    auto& tool = dynamic_cast<LineSegTool&>(choose(kLineSegToolId));
    click(10, 10);
    // Phase 0 is waiting for a start node, and phase 1 has one placed and waits for the end.
    EXPECT_EQ(tool.phase(), 1);
    move(20, 20);
    EXPECT_EQ(tool.mouseActionText(), "");
    m_context->cancelOperation();
    EXPECT_EQ(tool.phase(), 0);
    // If the cancelled node were still held, this click would end a line from (10, 10). It has to
    // start a new one instead, so the finished line begins at x = 70.
    click(70, 70);
    EXPECT_EQ(tool.phase(), 1);
    move(80, 70);
    click(80, 70);
    ASSERT_EQ(graphicCount(), 1);
    EXPECT_NEAR(spreadPoints(graphic(0)).front().x, 70, kNear);
}

} // namespace
} // namespace Q7_NS::test

// The zoom tool in an active context: every press zooms about the pointer by the stored
// single-precision factors, a drag pans the view with the pointer, Shift switches between
// zooming in and out, and the information texts follow the state.

#include "tool_context_fixture.h"

#include "core_engine/tools/q7_zoom_tool.h"

#include "core_engine/foundation/q7_interaction_services.h"

#include <gtest/gtest.h>

#include <functional>

namespace Q7_NS::test {
namespace {

class ZoomToolTest : public ToolContextFixture {
protected:
    void SetUp() override
    {
        ToolContextFixture::SetUp();
        context->setZoom(100.0);
        use(tool, kZoomToolId);
        move(at(50, 50));
    }

    ZoomTool tool;
};

TEST_F(ZoomToolTest, EachPressZoomsByTheStoredFactorsAboutThePointer)
{
    ASSERT_DOUBLE_EQ(context->getZoom(), 100.0);
    const PWPosition pointer = at(50, 50);
    const PWPosition model = view->deviceToWorld(pointer);
    click(pointer);
    EXPECT_DOUBLE_EQ(context->getZoom(), 110.0000023841858);
    EXPECT_NEAR(view->worldToDevice(model).x, pointer.x, 1e-6) << "the clicked point stays under the pointer";
    EXPECT_NEAR(view->worldToDevice(model).y, pointer.y, 1e-6);

    // Shift-click: not exactly back to 100, since the stored factors are not exact inverses.
    context->flagsChanged(kModShift);
    click(pointer, 1, kModShift);
    EXPECT_DOUBLE_EQ(context->getZoom(), 100.0 * ZoomTool::kZoomIn * ZoomTool::kZoomOut);
    EXPECT_NE(context->getZoom(), 100.0);

    // Both clicks of a double click zoom.
    context->flagsChanged(0);
    const double before = context->getZoom();
    click(pointer, 1);
    click(pointer, 2);
    EXPECT_DOUBLE_EQ(context->getZoom(), before * ZoomTool::kZoomIn * ZoomTool::kZoomIn);
}

TEST_F(ZoomToolTest, ADragPansByTheNegatedMovementOfEachStep)
{
    context->mouseDown(at(50, 50), 0, 1);
    EXPECT_EQ(tool.state(), ZoomTool::kPressedZoomIn);
    const PWPosition origin = view->getVisibleOrigin();
    tool.mouseDragged(at(60, 50), PWPosition(10, 0), 0);
    EXPECT_EQ(tool.state(), ZoomTool::kPanning);
    EXPECT_EQ(tool.mouseActionText(), "panning");
    tool.mouseDragged(at(60, 55), PWPosition(0, 5), 0);
    EXPECT_NEAR(view->getVisibleOrigin().x, origin.x - 10, 1e-6);
    EXPECT_NEAR(view->getVisibleOrigin().y, origin.y - 5, 1e-6);
    tool.mouseUp(at(60, 55), 0, 1);
    EXPECT_EQ(tool.state(), ZoomTool::kOverZoomIn);
}

TEST_F(ZoomToolTest, ShiftSwitchesBetweenZoomingInAndOutWithItsCursorAndTexts)
{
    struct Step {
        const char* name;
        std::function<void()> act;
        int state;
        int cursor;
        const char* text;
    };
    const Step steps[] = {
        {"hovering", [] {}, ZoomTool::kOverZoomIn, MCID_ZOOMIN, ""},
        {"shift down", [this] { context->flagsChanged(kModShift); }, ZoomTool::kOverZoomOut, MCID_ZOOMOUT, ""},
        {"pressed with shift", [this] { tool.mouseDown(at(50, 50), kModShift, 1); }, ZoomTool::kPressedZoomOut,
         MCID_ZOOMOUT, "click on document to zoom at click location"},
        {"shift up while pressed", [this] { context->flagsChanged(0); }, ZoomTool::kPressedZoomIn, MCID_ZOOMIN, ""},
        {"released", [this] { tool.mouseUp(at(50, 50), 0, 1); }, ZoomTool::kOverZoomIn, MCID_ZOOMIN, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(tool.state(), step.state);
        ASSERT_FALSE(cursors.empty());
        EXPECT_EQ(cursors.back(), step.cursor);
        EXPECT_EQ(tool.mouseActionText(), step.text);
    }
    context->flagsChanged(kModShift);
    const std::vector<PWToolUserAction> entries = tool.keyActionList();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].m_Enabled) << "plain click is off while Shift is held";
    EXPECT_TRUE(entries[1].m_Active);
    context->flagsChanged(kModShift | kModCommand | kModOption);
    EXPECT_FALSE(tool.keyActionList()[1].m_Enabled);
}

TEST_F(ZoomToolTest, PressingOutsideTheViewAndDraggingInDoesNotPan)
{
    tool.mouseDown(at(50, 50), 0, 1);
    tool.mouseUp(at(50, 50), 0, 1);
    const double zoom = context->getZoom();
    move(PWPosition(-50, -50));
    EXPECT_EQ(tool.state(), ZoomTool::kOutsideUp);
    tool.updateState(kToolEventMouseMoved, 0);
    // The press outside the view (the context is told, the tool sees state 5 once the left
    // button is down) followed by the first drag gives panning without a move.
    struct Pressed : MouseButtonState_IF {
        unsigned pressedMouseButtons() const override { return 1; }
    } pressed;
    MouseButtonState_IF* previous = setMouseButtonState(&pressed);
    tool.updateState(kToolEventMouseMoved, 0);
    EXPECT_EQ(tool.state(), ZoomTool::kOutsideDown);
    const PWPosition origin = view->getVisibleOrigin();
    tool.mouseDragged(at(50, 50), PWPosition(10, 10), 0);
    setMouseButtonState(previous);
    EXPECT_EQ(tool.state(), ZoomTool::kPanning);
    EXPECT_EQ(view->getVisibleOrigin(), origin);
    EXPECT_DOUBLE_EQ(context->getZoom(), zoom);
}

} // namespace
} // namespace Q7_NS::test

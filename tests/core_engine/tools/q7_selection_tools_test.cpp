// The pointer, reshape and rotate tools over a real presentation context: read-outs in the
// working units, selecting, moving, resizing, rotating and reshaping as single history
// entries, the state machine's cursors, and drags that end by deactivation.

#include "core_engine/presentation/presentation_fixture.h"

#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_main_model.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/tools/q7_pointer_tool.h"
#include "core_engine/tools/q7_reshape_tool.h"
#include "core_engine/tools/q7_rotate_tool.h"
#include "core_engine/tools/q7_tool_construction.h"
#include "core_engine/tools/q7_tool_readouts.h"
#include "core_engine/tools/q7_tool_registry.h"
#include "support/fake_application_manager.h"
#include "support/fake_render_image.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS::test {
namespace {

// ---- read-outs ----

TEST(ToolReadouts, LinearValuesReadInTheWorkingUnits)
{
    // 25.4 mm is one inch, which is 72 points or 6 picas. Fractional inches still print as
    // decimals, -0.001 rounds to zero without keeping a minus sign, and an unknown unit code such
    // as 99 falls back to millimetres.
    const struct {
        int units;
        double millimetres;
        const char* text;
    } cases[] = {
        {kUnitsInches, 25.4, "W: 1.000 in"},
        {kUnitsInchesFractions, 12.7, "W: 0.500 in"},
        {kUnitsPoints, 25.4, "W: 72.0 pt"},
        {kUnitsPicas, 25.4, "W: 6.0 pc"},
        {kUnitsMillimetres, 25.4, "W: 25.40 mm"},
        {kUnitsMillimetres, -0.001, "W: 0.00 mm"},
        {99, 3.0, "W: 3.00 mm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatLinearReadout('W', c.millimetres, c.units), c.text) << c.units << " " << c.millimetres;
}

TEST(ToolReadouts, AnglesAboveHalfATurnAlsoReadAsNegative)
{
    // The second figure is the angle less 360, so 270 also reads as -90. It appears only above
    // 180: exactly 180 reads alone, 180.01 gains -179.99. Normalising brings negative angles into
    // the positive turn and takes 359.97, just short of a full turn, to 0.
    const struct {
        double degrees;
        const char* text;
    } cases[] = {
        {270.0, "A: 270.00\u00B0 (-90.00\u00B0)"},
        {normaliseReadoutDegrees(359.97), "A: 0.00\u00B0"},
        {normaliseReadoutDegrees(-90.0), "A: 270.00\u00B0 (-90.00\u00B0)"},
        {180.0, "A: 180.00\u00B0"},
        {180.01, "A: 180.01\u00B0 (-179.99\u00B0)"},
        // An image angle is not normalised: it keeps its value and shows the negative one.
        {359.97, "A: 359.97\u00B0 (-0.03\u00B0)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatAngleReadout(c.degrees), c.text) << c.degrees;
}

// The outline starts at the shape's own origin and the location puts it on the spread, so x and y
// are the corner about which the angle, in radians, turns it. The caller owns the graphic until it
// is added to a layer.
std::unique_ptr<DEGraphic> rectangle(double x, double y, double width, double height, double angle = 0.0)
{
    auto shape = std::make_unique<GenericShape>(PWPathDef(box(0, 0, width, height)), false);
    std::unique_ptr<DEGraphic> graphic = makeDefaultShapeDE(std::move(shape));
    GraphicStyle style = graphic->getGraphicStyle();
    style.has_fill = true;
    graphic->setGraphicStyle(style);
    graphic->setLocation(PWLocation(PWPosition(x, y), PWOrientation(angle)));
    return graphic;
}

TEST(ToolReadouts, ALineReadsItsExtentsLengthAndDirection)
{
    const std::string title = "Line";
    // From (10, 10) to (7, 6) the steps are -3 and -4. Width and height drop the sign, the length
    // is 5, and the direction keeps it: 180 + 53.13 = 233.13 degrees.
    EXPECT_EQ(lineReadoutLines(PWPosition(10, 10), PWPosition(7, 6),
                               kReadoutTitle | kReadoutWidth | kReadoutHeight | kReadoutLength | kReadoutAngle, &title,
                               nullptr, kUnitsMillimetres),
              (std::vector<std::string>{"Line", "W: 3.00 mm", "H: 4.00 mm", "L: 5.00 mm",
                                        "A: 233.13\u00B0 (-126.87\u00B0)"}));
    // Just below a full turn the direction reads as none.
    EXPECT_EQ(lineReadoutLines(PWPosition(0, 0), PWPosition(100, -0.05), kReadoutAngle, nullptr, nullptr, 0),
              (std::vector<std::string>{"A: 0.00\u00B0"}));
}

TEST(ToolReadouts, AGraphicReadsItsUnturnedSizeAndItsAngleOnlyWhenTurned)
{
    const auto upright = rectangle(0, 0, 25.4, 50.8);
    // An upright graphic asks for no angle, so its read-out has two lines; the turned one below
    // gains a third.
    EXPECT_EQ(graphicReadoutContent(*upright), kReadoutWidth | kReadoutHeight);
    EXPECT_EQ(graphicReadoutLines(*upright, graphicReadoutContent(*upright), nullptr, nullptr, kUnitsInches),
              (std::vector<std::string>{"W: 1.000 in", "H: 2.000 in"}));

    // A quarter turn of -90 degrees reads as 270. Width and height stay 1 and 2 inches, not
    // swapped, because they are measured before the turn.
    const auto turned = rectangle(0, 0, 25.4, 50.8, -M_PI / 2.0);
    const std::string title = "Constrain to 5\u00B0";
    EXPECT_EQ(graphicReadoutLines(*turned, graphicReadoutContent(*turned) | kReadoutTitle, &title, nullptr,
                                  kUnitsInches),
              (std::vector<std::string>{title, "W: 1.000 in", "H: 2.000 in", "A: 270.00\u00B0 (-90.00\u00B0)"}));
}

// ---- the tools over a context ----

/// An active context over a one-page document, fitted to a 400 by 300 mm view, with the
/// three selection tools registered in the application manager.
class SelectionToolsTest : public ::testing::Test {
protected:
    // The tools are registered and the view is made before the context, which takes the view by
    // reference. The cursor's raw pointer is kept before ownership passes to the mouse manager, so
    // the tests can read the last cursor set.
    void SetUp() override
    {
        m_view = makeRecordingView(PWExtents(400, 300), &m_canvas);
        m_app.tools[kPointerToolId] = &m_pointer;
        m_app.tools[kRotateToolId] = &m_rotate;
        m_app.tools[kReshapeToolId] = &m_reshape;
        m_context = std::make_unique<DocPresentationContext>(m_document, *m_view);
        auto cursor = std::make_unique<RecordingCursor>();
        m_cursor = cursor.get();
        MouseManager::instance().setImpl(std::move(cursor));
    }
    void TearDown() override
    {
        // The context goes first, while the tools, view, document and cursor it worked with still
        // exist. After the cursor is taken out of the mouse manager, m_cursor must not be used.
        m_context.reset();
        MouseManager::instance().setImpl(nullptr);
    }

    // The reference is taken before the pointer is moved into the layer, which owns the graphic
    // from then on.
    DEGraphic& add(std::unique_ptr<DEGraphic> graphic)
    {
        DEGraphic& added = *graphic;
        layer().appendGraphic(std::move(graphic));
        return added;
    }
    WorkspaceLayer& layer() { return m_document.getBodyPages().getSpread(0).getWorkspace().getLayer(0); }
    // Call this after adding the graphics and before using any position: at() relies on the view's
    // fit and on the spread's place in it.
    void open(long tool = kPointerToolId)
    {
        showFirstPageFitted(*m_context, *m_view);
        m_context->setTool(tool);
    }
    // Selections hold layout nodes, not document graphics, so a test needs the node to compare
    // against. The graphic must already be in the layer.
    LE_IF& nodeOf(DEGraphic& element)
    {
        LE_IF* node = graphicUnderIndex(static_cast<DE_IF&>(element), layer().getLayoutRoot());
        EXPECT_NE(node, nullptr);
        return *node;
    }
    /// The view position of a point of the first spread.
    PWPosition at(double x, double y) { return m_view->worldToDevice(m_context->getSpreadLocation().position + PWPosition(x, y)); }

    void move(double x, double y, uint64_t flags = 0) { m_context->mouseMoved(at(x, y), flags, 0); }
    /// A press and the four drags the context takes as jitter.
    void press(double x, double y, uint64_t flags = 0)
    {
        // The four extra drags repeat the pressed position, so they use up the jitter allowance
        // without moving anything, and the first drag() of a test already reaches the tool.
        m_context->mouseDown(at(x, y), flags, 1);
        for (int i = 0; i < 4; ++i)
            m_context->mouseDragged(at(x, y), PWPosition(), flags);
    }
    void drag(double x, double y, uint64_t flags = 0) { m_context->mouseDragged(at(x, y), PWPosition(), flags); }
    void release(double x, double y, uint64_t flags = 0) { m_context->mouseUp(at(x, y), flags, 1); }
    void click(double x, double y, uint64_t flags = 0)
    {
        // No drags come between down and up, so the context sees a plain click.
        m_context->mouseDown(at(x, y), flags, 1);
        m_context->mouseUp(at(x, y), flags, 1);
    }
    std::vector<LE_IF*> selected() { return m_context->selection().selectedGraphics(); }
    // Measured on the spread, not in the shape's own frame, so a move or a turn shows up here as
    // well as a resize.
    static PWBounds boundsOf(const DEGraphic& graphic) { return shapeBoundsInSpread(graphic); }

    // Declared first and so destroyed last: the replacement timers stay in place while the
    // document, view and context are torn down.
    PlatformTimerSeam::Scoped m_timers{makeStillTimer};
    pw_test::FakeApplicationManager m_app;
    PointerTool m_pointer;
    RotateTool m_rotate;
    ReshapeTool m_reshape;
    // An A4 page in millimetres, 210 by 297, which is what makes the page positions in the tests,
    // such as (180, 200), fall on the page.
    Document m_document{210.0, 297.0, 1, 1, true};
    std::unique_ptr<BoundedView> m_view;
    std::unique_ptr<DocPresentationContext> m_context;
    RecordingCursor* m_cursor = nullptr;
    // Filled in by makeRecordingView() in SetUp and not deleted here.
    pw_test::RecordingCanvas* m_canvas = nullptr;

    /// The overlay drawn alone (a direct pass): how many segments and filled regions it drew.
    std::pair<int, int> overlayCounts()
    {
        // The pending redraw is carried out before the counters are cleared, so the figures come
        // from the drawView() pass alone.
        m_context->requestRedraw(RA_ToolOverlay);
        m_context->performRedraw();
        m_canvas->resetCounts();
        m_context->drawView();
        return {m_canvas->count("portray segment"), m_canvas->count("portray region")};
    }
};

TEST_F(SelectionToolsTest, ClicksSelectShiftClicksToggleAndEmptyCanvasClears)
{
    DEGraphic& a = add(rectangle(20, 20, 30, 30));
    DEGraphic& b = add(rectangle(100, 20, 30, 30));
    open();
    // (35, 35) is the middle of the first square, which spans 20 to 50; (115, 35) is the middle of
    // the second, which spans 100 to 130 across.
    click(35, 35);
    EXPECT_EQ(selected(), std::vector<LE_IF*>{&nodeOf(a)});
    click(115, 35, kModShift);
    EXPECT_EQ(selected().size(), 2u);
    // Shift on a graphic that is already selected takes it out again and leaves the other one
    // selected.
    click(35, 35, kModShift);
    EXPECT_EQ(selected(), std::vector<LE_IF*>{&nodeOf(b)});
    click(115, 35);
    EXPECT_EQ(selected(), std::vector<LE_IF*>{&nodeOf(b)});
    click(180, 200);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(m_document.getUndoCount(), 0u) << "selecting is not an edit";
}

TEST_F(SelectionToolsTest, ARectangleCatchesWholeGraphicsAndWithShiftThoseItCrosses)
{
    DEGraphic& inside = add(rectangle(20, 20, 30, 30));
    DEGraphic& crossed = add(rectangle(60, 20, 30, 30));
    open();
    // The rectangle runs from (10, 10) to (70, 60). It holds the first square, 20 to 50,
    // completely but cuts the second, which spans 60 to 90, at x = 70. Only with shift does a cut
    // graphic count.
    const struct {
        uint64_t flags;
        std::vector<LE_IF*> expected;
    } cases[] = {
        {0, {&nodeOf(inside)}},
        {kModShift, {&nodeOf(inside), &nodeOf(crossed)}},
    };
    for (const auto& c : cases) {
        press(10, 10, c.flags);
        drag(70, 60, c.flags);
        release(70, 60, c.flags);
        EXPECT_EQ(selected(), c.expected) << c.flags;
    }
    // A rectangle without area selects nothing and leaves the selection the press cleared.
    press(10, 10);
    // The drag runs straight up from x = 10, so the rectangle has height but no width.
    drag(10, 60);
    release(10, 60);
    EXPECT_TRUE(selected().empty());
}

TEST_F(SelectionToolsTest, AMoveIsOneEntryAndAStillPressNone)
{
    DEGraphic& graphic = add(rectangle(20, 20, 30, 30));
    open();
    const PWBounds before = boundsOf(graphic);
    press(35, 35);
    // A drag event that ends where the press was must not file an empty move.
    drag(35, 35);
    release(35, 35);
    EXPECT_EQ(m_document.getUndoCount(), 0u);

    press(35, 35);
    drag(40, 37);
    drag(45, 40);
    EXPECT_EQ(m_pointer.state(), PointerTool::kMovingGraphics);
    EXPECT_EQ(m_pointer.mouseActionText(), "dragging 1 shape");
    release(45, 40);
    // Two drag events make a single entry, and the total shift is (45 - 35, 40 - 35) = (10, 5),
    // not the sum of separately recorded steps.
    EXPECT_EQ(m_document.getUndoCount(), 1u);
    EXPECT_NEAR(boundsOf(graphic).origin.x, before.origin.x + 10, 1e-9);
    EXPECT_NEAR(boundsOf(graphic).origin.y, before.origin.y + 5, 1e-9);
    m_document.undo();
    EXPECT_NEAR(boundsOf(graphic).origin.x, before.origin.x, 1e-9);
    EXPECT_NEAR(boundsOf(graphic).origin.y, before.origin.y, 1e-9);
}

TEST_F(SelectionToolsTest, AGraphicDraggedFarPastTheViewStopsAtThePasteboardsEdge)
{
    DEGraphic& graphic = add(rectangle(20, 20, 30, 30));
    open();
    PWLocation canvasLocation;
    const LE_IF* canvas = m_context->mainModel().getSpreadCanvas(0);
    ASSERT_NE(canvas, nullptr);
    leLocationToGlobal(*canvas, canvasLocation);
    // The canvas gives its bounds in its own frame. They are first placed in the world and then
    // shifted back by the spread's position, so that the edges can be compared with boundsOf().
    PWBounds pasteboard = transformBounds(canvas->getBounds(), canvasLocation);
    pasteboard.origin -= m_context->getSpreadLocation().position;
    const double left = pasteboard.origin.x;
    const double right = left + pasteboard.extents.width;
    const double bottom = pasteboard.origin.y;
    const double top = bottom + pasteboard.extents.height;
    struct Case {
        const char* name;
        double dx;
        double dy;
    };
    // The distances are far larger than the view, so every case runs into an edge. The diagonal
    // one must reach both the right and the top edge, which means that each axis is limited on its
    // own and the move does not stop at the first edge it meets.
    for (const Case& c : {Case{"right", 5000, 0}, Case{"left", -5000, 0}, Case{"up", 0, 5000}, Case{"down", 0, -5000},
                         Case{"up and right", 3000, 4000}}) {
        SCOPED_TRACE(c.name);
        const PWBounds before = boundsOf(graphic);
        press(35, 35);
        drag(35 + c.dx / 2, 35 + c.dy / 2);
        drag(35 + c.dx, 35 + c.dy);
        release(35 + c.dx, 35 + c.dy);
        const PWBounds after = boundsOf(graphic);
        EXPECT_GE(after.origin.x, left - 1e-6);
        EXPECT_LE(after.origin.x + after.extents.width, right + 1e-6);
        EXPECT_GE(after.origin.y, bottom - 1e-6);
        EXPECT_LE(after.origin.y + after.extents.height, top + 1e-6);
        // It went as far as the pasteboard lets it.
        if (c.dx != 0) {
            EXPECT_NEAR(c.dx > 0 ? after.origin.x + after.extents.width : after.origin.x, c.dx > 0 ? right : left, 1e-6);
        }
        if (c.dy != 0) {
            EXPECT_NEAR(c.dy > 0 ? after.origin.y + after.extents.height : after.origin.y, c.dy > 0 ? top : bottom,
                        1e-6);
        }
        // Putting the graphic back also puts it under (35, 35) again, where the next case presses.
        m_document.undo();
        EXPECT_NEAR(boundsOf(graphic).origin.x, before.origin.x, 1e-9);
    }
}

TEST_F(SelectionToolsTest, TheCursorFollowsWhatLiesUnderThePointer)
{
    add(rectangle(20, 20, 30, 30));
    open();
    move(150, 150);
    EXPECT_EQ(m_pointer.state(), PointerTool::kEmpty);
    EXPECT_EQ(m_cursor->last, MCID_ARROW);
    move(35, 35);
    EXPECT_EQ(m_pointer.state(), PointerTool::kOverGraphic);
    EXPECT_EQ(m_cursor->last, MCID_GRAPHIC_DRAG);
    // Pressed after hovering, the press is classified before the click selects.
    m_context->mouseDown(at(35, 35), kModOption, 1);
    EXPECT_EQ(m_pointer.state(), PointerTool::kPressedOwnBody);
    EXPECT_EQ(m_cursor->last, MCID_DRAG_COPY_CURSOR);
    m_context->mouseUp(at(35, 35), kModOption, 1);
    // The same spot read as kOverGraphic before the click; now that the graphic is selected, it
    // counts as the tool's own.
    EXPECT_EQ(m_pointer.state(), PointerTool::kOverOwnBody);
    // The square spans 20 to 50 both ways, so (50, 50) is its far corner.
    move(50, 50);
    EXPECT_EQ(m_pointer.state(), PointerTool::kOverHandle) << "the corner handle of the selected graphic";
    EXPECT_EQ(m_cursor->last, MCID_ARROW_HEAD);
}

TEST_F(SelectionToolsTest, AHandleDragOnAnAlignedImageIsUndoableAndKeepsTheHistory)
{
    DEGraphic& graphic = add(rectangle(20, 20, 40, 30));
    graphic.setImage(std::make_unique<pw_test::FakeRenderImage>(10, 10));
    GraphicStyle style = graphic.getGraphicStyle();
    style.setImageFillType(kImageFit);
    graphic.setGraphicStyle(style);
    open();
    click(40, 35);
    ASSERT_EQ(selected().size(), 1u);
    // Moving by nothing still files an entry. It stands for older history that the handle drag
    // must neither drop nor merge into.
    m_context->sendDocCommand(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_Translate>>(PWPosition(0, 0)));
    const std::size_t history = m_document.getUndoCount();
    ASSERT_EQ(history, 1u);
    const PWBounds before = boundsOf(graphic);

    // The corner lies at (20 + 40, 20 + 30) = (60, 50). Dragging it to (80, 70) adds 20 each way,
    // which gives the 60 by 50 expected below.
    press(60, 50);
    drag(70, 60);
    drag(80, 70);
    EXPECT_EQ(m_pointer.state(), PointerTool::kDraggingHandle);
    release(80, 70);
    EXPECT_NEAR(boundsOf(graphic).extents.width, 60.0, 1e-6);
    EXPECT_NEAR(boundsOf(graphic).extents.height, 50.0, 1e-6);
    EXPECT_EQ(m_document.getUndoCount(), history + 1);
    m_document.undo();
    EXPECT_NEAR(boundsOf(graphic).extents.width, before.extents.width, 1e-9);
    EXPECT_NEAR(boundsOf(graphic).origin.x, before.origin.x, 1e-9);
    EXPECT_EQ(m_document.getUndoCount(), history) << "the older entry is still there";
}

TEST_F(SelectionToolsTest, DeactivatingMidDragFilesTheChangeAsOneEntry)
{
    // The move grabs the square's middle at (35, 35); the other three grab its corner at (50, 50).
    // Each case relies on the undo at the end of the previous one to find the graphic in its
    // starting place.
    const struct {
        const char* name;
        long tool;
        double pressX, pressY, dragX, dragY;
    } cases[] = {
        {"move", kPointerToolId, 35, 35, 45, 35},
        {"resize", kPointerToolId, 50, 50, 60, 60},
        {"rotate", kRotateToolId, 50, 50, 35, 58},
        {"reshape", kReshapeToolId, 50, 50, 60, 55},
    };
    DEGraphic& graphic = add(rectangle(20, 20, 30, 30));
    open();
    for (const auto& c : cases) {
        m_context->setTool(c.tool);
        click(35, 35);
        ASSERT_EQ(selected().size(), 1u) << c.name;
        const PWBounds before = boundsOf(graphic);
        const std::size_t history = m_document.getUndoCount();
        press(c.pressX, c.pressY);
        drag(c.dragX, c.dragY);
        // The new tool must differ from the one dragging, or nothing would be deactivated; hence
        // the pointer cases switch to reshape and the others to the pointer.
        m_context->setTool(c.tool == kPointerToolId ? kReshapeToolId : kPointerToolId);
        // The button comes up only after the switch. This late release must not file a second
        // entry, so the count has to grow by exactly one.
        m_context->mouseUp(at(c.dragX, c.dragY), 0, 1);
        EXPECT_EQ(m_document.getUndoCount(), history + 1) << c.name;
        // Either part may change alone: a move leaves the extents as they were, so comparing only
        // those would miss it.
        EXPECT_FALSE(boundsOf(graphic).origin == before.origin && boundsOf(graphic).extents == before.extents)
            << c.name;
        m_document.undo();
        EXPECT_NEAR(boundsOf(graphic).origin.x, before.origin.x, 1e-9) << c.name;
        EXPECT_NEAR(boundsOf(graphic).extents.width, before.extents.width, 1e-9) << c.name;
    }
}

/// The installed text layout, which throws from a relayout while armed: a step that meets a
/// fault half-way, as a command can.
class FailingTextLayout : public TextLayout_IF {
public:
    // Keeps a reference to the real layout, which must outlive this wrapper.
    explicit FailingTextLayout(TextLayout_IF& inner) : m_inner(inner) {}
    void reflowFlow(Flow& flow) override
    {
        // The check comes before the call is passed on, so a failing relayout never reaches the
        // real layout. Only the two reflow methods can fail; the rest pass straight through.
        failIfArmed();
        m_inner.reflowFlow(flow);
    }
    void reflowFrom(Flow& flow, const ParagraphIterator& from, const ParagraphIterator& to) override
    {
        failIfArmed();
        m_inner.reflowFrom(flow, from, to);
    }
    void appendFlowContainers(LE_IF& node, Flow& flow) override { m_inner.appendFlowContainers(node, flow); }
    Flow* flow(const LEFlowContainer_IF& container) override { return m_inner.flow(container); }
    void showOverflowMarker(LEFlowContainer_IF& container, bool show) override
    {
        m_inner.showOverflowMarker(container, show);
    }
    void setOverflowStop(LEFlowContainer_IF& container, ContentPosition stop) override
    {
        m_inner.setOverflowStop(container, stop);
    }
    bool isOnMasterSpread(const LEFlowContainer_IF& container) override { return m_inner.isOnMasterSpread(container); }
    long pageNumberOf(const LEFlowContainer_IF& container) override { return m_inner.pageNumberOf(container); }

    bool armed = false;
    int failures = 0;

private:
    void failIfArmed()
    {
        if (!armed)
            return;
        // Counted before throwing, because the exception is caught further up and the test needs
        // another way to know that the fault took place.
        ++failures;
        throw std::runtime_error("layout failed");
    }
    TextLayout_IF& m_inner;
};

// Fault: the steps of a drag ran outside the document's guard, so a step that threw escaped
// the tool, and the stream it left could still enter the history.
TEST_F(SelectionToolsTest, AStepThatThrowsMidDragLeavesAUsableDocumentAndAConsistentHistory)
{
    ASSERT_NE(textLayout(), nullptr);
    // The real layout is fetched before the swap, so the wrapper forwards to it and not to itself.
    // The wrapper is also declared before the swap and so outlives it: the seam is restored while
    // the wrapper still exists.
    FailingTextLayout failing(*textLayout());
    TextLayoutSeam::Scoped swap{unowned<TextLayout_IF>(failing)};
    FlowManager& flows = m_document.getBodyPages().getFlowManager();
    std::unique_ptr<DEGraphic> frame = rectangle(20, 20, 30, 30);
    // Joining a flow turns the rectangle into a text frame, so a resize has text to lay out again
    // and runs into the armed failure.
    frame->getBoundedLayoutContainer()->appendToFlow(flows.createFlow(), flows);
    DEGraphic& graphic = add(std::move(frame));
    open();
    click(35, 35);
    ASSERT_EQ(selected().size(), 1u);
    // Files one entry that changes nothing, so that the test can see what the failed drag does to
    // older history.
    m_context->sendDocCommand(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_Translate>>(PWPosition(0, 0)));
    ASSERT_EQ(m_document.getUndoCount(), 1u);

    press(50, 50);
    // This step runs before the failure is armed, so the drag has already changed the document
    // when the next step throws.
    drag(55, 55);
    failing.armed = true;
    EXPECT_NO_THROW(drag(60, 60));
    ASSERT_GE(failing.failures, 1) << "resizing a text frame lays its flow out again";
    failing.armed = false;
    EXPECT_EQ(m_document.getUndoCount(), 0u) << "the older entry no longer matches the document";
    // Where the failure left the graphic. Everything after this is measured from here, not from
    // the original square.
    const PWBounds stopped = boundsOf(graphic);
    drag(70, 70);
    release(70, 70);
    EXPECT_EQ(boundsOf(graphic).extents, stopped.extents) << "the rest of the failed drag is ignored";
    EXPECT_EQ(m_document.getUndoCount(), 0u) << "the failed stream never enters the history";

    press(35, 35);
    drag(40, 35);
    drag(45, 35);
    release(45, 35);
    ASSERT_EQ(m_document.getUndoCount(), 1u) << "the next drag is one entry again";
    EXPECT_NEAR(boundsOf(graphic).origin.x, stopped.origin.x + 10, 1e-9);
    // The undo goes back to the stopped position and no further: the part of the failed drag that
    // did take effect stays in the document.
    ASSERT_NE(m_document.undo(), nullptr);
    EXPECT_NEAR(boundsOf(graphic).origin.x, stopped.origin.x, 1e-9);
    EXPECT_EQ(boundsOf(graphic).extents, stopped.extents);
}

TEST_F(SelectionToolsTest, OptionTurnsAboutTheOppositeCornerAndShiftSnapsTheTotalAngle)
{
    DEGraphic& graphic = add(rectangle(20, 20, 30, 30));
    open(kRotateToolId);
    click(35, 35);
    // Corner (x1, y1) with option: the pivot is the shape's origin corner.
    press(50, 50, kModOption);
    EXPECT_EQ(m_rotate.state(), ReshapeTool::kPressedHandle);
    // The pivot is in the graphic's own frame. The press at (50, 50) on the spread is its corner
    // (30, 30), so the opposite corner is (0, 0); without option the centre, (15, 15), is used.
    EXPECT_NEAR(m_rotate.pivot().x, 0.0, 1e-9);
    EXPECT_NEAR(m_rotate.pivot().y, 0.0, 1e-9);
    release(50, 50, kModOption);
    EXPECT_EQ(m_document.getUndoCount(), 0u) << "a press without a drag records nothing";

    // Without option the graphic turns about its centre; shift rounds to 5 degrees.
    press(50, 50, kModShift);
    EXPECT_NEAR(m_rotate.pivot().x, 15.0, 1e-9);
    // The centre lies at (35, 35) on the spread. The press is at 45 degrees from it and (37, 57)
    // at about 84.8, a turn of some 39.8 degrees, which shift rounds to 40.
    drag(37, 57, kModShift);
    release(37, 57, kModShift);
    const double degrees = graphic.getLocation().orientation.angle * 180.0 / M_PI;
    EXPECT_GT(std::fabs(degrees), 1.0);
    // std::remainder measures to the nearest multiple on either side, so 39.9999999999 gives
    // almost 0; std::fmod would give almost 5.
    EXPECT_NEAR(std::remainder(degrees, 5.0), 0.0, 1e-9) << degrees;
    EXPECT_EQ(m_document.getUndoCount(), 1u);
    m_document.undo();
    EXPECT_NEAR(graphic.getLocation().orientation.angle, 0.0, 1e-12);
    // Turning about the centre also shifts the location, which is the corner, so undo has to
    // restore the position as well as the angle.
    EXPECT_NEAR(graphic.getLocation().position.x, 20.0, 1e-9);
}

TEST_F(SelectionToolsTest, ARotationDrawsItsProtractorOnlyWhileAHandleIsDragged)
{
    add(rectangle(20, 20, 30, 30));
    open(kRotateToolId);
    click(35, 35);
    // The selected graphic's own overlay is drawn in every pass. Taking it as the base leaves only
    // what the drag adds, and the exact match after the release shows that nothing lingers.
    const auto idle = overlayCounts();
    press(50, 50);
    drag(40, 58);
    const auto dragging = overlayCounts();
    EXPECT_EQ(m_rotate.mouseActionText(), "dragging rotate handle");
    // At least the 24 ticks and two rays; the filled wedge and the read-out's box.
    EXPECT_GE(dragging.first - idle.first, 26);
    EXPECT_GE(dragging.second - idle.second, 2);
    ASSERT_NE(m_rotate.readout(), nullptr);
    release(40, 58);
    EXPECT_EQ(overlayCounts(), idle);
}

TEST_F(SelectionToolsTest, AnOptionDragOfTwoShapesSaysItDuplicatesAndUndoRemovesTheCopies)
{
    add(rectangle(20, 20, 30, 30));
    add(rectangle(60, 20, 30, 30));
    open();
    press(10, 10);
    // The rectangle from (10, 10) to (100, 60) holds both squares, 20 to 50 and 60 to 90, so
    // pressing on either one then drags the pair.
    drag(100, 60);
    release(100, 60);
    ASSERT_EQ(selected().size(), 2u);
    press(35, 35, kModOption);
    drag(45, 35, kModOption);
    EXPECT_EQ(m_pointer.mouseActionText(), "dragging 2 duplicate shapes");
    release(45, 35, kModOption);
    // Two originals and two copies. Making the copies and moving them count as one entry, so a
    // single undo takes both away.
    EXPECT_EQ(layer().getLayoutRoot().getChildCount(), 4u);
    EXPECT_EQ(m_document.getUndoCount(), 1u);
    m_document.undo();
    EXPECT_EQ(layer().getLayoutRoot().getChildCount(), 2u);
}

TEST_F(SelectionToolsTest, TheInformationBarOffersWhatTheStateAndTheModifiersAllow)
{
    add(rectangle(20, 20, 30, 30));
    open();
    // Writes each hint as one string, with " +" when it is active and " (off)" when it is
    // disabled, so a single comparison covers the text and both flags.
    const auto messages = [](const std::vector<PWToolUserAction>& rows) {
        std::vector<std::string> out;
        for (const PWToolUserAction& row : rows)
            out.push_back(row.m_Message + (row.m_Active ? " +" : "") + (row.m_Enabled ? "" : " (off)"));
        return out;
    };
    move(150, 150);
    // Nothing is selected yet, so no hint offers to clear the selection.
    EXPECT_EQ(messages(m_pointer.keyActionList()),
              (std::vector<std::string>{"select shapes within an area", "ignore snap", "go to Text Tool",
                                        "create text box"}));
    press(150, 150, kModShift);
    drag(160, 160, kModShift);
    EXPECT_EQ(m_pointer.state(), PointerTool::kDraggingRectangle);
    // While the rectangle is being dragged only the shift hint remains, marked active because
    // shift is held.
    EXPECT_EQ(messages(m_pointer.keyActionList()), std::vector<std::string>{"include shapes not fully enclosed +"});
    release(160, 160, kModShift);

    m_context->setTool(kRotateToolId);
    click(35, 35);
    move(50, 50);
    EXPECT_EQ(m_rotate.state(), ReshapeTool::kOverHandle);
    // The modifier changes without any mouse movement, and the hints have to follow from that
    // alone.
    m_context->flagsChanged(kModCommand);
    const std::vector<std::string> rows = messages(m_rotate.keyActionList());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "rotate (off)") << "command turns the rotation off";
}

/// What the information bar shows of each hint: key box, mouse text, message.
std::vector<std::string> barTexts(const std::vector<PWToolUserAction>& rows)
{
    std::vector<std::string> out;
    // An empty part still leaves its bars in place, so a hint without a mouse gesture reads
    // "fn||ignore snap" and one without a key starts with a bar.
    for (const PWToolUserAction& row : rows)
        out.push_back(row.actionKey() + "|" + row.actionMouse() + "|" + row.m_Message);
    return out;
}

TEST_F(SelectionToolsTest, EachHintShowsTheKeyAndMouseTextsOfItsGesture)
{
    add(rectangle(20, 20, 30, 30));
    open();
    click(35, 35);
    // Still inside the square that the click selected, so shift offers to remove it from the
    // selection, not to add it.
    move(36, 36, kModShift);
    ASSERT_EQ(m_pointer.state(), PointerTool::kOverOwnBody);
    EXPECT_EQ(barTexts(m_pointer.keyActionList()),
              (std::vector<std::string>{"|Drag|move", "|Double-click|add column text", "fn||ignore snap",
                                        "Shift|Click|remove from selection",
                                        "Alt|Drag|duplicate", "Alt|Double-click|zoom to selection",
                                        "Ctrl|Click|go to Text Tool", "Ctrl|Drag|create text box"}));

    // Over a handle Shift before the press is a shift-click; held in the drag, it constrains.
    move(50, 50);
    ASSERT_EQ(m_pointer.state(), PointerTool::kOverHandle);
    const std::vector<std::string> overHandle = barTexts(m_pointer.keyActionList());
    EXPECT_NE(std::find(overHandle.begin(), overHandle.end(), "Shift|Click|remove from selection"), overHandle.end());
    press(50, 50);
    drag(55, 55);
    ASSERT_EQ(m_pointer.state(), PointerTool::kDraggingHandle);
    const std::vector<std::string> dragging = barTexts(m_pointer.keyActionList());
    // The same key now has another meaning: with the button down on a handle, shift no longer
    // concerns the selection.
    EXPECT_NE(std::find(dragging.begin(), dragging.end(), "Shift||constrain proportions"), dragging.end());
    release(55, 55);
    // Takes back the resize but leaves the graphic selected, which is why the list over the empty
    // canvas below starts with "clear selection".
    m_document.undo();

    move(150, 150);
    ASSERT_EQ(m_pointer.state(), PointerTool::kEmpty);
    EXPECT_EQ(barTexts(m_pointer.keyActionList()),
              (std::vector<std::string>{"|Click|clear selection", "|Drag|select shapes within an area",
                                        "fn||ignore snap", "Ctrl|Click|go to Text Tool",
                                        "Ctrl|Drag|create text box"}));
}

} // namespace
} // namespace Q7_NS::test

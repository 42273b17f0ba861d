// The drag manager over a real presentation context: text moved and copied within its flow,
// drops refused inside the dragged text, pictures dropped into frames or centred on the drop
// point with Shift, refused drops and closing windows ending the drag, and the edge scrolling
// of a resting drag.

#include "core_engine/presentation/presentation_fixture.h"

#include "application/q7_drag_manager.h"
#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_platform_clipboard_if.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/tools/q7_pointer_tool.h"
#include "core_engine/tools/q7_text_box_tool.h"
#include "core_engine/tools/q7_text_tool.h"
#include "support/fake_application_manager.h"
#include "support/fake_render_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// A pasteboard in memory: what an internal drag writes, or the images a drag from another
/// program announces.
class MemoryClipboard : public PlatformClipboard_IF {
public:
    // The count is taken over only when the drag manager asks for an update, so a test sets
    // `announcedImages` first and then calls updateFromPlatformDrag().
    void updateAvailableDataTypes() override { m_images = announcedImages; }
    void clear() override { m_text = m_images = 0; }
    bool hasFiles() const override { return false; }
    uint64_t getTextCount() const override { return m_text; }
    uint64_t getImageCount() const override { return m_images; }
    // Notes that there is text but keeps none of it, and getData() below adds only images, so a
    // text drop cannot get its characters back from here.
    void setText(const ContentStream_IF&, ContentItemPosition, ContentItemPosition) override { m_text = 1; }
    void setImages(const std::vector<RenderImage_IF*>&) override {}
    void getData(ClipboardTexts&, ClipboardImages& images) override
    {
        // Each image is made anew at 40 by 20, as many as were announced.
        for (uint64_t i = 0; i < announcedImages; ++i)
            images.push_back(pw_test::FakeRenderImage::withExtents(40.0, 20.0));
    }
    uint64_t announcedImages = 0;

private:
    uint64_t m_text = 0;
    uint64_t m_images = 0;
};

class MemoryDragManager : public PlatformDragManager_IF {
public:
    PlatformClipboard_IF* getPlatformClipboard() override { return &clipboard; }
    // Counted so that a test can see that dragging text started exactly one internal drag.
    void useDragPasteboard() override { ++internalDrags; }
    MemoryClipboard clipboard;
    int internalDrags = 0;
};

/// An active context with a 100 by 40 mm text box at (20, 20) holding "Hello world", and a
/// drag manager of its own over an in-memory pasteboard.
class DragManagerTest : public ::testing::Test {
protected:
    // Builds the text box as a user would, through the tools, so the context ends in the state
    // that real drawing and typing leave behind. The tools are registered before setTool() asks
    // for one by its id, and the page is fitted before at() converts positions with the view.
    void SetUp() override
    {
        m_view = makeRecordingView(PWExtents(400, 300));
        m_app.tools[kPointerToolId] = &m_pointer;
        m_app.tools[kTextToolId] = &m_text;
        m_app.tools[kTextBoxToolId] = &m_box;
        m_context = std::make_unique<DocPresentationContext>(m_document, *m_view);
        // The manager is installed as the hooks of the whole program, and the earlier ones are
        // kept for TearDown() to put back.
        m_previousHooks = setDragManagerHooks(&m_manager);
        m_manager.setup(&m_platform);
        showFirstPageFitted(*m_context, *m_view);
        m_context->setTool(kTextBoxToolId);
        m_context->mouseDown(at(20, 20), 0, 1);
        for (int i = 0; i < 4; ++i)
            m_context->mouseDragged(at(20, 20), PWPosition(), 0);
        // Fixes the size of the box: from (20, 20) to (120, 60) is 100 by 40.
        m_context->mouseDragged(at(120, 60), PWPosition(), 0);
        m_context->mouseUp(at(120, 60), 0, 1);
        for (const char32_t c : std::u32string(U"Hello world"))
            m_context->keyTyped(static_cast<uint32_t>(c));
        // The flow ends with a paragraph separator, which is why it closes each expected text.
        // "Hello world" fills items 0 to 10, and item 11 is the separator.
        ASSERT_EQ(text(), U"Hello world\u2029");
    }
    void TearDown() override
    {
        // The context goes while the manager is still hooked in, so the manager can hear of its
        // closing. The hooks are put back next, before the manager itself is destroyed.
        m_context.reset();
        setDragManagerHooks(m_previousHooks);
    }

    // Turns a position on the spread into the device position that the mouse and drag calls take,
    // by way of where the spread lies in the view.
    PWPosition at(double x, double y)
    {
        return m_view->worldToDevice(m_context->getSpreadLocation().position + PWPosition(x, y));
    }
    Flow& flow() { return *childAt(*layer().getDocumentRoot().asDE(), 0).getBoundedLayoutContainer()->flow(); }
    WorkspaceLayer& layer() { return m_document.getBodyPages().getSpread(0).getWorkspace().getLayer(0); }
    std::size_t graphicCount() { return layer().getDocumentRoot().asDE()->getChildCount(); }
    std::u32string text()
    {
        std::u32string out;
        for (auto it = flow().begin(); it != flow().end(); ++it)
            out.push_back(static_cast<char32_t>((*it)->getCodePoint()));
        return out;
    }
    /// The spread position just right of item i's origin, on its line.
    PWPosition itemAt(long i)
    {
        // Walks from the start of the flow, one step for each item, so 11 lands on the paragraph
        // separator, behind the last letter.
        FlowCursor c(&flow());
        for (long n = 0; n < i; ++n)
            c.next();
        PWLocation l;
        leLocationToGlobal(*c.getLayoutItem(), l);
        return l.position + PWPosition(0.1, 1.0);
    }
    /// Items [from, to) selected, then dragged by the text tool's press and hold.
    void dragText(long from, long to)
    {
        FlowCursor a(&flow());
        for (long n = 0; n < from; ++n)
            a.next();
        // Starts from the first end of the range, so only the difference is left to walk. The
        // range is half open: 0 to 6 covers "Hello " with its space.
        FlowCursor b = a;
        for (long n = from; n < to; ++n)
            b.next();
        m_context->selection().setTextRangeSelection(a, b, true, 1);
        m_manager.beginTextDrag(*m_context);
        // A fatal failure leaves only this helper, not the test that called it.
        ASSERT_EQ(m_manager.getDragState(), DragManagerHooks_IF::kInternalTextDrag);
        m_manager.setInternalDragTarget(*m_context);
    }
    /// The drag moves to a spread position and drops there, as a move unless copy.
    void dropAt(const PWPosition& p, bool copy = false)
    {
        // The position has to be reported first, because whether a move or a drop is allowed is
        // asked of the manager afterwards. Where a move is not allowed, the drop becomes a copy.
        m_manager.dragUpdated(at(p.x, p.y), false);
        m_manager.setIsCopy(copy || !m_manager.canMove());
        m_manager.concludeDrag(at(p.x, p.y));
    }

    PlatformTimerSeam::Scoped m_timers{makeStillTimer};
    pw_test::FakeApplicationManager m_app;
    PointerTool m_pointer;
    TextTool m_text;
    TextBoxTool m_box;
    MemoryDragManager m_platform;
    DragManager m_manager;
    DragManagerHooks_IF* m_previousHooks = nullptr;
    // Declared before the view and the context, so it is destroyed after both; the context refers
    // to the document and the view.
    Document m_document{210.0, 297.0, 1, 1, true};
    std::unique_ptr<BoundedView> m_view;
    std::unique_ptr<DocPresentationContext> m_context;
};

TEST_F(DragManagerTest, MovingTextForwardLandsWhereThePointerWasBeforeTheDeletion)
{
    const std::size_t before = m_document.getUndoCount();
    dragText(0, 6);
    ASSERT_EQ(m_platform.internalDrags, 1);
    // The drop point is item 11, but taking away the six items before it moves that place to 5.
    // "Hello " then goes in after "world", in front of the separator.
    dropAt(itemAt(11));
    EXPECT_EQ(text(), U"worldHello \u2029");
    EXPECT_EQ(m_document.getUndoCount(), before + 1) << "the move is one entry";
    EXPECT_EQ(m_manager.getDragState(), 0);
    EXPECT_EQ(m_manager.context(), nullptr);
    // A single undo brings back both the deletion and the insertion, which fits the one entry
    // counted above.
    m_document.undo();
    EXPECT_EQ(text(), U"Hello world\u2029");
}

TEST_F(DragManagerTest, MovingTextBackAndCopyingIt)
{
    // Here the drop lies before the source or at its start, so deleting the source does not shift
    // it. The last case is at the edge of the dragged range and leaves the text alone, while a
    // drop inside the range is refused in the next test.
    const struct {
        const char* name;
        long from, to, drop;
        bool copy;
        std::u32string result;
    } cases[] = {
        {"a move backwards", 6, 11, 0, false, U"worldHello \u2029"},
        {"a copy keeps the source", 6, 11, 0, true, U"worldHello world\u2029"},
        {"a drop at its own start changes nothing", 6, 11, 6, false, U"Hello world\u2029"},
    };
    for (const auto& c : cases) {
        const std::size_t before = m_document.getUndoCount();
        dragText(c.from, c.to);
        dropAt(itemAt(c.drop), c.copy);
        EXPECT_EQ(text(), c.result) << c.name;
        // A drop that changes nothing may record nothing; undoing regardless would then take back
        // an earlier step from the setup.
        if (m_document.getUndoCount() > before)
            m_document.undo();
        // Fatal, because the next case works on the same flow and counts its items from this text.
        ASSERT_EQ(text(), U"Hello world\u2029") << c.name;
    }
}

TEST_F(DragManagerTest, ADropInsideTheDraggedTextIsRefusedAndEndsTheDrag)
{
    const std::size_t before = m_document.getUndoCount();
    dragText(0, 6);
    // Item 3 lies strictly inside the dragged range 0 to 6.
    m_manager.dragUpdated(at(itemAt(3).x, itemAt(3).y), false);
    EXPECT_FALSE(m_manager.canDrop());
    m_manager.concludeDrag(at(itemAt(3).x, itemAt(3).y));
    EXPECT_EQ(text(), U"Hello world\u2029");
    EXPECT_EQ(m_document.getUndoCount(), before);
    EXPECT_EQ(m_manager.getDragState(), 0) << "a refused drop still ends the drag";
    EXPECT_EQ(m_manager.context(), nullptr);
    // Ending the drag also puts the use of drop targets back to its default.
    EXPECT_TRUE(m_manager.useDropTargets());
}

TEST_F(DragManagerTest, APictureGoesIntoTheFrameUnderItOrWithShiftCentredOnTheDropPoint)
{
    m_platform.clipboard.announcedImages = 1;
    m_manager.updateFromPlatformDrag();
    m_manager.setExternalDragTarget(*m_context);
    // The point (60, 40) lies within the box, which spans 20 to 120 across and 20 to 60 down. The
    // count of graphics stays at one because the box takes the picture.
    dropAt(PWPosition(60, 40), true);
    EXPECT_EQ(graphicCount(), 1u);
    EXPECT_TRUE(childAt(*layer().getDocumentRoot().asDE(), 0).hasImage()) << "the frame takes the picture";
    EXPECT_EQ(m_context->getToolId(), kPointerToolId);

    // The first drop ended its drag, so the second one has to be announced and given its target
    // again.
    m_manager.updateFromPlatformDrag();
    m_manager.setExternalDragTarget(*m_context);
    // With targets off, the same point over the same box makes a second graphic instead, and its
    // centre, not its corner, lies on the point.
    m_manager.setUseDropTargets(false);
    dropAt(PWPosition(60, 40), true);
    ASSERT_EQ(graphicCount(), 2u);
    const PWBounds b = shapeBoundsInSpread(childAt(*layer().getDocumentRoot().asDE(), 1));
    EXPECT_NEAR(b.origin.x + b.extents.width / 2.0, 60.0, 1e-6);
    EXPECT_NEAR(b.origin.y + b.extents.height / 2.0, 40.0, 1e-6);
    EXPECT_TRUE(m_manager.useDropTargets()) << "Shift lasts one drag";
}

TEST_F(DragManagerTest, AClosingWindowIsForgottenSoTheNextMouseUpReachesNothing)
{
    dragText(0, 5);
    // The window closes in the middle of a drag. The manager must drop its pointer to the context
    // now, as the calls below still arrive and would otherwise use a destroyed object.
    m_context.reset();
    EXPECT_EQ(m_manager.context(), nullptr);
    EXPECT_EQ(m_manager.getDragState(), 0);
    m_manager.dragExited(PWPosition(10, 10));
    m_manager.concludeDrag(PWPosition(10, 10));
    EXPECT_EQ(m_manager.getDragState(), 0);
}

TEST(DragEdgeScroller, ARestingDragScrollsAfterTheDwellFasterTheDeeperItIs)
{
    const PWExtents view(1000, 800);
    DragEdgeScroller scroller;
    PWPosition speed;
    // Times are passed in as seconds, so the test needs no clock and no waiting.
    scroller.reset(PWPosition(500, 400), 0.0);
    EXPECT_FALSE(scroller.update(PWPosition(920, 400), view, 0.01, speed)) << "it has just arrived";
    EXPECT_FALSE(scroller.update(PWPosition(920, 400), view, 0.15, speed)) << "0.15 s is not yet enough";
    // The pointer arrived at 0.01, so 0.14 s had passed at the last call and 0.16 s have passed
    // now: the dwell ends between the two. The first step is 1 whatever the depth; the same
    // position gives 2.25 later on.
    ASSERT_TRUE(scroller.update(PWPosition(920, 400), view, 0.17, speed));
    EXPECT_EQ(speed, PWPosition(1, 0)) << "the first step";
    // The speeds agree with 0.25 plus 0.1 for each unit of depth, in a zone a tenth of the view
    // wide, with 5 as the most. 920 is 20 past 900 and gives 2.25, 99 is 1 inside the left zone
    // and gives -0.35, and 730 is 10 past 720 and gives 1.25. 999 and -300 reach the cap.
    const struct {
        PWPosition at;
        PWPosition speed;
    } cases[] = {
        {PWPosition(920, 400), PWPosition(2.25, 0)},
        {PWPosition(999, 400), PWPosition(5, 0)},
        {PWPosition(99, 400), PWPosition(-0.35, 0)},
        {PWPosition(920, 730), PWPosition(2.25, 1.25)},
        {PWPosition(-300, 400), PWPosition(-5, 0)},
    };
    for (const auto& c : cases) {
        // The time stands still while the position jumps, and it scrolls each time: once scrolling
        // has begun, moving within the zones does not bring the dwell back.
        ASSERT_TRUE(scroller.update(c.at, view, 1.0, speed)) << c.at.x;
        EXPECT_NEAR(speed.x, c.speed.x, 1e-9) << c.at.x << " " << c.at.y;
        EXPECT_NEAR(speed.y, c.speed.y, 1e-9) << c.at.x << " " << c.at.y;
    }
    EXPECT_FALSE(scroller.update(PWPosition(500, 400), view, 1.1, speed)) << "out of the zone it stops";
    EXPECT_FALSE(scroller.update(PWPosition(950, 400), view, 1.2, speed));
    // 0.3 s after the arrival would be long enough, but the pointer has moved by one unit before
    // scrolling began, so the wait starts again.
    EXPECT_FALSE(scroller.update(PWPosition(951, 400), view, 1.5, speed)) << "every move restarts the dwell";
}

} // namespace
} // namespace Q7_NS::test

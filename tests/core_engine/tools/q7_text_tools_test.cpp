// The text, text box and text-on-path tools and the caret over a real presentation context:
// text boxes from drags, typing and deleting as history entries, selecting by clicks, the
// arrow keys, press and hold on the selection, and the caret's placing, blinking and drawing.

#include "core_engine/presentation/presentation_fixture.h"
#include "support/hand_timer.h"

#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_content_stream_item.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/portrayal/q7_le_graphic.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_drag_hooks_if.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_container_if.h"
#include "core_engine/tools/q7_pointer_tool.h"
#include "core_engine/tools/q7_text_box_tool.h"
#include "core_engine/tools/q7_text_on_path_tool.h"
#include "core_engine/tools/q7_text_tool.h"
#include "core_engine/tools/q7_tool_construction.h"
#include "core_engine/tools/q7_tool_registry.h"
#include "core_engine/tools/q7_visible_caret.h"
#include "support/fake_application_manager.h"
#include "support/fake_render_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

using pw_test::HandTimer;

/// Counts the text drags the text tool starts.
class RecordingDragHooks : public DragManagerHooks_IF {
public:
    // Stays at no drag even after beginTextDrag(), so starting a text drag in these tests has no
    // effect beyond the counter.
    int getDragState() const override { return kNoDrag; }
    void dragExited(const PWPosition&) override {}
    void collectDropFeedbackRegions(DocPresentationContext_IF&, std::vector<PWBounds>&) override {}
    void drawDropFeedback(DocPresentationContext_IF&) override {}
    void beginTextDrag(DocPresentationContext_IF&) override { ++textDrags; }
    int textDrags = 0;
};

/// An active context over a one-page document in a 400 by 300 mm view, with the text tools
/// and the pointer tool in the application manager.
class TextToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_view = makeRecordingView(PWExtents(400, 300), &m_canvas);
        // The application manager gets plain pointers to the fixture's own tools, so tests can
        // look inside the very tool that the context uses. Erasing an entry takes the tool from
        // the context's reach without destroying it.
        m_app.tools[kPointerToolId] = &m_pointer;
        m_app.tools[kTextToolId] = &m_text;
        m_app.tools[kTextBoxToolId] = &m_box;
        m_app.tools[kTextOnPathToolId] = &m_path;
        m_context = std::make_unique<DocPresentationContext>(m_document, *m_view);
        auto cursor = std::make_unique<RecordingCursor>();
        m_cursor = cursor.get();
        MouseManager::instance().setImpl(std::move(cursor));
        // The hooks are shared by the whole process and m_hooks dies with the fixture, so the
        // earlier ones are kept here and put back in TearDown().
        m_previousHooks = setDragManagerHooks(&m_hooks);
    }
    void TearDown() override
    {
        // The context goes first, while the view, the document and the tools it works with still
        // exist and the hooks are still in place.
        m_context.reset();
        setDragManagerHooks(m_previousHooks);
        MouseManager::instance().setImpl(nullptr);
    }

    void open(long tool)
    {
        // The view is fitted before the tool is chosen and before a test works out device
        // positions with at(), because those depend on the view's zoom and offset.
        showFirstPageFitted(*m_context, *m_view);
        m_context->setTool(tool);
    }
    WorkspaceLayer& layer() { return m_document.getBodyPages().getSpread(0).getWorkspace().getLayer(0); }
    // Turns spread coordinates into device ones by adding the spread's place in the world first.
    // It reads the view on each call, so a position taken before the view scrolls does not fit
    // afterwards.
    PWPosition at(double x, double y)
    {
        return m_view->worldToDevice(m_context->getSpreadLocation().position + PWPosition(x, y));
    }
    /// A press, the four drags the context takes as jitter, drags to each point, the release.
    void dragBox(double x0, double y0, double x1, double y1, uint64_t flags = 0)
    {
        m_context->mouseDown(at(x0, y0), flags, 1);
        for (int i = 0; i < 4; ++i)
            m_context->mouseDragged(at(x0, y0), PWPosition(), flags);
        m_context->mouseDragged(at((x0 + x1) / 2, (y0 + y1) / 2), PWPosition(), flags);
        m_context->mouseDragged(at(x1, y1), PWPosition(), flags);
        m_context->mouseUp(at(x1, y1), flags, 1);
    }
    void click(double x, double y, int clicks = 1, uint64_t flags = 0)
    {
        // A double click is sent as two full press and release pairs with counts 1 and 2. The
        // single click therefore takes effect first, which matters when it falls on a selection,
        // since that click alone clears it.
        for (int n = 1; n <= clicks; ++n) {
            m_context->mouseDown(at(x, y), flags, n);
            m_context->mouseUp(at(x, y), flags, n);
        }
    }
    void type(const std::u32string& text)
    {
        // One key event per code point: a char32_t string has no surrogate pairs that could be
        // split.
        for (const char32_t c : text)
            m_context->keyTyped(static_cast<uint32_t>(c));
    }
    std::size_t graphicCount() { return layer().getDocumentRoot().asDE()->getChildCount(); }
    DE_IF* graphic(std::size_t i)
    {
        return i < graphicCount() ? &childAt(*layer().getDocumentRoot().asDE(), static_cast<long>(i)) : nullptr;
    }
    Flow* flow()
    {
        const TextSelection* text = m_context->selection().getTextSelection();
        // Null as soon as the selection is not a text selection. text() then returns an empty
        // string, and itemAt() has no flow to walk, so a test needs a caret or a range before it
        // uses them.
        return text ? text->getFirstCursor().getFlow() : nullptr;
    }
    std::u32string text()
    {
        std::u32string out;
        Flow* f = flow();
        if (f)
            for (auto it = f->begin(); it != f->end(); ++it)
                out.push_back(static_cast<char32_t>((*it)->getCodePoint()));
        return out;
    }
    /// [start, end) of the selection as item indices; a caret gives start == end.
    std::pair<long, long> selected()
    {
        const TextSelection* t = m_context->selection().getTextSelection();
        // The pair (-1, -1) stands for no text selection, which keeps it apart from a caret at the
        // start, (0, 0).
        if (!t)
            return {-1, -1};
        Flow& f = *t->getFirstCursor().getFlow();
        // Cursors are compared as positions counted from the flow's start, so the tests can state
        // ranges as plain numbers.
        const auto index = [&f](const FlowCursor& c) { return static_cast<long>(f.indexOf(c.getIterator().position())); };
        if (!t->isRange())
            return {index(t->getFirstCursor()), index(t->getFirstCursor())};
        return {index(t->getStart()), index(t->getEnd())};
    }
    /// A text box from (20, 20) to (120, 60) holding "Hello world", the text tool current.
    void helloWorld()
    {
        open(kTextBoxToolId);
        dragBox(20, 20, 120, 60);
        ASSERT_EQ(m_context->getToolId(), kTextToolId);
        type(U"Hello world");
        // The flow ends with a paragraph mark that nobody typed. It holds 12 items: the letters
        // and the space at 0 to 10 and the mark at 11, which is where the caret stands after
        // typing. A failed ASSERT here leaves just this helper, not the test.
        ASSERT_EQ(text(), U"Hello world\u2029");
    }
    /// Where the text of item i of the flow stands (its baseline origin, spread coordinates).
    PWPosition itemAt(long i)
    {
        // Walks from the start of the flow, one step for each item, then takes the place of the
        // laid-out item rather than of the text in the document. The index has to be that of an
        // existing item.
        FlowCursor c(flow());
        for (long n = 0; n < i; ++n)
            c.next();
        PWLocation l;
        leLocationToGlobal(*c.getLayoutItem(), l);
        return l.position;
    }
    // The first timer made through the seam, which the tests take to be the text tool's press
    // timer; a timer created earlier would take its place. The pointer is valid as long as the
    // timer's owner keeps it.
    HandTimer* pressTimer() { return m_timers.empty() ? nullptr : m_timers.front(); }

    std::vector<HandTimer*> m_timers;
    // Members are built in the order they are declared. The seam stands before the tools, so
    // timers they make while being built come from it too, and it stands after m_timers because
    // its function writes there. The list keeps plain pointers, and ownership goes to the caller.
    PlatformTimerSeam::Scoped m_timerSeam{[this](TimerMode, Timer_IF* owner, double) {
        auto timer = std::make_unique<HandTimer>(owner);
        m_timers.push_back(timer.get());
        return timer;
    }};
    pw_test::FakeApplicationManager m_app;
    PointerTool m_pointer;
    TextTool m_text;
    TextBoxTool m_box;
    TextOnPathTool m_path;
    RecordingDragHooks m_hooks;
    DragManagerHooks_IF* m_previousHooks = nullptr;
    Document m_document{210.0, 297.0, 1, 1, true};
    pw_test::RecordingCanvas* m_canvas = nullptr;
    std::unique_ptr<BoundedView> m_view;
    std::unique_ptr<DocPresentationContext> m_context;
    RecordingCursor* m_cursor = nullptr;
};

TEST_F(TextToolsTest, ADraggedTextBoxIsAnEmptyFrameWithTheCaretInIt)
{
    // Shift turns the 60 by 40 drag into a square of the shorter side, ending at (60, 60). Option
    // takes the press at (50, 50) as the centre: the offsets of 10 and 20 to the pointer are
    // mirrored, giving (40, 30) to (60, 70). The last case has a width of 60 but no height, so it
    // adds neither a graphic nor a history entry.
    const struct {
        const char* name;
        double x0, y0, x1, y1;
        uint64_t flags;
        long graphics;
        PWBounds bounds;
        long toolAfter;
    } cases[] = {
        {"plain", 20, 20, 80, 60, 0, 1, PWBounds(PWPosition(20, 20), PWPosition(80, 60)), kTextToolId},
        {"shift keeps it square", 20, 20, 80, 60, kModShift, 1, PWBounds(PWPosition(20, 20), PWPosition(60, 60)),
         kTextToolId},
        {"option draws about the press", 50, 50, 60, 70, kModOption, 1,
         PWBounds(PWPosition(40, 30), PWPosition(60, 70)), kTextToolId},
        {"caps lock keeps the tool", 20, 20, 80, 60, kModCapsLock, 1,
         PWBounds(PWPosition(20, 20), PWPosition(80, 60)), kTextBoxToolId},
        {"a purely horizontal drag makes nothing", 20, 20, 80, 20, 0, 0, PWBounds(), kTextBoxToolId},
    };
    open(kTextBoxToolId);
    for (const auto& c : cases) {
        // Chosen again for each case, because a box drawn without caps lock has moved the context
        // on to the text tool.
        m_context->setTool(kTextBoxToolId);
        const std::size_t before = m_document.getUndoCount();
        dragBox(c.x0, c.y0, c.x1, c.y1, c.flags);
        ASSERT_EQ(static_cast<long>(graphicCount()), c.graphics) << c.name;
        EXPECT_EQ(m_context->getToolId(), c.toolAfter) << c.name;
        if (c.graphics == 0) {
            EXPECT_EQ(m_document.getUndoCount(), before) << c.name;
        } else {
            const PWBounds b = shapeBoundsInSpread(*graphic(0));
            EXPECT_NEAR(b.origin.x, c.bounds.origin.x, 1e-6) << c.name;
            EXPECT_NEAR(b.origin.y, c.bounds.origin.y, 1e-6) << c.name;
            EXPECT_NEAR(b.extents.width, c.bounds.extents.width, 1e-6) << c.name;
            EXPECT_NEAR(b.extents.height, c.bounds.extents.height, 1e-6) << c.name;
            EXPECT_FALSE(graphic(0)->getGraphicStyle().getHasStroke()) << c.name;
            EXPECT_FALSE(graphic(0)->getGraphicStyle().getHasFill()) << c.name;
            ASSERT_NE(flow(), nullptr) << c.name;
            // The caret must stand in the flow of the frame just drawn, at item 0, so that typing
            // can start at once.
            EXPECT_EQ(flow(), graphic(0)->getBoundedLayoutContainer()->flow()) << c.name;
            EXPECT_EQ(selected(), std::make_pair(0L, 0L)) << c.name;
            EXPECT_EQ(m_document.getUndoCount(), before + 1) << c.name;
            // Also takes the document back to no graphics, which the next case's count and its use
            // of graphic(0) rely on.
            m_document.undo();
            EXPECT_EQ(graphicCount(), 0u) << c.name;
        }
    }
}

TEST_F(TextToolsTest, CtrlDragWithTheTextToolDrawsABoxAndClearsTheSelection)
{
    helloWorld();
    click(30, 56, 2);
    // Makes sure that there is a range to lose; with just a caret, the rest of the test would say
    // nothing about clearing one.
    ASSERT_TRUE(m_context->selection().hasTextRange());
    m_context->flagsChanged(kModCommand);
    dragBox(20, 100, 90, 140, kModCommand);
    ASSERT_EQ(graphicCount(), 2u);
    EXPECT_EQ(m_context->getToolId(), kTextToolId);
    EXPECT_EQ(flow(), graphic(1)->getBoundedLayoutContainer()->flow()) << "the caret is in the new box";
}

TEST_F(TextToolsTest, TypingIsOneEntryPerKeyAndReplacingARangeUndoesInOneStep)
{
    helloWorld();
    const std::size_t typed = m_document.getUndoCount();
    // One entry for the box and one for each of the 11 keys.
    EXPECT_EQ(typed, 1u + 11u);
    // A code point beyond the basic plane arrives as one item, not two halves.
    m_context->keyTyped(0x1F600);
    EXPECT_EQ(text(), U"Hello world\U0001F600\u2029");
    // Brings the history back to the count in typed, which the comparison after the replacement is
    // measured from.
    m_document.undo();

    // Item 7 is the "o" of "world", and the double click takes the whole word, items 6 to 10.
    // Typing X removes them and puts one item at 6, so the caret ends at 7. Removal and insertion
    // share one entry, and one undo brings the word back.
    click(itemAt(7).x, itemAt(7).y + 1.0, 2);
    ASSERT_EQ(selected(), std::make_pair(6L, 11L));
    type(U"X");
    EXPECT_EQ(text(), U"Hello X\u2029");
    EXPECT_EQ(selected(), std::make_pair(7L, 7L)) << "the caret stands after the typed character";
    EXPECT_EQ(m_document.getUndoCount(), typed + 1);
    m_document.undo();
    EXPECT_EQ(text(), U"Hello world\u2029");
}

TEST_F(TextToolsTest, ClicksSelectCaretWordParagraphAndFlow)
{
    helloWorld();
    // The new paragraph mark lands at 11 and "Second line" at 12 to 22, ahead of the closing mark
    // at 23, so the flow has 24 items.
    type(U"\u2029Second line");
    const PWPosition w = itemAt(8);
    // Item 8 lies in "world". Two clicks take the word without the mark after it; three take the
    // paragraph with its mark, which gives an end of 12; four take the whole flow. The last two
    // share one selection mode, so the mode alone does not tell a paragraph from the flow.
    const struct {
        int clicks;
        std::pair<long, long> range;
        int mode;
    } cases[] = {
        {1, {8, 8}, 0},
        {2, {6, 11}, 2},
        {3, {0, 12}, 5},
        {4, {0, 24}, 5},
    };
    for (const auto& c : cases) {
        // Slightly to the right of the item's origin, so that the single click puts the caret
        // before item 8 and not on the far side of item 7.
        click(w.x + 0.2, w.y + 1.0, c.clicks);
        EXPECT_EQ(selected(), c.range) << c.clicks;
        EXPECT_EQ(m_context->selection().getTextSelectionMode(), c.mode) << c.clicks;
    }
    EXPECT_EQ(m_context->getToolId(), kTextToolId);
}

TEST_F(TextToolsTest, ADragAfterADoubleClickGrowsByWholeWordsAndKeepsTheFirst)
{
    helloWorld();
    const PWPosition w = itemAt(8);
    m_context->mouseDown(at(w.x, w.y + 1.0), 0, 1);
    m_context->mouseUp(at(w.x, w.y + 1.0), 0, 1);
    // The second press is held, unlike in click(), so that the drags which follow belong to the
    // double click.
    m_context->mouseDown(at(w.x, w.y + 1.0), 0, 2);
    for (int i = 0; i < 4; ++i)
        m_context->mouseDragged(at(w.x, w.y + 1.0), PWPosition(), 0);
    const PWPosition h = itemAt(2);
    m_context->mouseDragged(at(h.x, h.y + 1.0), PWPosition(), 0);
    // The pointer stops inside "Hello", at item 2, yet the range starts at 0 because it grows by
    // whole words. Its end stays at 11: the word first double-clicked remains selected although
    // the pointer has moved to the left of it.
    EXPECT_EQ(selected(), std::make_pair(0L, 11L));
    m_context->mouseUp(at(h.x, h.y + 1.0), 0, 2);
    EXPECT_EQ(m_context->selection().getTextSelectionMode(), 2);
}

TEST_F(TextToolsTest, AClickBesideEveryGraphicHandsTheClickToThePointerTool)
{
    helloWorld();
    // The text box spans (20, 20) to (120, 60), so this point is outside the single graphic on the
    // page.
    click(150, 200);
    EXPECT_EQ(m_context->getToolId(), kPointerToolId);
    EXPECT_EQ(m_context->selection().getTextSelection(), nullptr);

    // Without a pointer tool to take it the click is dropped, and the text tool stays.
    m_context->setTool(kTextToolId);
    m_app.tools.erase(kPointerToolId);
    click(150, 200);
    EXPECT_EQ(m_context->getToolId(), kTextToolId);
    // The dropped click must not leave the tool thinking that its button is down, because it
    // refuses typing during a press.
    EXPECT_FALSE(m_text.isPressed());
}

TEST_F(TextToolsTest, ArrowKeysMoveTheCaretAndCollapseRanges)
{
    helloWorld();
    // The caret after typing stands before the final paragraph mark: right goes no further.
    m_context->moveRight();
    EXPECT_EQ(selected(), std::make_pair(11L, 11L));
    m_context->moveLeft();
    EXPECT_EQ(selected(), std::make_pair(10L, 10L));
    // The double click selects "world", items 6 to 10. An arrow key then moves to an edge of the
    // range, 6 or 11, and not one item past it.
    click(itemAt(7).x, itemAt(7).y + 1.0, 2);
    m_context->moveLeft();
    EXPECT_EQ(selected(), std::make_pair(6L, 6L)) << "a range collapses to its start";
    click(itemAt(7).x, itemAt(7).y + 1.0, 2);
    m_context->moveRight();
    EXPECT_EQ(selected(), std::make_pair(11L, 11L)) << "a range collapses to its end";
    // More steps than the 11 items in front of the caret, so the surplus ones have to stop at the
    // start without failing.
    for (int i = 0; i < 20; ++i)
        m_context->moveLeft();
    EXPECT_EQ(selected(), std::make_pair(0L, 0L));
    m_context->moveUp();
    EXPECT_EQ(selected(), std::make_pair(0L, 0L)) << "no line above the first";
}

TEST_F(TextToolsTest, BackspaceAndDeleteAreEntriesThatUndoRestores)
{
    helloWorld();
    const std::size_t typed = m_document.getUndoCount();
    m_context->deleteBackward();
    EXPECT_EQ(text(), U"Hello worl\u2029");
    // Backspace took the "d" at 10 and left the caret there; one step left puts it before the "l"
    // at 9, which the forward delete removes. Moving the caret adds no history entry, so the count
    // rises by just two.
    m_context->moveLeft();
    m_context->deleteForward();
    EXPECT_EQ(text(), U"Hello wor\u2029");
    EXPECT_EQ(m_document.getUndoCount(), typed + 2);
    m_document.undo();
    m_document.undo();
    EXPECT_EQ(text(), U"Hello world\u2029");
}

TEST_F(TextToolsTest, PressAndHoldOnTheSelectionDragsItAQuickClickClearsIt)
{
    helloWorld();
    const PWPosition w = itemAt(8);
    click(w.x, w.y + 1.0, 2);
    ASSERT_EQ(selected(), std::make_pair(6L, 11L));
    // The timer is needed below through its pointer, so the test stops here if none was made.
    ASSERT_NE(pressTimer(), nullptr);

    m_context->mouseDown(at(w.x, w.y + 1.0), 0, 1);
    EXPECT_TRUE(m_text.isPressTimerRunning()) << "a press on the selection waits 0.5 s";
    // Fired by hand in place of the wait. The press turns into a text drag and counts as finished,
    // so the release that follows has no press left to complete.
    pressTimer()->fire();
    EXPECT_EQ(m_hooks.textDrags, 1);
    EXPECT_EQ(m_text.state(), TextTool::kDraggingText);
    EXPECT_FALSE(m_text.isPressed());
    m_context->mouseUp(at(w.x, w.y + 1.0), 0, 1);

    click(w.x, w.y + 1.0, 2);
    m_context->mouseDown(at(w.x, w.y + 1.0), 0, 1);
    // This release comes before the timer has fired, so it counts as a click on the selection: the
    // selection goes, and the number of drags stays at one.
    m_context->mouseUp(at(w.x, w.y + 1.0), 0, 1);
    EXPECT_EQ(m_context->selection().getTextSelection(), nullptr);
    EXPECT_EQ(m_hooks.textDrags, 1);
    // Typing while the button is held in the text tool changes nothing.
    click(w.x, w.y + 1.0);
    m_context->mouseDown(at(w.x, w.y + 1.0), 0, 1);
    type(U"Z");
    m_context->mouseUp(at(w.x, w.y + 1.0), 0, 1);
    EXPECT_EQ(text(), U"Hello world\u2029");
}

TEST_F(TextToolsTest, AQuickClickThatClearsTheSelectionIsToldUntilTheTextIsSelectedAgain)
{
    helloWorld();
    // Kept for later, because flow() gives null once a click has cleared the selection.
    Flow* story = flow();
    EXPECT_FALSE(m_text.clickClearedSelection()) << "typing left a caret";
    const PWPosition w = itemAt(8);
    click(w.x, w.y + 1.0, 2);
    ASSERT_EQ(selected(), std::make_pair(6L, 11L));
    // A single click on the selected word. It clears the range without placing a caret, which is
    // the state that the flag reports.
    click(w.x, w.y + 1.0);
    ASSERT_EQ(m_context->selection().getTextSelection(), nullptr);
    EXPECT_TRUE(m_text.clickClearedSelection()) << "the click on the selection left no caret";
    type(U"Z");
    EXPECT_TRUE(m_text.clickClearedSelection()) << "refused typing leaves it so";

    // A second click in the text places the caret: from then on the text has a place again.
    click(w.x, w.y + 1.0);
    ASSERT_NE(m_context->selection().getTextSelection(), nullptr);
    EXPECT_FALSE(m_text.clickClearedSelection());

    // A press held into a text drag clears nothing.
    click(w.x, w.y + 1.0, 2);
    m_context->mouseDown(at(w.x, w.y + 1.0), 0, 1);
    pressTimer()->fire();
    pressTimer()->running = false; // as a one-shot timer does once it fired
    m_context->mouseUp(at(w.x, w.y + 1.0), 0, 1);
    EXPECT_FALSE(m_text.clickClearedSelection());

    // Cleared again, then a caret placed by other means (a command's), or another tool chosen:
    // no longer told.
    click(w.x, w.y + 1.0, 2);
    click(w.x, w.y + 1.0);
    ASSERT_TRUE(m_text.clickClearedSelection());
    // A cursor built from the flow alone stands in its text without a click. The flag has to
    // follow the change of the selection, not just the tool's own mouse handling.
    m_context->selection().setTextSelection(FlowCursor(story), /*notify=*/true);
    EXPECT_FALSE(m_text.clickClearedSelection());
    click(w.x, w.y + 1.0, 2);
    click(w.x, w.y + 1.0);
    ASSERT_TRUE(m_text.clickClearedSelection());
    // Leaving the text tool is enough to drop the flag; it must not come back when the tool is
    // chosen again.
    m_context->setTool(kTextBoxToolId);
    m_context->setTool(kTextToolId);
    EXPECT_FALSE(m_text.clickClearedSelection());

    // A click beside every graphic hands over to the pointer tool: nothing to tell of the text.
    click(150, 200);
    EXPECT_EQ(m_context->getToolId(), kPointerToolId);
    EXPECT_FALSE(m_text.clickClearedSelection());
}

TEST_F(TextToolsTest, TheCaretBlinksAndIsDrawnAsALineWithoutAnImage)
{
    helloWorld();
    VisibleCaret* caret = m_text.caret();
    ASSERT_NE(caret, nullptr);
    m_context->moveLeft();
    EXPECT_TRUE(caret->isVisible());
    EXPECT_TRUE(caret->isBlinkOn());
    EXPECT_TRUE(caret->isTimerRunning());
    // The caret stands at item 10 of the text, in the view's model coordinates.
    const PWPosition item = m_context->getSpreadLocation().position + itemAt(10);
    EXPECT_NEAR(caret->lineStart().x, item.x, 1e-6);
    EXPECT_LT(caret->lineStart().y, item.y);
    EXPECT_GT(caret->lineEnd().y, item.y);
    const PWBounds b = caret->getBounds();
    // The bounds are the line grown by 1.0 on each side: x starts 1.0 to the left, and the height
    // is the line's length plus 2.0. The centre therefore stays on the line.
    EXPECT_NEAR(b.origin.x, caret->lineStart().x - 1.0, 1e-9);
    EXPECT_NEAR(b.extents.height, std::fabs(caret->lineEnd().y - caret->lineStart().y) + 2.0, 1e-9);
    EXPECT_GT(caret->height(), 1.0F) << "as tall as the line";
    EXPECT_NEAR(b.centre.x, caret->lineStart().x, 1e-9) << "the view scrolls by the centre";
    EXPECT_NEAR(b.centre.y, (caret->lineStart().y + caret->lineEnd().y) / 2.0, 1e-9);

    m_canvas->resetCounts();
    const PWPosition scrolled = m_view->getVisibleOrigin();
    caret->portray();
    EXPECT_EQ(m_canvas->count("portray segment"), 1) << "no caret image: a line";
    EXPECT_EQ(m_view->getVisibleOrigin(), scrolled) << "drawing the caret leaves the view where it was";
    m_canvas->resetCounts();
    // Serves just as the argument of the call below and has no owner to notify. Calling
    // timerFired() directly makes one blink step without waiting.
    Timer tick(TimerMode::Repeating, nullptr, VisibleCaret::kBlinkSeconds);
    caret->timerFired(tick);
    EXPECT_FALSE(caret->isBlinkOn());
    m_canvas->resetCounts();
    caret->portray();
    EXPECT_EQ(m_canvas->count("portray segment") + m_canvas->count("portray image"), 0) << "the off phase";

    const auto image = pw_test::FakeRenderImage::withExtents(0.7, 3.5);
    // Once the manager has an image for the caret, drawing uses it in place of the line; the two
    // are never drawn together here.
    m_app.images[kCaretImage] = image.get();
    VisibleCaret still(*m_context, false);
    EXPECT_TRUE(still.isVisible());
    m_canvas->resetCounts();
    still.portray();
    EXPECT_EQ(m_view->getVisibleOrigin(), scrolled);
    EXPECT_EQ(m_canvas->count("portray image"), 1);
    EXPECT_EQ(m_canvas->count("portray segment"), 0);
}

TEST_F(TextToolsTest, BehindAnotherProgramTheCaretRestsWhereItWasAndWakesWhereItWas)
{
    helloWorld();
    m_context->moveLeft();
    VisibleCaret* caret = m_text.caret();
    ASSERT_NE(caret, nullptr);
    ASSERT_TRUE(caret->isTimerRunning());
    // Counts lines and images together, so a result of 1 means that the caret was shown, whichever
    // way it is drawn, and 0 that it was not.
    const auto drawn = [this](VisibleCaret& shown) {
        m_canvas->resetCounts();
        shown.portray();
        return m_canvas->count("portray segment") + m_canvas->count("portray image");
    };

    m_context->setProgramInFront(false);
    EXPECT_TRUE(caret->isResting());
    EXPECT_FALSE(caret->isTimerRunning()) << "a caret nobody types into keeps the program busy";
    EXPECT_EQ(drawn(*caret), 0);
    EXPECT_TRUE(m_context->isActive()) << "the window let go of its context";
    EXPECT_EQ(selected(), std::make_pair(10L, 10L)) << "the caret moved or went";
    // Nor does a change of the selection meanwhile start it blinking; a drop caret still shows.
    m_context->moveLeft();
    EXPECT_FALSE(caret->isTimerRunning());
    VisibleCaret drop(*m_context, false);
    EXPECT_EQ(drawn(drop), 1) << "the caret of a drop from another program is not the tool's";

    m_context->setProgramInFront(true);
    EXPECT_FALSE(caret->isResting());
    EXPECT_TRUE(caret->isBlinkOn()) << "back in front, the caret shows at once";
    EXPECT_TRUE(caret->isTimerRunning());
    EXPECT_EQ(drawn(*caret), 1);
    type(U"X");
    // The X goes in at 9, the place the caret was moved to while the program was behind, which
    // gives "Hello wor", X and "ld".
    EXPECT_EQ(text(), U"Hello worXld\u2029") << "typing after the return goes where the caret was";

    // The text tool made current while the program is behind has its caret rest from the start.
    m_context->setProgramInFront(false);
    m_context->setTool(kPointerToolId);
    m_context->setTool(kTextToolId);
    // The caret is asked for again after the changes of tool; the pointer taken at the start of
    // the test is not used past them.
    ASSERT_NE(m_text.caret(), nullptr);
    EXPECT_TRUE(m_text.caret()->isResting());
}

TEST(VisibleCaretWidth, ZoomedOutTheBarWidensByTheDecadesOfTheScale)
{
    // At a scale of 1 or more the width grows with the scale: 2.0 * 2 = 4.0. Below 1 it is also
    // multiplied by one plus the number of decades: at 0.1 it is 0.2 * 2 = 0.4, and at 0.01 it is
    // 0.02 * 3 = 0.06. The bar thus shrinks more slowly than the page.
    const struct {
        double scale;
        double width;
    } cases[] = {{1.0, 2.0}, {0.1, 0.4}, {0.01, 0.06}, {2.0, 4.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(VisibleCaret::drawnWidth(c.scale, 2.0), c.width, 1e-12) << c.scale;
}

TEST_F(TextToolsTest, ACaretAtTheFlowsEndIsNotShown)
{
    helloWorld();
    FlowCursor end(flow());
    // Past the closing paragraph mark, at 12, where there is no item to stand at. This differs
    // from the caret after typing, which stands before the mark at 11 and is shown.
    end.moveToEnd();
    VisibleCaret caret(*m_context, false, end);
    EXPECT_FALSE(caret.isVisible());
    m_canvas->resetCounts();
    caret.portray();
    EXPECT_EQ(m_canvas->count("portray segment") + m_canvas->count("portray image"), 0);
}

TEST_F(TextToolsTest, TheTextOnPathToolGivesAPathAFlowAndHandsTheClickToTheTextTool)
{
    open(kTextBoxToolId);
    dragBox(20, 20, 80, 60);
    m_context->setTool(kTextOnPathToolId);
    const std::size_t before = m_document.getUndoCount();
    click(150, 200);
    EXPECT_EQ(m_context->getToolId(), kTextOnPathToolId) << "a click beside every path changes nothing";
    EXPECT_EQ(m_document.getUndoCount(), before);
    // The frame's outline serves as the path: (20, 40) lies halfway along its left edge, while the
    // click before was far from it.
    click(20, 40);
    EXPECT_EQ(m_context->getToolId(), kTextToolId);
    EXPECT_EQ(m_document.getUndoCount(), before + 1) << "one command: the path's new flow";
    const LayoutContainer_IF* path = graphic(0)->getPathLayoutContainer();
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->hasFlow());
}

TEST_F(TextToolsTest, AShapeWithoutTextTakesTypingIntoItAndTheUndoLeavesItWithoutColumnsAgain)
{
    auto shape = makeDefaultShapeDE(
        std::make_unique<GenericShape>(PWPathDef(PWBounds(PWPosition(20, 20), PWPosition(120, 60))), false));
    // Appended straight to the layer rather than drawn with a tool. The history count is read
    // after this, so the undo loop further down stops with the shape still in place.
    layer().appendGraphic(std::move(shape));
    // Looks the layout node up on each call, so the checks before typing and after the undo each
    // read the node that is there at that time.
    const auto node = [this]() -> LEGraphic& { return dynamic_cast<LEGraphic&>(childAt(layer().getLayoutRoot(), 0)); };
    const auto columnsOf = [](LELayoutContainer_IF& frame) {
        std::list<LEFlowContainer_IF*> columns;
        frame.collectFlowContainers(columns);
        return columns;
    };
    // Both places for text are checked, the frame inside the shape and the path along its outline:
    // neither may hold columns while the shape has no flow.
    const auto expectNoText = [&](const char* when) {
        LELayoutContainer_IF* frame = node().textFrameNode();
        ASSERT_NE(frame, nullptr) << when;
        EXPECT_FALSE(frame->isLinked()) << when;
        EXPECT_FALSE(frame->isComposite()) << when << ": a frame in no flow keeps no room for columns";
        EXPECT_TRUE(columnsOf(*frame).empty()) << when;
        ASSERT_NE(node().textPathNode(), nullptr) << when;
        EXPECT_FALSE(node().textPathNode()->isComposite()) << when;
    };
    expectNoText("before typing");
    const std::size_t before = m_document.getUndoCount();

    open(kTextToolId);
    // The middle of the shape, which spans (20, 20) to (120, 60), well away from its outline, so
    // the text goes into the frame and not onto the path.
    click(70, 40);
    type(U"Hi");
    ASSERT_EQ(text(), U"Hi\u2029");
    EXPECT_EQ(flow(), graphic(0)->getBoundedLayoutContainer()->flow());
    LELayoutContainer_IF* frame = node().textFrameNode();
    ASSERT_NE(frame, nullptr);
    const std::list<LEFlowContainer_IF*> columns = columnsOf(*frame);
    // Stops the test before front() is called, which is undefined on an empty list.
    ASSERT_FALSE(columns.empty());
    EXPECT_GT(columns.front()->baselineCount(), 0u) << "the text is laid out in the shape's own column";
    const PWPosition first = itemAt(0);
    EXPECT_TRUE(first.x > 20 && first.x < 120 && first.y > 20 && first.y < 60) << first.x << " " << first.y;

    // The text tool is left before the undo, so its caret is not at work in the flow that the undo
    // takes away.
    m_context->setTool(kPointerToolId);
    // Goes back to the recorded count instead of a fixed number of steps, so the test does not
    // depend on how many entries starting the text and typing two keys have made.
    while (m_document.getUndoCount() > before)
        m_document.undo();
    EXPECT_FALSE(graphic(0)->getBoundedLayoutContainer()->hasFlow());
    expectNoText("after the undo");

    // The shape still takes a click to start text, as it did the first time.
    m_context->setTool(kTextToolId);
    // The same click as the first time. It fails if the undo left the frame in a state that no
    // longer accepts a new flow.
    click(70, 40);
    type(U"A");
    EXPECT_EQ(text(), U"A\u2029");
    EXPECT_EQ(flow(), graphic(0)->getBoundedLayoutContainer()->flow());
}

} // namespace
} // namespace Q7_NS::test

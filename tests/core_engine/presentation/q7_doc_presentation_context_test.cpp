// The presentation context of a document window without a window: activation, events reaching
// the tool, redraw requests and the repaints they ask for, zoom gestures, auto-scrolling, the
// zoom-dependent step and letting go of everything when the context is destroyed.

#include "presentation_fixture.h"

#include "core_engine/commands/q7_text_range_ref.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_main_model.h"
#include "core_engine/render/q7_repaint_request_if.h"
#include "core_engine/tools/q7_tool_base.h"
#include "support/fake_application_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <iterator>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// Counts the repaint requests a performRedraw makes.
class CountingRepaint : public RepaintRequest_IF {
public:
    // Whole-view requests are counted apart from rectangles, so a test can tell a full repaint
    // from one limited to a region.
    void setNeedsDisplay() override { ++whole; }
    void setNeedsDisplayInRect(const PWBounds& rect) override
    {
        ++rects;
        asked.push_back(rect);
    }
    /// Whether a rectangle asked for holds the device rectangle.
    bool covered(const PWBounds& device) const
    {
        // One single rectangle must hold the whole area: two that cover it only between them do
        // not count, and neither does a whole-view request. Edges that coincide are accepted.
        return std::any_of(asked.begin(), asked.end(), [&](const PWBounds& rect) {
            return rect.origin.x <= device.origin.x && rect.origin.y <= device.origin.y &&
                   rect.origin.x + rect.extents.width >= device.origin.x + device.extents.width &&
                   rect.origin.y + rect.extents.height >= device.origin.y + device.extents.height;
        });
    }
    int whole = 0;
    int rects = 0;
    // Grows in step with rects. Assigning a fresh CountingRepaint empties the list and both
    // counters while the object stays at its address, which is the one the view was given.
    std::vector<PWBounds> asked;
};

/// A platform timer that only remembers whether it runs.
class ManualTimer : public Timer_IF {
public:
    void start() override { running = true; }
    void stop() override { running = false; }
    void restart() override { running = true; }
    bool isRunning() const override { return running; }
    // Does nothing, so no tick happens by itself. Tests that need a tick call fire() on the
    // AutoScroller directly.
    void fire() override {}
    bool running = false;
};

/// A tool that records the events it receives.
class RecordingTool : public ToolBase {
public:
    // The comma operator makes both the log entry and the stored position part of one statement.
    // Down, drag and move update last, but mouseUp does not, so after a release it still holds the
    // position of the latest of those events.
    void mouseDown(const PWPosition& p, uint64_t, int) override { log.push_back("down"), last = p; }
    void mouseUp(const PWPosition&, uint64_t, int) override { log.push_back("up"); }
    void mouseDragged(const PWPosition& p, const PWPosition& movement, uint64_t flags) override
    {
        // The base handler runs before the recording, unlike the other mouse handlers here, which
        // only record.
        ToolBase::mouseDragged(p, movement, flags);
        log.push_back("drag");
        // One entry for each "drag" in the log. Clearing the log does not clear this list, so
        // compare sizes before and after an action rather than against the log.
        dragFlags.push_back(flags);
        last = p;
    }
    void mouseMoved(const PWPosition& p, uint64_t, int) override { log.push_back("move"), last = p; }
    void flagsChanged(uint64_t) override { log.push_back("flags"); }
    const char* toolName() const override { return "Recording Tool"; }
    void activate(DocPresentationContext& context) override
    {
        // This class keeps no context of its own. The tests that read context() depend on this
        // call and its counterpart in deactivate reaching ToolBase.
        ToolBase::activate(context);
        log.push_back("activate");
    }
    void deactivate(DocPresentationContext& context) override
    {
        ToolBase::deactivate(context);
        log.push_back("deactivate");
    }
    void reset() override {}
    // Adds 1 when feedback is built while the watched canvas is inactive. With canvas left null
    // the condition is false before isActive() is reached, so tests that don't set it count
    // nothing.
    void buildFeedback() override { feedbackOnInactiveCanvas += canvas && !canvas->isActive(); }
    void buildOverlay(std::vector<PWBounds>& regions) override
    {
        // A default-constructed PWBounds is not valid, so a tool whose overlay was not set, or was
        // set back to PWBounds(), contributes no region.
        if (overlay.valid)
            regions.push_back(overlay);
    }
    std::string mouseActionText() const override { return {}; }
    std::vector<PWToolUserAction> keyActionList() const override { return {}; }
    void updateState(int, uint64_t) override {}

    std::size_t count(const std::string& what) const { return std::count(log.begin(), log.end(), what); }

    std::vector<std::string> log;
    std::vector<uint64_t> dragFlags;
    PWPosition last;
    // In model coordinates, as the tests build it from getModelPosition() and convert it with
    // worldToDevice.
    PWBounds overlay;
    const pw_test::RecordingCanvas* canvas = nullptr;
    int feedbackOnInactiveCanvas = 0;
};

// Puts a context on a recording view of 400 by 300 device units, with two recording tools
// registered. SetUp only constructs the context; a test calls ready() for an active one, or drives
// rebuildView and activate itself to look at the earlier states.
class DocPresentationContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Besides returning the view, this fills the raw m_canvas and m_buffer pointers, through
        // which tests inspect what a pass did. The view reports its repaint requests to m_repaint.
        m_view = makeRecordingView(PWExtents(400, 300), &m_canvas, &m_buffer, &m_repaint);
        // A new context takes the tool registered under kPointerToolId when it is activated, so
        // m_tool hears the events until a test calls setTool.
        m_app.tools[kPointerToolId] = &m_tool;
        m_app.tools[kTextToolId] = &m_other;
        m_context = std::make_unique<DocPresentationContext>(m_document, *m_view);
    }

    /// Set up, activated and drawn once, with nothing pending.
    void ready()
    {
        // The order is required: activate throws while the view is not built, and drawView then
        // clears the redraw that the first two steps left pending. Calling this again on the same
        // context is allowed, and the overlay test does so in a loop.
        m_context->rebuildView();
        m_context->activate(PWPosition(200, 150), 0);
        m_context->drawView(PWPosition(200, 150), 0);
        // Drops the requests made during the set-up, so tests count from zero.
        m_repaint = CountingRepaint{};
    }
    // Half of the 400 by 300 view, in device coordinates.
    PWPosition viewCentre() const { return PWPosition(200, 150); }

    // Members are destroyed in reverse order, so the context goes first, while its view, document,
    // tools, application and this timer replacement still exist. Keep m_context last and the
    // timers ahead of it: a context built without the replacement would ask for platform timers.
    PlatformTimerSeam::Scoped m_timers{[](TimerMode, Timer_IF*, double) { return std::make_unique<ManualTimer>(); }};
    pw_test::FakeApplicationManager m_app;
    RecordingTool m_tool;
    RecordingTool m_other;
    // Four pages of 210 by 297 mm, so valid page indexes run from 0 to 3. The tests for pages that
    // don't exist rely on 4 being the first bad one.
    Document m_document{210.0, 297.0, 4, 1, true};
    CountingRepaint m_repaint;
    FakeBufferContext* m_buffer = nullptr;
    pw_test::RecordingCanvas* m_canvas = nullptr;
    std::unique_ptr<BoundedView> m_view;
    std::unique_ptr<DocPresentationContext> m_context;
};

TEST_F(DocPresentationContextTest, ActivatingBeforeTheViewIsBuiltThrowsAndLeavesNoTool)
{
    // Caught by hand rather than with EXPECT_THROW because the message is checked too.
    try {
        m_context->activate(viewCentre(), 0);
        FAIL() << "activate did not throw";
    } catch (const Q7ProgramError& error) {
        EXPECT_NE(std::string(error.what()).find("tried to activate PC, but not setup"), std::string::npos);
    }
    // The failed call must leave no half-done state: no tool taken and no current context
    // registered with the application.
    EXPECT_FALSE(m_context->isActive());
    EXPECT_EQ(m_context->getTool(), nullptr);
    EXPECT_EQ(m_app.currentPC, nullptr);

    // The earlier failure must not stick. Once the view is built, the same call on the same
    // context succeeds.
    m_context->rebuildView();
    m_context->activate(viewCentre(), 0);
    EXPECT_TRUE(m_context->isActive());
    EXPECT_EQ(m_context->getTool(), &m_tool);
    EXPECT_EQ(m_app.currentPC, m_context.get());
}

TEST_F(DocPresentationContextTest, PendingDrawModeOnlyGrowsStronger)
{
    struct Case {
        std::vector<int> reasons;
        DrawMode expected;
    };
    // The strength rises from direct to repaired model to full model, and a weaker request leaves
    // a stronger one in place. In the first row the overlay request between two repairs does not
    // lower the mode. The last row shows that a reason code the context doesn't know is answered
    // with a full redraw.
    const std::vector<Case> cases = {
        {{RA_RepairModel, RA_ToolOverlay, RA_RepairModel}, DWM_REPAIRED_MODEL},
        {{RA_RepairModel, RA_Zoom}, DWM_FULL_MODEL},
        {{RA_FullModelRedraw, RA_ToolOverlay, RA_TextSelectionChange}, DWM_FULL_MODEL},
        {{RA_GraphicsSelectionChange}, DRM_DIRECT},
        {{RA_ToolOverlay, RA_DeactivateView}, DWM_REPAIRED_MODEL},
        {{99}, DWM_FULL_MODEL},
    };
    ready();
    for (const Case& c : cases) {
        // Drawing clears what the previous case left pending. Without it a full-model mode would
        // carry over and hide the result of each later case.
        m_context->drawView(viewCentre(), 0);
        ASSERT_EQ(m_context->pendingDrawMode(), DWM_NONE);
        for (int reason : c.reasons)
            m_context->requestRedraw(reason);
        EXPECT_EQ(m_context->pendingDrawMode(), c.expected) << "first reason " << c.reasons.front();
    }
}

TEST_F(DocPresentationContextTest, AScrollAloneMovesThePictureAndAChangeOrZoomWithItDrawsTheWholeModel)
{
    // The change bounds of a repair are taken where the model stood: drawn as a move, a change
    // that came with a scroll would be left out of the picture.
    constexpr int kScroll = -1;
    struct Case {
        std::vector<int> steps;
        DrawMode expected;
    };
    // Requests that only need a direct pass leave a scroll a scroll, whether they come before it
    // or between two scrolls. A model repair, a text selection change or a zoom turns the pending
    // pass into a full one, and a further scroll does not bring it back down.
    const std::vector<Case> cases = {
        {{kScroll}, DWM_SCROLLED},
        {{kScroll, RA_ToolOverlay, kScroll}, DWM_SCROLLED},
        {{RA_GraphicsSelectionChange, kScroll}, DWM_SCROLLED},
        {{kScroll, RA_RepairModel}, DWM_FULL_MODEL},
        {{RA_TextSelectionChange, kScroll}, DWM_FULL_MODEL},
        {{kScroll, RA_Zoom, kScroll}, DWM_FULL_MODEL},
    };
    ready();
    for (const Case& c : cases) {
        m_context->drawView(viewCentre(), 0);
        ASSERT_EQ(m_context->pendingDrawMode(), DWM_NONE);
        for (int step : c.steps) {
            // A step equal to kScroll really scrolls the view down by 1.0; any other value is
            // passed on as a redraw reason.
            if (step == kScroll)
                m_context->scrollStep(DocPresentationContext::kVertical, true, 1.0);
            else
                m_context->requestRedraw(step);
        }
        EXPECT_EQ(m_context->pendingDrawMode(), c.expected) << "case of " << c.steps.size() << " steps";
    }
    // A buffer that cannot move its picture has the scroll drawn whole.
    m_context->drawView(viewCentre(), 0);
    // Taken after a pass, so the one additional clear expected below belongs to the scroll alone
    // and shows that the model was drawn anew.
    const int clears = m_buffer->clears;
    m_context->scrollStep(DocPresentationContext::kVertical, true, 1.0);
    m_context->performRedraw();
    m_context->drawView(viewCentre(), 0);
    EXPECT_EQ(m_buffer->clears, clears + 1);
    EXPECT_EQ(m_context->pendingDrawMode(), DWM_NONE);
}

TEST_F(DocPresentationContextTest, RedrawsAskForRepaintsOnceAndDropDirectPassesWithNothingToShow)
{
    ready();
    // Baseline for both halves of the test: a direct pass must leave this count unchanged, and a
    // full pass must raise it by exactly one.
    const int clears = m_buffer->clears;
    // No overlay, no crosshairs: a direct request has nothing to repaint.
    m_context->requestRedraw(RA_ToolOverlay);
    // With no region to show, the request is dropped at this point: the mode returns to DWM_NONE
    // without any drawView.
    m_context->performRedraw();
    EXPECT_EQ(m_context->pendingDrawMode(), DWM_NONE);
    EXPECT_EQ(m_repaint.whole + m_repaint.rects, 0);

    // A tool overlay is repainted in its region only, and once until the next pass.
    m_tool.overlay = PWBounds(m_context->getModelPosition(), m_context->getModelPosition() + PWPosition(5, 5));
    m_context->requestRedraw(RA_ToolOverlay);
    m_context->performRedraw();
    // The second call finds a redraw already posted and asks for nothing more, so rects stays at
    // 1. The posting lasts until drawView has run.
    m_context->performRedraw();
    EXPECT_EQ(m_repaint.whole, 0);
    EXPECT_EQ(m_repaint.rects, 1);
    EXPECT_TRUE(m_context->isRedrawPosted());
    m_context->drawView(viewCentre(), 0);
    EXPECT_EQ(m_context->pendingDrawMode(), DWM_NONE);
    EXPECT_EQ(m_buffer->clears, clears) << "a direct pass leaves the buffer alone";

    // A zoom changes the picture everywhere, so the request is for the whole view and not for
    // rectangles. The counter was still 0, hence the expected 1.
    m_context->requestRedraw(RA_Zoom);
    m_context->performRedraw();
    EXPECT_EQ(m_repaint.whole, 1);
    m_context->drawView(viewCentre(), 0);
    EXPECT_EQ(m_buffer->clears, clears + 1);
}

TEST_F(DocPresentationContextTest, AnOverlayDrawnInAPassNobodyAskedForIsPaintedOverWhenItGoes)
{
    // The window system paints the view of its own accord (a menu closed over it) while the
    // tool shows handles: nothing was asked, yet the pass draws them. A command from a menu then
    // takes them away, and the next redraw must ask for their place to be painted again.
    for (const long reason : {long(RA_RepairModel), long(RA_GraphicsSelectionChange)}) {
        // Names the reason in failure messages, since both run through the same checks.
        SCOPED_TRACE(reason);
        ready();
        const PWPosition at = m_context->getModelPosition();
        m_tool.overlay = PWBounds(at + PWPosition(10, 10), at + PWPosition(20, 16));
        // This pass comes without requestRedraw or performRedraw. The context must still remember
        // where it drew the overlay, as that is the only record of the place once the tool has
        // withdrawn it.
        m_context->drawView(viewCentre(), 0);
        const PWPosition a = m_view->worldToDevice(m_tool.overlay.origin);
        const PWPosition b = m_view->worldToDevice(m_tool.overlay.origin +
                                                   PWPosition(m_tool.overlay.extents.width, m_tool.overlay.extents.height));
        // Two opposite corners are converted and then sorted by minimum and maximum, which gives a
        // proper rectangle whichever way the mapping turns the axes.
        const PWBounds drawn(PWPosition(std::min(a.x, b.x), std::min(a.y, b.y)),
                             PWPosition(std::max(a.x, b.x), std::max(a.y, b.y)));

        // The overlay goes first and the counters are reset next, so a rectangle seen below can
        // only come from the remembered place or from the request itself, not from a region the
        // tool still reports.
        m_tool.overlay = PWBounds();
        m_repaint = CountingRepaint{};
        m_context->requestRedraw(reason);
        m_context->performRedraw();
        EXPECT_TRUE(m_repaint.covered(drawn)) << m_repaint.rects << " rectangles asked for";
        // Carries out the posted redraw, so the next reason starts with none outstanding.
        m_context->drawView(viewCentre(), 0);
    }
}

TEST_F(DocPresentationContextTest, EveryKindOfPassDrawsOnAnActiveCanvasAndLeavesItInactive)
{
    // Set before ready(), so the first pass made there is watched as well.
    m_tool.canvas = m_canvas;
    ready();
    // One reason leads to a direct pass and the other to a full one. Both build the tool's
    // feedback, and both must activate the canvas before that and release it afterwards.
    for (const long reason : {long(RA_ToolOverlay), long(RA_Zoom)}) {
        m_tool.overlay = PWBounds(m_context->getModelPosition(), m_context->getModelPosition() + PWPosition(5, 5));
        m_context->requestRedraw(reason);
        m_context->performRedraw();
        m_context->drawView(viewCentre(), 0);
        EXPECT_FALSE(m_canvas->isActive()) << reason;
    }
    EXPECT_EQ(m_tool.feedbackOnInactiveCanvas, 0);
}

TEST_F(DocPresentationContextTest, APressAndFiveDragsReachTheToolAsOneDrag)
{
    ready();
    m_context->mouseDown(viewCentre(), 0, 1);
    // The first four drags after a press are swallowed and the fifth gets through, which is why
    // the log holds one "drag" after five calls.
    for (int i = 1; i <= 5; ++i)
        m_context->mouseDragged(viewCentre() + PWPosition(i, 0), PWPosition(1, 0), 0);
    EXPECT_EQ(m_tool.log, (std::vector<std::string>{"activate", "down", "drag"}));
    EXPECT_TRUE(m_context->isDragging());

    // Every press restarts the count.
    m_context->mouseUp(viewCentre(), 0, 1);
    m_context->mouseDown(viewCentre(), 0, 1);
    // Four more drags after a new press stay below the threshold, so the total remains the 1 from
    // the first round. If the count ran on from the earlier press, these would be heard too.
    for (int i = 1; i <= 4; ++i)
        m_context->mouseDragged(viewCentre(), PWPosition(), 0);
    EXPECT_EQ(m_tool.count("drag"), 1u);
}

// A quick drag told in four events or fewer (the window system merges moves) was all swallowed:
// its release, when clearly away from the press, reaches the tool as the drag before the up; a
// click whose hand shook a little stays a click.
TEST_F(DocPresentationContextTest, AReleaseAwayFromThePressEndsADragWhoseEventsWereAllSwallowed)
{
    ready();
    // releaseAt is the distance from the press in device units, and heard is the complete log
    // expected. With {2, 120.0} both drags are swallowed, so the release supplies the missing
    // "drag" before "up". With {3, 2.0} the hand moved only 2 units, which stays a click. With {6,
    // 120.0} the fifth and sixth drags were heard already.
    const struct {
        int drags;
        double releaseAt;
        std::vector<std::string> heard;
    } cases[] = {
        {2, 120.0, {"down", "drag", "up"}}, {0, 120.0, {"down", "drag", "up"}}, {4, 40.0, {"down", "drag", "up"}},
        {3, 2.0, {"down", "up"}},           {0, 0.0, {"down", "up"}},
        // Drags beyond the four swallowed reached the tool already: the release adds none.
        {6, 120.0, {"down", "drag", "drag", "up"}},
    };
    for (const auto& c : cases) {
        m_tool.log.clear();
        m_context->mouseDown(viewCentre(), 0, 1);
        // The drags are spread evenly and the last one lands on the release point: for 2 drags to
        // 120 they fall at 60 and 120. With no drags the body doesn't run, so the division by
        // c.drags is not reached with zero.
        for (int i = 1; i <= c.drags; ++i)
            m_context->mouseDragged(viewCentre() + PWPosition(c.releaseAt * i / c.drags, 0), PWPosition(), 0);
        m_context->mouseUp(viewCentre() + PWPosition(c.releaseAt, 0), 0, 1);
        EXPECT_EQ(m_tool.log, c.heard) << c.drags << " drags, released " << c.releaseAt << " away";
        // Three entries mean that the only drag heard is the one supplied by the release. As
        // mouseUp does not touch last, the position compared here is that of this drag.
        if (c.heard.size() == 3) {
            EXPECT_NEAR(m_tool.last.x, m_view->deviceToWorld(viewCentre() + PWPosition(c.releaseAt, 0)).x, 1e-3)
                << "the drag the tool heard is at the release";
        }
        EXPECT_FALSE(m_context->isDragging());
    }
    // A release with no press before it is no drag either.
    m_tool.log.clear();
    // The release is 200 units from the view centre, far enough to count as a drag if a press had
    // come before it. The previous case's press must be forgotten by now.
    m_context->mouseUp(viewCentre() + PWPosition(200, 0), 0, 1);
    EXPECT_EQ(m_tool.log, (std::vector<std::string>{"up"}));
}

TEST_F(DocPresentationContextTest, PanningShowsTheOpenHandOnThePressAndTheClosedHandWhileItScrolls)
{
    ready();
    auto cursors = std::make_unique<RecordingCursor>();
    // The raw pointer is taken before ownership moves to the manager. It may be read only until
    // setImpl(nullptr) at the end of the test.
    RecordingCursor* shown = cursors.get();
    MouseManager::instance().setImpl(std::move(cursors));
    // Starting from the arrow makes sure that the hand seen after the press was set by the press.
    MouseManager::instance().setCursor(MCID_ARROW);
    const uint64_t pan = kModCommand | kModOption;
    m_context->mouseDown(viewCentre(), pan, 1);
    EXPECT_TRUE(m_context->isPanning());
    EXPECT_EQ(shown->last, MCID_HAND);
    const PWPosition before = m_view->getOffset();
    // Six events, more than the four a press swallows, so scrolling has begun by the end of the
    // loop.
    for (int i = 1; i <= 6; ++i)
        m_context->mouseDragged(viewCentre() + PWPosition(10.0 * i, 0), PWPosition(10, 0), pan);
    EXPECT_EQ(shown->last, MCID_CLOSED_HAND);
    EXPECT_NE(m_view->getOffset().x, before.x) << "the drag scrolled the view";
    // Checks both counts as a sum, so a press or a drag that leaked through to the tool would
    // show.
    EXPECT_EQ(m_tool.count("down") + m_tool.count("drag"), 0u) << "panning never reaches the tool";
    m_context->mouseUp(viewCentre(), pan, 1);
    EXPECT_FALSE(m_context->isPanning());
    // MouseManager is one shared instance that outlives the test, so the recording cursor is taken
    // out again.
    MouseManager::instance().setImpl(nullptr);
}

TEST_F(DocPresentationContextTest, OptionWheelZoomsByItsFactorAndAPinchNeverReachesZero)
{
    ready();
    m_context->setZoom(100.0);
    m_context->mouseMoved(viewCentre(), 0, 0);
    // A delta of +80 multiplies the zoom by 1.5 and one of -80 by 0.5, so the two do not cancel
    // out: 100 becomes 150 and then 75. Both values fit a factor of 1 + delta / 160.
    m_context->scrollWheel(kModOption, 0.0f, 80.0f);
    EXPECT_NEAR(m_context->getZoom(), 150.0, 1e-6);
    m_context->scrollWheel(kModOption, 0.0f, -80.0f);
    EXPECT_NEAR(m_context->getZoom(), 75.0, 1e-6);

    // Taken as a factor of 1 + pinch, these would give 0 and -2. The zoom must stay positive and
    // finite, because the view's mapping depends on it.
    for (float pinch : {-1.0f, -3.0f}) {
        m_context->setZoom(100.0);
        m_context->magnify(0, pinch);
        EXPECT_TRUE(std::isfinite(m_context->getZoom()));
        EXPECT_GT(m_context->getZoom(), 0.0) << pinch;
        EXPECT_NEAR(m_context->getZoom(), 1.0, 1e-6) << "clamped to the minimum zoom";
    }
}

TEST_F(DocPresentationContextTest, AutoScrollStepsGrowWithTheDistanceBeyondTheView)
{
    ready();
    const PWPosition origin = m_view->getVisibleOrigin();
    const PWExtents visible = m_view->getVisibleExtents();
    AutoScroller& scroller = m_context->autoScroller();
    // Without arming, update does not start any scrolling, as the end of this test shows.
    scroller.arm();
    // A tenth of the visible width to the left of the view and halfway down it: the horizontal
    // step is -2.5 and the vertical one 0. A negative step points left or up.
    scroller.update(PWPosition(origin.x - visible.width * 0.1, origin.y + visible.height / 2));
    EXPECT_NEAR(scroller.horizontalStep(), -2.5, 1e-9);
    EXPECT_NEAR(scroller.verticalStep(), 0.0, 1e-12);
    EXPECT_TRUE(scroller.isScrolling());

    // The distance above the view is again a tenth of the width, not of the height, and gives -10.
    // The same distance thus moves four times as far vertically. Back within the width, the
    // horizontal step returns to 0.
    scroller.update(PWPosition(origin.x + visible.width / 2, origin.y - visible.width * 0.1));
    EXPECT_NEAR(scroller.horizontalStep(), 0.0, 1e-12);
    EXPECT_NEAR(scroller.verticalStep(), -10.0, 1e-9);

    // Mouse-up disarms; a drag has to arm it again.
    m_context->mouseUp(viewCentre(), 0, 1);
    EXPECT_FALSE(scroller.isArmed());
    EXPECT_FALSE(scroller.isScrolling());
    // A whole width beyond the edge, yet nothing starts, because the scroller is no longer armed.
    scroller.update(PWPosition(origin.x - visible.width, origin.y));
    EXPECT_FALSE(scroller.isScrolling());
}

TEST_F(DocPresentationContextTest, AutoScrollKeepsTheModifiersOfTheDragThatStartedIt)
{
    ready();
    m_context->setZoom(400.0);
    // The press carries Shift only, while the drags add Option. This makes the flags checked below
    // distinguish the drag's modifiers from those of the press.
    m_context->mouseDown(viewCentre(), kModShift, 1);
    // Five drags, as the first four are swallowed. The point lies 40 units left of the view, so
    // the one that gets through starts the scrolling.
    for (int i = 0; i < 5; ++i)
        m_context->mouseDragged(PWPosition(-40, 150), PWPosition(-1, 0), kModShift | kModOption);
    AutoScroller& scroller = m_context->autoScroller();
    ASSERT_TRUE(scroller.isScrolling());
    const std::size_t drags = m_tool.dragFlags.size();
    const PWPosition before = m_view->getVisibleOrigin();
    // Stands in for one timer tick. It must scroll the view and also send the tool one more drag,
    // since the model point under the resting mouse has changed.
    scroller.fire();
    ASSERT_EQ(m_tool.dragFlags.size(), drags + 1);
    EXPECT_EQ(m_tool.dragFlags.back(), kModShift | kModOption);
    EXPECT_LT(m_view->getVisibleOrigin().x, before.x);
}

TEST(ZoomDependentStep, StepsByTheInverseZoom)
{
    struct Case {
        double value;
        double zoom;
        double quotient;
        double step;
    };
    // In each row quotient times step gives the value back: 10 = 2 * 5 at zoom 4, and 10 = 0.05 *
    // 200 at zoom 0.04. The steps are 1, 2 or 5 times a power of ten, and for the same value a
    // higher zoom gives a smaller step.
    for (const Case& c : {Case{10, 4, 2, 5}, Case{10, 0.04, 0.05, 200}, Case{10, 10, 10, 1}, Case{40, 2, 4, 10},
                          Case{40, 0.4, 2, 20}, Case{100, 0.2, 2, 50}, Case{100, 0.1, 1, 100}}) {
        const auto [quotient, step] = zoomDependentStep(c.value, c.zoom);
        EXPECT_DOUBLE_EQ(step, c.step) << c.zoom;
        EXPECT_DOUBLE_EQ(quotient, c.quotient) << c.zoom;
    }
}

TEST_F(DocPresentationContextTest, DestroyingTheContextLetsGoOfTheToolAndTheApplication)
{
    ready();
    ASSERT_EQ(m_tool.context(), m_context.get());
    // Deactivating twice must be harmless. The context is then activated again, so that it is
    // destroyed while active, the state in which the tool and the application still point to it.
    m_context->deactivate();
    m_context->deactivate();
    m_context->activate(viewCentre(), 0);
    // Only the context is destroyed here. The tool and the application live on in the fixture and
    // would be left with dangling pointers if the destructor did not clear them.
    m_context.reset();
    EXPECT_EQ(m_tool.context(), nullptr);
    EXPECT_EQ(m_app.currentPC, nullptr);
}

TEST_F(DocPresentationContextTest, SpeedBoostMarksEveryViewModeForFastImagesAndOutlivesViewChanges)
{
    ready();
    // Reads the flag from the portray context of one particular mode, because each mode has its
    // own options and the boost has to be set in all three.
    auto boosted = [this](int mode) { return (m_context->getPortrayContext(mode).options & kFastDrawing) != 0; };
    EXPECT_FALSE(m_context->speedBoost());
    m_context->setSpeedBoost(true);
    EXPECT_TRUE(m_context->speedBoost());
    for (int mode : {0, 1, 2})
        EXPECT_TRUE(boosted(mode)) << mode;
    // What the window's view options change leaves the boost alone.
    m_context->changePortrayContext(kShowGridBit);
    // Reloading defaults, changing the image quality and switching the edit mode there and back
    // may each rewrite the options. None of them may drop the fast-drawing flag.
    m_context->reloadViewDefaults();
    m_context->setImageDisplayQuality(5);
    m_context->setEditMode(1);
    m_context->setEditMode(0);
    for (int mode : {0, 1, 2})
        EXPECT_TRUE(boosted(mode)) << mode;
    // While the view is resized it draws fast, and with the boost its images take the fast quality.
    m_context->beginResizeAnimation();
    EXPECT_TRUE(m_context->getPortrayContext().simplifiedDrawing);
    EXPECT_TRUE(boosted(0));
    m_context->endResizeAnimation();
    m_context->setSpeedBoost(false);
    EXPECT_FALSE(m_context->speedBoost());
    for (int mode : {0, 1, 2})
        EXPECT_FALSE(boosted(mode)) << mode;
    // Clearing the boost must remove its own flag alone. The grid option was set in between and
    // has to survive.
    EXPECT_NE(m_context->getPortrayContext(0).options & kShowGrid, 0u) << "the other options are kept";
}

TEST_F(DocPresentationContextTest, SwitchingToolsDeactivatesTheOldAndUnknownIdsThrow)
{
    ready();
    m_context->setTool(kTextToolId);
    EXPECT_EQ(m_tool.context(), nullptr);
    EXPECT_EQ(m_other.context(), m_context.get());
    EXPECT_EQ(m_context->getToolId(), 1);
    // An unknown id must fail before anything is changed: the tool chosen last stays in force, as
    // the id read afterwards shows.
    EXPECT_THROW(m_context->setTool(77), std::out_of_range);
    EXPECT_EQ(m_context->getToolId(), 1);
}

TEST_F(DocPresentationContextTest, PagesThatDoNotExistAreNotMadeCurrent)
{
    ready();
    ScopedLogCapture log;
    // The last page that exists, chosen so that a wrong fallback to page 0 would show in the
    // checks below.
    m_context->setCurrentPage(3);
    EXPECT_EQ(m_context->getCurrentPageIndex(), 3);
    EXPECT_EQ(m_context->getCurrentSpreadIndex(), m_document.getBodyPages().getSpreadIdxForPageIdx(3));
    // One past the end, a negative index, and a value whose low 32 bits are all zero. If the last
    // were cut down to 32 bits it would become page 0 and be accepted.
    for (int64_t page : {int64_t{4}, int64_t{-2}, int64_t{1} << 40}) {
        m_context->setCurrentPage(page);
        m_context->gotoPage(page, kShowFitted);
        EXPECT_EQ(m_context->getCurrentPageIndex(), 3) << page;
    }
    m_context->gotoSpread(99, kShowFitted);
    // The argument comes to 93, far beyond what a document of four pages holds.
    m_context->zoomToCurrentCanvas(-7 + 100, kShowFitted);
    EXPECT_EQ(m_context->getCurrentPageIndex(), 3);
}

TEST_F(DocPresentationContextTest, GraphicSelectionChangesWhileInactiveNotifyButDoNotCallTheTool)
{
    m_context->rebuildView();
    m_context->graphicSelectionChanged();
    // The view was built but not yet drawn, so a full redraw is pending, and the weaker request of
    // a selection change must not replace it.
    EXPECT_EQ(m_context->pendingDrawMode(), DWM_FULL_MODEL);
    ready();
    m_context->deactivate();
    // Clears the redraw that deactivation asked for. Otherwise the direct mode expected below
    // would be hidden by the stronger repair. The log is emptied next because it holds the
    // "deactivate" entry.
    m_context->drawView(viewCentre(), 0);
    m_tool.log.clear();
    m_context->graphicSelectionChanged();
    EXPECT_EQ(m_context->pendingDrawMode(), DRM_DIRECT);
    m_context->textSelectionChanged();
    EXPECT_EQ(m_context->pendingDrawMode(), DWM_REPAIRED_MODEL);
    EXPECT_TRUE(m_tool.log.empty());
}

TEST_F(DocPresentationContextTest, GuidesWinOverTheGridOnlyWhenNearerAndFunctionSuspendsBoth)
{
    ready();
    // The left margin guide lies 15 mm in; the grid every 7 mm has lines at 14 and 21.
    m_document.getGrid().horizontalInterval = 7.0;
    m_document.getGrid().verticalInterval = 7.0;
    // Margins and grid lines are given relative to the page, while snapPosition works in model
    // coordinates. The page position is added before the call and subtracted after it.
    const PWPosition page = m_document.getBodyPages().getPage(0).position;
    struct Case {
        bool grid, margins;
        double x;
        double snappedX, snappedY;
    };
    // Each axis snaps by itself. On the grid, y = 100.3 goes to 98, which is 14 * 7. At x = 14.6
    // the guide at 15 is 0.4 away and the grid line at 14 is 0.6 away, so the guide wins. At 16.4
    // the guide is out of reach, and the grid takes x to 14. At 18.0 the line at 21 is 3 away and
    // the one at 14 is 4 away, so x becomes 21.
    const Case cases[] = {
        {false, false, 15.4, 15.4, 100.3}, {true, false, 15.4, 14.0, 98.0},
        {false, true, 15.4, 15.0, 100.3},  {false, true, 16.4, 16.4, 100.3}, // beyond the guide's reach
        {true, true, 14.6, 15.0, 98.0},    {true, true, 16.4, 14.0, 98.0},   // the grid line is nearer
        {true, true, 18.0, 21.0, 98.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "grid " << c.grid << " margins " << c.margins << " x " << c.x);
        m_context->setSnapToGrid(c.grid);
        m_context->setSnapToMargins(c.margins);
        const PWPosition raw = page + PWPosition(c.x, 100.3);
        const PWPosition snapped = m_context->snapPosition(raw) - page;
        EXPECT_NEAR(snapped.x, c.snappedX, 1e-9);
        EXPECT_NEAR(snapped.y, c.snappedY, 1e-9);

        m_context->flagsChanged(kModFunction);
        EXPECT_TRUE(m_context->isSnappingSuspended());
        // Compared exactly, not within a tolerance: while snapping is suspended the position must
        // come back untouched.
        EXPECT_EQ(m_context->snapPosition(raw), raw) << "fn held";
        // Releases the key. Snapping would otherwise stay suspended through the remaining cases.
        m_context->flagsChanged(0);
    }
}

TEST_F(DocPresentationContextTest, AutoScrollingAViewWithoutWidthTakesNoStep)
{
    ready();
    m_canvas->setExtents(PWExtents(0.0, 300.0)); // a window squeezed to nothing
    // The canvas extents were changed directly, so the view has to take them over before its
    // visible area reflects them.
    m_view->updateMapping();
    // Makes sure the case is the intended one. Steps depend on the distance relative to the
    // visible width, so a width of zero must be caught before it is divided by.
    ASSERT_FALSE(m_view->getVisibleArea().extents.width > 0.0);
    AutoScroller& scroller = m_context->autoScroller();
    scroller.arm();
    const PWPosition origin = m_view->getVisibleOrigin();
    scroller.update(PWPosition(origin.x - 50.0, origin.y - 50.0));
    EXPECT_FALSE(scroller.isScrolling());
    EXPECT_EQ(scroller.horizontalStep(), 0.0);
    EXPECT_EQ(scroller.verticalStep(), 0.0);
    // A tick that arrives although no scrolling is under way must leave the view where it is.
    scroller.fire();
    EXPECT_EQ(m_view->getVisibleOrigin(), origin);
}

TEST_F(DocPresentationContextTest, SelectingTextAfterACommandStopsAtTheFlowEndAndFallsBackToACaret)
{
    ready();
    PageManager& pages = m_document.getBodyPages();
    Flow& flow = pages.getFlowManager().createFlow();
    ContentStream text;
    for (char c : std::string("Hello"))
        text.pushBack(std::make_unique<CodePointCSItem>(static_cast<unsigned char>(c), 0, 0));
    // The text goes in before the flow's last item. This needs a flow that is not empty, as
    // std::prev of end() is undefined on an empty one.
    flow.insert(std::prev(flow.end()), text.begin(), text.end());
    // Read after the insertion and used as the expected position for a start beyond the end. It
    // may exceed the 5 letters, because the new flow already held something.
    const std::size_t size = flow.size();
    ASSERT_GE(size, 5u);

    struct Case {
        unsigned long start, end;
        bool range;
        std::size_t from, to;
    };
    // With {1, 3} both ends exist and a range results. With {2, 500} only the start exists, so the
    // selection shrinks to a caret at 2. With {400, 900} neither does, and the caret goes to the
    // end of the flow.
    const Case cases[] = {
        {1, 3, true, 1, 3},
        {3, 3, false, 3, 3},
        {2, 500, false, 2, 2},            // left over from a longer flow: a caret at its start
        {400, 900, false, size, size},    // starts past the end too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " to " << c.end);
        // The range is built on a valid iterator and its bounds are then overwritten, which is how
        // a range left over from a longer flow can be reproduced.
        TextRangeRef range(pages, flow, flow.iteratorAt(0));
        range.m_Start = c.start;
        range.m_End = c.end;
        m_context->selectTextAfterCommand(range, false, 1);
        const TextSelection* selection = m_context->selection().getTextSelection();
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->isRange(), c.range);
        // The selection holds iterators, so they are turned back into indexes for the comparison.
        // For a caret both ends must give the same index.
        EXPECT_EQ(flow.indexOf(selection->getStart().getIterator().position()), c.from);
        EXPECT_EQ(flow.indexOf(selection->getEnd().getIterator().position()), c.to);
    }
}

/// A document long enough that the view shows a few of its spreads at a time.
class LongDocumentViewTest : public ::testing::Test {
protected:
    // The first page stands alone and the other 40 in pairs, which makes 21 spreads. From page
    // index 1 on, page p belongs to spread (p + 1) / 2, so pages 9 and 10 share a spread.
    static constexpr std::size_t kPages = 41;

    void SetUp() override
    {
        m_view = makeRecordingView(PWExtents(400, 300), nullptr, &m_buffer, &m_repaint);
        m_app.tools[kPointerToolId] = &m_tool;
        m_context = std::make_unique<DocPresentationContext>(m_document, *m_view);
        m_context->rebuildView();
        m_context->activate(PWPosition(200, 150), 0);
        m_context->drawView(PWPosition(200, 150), 0);
    }

    /// Every spread tested, as the view's own culling tests it: what shownSpreads must find.
    std::vector<const Spread*> everySpreadTested()
    {
        std::vector<const Spread*> shown;
        PageManager& body = m_document.getBodyPages();
        PageManager& masters = m_document.getMasterPages();
        MainModel& model = m_context->mainModel();
        for (std::size_t i = 0; i < body.getSpreadCount(); ++i) {
            const LE_IF* node = model.getSpreadNode(static_cast<int64_t>(i));
            // Spreads without a node are skipped, as are those whose bounds, placed at their model
            // location, lie outside the view.
            if (!node || !m_view->isVisible(node->getBounds(), model.getSpreadLocation(static_cast<int64_t>(i))))
                continue;
            // The body spread comes first and its master directly after it. The results are
            // compared as vectors, so shownSpreads must keep this order, and a master used by
            // several visible spreads appears once for each.
            shown.push_back(&body.getSpread(i));
            const int64_t master = m_document.getMasterSpreadIdxForBodySpreadIdx(static_cast<int64_t>(i));
            // A negative index means no master to add. The upper bound keeps getSpread within the
            // existing masters.
            if (master >= 0 && static_cast<std::size_t>(master) < masters.getSpreadCount())
                shown.push_back(&masters.getSpread(static_cast<std::size_t>(master)));
        }
        return shown;
    }

    /// Records a change of `area` (spread coordinates) on the body spread.
    void recordChange(std::size_t spread, const PWBounds& area)
    {
        LEWorkspaceRoot& root = m_document.getBodyPages().getSpread(spread).getWorkspace().getRoot();
        root.recordChange(&root, &area);
    }

    /// A page's place in the model.
    PWBounds pageBounds(int64_t page)
    {
        const LE_IF* holder = m_context->mainModel().getPageHolder(page);
        // Without a holder the result is an invalid PWBounds, which shownOf turns into an area of
        // 0.
        if (!holder)
            return {};
        PWLocation location;
        leLocationToGlobal(*holder, location);
        return transformBounds(holder->getBounds(), location);
    }
    /// The model area the view shows.
    PWBounds visible() const
    {
        return PWBounds(m_view->deviceToWorld(PWPosition(0, 0)), m_view->deviceToWorld(PWPosition(400, 300)));
    }
    /// How much of the page the view shows (square millimetres).
    double shownOf(int64_t page)
    {
        const PWBounds a = pageBounds(page);
        const PWBounds b = visible();
        const double width = std::min(a.origin.x + a.extents.width, b.origin.x + b.extents.width) -
                             std::max(a.origin.x, b.origin.x);
        const double height = std::min(a.origin.y + a.extents.height, b.origin.y + b.extents.height) -
                              std::max(a.origin.y, b.origin.y);
        // Both sides are tested for being positive before they are multiplied: for a page that
        // misses the view in both directions, two negative overlaps would otherwise give a
        // positive area. A page spanning x 0 to 210 in a view from 100 to 400 overlaps by 110.
        return a.valid && width > 0 && height > 0 ? width * height : 0.0;
    }
    /// The page under the view's middle; -1 on the pasteboard.
    int64_t middlePage() { return m_context->mainModel().pickPageIndex(*m_view, visible().centre); }

    PlatformTimerSeam::Scoped m_timers{[](TimerMode, Timer_IF*, double) { return std::make_unique<ManualTimer>(); }};
    pw_test::FakeApplicationManager m_app;
    RecordingTool m_tool;
    Document m_document{210.0, 297.0, kPages, 1, true};
    CountingRepaint m_repaint;
    FakeBufferContext* m_buffer = nullptr;
    std::unique_ptr<BoundedView> m_view;
    std::unique_ptr<DocPresentationContext> m_context;
};

TEST_F(LongDocumentViewTest, TheSpreadsShownAreThoseEverySpreadTestedWouldGiveWhereverTheViewStands)
{
    struct Case {
        double zoom;
        double down;
        double across;
    };
    // Zoom in percent, then the scroll position as fractions, where 0 is the start and 1 the end.
    // The zoom runs from a small part of one page to many spreads at once, and the positions
    // include both ends, where an error by one spread would show.
    const Case cases[] = {{100, 0.0, 0.0},  {100, 0.5, 0.0},  {100, 1.0, 0.0},  {100, 0.37, 1.0},
                          {400, 0.62, 0.5}, {400, 1.0, 1.0},  {25, 0.0, 0.0},   {25, 0.5, 0.5},
                          {10, 0.5, 0.0},   {1000, 0.05, 0.9}};
    std::size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.zoom << "% at " << c.down << " down, " << c.across << " across");
        m_context->setZoom(c.zoom);
        m_context->scrollToFraction(DocPresentationContext::kVertical, &c.down);
        m_context->scrollToFraction(DocPresentationContext::kHorizontal, &c.across);
        const std::vector<const Spread*> expected = everySpreadTested();
        // Compares order and repeated masters as well as which spreads are found.
        EXPECT_EQ(m_context->shownSpreads(), expected);
        seen += expected.size();
    }
    // Guards against a run in which both sides are empty and agree trivially: the total must
    // exceed the ten cases.
    EXPECT_GT(seen, std::size(cases)) << "the view showed no spread: the cases test nothing";
    // Where the view shows the whole book, every spread is in it.
    m_context->setZoom(1);
    EXPECT_EQ(m_context->shownSpreads(), everySpreadTested());
    // Every body spread contributes itself and its master, so 21 spreads give 42 entries.
    EXPECT_EQ(m_context->shownSpreads().size(), 2 * m_document.getBodyPages().getSpreadCount());
}

TEST_F(LongDocumentViewTest, ARepairCoversTheChangesInViewAndChangesAwayFromItAskForNoPaint)
{
    const double top = 0.0;
    m_context->setZoom(100);
    m_context->scrollToFraction(DocPresentationContext::kVertical, &top);
    // Carries out the redraw left by the zoom and the scroll. A pending full redraw would
    // otherwise swallow the repair under test.
    m_context->drawView(PWPosition(200, 150), 0);
    const std::size_t last = m_document.getBodyPages().getSpreadCount() - 1;
    const PWBounds area(PWPosition(20, 200), PWPosition(60, 220));
    // The test needs the first spread in view and the last one out of it. These two checks stop it
    // if a changed layout breaks that.
    ASSERT_EQ(m_context->shownSpreads().front(), &m_document.getBodyPages().getSpread(0));
    ASSERT_NE(m_context->shownSpreads().back(), &m_document.getBodyPages().getSpread(last));

    // A change in view alone: the region the repair asks for.
    recordChange(0, area);
    m_context->requestRedraw(RA_RepairModel);
    m_context->performRedraw();
    // Kept as a copy, since the buffer's list is read again after the next repair and compared
    // with this one.
    const std::vector<PWBounds> inView = m_buffer->modelRegions();
    ASSERT_EQ(inView.size(), 1u);
    EXPECT_EQ(m_repaint.rects, 1);
    m_context->drawView(PWPosition(200, 150), 0);
    // Changes stay recorded until they are cleared here. Without this the next step would start
    // with the old change still in the document.
    m_document.clearChangeBounds();

    // The same change with one on the last spread: the repair asks for the same region.
    recordChange(0, area);
    recordChange(last, area);
    m_context->requestRedraw(RA_RepairModel);
    m_context->performRedraw();
    ASSERT_EQ(m_buffer->modelRegions().size(), 1u);
    // Were the far change merged into the region, the rectangle would stretch down towards the
    // last spread. Equal origin and extents show that it was left out.
    EXPECT_EQ(m_buffer->modelRegions().front().origin, inView.front().origin);
    EXPECT_EQ(m_buffer->modelRegions().front().extents, inView.front().extents);
    m_context->drawView(PWPosition(200, 150), 0);
    m_document.clearChangeBounds();

    // Only the change away from the view: no paint is asked for, and one that comes anyway
    // draws nothing of the model again.
    m_repaint = CountingRepaint{};
    const int clears = m_buffer->clears;
    recordChange(last, area);
    m_context->requestRedraw(RA_RepairModel);
    m_context->performRedraw();
    EXPECT_EQ(m_repaint.whole + m_repaint.rects, 0);
    // The repair stays pending because a change does exist, though out of view. This differs from
    // the last step, where nothing has changed and the mode falls back to DWM_NONE.
    EXPECT_EQ(m_context->pendingDrawMode(), DWM_REPAIRED_MODEL);
    m_context->drawView(PWPosition(200, 150), 0);
    EXPECT_EQ(m_buffer->clears, clears);
    m_document.clearChangeBounds();

    // Nothing changed at all: nothing is left pending.
    m_context->requestRedraw(RA_RepairModel);
    m_context->performRedraw();
    EXPECT_EQ(m_context->pendingDrawMode(), DWM_NONE);
}

/// Counts the current page's changes a context tells its window of.
class PageChangeCounter : public ObserverBaseImpl<DocPresentationContextObserver_IF> {
public:
    void receiveCurrentPageChange(DocPresentationContextSubject_IF&) override { ++changes; }
    int changes = 0;
};

TEST_F(LongDocumentViewTest, WhateverMovesTheViewThePageMostInViewBecomesCurrent)
{
    // Local to the test, so it is destroyed before the fixture's context that it watches.
    PageChangeCounter window;
    window.subscribe(m_context.get());
    m_context->setZoom(100);
    const double top = 0.0;
    m_context->scrollToFraction(DocPresentationContext::kVertical, &top);
    ASSERT_EQ(m_context->getCurrentPageIndex(), 0);
    ASSERT_GT(shownOf(0), 0.0);
    // The moves build on one another: each starts where the one before left the view, so
    // reordering them changes what is tested.
    const struct {
        const char* what;
        std::function<void()> move;
    } moves[] = {
        {"a small step down", [&] { m_context->scrollStep(DocPresentationContext::kVertical, true, 5.0); }},
        {"a screenful down", [&] { m_context->scrollPage(DocPresentationContext::kVertical, true); }},
        {"another screenful down", [&] { m_context->scrollPage(DocPresentationContext::kVertical, true); }},
        {"a third of the way down", [&] {
             const double third = 1.0 / 3.0;
             m_context->scrollToFraction(DocPresentationContext::kVertical, &third);
         }},
        {"a wheel's step up", [&] { m_context->scrollBy(0.0, 20.0); }},
        {"zoomed out", [&] { m_context->setZoom(20); }},
        {"to the end", [&] {
             const double end = 1.0;
             m_context->scrollToFraction(DocPresentationContext::kVertical, &end);
         }},
        {"zoomed in about a page's corner", [&] { m_context->zoomTo(pageBounds(kPages - 3).origin, 8.0); }},
    };
    int64_t page = m_context->getCurrentPageIndex();
    int changes = 0;
    std::set<int64_t> seen{page};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        m.move();
        const int64_t now = m_context->getCurrentPageIndex();
        EXPECT_GT(shownOf(now), 0.0) << "page " << now << " is current but out of view";
        // Compares against every page in the document with a relative tolerance of 1e-9 for
        // rounding, since two pages side by side often show equal areas.
        for (int64_t other = 0; other < static_cast<int64_t>(kPages); ++other)
            EXPECT_LE(shownOf(other), shownOf(now) * (1.0 + 1e-9))
                << "page " << other << " shows more than page " << now;
        // A tie keeps the current page. If the old page still shows as much as the new one, there
        // was no reason to change, and the current page must not jump between two equally visible
        // neighbours.
        if (shownOf(page) >= shownOf(now) * (1.0 - 1e-9)) {
            EXPECT_EQ(now, page) << "the current page changed though it showed as much as any";
        }
        changes += now != page;
        page = now;
        seen.insert(now);
        // Both sides are running totals. The counter was subscribed before the first zoom and
        // scroll, so a notice sent while page 0 simply stayed current would break the equality as
        // well.
        EXPECT_EQ(window.changes, changes) << "one notice for each change, none without";
    }
    EXPECT_GE(seen.size(), 4u) << "the moves left too few pages behind: the cases test little";
}

TEST_F(LongDocumentViewTest, AfterTheWheelThePageThatFillsMostOfTheViewIsCurrent)
{
    // Pages stand in spreads of two, side by side, the first alone. Each case goes to a page at
    // a zoom and turns the wheel (a notch as the window hands it on, down or up).
    const struct {
        const char* what;
        double zoom;
        // Zero-based, as is current, while the texts count pages from one: "page 2" has index 1,
        // and "page 4" has index 3.
        int64_t from;
        int notches; // down when positive
        int64_t current;
    } cases[] = {
        {"at 50 %, four notches down from the first page, which still fills most", 50, 0, 4, 0},
        {"at 50 %, a fifth notch: the next spread's pages fill more, the first of them", 50, 0, 5, 1},
        {"at 100 %, seventeen notches down from page 2, which still fills most", 100, 1, 17, 1},
        {"at 100 %, an eighteenth: page 4 fills more, with page 2 still in view", 100, 1, 18, 3},
        {"at 150 %, up from page 5 until the spread above shows: page 5 fills most", 150, 4, -14, 4},
        {"at 35 %, down from page 7 with four pages whole: the current one stays", 35, 6, 9, 6},
        {"at 35 %, a notch more: page 7 loses a strip, the first page still whole comes", 35, 6, 10, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_context->setZoom(c.zoom);
        m_context->gotoPage(c.from, kShowAtCurrentZoom);
        // The starting page must really be current, or the notches would be counted from the wrong
        // place.
        ASSERT_EQ(m_context->getCurrentPageIndex(), c.from);
        // The sign of notches gives the direction and its absolute value the number of wheel
        // events. A delta of -5 moves down the document and +5 moves up.
        for (int i = 0; i < std::abs(c.notches); ++i)
            m_context->scrollWheel(0, 0.0f, c.notches > 0 ? -5.0f : 5.0f);
        EXPECT_EQ(m_context->getCurrentPageIndex(), c.current);
        // The case shows what it says: no page fills more than the one expected, and a page
        // other than the current one is in view, so that the choice is not forced.
        int64_t others = 0;
        for (int64_t page = 0; page < static_cast<int64_t>(kPages); ++page) {
            EXPECT_LE(shownOf(page), shownOf(c.current) * (1.0 + 1e-9)) << "page " << page;
            // Adds 1 for each page other than the expected one that shows any area.
            others += page != c.current && shownOf(page) > 0.0;
        }
        EXPECT_GT(others, 0) << "only the current page shows: the case tests nothing";
    }
}

TEST_F(LongDocumentViewTest, APageClickedOnStaysWhileItShowsAndAPlaceShownMakesItsPageCurrent)
{
    // Several pages in view: one clicked on, not the one in the middle, stays current as the
    // view moves a little, and so does one gone to.
    m_context->setZoom(25);
    m_context->gotoPage(20, kShowAtCurrentZoom);
    ASSERT_EQ(m_context->getCurrentPageIndex(), 20);
    // Page 18 stands in the spread directly above that of page 20, so at 25 % both are in view.
    const PWBounds above = pageBounds(18);
    ASSERT_GT(shownOf(18), 0.0);
    // Mouse events take device coordinates, so the page's centre is converted. It has to be
    // converted before the view moves.
    m_context->mouseDown(m_view->worldToDevice(above.centre), 0, 1);
    m_context->mouseUp(m_view->worldToDevice(above.centre), 0, 1);
    ASSERT_EQ(m_context->getCurrentPageIndex(), 18);
    m_context->scrollStep(DocPresentationContext::kVertical, true, 10.0);
    ASSERT_NE(middlePage(), 18) << "the page clicked on is in the view's middle: the case tests nothing";
    EXPECT_EQ(m_context->getCurrentPageIndex(), 18);

    // What the view was asked to show (a caret, a found word, a selected graphic) names the
    // page, even with the current page still in view beside it.
    m_context->setZoom(100);
    m_context->gotoPage(0, kShowAtCurrentZoom);
    const PWBounds page9 = pageBounds(9);
    // A square of 2 mm from the page's centre. Page 9 is far from page 0, so the view has to move
    // to show it.
    m_context->scrollToShow(PWBounds(page9.centre, page9.centre + PWPosition(2, 2)));
    EXPECT_EQ(m_context->getCurrentPageIndex(), 9);
    const PWBounds page10 = pageBounds(10);
    // Again 2 mm wide, 5 mm in from the corner of page 10, which stands beside page 9 in the same
    // spread. The view can show it while page 9 stays visible, so the current page must follow the
    // place asked for and not the area shown.
    m_context->scrollToShow(PWBounds(page10.origin + PWPosition(5, 5), page10.origin + PWPosition(7, 7)));
    ASSERT_GT(shownOf(9), 0.0) << "page 9 left the view: the case tests nothing";
    EXPECT_EQ(m_context->getCurrentPageIndex(), 10);
}

TEST_F(LongDocumentViewTest, APressHeldKeepsItsPageWhileTheViewScrollsUnderIt)
{
    m_context->setZoom(100);
    const double top = 0.0;
    m_context->scrollToFraction(DocPresentationContext::kVertical, &top);
    m_context->mouseDown(PWPosition(200, 150), 0, 1);
    // Read after the press, because the press itself can make the page under it current.
    const int64_t pressed = m_context->getCurrentPageIndex();
    for (int i = 0; i < 6; ++i)
        m_context->scrollPage(DocPresentationContext::kVertical, true);
    // An exact comparison is fine here, as shownOf returns a literal 0.0 when there is no overlap.
    ASSERT_EQ(shownOf(pressed), 0.0) << "the page pressed on is still in view: the case tests nothing";
    EXPECT_EQ(m_context->getCurrentPageIndex(), pressed) << "a drag lost the spread it works on";
    m_context->mouseUp(PWPosition(200, 150), 0, 1);
    // With the button released, the next movement chooses the current page by what is in view
    // again, so the page left behind gives way.
    m_context->scrollStep(DocPresentationContext::kVertical, true, 1.0);
    EXPECT_GT(shownOf(m_context->getCurrentPageIndex()), 0.0);
}

} // namespace
} // namespace Q7_NS::test

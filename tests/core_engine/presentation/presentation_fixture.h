#pragma once

#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/foundation/q7_timer_if.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/render/q7_screen_view.h"
#include "core_engine/tools/q7_tool_base.h"
#include "support/fake_colours.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {

/// The buffer side of a screen view without a window: lists kept, copies to the screen counted.
class FakeBufferContext {
public:
    std::vector<PWBounds>& modelRegions() { return m_model; }
    std::vector<PWBounds>& overlayRegions() { return m_overlay; }
    std::vector<PWBounds>& previousOverlayRegions() { return m_previous; }
    ColourVal& backgroundColour() { return m_background; }
    bool isBuffered() const { return m_buffered; }
    void setBuffered(bool buffered) { m_buffered = buffered; }
    const RenderContextState& state() const { return m_state; }
    void clearBuffer() { ++clears; }
    void updateScreenFromBuffer() { ++wholeCopies; }
    // Without pixels there is no picture to move: every scroll is drawn whole.
    std::optional<BufferScroll> scrollBuffer(const PWPosition&) { return std::nullopt; }
    void updateScreenFromBufferDirtyRegionCache(const std::vector<PWBounds>&) {}

    int clears = 0;
    int wholeCopies = 0;

private:
    RenderContextState m_state;
    std::vector<PWBounds> m_model;
    std::vector<PWBounds> m_overlay;
    std::vector<PWBounds> m_previous;
    ColourVal m_background;
    bool m_buffered = true;
};

/// A bounded view over a screen view, without a window, drawing on a new recording canvas of
/// the given size in millimetres; canvas and buffer, when given, are told where theirs are.
inline std::unique_ptr<BoundedView> makeRecordingView(const PWExtents& extents, pw_test::RecordingCanvas** canvas = nullptr,
                                                      FakeBufferContext** buffer = nullptr, RepaintRequest_IF* repaint = nullptr)
{
    auto madeCanvas = std::make_unique<pw_test::RecordingCanvas>(extents);
    auto madeBuffer = std::make_unique<FakeBufferContext>();
    if (canvas)
        *canvas = madeCanvas.get();
    if (buffer)
        *buffer = madeBuffer.get();
    return std::make_unique<BoundedView>(
        std::make_unique<ScreenView<FakeBufferContext>>(std::move(madeCanvas), std::move(madeBuffer), repaint));
}

/// Activates the context at the middle of a 400 by 300 mm view and draws it once, its first page
/// fitted to the view.
inline void showFirstPageFitted(DocPresentationContext& context, BoundedView& view)
{
    context.rebuildView();
    context.activate(PWPosition(200, 150), 0);
    context.gotoPage(0, kShowFitted);
    view.beginDrawing();
    context.drawView(PWPosition(200, 150), 0);
}

/// A timer that never runs: the context's blinking and delays stay still unless a test drives them.
class StillTimer : public Timer_IF {
public:
    void start() override {}
    void stop() override {}
    void restart() override {}
    bool isRunning() const override { return false; }
    void fire() override {}
};

/// The platform timer factory a fixture installs for still timers.
inline std::unique_ptr<Timer_IF> makeStillTimer(TimerMode, Timer_IF*, double) { return std::make_unique<StillTimer>(); }

/// A tool that draws nothing and offers no actions; tests derive what little they watch.
class QuietTool : public ToolBase {
public:
    explicit QuietTool(const char* name = "Quiet Tool") : m_name(name) {}
    const char* toolName() const override { return m_name; }
    void reset() override {}
    void buildFeedback() override {}
    void buildOverlay(std::vector<PWBounds>&) override {}
    std::string mouseActionText() const override { return {}; }
    std::vector<PWToolUserAction> keyActionList() const override { return {}; }
    void updateState(int, uint64_t) override {}

private:
    const char* m_name;
};

/// The last cursor shown.
class RecordingCursor : public MouseManagerImpl_IF {
public:
    void setCursor(uint16_t id) override { last = id; }
    uint16_t last = 0;
};

/// A bounded view over a screen view drawing on a recording canvas whose size (in millimetres
/// at 100 %) the test sets, prepared for drawing.
class BoundedViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeColourManager::install();
        m_view = makeRecordingView(PWExtents(100, 200), &m_canvas, &m_buffer);
        ASSERT_TRUE(m_view->beginDrawing());
    }

    /// The window's size changed.
    void resize(double width, double height)
    {
        m_canvas->setExtents(PWExtents(width, height));
        m_view->updateMapping();
    }
    static PWBounds area(double x, double y, double width, double height)
    {
        return PWBounds(PWPosition(x, y), PWPosition(x + width, y + height));
    }
    void placeAt(double x, double y) { m_view->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0))); }
    PWPosition at() const { return m_view->getVisibleOrigin(); }

    pw_test::RecordingCanvas* m_canvas = nullptr;
    FakeBufferContext* m_buffer = nullptr;
    std::unique_ptr<BoundedView> m_view;
};

} // namespace Q7_NS::test

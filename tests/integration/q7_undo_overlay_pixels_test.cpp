// A graphic dragged with the pointer tool, then the move undone and redone: the screen the
// repaired passes leave is the screen a full redraw gives, so no selection outline or handle
// stays where the graphic no longer is.

#include "render_test_support.h"
#include "support/fake_application_manager.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_timer_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/tools/q7_pointer_tool.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_screen_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

/// A timer that never fires: the passes are run by the test.
class IdleTimer : public Timer_IF {
public:
    void start() override {}
    void stop() override {}
    void restart() override {}
    bool isRunning() const override { return false; }
    void fire() override {}
};

class UndoOverlayPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto buffer = std::make_unique<CairoScreenBufferRenderContext>(&host);
        auto canvas = std::make_unique<PWCairoCanvas>(*buffer);
        view = std::make_unique<BoundedView>(
            std::make_unique<CairoScreenView>(std::move(canvas), std::move(buffer), nullptr));
        ASSERT_TRUE(view->beginDrawing());
        app.tools[kPointerToolId] = &pointer;
        context = std::make_unique<DocPresentationContext>(document, *view);
        app.currentPC = context.get();

        auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(30.0, 20.0)), false);
        std::unique_ptr<DEGraphic> made = makeDefaultShapeDE(std::move(shape));
        GraphicStyle style = made->getGraphicStyle();
        style.has_fill = true;
        made->setGraphicStyle(style);
        // In the upper half of the page, which showing the page at 100 % brings into view.
        made->setLocation(PWLocation(PWPosition(40.0, 200.0), PWOrientation(0.0)));
        document.getBodyPages().getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(made));

        context->rebuildView();
        context->activate(PWPosition(kWidth / 2.0, kHeight / 2.0), 0);
        context->initView();
        context->setZoom(100.0);
        context->gotoPage(0, kShowAtCurrentZoom);
        context->setTool(kPointerToolId);
        fullPass();
    }

    void TearDown() override
    {
        app.currentPC = nullptr;
        context.reset();
        view.reset();
    }

    /// The window draws as the desktop's does: the damage the pass collected is dropped
    /// before the view paints.
    void paint()
    {
        context->performRedraw();
        document.clearChangeBounds();
        context->drawView();
        cairo_surface_flush(host.window());
    }

    void fullPass()
    {
        context->requestRedraw(RA_FullModelRedraw);
        paint();
    }

    /// The view position of a point of the first spread.
    PWPosition at(double x, double y)
    {
        return view->worldToDevice(context->getSpreadLocation().position + PWPosition(x, y));
    }

    /// Presses on the graphic, drags it by (dx, dy) with a pass after every step, and lets go.
    void drag(double dx, double dy)
    {
        const double x = 55.0;
        const double y = 210.0;
        context->mouseDown(at(x, y), 0, 1);
        paint();
        for (int i = 0; i < 4; ++i)
            context->mouseDragged(at(x, y), PWPosition(), 0);
        for (int step = 1; step <= 4; ++step) {
            context->mouseDragged(at(x + dx * step / 4.0, y + dy * step / 4.0), PWPosition(), 0);
            paint();
        }
        context->mouseUp(at(x + dx, y + dy), 0, 1);
        paint();
    }

    std::vector<uint32_t> screen()
    {
        cairo_surface_t* window = host.window();
        cairo_surface_flush(window);
        const int stride = cairo_image_surface_get_stride(window);
        const unsigned char* data = cairo_image_surface_get_data(window);
        std::vector<uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        for (int row = 0; row < kHeight; ++row)
            std::memcpy(&pixels[static_cast<std::size_t>(row) * kWidth],
                        data + static_cast<std::ptrdiff_t>(row) * stride, sizeof(uint32_t) * kWidth);
        return pixels;
    }

    PlatformTimerSeam::Scoped timers{[](TimerMode, Timer_IF*, double) { return std::make_unique<IdleTimer>(); }};
    pw_test::ImageWindowHost host{kWidth, kHeight};
    pw_test::FakeApplicationManager app;
    PointerTool pointer;
    Document document{210.0, 297.0, 1, 1, false};
    std::unique_ptr<BoundedView> view;
    std::unique_ptr<DocPresentationContext> context;
};

/// The pixels that differ, counted, with the first as "(column, row)".
std::string differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    std::size_t count = 0;
    std::string first;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && count++ == 0)
            first = " first at (" + std::to_string(i % kWidth) + ", " + std::to_string(i / kWidth) + ")";
    return std::to_string(count) + first;
}

TEST_F(UndoOverlayPixels, TheMoveItsUndoAndItsRedoLeaveTheScreenAFullRedrawGives)
{
    const std::vector<uint32_t> start = screen();
    drag(40.0, 30.0);
    ASSERT_EQ(document.getUndoCount(), 1u);
    ASSERT_EQ(context->selection().numSelectedGraphics(), 1u);
    std::vector<uint32_t> shown = screen();
    fullPass();
    EXPECT_EQ(differences(shown, screen()), "0") << "after the move";
    const std::vector<uint32_t> moved = screen();
    ASSERT_NE(differences(start, moved), "0") << "the move changed nothing on screen";

    document.undo();
    paint();
    shown = screen();
    fullPass();
    EXPECT_EQ(differences(shown, screen()), "0") << "after the undo";
    EXPECT_NE(differences(moved, screen()), "0") << "the undo changed nothing on screen";

    document.redo();
    paint();
    shown = screen();
    fullPass();
    EXPECT_EQ(differences(shown, screen()), "0") << "after the redo";
    EXPECT_EQ(differences(moved, screen()), "0") << "the redo does not show the move again";
}

} // namespace

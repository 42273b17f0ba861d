// A graphic whose runaround wraps a text frame, moved step by step as a drag moves it: every
// pixel a step changes lies in the area the repaired pass repaints, and a step that rewraps a
// few lines repaints those, not the frame.

#include "book/pw_book.h"
#include "render_test_support.h"

#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_graphics_ref.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_timer_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/shapes/q7_shape.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_screen_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 1000;

/// A timer that never fires: the passes are run by the test.
class IdleTimer : public Timer_IF {
public:
    void start() override {}
    void stop() override {}
    void restart() override {}
    bool isRunning() const override { return false; }
    void fire() override {}
};

class RepairedWrapPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = pw_book::makeBenchmarkBook(1);
        Flow& flow = pw_book::bookFlow(*document);
        flow.resetLayout();
        flow.relayout();
        auto buffer = std::make_unique<CairoScreenBufferRenderContext>(&host);
        auto canvas = std::make_unique<PWCairoCanvas>(*buffer);
        view = std::make_unique<BoundedView>(
            std::make_unique<CairoScreenView>(std::move(canvas), std::move(buffer), nullptr));
        ASSERT_TRUE(view->beginDrawing());
        context = std::make_unique<DocPresentationContext>(*document, *view);
        context->rebuildView();
        context->initView();
        context->setZoom(100.0);
        context->gotoPage(0, kShowAtCurrentZoom);

        PageManager& pages = document->getBodyPages();
        const PWPosition page = pages.getPage(0).position;
        auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(30.0, 20.0)), false);
        std::unique_ptr<DEGraphic> made = makeDefaultShapeDE(std::move(shape));
        GraphicStyle style = made->getGraphicStyle();
        style.has_fill = true;
        made->setGraphicStyle(style);
        made->setLocation(PWLocation(page + PWPosition(50.0, 200.0), PWOrientation(0.0)));
        graphic = made.get();
        pages.getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(made));
        document->executeCommand(std::make_unique<DocCMD_ModifyGraphics<GraphicOp_SetRunaroundEnabled>>(
            GraphicsRef(pages, 0, {graphic}), true));
        fullPass();
    }

    void TearDown() override
    {
        context.reset();
        view.reset();
    }

    /// The window draws as the desktop's does: the damage the pass collected is dropped
    /// before the view paints.
    void paint()
    {
        context->performRedraw();
        document->clearChangeBounds();
        context->drawView();
        cairo_surface_flush(host.window());
    }

    void fullPass()
    {
        context->requestRedraw(RA_FullModelRedraw);
        paint();
    }

    void move(const PWPosition& offset)
    {
        document->executeCommand(std::make_unique<DocCMD_ModifyGraphics<GraphicOp_Translate>>(
            GraphicsRef(document->getBodyPages(), 0, {graphic}), offset));
        context->receiveModelChange(*document);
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
            std::memcpy(&pixels[static_cast<std::size_t>(row) * kWidth], data + static_cast<std::ptrdiff_t>(row) * stride,
                        sizeof(uint32_t) * kWidth);
        return pixels;
    }

    PlatformTimerSeam::Scoped timers{[](TimerMode, Timer_IF*, double) { return std::make_unique<IdleTimer>(); }};
    pw_test::ImageWindowHost host{kWidth, kHeight};
    std::unique_ptr<Document> document;
    std::unique_ptr<BoundedView> view;
    std::unique_ptr<DocPresentationContext> context;
    DEGraphic* graphic = nullptr;
};

/// The pixels that differ between the screens and lie outside the rectangle (columns and
/// rows, ends included), counted, with the first as "(column, row)".
std::string outside(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int left, int top, int right,
                    int bottom)
{
    std::size_t count = 0;
    std::string first;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int column = static_cast<int>(i % kWidth);
        const int row = static_cast<int>(i / kWidth);
        const bool within = column >= left && column <= right && row >= top && row <= bottom;
        if (a[i] != b[i] && !within && count++ == 0)
            first = " first at (" + std::to_string(column) + ", " + std::to_string(row) + ")";
    }
    return std::to_string(count) + first;
}

TEST_F(RepairedWrapPixels, EveryPixelAMoveChangesLiesInTheRepairedArea)
{
    struct Step {
        const char* what;
        PWPosition offset;
        /// The text below the graphic keeps its lines, so the repair stays near the graphic.
        bool local;
    };
    // The graphic starts in the first column's upper half; every step rewraps the text.
    const std::vector<Step> steps = {
        {"along the lines", {20.0, 0.0}, false},
        {"down and back", {-10.0, 12.0}, false},
        {"a fraction of a line", {0.0, -1.3}, true},
        {"back by the same fraction", {0.0, 1.3}, true},
        {"into the second column", {70.0, 5.0}, false},
        {"back across the gutter", {-75.0, -20.0}, false},
    };
    const double frameArea = 170.0 * 257.0;
    std::vector<uint32_t> before = screen();
    for (const Step& step : steps) {
        move(step.offset);
        const PWBounds area = context->repairBounds();
        ASSERT_TRUE(area.valid) << step.what;
        // The view's device space runs up from the window's bottom row.
        const PWPosition low = view->worldToDevice(area.origin);
        const PWPosition high = view->worldToDevice(area.origin + PWPosition(area.extents.width, area.extents.height));
        const int left = static_cast<int>(std::floor(std::min(low.x, high.x)));
        const int right = static_cast<int>(std::ceil(std::max(low.x, high.x)));
        const int top = kHeight - static_cast<int>(std::ceil(std::max(low.y, high.y)));
        const int bottom = kHeight - static_cast<int>(std::floor(std::min(low.y, high.y)));
        fullPass();
        const std::vector<uint32_t> after = screen();
        EXPECT_EQ(outside(before, after, left, top, right, bottom), "0") << step.what << ": changed but not repaired";
        if (step.local) {
            EXPECT_LT(area.extents.width * area.extents.height, 0.25 * frameArea) << step.what;
        }
        before = after;
    }
}

} // namespace

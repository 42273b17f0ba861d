// A document window's engine time on one page of the benchmark book carrying 1,000 graphics
// over its two text columns, in a 1920 × 1080 view at 100 %: one mouse move (routing, snapping,
// the tool's hit test and its feedback drawn), the repaired pass after one keystroke, and a full
// pass. Goals: under 0.5 ms, 4 ms and 16 ms. Typing one character into page 100 of the
// 200-page book through the text tool, from the key event to the repaired screen buffer: under
// 4 ms. Then each mouse move of the pointer tool dragging
// one graphic with text wrap over the first text column (pick, move step, reflow, repaired
// pass): under 8 ms. Drawing a shape or a scribble, each mouse move (the tool's feedback drawn
// directly, only the rubber band's region repaired): under 4 ms.
#include "bench_engine.h"

#include "book/pw_book.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_timer_if.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_graphics_ref.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/tools/q7_pointer_tool.h"
#include "core_engine/tools/q7_text_tool.h"
#include "core_engine/tools/q7_tool_base.h"
#include "core_engine/tools/q7_tool_hit_tests.h"
#include "core_engine/tools/q7_scribble_tool.h"
#include "core_engine/tools/q7_tool_registry.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_handles.h"
#include "integration/canvas/q7_cairo_screen_view.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

using namespace Q7_NS;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kGraphics = 1000;

class WindowHost : public ScreenBufferHost_IF {
public:
    WindowHost()
        : m_window(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)), m_context(cairo_create(m_window.get()))
    {
    }
    PWExtents viewSize() const override { return PWExtents(kWidth, kHeight); }
    double backingScaleFactor() const override { return 1.0; }
    bool canDraw() const override { return true; }
    cairo_t* windowContext() override { return m_context.get(); }

private:
    CairoSurfacePtr m_window;
    CairoContextPtr m_context;
};

class IdleTimer : public Timer_IF {
public:
    void start() override {}
    void stop() override {}
    void restart() override {}
    bool isRunning() const override { return false; }
    void fire() override {}
};

std::unique_ptr<Timer_IF> makeIdleTimer(TimerMode, Timer_IF*, double) { return std::make_unique<IdleTimer>(); }

/// Hovers as the pointer tool does: the hit test at every move, the graphic under the mouse
/// outlined in the overlay.
class HoverTool : public ToolBase {
public:
    void mouseMoved(const PWPosition& p, uint64_t, int) override
    {
        const SelectionToolHit hit = pickForSelectionTools(*m_context, p, nullptr);
        m_hover = PWBounds();
        if (hit.graphic) {
            PWLocation at;
            leLocationToGlobal(*hit.graphic, at);
            const PWBounds local = hit.graphic->getBounds();
            m_hover = PWBounds(at.position + m_context->getSpreadLocation().position + local.origin,
                               at.position + m_context->getSpreadLocation().position + local.origin +
                                   PWPosition(local.extents.width, local.extents.height));
            ++hovered;
        }
        m_context->requestRedraw(RA_ToolOverlay);
    }
    const char* toolName() const override { return "Hover Tool"; }
    void reset() override {}
    void buildFeedback() override {}
    void buildOverlay(std::vector<PWBounds>& regions) override
    {
        if (m_hover.valid)
            regions.push_back(m_hover);
    }
    std::string mouseActionText() const override { return {}; }
    std::vector<PWToolUserAction> keyActionList() const override { return {}; }
    void updateState(int, uint64_t) override {}

    long hovered = 0;

private:
    PWBounds m_hover;
};

/// An application of one window: its defaults, and the window as the current context.
class OneWindowApplication : public SubjectBaseImpl<ApplicationManager_IF, ApplicationManagerObserver_IF> {
public:
    AppRuntimeConfig& getAppRuntimeConfig() override { return m_config; }
    const EngineDefaults& getEngineDefaults() const override { return m_defaults; }
    const RenderImage_IF* getImage(int) const override { return nullptr; }
    DocPresentationContext_IF* getCurrentPC() override { return m_current; }
    void activatePC(DocPresentationContext_IF& context) override { m_current = &context; }
    void deactivatePC() override { m_current = nullptr; }
    void sendPresentationCommand(long) override {}
    void executePresentationCommand(std::unique_ptr<PresCMD_IF>) override {}

protected:
    DocPresentationContext_IF* current() const { return m_current; }

private:
    AppRuntimeConfig m_config;
    EngineDefaults m_defaults;
    DocPresentationContext_IF* m_current = nullptr;
};

/// The application around the one window: its tool, and the window as the current context.
class BenchApplication : public OneWindowApplication {
public:
    /// The drawing tools are the registered ones.
    Tool_IF& getTool(long id) override
    {
        if (id == kPointerToolId && usePointer)
            return pointer;
        if (id == kZoomToolId || id == kPointerToolId)
            return id == kZoomToolId ? spare : tool;
        std::unique_ptr<Tool_IF>& made = tools[id];
        if (!made)
            made = toolFactories().get(id)();
        return *made;
    }
    DocCMD_IF* sendPCDocCommand(std::unique_ptr<DocCMD_IF>) override { return nullptr; }
    DocCMD_IF* addDocCommand(std::unique_ptr<DocCMDStream_IF>) override { return nullptr; }

    HoverTool tool;
    /// Current between the hover tool and the pointer tool, so that the window changes tools.
    HoverTool spare;
    PointerTool pointer;
    /// The pointer tool answers for identifier 0 instead of the hover tool.
    bool usePointer = false;
    std::map<long, std::unique_ptr<Tool_IF>> tools;
};

/// Shows the document in a window at 100 %: a Cairo screen view, ready to draw, over the host's
/// off-screen window, and an active presentation context on the page.
void openWindow(Document& document, WindowHost& host, std::unique_ptr<BoundedView>& view,
                std::unique_ptr<DocPresentationContext>& context, int64_t page)
{
    auto buffer = std::make_unique<CairoScreenBufferRenderContext>(&host);
    auto canvas = std::make_unique<PWCairoCanvas>(*buffer);
    view = std::make_unique<BoundedView>(std::make_unique<CairoScreenView>(std::move(canvas), std::move(buffer), nullptr));
    if (!view->beginDrawing())
        throw std::runtime_error("no screen buffer");
    context = std::make_unique<DocPresentationContext>(document, *view);
    context->rebuildView();
    context->initView();
    context->activate(PWPosition(kWidth / 2.0, kHeight / 2.0), 0);
    context->setZoom(100.0);
    context->gotoPage(page, kShowAtCurrentZoom);
}

/// Every graphic drawn again and the view shown.
void fullRedraw(DocPresentationContext& context)
{
    context.requestRedraw(RA_FullModelRedraw);
    context.performRedraw();
    context.drawView();
}

/// The book's first page with the graphics, laid out and shown at 100 % in its window.
struct Window {
    Window()
    {
        document = pw_book::makeBenchmarkBook(1, kGraphics);
        flow = &pw_book::bookFlow(*document);
        flow->resetLayout();
        flow->relayout();
        openWindow(*document, host, view, context, 0);
        context->setSnapToGrid(true);
        context->setSnapToMargins(true);
        fullPass();
    }
    ~Window()
    {
        context.reset();
        view.reset();
    }

    static Window& instance()
    {
        static Window window;
        return window;
    }

    void fullPass() { fullRedraw(*context); }
    /// The view position of a point of the page, in millimetres from its lower-left corner.
    PWPosition onPage(double x, double y) const
    {
        const PWPosition page = document->getBodyPages().getPage(0).position;
        return view->worldToDevice(context->getSpreadLocation().position + page + PWPosition(x, y));
    }

    // The engine's start-up installs its own services, so it runs before the window's.
    bool started = (pw_bench::startBenchEngine(), true);
    PlatformTimerSeam::Scoped timers{makeIdleTimer};
    std::shared_ptr<BenchApplication> application = std::make_shared<BenchApplication>();
    ApplicationManagerSeam::Scoped installed{application};
    std::unique_ptr<Document> document;
    Flow* flow = nullptr;
    WindowHost host;
    std::unique_ptr<BoundedView> view;
    std::unique_ptr<DocPresentationContext> context;
};

/// A content position a few characters into the middle line of the first column.
ContentPosition middleOfFirstColumn(Flow& flow)
{
    LEFlowContainer_IF& column = *flow.flowContainers().at(0);
    if (column.baselineCount() == 0)
        throw std::runtime_error("the first column is empty");
    const LEBaseline_IF& line = column.baselineAt(column.baselineCount() / 2);
    std::unique_ptr<IterRO_IF<LE_IF*>> children = line.getChildIteratorRO();
    for (children->first(); !children->isAtEnd(); children->next())
        if (const auto* item = interfaceCast<LE_CSItem_IF>(*children->current(), kLECSItemInterface))
            return std::next(item->contentPosition(), 3);
    throw std::runtime_error("the middle line holds no text");
}

void BM_MouseMoveOverGraphicsAndText(benchmark::State& state)
{
    Window& window = Window::instance();
    // Back and forth between a graphic in the bottom margin and the text of the first column.
    const PWPosition points[] = {window.onPage(35.0, 10.0), window.onPage(60.0, 150.0)};
    const long before = window.application->tool.hovered;
    std::size_t i = 0;
    for (auto _ : state) {
        window.context->mouseMoved(points[i++ % 2], 0, 0);
        window.context->performRedraw();
        window.context->drawView();
    }
    state.counters["hovered_share"] =
        static_cast<double>(window.application->tool.hovered - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MouseMoveOverGraphicsAndText)->Unit(benchmark::kMicrosecond);

/// The pass only: the keystroke and its layout run untimed before it.
void BM_RepairedPassAfterKeystroke(benchmark::State& state)
{
    Window& window = Window::instance();
    Flow& flow = *window.flow;
    ContentPosition at = middleOfFirstColumn(flow);
    double repairedArea = 0.0;
    for (auto _ : state) {
        const ContentPosition typed = flow.insertItem(at, std::make_unique<CodePointCSItem>('x', 0, 0));
        window.context->receiveModelChange(*window.document);
        const auto start = std::chrono::steady_clock::now();
        window.context->performRedraw();
        window.context->drawView();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        const PWBounds& repaired = window.context->repairBounds();
        repairedArea = repaired.valid ? repaired.extents.width * repaired.extents.height : 0.0;
        window.document->getBodyPages().clearChangeBounds();
        at = flow.eraseItem(typed);
        window.context->receiveModelChange(*window.document);
        window.context->performRedraw();
        window.context->drawView();
        window.document->getBodyPages().clearChangeBounds();
    }
    const PWExtents visible = window.view->getVisibleExtents();
    state.counters["repaired_share"] = repairedArea / (visible.width * visible.height);
}
BENCHMARK(BM_RepairedPassAfterKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Presses with the tool at a point of the page and lets the context swallow its jitter drags.
void pressWithTool(Window& window, long toolId, const PWPosition& at)
{
    window.context->setTool(toolId);
    window.context->mouseMoved(at, 0, 0);
    window.context->mouseDown(at, 0, 1);
    for (int jitter = 0; jitter < 4; ++jitter)
        window.context->mouseDragged(at, PWPosition(), 0);
    window.context->performRedraw();
    window.context->drawView();
}

void releaseTool(Window& window, const PWPosition& at)
{
    // The application drops the new graphic's command: the page stays as the next run finds it.
    window.context->mouseUp(at, 0, 1);
    window.context->setTool(0);
    window.fullPass();
}

/// Dragging a rectangle with the rectangle tool over the graphics and the text.
void BM_DrawShapeMouseMove(benchmark::State& state)
{
    Window& window = Window::instance();
    const PWPosition start = window.onPage(30.0, 60.0);
    const PWPosition corners[] = {window.onPage(120.0, 160.0), window.onPage(125.0, 150.0)};
    pressWithTool(window, kFirstShapeToolId + 2, start);
    std::size_t i = 0;
    for (auto _ : state) {
        window.context->mouseDragged(corners[i++ % 2], PWPosition(), 0);
        window.context->performRedraw();
        window.context->drawView();
    }
    releaseTool(window, corners[0]);
}
BENCHMARK(BM_DrawShapeMouseMove)->Unit(benchmark::kMicrosecond);

/// Scribbling round a circle of 40 mm over the graphics and the text in steps of 3.2 mm, so
/// that every move keeps a sample; a scribble is started afresh after 400 of them (untimed).
void BM_ScribbleMouseMove(benchmark::State& state)
{
    Window& window = Window::instance();
    constexpr int kSamplesPerScribble = 400;
    const auto pointAt = [&window](int step) {
        const double angle = step * 0.08;
        return window.onPage(100.0 + 40.0 * std::cos(angle), 140.0 + 40.0 * std::sin(angle));
    };
    pressWithTool(window, kScribbleToolId, pointAt(0));
    int step = 0;
    for (auto _ : state) {
        if (++step == kSamplesPerScribble) {
            state.PauseTiming();
            window.context->cancelOperation();
            window.context->mouseUp(pointAt(step), 0, 1);
            pressWithTool(window, kScribbleToolId, pointAt(0));
            step = 1;
            state.ResumeTiming();
        }
        window.context->mouseDragged(pointAt(step), PWPosition(), 0);
        window.context->performRedraw();
        window.context->drawView();
    }
    const auto& scribbler = dynamic_cast<const ScribbleTool&>(window.application->getTool(kScribbleToolId));
    state.counters["samples"] = static_cast<double>(scribbler.samples().pointCount());
    window.context->cancelOperation();
    releaseTool(window, pointAt(step));
}
BENCHMARK(BM_ScribbleMouseMove)->Unit(benchmark::kMicrosecond);

void BM_FullPass(benchmark::State& state)
{
    Window& window = Window::instance();
    for (auto _ : state)
        window.fullPass();
    state.counters["zoom"] = window.context->getZoom();
}
BENCHMARK(BM_FullPass)->Unit(benchmark::kMillisecond);

/// The pointer tool drags one graphic, its text wrap on, back and forth across the first text
/// column: every timed move is the tool's pick, one move step of its command stream with the
/// text reflowed around the graphic, and the repaired pass.
void BM_DragGraphicOverWrappedText(benchmark::State& state)
{
    Window& window = Window::instance();
    Document& document = *window.document;
    PageManager& pages = document.getBodyPages();
    const PWPosition page = pages.getPage(0).position;
    auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(30.0, 20.0)), false);
    std::unique_ptr<DEGraphic> made = makeDefaultShapeDE(std::move(shape));
    GraphicStyle style = made->getGraphicStyle();
    style.has_fill = true;
    made->setGraphicStyle(style);
    made->setLocation(PWLocation(page + PWPosition(50.0, 200.0), PWOrientation(0.0)));
    DEGraphic& graphic = *made;
    pages.getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(made));
    document.executeCommand(std::make_unique<DocCMD_ModifyGraphics<GraphicOp_SetRunaroundEnabled>>(
        GraphicsRef(pages, 0, {&graphic}), true));
    window.fullPass();

    window.application->usePointer = true;
    window.context->setTool(kZoomToolId);
    window.context->setTool(kPointerToolId);
    const PWPosition grip = window.onPage(65.0, 210.0);
    window.context->mouseDown(grip, 0, 1);
    for (int i = 0; i < 4; ++i)
        window.context->mouseDragged(grip, PWPosition(), 0);
    window.context->performRedraw();
    window.document->clearChangeBounds();
    window.context->drawView();
    const PWPosition points[] = {window.onPage(70.0, 200.0), window.onPage(60.0, 212.0)};
    std::size_t i = 0;
    // The share of the time before the repaired pass: routing, pick, move step and reflow.
    double stepSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window.context->mouseDragged(points[i++ % 2], PWPosition(), 0);
        stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        window.context->performRedraw();
        // As the window does before it paints: what the pass collected is not collected again.
        window.document->clearChangeBounds();
        window.context->drawView();
    }
    const PWBounds& repaired = window.context->repairBounds();
    const PWExtents visible = window.view->getVisibleExtents();
    state.counters["repaired_share"] =
        repaired.valid ? repaired.extents.width * repaired.extents.height / (visible.width * visible.height) : 0.0;
    state.counters["step_ms"] = 1000.0 * stepSeconds / static_cast<double>(state.iterations());
    state.counters["moving"] = window.application->pointer.dragKind() == SelectionToolBase::kMoveDrag ? 1.0 : 0.0;
    window.context->mouseUp(points[(i + 1) % 2], 0, 1);
    window.context->setTool(kZoomToolId);
    window.application->usePointer = false;
    window.context->setTool(kPointerToolId);
}
BENCHMARK(BM_DragGraphicOverWrappedText)->Unit(benchmark::kMillisecond);

/// The application of the typing window: the text tool, and commands run on the document.
class TypingApplication : public OneWindowApplication {
public:
    Tool_IF& getTool(long id) override
    {
        if (id == kTextToolId)
            return *text;
        return idle;
    }
    DocCMD_IF* sendPCDocCommand(std::unique_ptr<DocCMD_IF> command) override
    {
        return current() ? current()->getDocument()->executeCommand(std::move(command)) : nullptr;
    }
    DocCMD_IF* addDocCommand(std::unique_ptr<DocCMDStream_IF> stream) override
    {
        return current() ? current()->getDocument()->executeCommand(std::move(stream)) : nullptr;
    }

    std::unique_ptr<TextTool> text;
    HoverTool idle;
};

/// The 200-page book at 100 % with page 100 shown and the caret placed by a click into its
/// first column.
struct TypingWindow {
    explicit TypingWindow(TypingApplication& application)
    {
        application.text = std::make_unique<TextTool>();
        document = pw_book::makeBenchmarkBook(200);
        Flow& flow = pw_book::bookFlow(*document);
        flow.resetLayout();
        flow.relayout();
        openWindow(*document, host, view, context, kPage);
        context->setTool(kTextToolId);
        const PWPosition page = document->getBodyPages().getPage(kPage).position;
        const PWPosition click = view->worldToDevice(context->getSpreadLocation().position + page +
                                                     PWPosition(60.0, 150.0));
        context->mouseDown(click, 0, 1);
        context->mouseUp(click, 0, 1);
        if (context->selection().getTextCursor() == nullptr)
            throw std::runtime_error("the click placed no caret on page 100");
        context->requestRedraw(RA_FullModelRedraw);
        paint();
    }

    /// What the window does on a change: collect the changed areas, then, painting, forget
    /// them in the document and repair the buffer.
    void paint()
    {
        context->performRedraw();
        document->clearChangeBounds();
        context->drawView();
    }

    static constexpr int64_t kPage = 99;
    std::unique_ptr<Document> document;
    WindowHost host;
    std::unique_ptr<BoundedView> view;
    std::unique_ptr<DocPresentationContext> context;
};

/// One key: the text tool's command, the relayout of the paragraph and the repaired pass;
/// undoing it runs untimed.
void BM_TypeCharacterOnPage100(benchmark::State& state)
{
    pw_bench::startBenchEngine();
    const PlatformTimerSeam::Scoped timers{makeIdleTimer};
    static TypingApplication application;
    const ApplicationManagerSeam::Scoped installed{unowned<ApplicationManager_IF>(application)};
    static TypingWindow window(application);
    application.activatePC(*window.context);
    double repairedArea = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window.context->keyTyped('x');
        window.paint();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        const PWBounds& repaired = window.context->repairBounds();
        repairedArea = repaired.valid ? repaired.extents.width * repaired.extents.height : 0.0;
        window.document->undo();
        window.paint();
    }
    const PWExtents visible = window.view->getVisibleExtents();
    state.counters["repaired_share"] = repairedArea / (visible.width * visible.height);
}
BENCHMARK(BM_TypeCharacterOnPage100)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// Times one attribute change of 1,000 selected graphics, each way (execute and undo, both with
// the document's post step), and measures the memory a 1,000-deep history of such changes
// holds. Goals: under 5 ms each way; the history under 20 MB. Also times one drag step of a
// graphic whose runaround wraps a page of the benchmark book (the command and the reflow of the
// wrapped text; goal under 4 ms) and one nudge of 1,000 graphics with its undo (under 10 ms).
// Page structure of the 200-page benchmark book: inserting one page (the command and the
// layout of the flows it affects; goal under 50 ms), also with a page number in the book's
// text, which makes the whole flow affected; and deleting 199 pages in one command (under
// 500 ms).
#include "allocation_counter.h"
#include "bench_engine.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_graphics_ref.h"
#include "core_engine/commands/q7_page_commands.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "book/pw_book.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_colour.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace Q7_NS;

namespace {

constexpr int kGraphics = 1000;

/// One page holding 1,000 small rectangles, a grid of 40 by 25, with their drawing nodes.
std::unique_ptr<Document> makeDocument()
{
    pw_bench::startBenchEngine();
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    WorkspaceLayer& layer = document->getBodyPages().getSpread(0).getWorkspace().getLayer(0);
    for (int i = 0; i < kGraphics; ++i) {
        auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(4.0, 8.0)), false);
        std::unique_ptr<DEGraphic> element = makeDefaultShapeDE(std::move(shape));
        element->setLocation(PWLocation(PWPosition(5.0 * (i % 40), 11.0 * (i / 40)), PWOrientation(0)));
        layer.appendGraphic(std::move(element));
    }
    return document;
}

/// Every graphic of the page, as a selection of all of them records them.
GraphicsRef allGraphics(Document& document)
{
    GraphicsRef record(document.getBodyPages(), 0);
    for (long i = 0; i < kGraphics; ++i)
        record.m_ChildIndices.push_back(i);
    return record;
}

/// The n-th value of a change, so that consecutive changes differ.
template <class Op>
typename Op::Value valueFor(int n);
template <>
ColourVal valueFor<GraphicOp_SetFlatFillColour>(int n)
{
    return ColourManagerBody::instance().makeRGBColour(n % 2, 0.5, (n % 7) / 7.0);
}
template <>
double valueFor<GraphicOp_SetStrokeAlpha>(int n)
{
    return 0.25 + (n % 3) * 0.25;
}
template <>
bool valueFor<GraphicOp_SetHasFillets>(int n)
{
    return n % 2 == 0;
}
template <>
double valueFor<GraphicOp_SetRunaroundOutset>(int n)
{
    return 1.0 + n % 5;
}

template <class Op>
std::unique_ptr<DocCMD_IF> changeOf(Document& document, int n)
{
    return std::make_unique<DocCMD_ModifyGraphics<Op>>(allGraphics(document), valueFor<Op>(n));
}

/// Execute (redo) and undo of one change of all 1,000 graphics, timed apart.
template <class Op>
void BM_ChangeOf1000Graphics(benchmark::State& state)
{
    const bool timeUndo = state.range(0) == 1;
    std::unique_ptr<Document> document = makeDocument();
    if (!document->executeCommand(changeOf<Op>(*document, 1))) {
        state.SkipWithError("the change did not run");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (timeUndo)
            document->undo();
        else
            document->redo();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // The other way, untimed, so that each timed step starts from the same state.
        if (timeUndo)
            document->redo();
        else
            document->undo();
    }
    state.SetLabel(timeUndo ? "undo" : "execute");
}
BENCHMARK_TEMPLATE(BM_ChangeOf1000Graphics, GraphicOp_SetFlatFillColour)
    ->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ChangeOf1000Graphics, GraphicOp_SetStrokeAlpha)
    ->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ChangeOf1000Graphics, GraphicOp_SetHasFillets)
    ->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ChangeOf1000Graphics, GraphicOp_SetRunaroundOutset)
    ->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The bytes a full history (1,000 changes of all 1,000 graphics) holds, in megabytes.
template <class Op>
void BM_HistoryOf1000Changes(benchmark::State& state)
{
    double megabytes = 0.0;
    for (auto _ : state) {
        std::unique_ptr<Document> document = makeDocument();
        const std::ptrdiff_t before = bench::g_liveBytes;
        for (int n = 0; n < static_cast<int>(Document::kMaxUndo); ++n)
            document->executeCommand(changeOf<Op>(*document, n));
        megabytes = static_cast<double>(bench::g_liveBytes - before) / (1024.0 * 1024.0);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["history_MB"] = megabytes;
}
BENCHMARK_TEMPLATE(BM_HistoryOf1000Changes, GraphicOp_SetFlatFillColour)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HistoryOf1000Changes, GraphicOp_SetStrokeAlpha)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_HistoryOf1000Changes, GraphicOp_SetRunaroundOutset)->Iterations(1)->Unit(benchmark::kMillisecond);

/// One nudge of all 1,000 graphics and its undo, each with the document's post step.
void BM_NudgeOf1000GraphicsWithUndo(benchmark::State& state)
{
    std::unique_ptr<Document> document = makeDocument();
    for (auto _ : state) {
        document->executeCommand(
            std::make_unique<DocCMD_ModifyGraphics<GraphicOp_Translate>>(allGraphics(*document), PWPosition(0.5, 0)));
        document->undo();
    }
}
BENCHMARK(BM_NudgeOf1000GraphicsWithUndo)->Unit(benchmark::kMillisecond);

/// The laid-out benchmark book with a 60 x 40 mm rectangle, its runaround on, in the middle of
/// the first page's two columns; the record names the rectangle.
std::unique_ptr<Document> makeWrappedBook(GraphicsRef& record)
{
    pw_bench::startBenchEngine();
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(4, 0);
    Flow& flow = pw_book::bookFlow(*book);
    auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(60.0, 40.0)), false);
    std::unique_ptr<DEGraphic> element = makeDefaultShapeDE(std::move(shape));
    element->setLocation(PWLocation(PWPosition(75.0, 130.0), PWOrientation(0)));
    element->getRunaround().setEnabled(true);
    element->getRunaround().setType(Runaround::kBoundingBox);
    element->getRunaround().update();
    WorkspaceLayer& layer = book->getBodyPages().getSpread(0).getWorkspace().getLayer(0);
    DE_IF& added = *element;
    layer.appendGraphic(std::move(element));
    const long index = CompositeUtils::getChildIndex(added);
    flow.resetLayout();
    flow.relayout();
    record = GraphicsRef(book->getBodyPages(), 0);
    record.m_ChildIndices.push_back(index);
    return book;
}

/// One step of a drag, sent as a command of its own: the rectangle moved by 1 mm (back and
/// forth in turn).
void BM_DragStepOverWrappedText(benchmark::State& state)
{
    GraphicsRef record;
    std::unique_ptr<Document> book = makeWrappedBook(record);
    double step = 1.0;
    for (auto _ : state) {
        book->executeCommand(std::make_unique<DocCMD_ModifyGraphics<GraphicOp_Translate>>(record, PWPosition(0, step)));
        step = -step;
    }
}
BENCHMARK(BM_DragStepOverWrappedText)->Unit(benchmark::kMillisecond);

/// The laid-out 200-page benchmark book; with a page number at the start of its text when
/// asked, so that renumbering the pages affects its one flow.
std::unique_ptr<Document> makeLaidOutBook(bool pageNumber)
{
    pw_bench::startBenchEngine();
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(200, 0);
    Flow& flow = pw_book::bookFlow(*book);
    if (pageNumber)
        flow.pushFront(std::make_unique<PageNumberCSItem>(0, 0));
    flow.resetLayout();
    flow.relayout();
    return book;
}

/// One page inserted in the middle of the book (timed), then undone (not timed).
void BM_InsertPageIntoBook(benchmark::State& state)
{
    std::unique_ptr<Document> book = makeLaidOutBook(state.range(0) != 0);
    for (auto _ : state) {
        book->executeCommand(std::make_unique<DocCMD_InsertPages>(0, 1, 100));
        state.PauseTiming();
        book->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertPageIntoBook)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// Every page but the first deleted as one command (timed), then undone (not timed).
void BM_Delete199PagesOfBook(benchmark::State& state)
{
    std::unique_ptr<Document> book = makeLaidOutBook(false);
    for (auto _ : state) {
        book->addCommand(deleteBodySpreads(*book, 1, 199));
        state.PauseTiming();
        book->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Delete199PagesOfBook)->Unit(benchmark::kMillisecond);

/// One step of a drag as the pointer tool runs it: a step of the drag's command stream (run
/// with its post step; the stream keeps the first, the previous and the latest step), the
/// rectangle moved by 1 mm up and down in turn. The stream enters the history when the drag
/// ends, untimed.
void BM_DragStepInAStream(benchmark::State& state)
{
    GraphicsRef record;
    std::unique_ptr<Document> book = makeWrappedBook(record);
    auto stream = std::make_unique<CommandStream>();
    double step = 1.0;
    for (auto _ : state) {
        stream->executeCommand(std::make_unique<DocCMD_ModifyGraphics<GraphicOp_Translate>>(record, PWPosition(0, step)),
                               *book, true);
        step = -step;
    }
    book->addCommand(std::move(stream));
}
BENCHMARK(BM_DragStepInAStream)->Unit(benchmark::kMillisecond);

} // namespace

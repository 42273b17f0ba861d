// Times one attribute change of 1,000 selected graphics, each way (execute and undo, both with
// the document's post step), and measures the memory a 1,000-deep history of such changes
// holds. Goals: under 5 ms each way; the history under 20 MB. Also times one drag step of a
// graphic whose runaround wraps a page of the benchmark book (the command and the reflow of the
// wrapped text; goal under 4 ms) and one nudge of 1,000 graphics with its undo (under 10 ms).
// Page structure of the 200-page benchmark book: inserting one page (the command and the
// layout of the flows it affects; goal under 50 ms), also with a page number in the book's
// text, which makes the whole flow affected; and deleting 199 pages in one command (under
// 500 ms).
// On the 200-page benchmark book, laid out: one character typed in the middle of page 100
// through the typing command (the command, the incremental relayout and the document's post
// step; goal under 1 ms), 10,000 words pasted into page 1 (under 100 ms), a 2 MB paragraph
// pasted there (under 1 s; 20 MB with PW_BENCH_20MB=1) and, while a window shows page 1, its
// visible pass and slices (each under 30 ms), each step of such a paste on its own (the move
// into the flow, the first slice, undo and redo: under 50 ms each at 20 MB) with the bytes a
// pasted character holds, and the whole story
// made bold by one command and that command undone (under 500 ms each).
#include "allocation_counter.h"
#include "bench_engine.h"

#include "core_engine/commands/q7_character_stylers.h"
#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/commands/q7_text_style_commands.h"
#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_content_release_queue.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_layout_viewers.h"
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

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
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

/// The 200-page benchmark book, made and laid out once for the text benchmarks.
struct LaidOutBook {
    LaidOutBook()
    {
        pw_bench::startBenchEngine();
        document = pw_book::makeBenchmarkBook(200, 0);
        flow = &pw_book::bookFlow(*document);
        flow->resetLayout();
        flow->relayout();
        if (flow->flowContainers().size() != static_cast<std::size_t>(200 * pw_book::kColumns))
            throw std::runtime_error("the book's frames did not give their columns to the flow");
    }
    static LaidOutBook& instance()
    {
        static LaidOutBook book;
        return book;
    }
    /// A place a few characters into the middle line of the page's first column.
    unsigned long middleOfPage(int page)
    {
        LEFlowContainer_IF& column =
            *flow->flowContainers().at(static_cast<std::size_t>((page - 1) * pw_book::kColumns));
        const LEBaseline_IF& line = column.baselineAt(column.baselineCount() / 2);
        std::unique_ptr<IterRO_IF<LE_IF*>> children = line.getChildIteratorRO();
        for (children->first(); !children->isAtEnd(); children->next())
            if (const auto* item = interfaceCast<LE_CSItem_IF>(*children->current(), kLECSItemInterface))
                return static_cast<unsigned long>(flow->indexOf(std::next(item->contentPosition(), 3)));
        throw std::runtime_error("the middle line holds no text");
    }
    TextRangeRef caretAt(unsigned long index) { return TextRangeRef(document->getBodyPages(), *flow, index); }

    std::unique_ptr<Document> document;
    Flow* flow = nullptr;
};

/// The process's resident memory now ("VmRSS" of /proc/self/status), or its peak so far with
/// "VmHWM:"; 0 when it cannot be read.
double residentMegabytes(const std::string& field = "VmRSS:")
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtod(line.c_str() + field.size(), nullptr) / 1024.0;
    return 0.0;
}

/// Times the command's execute (with the document's post step); its undo runs untimed, so that
/// every iteration edits the same book.
void timeCommand(benchmark::State& state, Document& document, const DocCMD_IF& command)
{
    for (auto _ : state) {
        std::unique_ptr<DocCMD_IF> copy = command.clone();
        const auto start = std::chrono::steady_clock::now();
        const bool ran = document.executeCommand(std::move(copy)) != nullptr;
        const auto stop = std::chrono::steady_clock::now();
        if (!ran) {
            state.SkipWithError("the command did not run");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        document.undo();
    }
}

void BM_TypeOneCharacterMiddleOfPage100(benchmark::State& state)
{
    LaidOutBook& book = LaidOutBook::instance();
    const DocCMD_InsertCodepoint typing(book.caretAt(book.middleOfPage(100)), 'x');
    timeCommand(state, *book.document, typing);
}
BENCHMARK(BM_TypeOneCharacterMiddleOfPage100)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Paste10000WordsIntoPage1(benchmark::State& state)
{
    LaidOutBook& book = LaidOutBook::instance();
    // 20 pages of the book's filler are 10,000 words, as plain text in paragraphs.
    ContentStream pasted;
    const int32_t mark = (*std::prev(book.flow->end()))->styleIndex();
    std::string paragraph;
    for (const char c : pw_book::generateText(20, 7) + "\n") {
        if (c != '\n') {
            paragraph += c;
            continue;
        }
        appendTextRunItems(pasted, decodeUTF8(paragraph), {});
        pasted.appendParagraphSeparator(mark);
        paragraph.clear();
    }
    const DocCMD_InsertText paste(book.caretAt(book.middleOfPage(1)), pasted.begin(), pasted.end(), false);
    timeCommand(state, *book.document, paste);
    state.counters["items"] = static_cast<double>(pasted.size());
}
BENCHMARK(BM_Paste10000WordsIntoPage1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// A paragraph of `megabytes` MB with no paragraph mark in it (a log or a data dump as one
/// line), pasted into page 1: laid out window by window, as the reader lays out such a
/// paragraph. The command is made (its items built) outside the timed part, as the paste
/// builds them before it runs the command; the counters say how many items went in and how
/// much memory the paste added to the process (its items, their layout and the undo record).
void timeParagraphPaste(benchmark::State& state, std::size_t megabytes)
{
    LaidOutBook& book = LaidOutBook::instance();
    std::string text;
    const std::string filler = pw_book::generateText(1, 11);
    while (text.size() < megabytes * 1024 * 1024)
        for (const char c : filler)
            text += c == '\n' ? ' ' : c;
    ContentStream pasted;
    appendTextRunItems(pasted, decodeUTF8(text), {});
    std::string().swap(text);
    pasted.appendParagraphSeparator((*std::prev(book.flow->end()))->styleIndex());
    const double items = static_cast<double>(pasted.size());
    const TextRangeRef at = book.caretAt(book.middleOfPage(1));
    for (auto _ : state) {
        // The paste's own items, moved into the command as the window's paste does.
        ContentStream copy(pasted);
        auto paste = std::make_unique<DocCMD_InsertText>(at, std::move(copy), false);
        const double before = residentMegabytes();
        const auto start = std::chrono::steady_clock::now();
        const bool ran = book.document->executeCommand(std::move(paste)) != nullptr;
        const auto stop = std::chrono::steady_clock::now();
        if (!ran) {
            state.SkipWithError("the command did not run");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        state.counters["added_MB"] = residentMegabytes() - before;
        book.document->undo();
    }
    state.counters["items"] = items;
}

void BM_PasteA2MBParagraphIntoPage1(benchmark::State& state) { timeParagraphPaste(state, 2); }
BENCHMARK(BM_PasteA2MBParagraphIntoPage1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

/// The same with 20 MB: it takes a few GB, so it is registered only with PW_BENCH_20MB=1 (below),
/// to run on its own: `PW_BENCH_20MB=1 commands_bench --benchmark_filter=20MB`.
void BM_PasteA20MBParagraphIntoPage1(benchmark::State& state) { timeParagraphPaste(state, 20); }

/// The processor time of the calling thread so far, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// A window that shows page 1 of the book: a paste there lays out at once only what the page
/// shows, and the rest follows in slices.
class Page1Shown final : public LayoutViewer_IF {
public:
    Page1Shown() { addLayoutViewer(*this); }
    ~Page1Shown() override { removeLayoutViewer(*this); }
    Page1Shown(const Page1Shown&) = delete;
    Page1Shown& operator=(const Page1Shown&) = delete;
    long lastShownContainer(const Flow&) const override { return pw_book::kColumns - 1; }
};

/// The paste of a paragraph of `megabytes` MB (Arg) with no paragraph mark into page 1 while a
/// window shows that page: the time of the paste with its visible pass (the manual time), then
/// the slices of 4 ms that lay out the rest: their number, the longest, and the time from the
/// paste until the story is settled, and the undo in the same window. Goals: the visible pass
/// and every slice under 30 ms. The
/// 20 MB case (several GB) runs only with PW_BENCH_20MB=1, on its own:
/// `PW_BENCH_20MB=1 commands_bench --benchmark_filter=Shown/20`.
void BM_PasteALongParagraphIntoPage1Shown(benchmark::State& state)
{
    LaidOutBook& book = LaidOutBook::instance();
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * 1024 * 1024;
    std::string text;
    text.reserve(bytes + 4096);
    const std::string filler = pw_book::generateText(1, 11);
    while (text.size() < bytes)
        for (const char c : filler)
            text += c == '\n' ? ' ' : c;
    ContentStream pasted;
    appendTextRunItems(pasted, decodeUTF8(text), {});
    text = std::string();
    pasted.appendParagraphSeparator((*std::prev(book.flow->end()))->styleIndex());
    const DocCMD_InsertText paste(book.caretAt(book.middleOfPage(1)), pasted.begin(), pasted.end(), false);
    constexpr auto kSlice = std::chrono::milliseconds(4);
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    for (auto _ : state) {
        double slices = 0;
        double longest = 0;
        double longestCpu = 0;
        double over = 0;
        double settled = 0;
        {
            const Page1Shown window;
            std::unique_ptr<DocCMD_IF> copy = paste.clone();
            const auto start = Clock::now();
            if (book.document->executeCommand(std::move(copy)) == nullptr) {
                state.SkipWithError("the command did not run");
                return;
            }
            const auto shown = Clock::now();
            state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
            for (;;) {
                const auto sliceStart = Clock::now();
                const double cpuStart = threadCpuMs();
                if (layOutPendingSlice(kSlice) == nullptr)
                    break;
                const double took = ms(Clock::now() - sliceStart);
                longest = std::max(longest, took);
                longestCpu = std::max(longestCpu, threadCpuMs() - cpuStart);
                over += took > 30.0 ? 1 : 0;
                ++slices;
            }
            settled = ms(Clock::now() - start);
            // Undone in the same window: the pass that takes the paragraph out.
            const auto undoStart = Clock::now();
            book.document->undo();
            state.counters["undo_ms"] = ms(Clock::now() - undoStart);
            Flow::finishAllPendingLayout();
        }
        state.counters["slices"] = slices;
        state.counters["longest_slice_ms"] = longest;
        // The processor time of the longest, apart from what other programs took of the machine.
        state.counters["longest_slice_cpu_ms"] = longestCpu;
        state.counters["slices_over_30ms"] = over;
        state.counters["settled_ms"] = settled;
    }
    state.counters["items"] = static_cast<double>(pasted.size());
}
BENCHMARK(BM_PasteALongParagraphIntoPage1Shown)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
/// Every step of a long paste into page 1 while a window shows it, each timed on its own (Arg:
/// megabytes): the move of the paste's items into the flow with the visible pass (move_ms), the
/// first slice after it, the undo while the rest is still pending, the redo, and, once the
/// story is settled, the undo and redo again; then the edit that drops the undone paste from
/// the history (drop_ms) and the slices that free its items (release_*). Goal: each step under
/// 50 ms at 20 MB. The bytes
/// each pasted character holds: as the paste's own items (items_B_per_char), and laid out in
/// the flow once settled (settled_B_per_char). The 20 MB case runs only with PW_BENCH_20MB=1:
/// `PW_BENCH_20MB=1 commands_bench --benchmark_filter=PasteSteps/20`.
void BM_LongPasteSteps(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const auto timed = [&](auto&& step) {
        const auto start = Clock::now();
        step();
        return ms(Clock::now() - start);
    };
    LaidOutBook& book = LaidOutBook::instance();
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * 1024 * 1024;
    const TextRangeRef at = book.caretAt(book.middleOfPage(1));
    for (auto _ : state) {
        std::string text;
        text.reserve(bytes + 4096);
        const std::string filler = pw_book::generateText(1, 11);
        while (text.size() < bytes)
            for (const char c : filler)
                text += c == '\n' ? ' ' : c;
        const std::ptrdiff_t liveBefore = bench::g_liveBytes;
        ContentStream pasted;
        appendTextRunItems(pasted, decodeUTF8(text), {});
        std::string().swap(text);
        pasted.appendParagraphSeparator((*std::prev(book.flow->end()))->styleIndex());
        const auto items = static_cast<double>(pasted.size());
        state.counters["items"] = items;
        state.counters["items_B_per_char"] = static_cast<double>(bench::g_liveBytes - liveBefore) / items;
        const auto settle = [] {
            while (layOutPendingSlice(std::chrono::milliseconds(4)) != nullptr) {
            }
        };
        {
            const Page1Shown window;
            auto paste = std::make_unique<DocCMD_InsertText>(at, std::move(pasted), false);
            bool ran = false;
            const double move = timed([&] { ran = book.document->executeCommand(std::move(paste)) != nullptr; });
            if (!ran) {
                state.SkipWithError("the command did not run");
                return;
            }
            state.SetIterationTime(move / 1e3);
            state.counters["move_ms"] = move;
            state.counters["first_slice_ms"] =
                timed([] { layOutPendingSlice(std::chrono::milliseconds(4)); });
            state.counters["undo_pending_ms"] = timed([&] { book.document->undo(); });
            settle();
            state.counters["redo_ms"] = timed([&] { book.document->redo(); });
            settle();
            state.counters["settled_B_per_char"] = static_cast<double>(bench::g_liveBytes - liveBefore) / items;
            state.counters["undo_settled_ms"] = timed([&] { book.document->undo(); });
            settle();
            state.counters["redo_settled_ms"] = timed([&] { book.document->redo(); });
            settle();
            state.counters["undo_last_ms"] = timed([&] { book.document->undo(); });
            settle();
            // A new edit drops the undone paste from the history, and its items with it: handed
            // to a release queue as in the window, which frees them in slices of its idle turns.
            // release_ms is what freeing them at once would hold the thread for.
            {
                ContentReleaseQueue queue;
                const DocCMD_InsertCodepoint typing(at, 'x');
                state.counters["drop_ms"] = timed([&] { book.document->executeCommand(typing.clone()); });
                double longestRelease = 0;
                double released = 0;
                double releaseSlices = 0;
                while (queue.pending() > 0) {
                    const double slice = timed([&] { queue.releaseFor(std::chrono::milliseconds(4)); });
                    longestRelease = std::max(longestRelease, slice);
                    released += slice;
                    ++releaseSlices;
                }
                state.counters["release_ms"] = released;
                state.counters["release_slices"] = releaseSlices;
                state.counters["longest_release_slice_ms"] = longestRelease;
            }
            book.document->undo();
            settle();
        }
        state.counters["left_B_per_char"] = static_cast<double>(bench::g_liveBytes - liveBefore) / items;
        state.counters["peak_MB"] = residentMegabytes("VmHWM:");
    }
}
BENCHMARK(BM_LongPasteSteps)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
[[maybe_unused]] const bool g_twentyMegabytes = [] {
    if (std::getenv("PW_BENCH_20MB") == nullptr)
        return false;
    benchmark::RegisterBenchmark("BM_PasteALongParagraphIntoPage1Shown", BM_PasteALongParagraphIntoPage1Shown)
        ->Arg(20)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_LongPasteSteps", BM_LongPasteSteps)
        ->Arg(20)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_PasteA20MBParagraphIntoPage1", BM_PasteA20MBParagraphIntoPage1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return true;
}();

/// The whole story bold as one command: its first execute (Arg 0, each time a new command, as
/// the Bold key makes one) or its undo (Arg 1).
void BM_WholeStoryBold(benchmark::State& state)
{
    const bool timeUndo = state.range(0) == 1;
    LaidOutBook& book = LaidOutBook::instance();
    TextRangeRef story(book.document->getBodyPages(), *book.flow, book.flow->begin(), book.flow->end());
    Document& document = *book.document;
    const auto bold = [&story] {
        return std::make_unique<DocCMD_StyleCSItems>(
            story, false, CSItemStyler(std::make_unique<CSItemStylerSetFontBoldState>(true)));
    };
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (document.executeCommand(bold()) == nullptr) {
            state.SkipWithError("the command did not run");
            return;
        }
        auto stop = std::chrono::steady_clock::now();
        if (timeUndo)
            start = std::chrono::steady_clock::now();
        document.undo();
        if (timeUndo)
            stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.SetLabel(timeUndo ? "undo" : "execute");
}
BENCHMARK(BM_WholeStoryBold)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

/// One step of a drag as the pointer tool runs it: a step of the drag's command stream (run
/// with its post step; the stream keeps the first, the previous and the latest step), the
/// rectangle moved up and down in turn by 1 mm (the page's line breaks change and the rest of
/// the story moves) or by 0.01 mm (they stay: only the page's columns are laid out again). The
/// stream enters the history when the drag ends.
void BM_DragStepInAStream(benchmark::State& state)
{
    GraphicsRef record;
    std::unique_ptr<Document> book = makeWrappedBook(record);
    auto stream = std::make_unique<CommandStream>();
    double step = state.range(0) == 0 ? 1.0 : 0.01;
    for (auto _ : state) {
        stream->executeCommand(std::make_unique<DocCMD_ModifyGraphics<GraphicOp_Translate>>(record, PWPosition(0, step)),
                               *book, true);
        step = -step;
    }
    book->addCommand(std::move(stream));
}
BENCHMARK(BM_DragStepInAStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

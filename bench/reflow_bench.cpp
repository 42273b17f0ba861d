// Lays out the 200-page benchmark book as a document load does, then times one keystroke
// (a character typed and laid out again from its paragraph) in the middle of page 100 and at
// the start of the story, and reports the process's memory after the layout: the bytes the
// layout takes per laid-out character and the peak resident memory. Beside the layout, the same
// text shaped with HarfBuzz and broken greedily (harfbuzz_pass.h), paragraph by paragraph and
// from a cache of shaped words, and the layout's time as a share of the paragraph pass's, the
// two run in turn. bench/layout_instructions.sh counts the instructions of each with callgrind.
// The book opened for a window, laid out in slices of 8 ms after its first page: the longest
// slice (goal: at most 10 ms by its own clock), with the text as it is and in long paragraphs.
#include "bench_engine.h"
#if PW_BENCH_HARFBUZZ
#include "harfbuzz_pass.h"
#endif

#include "book/pw_book.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_layout_viewers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Q7_NS;
#if PW_BENCH_HARFBUZZ
using pw_bench::HarfBuzzPass;
#endif

namespace {

constexpr int kPages = 200;
constexpr int kEditedPage = 100;

/// A figure of /proc/self/status in megabytes ("VmRSS", "VmHWM"), 0 when it cannot be read.
double statusMegabytes(const char* key)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0.0;
    char line[256];
    double kilobytes = 0.0;
    const std::size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            kilobytes = std::strtod(line + length + 1, nullptr);
            break;
        }
    }
    std::fclose(status);
    return kilobytes / 1024.0;
}

/// The services a document load finds: fonts, the drawing nodes and the reflow text layout.
/// Lays the flow out from scratch, as reading a document does.
void layOut(Flow& flow)
{
    flow.resetLayout();
    flow.relayout();
}

/// The book, made once and laid out once, shared by the benchmarks.
struct Book {
    Book()
    {
        pw_bench::startBenchEngine();
        // The tables made once for any text (character classes, fonts' glyph caches) come
        // with a first small layout, so that they are not charged to the book's characters.
        {
            std::unique_ptr<Document> warmUp = pw_book::makeBenchmarkBook(1, 0);
            layOut(pw_book::bookFlow(*warmUp));
        }
        rssBefore = statusMegabytes("VmRSS");
        document = pw_book::makeBenchmarkBook(kPages, 0);
        flow = &pw_book::bookFlow(*document);
        rssBook = statusMegabytes("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        layOut(*flow);
        firstLayout = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (flow->flowContainers().size() != static_cast<std::size_t>(kPages * pw_book::kColumns))
            throw std::runtime_error("the book's frames did not give their columns to the flow");
        rssAfter = statusMegabytes("VmRSS");
        peak = statusMegabytes("VmHWM");
        characters = static_cast<double>(flow->size());
    }

    static Book& instance()
    {
        static Book book;
        return book;
    }

    std::unique_ptr<Document> document;
    Flow* flow = nullptr;
    double rssBefore = 0.0;
    double rssBook = 0.0;
    double rssAfter = 0.0;
    double peak = 0.0;
    /// The content items laid out: the book's characters and paragraph marks.
    double characters = 0.0;
    /// Milliseconds of the first layout, on a book laid out never before (as after reading it).
    double firstLayout = 0.0;
};

/// The content position of the first glyph on the middle line of the page's first column, a
/// few characters in so that the edit lands inside a word.
ContentPosition middleOfPage(Flow& flow, int page)
{
    LEFlowContainer_IF& column = *flow.flowContainers().at(static_cast<std::size_t>((page - 1) * pw_book::kColumns));
    if (column.baselineCount() == 0)
        throw std::runtime_error("page is empty");
    const LEBaseline_IF& line = column.baselineAt(column.baselineCount() / 2);
    std::unique_ptr<IterRO_IF<LE_IF*>> children = line.getChildIteratorRO();
    for (children->first(); !children->isAtEnd(); children->next()) {
        if (const auto* item = interfaceCast<LE_CSItem_IF>(*children->current(), kLECSItemInterface))
            return std::next(item->contentPosition(), 3);
    }
    throw std::runtime_error("the middle line holds no text");
}

/// Types one character before `at` and times its relayout; the character is taken out again
/// (with its relayout) outside the timing, so that every iteration edits the same book.
void typeAt(benchmark::State& state, Flow& flow, ContentPosition at)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ContentPosition typed = flow.insertItem(at, std::make_unique<CodePointCSItem>('x', 0, 0));
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        at = flow.eraseItem(typed);
    }
}

/// One whole layout of the book; a function of its own, which callgrind is told to count.
[[gnu::noinline]] void fullLayoutOnce(Flow& flow)
{
    layOut(flow);
    benchmark::DoNotOptimize(flow.overflow());
}

void BM_FullLayout(benchmark::State& state)
{
    Book& book = Book::instance();
    for (auto _ : state)
        fullLayoutOnce(*book.flow);
    state.counters["containers"] = static_cast<double>(book.flow->flowContainers().size());
    state.counters["overflow"] = book.flow->overflow() ? 1.0 : 0.0;
}
BENCHMARK(BM_FullLayout)->Unit(benchmark::kMillisecond)->Iterations(5);

#if PW_BENCH_HARFBUZZ
HarfBuzzPass& harfBuzzPass()
{
    static HarfBuzzPass pass(kPages);
    return pass;
}

[[gnu::noinline]] std::size_t harfBuzzParagraphsOnce(HarfBuzzPass& pass) { return pass.shapeParagraphs(); }
[[gnu::noinline]] std::size_t harfBuzzWordsOnce(HarfBuzzPass& pass) { return pass.shapeWords(); }

/// The book's text shaped paragraph by paragraph and broken greedily into its columns' width.
void BM_HarfBuzzParagraphs(benchmark::State& state)
{
    HarfBuzzPass& pass = harfBuzzPass();
    std::size_t lines = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lines = harfBuzzParagraphsOnce(pass));
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["glyphs"] = static_cast<double>(pass.glyphsSet());
}
BENCHMARK(BM_HarfBuzzParagraphs)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The same from shaped words, each distinct word shaped once (before the timing).
void BM_HarfBuzzWords(benchmark::State& state)
{
    HarfBuzzPass& pass = harfBuzzPass();
    pass.shapeWords();
    std::size_t lines = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lines = harfBuzzWordsOnce(pass));
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["words"] = static_cast<double>(pass.distinctWords());
}
BENCHMARK(BM_HarfBuzzWords)->Unit(benchmark::kMillisecond)->Iterations(20);

/// The layout and the paragraph pass in turn, so that a machine's load weighs on both alike:
/// the layout's time as a share of the pass's (goal: at most 0.5).
void BM_FullLayoutToHarfBuzz(benchmark::State& state)
{
    Book& book = Book::instance();
    HarfBuzzPass& pass = harfBuzzPass();
    using Clock = std::chrono::steady_clock;
    Clock::duration layout{};
    Clock::duration shaping{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        fullLayoutOnce(*book.flow);
        const Clock::time_point middle = Clock::now();
        benchmark::DoNotOptimize(harfBuzzParagraphsOnce(pass));
        layout += middle - start;
        shaping += Clock::now() - middle;
    }
    state.counters["layout_ms"] = std::chrono::duration<double, std::milli>(layout).count() / state.iterations();
    state.counters["harfbuzz_ms"] = std::chrono::duration<double, std::milli>(shaping).count() / state.iterations();
    state.counters["ratio"] = std::chrono::duration<double>(layout) / std::chrono::duration<double>(shaping);
}
BENCHMARK(BM_FullLayoutToHarfBuzz)->Unit(benchmark::kMillisecond)->Iterations(10);
#endif

void BM_KeystrokeMiddleOfPage100(benchmark::State& state)
{
    Book& book = Book::instance();
    layOut(*book.flow);
    typeAt(state, *book.flow, middleOfPage(*book.flow, kEditedPage));
}
BENCHMARK(BM_KeystrokeMiddleOfPage100)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_KeystrokeStartOfStory(benchmark::State& state)
{
    Book& book = Book::instance();
    layOut(*book.flow);
    typeAt(state, *book.flow, std::next(book.flow->begin(), 3));
}
BENCHMARK(BM_KeystrokeStartOfStory)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// A window that shows the book's first page: what an open lays out before its first paint.
class FirstPageShown final : public LayoutViewer_IF {
public:
    FirstPageShown() { addLayoutViewer(*this); }
    ~FirstPageShown() override { removeLayoutViewer(*this); }
    FirstPageShown(const FirstPageShown&) = delete;
    FirstPageShown& operator=(const FirstPageShown&) = delete;
    long lastShownContainer(const Flow&) const override { return pw_book::kColumns - 1; }
};

/// The book with its paragraphs joined: into paragraphs of up to `longest` content items, or
/// (0) into one paragraph. Made without laying it out.
std::unique_ptr<Document> joinedBook(std::size_t longest)
{
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(kPages, 0);
    Flow& flow = pw_book::bookFlow(*book);
    const TextLayoutSeam::Scoped unlaid(nullptr);
    std::size_t length = 0;
    for (ContentPosition at = flow.begin(); at != flow.end();) {
        ++length;
        const ContentPosition next = std::next(at);
        if ((*at)->isParagraphSeparator() && next != flow.end()) {
            // The mark goes when the next paragraph still fits: its blank joins them.
            std::size_t following = 0;
            for (ContentPosition scan = next; scan != flow.end() && !(*scan)->isParagraphSeparator(); ++scan)
                ++following;
            if (longest == 0 || length + following + 1 <= longest) {
                at = flow.insertItem(flow.eraseItem(at), std::make_unique<CodePointCSItem>(' ', 0, 0));
                at = std::next(at);
                continue;
            }
            length = 0;
        }
        at = next;
    }
    return book;
}

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// The book opened for a window (Arg 0: as it is; 2000: paragraphs joined up to 2,000
/// characters, just short of those that could always wait between two lines; 1: the whole
/// text one paragraph): the first page laid out before it is shown, then the rest in slices
/// with a budget of 8 ms, until the story is settled. Reports the longest slice by the
/// steady clock and by the thread's processor time, and how many passed 10 ms.
void BM_SlicesAfterOpen(benchmark::State& state)
{
    pw_bench::startBenchEngine();
    const std::size_t longest = static_cast<std::size_t>(state.range(0));
    std::unique_ptr<Document> book =
        longest == 0 ? pw_book::makeBenchmarkBook(kPages, 0) : joinedBook(longest == 1 ? 0 : longest);
    Flow& flow = pw_book::bookFlow(*book);
    constexpr auto kBudget = std::chrono::milliseconds(8);
    using Clock = std::chrono::steady_clock;
    double slices = 0;
    double longestMs = 0;
    double longestCpu = 0;
    double over = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // As a document just read: no line anywhere yet.
        flow.resetLayout();
        for (LEFlowContainer_IF* container : flow.flowContainers())
            container->clearBaselines();
        flow.deferLayout();
        const FirstPageShown window;
        finishShownPendingLayout();
        state.ResumeTiming();
        for (;;) {
            const Clock::time_point start = Clock::now();
            const double cpu = threadCpuMilliseconds();
            if (layOutPendingSlice(kBudget) == nullptr)
                break;
            const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            longestMs = std::max(longestMs, took);
            longestCpu = std::max(longestCpu, threadCpuMilliseconds() - cpu);
            over += took > 10.0 ? 1 : 0;
            ++slices;
        }
    }
    state.counters["slices"] = slices / static_cast<double>(state.iterations());
    state.counters["longest_slice_ms"] = longestMs;
    state.counters["longest_slice_cpu_ms"] = longestCpu;
    state.counters["slices_over_10ms"] = over;
}
BENCHMARK(BM_SlicesAfterOpen)->Arg(0)->Arg(2000)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The memory held after the first layout: the whole process, the book with its layout, the
/// layout alone and per laid-out character, and the peak so far; and how long that first
/// layout took.
void BM_MemoryAfterLayout(benchmark::State& state)
{
    Book& book = Book::instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(book.flow);
    state.counters["rss_MB"] = book.rssAfter;
    state.counters["book_MB"] = book.rssAfter - book.rssBefore;
    state.counters["layout_MB"] = book.rssAfter - book.rssBook;
    state.counters["layout_bytes_per_char"] = (book.rssAfter - book.rssBook) * 1024.0 * 1024.0 / book.characters;
    state.counters["book_bytes_per_char"] = (book.rssAfter - book.rssBefore) * 1024.0 * 1024.0 / book.characters;
    state.counters["chars"] = book.characters;
    state.counters["peak_rss_MB"] = book.peak;
    state.counters["first_layout_ms"] = book.firstLayout;
}
BENCHMARK(BM_MemoryAfterLayout)->Iterations(1);

} // namespace

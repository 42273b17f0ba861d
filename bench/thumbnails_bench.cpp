// Spread thumbnails of the 200-page benchmark book (laid out, 1,000 graphics), drawn as the
// page thumbnails view draws them: in slices between events, band by band, the visible ones
// first. Goals: all of them in under 2 s, no slice (nor the reload that starts them) holding
// the event loop for more than 16 ms; one edit redraws one thumbnail. The last benchmark shows
// what the machine alone does to slices of the same length, to read the slice figures by.
#include "bench_engine.h"

#include "book/pw_book.h"
#include "ui/palettes/QCDocumentImageCache.h"

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_last_change_info.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace Q7_NS;

namespace {

constexpr int kPages = 200;
constexpr int kGraphics = 1000;
// About one screenful of thumbnails at the default zoom.
constexpr std::size_t kVisible = 12;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Slices of drawing as the event loop meets them: how many, the longest, how many over the
/// 16 ms goal and their time in all, in milliseconds.
struct SliceTimes {
    double count = 0.0;
    double longest = 0.0;
    double over = 0.0;
    double total = 0.0;

    void add(double ms)
    {
        count += 1.0;
        longest = std::max(longest, ms);
        over += ms > 16.0 ? 1.0 : 0.0;
        total += ms;
    }

    /// One slice of the cache's drawing, timed; how many thumbnails it completed.
    std::size_t drawSlice(QCDocumentImageCache& cache)
    {
        const Clock::time_point start = Clock::now();
        const std::size_t completed = cache.drawPendingImages(QCDocumentImageCache::kDrawingSliceBudget);
        add(millisecondsSince(start));
        return completed;
    }

    void report(benchmark::State& state) const
    {
        state.counters["longest_slice_ms"] = longest;
        state.counters["slices"] = benchmark::Counter(count, benchmark::Counter::kAvgIterations);
        state.counters["slices_over_16ms"] = benchmark::Counter(over, benchmark::Counter::kAvgIterations);
    }
};

struct Fixture {
    Fixture()
    {
        static int argc = 1;
        static char name[] = "thumbnails_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QCoreApplication>(argc, argv);
        pw_bench::startBenchEngine();
        book = pw_book::makeBenchmarkBook(kPages, kGraphics);
        laidOut = textLayout() != nullptr;
        if (laidOut) {
            Flow& flow = pw_book::bookFlow(*book);
            flow.resetLayout();
            flow.relayout();
        }
    }

    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }

    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<Document> book;
    bool laidOut = false;
};

/// Every thumbnail from an empty cache: the reload (blank pages at once), then the slices.
void BM_AllThumbnailsOfTheBook(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    double reload = 0.0;
    double visible = 0.0;
    SliceTimes slices;
    for (auto _ : state) {
        QCDocumentImageCache cache(*fixture.book, 0.2F, true);
        cache.setVisibleRange(100, 100 + kVisible - 1);
        const Clock::time_point start = Clock::now();
        cache.reload();
        reload = std::max(reload, millisecondsSince(start));
        std::size_t drawn = 0;
        while (cache.hasPendingImages()) {
            drawn += slices.drawSlice(cache);
            if (visible == 0.0 && drawn >= kVisible)
                visible = millisecondsSince(start);
        }
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["reload_ms"] = reload;
    state.counters["visible_first_ms"] = visible;
    slices.report(state);
    state.counters["mean_slice_ms"] = benchmark::Counter(slices.total / std::max(slices.count, 1.0));
    state.counters["text_laid_out"] = fixture.laidOut;
}
BENCHMARK(BM_AllThumbnailsOfTheBook)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Each spread drawn once, directly: the cost of one thumbnail, the longest and how many
/// take more than a slice's budget on their own.
void BM_EachThumbnailAlone(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    QCDocumentImageCache cache(*fixture.book, 0.2F, false);
    double longest = 0.0;
    double over = 0.0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(kPages); ++i) {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(cache.drawSpreadImage(cache.actualCachedImageSize(), i));
            const double ms = millisecondsSince(start);
            longest = std::max(longest, ms);
            over += ms > 16.0 ? 1.0 : 0.0;
        }
    }
    state.counters["longest_ms"] = longest;
    state.counters["over_16ms"] = benchmark::Counter(over, benchmark::Counter::kAvgIterations);
    state.counters["per_thumbnail_ms"] =
        benchmark::Counter(static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert) ;
}
BENCHMARK(BM_EachThumbnailAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

/// One edited spread after a command: the repair and the one thumbnail it draws.
void BM_OneEditRedrawsOneThumbnail(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    QCDocumentImageCache cache(*fixture.book, 0.2F, true);
    cache.reload();
    while (cache.hasPendingImages())
        cache.drawPendingImages(std::chrono::hours(1));
    std::size_t redrawn = 0;
    for (auto _ : state) {
        const std::size_t before = cache.spreadsDrawn();
        fixture.book->getLastChange().addEditedBodySpread(57);
        fixture.book->notifyDocumentCommandDone();
        fixture.book->getLastChange().clear();
        while (cache.hasPendingImages())
            cache.drawPendingImages(QCDocumentImageCache::kDrawingSliceBudget);
        redrawn = cache.spreadsDrawn() - before;
    }
    state.counters["thumbnails_redrawn"] = static_cast<double>(redrawn);
}
BENCHMARK(BM_OneEditRedrawsOneThumbnail)->Unit(benchmark::kMillisecond);

/// A page packed with small framed rectangles, a spread that alone takes several slices'
/// budget to draw.
std::unique_ptr<Document> crowdedPage()
{
    auto document = std::make_unique<Document>(pw_book::kPageWidth, pw_book::kPageHeight, 1, 1, false);
    Workspace& workspace = document->getBodyPages().getSpread(0).getWorkspace();
    for (int row = 0; row < 90; ++row) {
        for (int column = 0; column < 60; ++column) {
            auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(2.5, 2.5)), false);
            std::unique_ptr<DEGraphic> graphic = makeDefaultShapeDE(std::move(shape));
            GraphicStyle style = graphic->getGraphicStyle();
            style.has_fill = true;
            style.has_stroke = true;
            style.stroke_width = 0.3;
            graphic->setGraphicStyle(style);
            graphic->setLocation(PWLocation(PWPosition(10.0 + 3.2 * column, 3.0 + 3.2 * row), PWOrientation(0.0)));
            workspace.getLayer(0).appendGraphic(std::move(graphic));
        }
    }
    return document;
}

/// The crowded page's thumbnail drawn whole, then through the slices: the longest slice stays
/// within the budget although the drawing alone does not.
void BM_ACrowdedSpreadInSlices(benchmark::State& state)
{
    Fixture::instance();
    std::unique_ptr<Document> document = crowdedPage();
    QCDocumentImageCache cache(*document, 1.0F, false);
    double whole = 0.0;
    SliceTimes slices;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(cache.drawSpreadImage(cache.actualCachedImageSize(), 0));
        whole = std::max(whole, millisecondsSince(start));
        cache.reload();
        while (cache.hasPendingImages())
            slices.drawSlice(cache);
    }
    state.counters["drawn_whole_ms"] = whole;
    slices.report(state);
}
BENCHMARK(BM_ACrowdedSpreadInSlices)->Unit(benchmark::kMillisecond)->Iterations(5);

/// About as many slices as the book's thumbnails take, each only waiting on the clock for as
/// long as bands are planned to fill a slice: a slice over 16 ms here is time the machine
/// took from the program, not drawing.
void BM_MachineStallsOnEqualSlices(benchmark::State& state)
{
    constexpr int kSlices = 150;
    const auto length = QCDocumentImageCache::kDrawingSliceBudget * QCDocumentImageCache::kDrawingSliceFillEighths / 8;
    SliceTimes slices;
    for (auto _ : state) {
        for (int i = 0; i < kSlices; ++i) {
            const Clock::time_point start = Clock::now();
            while (Clock::now() - start < length) {
            }
            slices.add(millisecondsSince(start));
        }
    }
    state.counters["longest_slice_ms"] = slices.longest;
    state.counters["slices_over_16ms"] = benchmark::Counter(slices.over, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MachineStallsOnEqualSlices)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Draws the second spread of the benchmark book, laid out whole, at 100 % zoom into an image
// as the document window shows it, for books of 50, 200, 1,000 and 2,000 pages. Drawing one
// spread should cost the same whatever the length of the document around it.
#include "bench_engine.h"
#include "book/pw_book.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "integration/canvas/q7_spread_png.h"

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>
#include <stdexcept>

using namespace Q7_NS;

namespace {

constexpr std::size_t kSecondSpread = 1;
constexpr double kZoom = 1.0;

void startEngine()
{
    pw_bench::startBenchEngine();
}

/// The book of the last size asked for, laid out; one book at a time, so that the largest
/// does not share the machine's memory with the others.
Document& laidOutBook(int pages)
{
    static std::unique_ptr<Document> book;
    static int bookPages = 0;
    if (!book || bookPages != pages) {
        book.reset();
        startEngine();
        book = pw_book::makeBenchmarkBook(pages);
        Flow& flow = pw_book::bookFlow(*book);
        flow.resetLayout();
        flow.relayout();
        if (flow.overflow())
            throw std::runtime_error("the book's text overflows its frames");
        bookPages = pages;
    }
    return *book;
}

void BM_DrawSecondSpread(benchmark::State& state)
{
    Document& book = laidOutBook(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CairoSurfacePtr image = renderSpread(book, kSecondSpread, kZoom);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(image.get()));
    }
    state.counters["pages"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DrawSecondSpread)->Arg(50)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

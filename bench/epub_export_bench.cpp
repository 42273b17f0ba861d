// Times exporting the benchmark book's flow (200 pages, 100,000 words) as an EPUB book, and
// reports the size of the book written.
#include "bench_engine.h"

#include "book/pw_book.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/export/q7_epub_export.h"
#include "core_engine/styles/q7_font_manager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

using namespace Q7_NS;

namespace {

// The book is built once before the loop, so only the export is timed; each round writes to the
// same path.
void BM_ExportBookAsEPUB(benchmark::State& state)
{
    // Must come before the book is made, whose styles take their stock colours from the platform
    // colour manager.
    pw_bench::startBenchEngine();
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(200);
    const Flow& flow = pw_book::bookFlow(*book);
    // The process id keeps benchmark runs going on at once from sharing a file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pw_epub_export_bench_" + std::to_string(::getpid()) + ".epub"))
            .string();
    for (auto _ : state) {
        std::string error;
        if (exportStreamToFile(*book, flow, path, &error) != 0) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::error_code ignored;
    const auto size = std::filesystem::file_size(path, ignored);
    // On failure file_size returns the largest uintmax_t, so the error is checked first; 2,500,000
    // bytes give 2.5.
    state.counters["book_MB"] = ignored ? 0.0 : static_cast<double>(size) / 1e6;
    std::filesystem::remove(path, ignored);
}
BENCHMARK(BM_ExportBookAsEPUB)->Unit(benchmark::kMillisecond);

} // namespace

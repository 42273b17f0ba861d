// Times the document-wide operations a user waits on in a long document: a 200-page
// facing-pages document with 1,000 graphics is created, a page is inserted at the front
// (renumbering every page after it), and the document is written through the archiver.
#include "bench_engine.h"

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_xml_archiver.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_colour.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

using namespace Q7_NS;

namespace {

constexpr int kPages = 200;
constexpr int kGraphicsPerPage = 5; // 1,000 graphics

std::unique_ptr<Document> makeDocument()
{
    // Styles and the grid take their stock colours from the platform colour manager.
    pw_bench::startBenchEngine();
    auto document = std::make_unique<Document>(210.0, 297.0, kPages, 1, true);
    PageManager& body = document->getBodyPages();
    for (int p = 0; p < kPages; ++p) {
        Page& page = body.getPage(p);
        for (int g = 0; g < kGraphicsPerPage; ++g) {
            auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(40.0, 30.0)), false);
            std::unique_ptr<DEGraphic> element = makeDefaultShapeDE(std::move(shape));
            element->setLocation(PWLocation(PWPosition(page.position.x + 20.0 + 30.0 * g, 40.0 * g), PWOrientation(0)));
            page.spread->getWorkspace().getLayer(0).appendGraphic(std::move(element));
        }
    }
    return document;
}

void BM_CreateDocument(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<Document> document = makeDocument();
        benchmark::DoNotOptimize(document.get());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateDocument)->Unit(benchmark::kMillisecond);

void BM_InsertPageAtFront(benchmark::State& state)
{
    std::unique_ptr<Document> document = makeDocument();
    PageManager& body = document->getBodyPages();
    for (auto _ : state) {
        body.insertSpreadWithPages(0, 1);
        state.PauseTiming();
        body.detachSpread(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertPageAtFront)->Unit(benchmark::kMillisecond);

void BM_WriteDocument(benchmark::State& state)
{
    std::unique_ptr<Document> document = makeDocument();
    for (auto _ : state) {
        std::ostringstream out;
        XMLArchiver archiver(out);
        document->persist(archiver);
        benchmark::DoNotOptimize(out.tellp());
    }
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

} // namespace

// Registering the character styles of a document that opens with many distinct runs: the
// cost per registration must stay flat as the pool grows (no walk over all indices).
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"
#include "support/fake_colours.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Q7_NS;

void setUpRegistries()
{
    test::FakeColourManager::install();
    ContentStyleManagerImpl::instance().reset();
}

/// Registers n distinct character styles (as a document with n differently styled runs
/// does while it opens), then registers them all again.
void BM_RegisterDistinctItemStyles(benchmark::State& state)
{
    setUpRegistries();
    FontManagerImpl& fonts = FontManagerImpl::instance();
    const CSItemStyle base(fonts.getDefaultFont(), fonts.getDefaultFontSize());
    const int64_t count = state.range(0);
    std::vector<CSItemStyle> styles;
    styles.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        CSItemStyle style = base;
        style.tracking = double(i) * 0.001;
        style.colour = ColourManagerBody::instance().makeRGBColour(double(i % 7) / 7, 0, 0);
        styles.push_back(style);
    }
    for (auto _ : state) {
        state.PauseTiming();
        ContentStyleManagerImpl::instance().reset();
        state.ResumeTiming();
        for (const CSItemStyle& style : styles)
            benchmark::DoNotOptimize(ContentStyleManagerImpl::instance().registerCSItemStyle(style));
        for (const CSItemStyle& style : styles)
            benchmark::DoNotOptimize(ContentStyleManagerImpl::instance().registerCSItemStyle(style));
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_RegisterDistinctItemStyles)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

} // namespace

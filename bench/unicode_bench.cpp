// Cost of the character data: building it (paid at every program start) and the look-ups
// that text layout makes per code point.
#include "core_engine/unicode/q7_character_data.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Q7_NS;

namespace {

void BM_CharacterDataConstruction(benchmark::State& state)
{
    for (auto _ : state) {
        auto data = std::make_unique<CharacterData>();
        benchmark::DoNotOptimize(data.get());
        // Freeing the maps happens at exit, not at start-up: keep it out of the figure.
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = 19332 + 102763 + 26045;
}
BENCHMARK(BM_CharacterDataConstruction)->Unit(benchmark::kMillisecond);

void BM_CharacterDataDestruction(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<CharacterData>();
        state.ResumeTiming();
        data.reset();
    }
}
BENCHMARK(BM_CharacterDataDestruction)->Unit(benchmark::kMillisecond);

// A mix of Latin, CJK, Hangul, private-use markers and unlisted code points, looked up the
// way readers do it: through the instance, presence test first.
void BM_BreakClassLookUp(benchmark::State& state)
{
    const CodePoint sample[] = {0x0041, 0x0020, 0x4E00, 0xAC01, 0xE666, 0x0029, 0x3042, 0x10FFFD, 0x0665, 0x2029};
    characterDataInstance();
    for (auto _ : state) {
        for (CodePoint cp : sample) {
            benchmark::DoNotOptimize(characterDataInstance().lineBreakClass(cp));
            benchmark::DoNotOptimize(characterDataInstance().wordBreakClass(cp));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(sample)));
}
BENCHMARK(BM_BreakClassLookUp);

} // namespace

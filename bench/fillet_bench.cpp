// Times corner decoration of regular polygons with many corners: a scribble outline easily
// has thousands of vertices, so the cost per corner must not grow with the outline.
#include "core_engine/shapes/q7_filleter_set.h"

#include "core_engine/geometry/q7_path.h"
#include "core_engine/shapes/q7_polygon_builders.h"

#include <benchmark/benchmark.h>

using namespace Q7_NS;

namespace {

/// Radius 100 mm keeps the edges of 8,000 sides (about 0.08 mm) above the shortest
/// edge that can be decorated.
PWPathDef regularPolygon(int corners)
{
    return PWPathDef(buildRegularPolygonContour(100.0, static_cast<unsigned>(corners)));
}

void decorate(benchmark::State& state, const PWContourFilletSpecification& specification)
{
    const PWPathDef outline = regularPolygon(static_cast<int>(state.range(0)));
    PWPathDef result;
    for (auto _ : state) {
        const bool decorated = PWFilleterSet::instance().applyFillets(outline, specification, result);
        benchmark::DoNotOptimize(decorated);
        benchmark::DoNotOptimize(result.length());
    }
    state.SetComplexityN(state.range(0));
}

void BM_ChamferSmoothed(benchmark::State& state)
{
    decorate(state, PWContourFilletSpecification(PWFilletSpecification(PWCornerChamfer, PWCornerPercent, 20.0, 50),
                                                 /*matchMinSize=*/false, PWAngleAll));
}
BENCHMARK(BM_ChamferSmoothed)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_Radius(benchmark::State& state)
{
    decorate(state, PWContourFilletSpecification(PWFilletSpecification(PWCornerRadius, PWCornerPercent, 20.0, 0),
                                                 /*matchMinSize=*/false, PWAngleAll));
}
BENCHMARK(BM_Radius)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

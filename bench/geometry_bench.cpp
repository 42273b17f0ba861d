// Times the Clipper-backed path operations on a 1,000-vertex outline.
#include "core_engine/geometry/q7_path_operations.h"

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Q7_NS;

namespace {

/// A closed wavy ring of `vertices` points around (100, 100), radius 50 +- 5 mm.
PWPathDef wavyOutline(int vertices, double shift)
{
    std::vector<PWPosition> points;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2 * std::numbers::pi * i / vertices;
        const double r = 50 + 5 * std::sin(17 * a);
        points.emplace_back(100 + shift + r * std::cos(a), 100 + r * std::sin(a));
    }
    return PWPathDef(closedPolyLineContour(points));
}

void BM_OffsetOutward1000(benchmark::State& state)
{
    const PWPathDef outline = wavyOutline(1000, 0);
    PWPathDef result;
    for (auto _ : state) {
        offsetPathOutward(result, outline, 2.0);
        benchmark::DoNotOptimize(result.length());
    }
}
BENCHMARK(BM_OffsetOutward1000)->Unit(benchmark::kMicrosecond);

void BM_OffsetInward1000(benchmark::State& state)
{
    const PWPathDef outline = wavyOutline(1000, 0);
    PWPathDef result;
    for (auto _ : state) {
        offsetPathInward(result, outline, 2.0);
        benchmark::DoNotOptimize(result.length());
    }
}
BENCHMARK(BM_OffsetInward1000)->Unit(benchmark::kMicrosecond);

void BM_Difference1000(benchmark::State& state)
{
    const PWPathDef subject = wavyOutline(1000, 0);
    const PWPathDef clip = wavyOutline(1000, 30);
    PWPathDef result;
    for (auto _ : state) {
        pathDifference(result, subject, clip);
        benchmark::DoNotOptimize(result.length());
    }
}
BENCHMARK(BM_Difference1000)->Unit(benchmark::kMicrosecond);

} // namespace

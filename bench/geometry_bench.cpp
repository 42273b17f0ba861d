// Times the Clipper-backed path operations on a 1,000-vertex outline, and weighs a curve.
#include "core_engine/geometry/q7_path_operations.h"

#include "allocation_counter.h"

#include "core_engine/geometry/q7_bezier.h"

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <list>
#include <memory>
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

/// The bytes one cubic curve of 100 steps holds once updated (`bytes_per_curve`; the goal
/// is at most 2 KB), and the time to make and update one.
void BM_BezierCurve100Steps(benchmark::State& state)
{
    std::ptrdiff_t bytes = 0;
    for (auto _ : state) {
        const std::ptrdiff_t before = bench::g_liveBytes;
        auto curve = std::make_unique<PWBezierDef>(4, 100);
        curve->pointAt(1) = PWPosition(0, 10);
        curve->pointAt(2) = PWPosition(10, 10);
        curve->pointAt(3) = PWPosition(10, 0);
        curve->update();
        bytes = bench::g_liveBytes - before;
        benchmark::DoNotOptimize(curve->length());
    }
    state.counters["bytes_per_curve"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BezierCurve100Steps)->Unit(benchmark::kMicrosecond);

/// What reading the flattening costs, now that a curve samples it again when asked.
void BM_BezierReadFlattening100Steps(benchmark::State& state)
{
    PWBezierDef curve(4, 100);
    curve.pointAt(1) = PWPosition(0, 10);
    curve.pointAt(2) = PWPosition(10, 10);
    curve.pointAt(3) = PWPosition(10, 0);
    curve.update();
    for (auto _ : state) {
        std::list<PWPosition> points;
        curve.appendPoints(points);
        benchmark::DoNotOptimize(points.back());
        benchmark::DoNotOptimize(curve.locationAtDistance(0.5 * curve.length()));
    }
}
BENCHMARK(BM_BezierReadFlattening100Steps)->Unit(benchmark::kMicrosecond);

} // namespace

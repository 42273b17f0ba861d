// Times corner decoration of outlines with many corners: a scribble outline easily has
// thousands of vertices, so the cost per corner must not grow with the outline. Every kind
// of outline runs at 4,000 and 40,000 corners; `per_corner` is the time of one corner,
// which should stay the same at both sizes.
//
// The heap is kept once grown, and each size runs five times and reports the median, as in
// a program that has been running a while: the first 40,000-corner run, a single iteration,
// pays the first touch of all the memory it takes, which the smaller case spreads over its
// many iterations. Read the `_median` rows.
#include "core_engine/shapes/q7_filleter_set.h"

#include "allocation_counter.h"

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/shapes/q7_polygon_builders.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

using namespace Q7_NS;

namespace {

[[maybe_unused]] const bool g_heapKept = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 1 << 28);
    mallopt(M_MMAP_THRESHOLD, 1 << 25);
    return true;
}();

/// Radius 100 mm keeps the edges of 8,000 sides (about 0.08 mm) above the shortest
/// edge that can be decorated.
PWPathDef regularPolygon(int corners)
{
    return PWPathDef(buildRegularPolygonContour(100.0, static_cast<unsigned>(corners)));
}

PWPathDef outlineThrough(const std::vector<PWPosition>& points, bool closed)
{
    PWPolyLineDef line;
    for (const PWPosition& point : points)
        line.appendPoint(point);
    line.update();
    PWContourDef contour;
    contour.appendCurve(line, /*join=*/false);
    contour.setClosed(closed);
    contour.update();
    return PWPathDef(contour);
}

/// Acute corners on the outer ring and reflex ones on the inner ring; an open star stops
/// one corner short of closing.
PWPathDef star(int corners, bool closed = true)
{
    std::vector<PWPosition> points;
    const int step = closed ? corners : corners + 3;
    for (int i = 0; i < corners + (closed ? 0 : 2); ++i) {
        const double a = 2 * std::numbers::pi * i / step;
        const double r = i % 2 ? 90.0 : 100.0;
        points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return outlineThrough(points, closed);
}

/// A ring of random radii (a fixed sequence) where every seventh corner is a notch that
/// cannot be decorated: an edge too short (0.005 mm), or a point on a straight edge.
PWPathDef notched(int corners, bool closed)
{
    std::uint64_t seed = 0x9e3779b97f4a7c15u;
    const auto random = [&seed] {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(seed >> 11) / static_cast<double>(1ull << 53);
    };
    std::vector<PWPosition> points;
    const int count = corners + (closed ? 0 : 2);
    for (int i = 0; points.size() < static_cast<size_t>(count); ++i) {
        const double a = 2 * std::numbers::pi * static_cast<double>(points.size()) / (count + 1);
        const PWPosition p((80 + 20 * random()) * std::cos(a), (80 + 20 * random()) * std::sin(a));
        if (i % 7 == 3 && !points.empty()) {
            const PWPosition& q = points.back();
            points.push_back(i % 14 == 3 ? q + (p - q) * 0.5 : q + (p - q) * (0.005 / distance(p, q)));
        }
        points.push_back(p);
    }
    points.resize(static_cast<size_t>(count));
    return outlineThrough(points, closed);
}

/// Open, with a right-angled turn at every corner.
PWPathDef openZigzag(int corners)
{
    std::vector<PWPosition> points;
    for (int i = 0; i <= corners + 1; ++i)
        points.emplace_back(i * 1.0, (i % 2) * 1.0);
    return outlineThrough(points, /*closed=*/false);
}

PWContourFilletSpecification corners(int type, int smoothing, unsigned angleRanges)
{
    return PWContourFilletSpecification(PWFilletSpecification(type, PWCornerPercent, 20.0, smoothing),
                                        /*matchMinSize=*/false, angleRanges);
}

void decorate(benchmark::State& state, const PWPathDef& outline, const PWContourFilletSpecification& settings)
{
    PWPathDef result;
    for (auto _ : state) {
        result.clear();
        const bool decorated = PWFilleterSet::instance().applyFillets(outline, settings, result);
        benchmark::DoNotOptimize(decorated);
        benchmark::DoNotOptimize(result.length());
    }
    state.SetComplexityN(state.range(0));
    state.counters["per_corner"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                      benchmark::Counter::kIsIterationInvariantRate
                                                          | benchmark::Counter::kInvert);
    size_t curves = 0;
    for (const PWContour_IFWrapper& contour : result.contours())
        curves += contour.curves().size();
    state.counters["curves"] = static_cast<double>(curves);
    // What the result holds, per curve; most of it is the flattening of the arcs.
    const std::ptrdiff_t before = bench::g_liveBytes;
    result.clear();
    state.counters["bytes_per_curve"] = curves ? static_cast<double>(before - bench::g_liveBytes) / curves : 0.0;
}

void BM_ChamferSmoothed(benchmark::State& state)
{
    decorate(state, regularPolygon(static_cast<int>(state.range(0))), corners(PWCornerChamfer, 50, PWAngleAll));
}
BENCHMARK(BM_ChamferSmoothed)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_Radius(benchmark::State& state)
{
    decorate(state, regularPolygon(static_cast<int>(state.range(0))), corners(PWCornerRadius, 0, PWAngleAll));
}
BENCHMARK(BM_Radius)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

// Every kind of outline, at 4,000 and 40,000 corners. (A regular polygon of 40,000 sides
// turns too little at each corner to be decorated.)

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(4000)->Arg(40000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

void BM_ClosedAll(benchmark::State& state)
{
    decorate(state, star(static_cast<int>(state.range(0))), corners(PWCornerRadius, 0, PWAngleAll));
}
BENCHMARK(BM_ClosedAll)->Apply(sizes);

void BM_ClosedAngleSkipped(benchmark::State& state)
{
    decorate(state, star(static_cast<int>(state.range(0))), corners(PWCornerRadius, 0, PWAngleAcute));
}
BENCHMARK(BM_ClosedAngleSkipped)->Apply(sizes);

void BM_ClosedNotched(benchmark::State& state)
{
    decorate(state, notched(static_cast<int>(state.range(0)), true), corners(PWCornerRadius, 0, PWAngleAll));
}
BENCHMARK(BM_ClosedNotched)->Apply(sizes);

void BM_OpenAll(benchmark::State& state)
{
    decorate(state, openZigzag(static_cast<int>(state.range(0))), corners(PWCornerRadius, 0, PWAngleAll));
}
BENCHMARK(BM_OpenAll)->Apply(sizes);

void BM_OpenAngleSkipped(benchmark::State& state)
{
    decorate(state, star(static_cast<int>(state.range(0)), false), corners(PWCornerRadius, 0, PWAngleAcute));
}
BENCHMARK(BM_OpenAngleSkipped)->Apply(sizes);

void BM_OpenNotched(benchmark::State& state)
{
    decorate(state, notched(static_cast<int>(state.range(0)), false), corners(PWCornerRadius, 0, PWAngleAll));
}
BENCHMARK(BM_OpenNotched)->Apply(sizes);

// The knot keeps its edges meeting at the vertex, and adds three arcs at every corner.
void BM_KnotNotched(benchmark::State& state)
{
    decorate(state, notched(static_cast<int>(state.range(0)), true), corners(PWCornerKnot, 0, PWAngleAll));
}
BENCHMARK(BM_KnotNotched)->Apply(sizes);

void BM_ChamferSmoothedNotched(benchmark::State& state)
{
    decorate(state, notched(static_cast<int>(state.range(0)), true), corners(PWCornerChamfer, 50, PWAngleAll));
}
BENCHMARK(BM_ChamferSmoothedNotched)->Apply(sizes);

} // namespace

// Times corner decoration of outlines with many corners: a scribble outline easily has
// thousands of vertices, so the cost per corner must not grow with the outline.
#include "core_engine/shapes/q7_filleter_set.h"

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/shapes/q7_polygon_builders.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Q7_NS;

namespace {

/// Radius 100 mm keeps the edges of 8,000 sides (about 0.08 mm) above the shortest
/// edge that can be decorated.
PWPathDef regularPolygon(int corners)
{
    return PWPathDef(buildRegularPolygonContour(100.0, static_cast<unsigned>(corners)));
}

/// Closed, with acute corners on the outer ring and reflex ones on the inner ring.
PWPathDef star(int corners)
{
    std::vector<PWPosition> points;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * std::numbers::pi * i / corners;
        const double r = i % 2 ? 90.0 : 100.0;
        points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return PWPathDef(closedPolyLineContour(points));
}

/// Open, with a right-angled turn at every corner.
PWPathDef openZigzag(int corners)
{
    PWPolyLineDef line;
    for (int i = 0; i <= corners + 1; ++i)
        line.appendPoint(PWPosition(i * 1.0, (i % 2) * 1.0));
    line.update();
    PWContourDef contour;
    contour.appendCurve(line, /*join=*/false);
    contour.update();
    return PWPathDef(contour);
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
        const bool decorated = PWFilleterSet::instance().applyFillets(outline, settings, result);
        benchmark::DoNotOptimize(decorated);
        benchmark::DoNotOptimize(result.length());
    }
    state.SetComplexityN(state.range(0));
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

// The two cases below keep the rounding of every earlier arc's end alive to the last curve,
// which the decoration must reproduce exactly; they show what that costs.

void BM_RadiusEveryOtherCorner(benchmark::State& state)
{
    decorate(state, star(static_cast<int>(state.range(0))), corners(PWCornerRadius, 0, PWAngleAcute));
}
BENCHMARK(BM_RadiusEveryOtherCorner)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RadiusOpen(benchmark::State& state)
{
    decorate(state, openZigzag(static_cast<int>(state.range(0))), corners(PWCornerRadius, 0, PWAngleAll));
}
BENCHMARK(BM_RadiusOpen)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

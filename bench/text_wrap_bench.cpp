// Wrapping text around runarounds: a 200-page story whose every page has a runaround graphic
// in the middle of its column; each iteration wraps every column and fills it with lines.

#include "core_engine/document/q7_le_graphic_if.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/text/q7_column_flow_container.h"
#include "core_engine/text/q7_line_alignment.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <vector>

namespace {

using namespace Q7_NS;

/// A graphic whose bounding-box runaround covers a rectangle in spread coordinates.
class RunaroundGraphic : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl>, public LEGraphic_IF {
public:
    // The box is given by its size alone, and the location moves it to x, y. The update comes last
    // so that it works with all the settings made before it.
    RunaroundGraphic(double x, double y, double w, double h) : m_source(PWBounds(w, h))
    {
        m_runaround.setSource(&m_source);
        m_runaround.setType(Runaround::kBoundingBox);
        m_runaround.setOutset(2.0);
        m_runaround.setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
        m_runaround.setEnabled(true);
        m_runaround.update();
    }
    std::unique_ptr<LE_IF> clone() const override { return nullptr; }
    bool supports(int id) const override { return id == kLEGraphicInterface; }
    const ObjectInterface_IF* getInterface(int id) const override
    {
        // The class has two bases, so the cast selects the LEGraphic_IF part, and a caller that
        // casts the result back to that interface gets the right address.
        return supports(id) ? static_cast<const LEGraphic_IF*>(this) : nullptr;
    }
    ObjectInterface_IF* getInterface(int id) override { return supports(id) ? static_cast<LEGraphic_IF*>(this) : nullptr; }
    bool hasRunaround() const override { return true; }
    bool isInFlow() const override { return false; }
    Flow* getFrameFlow() override { return nullptr; }
    const Runaround* getRunaround() const override { return &m_runaround; }
    void applyWrapChange() override {}
    bool updateWrapRegions() override { return false; }
    bool wrapChanged() const override { return false; }
    void collectAffectedFlows(std::set<Flow*>&) override {}

private:
    // The runaround keeps a pointer to this path, so the path is declared first and destroyed
    // last. A copied or moved graphic would still point to the old path; the benchmark therefore
    // holds its graphics through unique_ptr.
    PWPathDef m_source;
    Runaround m_runaround;
};

constexpr int kPages = 200;

void BM_FillWrappedColumns(benchmark::State& state)
{
    // Every page's column is 120 x 200 mm; its graphic sits in the middle of it.
    std::vector<std::unique_ptr<LEColumnFlowContainer>> columns;
    std::vector<std::unique_ptr<RunaroundGraphic>> graphics;
    for (int page = 0; page < kPages; ++page) {
        const PWBounds area(PWPosition(0, 0), PWPosition(120, 200));
        columns.push_back(std::make_unique<LEColumnFlowContainer>(nullptr, nullptr, PWPathDef(area), area, nullptr));
        // Covers 40 to 80 mm across and 80 to 130 mm down. With the outset of 2 mm that becomes 38
        // to 82 and 78 to 132, which leaves 38 mm for text on either side.
        graphics.push_back(std::make_unique<RunaroundGraphic>(40, 80, 40, 50));
    }
    const LineMetrics metrics;
    std::size_t lines = 0;
    for (auto _ : state) {
        for (int page = 0; page < kPages; ++page) {
            LEColumnFlowContainer& column = *columns[page];
            // Lines and wrap region are cleared before the runaround is applied again, so every
            // iteration does the same work on an empty column instead of adding to the last one.
            column.clearBaselines();
            column.resetWrapRegion();
            column.applyRunarounds({graphics[page].get()});
            column.beginLayoutPass();
            // The loop has no end condition of its own and stops when the column returns no
            // baseline. The depths run 3.5, 8.3, 13.1 and so on; the 41st is 195.5, and the next,
            // 200.3, lies below the 200 mm column.
            for (double depth = 3.5;; depth += 4.8) {
                auto baseline = column.createBaselineAt(depth, 3.5, 1.0, metrics);
                if (!baseline)
                    break;
                // The column takes over the baseline, which must not be used here afterwards.
                column.appendBaseline(std::move(baseline), metrics);
                ++lines;
            }
        }
    }
    // The total covers all iterations, so it is divided to give the lines of one pass over the 200
    // columns.
    state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
    // Here the undivided total is right: the rate divides it by the whole running time, and the
    // inversion turns lines per second into seconds per line.
    state.counters["time_per_line"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillWrappedColumns)->Unit(benchmark::kMillisecond);

} // namespace

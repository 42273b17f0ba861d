// What a window's selection costs as a user works: selecting every graphic of a spread of
// 1,000 graphics, a palette refresh reading every graphic style value of those graphics, and
// the text style summary recomputed at a caret (every caret move) in the 200-page book.
#include "bench_engine.h"
#include "book/pw_book.h"

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/selection/q7_graphic_style_accessor.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_style_accessor.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/text/q7_flow_cursor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Q7_NS;

namespace {

// Sets how many rectangles Spread places and also how many layout nodes its constructor insists on
// finding, so the placing and the check can't drift apart.
constexpr int kGraphics = 1000;
constexpr int kBookPages = 200;

void startEngine()
{
    pw_bench::startBenchEngine();
}

// Each notice costs a single increment, so the timings leave out what a real window would do in
// response. SelectionManager is built on a reference to the sink, which is why each benchmark
// declares the sink first: locals are destroyed in reverse order, and the sink outlives the
// manager.
class CountingSink : public SelectionNotification_IF {
public:
    void textSelectionChanged() override { ++text; }
    void graphicSelectionChanged() override { ++graphics; }
    int text = 0;
    int graphics = 0;
};

/// A spread of 1,000 default rectangles with one style: in a grid (as a user places them), or
/// all in one place, so that every value is shared and every getter reads every graphic.
struct Spread {
    explicit Spread(bool stacked)
    {
        WorkspaceLayer& layer = document.getBodyPages().getSpread(0).getWorkspace().getLayer(0);
        for (int i = 0; i < kGraphics; ++i) {
            // Each rectangle's path runs from (0, 0) to (5, 4). The grid below steps by 6 and 5,
            // which leaves a gap of 1 between neighbours.
            auto element = makeDefaultShapeDE(std::make_unique<GenericShape>(
                PWPathDef(PWBounds(PWPosition(0, 0), PWPosition(5, 4))), false));
            // Rows of 30: graphic 31 goes to (6, 5) and the last, 999, to (54, 165), so the whole
            // grid stays within the 210 by 297 given to the document. Stacked graphics skip this
            // step and all keep the location they were made with.
            if (!stacked)
                element->setLocation(PWLocation(PWPosition(6.0 * (i % 30), 5.0 * (i / 30)), PWOrientation(0)));
            layer.appendGraphic(std::move(element));
        }
        LE_IF& root = layer.getLayoutRoot();
        // Collects only the children that support the graphic interface. The order of this walk is
        // the order in which the benchmarks add the nodes to a selection.
        for (auto child = root.getChildIterator(); !child->isAtEnd(); child->next())
            if (child->current()->supports(kLEGraphicInterface))
                nodes.push_back(child->current());
        // With a node missing, the benchmarks would still run but would time a smaller selection
        // than their names promise.
        if (nodes.size() != static_cast<std::size_t>(kGraphics))
            throw std::runtime_error("the layer does not hold its graphics' nodes");
    }

    /// Before the document, which takes colours and fonts from the engine.
    bool started = (startEngine(), true);
    // Members are initialised in the order they are declared, so this must stay below `started`;
    // the constructor's body, which fills the layer, runs after both.
    Document document{210.0, 297.0, 1, 1, false};
    // Plain pointers to nodes reached through the document's layer, not owned here. A selection
    // made from them must not be used after the Spread is gone, so the benchmarks declare the
    // Spread before the SelectionManager.
    std::vector<LE_IF*> nodes;
};

/// Select all as the select-all command does it: the graphics back to front without a
/// notice, then one notice.
void BM_SelectAllOf1000Graphics(benchmark::State& state)
{
    Spread spread(false);
    CountingSink sink;
    SelectionManager selection(sink);
    for (auto _ : state) {
        // Empties the selection left by the previous round, so each round adds all the graphics
        // afresh. This clearing is part of the measured time.
        selection.clearGraphicSelection(false);
        for (LE_IF* node : spread.nodes)
            selection.addGraphic(node, false);
        // The additions above were told not to notify, so the single notice is sent to the sink by
        // hand.
        sink.graphicSelectionChanged();
        benchmark::DoNotOptimize(selection.numSelectedGraphics());
    }
    // Compares the pointers one by one in order, so the same graphics in another sequence fail
    // too. It runs after the loop, on the last round's selection, and adds nothing to the timing.
    if (selection.selectedGraphics() != spread.nodes)
        throw std::runtime_error("select all lost the stacking order");
}
BENCHMARK(BM_SelectAllOf1000Graphics)->Unit(benchmark::kMicrosecond);

/// Every getter of the accessor once, as the inspector palettes read them after a change.
int refreshPalettes(const SelectionManager& selection)
{
    namespace GSA = GraphicStyleAccessor;
    // Sums what the getters return. The values they write to b, i, n, d and c are overwritten by
    // later calls and never read, so the order in which a sum's calls run doesn't matter.
    int shared = 0;
    bool b = false;
    int i = 0;
    int64_t n = 0;
    double d = 0.0;
    ColourVal c;
    shared += GSA::getIsRunaroundEnabled(selection, b) + GSA::getRunaroundType(selection, i) +
              GSA::getRunaroundOutsetDistance(selection, d) + GSA::getHasImage(selection, b) +
              GSA::getImageType(selection, i) + GSA::getImageDataWidth(selection, n) +
              GSA::getImageDataHeight(selection, n) + GSA::getImageSourceWidthDPI(selection, n) +
              GSA::getImageSourceHeightDPI(selection, n) + GSA::getImageUserWidthDPI(selection, n);
    shared += GSA::getXPosition(selection, d) + GSA::getYPosition(selection, d) + GSA::getWidth(selection, d) +
              GSA::getHeight(selection, d) + GSA::getAngle(selection, d) + GSA::getImageXPosition(selection, d) +
              GSA::getImageYPosition(selection, d) + GSA::getImageScaledWidth(selection, d) +
              GSA::getImageScaledHeight(selection, d) + GSA::getImageAngle(selection, d) +
              GSA::getImageWidthScaleFactor(selection, d) + GSA::getImageHeightScaleFactor(selection, d);
    shared += GSA::getHasFillets(selection, b) + GSA::getFilletSize(selection, d) + GSA::getFilletType(selection, i) +
              GSA::getSizeUnits(selection, i) + GSA::getSmoothing(selection, i) + GSA::getMatchSmallest(selection, b) +
              GSA::getFilletAngleRange(selection, i);
    shared += GSA::getHasStroke(selection, b) + GSA::getStrokeType(selection, i) + GSA::getJoinStyle(selection, i) +
              GSA::getStrokeWidth(selection, d) + GSA::getStrokeColour(selection, c) +
              GSA::getStrokeAlpha(selection, d) + GSA::getFirstCombinedEndStyle(selection, i) +
              GSA::getLastCombinedEndStyle(selection, i);
    shared += GSA::getHasFill(selection, b) + GSA::getFillType(selection, i) + GSA::getFlatFillColour(selection, c) +
              GSA::getFlatFillAlpha(selection, d) + GSA::getPrimaryFillColour(selection, c) +
              GSA::getPrimaryFillAlpha(selection, d) + GSA::getSecondaryFillColour(selection, c) +
              GSA::getSecondaryFillAlpha(selection, d) + GSA::getGradType(selection, i) +
              GSA::getGradAngle(selection, d);
    shared += GSA::getImageFillAlpha(selection, d) + GSA::getImageFillType(selection, i) +
              GSA::getImageAlignType(selection, i) + GSA::getImageHorizFlip(selection, b) +
              GSA::getImageVertFlip(selection, b) + GSA::getImageScaleAspectLocked(selection, b);
    shared += GSA::getHasShadow(selection, b) + GSA::getShadowColour(selection, c) +
              GSA::getShadowOffset(selection, d) + GSA::getShadowAngle(selection, d) +
              GSA::getShadowAlpha(selection, d) + GSA::getShadowBlur(selection, d) + GSA::getOverallAlpha(selection, d);
    return shared;
}

void accessorRefresh(benchmark::State& state, bool stacked)
{
    Spread spread(stacked);
    CountingSink sink;
    SelectionManager selection(sink);
    // The selection is built once, before the loop, so only the reading is timed.
    for (LE_IF* node : spread.nodes)
        selection.addGraphic(node, false);
    int shared = 0;
    for (auto _ : state) {
        shared = refreshPalettes(selection);
        benchmark::DoNotOptimize(shared);
    }
    // Reports the sum from the last round, which lets the grid and the stacked run be compared.
    state.counters["getters_shared"] = shared;
}

// In the grid the x positions differ from the second graphic on (0, then 6), but the y positions
// only from the 31st (0, then 5).
void BM_AccessorRefreshGrid(benchmark::State& state) { accessorRefresh(state, false); }
BENCHMARK(BM_AccessorRefreshGrid)->Unit(benchmark::kMicrosecond);

void BM_AccessorRefreshAllShared(benchmark::State& state) { accessorRefresh(state, true); }
BENCHMARK(BM_AccessorRefreshAllShared)->Unit(benchmark::kMicrosecond);

/// The summary at a caret in the middle of the book's story (page 100 of 200).
void BM_TextSummaryAtCaretInBook(benchmark::State& state)
{
    startEngine();
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(kBookPages, 0);
    Flow& flow = pw_book::bookFlow(*book);
    CountingSink sink;
    SelectionManager selection(sink);
    TextStyleAccessor summary(selection);
    FlowCursor caret(&flow);
    // Halves the number of items in the flow, not its pages: 1,001 items would give index 500. The
    // iterator has to be set before the caret is handed to the selection on the next line.
    caret.setIterator(flow.iteratorAt(flow.size() / 2));
    selection.setTextSelection(caret, false);
    for (auto _ : state) {
        // The caret stays where it is, so each round repeats the summary for the same place in the
        // story.
        summary.update();
        benchmark::DoNotOptimize(summary.isValid());
    }
    // Looks at the result of the last update, so a run that measured an empty summary ends in an
    // error instead of a fast time.
    if (!summary.isValid())
        throw std::runtime_error("no summary at the caret");
}
BENCHMARK(BM_TextSummaryAtCaretInBook)->Unit(benchmark::kMicrosecond);

} // namespace

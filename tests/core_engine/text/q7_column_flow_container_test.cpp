/*
 * Checks how a text column places lines, cuts them around graphics, maps points to them, selects,
 * edits and portrays them. The fixture makes a flow for each test and builds columns over it; a
 * line is first created at a depth, then optionally filled, and finally appended, which hands it
 * to the column. Depth runs down from the column's top while y runs up, so in the 50 mm high
 * column y is 50 minus the depth. Tests that return to a smaller depth on a used column begin a
 * new layout pass first. Several tests build their own container to vary the region or the type.
 */
#include "text_layout_fixture.h"
#include "text_nodes_fixture.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/text/q7_column_flow_container.h"
#include "core_engine/text/q7_le_straight_baseline.h"
#include "core_engine/text/q7_line_alignment.h"
#include "core_engine/text/q7_x_interval_set.h"
#include "support/fake_graphic_node.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace Q7_NS::test {
namespace {

using pw_test::rect;

// Containers receive the flow as a raw pointer, so the fixture has to keep it alive. They are
// locals of the test bodies and are therefore destroyed before the fixture's flow.
class ColumnTest : public TextLayoutTest {
protected:
    /// A 100 x 50 mm column of the flow at the origin.
    std::unique_ptr<LEColumnFlowContainer> column(const PWBounds& textRegion = rect(0, 0, 100, 50))
    {
        // The text region and the column's bounds are separate arguments, and text goes where both
        // overlap. Passing a region that misses the bounds gives a column without room.
        return std::make_unique<LEColumnFlowContainer>(nullptr, m_flow.get(), PWPathDef(textRegion), rect(0, 0, 100, 50),
                                                       nullptr);
    }

    /// The x ranges of a baseline's segments.
    static std::vector<std::pair<double, double>> ranges(const LEBaseline_IF& baseline)
    {
        // Reduces each segment to its start and end x, so a whole line can be compared with a list
        // such as 0 to 40 and 60 to 100. The y values are dropped.
        std::vector<std::pair<double, double>> result;
        for (const auto& segment : baseline.segments())
            result.emplace_back(segment->startPoint().x, segment->endPoint().x);
        return result;
    }

    /// Appends a line at the depth holding `items` items of 2 mm.
    static void addLine(LEColumnFlowContainer& container, double depth, int items, const std::string& prefix)
    {
        // Ascent is 2 and descent 1 for every line made here. A fatal assertion needs a function
        // returning void, and it leaves just this helper: the calling test runs on.
        auto baseline = container.createBaselineAt(depth, 2.0, 1.0, LineMetrics{});
        ASSERT_NE(baseline, nullptr);
        // The first segment alone takes items, even if the line is split. With 0 items the line is
        // still appended, but empty.
        if (items > 0)
            fillSegment(*baseline->segments().at(0), items, 2.0, 0.0, prefix);
        // The column takes ownership here, so the local pointer is null afterwards and the line
        // has to be filled beforehand.
        container.appendBaseline(std::move(baseline), LineMetrics{});
    }

    void SetUp() override
    {
        TextLayoutTest::SetUp();
        m_flow = std::make_unique<Flow>(1);
    }

    std::unique_ptr<Flow> m_flow;
};

TEST_F(ColumnTest, ALineFitsWhenItsDescentReachesTheBottomExactly)
{
    auto container = column();
    double depth = 47.5;
    // Depth 47.5 plus descent 2.5 is exactly 50, the column's height, which still counts as
    // fitting. The same line at 47.6 would end at 50.1 and is refused with null.
    auto fits = container->createBaselineAt(depth, 2.0, 2.5, LineMetrics{});
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(ranges(*fits), (std::vector<std::pair<double, double>>{{0.0, 100.0}}));
    EXPECT_EQ(fits->getPath().startPosition(), PWPosition(0, 2.5));
    container->beginLayoutPass();
    double deeper = 47.6;
    EXPECT_EQ(container->createBaselineAt(deeper, 2.0, 2.5, LineMetrics{}), nullptr);

    // A frame whose text region misses the column has no height at all.
    auto empty = column(rect(200, 0, 10, 10));
    // The region spans x 200 to 210 and the column 0 to 100. With nothing in common, even a line
    // of 1.5 mm near the top is refused.
    double first = 1.0;
    EXPECT_EQ(empty->createBaselineAt(first, 1.0, 0.5, LineMetrics{}), nullptr);
}

TEST_F(ColumnTest, ALineAdvanceOfZeroOrLessStillFillsTheColumn)
{
    // With advances of 0 and -3 the caller's own arithmetic does not move down. Progress then has
    // to come from the column, and the test requires each line to be strictly deeper than the one
    // before.
    for (double advance : {0.0, -3.0}) {
        auto container = column();
        container->beginLayoutPass();
        double depth = 2.0;
        double previous = -1.0;
        int lines = 0;
        while (auto baseline = container->createBaselineAt(depth, 2.0, 1.0, LineMetrics{})) {
            ASSERT_GT(baseline->depth(), previous);
            // The depth is read before the append, because the baseline pointer is moved away in
            // the next statement.
            previous = baseline->depth();
            container->appendBaseline(std::move(baseline), LineMetrics{});
            depth += advance;
            // Bounds the loop: if the column kept handing out lines without filling up, the test
            // would fail at the 1000th instead of hanging.
            ASSERT_LT(++lines, 1000) << "the column never filled";
        }
        EXPECT_GT(lines, 1);
        // The last line's depth plus its descent of 1 has to stay within the 50 mm; the tiny
        // allowance absorbs rounding from repeated additions.
        EXPECT_LE(previous + 1.0, 50.0 + 1e-9);
    }
}

TEST_F(ColumnTest, ARunaroundInTheMiddleSplitsTheLineInTwo)
{
    auto container = column();
    pw_test::FakeGraphicNode graphic("runaround");
    graphic.enableRunaround(40, 20, 20, 10, 0.0); // x 40..60, y 20..30
    std::set<LEGraphic_IF*> graphics{&graphic};
    const PWPosition inRunaround(50, 25);
    EXPECT_TRUE(isPositionInRegion(container->wrapRegion(), inRunaround));
    // The result tells whether a runaround meets the column. The cut goes into the wrap region,
    // while the text area keeps its full shape, as the two checks on the same point show.
    EXPECT_TRUE(container->applyRunarounds(graphics));
    EXPECT_TRUE(container->isWrapped());
    EXPECT_FALSE(isPositionInRegion(container->wrapRegion(), inRunaround));
    EXPECT_TRUE(isPositionInRegion(container->textArea(), inRunaround));

    struct Case {
        double depth;
        std::vector<std::pair<double, double>> expected;
    };
    // Depth 25: y = 25, box 24..27 in the runaround; depth 18.5: box 31.5..34.5 above it;
    // depth 20.5: box 29.5..32.5 touches only the runaround's top, which still cuts the line.
    for (const Case& c : {Case{25.0, {{0.0, 40.0}, {60.0, 100.0}}}, Case{17.0, {{0.0, 100.0}}},
                          Case{20.5, {{0.0, 40.0}, {60.0, 100.0}}}}) {
        // A line's box spans y minus descent to y plus ascent. Depth 17 gives y 33 and a box from
        // 32 to 35, clear of the runaround's top at 30; depth 20.5 gives 28.5 to 31.5, which
        // reaches across it. A new pass is begun because the depths do not ascend.
        container->beginLayoutPass();
        double depth = c.depth;
        auto baseline = container->createBaselineAt(depth, 2.0, 1.0, LineMetrics{});
        ASSERT_NE(baseline, nullptr);
        const auto got = ranges(*baseline);
        // Fatal on purpose: the loop below indexes both lists with the same counter.
        ASSERT_EQ(got.size(), c.expected.size()) << c.depth;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-6) << c.depth;
            EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-6) << c.depth;
        }
    }

    // A runaround over the line's left end leaves one segment from its right edge.
    graphic.moveRunaround(-10, 20);
    // The set holds pointers, so the moved graphic is seen at its new place, x -10 to 10. Applying
    // again replaces the former cut: had 40 to 60 stayed out as well, the line would have two
    // segments.
    EXPECT_TRUE(container->applyRunarounds(graphics));
    container->beginLayoutPass();
    double depth = 25.0;
    auto left = container->createBaselineAt(depth, 2.0, 1.0, LineMetrics{});
    ASSERT_EQ(left->segments().size(), 1u);
    EXPECT_NEAR(left->segments()[0]->startPoint().x, 10.0, 1e-6);

    // Puts the wrap region back to the whole text area, so the following line runs from 0 to 100
    // again although the graphic itself has not moved away.
    container->resetWrapRegion();
    EXPECT_FALSE(container->isWrapped());
    EXPECT_TRUE(isPositionInRegion(container->wrapRegion(), inRunaround));
    EXPECT_EQ(container->wrapRegion().bounds(), container->textArea().bounds());
    container->beginLayoutPass();
    auto free = container->createBaselineAt(depth, 2.0, 1.0, LineMetrics{});
    EXPECT_EQ(ranges(*free), (std::vector<std::pair<double, double>>{{0.0, 100.0}}));

    // One whose bounds only touch the column's still counts as wrapping, and takes nothing.
    graphic.moveRunaround(100, 20);
    // The runaround now starts at x 100, the column's right edge. The result is true because edges
    // that touch count as meeting, yet the line keeps its length of 100.
    EXPECT_TRUE(container->applyRunarounds(graphics));
    container->beginLayoutPass();
    auto touched = container->createBaselineAt(depth, 2.0, 1.0, LineMetrics{});
    ASSERT_EQ(touched->segments().size(), 1u);
    EXPECT_NEAR(touched->segments()[0]->length(), 100.0, 1e-6);
    container->resetWrapRegion();

    // A runaround far away changes nothing.
    graphic.moveRunaround(300, 300);
    EXPECT_FALSE(container->applyRunarounds(graphics));
}

TEST_F(ColumnTest, IntervalsSplitAroundTheirCuts)
{
    const XIntervalSet cuts{{10, 20}, {30, 40}};
    // Removing 10 to 20 and 30 to 40 from 0 to 50 leaves 0 to 10, 20 to 30 and 40 to 50. The set
    // is ordered by position, so its first and last elements are the outer pieces.
    const XIntervalSet pieces = subtractIntervals({0, 50}, cuts);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces.begin()->x1, 10.0);
    EXPECT_EQ(std::prev(pieces.end())->x0, 40.0);
    // The interval lies wholly inside the first cut, so nothing remains, not even a piece of zero
    // width.
    EXPECT_TRUE(subtractIntervals({12, 18}, cuts).empty());
    // Intervals include their ends: sharing the single value 10 is an overlap, a gap of 0.1 is
    // not.
    EXPECT_TRUE(intervalsOverlap({0, 10}, {10, 20}));
    EXPECT_FALSE(intervalsOverlap({0, 10}, {10.1, 20}));
    XIntervalSet set{{0, 1}};
    // Both ends differ from the stored interval by 5e-7, and the set treats the two as the same
    // element. Its ordering has a tolerance, so nearly equal intervals do not pile up.
    set.insert({5e-7, 1.0 + 5e-7});
    EXPECT_EQ(set.size(), 1u);
}

TEST_F(ColumnTest, PointsMapToTheNearestLineByTheDividingHeight)
{
    auto container = column();
    // Lines at depths 5, 10 and 15 (y 45, 40, 35), ascent 2 and descent 1.
    addLine(*container, 5.0, 3, "a");
    addLine(*container, 10.0, 3, "b");
    addLine(*container, 15.0, 3, "c");
    // Between lines 0 and 1 the divide is y(1) + 5 * 2 / (2 + 1) = 43.33.
    struct Case {
        double y;
        std::size_t line;
    };
    for (const Case& c : {Case{48.0, 0}, Case{43.4, 0}, Case{43.3, 1}, Case{40.5, 1}, Case{39.0, 2}, Case{10.0, 2}}) {
        const LEFlowContainerCursor cursor = container->cursorForPoint(PWPosition(3.1, c.y), 1);
        ASSERT_FALSE(cursor.isAtEnd());
        EXPECT_EQ(cursor.baselineIndex(), c.line) << c.y;
    }
    // The items are 2 mm wide, so x 3.1 falls in the second one, which spans 2 to 4, a little past
    // its middle.
    const LEFlowContainerCursor cursor = container->cursorForPoint(PWPosition(3.1, 48.0), 1);
    EXPECT_EQ(cursor.currentNode()->getDebugName(), nodeName("a2"));

    // A column without lines answers with an end cursor, and its first and last content positions
    // are both the flow's end.
    auto none = column();
    EXPECT_TRUE(none->cursorForPoint(PWPosition(1, 1), 1).isAtEnd());
    EXPECT_EQ(none->firstContentPosition(1), m_flow->end());
    EXPECT_EQ(none->lastContentPosition(1), m_flow->end());
}

TEST_F(ColumnTest, SelectionAcrossLinesAndItsClearing)
{
    auto container = column();
    addLine(*container, 5.0, 3, "a");
    addLine(*container, 10.0, 3, "b");
    addLine(*container, 15.0, 3, "c");
    const LEFlowContainerCursor none = [&] {
        LEFlowContainerCursor end = container->cursorAtStart(1);
        end.moveToEnd();
        return end;
    }();
    // Two end cursors stand for no limit on either side, so every line becomes selected.
    container->setSelection(none, none, 0);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(container->baselineAt(i).hasSelection()) << i;

    // From the second item of line 0 to the first of line 2.
    LEFlowContainerCursor from = container->cursorAtStart(1);
    from.next();
    LEFlowContainerCursor to = from;
    for (int i = 0; i < 5; ++i)
        to.next();
    ASSERT_EQ(to.baselineIndex(), 2u);
    container->setSelection(from, to, 5);
    const auto& first = dynamic_cast<const LEStraightBaseline&>(container->baselineAt(0));
    ASSERT_EQ(first.selectionRegions().size(), 1u);
    EXPECT_DOUBLE_EQ(first.selectionRegions()[0]->getBounds().origin.x, 2.0);

    container->clearSelection();
    EXPECT_FALSE(container->selectionActive());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(container->baselineAt(i).hasSelection()) << i;
    // Clearing again with no selection left has to be harmless.
    container->clearSelection();
}

TEST_F(ColumnTest, RemovingInsertingAndClearingLines)
{
    auto container = column();
    // Gives lines at depths 5, 10, 15 and 20 with one item each, so one step of a cursor moves a
    // whole line.
    for (int i = 0; i < 4; ++i)
        addLine(*container, 5.0 + 5.0 * i, 1, std::string(1, static_cast<char>('a' + i)));
    LEFlowContainerCursor from = container->cursorAtStart(1);
    from.next(); // line 1
    LEFlowContainerCursor to = from;
    to.next(); // line 2
    // Both ends are included: the lines at 10 and 15 go, which leaves 5 and 20, and the latter
    // moves up to index 1.
    container->removeBaselines(from, to);
    ASSERT_EQ(container->baselineCount(), 2u);
    EXPECT_DOUBLE_EQ(container->baselineAt(1).depth(), 20.0);

    std::vector<std::unique_ptr<LEBaseline_IF>> lines;
    container->beginLayoutPass();
    double depth = 40.0;
    lines.push_back(container->createBaselineAt(depth, 2.0, 1.0, LineMetrics{}));
    // The raw pointer is taken before the vector is moved. It stays valid because ownership
    // changes hands while the baseline object stays where it is.
    const LEBaseline_IF* added = lines.back().get();
    // An index past the end appends: with two lines present, 99 puts the new one at index 2.
    container->insertBaselines(99, std::move(lines));
    EXPECT_EQ(container->indexOfBaseline(added), 2);
    EXPECT_EQ(&container->baselineAt(2), added);
    EXPECT_THROW(container->baselineAt(3), Q7RangeError);

    // A clone starts without lines; they are not carried over from the source.
    auto copy = container->clone();
    EXPECT_EQ(dynamic_cast<LEColumnFlowContainer&>(*copy).baselineCount(), 0u);

    container->clearBaselines();
    EXPECT_EQ(container->baselineCount(), 0u);
}

TEST_F(ColumnTest, NullColumnAndFramesWithoutColumns)
{
    // Built with the same arguments as a usable column, this type still yields no line, no bounds
    // and no hit, and cloning it throws.
    LENullColumnFlowContainer inert(nullptr, m_flow.get(), PWPathDef(rect(0, 0, 100, 50)), rect(0, 0, 100, 50), nullptr);
    double depth = 5.0;
    EXPECT_EQ(inert.createBaselineAt(depth, 2.0, 1.0, LineMetrics{}), nullptr);
    EXPECT_FALSE(inert.hasMappedItems(1));
    EXPECT_FALSE(inert.getBounds().valid);
    EXPECT_THROW(inert.clone(), Q7NotImplementedError);
    pw_test::RecordingView view;
    double tolerance = 1.0;
    EXPECT_FALSE(inert.hit(view, PWPosition(1, 1), tolerance, nullptr, false));

    EXPECT_FALSE(frameOverflowMarker({}));
    EXPECT_EQ(frameOverflowPosition({}, m_flow.get()), m_flow->end());
    auto container = column();
    // Setting the marker alone does not give an overflow position: the frame reports the marker,
    // but the position stays at the flow's end.
    container->setOverflowMarker(true);
    EXPECT_TRUE(frameOverflowMarker({container.get()}));
    EXPECT_EQ(frameOverflowPosition({container.get()}, m_flow.get()), m_flow->end());
}

TEST_F(ColumnTest, ASlantedEdgeThroughTheLineBoxExcludesItsWholeRange)
{
    // The text region's right edge runs from (100, 0) to (80, 50): x = 100 - 0.4 y.
    PWPolyLineDef outline;
    for (const PWPosition& p : {PWPosition(0, 0), PWPosition(100, 0), PWPosition(80, 50), PWPosition(0, 50),
                                PWPosition(0, 0)})
        outline.appendPoint(p);
    // The outline is updated once all its points are in and before the path takes it; the path is
    // then closed and updated before a container is built from it.
    outline.update();
    PWPathDef region;
    region.appendContour(outline, true);
    region.closeAll();
    region.update();
    LEColumnFlowContainer container(nullptr, m_flow.get(), region, rect(0, 0, 100, 50), nullptr);
    // Depth 25: the line at y = 25 crosses the edge at 90, but its box (24 to 27) meets the
    // edge from x = 89.2 on.
    double depth = 25.0;
    // At the box's top, y 27, the edge is at 100 - 0.4 * 27 = 89.2, and at its bottom, y 24, at
    // 90.4. The narrower value ends the line, so tall glyphs stay inside the slope.
    auto baseline = container.createBaselineAt(depth, 2.0, 1.0, LineMetrics{});
    ASSERT_NE(baseline, nullptr);
    ASSERT_EQ(baseline->segments().size(), 1u);
    EXPECT_NEAR(baseline->segments()[0]->startPoint().x, 0.0, 1e-6);
    EXPECT_NEAR(baseline->segments()[0]->endPoint().x, 89.2, 1e-6);
}

TEST_F(ColumnTest, PortrayShowsTheColumnOnRequestAndHitsReachTheLines)
{
    auto container = column();
    addLine(*container, 5.0, 3, "a");
    pw_test::RecordingView view;
    container->portray(view, PWLocation(), PortrayContext{kShowColumnsAndGutters, 0, false, false}, false);
    const auto& log = view.log();
    EXPECT_NE(std::find(log.begin(), log.end(), "portray path 0 0 100 50"), log.end());
    // Without emptying the log, the path recorded by the first portrayal would still be found and
    // the check below would fail.
    view.clear();
    container->portray(view, PWLocation(), PortrayContext{}, false);
    EXPECT_EQ(std::find(view.log().begin(), view.log().end(), "portray path 0 0 100 50"), view.log().end());

    pw_test::HitRecorder visitor;
    double tolerance = 0.1;
    // The point is 0.5 above the line at y 45 and within its first item. The container is the last
    // thing the visitor sees, after what it holds.
    EXPECT_TRUE(container->hit(view, PWPosition(1.0, 45.5), tolerance, &visitor, false));
    ASSERT_FALSE(visitor.visited.empty());
    EXPECT_EQ(visitor.visited.back(), container.get());
    // This point is inside the column but far below its one line, so the column's area alone is no
    // hit. The visitor may be null.
    EXPECT_FALSE(container->hit(view, PWPosition(30.0, 20.0), tolerance, nullptr, false));
    EXPECT_FALSE(container->hit(view, PWPosition(300.0, 20.0), tolerance, nullptr, false));
}

TEST_F(ColumnTest, AColumnOfAFrameTakesItsFlowAndItsInsetTextRegion)
{
    FlowManager flows;
    PWGraphic graphic(std::make_unique<GenericShape>(PWPathDef(PWBounds(50, 50)), /*constrained=*/false));
    graphic.getBoundedLayoutContainer().setInset(2.0);
    // The flow has to exist before the container is built, since this constructor takes the flow
    // and the text region from the graphic.
    graphic.getBoundedLayoutContainer().startNewFlow(flows);
    ASSERT_TRUE(graphic.getBoundedLayoutContainer().hasFlow());
    LEColumnFlowContainer container(graphic, rect(0, 0, 25, 50), nullptr);
    EXPECT_EQ(container.graphic(), &graphic);
    EXPECT_EQ(container.flow(), graphic.getBoundedLayoutContainer().flow());
    EXPECT_EQ(container.overflowPosition(), container.flow()->end());
    EXPECT_FALSE(container.hasOverflowMarker());
    // The inset of 2 shrinks the frame to 2 to 48 on both axes. Cut to the column's x range of 0
    // to 25, this leaves a width of 23 and a depth of 46.
    const PWBounds area = container.getBounds();
    EXPECT_NEAR(area.origin.x, 2.0, 1e-6);
    EXPECT_NEAR(area.extents.width, 23.0, 1e-6);
    EXPECT_NEAR(container.depthAxis().length(), 46.0, 1e-6);
    EXPECT_EQ(container.flowIndex(), -1); // not registered with the flow's active containers
}

} // namespace
} // namespace Q7_NS::test

/*
 * Checks the layout nodes that tie a text frame or a text path to its flow, and the containers
 * they hold: columns for a frame, one line along the outline for a path. An element is put in a
 * flow first and its node is made after that; the reset of the flow then gathers the containers of
 * its nodes in the order of the chain. Items stand on lines placed by hand, so content positions,
 * selection, drawing and hits can be checked without a real text layout. The flow's list holds
 * plain pointers, which is why the last test withdraws nodes before it destroys them.
 */
#include "text_nodes_fixture.h"

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/text/q7_column_flow_container.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/text/q7_le_bounded_lc.h"
#include "core_engine/text/q7_le_flow_cursor.h"
#include "core_engine/text/q7_le_path_lc.h"
#include "core_engine/text/q7_line_alignment.h"
#include "core_engine/text/q7_path_flow_container.h"
#include "core_engine/text/q7_reflow_text_layout.h"
#include "support/content_items.h"
#include "support/fake_colours.h"
#include "support/flow_container_text_layout.h"
#include "support/geometry.h"
#include "support/layout_fakes.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// Counts the nodes a hit reports.
struct CountingVisitor : LEVisitor_IF {
    // Keeps the nodes in the order they report themselves, so a container that reports after its
    // content is at the back.
    void visit(LE_IF& node) override { visited.push_back(&node); }
    std::vector<LE_IF*> visited;
};

// A failed ASSERT leaves this helper alone: the numbers of an invalid box are not compared, but
// the calling test goes on.
void expectBounds(const PWBounds& bounds, double x, double y, double w, double h)
{
    ASSERT_TRUE(bounds.valid);
    EXPECT_NEAR(bounds.origin.x, x, 1e-6);
    EXPECT_NEAR(bounds.origin.y, y, 1e-6);
    EXPECT_NEAR(bounds.extents.width, w, 1e-6);
    EXPECT_NEAR(bounds.extents.height, h, 1e-6);
}

std::unique_ptr<DEGraphic> rectangleElement(const PWBounds& bounds)
{
    return makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(bounds), false));
}

class LayoutContainerNodeTest : public ::testing::Test {
protected:
    void SetUp() override { FakeColourManager::install(); }

    /// Sets the frame's columns and puts it at the end of the flow (a new flow when null).
    Flow& link(DEGraphic& element, uint64_t columns, double gutter, double inset, Flow* flow = nullptr)
    {
        BoundedLayoutContainer& frame = *element.getBoundedLayoutContainer();
        frame.setInset(inset);
        frame.setNoColumns(columns);
        frame.setGutter(gutter);
        if (flow)
            frame.appendToFlow(*flow, m_flows);
        else
            frame.startNewFlow(m_flows);
        // Both branches link the frame, so flow() is not null here.
        return *frame.flow();
    }

    /// Puts `count` items of 1 mm on a new line of the column, standing for consecutive
    /// content positions from `first` on.
    static void addLine(LEFlowContainer_IF& column, ContentPosition first, int count)
    {
        // A pass is begun before the line is asked for. With a count of 0 the line stays empty and
        // no content position is used, so a caller may then pass the flow's end; otherwise that
        // many items must follow from the first position on.
        double depth = 3.0;
        column.beginLayoutPass();
        auto baseline = column.createBaselineAt(depth, 2.0, 1.0, LineMetrics{});
        ASSERT_NE(baseline, nullptr);
        ASSERT_FALSE(baseline->segments().empty());
        for (int i = 0; i < count; ++i, ++first) {
            // Appended, not "c" + ...: gcc 12 at -O3 warns falsely about the overlap of that copy.
            std::string name = "c";
            name += std::to_string(i);
            baseline->segments()[0]->addItemNode(contentNode(name, 1.0, first), i, 1.0);
        }
        column.appendBaseline(std::move(baseline), LineMetrics{});
    }

    pw_test::FlowContainerTextLayout m_layout;
    FlowManager m_flows;
    pw_test::RecordingView m_view;
};

// ---- the text frame node ----

TEST_F(LayoutContainerNodeTest, FrameColumnsStepByWidthPlusGutterFromTheInsetCorner)
{
    auto element = rectangleElement(box(10, 20, 100, 50));
    Flow& flow = link(*element, 3, 5.0, 2.0);
    LEBoundedLC node(*element);

    EXPECT_TRUE(node.isLinked());
    EXPECT_EQ(node.flow(), &flow);
    EXPECT_EQ(flow.getFlowContainer(element->getBoundedLayoutContainer()), &node);
    ASSERT_EQ(node.getChildCount(), 3u);
    ASSERT_EQ(node.columns().size(), 3u);
    // An inset of 2 on both sides and two gutters of 5 leave 100 - 4 - 10 = 86 mm, so a column is
    // 28.67 wide and the left edges lie at 12, 45.67 and 79.33; the last column ends at 108, 2
    // short of the frame's edge at 110.
    const double width = (100.0 - 2 * 2.0 - 2 * 5.0) / 3.0;
    double left = 12.0;
    for (LEFlowContainer_IF* column : node.columns()) {
        EXPECT_EQ(column->getDebugName(), "LEColumnFlowContainer");
        EXPECT_EQ(column->layoutContainerNode(), &node);
        const PWBounds bounds = column->getBounds();
        EXPECT_NEAR(bounds.origin.x, left, 1e-6);
        EXPECT_NEAR(bounds.origin.y, 22.0, 1e-6);
        EXPECT_NEAR(bounds.extents.width, width, 1e-6);
        EXPECT_NEAR(bounds.extents.height, 46.0, 1e-6);
        left += width + 5.0;
    }

    // The node's bounds are the graphic's, whatever its columns cover; the refresh hook
    // caches the columns' union.
    expectBounds(node.getBounds(), 10, 20, 100, 50);
    // Invalid until update() has run, so the cached box must not be relied on before it.
    EXPECT_FALSE(node.columnsBox().valid);
    node.update();
    expectBounds(node.columnsBox(), 12, 22, 96, 46);
}

TEST_F(LayoutContainerNodeTest, FrameColumnsEnterTheFlowOnEveryResetInFrameOrder)
{
    auto first = rectangleElement(box(0, 0, 50, 50));
    auto second = rectangleElement(box(0, 0, 50, 50));
    Flow& flow = link(*first, 2, 2.0, 0.0);
    link(*second, 1, 0.0, 0.0, &flow);
    // Made in the opposite order: the flow's chain, not the nodes' age, decides.
    LEBoundedLC secondNode(*second);
    LEBoundedLC firstNode(*first);

    flow.resetLayout();
    std::vector<LEFlowContainer_IF*> expected(firstNode.columns().begin(), firstNode.columns().end());
    expected.push_back(secondNode.columns().front());
    EXPECT_EQ(flow.flowContainers(), expected);
    EXPECT_EQ(expected[2]->flowIndex(), 2);

    // Registering without the flow emptying its list enters the columns again.
    firstNode.registerFlowContainers();
    // Three columns and the two entered again: registering does not look for duplicates, the
    // emptying in resetLayout keeps the list free of them.
    EXPECT_EQ(flow.flowContainers().size(), 5u);

    // The frame's list replaces the caller's content; the path node's appends to it.
    std::list<LEFlowContainer_IF*> containers{nullptr, nullptr, nullptr};
    firstNode.collectFlowContainers(containers);
    EXPECT_EQ(containers, firstNode.columns());
}

TEST_F(LayoutContainerNodeTest, TheReflowLayoutTakesAFramesColumnsOnlyIntoItsOwnFlow)
{
    auto first = rectangleElement(box(0, 0, 50, 50));
    auto second = rectangleElement(box(0, 0, 50, 50));
    Flow& flow = link(*first, 3, 2.0, 0.0);
    Flow& other = link(*second, 1, 0.0, 0.0);
    LEBoundedLC firstNode(*first);
    LEBoundedLC secondNode(*second);
    ReflowTextLayout layout;

    // Emptied first, so that the list shows what the two calls add: the call with the other
    // frame's node must add nothing to this flow.
    flow.flowContainers().clear();
    layout.appendFlowContainers(firstNode, flow);
    layout.appendFlowContainers(secondNode, flow);
    EXPECT_EQ(flow.flowContainers(),
              std::vector<LEFlowContainer_IF*>(firstNode.columns().begin(), firstNode.columns().end()));
    other.flowContainers().clear();
    layout.appendFlowContainers(secondNode, other);
    EXPECT_EQ(other.flowContainers(), std::vector<LEFlowContainer_IF*>{secondNode.columns().front()});
    // The flows outlive the nodes, which go at the end of this test; no pointer to their columns
    // may stay in the lists.
    flow.flowContainers().clear();
    other.flowContainers().clear();
}

TEST_F(LayoutContainerNodeTest, FramesWithoutAUsableColumnGetEmptyColumnsTheFlowPassesOver)
{
    // In the first two cases the room falls below zero: 100 - 2 * 60 = -20 mm across for the
    // gutters, 50 - 2 * 30 = -10 mm in height for the inset. The frame still builds the columns it
    // was asked for, and they still enter the flow.
    struct Case {
        const char* what;
        uint64_t columns;
        double gutter;
        double inset;
        std::size_t built;
        bool empty;
    };
    // A count no page holds gives columns too narrow to use; only so many are built.
    for (const Case& c : {Case{"gutters wider than the frame", 3, 60.0, 0.0, 3, true},
                          Case{"an inset over half the height", 2, 1.0, 30.0, 2, true},
                          Case{"more columns than any frame holds", 1'000'000'000'000ULL, 0.0, 0.0,
                               BoundedLayoutContainer::kMaxColumns, false}}) {
        auto element = rectangleElement(box(0, 0, 100, 50));
        Flow& flow = link(*element, c.columns, c.gutter, c.inset);
        LEBoundedLC node(*element);
        ASSERT_EQ(node.getChildCount(), c.built) << c.what;
        flow.resetLayout();
        EXPECT_EQ(flow.flowContainers().size(), c.built) << c.what;
        for (LEFlowContainer_IF* column : node.columns()) {
            if (!c.empty)
                break;
            ASSERT_EQ(column->getDebugName(), "LENullColumnFlowContainer") << c.what;
            double depth = 1.0;
            // Null stands for no line; whoever fills a column has to check for it.
            EXPECT_EQ(column->createBaselineAt(depth, 1.0, 1.0, LineMetrics{}), nullptr) << c.what;
        }
        EXPECT_FALSE(node.hasMappedItems(2)) << c.what;
        EXPECT_EQ(node.firstContentPosition(2), flow.end()) << c.what;
        // The overflow mark goes to the last container of the flow, even one that cannot hold a
        // line.
        flow.setOverflow(flow.end());
        EXPECT_TRUE(node.hasOverflowMarker()) << c.what;
    }
}

TEST_F(LayoutContainerNodeTest, AFrameInNoFlowHasNoColumnsAndHitsThroughItsOutline)
{
    auto element = rectangleElement(box(0, 0, 40, 20));
    LEBoundedLC node(*element);
    EXPECT_FALSE(node.isLinked());
    EXPECT_EQ(node.flow(), nullptr);
    EXPECT_EQ(node.getChildCount(), 0u);
    EXPECT_FALSE(node.hasOverflowMarker());
    // Without a flow there is no end() to fall back on, so the answer is a default position, which
    // must not be dereferenced.
    EXPECT_EQ(node.overflowPosition(), ContentPosition());
    // Does nothing when there is no flow to enter.
    node.registerFlowContainers();

    struct Case {
        PWPosition point;
        bool suppress;
        bool hits;
        std::size_t visits;
    };
    // The inside of the outline decides and the tolerance of 1 does not widen it: -0.5 lies just
    // 0.5 outside and is a miss. With suppress set the hit is still returned, but the visitor
    // hears nothing.
    for (const Case& c : {Case{{20, 10}, false, true, 1}, Case{{20, 10}, true, true, 0},
                          Case{{50, 10}, false, false, 0}, Case{{-0.5, 10}, false, false, 0}}) {
        CountingVisitor visitor;
        double tolerance = 1.0;
        EXPECT_EQ(node.hit(m_view, c.point, tolerance, &visitor, c.suppress), c.hits) << c.point.x;
        EXPECT_EQ(visitor.visited.size(), c.visits) << c.point.x;
    }
    EXPECT_THROW(node.clone(), Q7NotImplementedError);
    EXPECT_TRUE(node.supports(kLEBoundedLayoutContainerInterface));
    EXPECT_FALSE(node.supports(kLEPathLayoutContainerInterface));
    EXPECT_EQ(layoutContainerNodeOf(node), &node);
}

TEST_F(LayoutContainerNodeTest, FrameContentPositionsComeFromTheColumnsThatShowText)
{
    auto element = rectangleElement(box(0, 0, 90, 30));
    Flow& flow = link(*element, 3, 0.0, 0.0);
    ContentItems items;
    items.text(U"abcdefgh", 0);
    flow.insert(flow.end(), items.begin(), items.end());
    LEBoundedLC node(*element);
    std::vector<LEFlowContainer_IF*> columns(node.columns().begin(), node.columns().end());
    ASSERT_EQ(columns.size(), 3u);

    const int mode = 2;
    EXPECT_FALSE(node.hasMappedItems(mode));
    EXPECT_EQ(node.firstContentPosition(mode), flow.end());
    EXPECT_EQ(node.shownStartPosition(mode), flow.end());

    // Only the middle column shows text: items 2 to 4.
    addLine(*columns[1], std::next(flow.begin(), 2), 3);
    // The empty columns on both sides are passed over, so first and last come from the items 2, 3
    // and 4 in the middle.
    EXPECT_TRUE(node.hasMappedItems(mode));
    EXPECT_EQ(node.firstContentPosition(mode), std::next(flow.begin(), 2));
    EXPECT_EQ(node.lastContentPosition(mode), std::next(flow.begin(), 4));
    EXPECT_EQ(node.shownEndPosition(mode), std::next(flow.begin(), 4));

    // Overflow at the last column: the frame shows up to the flow's last item.
    flow.resetLayout();
    // resetLayout leaves the lines standing, as the middle column still gives the start. With the
    // overflow set, the end moves from item 4 to item 7, the last of eight, while the text stopped
    // at 5.
    flow.setOverflow(std::next(flow.begin(), 5));
    EXPECT_TRUE(node.hasOverflowMarker());
    EXPECT_EQ(node.overflowPosition(), std::next(flow.begin(), 5));
    EXPECT_EQ(node.shownEndPosition(mode), std::prev(flow.end()));
    EXPECT_EQ(node.shownStartPosition(mode), std::next(flow.begin(), 2));

    // A frame that shows nothing but carries the marker starts where the text stopped.
    columns[1]->clearBaselines();
    // With no item shown, the start falls back from item 2 to the overflow position.
    EXPECT_EQ(node.shownStartPosition(mode), std::next(flow.begin(), 5));
}

TEST_F(LayoutContainerNodeTest, FrameDrawsItsColumnsClippedToTheOutline)
{
    auto element = rectangleElement(box(0, 0, 40, 20));
    Flow& flow = link(*element, 2, 2.0, 1.0);
    LEBoundedLC node(*element);
    addLine(*node.columns().front(), flow.end(), 0);
    node.portray(m_view, PWLocation(PWPosition(5, 5), PWOrientation(0.0)), PortrayContext{}, false);
    const std::vector<std::string>& log = m_view.log();
    // Guards the indexed reads below. The clip is set ahead of the columns and restored after
    // everything else, so that it does not reach what the view draws next.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[1], "setClippingRegion");
    EXPECT_EQ(log[log.size() - 2], "endShadow");
    EXPECT_EQ(log.back(), "restoreClippingRegion");

    // Out of sight, nothing at all is drawn.
    m_view.clear();
    m_view.setVisibleArea(box(500, 500, 10, 10));
    node.portray(m_view, PWLocation(), PortrayContext{}, true);
    EXPECT_TRUE(m_view.log().empty());
}

// ---- the path flow container ----

class PathContainerTest : public LayoutContainerNodeTest {
protected:
    /// A 30 x 20 mm rectangle: its outline is 100 mm long.
    void SetUp() override
    {
        // The base set-up installs the colours first; the element then starts a flow of its own
        // for its path, not for its frame.
        LayoutContainerNodeTest::SetUp();
        m_element = rectangleElement(box(0, 0, 30, 20));
        PathLayoutContainer& path = *m_element->getPathLayoutContainer();
        path.startNewFlow(m_flows);
        m_flow = path.flow();
    }

    void setDistances(double start, double end)
    {
        PathLayoutContainer& path = *m_element->getPathLayoutContainer();
        // The end distance goes to 0 first, so that the one left by the case before does not stand
        // beside the new start: after 60 and 50, a start of 100 would meet an end of 50 on a path
        // of 100.
        path.setEndDist(0.0);
        path.setStartDist(start);
        path.setEndDist(end);
    }

    std::unique_ptr<DEGraphic> m_element;
    Flow* m_flow = nullptr;
};

TEST_F(PathContainerTest, TheLineRunsBetweenTheDistancesOrHasNoRoom)
{
    ASSERT_NEAR(m_element->getOutline()->length(), 100.0, 1e-9);
    struct Case {
        double start;
        double end;
        std::vector<std::pair<double, double>> segments;
    };
    // The end distance counts back from the end of the outline, so 10 and 5 give 10 to 95. At 60
    // and 50 the two cross, as 60 lies past 100 - 50, and a start of 100 leaves a length of 0: in
    // both cases the line exists but has no segment.
    for (const Case& c : {Case{10.0, 5.0, {{10.0, 95.0}}}, Case{0.0, 0.0, {{0.0, 100.0}}},
                          Case{60.0, 50.0, {}}, Case{100.0, 0.0, {}}}) {
        setDistances(c.start, c.end);
        LEPathFlowContainer container(*m_element, nullptr);
        // Even a negative depth gives the line: its place is set by the outline, not by a depth.
        double depth = -7.0;
        auto baseline = container.createBaselineAt(depth, 0.0, 0.0, LineMetrics{});
        ASSERT_NE(baseline, nullptr) << c.start;
        std::vector<std::pair<double, double>> got;
        for (const auto& segment : baseline->segments())
            got.emplace_back(segment->startOffset(), segment->startOffset() + segment->length());
        ASSERT_EQ(got.size(), c.segments.size()) << c.start << " " << c.end;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.segments[i].first, 1e-9);
            EXPECT_NEAR(got[i].second, c.segments[i].second, 1e-9);
        }
        // Asked again, in the same pass or not, it makes the same line afresh: never null.
        for (int pass = 0; pass < 2; ++pass) {
            auto again = container.createBaselineAt(depth, 0.0, 0.0, LineMetrics{});
            ASSERT_NE(again, nullptr);
            // The first line is still held, so the two addresses can differ only if a new line was
            // made.
            EXPECT_NE(again.get(), baseline.get());
            EXPECT_EQ(again->segments().size(), c.segments.size());
        }
        container.beginLayoutPass();
        EXPECT_NE(container.createBaselineAt(depth, 0.0, 0.0, LineMetrics{}), nullptr);
    }
}

TEST_F(PathContainerTest, TheContainerHoldsOneLineAtMost)
{
    LEPathFlowContainer container(*m_element, nullptr);
    EXPECT_TRUE(container.isSingleLine());
    EXPECT_EQ(container.flow(), m_flow);
    EXPECT_EQ(container.overflowPosition(), m_flow->end());
    EXPECT_EQ(container.baselineCount(), 0u);
    EXPECT_THROW(container.baselineAt(0), Q7RangeError);
    EXPECT_FALSE(container.getBounds().valid);
    double tolerance = 1.0;
    EXPECT_FALSE(container.hit(m_view, PWPosition(5, 0), tolerance, nullptr, false));

    double depth = 0.0;
    auto first = container.createBaselineAt(depth, 0.0, 0.0, LineMetrics{});
    fillSegment(*first->segments()[0], 3, 2.0);
    // Taken before the move below, since the unique_ptr is null after it. Once the line is
    // replaced, the pointer serves as an address to look up and must not be followed.
    LEBaseline_IF* firstLine = first.get();
    container.appendBaseline(std::move(first), LineMetrics{});
    EXPECT_EQ(container.singleBaseline(), firstLine);
    // The index is ignored as long as there is a line, while an empty container throws even for 0.
    EXPECT_EQ(&container.baselineAt(7), firstLine);
    EXPECT_EQ(container.indexOfBaseline(firstLine), 0);
    EXPECT_EQ(container.indexOfBaseline(nullptr), -1);
    EXPECT_TRUE(container.getBounds().valid);

    container.beginLayoutPass();
    auto second = container.createBaselineAt(depth, 0.0, 0.0, LineMetrics{});
    LEBaseline_IF* secondLine = second.get();
    std::vector<std::unique_ptr<LEBaseline_IF>> lines;
    lines.push_back(std::move(second));
    // Inserting replaces the line held and does not add a second; the place 5 is ignored too.
    container.insertBaselines(5, std::move(lines));
    EXPECT_EQ(container.baselineCount(), 1u);
    EXPECT_EQ(container.singleBaseline(), secondLine);
    EXPECT_EQ(container.indexOfBaseline(firstLine), -1);

    // Both cursors stand at the start and the line there still goes: the range includes the line
    // of its last cursor.
    EXPECT_TRUE(container.removeBaselines(container.cursorAtStart(2), container.cursorAtStart(2)));
    EXPECT_EQ(container.baselineCount(), 0u);
    EXPECT_FALSE(container.applyRunarounds({}));
    // A refused child goes with the exception.
    EXPECT_THROW(container.appendChild(std::make_unique<LELeafHost>()), Q7ProgramError);

    // The container can be copied, unlike the nodes that hold one.
    auto copy = container.clone();
    EXPECT_EQ(copy->getDebugName(), "LEPathFlowContainer[D: LEHostImpl]");
}

TEST_F(PathContainerTest, TheLineIsDrawnHitAndSelectedThroughItsBaseline)
{
    setDistances(10.0, 5.0);
    ContentItems items;
    items.text(U"abc", 0);
    m_flow->insert(m_flow->end(), items.begin(), items.end());
    LEPathFlowContainer container(*m_element, nullptr);
    const int mode = 2;
    EXPECT_FALSE(container.hasMappedItems(mode));
    EXPECT_EQ(container.lastContentPosition(mode), m_flow->end());

    double depth = 0.0;
    auto line = container.createBaselineAt(depth, 0.0, 0.0, LineMetrics{});
    ContentPosition position = m_flow->begin();
    // Offsets count along the segment, which starts 10 mm into the outline, so the items lie at 10
    // to 12, 12 to 14 and 14 to 16.
    for (int i = 0; i < 3; ++i, ++position)
        line->segments()[0]->addItemNode(contentNode("c" + std::to_string(i), 2.0, position), 2.0 * i, 2.0);
    container.appendBaseline(std::move(line), LineMetrics{});
    EXPECT_TRUE(container.hasMappedItems(mode));
    EXPECT_EQ(container.firstContentPosition(mode), m_flow->begin());
    EXPECT_EQ(container.lastContentPosition(mode), std::next(m_flow->begin(), 2));

    // Cursors at their ends select the whole line.
    LEFlowContainerCursor end = container.cursorAtStart(mode);
    end.moveToEnd();
    container.setSelection(end, end, 1);
    EXPECT_TRUE(container.singleBaseline()->hasSelection());
    container.clearSelection();
    EXPECT_FALSE(container.singleBaseline()->hasSelection());

    m_view.clear();
    container.portray(m_view, PWLocation(), PortrayContext{}, false);
    EXPECT_FALSE(m_view.log().empty());

    // The first item lies 10 to 12 mm along the outline; the container reports itself after it.
    const PWPosition onItem = container.singleBaseline()->locationAt(11.0).position;
    CountingVisitor visitor;
    double tolerance = 0.5;
    EXPECT_TRUE(container.hit(m_view, onItem, tolerance, &visitor, false));
    ASSERT_FALSE(visitor.visited.empty());
    EXPECT_EQ(visitor.visited.back(), &container);
    EXPECT_FALSE(container.cursorForPoint(onItem, mode).isAtEnd());
}

// ---- the text-on-path node ----

TEST_F(PathContainerTest, ALinkedPathNodeHoldsItsContainerAndRegistersIt)
{
    LEPathLC node(*m_element);
    EXPECT_TRUE(node.isLinked());
    EXPECT_EQ(m_flow->getFlowContainer(m_element->getPathLayoutContainer()), &node);
    ASSERT_NE(node.pathContainer(), nullptr);
    EXPECT_EQ(node.getChildCount(), 1u);
    EXPECT_EQ(node.pathContainer()->layoutContainerNode(), &node);

    m_flow->resetLayout();
    EXPECT_EQ(m_flow->flowContainers(), std::vector<LEFlowContainer_IF*>{node.pathContainer()});
    node.registerFlowContainers();
    EXPECT_EQ(m_flow->flowContainers().size(), 2u);

    std::list<LEFlowContainer_IF*> containers{nullptr};
    node.collectFlowContainers(containers);
    EXPECT_EQ(containers, (std::list<LEFlowContainer_IF*>{nullptr, node.pathContainer()}));

    m_flow->resetLayout();
    m_flow->setOverflow(m_flow->end());
    EXPECT_TRUE(node.hasOverflowMarker());
    // No item is laid out, so the start is where the text stopped, here the flow's end.
    EXPECT_EQ(node.shownStartPosition(2), m_flow->end());
    EXPECT_THROW(node.clone(), Q7NotImplementedError);
    EXPECT_EQ(layoutContainerNodeOf(node), &node);
}

TEST_F(PathContainerTest, AnUnlinkedPathNodeIsHitOnlyOnItsOutline)
{
    auto element = rectangleElement(box(0, 0, 30, 20));
    LEPathLC node(*element);
    EXPECT_FALSE(node.isLinked());
    EXPECT_EQ(node.getChildCount(), 0u);
    EXPECT_FALSE(node.hasOverflowMarker());
    EXPECT_FALSE(node.hasMappedItems(2));
    std::list<LEFlowContainer_IF*> containers;
    node.collectFlowContainers(containers);
    // Without a flow the node has no container and still appends one entry, a null, which a caller
    // has to expect.
    EXPECT_EQ(containers, std::list<LEFlowContainer_IF*>{nullptr});

    // The point (15, 20.5) lies 0.5 from the edge at 20 and counts, while (15, 25) lies 5 off. At
    // (15, 10) the nearest edge is 10 away, so the middle is a miss, unlike in a frame.
    struct Case {
        PWPosition point;
        bool suppress;
        bool hits;
        std::size_t visits;
    };
    // The outline is hit within the tolerance; the inside of the shape is not text.
    for (const Case& c : {Case{{15, 20.5}, false, true, 1}, Case{{15, 20.5}, true, true, 0},
                          Case{{15, 10}, false, false, 0}, Case{{15, 25}, false, false, 0}}) {
        CountingVisitor visitor;
        double tolerance = 1.0;
        EXPECT_EQ(node.hit(m_view, c.point, tolerance, &visitor, c.suppress), c.hits) << c.point.y;
        EXPECT_EQ(visitor.visited.size(), c.visits) << c.point.y;
    }
}

// ---- containers that go away ----

TEST_F(LayoutContainerNodeTest, AFlowWhoseNodesAreAllWithdrawnHasNoContainersLeft)
{
    auto frame = rectangleElement(box(0, 0, 50, 50));
    Flow& flow = link(*frame, 2, 1.0, 0.0);
    // The same element enters the flow twice, as a frame with two columns and as a path with one
    // container, which makes three.
    frame->getPathLayoutContainer()->appendToFlow(flow, m_flows);
    auto frameNode = std::make_unique<LEBoundedLC>(*frame);
    auto pathNode = std::make_unique<LEPathLC>(*frame);
    flow.resetLayout();
    ASSERT_EQ(flow.flowContainers().size(), 3u);

    // Withdrawing comes before the node is destroyed: its columns must be out of the flow's list
    // of plain pointers by the time they are freed. The path's container stays in the list.
    frameNode->withdrawFromFlow();
    frameNode.reset();
    EXPECT_EQ(flow.flowContainers(), std::vector<LEFlowContainer_IF*>{pathNode->pathContainer()});
    pathNode->withdrawFromFlow();
    pathNode.reset();
    EXPECT_TRUE(flow.flowContainers().empty());
    EXPECT_EQ(flow.getFlowContainer(frame->getBoundedLayoutContainer()), nullptr);

    // Resets and overflow find nothing to touch.
    flow.resetLayoutAndOverflow();
    flow.setOverflow(flow.end());
    EXPECT_TRUE(flow.flowContainers().empty());
}

} // namespace
} // namespace Q7_NS::test

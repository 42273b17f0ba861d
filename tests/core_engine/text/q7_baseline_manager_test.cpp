/*
 * Checks how reflow fills a chain of containers with a flow's text, passing on what does not fit
 * and keeping the rest as overmatter, and how page numbers and hyperlinks come out in the lines.
 * Setting or inserting text lays the flow out again without a further call. The flow holds its
 * containers as raw pointers in reading order, so tests that own containers clear that list before
 * these are destroyed. Characters are 1 mm wide here, so line breaks can be worked out by
 * counting.
 */
#include "reflow_fixture.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/text/q7_baseline_manager.h"
#include "core_engine/text/q7_page_context_if.h"
#include "core_engine/text/q7_path_flow_container.h"
#include "core_engine/text/q7_reflow.h"
#include "support/layout_fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

using Lines = std::vector<std::string>;

TEST(RepairBaselineManager, DepthsMatchInWholeHundredthsOfAMillimetre)
{
    struct Case {
        double a;
        double b;
        bool equal;
    };
    // The key cuts off instead of rounding: 1.234 and 1.239 both give 123, while 1.239 and 1.241
    // give 123 and 124 although they lie closer together. In the same way 2.999 gives 299, not the
    // 300 of 3.0.
    for (const Case& c : {Case{1.234, 1.239, true}, Case{1.239, 1.241, false}, Case{0.0, 0.009, true},
                          Case{12.5, 12.5, true}, Case{3.0, 2.999, false}}) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        EXPECT_EQ(RepairBaselineManager::depthKey(c.a) == RepairBaselineManager::depthKey(c.b), c.equal);
    }
}

/// A column that takes one line only, as a text path does.
class SingleLineColumn : public LEColumnFlowContainer {
public:
    using LEColumnFlowContainer::LEColumnFlowContainer;
    // The columns in the test below are 20 mm high, so it is this answer, not a lack of room, that
    // limits them to one line.
    bool isSingleLine() const override { return true; }
};

TEST_F(ReflowTest, ASingleLineContainerTakesOneLineAndPassesTheNextOn)
{
    std::vector<std::unique_ptr<SingleLineColumn>> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(std::make_unique<SingleLineColumn>(nullptr, m_flow.get(), PWPathDef(pw_test::rect(0, 0, 10, 20)),
                                                           pw_test::rect(0, 0, 10, 20), nullptr));
        m_flow->flowContainers().push_back(paths.back().get());
    }
    setText(U"one two three four\nfive");
    // The first two words take 7 mm, and the third would bring the line to 13 of the 10 mm
    // available. The next line fits exactly, and the newline ends it.
    EXPECT_EQ(lines(*paths[0]), (Lines{"one two"}));
    EXPECT_EQ(lines(*paths[1]), (Lines{"three four"}));
    EXPECT_EQ(lines(*paths[2]), (Lines{"five"}));
    EXPECT_FALSE(m_flow->overflow());

    // Typing in the first path pushes the text on through the others into overmatter.
    for (int i = 0; i < 4; ++i)
        m_flow->insertItem(m_flow->iteratorAt(4), std::make_unique<CodePointCSItem>('x', 0, 0));
    // With the four new characters the first line would need 11 mm, so it now breaks after its
    // first word, and the lines behind it move down one container.
    EXPECT_EQ(lines(*paths[0]), (Lines{"one"}));
    EXPECT_EQ(lines(*paths[1]), (Lines{"xxxxtwo"}));
    EXPECT_EQ(lines(*paths[2]), (Lines{"three four"}));
    EXPECT_TRUE(m_flow->overflow());
    // Index 23 is 4 items for the first line, 8 for the second and 11 for the third, each with its
    // closing space or newline.
    EXPECT_EQ(indexOf(*m_flow, paths[2]->overflowPosition()), 23); // "five"
    m_flow->flowContainers().clear();
}

TEST_F(ReflowTest, TextPathsTakeOneLineEachAndTheDriverMovesOnFromEach)
{
    // Three 4 x 1 mm rectangles: each outline is a 10 mm line along the path.
    FlowManager flows;
    // Destruction runs in reverse order, so the path containers go before the shapes they are
    // built on, and the flow manager goes last.
    std::vector<std::unique_ptr<DEGraphic>> shapes;
    std::vector<std::unique_ptr<LEPathFlowContainer>> paths;
    for (int i = 0; i < 3; ++i) {
        shapes.push_back(makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(pw_test::rect(0, 0, 4, 1)), false)));
        PathLayoutContainer& path = *shapes.back()->getPathLayoutContainer();
        // The first shape opens the flow and the others join it; the containers are pushed below
        // in the same order.
        if (i == 0)
            path.startNewFlow(flows);
        else
            path.appendToFlow(*shapes.front()->getPathLayoutContainer()->flow(), flows);
    }
    Flow& flow = *shapes.front()->getPathLayoutContainer()->flow();
    for (auto& shape : shapes) {
        paths.push_back(std::make_unique<LEPathFlowContainer>(*shape, nullptr));
        flow.flowContainers().push_back(paths.back().get());
    }
    setText(flow, U"one two three four\nfive");
    EXPECT_EQ(lines(*paths[0]), (Lines{"one two"}));
    EXPECT_EQ(lines(*paths[1]), (Lines{"three four"}));
    EXPECT_EQ(lines(*paths[2]), (Lines{"five"}));
    EXPECT_FALSE(flow.overflow());

    // A relayout from the first path on repairs the lines it meets and ends in overmatter.
    for (int i = 0; i < 4; ++i)
        flow.insertItem(flow.iteratorAt(4), std::make_unique<CodePointCSItem>('x', 0, 0));
    EXPECT_EQ(lines(*paths[0]), (Lines{"one"}));
    EXPECT_EQ(lines(*paths[1]), (Lines{"xxxxtwo"}));
    EXPECT_EQ(lines(*paths[2]), (Lines{"three four"}));
    EXPECT_TRUE(flow.overflow());
    EXPECT_EQ(indexOf(flow, paths[2]->overflowPosition()), 23); // "five"
    flow.flowContainers().clear();
}

TEST_F(ReflowTest, TheTextLayoutCollectsAFramesColumnsAndAnswersForThem)
{
    ReflowTextLayout layout;
    Flow other(9); // outlives the frame and its column of this flow
    LEGroupHost frame;
    // appendChild below hands ownership to the frame; the raw pointers stay valid while the frame
    // lives.
    auto* first = new LEColumnFlowContainer(nullptr, m_flow.get(), PWPathDef(pw_test::rect(0, 0, 5, 5)),
                                            pw_test::rect(0, 0, 5, 5), &frame);
    auto* second = new LEColumnFlowContainer(nullptr, m_flow.get(), PWPathDef(pw_test::rect(0, 0, 5, 5)),
                                             pw_test::rect(0, 0, 5, 5), &frame);
    frame.appendChild(std::unique_ptr<LE_IF>(first));
    frame.appendChild(std::make_unique<pw_test::TargetLeaf>("decoration", pw_test::rect(0, 0, 1, 1)));
    frame.appendChild(std::unique_ptr<LE_IF>(second));
    frame.appendChild(std::make_unique<LEColumnFlowContainer>(nullptr, &other, PWPathDef(pw_test::rect(0, 0, 5, 5)),
                                                pw_test::rect(0, 0, 5, 5), &frame));
    auto& alone = addColumn(5, 5);
    // Emptied so that the list checked below comes from appendFlowContainers alone.
    m_flow->flowContainers().clear();
    // A frame is searched for its columns in child order, skipping the decoration; a container
    // given directly is added itself.
    layout.appendFlowContainers(frame, *m_flow);
    layout.appendFlowContainers(alone, *m_flow);
    // The column of another flow is left out.
    EXPECT_EQ(m_flow->flowContainers(), (std::vector<LEFlowContainer_IF*>{first, second, &alone}));
    EXPECT_EQ(layout.flow(*second), m_flow.get());

    layout.showOverflowMarker(*second, true);
    EXPECT_TRUE(second->hasOverflowMarker());
    layout.setOverflowStop(*second, m_flow->begin());
    EXPECT_EQ(second->overflowPosition(), m_flow->begin());

    // Without a page context a container lies on no page of a body spread.
    const PageContextSeam::Scoped none(nullptr);
    EXPECT_FALSE(layout.isOnMasterSpread(*first));
    EXPECT_EQ(layout.pageNumberOf(*first), -1);
    // The frame owns first and second and is destroyed before the fixture's flow, so their
    // pointers must leave the list now.
    m_flow->flowContainers().clear();
}

/// Every container lies on a master spread, or on page 7 of a body spread.
class FixedPage : public PageContext_IF {
public:
    explicit FixedPage(bool master)
        : m_master(master)
    {
    }
    bool isOnMasterSpread(const LE_IF&) const override { return m_master; }
    int64_t pageNumberOf(const LE_IF&) const override { return 7; }

private:
    bool m_master;
};

TEST_F(ReflowTest, APageNumberShowsThePageOfItsContainerOrAMarkerOnAMaster)
{
    auto& column = addColumn(20, 20);
    struct Case {
        std::shared_ptr<PageContext_IF> context;
        std::string text;
        int markers;
    };
    for (const Case& c : {Case{nullptr, "p # q", 0}, Case{std::make_shared<FixedPage>(false), "p # q", 0},
                          Case{std::make_shared<FixedPage>(true), "p # q", 1}}) {
        // The context has to be in place before the text is set, because the page is asked for
        // during layout.
        const PageContextSeam::Scoped pages(c.context);
        // The counter runs on through all rounds, so only its growth is compared.
        const int before = nodes().markerRequests;
        setText(U"p  q");
        // Index 2 lies between the two spaces. The number shows as # with each context, so the
        // text alone cannot tell a page from a marker; the count of marker requests does.
        m_flow->insertItem(m_flow->iteratorAt(2), std::make_unique<PageNumberCSItem>(0, 0));
        EXPECT_EQ(lines(column), (Lines{c.text}));
        EXPECT_EQ(nodes().markerRequests - before, c.markers);
    }
    // The digits of page 7 on a body page.
    const PageContextSeam::Scoped bodyPage(std::make_shared<FixedPage>(false));
    const std::size_t glyphs = nodes().glyphRequests.size();
    // Changing the context does not lay out the flow, so this is done here. The line begins with p
    // and a space, which puts the digit's glyph request at offset 2 from the count taken before.
    reflowFlow(*m_flow);
    ASSERT_GT(nodes().glyphRequests.size(), glyphs + 2);
    EXPECT_EQ(nodes().glyphRequests[glyphs + 2].glyph, static_cast<int32_t>(m_font->getGlyph('7')));
}

TEST_F(ReflowTest, AHyperlinkIsHighlightedOnEachLineItCovers)
{
    auto& column = addColumn(12, 20);
    setText(U"ab  cd");
    m_flow->insertItem(m_flow->iteratorAt(3),
                       std::make_unique<PWHyperlinkCSItem>("link text here", "https://example.org/", 0, 0));
    // The first word and its space take 3 mm, and the link's first two words 9, which fills the 12
    // mm. The space after them passes the edge without forcing an earlier break, and the link's
    // last word opens the second line.
    EXPECT_EQ(lines(column), (Lines{"ab ##########", "#### cd"}));
    const std::vector<LinkRunsRequest>& links = nodes().linkRequests;
    ASSERT_GE(links.size(), 2U);
    // Requests pile up over repeated layouts, so the last two are taken: one for each line, in
    // line order.
    const LinkRunsRequest& first = links[links.size() - 2];
    const LinkRunsRequest& second = links.back();
    EXPECT_EQ(first.url, "https://example.org/");
    EXPECT_EQ(first.baseline, &column.baselineAt(0));
    EXPECT_EQ(second.baseline, &column.baselineAt(1));
    // "link text " on the first line, "here" on the second.
    ASSERT_FALSE(first.runs.empty());
    // A run is a start and an advance along the baseline; the link begins at 3 mm, after two
    // letters and a space.
    EXPECT_DOUBLE_EQ(first.runs.front().first, 3.0);
    double width = 0.0;
    // Summing the advances gives 4 x 1 mm for the link's last word, however it is divided into
    // runs.
    for (const auto& [start, advance] : second.runs)
        width += advance;
    EXPECT_DOUBLE_EQ(second.runs.front().first, 0.0);
    EXPECT_DOUBLE_EQ(width, 4.0);
}

} // namespace
} // namespace Q7_NS::test

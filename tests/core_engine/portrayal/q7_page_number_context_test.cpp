/*
 * Checks which page number a node on a spread is told, and how text on a master spread is drawn
 * with the number of the body page being shown. The first tests put boxes on spreads and ask the
 * shared PageNumberContext for spread, page index and number. The later ones draw a master column
 * while the document's master-body cache names a body spread: the context copies the column's
 * text, has the installed text layout fill the copy, and draws that. CopyLayout stands in that
 * layout's place and records what it was told. The context outlives each test, so the fixtures
 * reset it in TearDown.
 */
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/portrayal/q7_page_number_context.h"
#include "core_engine/text/q7_column_flow_container.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_line_alignment.h"
#include "support/layout_fakes.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Q7_NS;
using pw_test::at;
using pw_test::boxLeaf;
using pw_test::rect;

namespace {

/// Five facing A4 pages: spreads of 1, 2 and 2 pages (page indexes 0 | 1 2 | 3 4).
class PageNumberContextTest : public ::testing::Test {
protected:
    // The context is a single shared instance: a host left set here would go on overriding answers
    // in the next test. TearDown runs before the document member is destroyed, so the host is
    // dropped while its node still exists.
    void TearDown() override { PageNumberContext::instance().clear(); }

    /// A 10 x 10 box whose centre lies at (cx, cy) of the spread's frame.
    LE_IF* boxOn(Spread& spread, double cx, double cy, double angle = 0.0)
    {
        // The rectangle runs from -5 to 5 on both axes, so its centre is the node's own origin and
        // stays at (cx, cy) whatever the angle.
        LE_IF* node = pw_test::appendOwned(spread.getWorkspace().getLayer(0).getLayoutRoot(),
                                           boxLeaf(rect(-5.0, -5.0, 10.0, 10.0), at(cx, cy, angle)));
        return node;
    }

    Document document{210.0, 297.0, 5, 1, true};
    PageNumberContext& context = PageNumberContext::instance();
};

TEST_F(PageNumberContextTest, PageFollowsTheCentreAcrossTheSpine)
{
    Spread& second = document.getBodyPages().getSpread(1);
    ASSERT_EQ(second.getPageCount(), 2u);
    const struct {
        double x;
        int64_t index;
    } cases[] = {{100.0, 1}, {210.0, 1}, {210.5, 2}, {400.0, 2}};
    // The pages are 210 wide, so the spine of this spread is at x = 210. A centre exactly on it
    // still belongs to the left page, index 1; 210.5 is already on the right page, index 2.
    // Numbers are one more than the index while the document's numbering is unchanged.
    for (const auto& c : cases) {
        LE_IF* node = boxOn(second, c.x, 100.0);
        EXPECT_EQ(context.spreadOf(*node), &second);
        EXPECT_EQ(context.pageIndexIn(*node, second), c.index) << c.x;
        EXPECT_EQ(context.pageNumberOf(*node), c.index + 1) << c.x;
    }
}

TEST_F(PageNumberContextTest, RotatedFrameIsPlacedByItsRotatedCentre)
{
    Spread& second = document.getBodyPages().getSpread(1);
    // The box's centre is 20 mm along its own x axis; a quarter turn puts it straight above.
    LE_IF* node = pw_test::appendOwned(second.getWorkspace().getLayer(0).getLayoutRoot(),
                                       boxLeaf(rect(15.0, -5.0, 10.0, 10.0), at(200.0, 50.0, M_PI / 2)));
    // Turned, the centre is at (200, 70), left of the spine at 210. Without the turn it is at
    // (220, 50), on the right page, although the node's own position is the same in both cases.
    EXPECT_EQ(context.pageIndexIn(*node, second), 1);
    node->setLocation(at(200.0, 50.0));
    EXPECT_EQ(context.pageIndexIn(*node, second), 2);
}

TEST_F(PageNumberContextTest, NumberingAndMasterSpreadsComeFromTheDocument)
{
    // startPage counts from 1, so 2 means page index 1, which gets number 10. Page index 0 comes
    // before the start and has no number, reported as -1.
    document.getPageNumbering().startPage = 2;
    document.getPageNumbering().startPageNumber = 10;
    LE_IF* first = boxOn(document.getBodyPages().getSpread(0), 100.0, 100.0);
    LE_IF* third = boxOn(document.getBodyPages().getSpread(2), 300.0, 100.0);
    EXPECT_EQ(context.pageNumberOf(*first), -1);
    // Page index 4 is the fourth numbered page.
    EXPECT_EQ(context.pageNumberOf(*third), 13);
    EXPECT_FALSE(context.isOnMasterSpread(*third));

    LE_IF* master = boxOn(document.getMasterPages().getSpread(0), 100.0, 100.0);
    EXPECT_TRUE(context.isOnMasterSpread(*master));

    // A node under no spread gets the neutral answers: no spread, not on a master, and number -1.
    auto loose = boxLeaf(rect(0.0, 0.0, 1.0, 1.0));
    EXPECT_EQ(context.spreadOf(*loose), nullptr);
    EXPECT_FALSE(context.isOnMasterSpread(*loose));
    EXPECT_EQ(context.pageNumberOf(*loose), -1);
}

TEST_F(PageNumberContextTest, HostOverridesOnlyItsOwnAnswers)
{
    LE_IF* master = boxOn(document.getMasterPages().getSpread(0), 100.0, 100.0);
    LE_IF* other = boxOn(document.getBodyPages().getSpread(1), 300.0, 100.0);
    // For the host, the given number and kind replace the answers worked out from its place: kind
    // 0 makes even a node on a master spread count as not being on one. Other nodes are still
    // placed by geometry, so the box at x = 300 on the second spread stays on page 3.
    context.set(master, 7, 0);
    EXPECT_EQ(context.pageNumberOf(*master), 7);
    EXPECT_FALSE(context.isOnMasterSpread(*master));
    EXPECT_EQ(context.pageNumberOf(*other), 3);

    context.clear();
    EXPECT_EQ(context.getMasterKind(), 0);
    EXPECT_EQ(context.getHost(), nullptr);
    EXPECT_TRUE(context.isOnMasterSpread(*master));
    EXPECT_EQ(context.pageNumberOf(*master), 1);
}

// The engine's start-up (the suite's environment) makes it text layout's page context.
TEST_F(PageNumberContextTest, InstalledAsTextLayoutsPageContext)
{
    PageContext_IF* hook = PageContextSeam::installed().get();
    ASSERT_EQ(hook, &context);
    LE_IF* node = boxOn(document.getBodyPages().getSpread(2), 300.0, 100.0);
    EXPECT_EQ(hook->pageNumberOf(*node), 5);
    // The opposite override to the one above: kind 1 makes a node on a body spread count as being
    // on a master.
    context.set(node, 42, 1);
    EXPECT_EQ(hook->pageNumberOf(*node), 42);
    EXPECT_TRUE(hook->isOnMasterSpread(*node));
}

/// Stands in for text layout: a pass over a flow other than the master's records what the page
/// context tells about its only container and fills that container with one line of as many
/// items as the page number it was told, each as wide as that number.
class CopyLayout : public TextLayout_IF {
public:
    // What one layout pass saw. The number of the master column is recorded next to that of the
    // copy, to show that the override for the copy does not reach the original.
    struct Pass {
        std::size_t items = 0;
        int64_t pageNumber = 0;
        bool onMaster = true;
        int64_t masterPageNumber = 0;
    };

    CopyLayout(const LE_IF& master) : m_master(master) {}

    void reflowFlow(Flow& flow) override
    {
        // Only a flow with exactly one container and no entries in lcInfos() is treated as a fresh
        // copy. Any other flow just has its overflow cleared and leaves no record, so passes
        // counts copies alone.
        if (flow.flowContainers().size() != 1 || flow.lcInfos().size() != 0) {
            flow.clearOverflow();
            return;
        }
        LEFlowContainer_IF& container = *flow.flowContainers().front();
        const PageContext_IF& pages = *PageContextSeam::installed().get();
        // Asked during the pass, because the context answers for the copy only while it is being
        // laid out; afterwards it has no host any more.
        const int64_t number = pages.pageNumberOf(container);
        passes.push_back({flow.size(), number, pages.isOnMasterSpread(container), pages.pageNumberOf(m_master)});
        double depth = 2.0;
        auto line = container.createBaselineAt(depth, 2.0, 1.0, LineMetrics{});
        // Number 3 gives three items at x = 0, 10 and 20, each 3 wide, so both the count and the
        // width of the logged boxes reveal the number used. A number of -1 would give an empty
        // line.
        for (int64_t i = 0; i < number; ++i) {
            CSItemPlacement placement;
            placement.contentPosition = flow.begin();
            auto item = std::make_unique<LE_CSItem>(
                pw_test::boxLeaf(rect(0.0, 0.0, static_cast<double>(number), 1.0)), false, placement);
            line->segments().at(0)->addItemNode(std::move(item), 10.0 * static_cast<double>(i), 1.0);
        }
        container.appendBaseline(std::move(line), LineMetrics{});
        flow.clearOverflow();
    }
    // The range is ignored and the whole flow laid out, so a pass is recorded in the same way
    // whichever of the two entry points is called.
    void reflowFrom(Flow& flow, const ParagraphIterator&, const ParagraphIterator&) override { reflowFlow(flow); }
    void appendFlowContainers(LE_IF&, Flow&) override {}
    Flow* flow(const LEFlowContainer_IF&) override { return nullptr; }
    void showOverflowMarker(LEFlowContainer_IF&, bool) override {}
    void setOverflowStop(LEFlowContainer_IF&, ContentPosition) override {}
    bool isOnMasterSpread(const LEFlowContainer_IF&) override { return false; }
    long pageNumberOf(const LEFlowContainer_IF&) override { return -1; }

    std::vector<Pass> passes;

private:
    const LE_IF& m_master;
    // Installs this object as the text layout for its own lifetime, so a test creates it before
    // drawing. As the last member it is set up after, and released before, the fields that a pass
    // uses.
    TextLayoutSeam::Scoped m_installation{unowned<TextLayout_IF>(*this)};
};

/// A two-paragraph master flow ("A#" and "BC") in a 100 x 50 column on the first master spread,
/// centred at x = 250: on a two-page body spread it lies on the right-hand page. The column
/// shows the first paragraph and the first item of the second, each item 7 mm wide.
class MasterTextTest : public PageNumberContextTest {
protected:
    void SetUp() override
    {
        m_pages.emplace(unowned<PageContext_IF>(context));
        // The new flow already holds one paragraph end. "A" and the page number go in front of it,
        // the rest behind, which gives six items: A, number, end, B, C, end. That puts mark, the
        // first paragraph's end, at offset 2.
        flow.insertItem(flow.begin(), std::make_unique<CodePointCSItem>('A', 0, 0));
        flow.insertItem(std::next(flow.begin()), std::make_unique<PageNumberCSItem>(0, 0));
        flow.pushBack(std::make_unique<CodePointCSItem>('B', 0, 0));
        flow.pushBack(std::make_unique<CodePointCSItem>('C', 0, 0));
        flow.pushBack(std::make_unique<CodePointCSItem>(0x2029, 1, 0));
        const auto mark = std::next(flow.begin(), 2);
        column = new LEColumnFlowContainer(nullptr, &flow, PWPathDef(rect(0, 0, 100, 50)), rect(0, 0, 100, 50),
                                           nullptr);
        column->setLocation(pw_test::at(200.0, 100.0));
        // The layout root takes ownership here; the member keeps a plain pointer that is valid as
        // long as the document's tree holds the node.
        document.getMasterPages().getSpread(0).getWorkspace().getLayer(0).getLayoutRoot().appendChild(std::unique_ptr<LE_IF>(column));
        // Shows the items at offsets 0 to 3, leaving out C and the last paragraph end, so the
        // second paragraph is cut after B.
        showItems(*column, {flow.begin(), std::next(flow.begin()), mark, std::next(mark)});
        drawBodySpread(1);
    }

    void TearDown() override
    {
        // Laid-out copies are kept from one draw to the next, so they are dropped here, while the
        // master flow and column they were made from still exist.
        context.forgetMasterText();
        PageNumberContextTest::TearDown();
    }

    static void showItems(LEColumnFlowContainer& container, const std::vector<ContentPosition>& items)
    {
        double depth = 2.0;
        auto line = container.createBaselineAt(depth, 2.0, 1.0, LineMetrics{});
        for (std::size_t i = 0; i < items.size(); ++i) {
            CSItemPlacement placement;
            placement.contentPosition = items[i];
            // Each box carries the flow position it stands for, which links the drawn line back to
            // the text. The width of 7 tells the master's own items from those of a copy, which
            // are as wide as the page number.
            auto item = std::make_unique<LE_CSItem>(pw_test::boxLeaf(rect(0, 0, 7, 1)), false, placement);
            line->segments().at(0)->addItemNode(std::move(item), 10.0 * static_cast<double>(i), 1.0);
        }
        container.appendBaseline(std::move(line), LineMetrics{});
    }

    void drawBodySpread(long index)
    {
        MasterBodyCacheManager& drawn = document.getMasterBodyCache();
        // In these tests 0 means that the master is drawn for a body spread, and 1 that it is
        // drawn for itself. The index and the spread pointer are set together, as they have to
        // name the same spread.
        drawn.value = 0;
        drawn.bodySpreadIndex = index;
        drawn.spread = &document.getBodyPages().getSpread(index);
    }

    /// Draws the column; returns whether it was drawn as a body page's copy, and the boxes drawn.
    std::pair<bool, std::vector<std::string>> draw(LEFlowContainer_IF& node)
    {
        // A new view for each draw keeps boxes from earlier draws out of the result.
        pw_test::RecordingView view;
        const bool copied = context.portrayWithBodyPageNumber(node, view, PWLocation(), PortrayContext{}, false);
        std::vector<std::string> boxes;
        for (const std::string& line : view.log()) {
            // True only for lines that begin with the words, as rfind is allowed to match at
            // position 0 alone.
            if (line.rfind("portray path", 0) == 0)
                boxes.push_back(line);
        }
        return {copied, boxes};
    }

    std::optional<PageContextSeam::Scoped> m_pages;
    Flow flow{1};
    LEColumnFlowContainer* column = nullptr;
};

TEST_F(MasterTextTest, CopyShowsTheBodyPagesNumberAndLeavesTheMasterAlone)
{
    CopyLayout layout(*column);
    const auto [copied, boxes] = draw(*column);
    ASSERT_TRUE(copied);
    // The copy got the shown paragraph and the whole of the one cut after its first item.
    ASSERT_EQ(layout.passes.size(), 1u);
    EXPECT_EQ(layout.passes[0].items, 6u);
    // The column's centre at x = 250 lies right of the spine at 210, so on spread 1 it falls on
    // page index 2, number 3.
    EXPECT_EQ(layout.passes[0].pageNumber, 3);
    EXPECT_FALSE(layout.passes[0].onMaster);
    EXPECT_EQ(layout.passes[0].masterPageNumber, context.pageNumberOf(*column));
    EXPECT_EQ(boxes, std::vector<std::string>(3, "portray path 0 0 3 1"));

    // The override ends with the draw: the context has no host, and the master column still has
    // its single line and its own place.
    EXPECT_EQ(context.getHost(), nullptr);
    EXPECT_EQ(column->baselineCount(), 1u);
    EXPECT_TRUE(context.isOnMasterSpread(*column));
}

TEST_F(MasterTextTest, EachBodyPageIsLaidOutOncePerLayoutOfTheMaster)
{
    CopyLayout layout(*column);
    for (int redraw = 0; redraw < 5; ++redraw) {
        drawBodySpread(1);
        ASSERT_TRUE(draw(*column).first);
        drawBodySpread(2);
        ASSERT_TRUE(draw(*column).first);
    }
    // Ten draws alternate between two body pages but need only two passes, so going back to a page
    // must find its earlier copy again.
    ASSERT_EQ(layout.passes.size(), 2u);
    EXPECT_EQ(layout.passes[1].pageNumber, 5);
    // Spread 2 is still the one being drawn, so this shows page 5 from the kept copy.
    EXPECT_EQ(draw(*column).second, std::vector<std::string>(5, "portray path 0 0 5 1"));

    // A new layout of the master flow makes every kept copy stale.
    flow.clearOverflow();
    EXPECT_EQ(draw(*column).second.size(), 5u);
    ASSERT_EQ(layout.passes.size(), 3u);
    document.getPageNumbering().startPage = 1;
    // Renumbering alone, without a new layout of the master, must also lead to a new copy: page
    // index 4 becomes 20 + 4 = 24, which gives 24 boxes of width 24.
    document.getPageNumbering().startPageNumber = 20;
    EXPECT_EQ(draw(*column).second, std::vector<std::string>(24, "portray path 0 0 24 1"));
    EXPECT_EQ(layout.passes.size(), 4u);
}

TEST_F(MasterTextTest, DrawingTheMasterColumnDrawsTheBodyPagesCopy)
{
    CopyLayout layout(*column);
    pw_test::RecordingView view;
    // Goes through the column's own portray instead of calling the context, to show that ordinary
    // drawing takes the same way to the copy.
    column->portray(view, PWLocation(), PortrayContext{}, /*cull=*/false);
    const auto boxes = std::count(view.log().begin(), view.log().end(), std::string("portray path 0 0 3 1"));
    EXPECT_EQ(boxes, 3);
    EXPECT_EQ(std::count(view.log().begin(), view.log().end(), std::string("portray path 0 0 7 1")), 0);
    EXPECT_EQ(layout.passes.size(), 1u);

    // Drawn as the master spread itself, the column shows its own lines.
    document.getMasterBodyCache().value = 1;
    pw_test::RecordingView master;
    column->portray(master, PWLocation(), PortrayContext{}, /*cull=*/false);
    // The four boxes are the items that SetUp placed: the whole first paragraph and B.
    EXPECT_EQ(std::count(master.log().begin(), master.log().end(), std::string("portray path 0 0 7 1")), 4);
}

TEST_F(MasterTextTest, ContainerIsDrawnItselfWhereNoCopyApplies)
{
    CopyLayout layout(*column);
    struct Case {
        const char* name;
        std::function<LEFlowContainer_IF*()> arrange;
    };
    const Case cases[] = {
        {"a master spread drawn for itself",
         [&] {
             document.getMasterBodyCache().value = 1;
             return column;
         }},
        {"no spread being drawn",
         [&] {
             document.getMasterBodyCache().spread = nullptr;
             return column;
         }},
        {"a container on a body spread",
         [&] {
             auto* body = new LEColumnFlowContainer(nullptr, &flow, PWPathDef(rect(0, 0, 100, 50)),
                                                    rect(0, 0, 100, 50), nullptr);
             document.getBodyPages().getSpread(1).getWorkspace().getLayer(0).getLayoutRoot().appendChild(std::unique_ptr<LE_IF>(body));
             showItems(*body, {flow.begin(), std::next(flow.begin())});
             return body;
         }},
        {"master text without a page number",
         [&] {
             auto* plain = new LEColumnFlowContainer(nullptr, &flow, PWPathDef(rect(0, 0, 100, 50)),
                                                     rect(0, 0, 100, 50), nullptr);
             document.getMasterPages().getSpread(0).getWorkspace().getLayer(0).getLayoutRoot().appendChild(std::unique_ptr<LE_IF>(plain));
             // The flow does contain a page number at offset 1, but this column shows only the
             // items at offsets 0 and 3. What counts is the text shown, not the flow behind it.
             showItems(*plain, {flow.begin(), std::next(flow.begin(), 3)});
             return plain;
         }},
        {"master text not laid out",
         [&] {
             auto* empty = new LEColumnFlowContainer(nullptr, &flow, PWPathDef(rect(0, 0, 100, 50)),
                                                     rect(0, 0, 100, 50), nullptr);
             document.getMasterPages().getSpread(0).getWorkspace().getLayer(0).getLayoutRoot().appendChild(std::unique_ptr<LE_IF>(empty));
             return empty;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before arrange(), since the first two cases change the cache and would
        // otherwise still affect the cases after them.
        drawBodySpread(1);
        LEFlowContainer_IF* node = c.arrange();
        EXPECT_FALSE(draw(*node).first);
    }
    // In none of these cases may a pass even begin.
    EXPECT_TRUE(layout.passes.empty());
}

TEST_F(MasterTextTest, WithoutLaidOutTextTheCopyIsBare)
{
    CopyLayout layout(*column);
    LEColumnFlowContainer empty(nullptr, &flow, PWPathDef(rect(0, 0, 100, 50)), rect(0, 0, 100, 50), nullptr);
    MasterTextLayout bare = context.layoutWithPageNumber(empty, 9);
    ASSERT_NE(bare.copy, nullptr);
    // A column without lines shows no text to copy, so the copy gets no flow and the layout is not
    // called.
    EXPECT_EQ(bare.flow, nullptr);
    EXPECT_TRUE(layout.passes.empty());

    // The number is passed in directly, so no body spread matters here. The copy gets its one line
    // from CopyLayout, and host and kind are back at their empty values afterwards.
    MasterTextLayout laidOut = context.layoutWithPageNumber(*column, 2);
    ASSERT_NE(laidOut.flow, nullptr);
    EXPECT_EQ(layout.passes.size(), 1u);
    EXPECT_EQ(dynamic_cast<LEFlowContainer_IF&>(*laidOut.copy).baselineCount(), 1u);
    EXPECT_EQ(context.getHost(), nullptr);
    EXPECT_EQ(context.getMasterKind(), 0);
}

} // namespace

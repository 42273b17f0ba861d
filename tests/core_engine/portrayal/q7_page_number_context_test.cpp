#include "core_engine/document/q7_document.h"
#include "core_engine/portrayal/q7_page_number_context.h"
#include "support/layout_fakes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Q7_NS;
using pw_test::at;
using pw_test::boxLeaf;
using pw_test::rect;

namespace {

/// Five facing A4 pages: spreads of 1, 2 and 2 pages (page indexes 0 | 1 2 | 3 4).
class PageNumberContextTest : public ::testing::Test {
protected:
    void TearDown() override { PageNumberContext::instance().clear(); }

    /// A 10 x 10 box whose centre lies at (cx, cy) of the spread's frame.
    LE_IF* boxOn(Spread& spread, double cx, double cy, double angle = 0.0)
    {
        auto leaf = boxLeaf(rect(-5.0, -5.0, 10.0, 10.0), at(cx, cy, angle));
        LE_IF* node = leaf.release();
        spread.getWorkspace().getLayer(0).getLayoutRoot().appendChild(node);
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
    auto leaf = boxLeaf(rect(15.0, -5.0, 10.0, 10.0), at(200.0, 50.0, M_PI / 2));
    LE_IF* node = leaf.release();
    second.getWorkspace().getLayer(0).getLayoutRoot().appendChild(node);
    EXPECT_EQ(context.pageIndexIn(*node, second), 1);
    node->setLocation(at(200.0, 50.0));
    EXPECT_EQ(context.pageIndexIn(*node, second), 2);
}

TEST_F(PageNumberContextTest, NumberingAndMasterSpreadsComeFromTheDocument)
{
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

    auto loose = boxLeaf(rect(0.0, 0.0, 1.0, 1.0));
    EXPECT_EQ(context.spreadOf(*loose), nullptr);
    EXPECT_FALSE(context.isOnMasterSpread(*loose));
    EXPECT_EQ(context.pageNumberOf(*loose), -1);
}

TEST_F(PageNumberContextTest, HostOverridesOnlyItsOwnAnswers)
{
    LE_IF* master = boxOn(document.getMasterPages().getSpread(0), 100.0, 100.0);
    LE_IF* other = boxOn(document.getBodyPages().getSpread(1), 300.0, 100.0);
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

} // namespace

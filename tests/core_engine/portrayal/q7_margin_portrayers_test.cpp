/*
 * Checks the guide lines that show a document's page margins and its bleed. Each portrayer holds
 * its lines as child guides, computed from the document's settings. The tests read those children
 * back as plain coordinates and compare them in order. After a setting changes, the matching
 * notify call on the document makes the portrayer rebuild its lines.
 */
#include "core_engine/document/q7_document.h"
#include "core_engine/portrayal/q7_guide.h"
#include "core_engine/portrayal/q7_margin_portrayers.h"
#include "portrayal_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Q7_NS;

namespace {

// A plain copy of one guide, so a result stays valid after the portrayer rebuilds its children. In
// the expected values kind 0 goes with horizontal lines and kind 1 with vertical ones.
struct Line {
    int kind;
    double x0, y0, x1, y1;
};

// Reads the children in order, and the tests index into that order. A child that is not a guide
// fails the test and is skipped, which leaves the list shorter.
std::vector<Line> linesOf(LE_IF& portrayer)
{
    std::vector<Line> lines;
    for (auto it = portrayer.getChildIterator(); !it->isAtEnd(); it->next()) {
        auto* guide = interfaceCast<LEGuide_IF>(*it->current(), kLEGuideInterface);
        EXPECT_NE(guide, nullptr);
        if (guide)
            lines.push_back({guide->getKind(), guide->getStart().x, guide->getStart().y, guide->getEnd().x,
                             guide->getEnd().y});
    }
    return lines;
}

// The fatal size check returns from this helper only, before any index can run past the end; the
// calling test goes on.
void expectLines(const std::vector<Line>& actual, const std::vector<Line>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].kind, expected[i].kind) << i;
        EXPECT_NEAR(actual[i].x0, expected[i].x0, 1e-9) << i;
        EXPECT_NEAR(actual[i].y0, expected[i].y0, 1e-9) << i;
        EXPECT_NEAR(actual[i].x1, expected[i].x1, 1e-9) << i;
        EXPECT_NEAR(actual[i].y1, expected[i].y1, 1e-9) << i;
    }
}

using MarginPortrayerTest = pw_test::PortrayalTest;

// The default margins are 15 on each side, so the lines lie at 297 - 15 = 282 and 15 in height,
// and at 15 and 210 - 15 = 195 across.
TEST_F(MarginPortrayerTest, SingleSidedA4MarginsSpanThePage)
{
    Document document(210.0, 297.0, 1, 1, false);
    LEMarginPortrayer margins(document, PWLocation(), 0);
    expectLines(linesOf(margins), {{0, 0, 282, 210, 282}, {0, 0, 15, 210, 15}, {1, 15, 0, 15, 297},
                                   {1, 195, 0, 195, 297}});
}

TEST_F(MarginPortrayerTest, FacingPagesPutTheInsideMarginAtTheSpine)
{
    Document document(210.0, 297.0, 3, 1, true);
    document.getMargins().left = 20.0;
    document.getMargins().right = 10.0;
    LEMarginPortrayer right(document, PWLocation(), 2);
    LEMarginPortrayer left(document, PWLocation(), 1);
    const std::vector<Line> r = linesOf(right);
    const std::vector<Line> l = linesOf(left);
    ASSERT_EQ(r.size(), 4u);
    ASSERT_EQ(l.size(), 4u);
    // The left setting of 20 acts as the inside margin. On the right-hand page it is measured from
    // the left edge, giving 20, and the outside margin lies at 210 - 10 = 200. The left-hand page
    // is mirrored: 210 - 20 = 190 and 10.
    EXPECT_DOUBLE_EQ(r[2].x0, 20.0);
    EXPECT_DOUBLE_EQ(r[3].x0, 200.0);
    EXPECT_DOUBLE_EQ(l[2].x0, 190.0);
    EXPECT_DOUBLE_EQ(l[3].x0, 10.0);
}

TEST_F(MarginPortrayerTest, EachPortrayerRebuildsOnlyOnItsOwnChange)
{
    Document document(210.0, 297.0, 3, 1, true);
    LEMarginPortrayer margins(document, PWLocation(), 0);
    LEBleedPortrayer bleed(document, document.getBodyPages(), 0);
    // The bleed is not in use yet, so this portrayer starts without lines, while the margin lines
    // already exist.
    EXPECT_EQ(bleed.getChildCount(), 0u);
    LE_IF* firstMarginLine = margins.getFirstChild();

    document.getBleed().use = true;
    document.getBleed().left = document.getBleed().right = document.getBleed().top = document.getBleed().bottom = 3.0;
    document.notifyBleedChange();
    // An unchanged address of the first child shows that the margins were not rebuilt by the bleed
    // notification.
    EXPECT_EQ(margins.getFirstChild(), firstMarginLine);
    // A lone first page: its outline 3 mm outside each edge.
    expectLines(linesOf(bleed), {{0, -3, 300, 213, 300}, {0, -3, -3, 213, -3}, {1, -3, -3, -3, 300},
                                 {1, 213, -3, 213, 300}});

    LE_IF* firstBleedLine = bleed.getFirstChild();
    document.getMargins().top = 30.0;
    document.notifyMarginChange();
    EXPECT_EQ(bleed.getFirstChild(), firstBleedLine);
    // The top margin is measured down from the page height: 297 - 30 = 267.
    EXPECT_DOUBLE_EQ(linesOf(margins)[0].y0, 267.0);
}

// Two pages of 210 meet at x = 210. The left value of 2 is the inside bleed and gives lines on
// both sides of the spine, at 208 and 212. The other bleeds of 3 put the outer edges at -3 and 420
// + 3 = 423.
TEST_F(MarginPortrayerTest, TwoPageFacingSpreadGetsTheInsideBleedOfEachPage)
{
    Document document(210.0, 297.0, 3, 1, true);
    BleedInfo& b = document.getBleed();
    b.use = true;
    b.left = 2.0;
    b.right = 3.0;
    b.top = b.bottom = 3.0;
    LEBleedPortrayer bleed(document, document.getBodyPages(), 1);
    expectLines(linesOf(bleed), {{0, -3, 300, 423, 300}, {0, -3, -3, 423, -3}, {1, -3, -3, -3, 300},
                                 {1, 208, -3, 208, 300}, {1, 423, -3, 423, 300}, {1, 212, -3, 212, 300}});
}

TEST_F(MarginPortrayerTest, OptionDecidesDrawingButGuidesStillHit)
{
    Document document(210.0, 297.0, 1, 1, false);
    LEMarginPortrayer margins(document, PWLocation(), 0);
    PortrayContext context;
    margins.portray(view, PWLocation(), context, false);
    // With no option set nothing is logged. The same view is used again below, so this also
    // confirms that the later entries come from the second call.
    EXPECT_TRUE(view.log().empty());
    context.options = 0x10;
    margins.portray(view, PWLocation(), context, false);
    EXPECT_FALSE(view.log().empty());

    pw_test::HitRecorder recorder;
    double tolerance = 1.0;
    // The vertical margin line is at x = 15, so the point at 15.5 is within the tolerance of 1.
    // Only the guide reports itself, not the portrayer that holds it.
    EXPECT_TRUE(margins.hit(view, PWPosition(15.5, 100.0), tolerance, &recorder, false));
    ASSERT_EQ(recorder.visited.size(), 1u);
    EXPECT_EQ(recorder.visited[0]->getDebugName(), "LEGuide");
    // These portrayers cannot be copied: clone() throws and returns no node.
    EXPECT_THROW(margins.clone(), Q7NotImplementedError);
}

} // namespace

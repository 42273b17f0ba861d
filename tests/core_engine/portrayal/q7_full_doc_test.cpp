/*
 * Builds facing and single-sided documents, wraps their body or master pages in an LEFullDoc and
 * checks the resulting tree: one LESpreadCanvas per spread, stacked downwards, with an
 * LESpreadContents that holds the page holders, guides and portrayers. The layout tests read
 * positions and debug names from that tree, while the hit and drawing tests send points or a
 * recording view through it. For a 41-page document, hits and culled drawing are compared with a
 * plain pass over every canvas, so narrowing the search may save work but not change a result. The
 * remaining tests take the span search behind that narrowing, the style pools and the single
 * portrayers on their own.
 */
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/portrayal/q7_full_doc.h"
#include "core_engine/portrayal/q7_grid_portrayer.h"
#include "core_engine/portrayal/q7_spread_portrayers.h"
#include "portrayal_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace Q7_NS;

namespace {

// Lists the immediate children in iterator order. Nodes wrapped inside a child show up only within
// that child's own debug name, as in LEStyledGeom[D: ...].
std::vector<std::string> childNames(LE_IF& node)
{
    std::vector<std::string> names;
    for (auto it = node.getChildIterator(); !it->isAtEnd(); it->next())
        names.push_back(it->current()->getDebugName());
    return names;
}

// Steps the iterator index times without testing for the end, so index must be below the model's
// child count. The cast to a reference throws std::bad_cast if the child is of another type,
// instead of yielding null.
LESpreadCanvas& canvasAt(LEFullDoc& model, std::size_t index)
{
    auto it = model.getChildIterator();
    for (std::size_t i = 0; i < index; ++i)
        it->next();
    return dynamic_cast<LESpreadCanvas&>(*it->current());
}

/// Counts the spines: the stroked-path guide nodes after the margins of a contents.
int spineCount(LE_IF& contents)
{
    // Only the last name is examined, so this relies on the spine being appended after the
    // margins. It tells none from some and returns at most 1.
    const std::vector<std::string> names = childNames(contents);
    return names.empty() || names.back() == "LEMarginPortrayer" ? 0 : 1;
}

using FullDocTest = pw_test::PortrayalTest;

// Five facing pages make spreads of one, two and two pages. The lone first page starts at the
// centre line, x = cw / 2. A pair starts one page width of 210 further left, which puts its inner
// edge on the centre line.
TEST_F(FullDocTest, FiveFacingPagesPlaceTheSpineOnTheCentreLine)
{
    Document document(210.0, 297.0, 5, 1, true);
    LEFullDoc model(document, document.getBodyPages());
    ASSERT_EQ(model.getChildCount(), 3u);
    const PWExtents pasteboard = document.getBodyPages().getPasteboardExtents();
    const double cw = pasteboard.width;
    const double ch = pasteboard.height;
    const double expectedX[] = {cw / 2.0, cw / 2.0 - 210.0, cw / 2.0 - 210.0};
    const int spines[] = {0, 1, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        LESpreadCanvas& canvas = canvasAt(model, i);
        EXPECT_EQ(canvas.getSpreadIndex(), i);
        // The 1.01 leaves a gap of a hundredth of a canvas height between neighbours: canvas 2
        // lies 2.02 heights below canvas 0.
        EXPECT_NEAR(canvas.getLocation().position.y, -1.01 * ch * static_cast<double>(i), 1e-9);
        LESpreadContents& contents = *canvas.getSpreadContents();
        EXPECT_NEAR(contents.getLocation().position.x, expectedX[i], 1e-9) << i;
        // 148.5 is half the page height of 297, so the pages are centred vertically on the
        // pasteboard.
        EXPECT_NEAR(contents.getLocation().position.y, ch / 2.0 - 148.5, 1e-9);
        EXPECT_EQ(spineCount(contents), spines[i]) << i;
        EXPECT_EQ(canvas.getLastChild()->getDebugName(), "LEBleedPortrayer");
    }
    // The list is compared whole, so the order counts too. Spread 1 has two pages, hence two page
    // holders and two margin portrayers, and the spine's stroked guide closes the list, which
    // spineCount depends on. The bleed portrayer is missing here because it is a child of the
    // canvas, not of the contents.
    EXPECT_EQ(childNames(*canvasAt(model, 1).getSpreadContents()),
              (std::vector<std::string>{"LEStyledGeom[D: LEStyledGeom[D: LEHost[LENullImpl]]]", "LEPageHolder", "LEPageHolder",
                                        "LEMasterSpreadPortrayer", "WorkspacePortrayer", "LEGridPortrayer",
                                        "LEMarginPortrayer", "LEMarginPortrayer",
                                        "LEStyledGeom[D: LEHost[LENullImpl]]"}));
    EXPECT_THROW(model.clone(), Q7NotImplementedError);
}

TEST_F(FullDocTest, LoneLastFacingPageEndsAtTheCentreLineAndSingleSidedSpreadsAreCentred)
{
    // Four facing pages make spreads of one, two and one. The last page stands alone but takes the
    // left-hand place, from cw / 2 - 210 to cw / 2, unlike the lone first page, which starts at
    // the centre line.
    Document facing(210.0, 297.0, 4, 1, true);
    LEFullDoc facingModel(facing, facing.getBodyPages());
    const double cw = facing.getBodyPages().getPasteboardExtents().width;
    EXPECT_NEAR(canvasAt(facingModel, 2).getSpreadContents()->getLocation().position.x, cw / 2.0 - 210.0, 1e-9);

    // Without facing pages each page is a spread of its own, and its middle lies on the centre
    // line: 105 is half of 210.
    Document single(210.0, 297.0, 2, 1, false);
    LEFullDoc singleModel(single, single.getBodyPages());
    const double singleWidth = single.getBodyPages().getPasteboardExtents().width;
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(canvasAt(singleModel, i).getSpreadContents()->getLocation().position.x, singleWidth / 2.0 - 105.0, 1e-9);
}

TEST_F(FullDocTest, MasterModelHasNoMasterPortrayer)
{
    Document document(210.0, 297.0, 3, 1, true);
    LEFullDoc model(document, document.getMasterPages());
    // Guards the loop below, which would pass without checking a thing if the model had no
    // canvases.
    ASSERT_GT(model.getChildCount(), 0u);
    for (auto it = model.getChildIterator(); !it->isAtEnd(); it->next()) {
        auto& canvas = dynamic_cast<LESpreadCanvas&>(*it->current());
        const std::vector<std::string> names = childNames(*canvas.getSpreadContents());
        ASSERT_FALSE(names.empty());
        for (const std::string& name : names)
            EXPECT_NE(name, "LEMasterSpreadPortrayer");
    }
}

// Remembers the last visited node that supports the given interface id; a later match replaces an
// earlier one. The pick is not reset between hits, so a query needs a fresh picker, and null means
// that no visited node matched.
struct KindPicker : LEVisitor_IF {
    explicit KindPicker(int id) : id(id) {}
    void visit(LE_IF& node) override
    {
        if (node.supports(id))
            picked = &node;
    }
    int id;
    LE_IF* picked = nullptr;
};

TEST_F(FullDocTest, PasteboardHitsTheCanvasAndPagesHitTheirHolders)
{
    Document document(210.0, 297.0, 3, 1, true);
    LEFullDoc model(document, document.getBodyPages());
    LESpreadCanvas& second = canvasAt(model, 1);
    const PWPosition contentsAt = second.getSpreadContents()->getLocation().position;
    const PWPosition canvasAt2 = second.getLocation().position;
    // Turns a point relative to the spread contents into model coordinates by adding the canvas
    // and contents positions. This holds because neither is rotated.
    auto global = [&](double x, double y) {
        return PWPosition(canvasAt2.x + contentsAt.x + x, canvasAt2.y + contentsAt.y + y);
    };

    // The second spread's pages cover x from 0 to 210 and from 210 to 420. So -50 hits bare
    // pasteboard, 300 hits the right page, and -0.5 misses the left page by less than the
    // tolerance of 1 and still picks it. Page numbers count from 0, with page 0 alone on the first
    // spread; the -1 is not read when no page is expected.
    const struct {
        PWPosition point;
        bool page;
        int64_t pageNumber;
    } cases[] = {{global(-50.0, 100.0), false, -1},
                 {global(300.0, 100.0), true, 2},
                 {global(-0.5, 100.0), true, 1}};
    for (const auto& c : cases) {
        KindPicker spreads(kLESpreadCanvasInterface);
        KindPicker pages(kLEPageInterface);
        double tolerance = 1.0;
        model.hit(view, c.point, tolerance, &spreads, false);
        model.hit(view, c.point, tolerance, &pages, false);
        EXPECT_EQ(spreads.picked, &second);
        // Must be an ASSERT: the check below dereferences the pick, which is null if no page was
        // hit.
        ASSERT_EQ(pages.picked != nullptr, c.page);
        if (c.page) {
            EXPECT_EQ(interfaceCast<LEPage_IF>(*pages.picked, kLEPageInterface)->getPage().pageNumber, c.pageNumber);
        }
    }
}

// A hit in a long document tests only the canvases near the point; it must pick what testing
// every canvas in turn picks, on the canvases' very edges and in the gaps between them too.
TEST_F(FullDocTest, AHitPicksWhatTestingEveryCanvasPicks)
{
    // A lone first page and twenty pairs give the 21 canvases asserted below.
    Document document(210.0, 297.0, 41, 1, true);
    LEFullDoc model(document, document.getBodyPages());
    ASSERT_EQ(model.getChildCount(), 21u);
    const double width = document.getBodyPages().getPasteboardExtents().width;
    const double height = document.getBodyPages().getPasteboardExtents().height;
    const double gap = 0.01 * height;
    // The reference answer: reject a point outside the model's bounds widened by the tolerance,
    // then offer it to the whole child list with no narrowing by height.
    const auto everyCanvas = [&](const PWPosition& point, double tolerance, LEVisitor_IF* visitor) {
        if (!isPositionInBounds(layout_detail::widenBounds(model.getRenderBounds(view), tolerance), point))
            return false;
        return layout_detail::hitChildren(model.childList(), view, point, tolerance, visitor);
    };
    struct Point {
        std::string name;
        PWPosition at;
    };
    std::vector<Point> points{{"above the first", PWPosition(width / 2.0, height + 1.0)},
                              {"far below the last", PWPosition(width / 2.0, -40.0 * height)},
                              {"beside the first", PWPosition(-1.0, height / 2.0)},
                              {"beside the last", PWPosition(width + 1.0, -20.0 * 1.01 * height + height / 2.0)}};
    // Both ends, their direct neighbours and one canvas from the middle, since a search by halving
    // is most likely to slip by one at the ends.
    for (const std::size_t index : {0u, 1u, 9u, 19u, 20u}) {
        const LE_IF& canvas = canvasAt(model, index);
        const PWBounds bounds = transformBounds(canvas.getStyledBounds(), canvas.getLocation());
        const double top = bounds.origin.y + bounds.extents.height;
        const double bottom = bounds.origin.y;
        const std::string name = "canvas " + std::to_string(index) + " ";
        // std::nextafter gives the closest double above or below an edge, so a comparison that
        // takes < for <= shows up even where a fixed small step would jump over it.
        for (const auto& [where, y] : std::vector<std::pair<std::string, double>>{
                 {"top edge", top},
                 {"just above the top", std::nextafter(top, 1e300)},
                 {"just under the top", std::nextafter(top, -1e300)},
                 {"middle", (top + bottom) / 2.0},
                 {"bottom edge", bottom},
                 {"just under the bottom", std::nextafter(bottom, -1e300)},
                 {"mid gap below", bottom - gap / 2.0}}) {
            points.push_back({name + where, PWPosition(width / 3.0, y)});
            points.push_back({name + where + " at the left edge", PWPosition(0.0, y)});
        }
    }
    // 0.8 gap: a point in a gap reaches the canvases on both sides, and the lower one wins.
    for (const double tolerance : {0.0, 1.0, 0.8 * gap, -1.0}) {
        for (const Point& point : points) {
            SCOPED_TRACE(point.name + ", tolerance " + std::to_string(tolerance));
            // Separate pickers for the two ways of searching and for the two kinds, because a
            // picker keeps its earlier find when a later hit matches nothing.
            KindPicker spreads(kLESpreadCanvasInterface);
            KindPicker expectedSpreads(kLESpreadCanvasInterface);
            KindPicker pages(kLEPageInterface);
            KindPicker expectedPages(kLEPageInterface);
            double used = tolerance;
            EXPECT_EQ(model.hit(view, point.at, used, &spreads, false),
                      everyCanvas(point.at, tolerance, &expectedSpreads));
            EXPECT_EQ(spreads.picked, expectedSpreads.picked);
            model.hit(view, point.at, used, &pages, false);
            everyCanvas(point.at, tolerance, &expectedPages);
            EXPECT_EQ(pages.picked, expectedPages.picked);
        }
    }
    // The table reaches both outcomes: a gap within the tolerance is picked, one outside it not.
    KindPicker inGap(kLESpreadCanvasInterface);
    double tolerance = 0.8 * gap;
    const PWBounds second = transformBounds(canvasAt(model, 1).getStyledBounds(), canvasAt(model, 1).getLocation());
    // The point lies half a gap from canvas 1 and half a gap from canvas 2. A tolerance of 0.8 gap
    // reaches both, and the lower one is picked; with 0 it reaches neither.
    model.hit(view, PWPosition(width / 3.0, second.origin.y - gap / 2.0), tolerance, &inGap, false);
    EXPECT_EQ(inGap.picked, &canvasAt(model, 2));
    KindPicker outside(kLESpreadCanvasInterface);
    tolerance = 0.0;
    EXPECT_FALSE(model.hit(view, PWPosition(width / 3.0, second.origin.y - gap / 2.0), tolerance, &outside, false));
}

// Halving needs spans whose bottoms and tops both fall down the list; a span that rises, has
// no height of its own or holds a NaN cannot follow.
TEST(StackedSpansTest, FollowingAndFindingSpansAroundAHeight)
{
    const std::vector<StackedSpan> none;
    // Each entry is a bottom and then a top. The second and third spans overlap between 70 and 72,
    // which is allowed, since only the order of bottoms and of tops matters.
    const std::vector<StackedSpan> spans{{90.0, 100.0}, {70.0, 80.0}, {50.0, 72.0}, {30.0, 40.0}};
    // With no spans before it, a span needs only a bottom not above its top; equal values pass,
    // NaN does not.
    EXPECT_TRUE(stacksBelow(none, {5.0, 5.0}));
    EXPECT_FALSE(stacksBelow(none, {6.0, 5.0}));
    EXPECT_FALSE(stacksBelow(none, {std::nan(""), 5.0}));
    // The last span is 30 to 40. A top of 40 equals its top and may follow, 41 rises above it, and
    // a bottom of 31 rises above its bottom of 30.
    EXPECT_TRUE(stacksBelow(spans, {10.0, 40.0}));
    EXPECT_FALSE(stacksBelow(spans, {10.0, 41.0}));
    EXPECT_FALSE(stacksBelow(spans, {31.0, 35.0}));
    EXPECT_FALSE(stacksBelow(spans, {10.0, std::nan("")}));

    using Range = std::pair<std::size_t, std::size_t>;
    // Ranges are half open: they begin at the first span whose bottom less the reach is at or
    // below y, and end before the first whose top plus the reach is below y. For y = 85 and reach
    // 5, 90 - 5 meets 85, so the range begins at 0; 80 + 5 meets it and 72 + 5 does not, so it
    // ends at 2. With reach 0 both ends are 1, an empty range in the gap.
    const struct {
        double y;
        double reach;
        Range range;
    } cases[] = {{120.0, 0.0, {0, 0}},  {100.0, 0.0, {0, 1}}, {95.0, 0.0, {0, 1}}, {85.0, 0.0, {1, 1}},
                 {85.0, 5.0, {0, 2}},   {75.0, 0.0, {1, 2}},  {72.0, 0.0, {1, 3}}, {60.0, 0.0, {2, 3}},
                 {30.0, 0.0, {3, 4}},   {29.0, 0.5, {4, 4}},  {10.0, 0.0, {4, 4}}, {60.0, 100.0, {0, 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + " within " + std::to_string(c.reach));
        const Range range = stackedSpansAround(spans, c.y, c.reach);
        EXPECT_EQ(range, c.range);
        // Every span that comes within reach lies in the range.
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const bool near = spans[i].bottom - c.reach <= c.y && c.y <= spans[i].top + c.reach;
            if (near) {
                EXPECT_TRUE(range.first <= i && i < range.second) << i;
            }
        }
    }
    EXPECT_EQ(stackedSpansAround(none, 1.0, 1.0), Range(0, 0));
}

TEST_F(FullDocTest, PortrayNamesTheSpreadInTheMasterBodyCacheAndFillsTheCanvas)
{
    // Three facing pages give spreads 0 and 1. After the pass the cache names spread 1, and the
    // clipping region has been set and restored once for each of the two canvases.
    Document document(210.0, 297.0, 3, 1, true);
    LEFullDoc model(document, document.getBodyPages());
    model.portray(view, PWLocation(), PortrayContext(), false);
    EXPECT_EQ(document.getMasterBodyCache().bodySpreadIndex, 1);
    EXPECT_EQ(document.getMasterBodyCache().value, 0);
    EXPECT_EQ(document.getMasterBodyCache().spread, &document.getBodyPages().getSpread(1));
    EXPECT_EQ(count("setClippingRegion"), 2);
    EXPECT_EQ(count("restoreClippingRegion"), 2);
}

// A culling pass of a long document draws what testing every canvas draws, wherever the view
// stands, and tests only the canvases near a view that shows a few.
TEST_F(FullDocTest, ACullingPassDrawsTheCanvasesEveryCanvasTestedWouldDraw)
{
    Document document(210.0, 297.0, 41, 1, true);
    LEFullDoc model(document, document.getBodyPages());
    const std::size_t canvases = model.getChildCount();
    ASSERT_EQ(canvases, 21u);
    const double height = document.getBodyPages().getPasteboardExtents().height;
    const double width = document.getBodyPages().getPasteboardExtents().width;
    // Canvas k lies from 1.01 k canvas heights below the first canvas's bottom to one height
    // above that.
    struct Case {
        const char* name;
        double down;   // the view's top, in canvas heights below the first canvas's top
        double height; // in canvas heights
        bool few;
    };
    // In these units canvas k covers 1.01 k to 1.01 k + 1. The view from 6.9 to 7.4 therefore
    // meets canvas 6, which ends at 7.06, and canvas 7, which begins at 7.07, while the one from
    // 7.061 to 7.069 fits in the gap between them.
    const Case cases[] = {{"the first canvas", 0.1, 0.5, true},  {"across two canvases", 6.9, 0.5, true},
                          {"in a gap", 7.061, 0.008, true},      {"the last canvas", 20.5, 0.3, true},
                          {"above them all", -3.0, 1.0, true},   {"below them all", 30.0, 2.0, true},
                          {"eight of them", 4.5, 8.0, false},    {"the whole book", -1.0, 40.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Turns the distance down from the first canvas's top into a y coordinate, which grows
        // upwards; that top lies at y = height.
        const double top = height * (1.0 - c.down);
        view.setVisibleArea(PWBounds(PWPosition(-10.0, top - c.height * height), PWPosition(width / 2.0, top)));
        view.clear();
        for (auto child = model.getChildIterator(); !child->isAtEnd(); child->next())
            child->current()->portray(view, PWLocation(), PortrayContext(), true);
        // Taken as a copy, because the view is cleared and used again for the model's own pass.
        const std::vector<std::string> everyCanvasTested = view.log();
        const int testsOfEvery = view.visibilityTests();
        view.clear();
        model.portray(view, PWLocation(), PortrayContext(), true);
        EXPECT_EQ(view.log(), everyCanvasTested);
        // Fewer visibility tests are demanded only where the view shows a few canvases; for the
        // wide views just the drawing has to agree.
        if (c.few) {
            EXPECT_LT(view.visibilityTests(), testsOfEvery);
        }
    }
}

TEST_F(FullDocTest, RebuildingFindsTheSameStyleIndexes)
{
    // The first model registers whatever styles it needs and is destroyed before the counters are
    // read. If the second finds them again, neither counter moves. The pools are shared through
    // instance(), so the counters are compared with each other and not with fixed numbers.
    Document document(210.0, 297.0, 3, 1, true);
    { LEFullDoc first(document, document.getBodyPages()); }
    const uint32_t strokes = RenderStylePools::instance()->strokeIndex.nextIndex();
    const uint32_t fills = RenderStylePools::instance()->fillIndex.nextIndex();
    { LEFullDoc second(document, document.getBodyPages()); }
    EXPECT_EQ(RenderStylePools::instance()->strokeIndex.nextIndex(), strokes);
    EXPECT_EQ(RenderStylePools::instance()->fillIndex.nextIndex(), fills);
}

using SpreadPortrayerTest = pw_test::PortrayalTest;

TEST_F(SpreadPortrayerTest, GridDrawsOnlyWithItsOptionAndNeverHits)
{
    Document document(210.0, 297.0, 1, 1, false);
    LEGridPortrayer grid(document.getGrid(), PWExtents(420.0, 297.0));
    grid.portray(view, PWLocation(), PortrayContext(), false);
    EXPECT_TRUE(view.log().empty());
    PortrayContext context;
    // This option bit turns the grid on; with the default context above, nothing at all reached
    // the view's log.
    context.options = 0x800;
    grid.portray(view, PWLocation(), context, false);
    ASSERT_GE(view.log().size(), 3u);
    EXPECT_EQ(view.log()[1], "setClippingRegion");
    // An A4 grid every 5 mm: 60 horizontal and 43 vertical lines, each a stroked guide path.
    EXPECT_EQ(count("portray styled path"), 60 + 43);
    EXPECT_EQ(view.log().back(), "restoreClippingRegion");
    // The clip takes the 420 wide extents passed in, although the lines are counted from the 210
    // by 297 page: steps of 5 from 0 to 295 make 60, and from 0 to 210 make 43.
    pw_test::expectBounds(grid.getClipRegion().bounds(), 0, 0, 420, 297);
    double tolerance = 5.0;
    EXPECT_FALSE(grid.hit(view, PWPosition(10.0, 10.0), tolerance, nullptr, false));
    // Invalid bounds mean the grid has no extent of its own to report, even though it draws.
    EXPECT_FALSE(grid.getBounds().valid);
}

TEST_F(SpreadPortrayerTest, ClonesDrawTheSameWorkspaceAndNeverHit)
{
    Document document(210.0, 297.0, 1, 1, false);
    Workspace& workspace = document.getBodyPages().getSpread(0).getWorkspace();
    WorkspacePortrayer portrayer(workspace, pw_test::rect(0, 0, 500, 400));
    std::unique_ptr<LE_IF> copy = portrayer.clone();
    auto& clone = dynamic_cast<WorkspacePortrayer&>(*copy);
    // The clone refers to the same workspace object instead of copying it, so the workspace has to
    // outlive both. The bounds are carried over, but the clone starts without a parent.
    EXPECT_EQ(&clone.getWorkspace(), &workspace);
    EXPECT_EQ(clone.getParent(), nullptr);
    pw_test::expectBounds(clone.getBounds(), 0, 0, 500, 400);
    pw_test::HitRecorder recorder;
    double tolerance = 1.0;
    EXPECT_FALSE(clone.hit(view, PWPosition(1.0, 1.0), tolerance, &recorder, false));
    EXPECT_TRUE(recorder.visited.empty());

    LEMasterSpreadPortrayer master(document, 1);
    auto masterCopy = master.clone();
    EXPECT_EQ(dynamic_cast<LEMasterSpreadPortrayer&>(*masterCopy).getMasterSpreadIndex(), 1);
    EXPECT_FALSE(master.hit(view, PWPosition(1.0, 1.0), tolerance, &recorder, false));
    // An index with no master spread behind it is accepted on construction; the range error comes
    // only when the portrayer draws.
    LEMasterSpreadPortrayer stale(document, 99);
    EXPECT_THROW(stale.portray(view, PWLocation(), PortrayContext(), false), Q7RangeError);
}

} // namespace

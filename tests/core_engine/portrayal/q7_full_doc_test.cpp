#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/portrayal/q7_full_doc.h"
#include "core_engine/portrayal/q7_grid_portrayer.h"
#include "core_engine/portrayal/q7_spread_portrayers.h"
#include "portrayal_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

std::vector<std::string> childNames(LE_IF& node)
{
    std::vector<std::string> names;
    for (auto it = node.getChildIterator(); !it->isAtEnd(); it->next())
        names.push_back(it->current()->getDebugName());
    return names;
}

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
    const std::vector<std::string> names = childNames(contents);
    return names.empty() || names.back() == "LEMarginPortrayer" ? 0 : 1;
}

using FullDocTest = pw_test::PortrayalTest;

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
        EXPECT_NEAR(canvas.getLocation().position.y, -1.01 * ch * static_cast<double>(i), 1e-9);
        LESpreadContents& contents = *canvas.getSpreadContents();
        EXPECT_NEAR(contents.getLocation().position.x, expectedX[i], 1e-9) << i;
        EXPECT_NEAR(contents.getLocation().position.y, ch / 2.0 - 148.5, 1e-9);
        EXPECT_EQ(spineCount(contents), spines[i]) << i;
        EXPECT_EQ(canvas.getLastChild()->getDebugName(), "LEBleedPortrayer");
    }
    EXPECT_EQ(childNames(*canvasAt(model, 1).getSpreadContents()),
              (std::vector<std::string>{"LEStyledGeom[D: LEStyledGeom[D: LEHost[LENullImpl]]]", "LEPageHolder", "LEPageHolder",
                                        "LEMasterSpreadPortrayer", "WorkspacePortrayer", "LEGridPortrayer",
                                        "LEMarginPortrayer", "LEMarginPortrayer",
                                        "LEStyledGeom[D: LEHost[LENullImpl]]"}));
    EXPECT_THROW(model.clone(), Q7NotImplementedError);
}

TEST_F(FullDocTest, LoneLastFacingPageEndsAtTheCentreLineAndSingleSidedSpreadsAreCentred)
{
    Document facing(210.0, 297.0, 4, 1, true);
    LEFullDoc facingModel(facing, facing.getBodyPages());
    const double cw = facing.getBodyPages().getPasteboardExtents().width;
    EXPECT_NEAR(canvasAt(facingModel, 2).getSpreadContents()->getLocation().position.x, cw / 2.0 - 210.0, 1e-9);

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
    for (auto it = model.getChildIterator(); !it->isAtEnd(); it->next()) {
        auto& canvas = dynamic_cast<LESpreadCanvas&>(*it->current());
        for (const std::string& name : childNames(*canvas.getSpreadContents()))
            EXPECT_NE(name, "LEMasterSpreadPortrayer");
    }
}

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
    auto global = [&](double x, double y) {
        return PWPosition(canvasAt2.x + contentsAt.x + x, canvasAt2.y + contentsAt.y + y);
    };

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
        ASSERT_EQ(pages.picked != nullptr, c.page);
        if (c.page) {
            EXPECT_EQ(interfaceCast<LEPage_IF>(*pages.picked, kLEPageInterface)->getPage().pageNumber, c.pageNumber);
        }
    }
}

TEST_F(FullDocTest, PortrayNamesTheSpreadInTheMasterBodyCacheAndFillsTheCanvas)
{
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
    const Case cases[] = {{"the first canvas", 0.1, 0.5, true},  {"across two canvases", 6.9, 0.5, true},
                          {"in a gap", 7.061, 0.008, true},      {"the last canvas", 20.5, 0.3, true},
                          {"above them all", -3.0, 1.0, true},   {"below them all", 30.0, 2.0, true},
                          {"eight of them", 4.5, 8.0, false},    {"the whole book", -1.0, 40.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double top = height * (1.0 - c.down);
        view.setVisibleArea(PWBounds(PWPosition(-10.0, top - c.height * height), PWPosition(width / 2.0, top)));
        view.clear();
        for (auto child = model.getChildIterator(); !child->isAtEnd(); child->next())
            child->current()->portray(view, PWLocation(), PortrayContext(), true);
        const std::vector<std::string> everyCanvasTested = view.log();
        const int testsOfEvery = view.visibilityTests();
        view.clear();
        model.portray(view, PWLocation(), PortrayContext(), true);
        EXPECT_EQ(view.log(), everyCanvasTested);
        if (c.few) {
            EXPECT_LT(view.visibilityTests(), testsOfEvery);
        }
    }
}

TEST_F(FullDocTest, RebuildingFindsTheSameStyleIndexes)
{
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
    context.options = 0x800;
    grid.portray(view, PWLocation(), context, false);
    ASSERT_GE(view.log().size(), 3u);
    EXPECT_EQ(view.log()[1], "setClippingRegion");
    // An A4 grid every 5 mm: 60 horizontal and 43 vertical lines, each a stroked guide path.
    EXPECT_EQ(count("portray styled path"), 60 + 43);
    EXPECT_EQ(view.log().back(), "restoreClippingRegion");
    pw_test::expectBounds(grid.getClipRegion().bounds(), 0, 0, 420, 297);
    double tolerance = 5.0;
    EXPECT_FALSE(grid.hit(view, PWPosition(10.0, 10.0), tolerance, nullptr, false));
    EXPECT_FALSE(grid.getBounds().valid);
}

TEST_F(SpreadPortrayerTest, ClonesDrawTheSameWorkspaceAndNeverHit)
{
    Document document(210.0, 297.0, 1, 1, false);
    Workspace& workspace = document.getBodyPages().getSpread(0).getWorkspace();
    WorkspacePortrayer portrayer(workspace, pw_test::rect(0, 0, 500, 400));
    std::unique_ptr<LE_IF> copy = portrayer.clone();
    auto& clone = dynamic_cast<WorkspacePortrayer&>(*copy);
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
    LEMasterSpreadPortrayer stale(document, 99);
    EXPECT_THROW(stale.portray(view, PWLocation(), PortrayContext(), false), Q7RangeError);
}

} // namespace

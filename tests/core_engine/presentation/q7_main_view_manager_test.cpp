// The main view manager: zoom limits, view bounds from the screen model, scrolling by steps
// and pages, and showing pages and spreads; indices that name nothing change nothing.

#include "presentation_fixture.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/presentation/q7_main_view_manager.h"
#include "support/recording_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Q7_NS::test {
namespace {

// The base fixture supplies the view and the helpers that place and read it; this one adds a
// document, a context and the manager that drives the view. The manager is held by pointer because
// it needs the view, which is ready only once the base SetUp has run. Tests that need pages or
// spreads call rebuildView first, while the others set the scroll bounds by hand.
class MainViewManagerTest : public BoundedViewTest {
protected:
    void SetUp() override
    {
        BoundedViewTest::SetUp();
        m_context.document = &m_document;
        m_context.pageManager = &m_document.getBodyPages();
        m_manager = std::make_unique<MainViewManager>(m_context, *m_view);
    }
    // The manager goes first, while the view, context and document it was built on still exist.
    void TearDown() override { m_manager.reset(); }

    /// Where the view stands: its origin and scale.
    struct Placement {
        double x;
        double y;
        double scale;
    };
    Placement placement() const { return {at().x, at().y, m_view->getScale().x}; }
    // The comparison is exact on purpose: a call that is to be ignored must not even set the same
    // place again with a rounding error. Only the x scale is compared.
    void expectUnchanged(const Placement& before) const
    {
        EXPECT_EQ(at().x, before.x);
        EXPECT_EQ(at().y, before.y);
        EXPECT_EQ(m_view->getScale().x, before.scale);
    }
    /// The bounds of a node of the model in model coordinates (unrotated nodes).
    static PWBounds globalBounds(const LE_IF& node)
    {
        // A default location becomes the node's global origin. Bounds store their centre
        // separately from their origin, so both must be shifted by the same amount.
        PWLocation location;
        leLocationToGlobal(node, location);
        PWBounds bounds = node.getBounds();
        bounds.origin += location.position;
        bounds.centre += location.position;
        return bounds;
    }

    Document m_document{210.0, 297.0, 3, 1, true};
    pw_test::RecordingPresentationContext m_context;
    std::unique_ptr<MainViewManager> m_manager;
};

TEST_F(MainViewManagerTest, ZoomIsKeptWithinOneAndTenThousandPerCent)
{
    struct Case {
        double asked;
        double zoom;
    };
    // The scale is 100 divided by the zoom, so 250 % gives 0.4. Asking for 0.5 % is held at 1 %
    // and gives 100, and 20000 % is held at 10000 % and gives 0.01.
    for (const Case& c : {Case{0.5, 1.0}, Case{20000.0, 10000.0}, Case{250.0, 250.0}, Case{1.0, 1.0}}) {
        SCOPED_TRACE(c.asked);
        m_manager->setZoom(c.asked);
        EXPECT_NEAR(m_manager->getZoom(), c.zoom, 1e-9);
        EXPECT_NEAR(m_view->getScale().x, 100.0 / c.zoom, 1e-12);
    }
    const Placement before = placement();
    // NaN compares false with both limits, so plain clamping could let it through into the scale.
    // The call has to leave the view as it was.
    m_manager->setZoom(std::numeric_limits<double>::quiet_NaN());
    expectUnchanged(before);
}

TEST_F(MainViewManagerTest, ZoomingKeepsTheMiddleOfTheViewWhereTheBoundsAllow)
{
    m_view->setScrollBounds(area(-1000, -1000, 3000, 3000));
    placeAt(200, 300);
    // At 100 % the view shows 100 x 200 mm, so an origin of (200, 300) has its centre at (250,
    // 400). At 400 % it shows 25 x 50 mm, and the origin must move to (237.5, 375) to keep that
    // centre.
    const PWPosition centre = m_view->getVisibleCentre();
    m_manager->setZoom(400);
    EXPECT_NEAR(m_view->getVisibleCentre().x, centre.x, 1e-9);
    EXPECT_NEAR(m_view->getVisibleCentre().y, centre.y, 1e-9);
    EXPECT_NEAR(m_view->getVisibleExtents().width, 25.0, 1e-12);

    // Still at 400 %, the centre is now (-987.5, -975). Keeping it at 100 % would put the origin
    // at (-1037.5, -1075), outside the bounds, so here the bounds win over the centre.
    placeAt(-1000, -1000);
    m_manager->setZoom(100);
    EXPECT_DOUBLE_EQ(at().x, -1000) << "clamped at the lower-left corner of the bounds";
    EXPECT_DOUBLE_EQ(at().y, -1000);
}

TEST_F(MainViewManagerTest, TheViewBoundsAreTheModelsWithTenMillimetresAround)
{
    // Single pages of 420 / 3.66 by 297 / 1.2 mm make a pasteboard of 420 by 297 mm.
    Document document(420.0 / 3.66, 297.0 / 1.2, 1, 1, false);
    m_context.document = &document;
    m_context.pageManager = &document.getBodyPages();
    m_manager->rebuildView();
    const PWBounds model = m_manager->getMainModel().getRoot().getRenderBounds(*m_view);
    ASSERT_TRUE(model.valid);
    EXPECT_NEAR(model.extents.width, 420.0, 1e-9);
    EXPECT_NEAR(model.extents.height, 297.0, 1e-9);
    EXPECT_NEAR(model.origin.x, 0.0, 1e-9);
    EXPECT_NEAR(model.origin.y, 0.0, 1e-9);

    // Ten millimetres on each side turn 420 x 297 into 440 x 317 with its origin at (-10, -10).
    // The centre stays at (210, 148.5), since the margin is the same all round.
    const PWBounds& bounds = m_view->getScrollBounds();
    EXPECT_TRUE(bounds.valid);
    EXPECT_EQ(bounds.kind, PWBounds::Area);
    EXPECT_NEAR(bounds.origin.x, -10.0, 1e-9);
    EXPECT_NEAR(bounds.origin.y, -10.0, 1e-9);
    EXPECT_NEAR(bounds.extents.width, 440.0, 1e-9);
    EXPECT_NEAR(bounds.extents.height, 317.0, 1e-9);
    EXPECT_NEAR(bounds.centre.x, 210.0, 1e-9);
    EXPECT_NEAR(bounds.centre.y, 148.5, 1e-9);
}

TEST_F(MainViewManagerTest, AnEmptyModelLeavesBoundsThatCountAsFitting)
{
    m_context.document = nullptr;
    m_manager->rebuildView();
    // With no document there is nothing to measure, so the bounds are marked invalid. The calls
    // that follow must cope with that state instead of computing from the bounds.
    EXPECT_FALSE(m_view->getScrollBounds().valid);
    EXPECT_NO_THROW(m_manager->resizeView());
    EXPECT_NO_THROW(m_manager->setZoom(50));
    EXPECT_DOUBLE_EQ(m_view->getVisibleCentre().x, 0.0) << "the nothing there is centred";
    EXPECT_NO_THROW(m_manager->scrollPage(BoundedViewManager_IF::kVertical, true));
    EXPECT_NO_THROW(m_manager->zoomToPage(0));
    EXPECT_NO_THROW(m_manager->showSpread(0, kShowFitted));
}

TEST_F(MainViewManagerTest, AStepMovesTheViewByWholeDevicePixelsSoThePictureCanBeMoved)
{
    // A wheel notch at 96 dpi asks for 37.8 pixels: a part of a pixel would have the window
    // draw everything again instead of moving the picture it holds.
    m_view->setScrollBounds(area(-5000, -5000, 10000, 10000));
    struct Case {
        double scale;
        double amount;
    };
    // The scales and amounts are chosen so that most steps do not come out as whole pixels by
    // themselves. The wide bounds above keep clamping from shortening a step.
    for (const Case& c : {Case{1.0, 5.3}, Case{0.37, 5.0}, Case{2.9, 0.26}, Case{1.0, 3.0}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", amount " << c.amount);
        m_view->setScale(ViewScale{c.scale, c.scale});
        placeAt(100.123, 200.456);
        for (const int axis : {BoundedViewManager_IF::kVertical, BoundedViewManager_IF::kHorizontal}) {
            const bool vertical = axis == BoundedViewManager_IF::kVertical;
            // The shift is measured by where the world origin lands on the device before and after
            // the step, which is how far a picture already drawn would have to move.
            const PWPosition before = m_view->worldToDevice(PWPosition(0.0, 0.0));
            m_manager->scrollStep(axis, true, c.amount);
            const PWPosition moved = m_view->worldToDevice(PWPosition(0.0, 0.0)) - before;
            const double pixels = vertical ? moved.y : moved.x;
            // A step covers 2 x amount x scale in world units, and dividing by the world width of
            // one pixel gives the pixels asked for. The pixel's x size serves both axes because
            // the two scales are equal.
            const double asked = 2.0 * c.amount * c.scale / (m_view->deviceToWorld(PWPosition(1.0, 1.0)) -
                                                              m_view->deviceToWorld(PWPosition(0.0, 0.0))).x;
            EXPECT_NEAR(pixels, std::round(pixels), 1e-9) << "whole pixels";
            // Rounding to the nearest pixel may add or drop up to half a pixel. The sign is left
            // out, as only the distance matters here.
            EXPECT_LE(std::fabs(std::fabs(pixels) - asked), 0.5) << "as far as asked, to the nearest pixel";
            EXPECT_EQ(vertical ? moved.x : moved.y, 0.0);
        }
    }
}

TEST_F(MainViewManagerTest, ScrollsByStepsPagesOffsetsAndScrollBarPositions)
{
    m_view->setScrollBounds(area(0, 0, 1000, 1000));
    m_view->setScale(ViewScale{0.5, 0.5}); // 200 %: the view shows 50 x 100
    placeAt(400, 400);
    // The second argument means down for the vertical axis and right when false for the horizontal
    // one. Steps are rounded to whole pixels, so the exact 397 also needs 3 mm to be a whole
    // number of this view's pixels.
    m_manager->scrollStep(BoundedViewManager_IF::kVertical, true, 3);
    EXPECT_DOUBLE_EQ(at().y, 397) << "0.5 x 2 x 3 mm down";
    m_manager->scrollStep(BoundedViewManager_IF::kHorizontal, false, 10);
    EXPECT_DOUBLE_EQ(at().x, 410);
    m_manager->scrollPage(BoundedViewManager_IF::kHorizontal, false);
    EXPECT_DOUBLE_EQ(at().x, 460) << "one visible width";
    m_manager->scrollPage(BoundedViewManager_IF::kVertical, true);
    EXPECT_DOUBLE_EQ(at().y, 297);
    // From x 460 the offset would reach 1460, but a view 50 wide inside bounds ending at 1000 can
    // start no further than 950. The y offset is within range and applies in full, 297 - 20 = 277.
    m_manager->scrollByOffset(PWPosition(1000, -20));
    EXPECT_DOUBLE_EQ(at().x, 950) << "clamped to the bounds";
    EXPECT_DOUBLE_EQ(at().y, 277);
    const double fraction = 1.0;
    // Fraction 1 is the bottom end of the vertical scroll bar, which is y 0 because y grows
    // upwards.
    m_manager->scrollToFraction(BoundedViewManager_IF::kVertical, &fraction);
    EXPECT_DOUBLE_EQ(at().y, 0);
    EXPECT_EQ(&m_manager->getBoundedView(), m_view.get());
    EXPECT_EQ(&m_manager->getScreenView(), static_cast<ScreenView_IF*>(m_view.get()));
}

TEST_F(MainViewManagerTest, ShowsAndFitsPagesAndSpreadsAndIgnoresIndicesThatNameNone)
{
    // The model must be built first, as pages and spreads are looked up among its nodes.
    m_manager->rebuildView();
    ASSERT_TRUE(m_manager->initView());
    m_manager->setZoom(100);
    const Placement before = placement();
    // Valid pages are 0 to 2 and valid spreads 0 and 1, so 3 and 2 are the first indices past the
    // end. One comparison after all seven calls is enough, since none of them may move or scale
    // the view.
    m_manager->zoomToPage(-1);
    m_manager->zoomToPage(3);
    m_manager->zoomToPageWidth(-3);
    m_manager->zoomToSpread(2);
    m_manager->zoomToSpreadCanvas(-1);
    m_manager->showPage(99, kShowFitted);
    m_manager->showSpread(-1, kShowAtCurrentZoom);
    expectUnchanged(before);

    MainModel& model = m_manager->getMainModel();
    m_manager->showPage(2, kShowAtCurrentZoom);
    EXPECT_EQ(m_view->getScale().x, before.scale) << "the zoom is kept";
    const PWBounds page = globalBounds(*model.getPageHolder(2));
    EXPECT_NEAR(m_view->getVisibleCentre().x, page.centre.x, 1e-6);
    // The page (297 mm) is taller than the view (200 mm): it opens at its top, with a little
    // room above it, not in its middle.
    const PWBounds visible = m_view->getVisibleArea();
    // At 100 % the view is 200 mm high, so the gap above the page must be more than 0 and less
    // than 20 mm.
    const double top = m_view->getVisibleCentre().y + visible.extents.height / 2.0;
    const double pageTop = page.origin.y + page.extents.height;
    EXPECT_GT(top, pageTop) << "the page's top edge shows";
    EXPECT_LT(top - pageTop, 0.1 * visible.extents.height) << "with little room above it";

    // At a zoom that shows the whole page, it is centred.
    m_manager->setZoom(50);
    m_manager->showPage(2, kShowAtCurrentZoom);
    EXPECT_NEAR(m_view->getVisibleCentre().x, page.centre.x, 1e-6);
    // At 50 % the view is 400 mm high, so the 297 mm page height fits and the page is centred
    // vertically instead of being aligned to its top.
    EXPECT_NEAR(m_view->getVisibleCentre().y, page.centre.y, 1e-6);

    // Fitting takes the larger of the two scales needed: the width asks for 210 x 1.05 / 100 =
    // 2.205 and the height for 297 x 1.05 / 200 = 1.559, so the width decides.
    m_manager->showPage(0, kShowFitted);
    const PWBounds first = globalBounds(*model.getPageHolder(0));
    // A page 210 mm wide fitted with 5 % room into a view 100 mm wide (and 200 mm high).
    EXPECT_NEAR(m_view->getScale().x, 210.0 * 1.05 / 100.0, 1e-9);
    EXPECT_NEAR(m_view->getVisibleCentre().y, first.centre.y, 1e-6);

    // Fitting to the page width takes a further 10 % of room on top of the 5 %, giving a scale of
    // 2.4255 instead of 2.205.
    m_manager->zoomToPageWidth(1);
    EXPECT_NEAR(m_view->getScale().x, 210.0 * 1.05 * 1.1 / 100.0, 1e-9);
    // The spread is 420 mm across, so the scale is 4.41; its height would need only 1.559.
    m_manager->zoomToSpread(1);
    EXPECT_NEAR(m_view->getScale().x, 420.0 * 1.05 / 100.0, 1e-9) << "two pages side by side fit across";
}

} // namespace
} // namespace Q7_NS::test

// The document view's scroll area: scrolling, scroll bar positions, zooming and resizing keep
// the visible area inside the bounds; everything else reaches the wrapped screen view.

#include "presentation_fixture.h"

#include "core_engine/geometry/q7_line_segment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Q7_NS::test {
namespace {

constexpr int H = BoundedView::kHorizontal;
constexpr int V = BoundedView::kVertical;
// Zero leaves the relative flag unset, so the amount names the wanted origin itself and not a
// distance from the current one.
constexpr int kAbsolute = 0;
constexpr int kRelative = BoundedView::kRelative;

TEST_F(BoundedViewTest, ScrollingStaysWithinTheBounds)
{
    // The view shows 100 x 200 of content 300 x 500.
    m_view->setScrollBounds(area(0, 0, 300, 500));
    struct Case {
        int axis;
        int mode;
        double amount;
        double x;
        double y;
    };
    // The cases run in order on one view, so each relative amount counts from where the case
    // before stopped: 300 - 50 gives 250, and 150 + 500 is held at 300 - 100 = 200. Reordering
    // them changes the expected places.
    const Case cases[] = {
        {V, kAbsolute, 400, 0, 300},   // the top of the view would pass the top: the last 200 mm
        {V, kRelative, -50, 0, 250},
        {V, kRelative, -1000, 0, 0},
        {H, kAbsolute, 150, 150, 0},
        {H, kRelative, 500, 200, 0},
        {H, kAbsolute, -20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        m_view->scroll(c.axis, c.mode, &c.amount);
        EXPECT_DOUBLE_EQ(at().x, c.x);
        EXPECT_DOUBLE_EQ(at().y, c.y);
    }
}

TEST_F(BoundedViewTest, AScrollBarPositionShowsTheTopOrTheLeftEndAtZero)
{
    // Bounds that start below zero show that their origin enters the sum. The visible origin may
    // run from -10 to 190 across and from -20 to 280 up, which is the content less the view.
    m_view->setScrollBounds(area(-10, -20, 300, 500));
    struct Case {
        int axis;
        double fraction;
        double x;
        double y;
    };
    // The vertical bar runs downwards while y grows upwards, so a quarter of the way gives 280 -
    // 0.25 * 300 = 205. The horizontal cases keep that 205, since a bar moves its own axis alone.
    const Case cases[] = {
        {V, 0.0, 0, 280},     // O.y + room: the top of the content
        {V, 1.0, 0, -20},
        {V, 0.25, 0, 205},
        {H, 0.0, -10, 205},
        {H, 1.0, 190, 205},
        {H, 7.0, 190, 205},   // past the end of the bar: its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        m_view->scrollToFraction(c.axis, &c.fraction);
        EXPECT_DOUBLE_EQ(at().x, c.x);
        EXPECT_DOUBLE_EQ(at().y, c.y);
    }
}

TEST_F(BoundedViewTest, ContentSmallerThanTheViewIsCentredAcrossAndTopAlignedDown)
{
    m_view->setScrollBounds(area(0, 0, 60, 120));
    // A place far outside the bounds, so that the resize below has to bring the view back although
    // the size stays 100 x 200.
    placeAt(500, 500);
    resize(100, 200);
    EXPECT_DOUBLE_EQ(at().x, 30 - 50);
    EXPECT_DOUBLE_EQ(at().y, 120 - 200);

    // The scale multiplies the extent shown: at 2 the view covers 200 x 400, so half its width is
    // 100 and the origin across becomes -70.
    m_view->setScale(ViewScale{2, 2});
    EXPECT_DOUBLE_EQ(at().x, 30 - 100) << "centred again at every zoom";
    EXPECT_DOUBLE_EQ(at().y, 120 - 400);

    const double amount = 40;
    m_view->scroll(H, kRelative, &amount);
    EXPECT_DOUBLE_EQ(at().x, -70) << "an axis where the content fits does not scroll";
}

TEST_F(BoundedViewTest, ResizingKeepsTheUpperLeftCornerWhereTheBoundsAllow)
{
    m_view->setScrollBounds(area(0, 0, 1000, 1000));
    placeAt(100, 300); // the top edge at 500
    // The corner that stays is the upper left, while the location is the lower left, so y has to
    // change: 500 - 120 = 380. At a height of 700 the same corner would need y = -200, which the
    // bounds raise to 0.
    resize(150, 120);
    EXPECT_DOUBLE_EQ(at().x, 100);
    EXPECT_DOUBLE_EQ(at().y, 380);
    resize(150, 700);
    EXPECT_DOUBLE_EQ(at().y, 0) << "the bottom of the bounds stops it";
    // From x = 100 a width of 950 would reach 1050, so the origin goes back to 1000 - 950 = 50.
    resize(950, 700);
    EXPECT_DOUBLE_EQ(at().x, 50) << "the right edge of the bounds pushes it back";
}

TEST_F(BoundedViewTest, BoundsWithoutExtentCountAsContentThatFits)
{
    // An empty model gives invalid bounds: all zero.
    m_view->setScrollBounds(PWBounds());
    // The ratio is the visible extent over that of the bounds, and a zero extent makes it
    // infinite. The placing below still has to give finite numbers: centred across at 0 - 50,
    // top-aligned at 0 - 200.
    const auto ratio = m_view->getVisibleToBoundsRatio();
    EXPECT_TRUE(std::isinf(ratio.first));
    EXPECT_TRUE(std::isinf(ratio.second));
    EXPECT_NO_THROW(resize(100, 200));
    EXPECT_DOUBLE_EQ(at().x, -50);
    EXPECT_DOUBLE_EQ(at().y, -200);
    const double amount = 30;
    EXPECT_NO_THROW(m_view->scroll(V, kRelative, &amount));
    EXPECT_NO_THROW(m_view->setScale(ViewScale{2, 2}));
    EXPECT_DOUBLE_EQ(at().x, -100);

    // A line of content (no height) and a view resized to nothing.
    m_view->setScrollBounds(area(0, 0, 300, 0));
    EXPECT_NO_THROW(resize(0, 0));
    EXPECT_EQ(m_view->getVisibleToBoundsRatio().first, 0.0);
    // The amount is still 30 here, far past the end of the bar, and the axis has no height to
    // scroll over.
    EXPECT_NO_THROW(m_view->scrollToFraction(V, &amount));
}

class CountingExtension : public BoundedViewExtension_IF {
public:
    CountingExtension(int& calls, int& deaths) : m_calls(calls), m_deaths(deaths) {}
    ~CountingExtension() override { ++m_deaths; }
    void call() override { ++m_calls; }

private:
    // References to the test's own counters, so that a destruction can still be read after the
    // extension is gone.
    int& m_calls;
    int& m_deaths;
};

TEST_F(BoundedViewTest, AnAttachedExtensionIsOwnedUntilReplacedOrTheViewGoes)
{
    int calls = 0;
    int deaths = 0;
    // Nothing is attached yet; the count of 1 below comes from the second call alone.
    m_view->callExtension();
    m_view->attachExtension(std::make_unique<CountingExtension>(calls, deaths));
    m_view->callExtension();
    EXPECT_EQ(calls, 1);
    m_view->attachExtension(std::make_unique<CountingExtension>(calls, deaths));
    EXPECT_EQ(deaths, 1);
    // The view is a fixture member and would outlive this body's locals. Releasing it here lets
    // the second extension's destructor count while the counter still exists.
    m_view.reset();
    EXPECT_EQ(deaths, 2);
}

TEST_F(BoundedViewTest, DrawingAndBufferOperationsReachTheWrappedView)
{
    // SetUp has already begun drawing on this canvas, so the counts start afresh here.
    m_canvas->resetCounts();
    m_view->activate();
    m_view->portray(PWLineSegDef(PWPosition(0, 0), PWPosition(10, 10)), 0);
    m_view->deactivate();
    EXPECT_EQ(m_canvas->count("portray segment"), 1);
    EXPECT_FALSE(m_view->hasDirtyRegions());
    m_view->addModelRegion(area(0, 0, 5, 5));
    EXPECT_TRUE(m_view->hasDirtyRegions());
    m_view->clearBuffer();
    m_view->updateScreenFromBuffer();
    EXPECT_EQ(m_buffer->clears, 1);
    EXPECT_EQ(m_buffer->wholeCopies, 1);

    // The factor becomes the scale, and the 100 mm wide canvas then shows 4 * 100 = 400 mm.
    m_view->setExtentsFactor(ViewScale{4, 4});
    EXPECT_EQ(m_view->getScale().x, 4.0);
    EXPECT_DOUBLE_EQ(m_view->getVisibleExtents().width, 400.0);
    m_canvas->setPrepareResult(false);
    EXPECT_FALSE(m_view->beginDrawing());
}

} // namespace
} // namespace Q7_NS::test

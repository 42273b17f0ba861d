/*
 * Moves and clicks the mouse over a five-star view and checks the rating, the reports to its
 * delegate and the drawn pixels. Until a click the rating follows the pointer's x; a click latches
 * it, after which hovering and leaving change nothing until another click or a reset. A recording
 * delegate notes the star count at each report, so tests can compare both the values and the
 * number of reports.
 */
#include "ui/widgets/PWStarRatingsView.h"

#include "support/qt_test_application.h"
#include "uikit/view_pixels.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include <vector>

using namespace Q7_NS;
using pw_test::renderView;

namespace {

/// Records the view's reports with the star count at each.
struct RecordingHost : PWStarRatingsViewDelegate {
    std::vector<int64_t> changes;
    std::vector<int64_t> latches;
    void selectionDidChangeForStarRatingsView(PWStarRatingsView& view) override
    {
        changes.push_back(view.numSelectedStars());
    }
    void selectionDidLatchForStarRatingsView(PWStarRatingsView& view) override
    {
        latches.push_back(view.numSelectedStars());
    }
};

/// A 400 by 100 view (centre line x 200) in the active window.
class StarRatingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(400, 100);
        view.setDelegate(&host);
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    void hover(int x, int y = 50) { QTest::mouseMove(&view, QPoint(x, y)); }
    // Sends the leave event straight to the view, so it has been handled when this returns and the
    // real pointer need not move.
    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&view, &event);
    }

    QApplication& application = pw_test::qtTestApplication();
    // Declared before the view, which holds a pointer to it: members are destroyed in reverse
    // order, so the delegate outlives the view.
    RecordingHost host;
    PWStarRatingsView view;
};

} // namespace

TEST_F(StarRatingsTest, TheFirstStarsLeftEdgeStartsTheRating)
{
    // The first star's left edge is at 200 - 166 = 34.
    struct Case {
        int x;
        int64_t stars;
    };
    // The steps lie 68 apart, at 34, 102, 170, 238 and 306, and each edge already belongs to its
    // star: 101 still gives one star, 102 gives two. Right of the last star the count stays at
    // five.
    const Case cases[] = {{33, 0}, {34, 1}, {101, 1}, {102, 2}, {170, 3}, {238, 4}, {306, 5}, {399, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        hover(c.x);
        EXPECT_EQ(view.numSelectedStars(), c.stars);
    }
    hover(250, 5);
    hover(250, 95);
    EXPECT_EQ(view.numSelectedStars(), 4) << "only x counts";
}

TEST_F(StarRatingsTest, AClickAtTheFirstEdgeGivesOneStar)
{
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(34, 50));
    EXPECT_TRUE(view.isLatched());
    EXPECT_EQ(view.numSelectedStars(), 1);
    ASSERT_EQ(host.latches.size(), 1U);
    EXPECT_EQ(host.latches.back(), 1);

    // Unlatched, x 300 would give four stars, as it lies between 238 and 306.
    hover(300);
    EXPECT_EQ(view.numSelectedStars(), 1) << "latched: hovering changes nothing";
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(240, 50));
    EXPECT_EQ(view.numSelectedStars(), 4) << "a second click changes a fixed rating";
}

TEST_F(StarRatingsTest, LeavingBeforeAClickClearsTheStarsButNotAfter)
{
    hover(120);
    ASSERT_EQ(view.numSelectedStars(), 2);
    leave();
    EXPECT_EQ(view.numSelectedStars(), 0);
    EXPECT_EQ(host.changes.back(), 0);

    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 50));
    // Taken after the click, so that a report caused by leaving a latched view would show up as a
    // larger count.
    const size_t reports = host.changes.size();
    leave();
    EXPECT_EQ(view.numSelectedStars(), 2);
    EXPECT_EQ(host.changes.size(), reports);

    view.reset();
    EXPECT_FALSE(view.isLatched());
    hover(200);
    EXPECT_EQ(view.numSelectedStars(), 3) << "after reset the view follows the pointer again";
}

TEST_F(StarRatingsTest, AClickLeftOfAllStarsLatchesNoneAndStillTells)
{
    // Left of the first edge at 34, so the rating is zero, yet the click latches it and is
    // reported like any other.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 50));
    EXPECT_TRUE(view.isLatched());
    EXPECT_EQ(view.numSelectedStars(), 0);
    ASSERT_EQ(host.latches.size(), 1U);
    EXPECT_EQ(host.latches.back(), 0);
}

TEST_F(StarRatingsTest, APressedButtonDrawsTheStarsLargerAndPaler)
{
    // The first star's centre is (64, 50); its top point reaches 30 up, the pressed one 34.5.
    const QPoint aboveNormalTip(64, 50 - 32);
    // The other sample point is at y 18, between the normal tip at 50 - 30 = 20 and the pressed
    // tip at 50 - 34.5 = 15.5, so only the larger star covers it.
    const QPoint centre(64, 50);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    QImage image = renderView(view);
    const QColor pressed = image.pixelColor(centre);
    EXPECT_NE(image.pixelColor(aboveNormalTip), pw_test::kUntouched) << "the larger star";
    EXPECT_GT(pressed.red(), 200);
    EXPECT_LT(pressed.blue(), 60);

    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    image = renderView(view);
    EXPECT_EQ(image.pixelColor(aboveNormalTip), pw_test::kUntouched);
    EXPECT_EQ(image.pixelColor(centre), QColor(255, 128, 0)) << "opaque orange once latched";
    EXPECT_NE(pressed, image.pixelColor(centre)) << "translucent while pressed";
    // Star centres are 68 apart, so the fourth is at 64 + 204 = 268, beyond the single star that x
    // 100 selects.
    const QColor unlit = image.pixelColor(64 + 3 * 68, 50);
    EXPECT_EQ(unlit, QColor(170, 170, 170)) << "the fourth star is grey";
}

TEST_F(StarRatingsTest, StarsAreFilledPentagramsFromTheTop)
{
    const QPainterPath& star = view.starShape();
    EXPECT_NEAR(star.elementAt(0).x, 0.0, 1e-6);
    // In the shape's own coordinates up is positive y, the reverse of widget coordinates.
    EXPECT_FLOAT_EQ(static_cast<float>(star.elementAt(0).y), 30.0F);
    EXPECT_TRUE(star.contains(QPointF(0, 0))) << "the centre is filled";
    // A pentagram's line crosses itself and runs twice around the middle; the odd-even rule would
    // leave that middle hollow.
    EXPECT_EQ(star.fillRule(), Qt::WindingFill);
    EXPECT_FLOAT_EQ(static_cast<float>(view.scaledStarShape().elementAt(0).y), 34.5F);
}

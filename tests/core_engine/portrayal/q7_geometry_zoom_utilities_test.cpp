/*
 * Checks the helpers that measure placed graphics, zoom and scroll a view, flip a shape and find
 * the column nearest to a point. The view helpers change the FakeBoundedView they are given, so
 * those tests read its scale and offset afterwards; the measuring helpers are checked by what they
 * return. Most expected values are worked out by hand from small rectangles, quarter turns and
 * moves, which shows whether rotation and translation are applied in the right order.
 */
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/text/q7_column_flow_container.h"
#include "support/fake_bounded_view.h"
#include "support/fake_colours.h"
#include "support/layout_fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

using namespace Q7_NS;
using pw_test::FakeBoundedView;
using pw_test::rect;

namespace {

TEST(GeometryZoomUtilitiesTest, PathAtLocationRotatesThenMoves)
{
    const PWPathDef square(rect(0.0, 0.0, 10.0, 20.0));
    // The quarter turn sends (x, y) to (-y, x), so the 10 by 20 box covers x from -20 to 0 and y
    // from 0 to 10, and the move by 100 then gives x from 80 to 100. Moving first would put it at
    // y from 100 to 110 instead.
    const PWBounds b = pathBoundsAtLocation(square, PWLocation(PWPosition(100.0, 0.0), PWOrientation(M_PI / 2)));
    ASSERT_TRUE(b.valid);
    EXPECT_NEAR(b.origin.x, 80.0, 1e-9);
    EXPECT_NEAR(b.origin.y, 0.0, 1e-9);
    EXPECT_NEAR(b.extents.width, 20.0, 1e-9);
    EXPECT_NEAR(b.extents.height, 10.0, 1e-9);
}

TEST(GeometryZoomUtilitiesTest, ZoomAboutAPointKeepsItOnScreenWithinTheLimits)
{
    FakeBoundedView view(PWExtents(800.0, 600.0));
    view.scrollX(50.0);
    view.scrollY(-20.0);
    const PWPosition point(210.0, 130.0);
    const PWPosition before = view.onScreen(point);
    // Zooming in by 2 halves the scale, as a smaller scale shows less of the document. The offset
    // has to change with it, or the point would drift on screen.
    zoomByFactorAbout(point, view, 2.0, 10000.0, 1.0);
    EXPECT_DOUBLE_EQ(view.getScale().x, 0.5);
    EXPECT_DOUBLE_EQ(view.getScale().y, 0.5);
    EXPECT_NEAR(view.onScreen(point).x, before.x, 1e-9);
    EXPECT_NEAR(view.onScreen(point).y, before.y, 1e-9);

    view.setScale(ViewScale{0.01, 0.01});
    // A further factor of 2 would give 0.005, but the scale is already at its limit and stays at
    // 0.01.
    zoomByFactorAbout(point, view, 2.0, 10000.0, 1.0);
    EXPECT_DOUBLE_EQ(view.getScale().x, 0.01);
    EXPECT_DOUBLE_EQ(view.getScale().y, 0.01);
}

TEST(GeometryZoomUtilitiesTest, ZoomToFitClampsAndRejectsAZeroExtent)
{
    FakeBoundedView view(PWExtents(800.0, 600.0));
    auto huge = pw_test::boxLeaf(rect(0.0, 0.0, 1e6, 1e6));
    // Fitting a million units into a height of 600 would need a scale of about 1667; the result is
    // held at 100.
    zoomToFitNode(*huge, view, 1.0);
    EXPECT_DOUBLE_EQ(view.getScale().x, 100.0);

    view.setScale(ViewScale{2.0, 2.0});
    auto line = pw_test::boxLeaf(rect(0.0, 0.0, 0.0, 50.0));
    // One zero extent is enough to throw, although the height of 50 could be fitted. The exception
    // comes before the view is touched, so the scale of 2 set above survives.
    EXPECT_THROW(zoomToFitNode(*line, view, 1.0), Q7DivideByZeroError);
    EXPECT_DOUBLE_EQ(view.getScale().x, 2.0);

    auto box = pw_test::boxLeaf(rect(0.0, 0.0, 400.0, 100.0), pw_test::at(1000.0, 500.0));
    zoomToFitNode(*box, view, 1.0);
    // The width needs 400 / 800 = 0.5 and the height 100 / 600, about 0.17; the larger one wins so
    // that both fit. The view then shows 400 by 300, and the offset plus half of that is the box's
    // centre, (1200, 550).
    EXPECT_DOUBLE_EQ(view.getScale().x, 0.5);
    EXPECT_NEAR(view.getOffset().x + 200.0, 1200.0, 1e-9);
    EXPECT_NEAR(view.getOffset().y + 150.0, 550.0, 1e-9);
}

TEST(GeometryZoomUtilitiesTest, ScrollToShowBoundsMovesOnlyWhatSticksOut)
{
    const struct {
        PWBounds bounds;
        bool scrolls;
        double x, y;
    } cases[] = {
        {rect(10, 10, 50, 50), false, 0, 0},
        // Right only: its right edge a fifth of the spare width inside the view.
        {rect(120, 10, 50, 50), true, 120 + 25 - (25 + 0.8 * 50), 0},
        // Left only: its left edge a fifth of the spare width inside.
        {rect(-30, 10, 50, 50), true, -30 + 25 - (25 + 0.2 * 50), 0},
        // Wider than the view: centred.
        {rect(-100, 10, 300, 50), true, 50 - 50, 0},
        {rect(10, 90, 50, 50), true, 0, 115 - (25 + 0.8 * 50)},
    };
    for (const auto& c : cases) {
        FakeBoundedView view(PWExtents(100.0, 100.0));
        EXPECT_EQ(scrollToShowBounds(c.bounds, view), c.scrolls);
        EXPECT_NEAR(view.getOffset().x, c.x, 1e-9);
        EXPECT_NEAR(view.getOffset().y, c.y, 1e-9);
        if (!c.scrolls) {
            EXPECT_EQ(view.scrolls, 0);
        }
    }
}

} // namespace

namespace {

TEST(GeometryZoomUtilitiesTest, GraphicBoundsAndRotationReadout)
{
    // Installed before the shape is made, as its default style needs a colour manager.
    Q7_NS::test::FakeColourManager::install();
    auto element = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(rect(0, 0, 10, 20)), false));
    element->setLocation(PWLocation(PWPosition(100.0, 50.0), PWOrientation(M_PI / 2)));
    const PWBounds inParent = shapeBoundsInParent(*element);
    ASSERT_TRUE(inParent.valid);
    EXPECT_NEAR(inParent.origin.x, 80.0, 1e-9);
    EXPECT_NEAR(inParent.origin.y, 50.0, 1e-9);
    EXPECT_NEAR(shapeBoundsInSpread(*element).origin.x, 80.0, 1e-9);

    // Starts as true so that the check below proves the call writes false for a shape that is no
    // line.
    bool line = true;
    EXPECT_NEAR(rotationReadout(*element, line), 90.0, 1e-9);
    EXPECT_FALSE(line);
    // Just clockwise of zero reads as 0; the radian angle is not snapped.
    element->setLocation(PWLocation(PWPosition(), PWOrientation(-0.0005)));
    // -0.0005 radians is about -0.03 degrees, which would otherwise read as roughly 359.97.
    EXPECT_EQ(rotationReadout(*element, line), 0.0);
    EXPECT_NEAR(graphicRotationAngle(*element, line), 6.283185307179586 - 0.0005, 1e-12);
}

} // namespace

namespace {

TEST(GeometryZoomUtilitiesTest, FlipKeepsTheOutlineCentreAndMirrorsTheRotation)
{
    Q7_NS::test::FakeColourManager::install();
    const double angles[] = {0.0, 0.3};
    for (double angle : angles) {
        auto element = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(rect(0, 0, 10, 20)), false));
        // The box's local origin is a corner, not its centre, so negating the angle alone would
        // swing the outline away. At angle 0 the centre to be kept is (105, 60).
        element->setLocation(PWLocation(PWPosition(100.0, 50.0), PWOrientation(angle)));
        const PWBounds before = shapeBoundsInSpread(*element);
        flipGraphicInPlace(*element, false);
        const PWBounds after = shapeBoundsInSpread(*element);
        EXPECT_NEAR(after.centre.x, before.centre.x, 1e-9) << angle;
        EXPECT_NEAR(after.centre.y, before.centre.y, 1e-9) << angle;
        EXPECT_NEAR(element->getLocation().orientation.angle, -angle, 1e-12);
    }
}


/// A frame node at a location inside a parent moved by (100, 0), holding columns 40 mm wide
/// with a 10 mm gutter (centres at x = 20, 70, 120, ...), plus one child that is no column.
struct ColumnFrame {
    // The tree is built from the inside out, and the raw pointers are taken before ownership moves
    // into the parent. They stay valid because moving a unique_ptr leaves the node where it is;
    // root owns the whole tree, so frame and columns are usable only as long as the fixture lives.
    explicit ColumnFrame(int columnCount, const PWLocation& location)
    {
        auto group = std::make_unique<pw_test::BoxGroup>(pw_test::BoxImpl(pw_test::rect(0, 0, 300, 300)));
        group->setLocation(pw_test::at(100.0, 0.0));
        auto frameHost = std::make_unique<pw_test::BoxGroup>(pw_test::BoxImpl(pw_test::rect(0, 0, 200, 100)));
        frameHost->setLocation(location);
        // Comes first among the children, so a search that took any child for a column would
        // return it, above all in the case with no columns.
        frameHost->appendChild(pw_test::boxLeaf(pw_test::rect(0, 0, 5, 5)));
        for (int i = 0; i < columnCount; ++i) {
            const PWBounds bounds = pw_test::rect(50.0 * i, 0.0, 40.0, 100.0);
            auto column = std::make_unique<LEColumnFlowContainer>(nullptr, nullptr, PWPathDef(bounds), bounds,
                                                                  frameHost.get());
            columns.push_back(column.get());
            frameHost->appendChild(std::move(column));
        }
        frame = frameHost.get();
        group->appendChild(std::move(frameHost));
        root = std::move(group);
    }

    std::unique_ptr<LE_IF> root;
    LE_IF* frame = nullptr;
    std::vector<LE_IF*> columns;
};

TEST(GeometryZoomUtilitiesTest, NearestColumnIsChosenAlongTheFramesOwnAxis)
{
    struct Case {
        const char* name;
        int columns;
        PWLocation frame;
        PWPosition point;
        int expected;
    };
    // Points are given outside the group, so its move by 100 comes off first: 175 becomes 75,
    // nearest to the centre at 70, and 145 becomes 45, which is 25 from both 20 and 70. Moving the
    // frame by 50 more turns 175 into 25, nearest to 20. In the turned frame the height of 118 is
    // the distance along the columns, nearest to 120.
    const Case cases[] = {
        {"no columns", 0, pw_test::at(0, 0), PWPosition(0, 0), -1},
        {"one column, far away", 1, pw_test::at(0, 0), PWPosition(900, -400), 0},
        {"left of everything", 3, pw_test::at(0, 0), PWPosition(50, 10), 0},
        {"over the middle column", 3, pw_test::at(0, 0), PWPosition(175, 10), 1},
        {"tie goes to the earlier", 3, pw_test::at(0, 0), PWPosition(145, 10), 0},
        {"beyond the last", 3, pw_test::at(0, 0), PWPosition(400, 10), 2},
        {"frame moved", 3, pw_test::at(50, 0), PWPosition(175, 10), 0},
        // A quarter turn makes the frame's x axis point up: height decides, not x.
        {"frame rotated", 3, pw_test::at(0, 0, M_PI / 2), PWPosition(100, 118), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColumnFrame fixture(c.columns, c.frame);
        LE_IF* expected = c.expected < 0 ? nullptr : fixture.columns.at(c.expected);
        EXPECT_EQ(nearestGraphicPart(*fixture.frame, c.point), expected);
    }
}

} // namespace

/*
 * Tests the background view by setting its properties, rendering it to an image and checking
 * pixels in that image. The cases cover borders, solid and gradient fills, image tiling and text
 * placement, several of them in a flipped view too. Each test gets a new view from the fixture,
 * but the loops inside a test reuse that view, so a case has to set again whatever an earlier case
 * changed. Text tests also read the rectangle and attributes that the view holds after a render.
 */
#include "uikit/PWBackgroundView.h"

#include "support/qt_test_application.h"
#include "uikit/view_pixels.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

using pw_test::allPixels;
using pw_test::allUntouched;
using pw_test::renderView;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// The 40 by 30 size is what the pixel coordinates in the tests rest on, unless a test resizes the
// view. The application is declared before the view because a QWidget needs a QApplication to
// exist when it is constructed.
class BackgroundViewTest : public ::testing::Test {
protected:
    void SetUp() override { view.resize(40, 30); }

    // Leaves the all-sides switch and the side flags as they are, so on a new view, where
    // borderAll() is true, it gives a border on all four sides.
    void turnBordersOn(float width)
    {
        view.setBorderOn(true);
        view.setBorderColour(kRed);
        view.setBorderWidth(width);
    }

    QApplication& application = pw_test::qtTestApplication();
    PWBackgroundView view;
};

// The tolerance is inclusive and applies to each channel separately, alpha included.
bool coloursClose(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace

TEST_F(BackgroundViewTest, NewViewDrawsNothing)
{
    // Drawing nothing comes from the fill being off, as the default fill type is already solid and
    // the border width already 1.
    EXPECT_TRUE(allUntouched(renderView(view), view.rect()));
    EXPECT_FALSE(view.bgFillOn());
    EXPECT_EQ(view.bgFillType(), PWBackgroundView::kSolidFill);
    EXPECT_EQ(view.textAlignType(), PWBackgroundView::kAlignCentre);
    EXPECT_FLOAT_EQ(view.borderWidth(), 1.0F);
    EXPECT_TRUE(view.borderAll());
}

TEST_F(BackgroundViewTest, BorderOnAllSidesPaintsTheEdgesAndLeavesTheInterior)
{
    // For width 3 the bottom strip starts at y 27 and the right one at x 37, which leaves an
    // interior of 34 by 24 pixels at (3, 3).
    for (int width : {1, 3}) {
        SCOPED_TRACE(width);
        turnBordersOn(static_cast<float>(width));
        const QImage image = renderView(view);
        EXPECT_TRUE(allPixels(image, QRect(0, 0, 40, width), kRed)) << "top";
        EXPECT_TRUE(allPixels(image, QRect(0, 30 - width, 40, width), kRed)) << "bottom";
        EXPECT_TRUE(allPixels(image, QRect(0, 0, width, 30), kRed)) << "left";
        EXPECT_TRUE(allPixels(image, QRect(40 - width, 0, width, 30), kRed)) << "right";
        EXPECT_TRUE(allUntouched(image, QRect(width, width, 40 - 2 * width, 30 - 2 * width))) << "interior";
    }
}

TEST_F(BackgroundViewTest, SideFlagsChooseTheEdges)
{
    // Top means the larger y: the upper edge on screen, the lower one in a flipped view.
    struct Case {
        const char* name;
        bool left, right, top, bottom, flipped;
        bool screenLeft, screenRight, screenUpper, screenLower;
    };
    const Case cases[] = {
        {"top and bottom only", false, false, true, true, false, false, false, true, true},
        {"left only", true, false, false, false, false, true, false, false, false},
        {"right only", false, true, false, false, false, false, true, false, false},
        {"top only", false, false, true, false, false, false, false, true, false},
        {"top only, flipped", false, false, true, false, true, false, false, false, true},
        {"bottom only, flipped", false, false, false, true, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        turnBordersOn(1.0F);
        // The side flags only take effect with the all-sides switch off. All four flags and the
        // flip are set for each case, since the view keeps the values of the case before.
        view.setBorderAll(false);
        view.setBorderLeft(c.left);
        view.setBorderRight(c.right);
        view.setBorderTop(c.top);
        view.setBorderBottom(c.bottom);
        view.setFlipped(c.flipped);
        const QImage image = renderView(view);
        // The middles of the edges, away from the corners that a crossing side covers.
        const QRect left(0, 1, 1, 28), right(39, 1, 1, 28), upper(1, 0, 38, 1), lower(1, 29, 38, 1);
        // Each edge is checked twice because a half-painted edge fails allPixels() too: where no
        // border is expected, only allUntouched() proves that the edge is empty.
        EXPECT_EQ(allPixels(image, left, kRed), c.screenLeft);
        EXPECT_EQ(allUntouched(image, left), !c.screenLeft);
        EXPECT_EQ(allPixels(image, right, kRed), c.screenRight);
        EXPECT_EQ(allUntouched(image, right), !c.screenRight);
        EXPECT_EQ(allPixels(image, upper, kRed), c.screenUpper);
        EXPECT_EQ(allUntouched(image, upper), !c.screenUpper);
        EXPECT_EQ(allPixels(image, lower, kRed), c.screenLower);
        EXPECT_EQ(allUntouched(image, lower), !c.screenLower);
        EXPECT_TRUE(allUntouched(image, QRect(1, 1, 38, 28)));
    }
}

TEST_F(BackgroundViewTest, SideReachesTheCornersWithItsSquareCaps)
{
    // With only the top side on, the 2-pixel line must still fill x 0 to 39, corners included, and
    // must not run down the left or right edge.
    turnBordersOn(2.0F);
    view.setBorderAll(false);
    view.setBorderTop(true);
    const QImage image = renderView(view);
    EXPECT_TRUE(allPixels(image, QRect(0, 0, 40, 2), kRed));
    EXPECT_TRUE(allUntouched(image, QRect(0, 2, 40, 28)));
}

TEST_F(BackgroundViewTest, BorderAllWinsOverTheSideFlags)
{
    turnBordersOn(1.0F);
    view.setBorderAll(true);
    // The top flag is switched off explicitly, so a red top row can only come from the all-sides
    // switch.
    view.setBorderTop(false);
    const QImage image = renderView(view);
    EXPECT_TRUE(allPixels(image, QRect(0, 0, 40, 1), kRed));
    EXPECT_TRUE(allPixels(image, QRect(0, 29, 40, 1), kRed));
}

TEST_F(BackgroundViewTest, NoBorderWithoutASideOrAWidth)
{
    struct Case {
        const char* name;
        bool all;
        float width;
    };
    // The "no side" case relies on the side flags of a new view being off, as nothing here sets
    // them. A negative width has to act like zero and not be drawn by its absolute value.
    const Case cases[] = {{"no side", false, 1.0F}, {"zero width", true, 0.0F}, {"negative width", true, -2.0F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        turnBordersOn(c.width);
        view.setBorderAll(c.all);
        EXPECT_TRUE(allUntouched(renderView(view), view.rect()));
    }
}

TEST_F(BackgroundViewTest, PartialRedrawKeepsTheBorderAtTheViewsEdges)
{
    turnBordersOn(1.0F);
    // render() draws the damaged part of the view at the image's origin.
    const QRect damaged(10, 8, 12, 10);
    // The damaged part spans x 10 to 21 and y 8 to 17, so it touches no edge of the view. A border
    // drawn around the damaged rectangle instead of the view would show up in this image.
    const QImage image = renderView(view, QRegion(damaged));
    EXPECT_TRUE(allUntouched(image, QRect(QPoint(0, 0), damaged.size())));
}

TEST_F(BackgroundViewTest, FillTypesOutsideTheTableDrawNothing)
{
    view.setBgFillOn(true);
    // Red is set so that a type wrongly treated as a solid fill would leave visible pixels.
    view.setBgFillColour1(kRed);
    for (qint64 type : {0, 4, 8, -1}) {
        SCOPED_TRACE(type);
        view.setBgFillType(type);
        EXPECT_TRUE(allUntouched(renderView(view), view.rect()));
    }
}

TEST_F(BackgroundViewTest, SolidFillReplacesWhatLiesBelowAlphaIncluded)
{
    view.setBgFillOn(true);
    // Fully transparent red must come out as transparent black. Blending it over the image would
    // leave the earlier pixels in place, so this tells replacing from blending.
    view.setBgFillColour1(QColor(255, 0, 0, 0));
    EXPECT_TRUE(allPixels(renderView(view), view.rect(), QColor(0, 0, 0, 0)));
    view.setBgFillColour1(kBlue);
    EXPECT_TRUE(allPixels(renderView(view), view.rect(), kBlue));
}

TEST_F(BackgroundViewTest, GradientEndsInItsTwoColours)
{
    struct Case {
        const char* name;
        qint64 type;
        bool flipped;
        QPoint first, last;
    };
    // 90 degrees runs from the bottom (y up) to the top, 0 degrees from left to right.
    const Case cases[] = {
        {"0 degrees", PWBackgroundView::kHorizontalGradientFill, false, {0, 15}, {39, 15}},
        {"90 degrees", PWBackgroundView::kVerticalGradientFill, false, {20, 29}, {20, 0}},
        {"90 degrees, flipped", PWBackgroundView::kVerticalGradientFill, true, {20, 0}, {20, 29}},
    };
    view.setBgFillOn(true);
    view.setBgFillColour1(kRed);
    view.setBgFillColour2(kBlue);
    // One pixel in from each end, a 30- or 40-pixel gradient has moved by at most 1/30.
    const int tolerance = 255 / 30 + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.setBgFillType(c.type);
        // Flipping swaps the ends of the vertical gradient: the first colour moves from row 29 to
        // row 0.
        view.setFlipped(c.flipped);
        const QImage image = renderView(view);
        EXPECT_TRUE(coloursClose(image.pixelColor(c.first), kRed, tolerance)) << image.pixelColor(c.first).name().toStdString();
        EXPECT_TRUE(coloursClose(image.pixelColor(c.last), kBlue, tolerance)) << image.pixelColor(c.last).name().toStdString();
    }
}

TEST_F(BackgroundViewTest, ChangedEndColourShowsAtTheNextRedraw)
{
    view.setBgFillOn(true);
    view.setBgFillType(PWBackgroundView::kHorizontalGradientFill);
    view.setBgFillColour1(kRed);
    view.setBgFillColour2(kBlue);
    // The first render lets the view prepare whatever it keeps for the old colours; without it, a
    // stale gradient could not be noticed.
    renderView(view);
    view.setBgFillColour2(QColor(0, 255, 0));
    EXPECT_TRUE(coloursClose(renderView(view).pixelColor(39, 15), QColor(0, 255, 0), 10));
}

TEST_F(BackgroundViewTest, ImageFillTilesUprightOnlyWhenSwitchedOn)
{
    // The tile is one pixel wide with red above blue, so upright tiling puts red on even rows and
    // blue on odd ones. An upside-down tile would swap the colours on every row, in the flipped
    // view as well.
    QImage tile(1, 2, QImage::Format_ARGB32);
    tile.setPixelColor(0, 0, kRed);
    tile.setPixelColor(0, 1, kBlue);
    view.setImage(tile);
    // Setting an image is not enough to paint it; the image fill has its own switch.
    EXPECT_TRUE(allUntouched(renderView(view), view.rect()));

    view.setImageFillOn(true);
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "not flipped");
        view.setFlipped(flipped);
        const QImage image = renderView(view);
        for (int y = 0; y < 30; y += 2) {
            EXPECT_EQ(image.pixelColor(5, y), kRed) << y;
            EXPECT_EQ(image.pixelColor(5, y + 1), kBlue) << y + 1;
        }
    }
}

namespace {

/// The painted pixels' bounding box; empty when nothing was painted.
QRect paintedBounds(const QImage& image)
{
    // A default QRect is null, and uniting it with a pixel's rectangle gives just that pixel, so
    // the first painted pixel needs no special case.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!pw_test::isUntouched(image, x, y))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace

TEST_F(BackgroundViewTest, TextWithoutCharactersChangesNothing)
{
    view.setTextOn(true);
    for (const QString& text : {QString(), QStringLiteral("")}) {
        view.setText(text);
        EXPECT_TRUE(allUntouched(renderView(view), view.rect()));
        EXPECT_EQ(view.textRect(), QRectF());
        // With no text to draw, the attributes still exist after the render but carry neither a
        // font nor a colour, so callers have to check each of them.
        ASSERT_TRUE(view.textAttributes().has_value());
        EXPECT_FALSE(view.textAttributes()->font.has_value());
        EXPECT_FALSE(view.textAttributes()->foregroundColour.has_value());
    }
}

TEST_F(BackgroundViewTest, TextPlacementFollowsTheAlignType)
{
    view.resize(200, 30);
    view.setText(QStringLiteral("Palette"));
    view.setTextMargin(4.0F);
    view.setTextLeftIndent(6.0F);
    view.setTextOn(true);
    // This render makes the view measure its text. The expected positions are worked out from that
    // measured size, so the test does not depend on which font the machine has.
    renderView(view);
    const QRectF measured = view.textRect();
    ASSERT_GT(measured.width(), 0.0);
    struct Case {
        const char* name;
        qint64 align;
        double x;
    };
    // Left is margin plus indent, 4 + 6 = 10. The right case subtracts only the margin and the
    // centred ones use neither: a text 50 wide would start at 146 or at 75. Align types without a
    // meaning of their own fall back to centring.
    const Case cases[] = {
        {"left", PWBackgroundView::kAlignLeft, 10.0},
        {"right", PWBackgroundView::kAlignRight, 200.0 - measured.width() - 4.0},
        {"centre by default", PWBackgroundView::kAlignCentre, (200.0 - measured.width()) / 2.0},
        {"2 centres", 2, (200.0 - measured.width()) / 2.0},
        {"any other centres", 42, (200.0 - measured.width()) / 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.setTextAlignType(c.align);
        // The rectangle is recalculated directly, without a render, and the height does not depend
        // on the alignment, so y stays centred in each case.
        view.calcTextRect(QRectF(0.0, 0.0, 200.0, 30.0));
        EXPECT_DOUBLE_EQ(view.textRect().x(), c.x);
        EXPECT_DOUBLE_EQ(view.textRect().y(), (30.0 - measured.height()) / 2.0);
    }
}

TEST_F(BackgroundViewTest, TextIsDrawnInItsColourAndMovesUpWithAPositiveOffset)
{
    view.resize(200, 40);
    view.setText(QStringLiteral("Info bar"));
    view.setTextColour(kRed);
    view.setTextSize(12.0F);
    view.setTextOn(true);
    const QImage centred = renderView(view);
    const QRect centredInk = paintedBounds(centred);
    // Without this check, empty bounds would let the later comparisons run on a picture with no
    // text in it.
    ASSERT_FALSE(centredInk.isEmpty());
    ASSERT_TRUE(view.textAttributes().has_value());
    EXPECT_EQ(view.textAttributes()->foregroundColour, kRed);
    ASSERT_TRUE(view.textAttributes()->font.has_value());
    EXPECT_DOUBLE_EQ(view.textAttributes()->font->pointSizeF(), 12.0);
    // The ink lies within the text rectangle (y up: screen top = height - rect top).
    const QRectF rect = view.textRect();
    // In this 40-pixel view, a text rectangle with y 10 and height 16 starts at screen row 40 - 10
    // - 16 = 14.
    const QRectF onScreen(rect.x(), 40.0 - rect.y() - rect.height(), rect.width(), rect.height());
    // One pixel of slack on each side allows for smoothed glyph edges that spill over the measured
    // rectangle.
    EXPECT_TRUE(onScreen.adjusted(-1, -1, 1, 1).contains(QRectF(centredInk))) << centredInk.y();

    // The offset is in the view's own coordinates. With y up, +6 moves the ink 6 rows towards the
    // top of the image; once flipped, the same offset moves it 6 rows below the centred position,
    // 12 below the raised one.
    view.setTextOriginOffset(QPointF(0.0, 6.0));
    const QRect raised = paintedBounds(renderView(view));
    EXPECT_EQ(raised.top(), centredInk.top() - 6);
    view.setFlipped(true);
    const QRect lowered = paintedBounds(renderView(view));
    EXPECT_EQ(lowered.top(), centredInk.top() + 6);
}

/*
 * Checks a view that paints a background, an inset foreground, text and a border through its
 * compositor, by rendering it and reading the pixels. Each test sets up the fillers or the border,
 * renders the view to an image and compares regions with an exact colour or with the marker for
 * pixels nobody painted. Text is checked both by its computed rectangle and by the ink that
 * appears. The last test looks only at how the layout fill type numbers are stored and passed on.
 */
#include "ui/widgets/BackgroundView.h"

#include "support/qt_test_application.h"
#include "uikit/view_pixels.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

using namespace Q7_NS;
using pw_test::allPixels;
using pw_test::allUntouched;
using pw_test::renderView;

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

class BackgroundViewTest : public ::testing::Test {
protected:
    // The rectangles in most tests are worked out for this size, so changing it means
    // recalculating them.
    void SetUp() override { view.resize(100, 20); }

    // Sets every property the colour fill tests depend on, so a second call on the same filler
    // replaces the earlier fill completely.
    void enableColourFill(BackgroundFiller& filler, int colourType, const QColor& primary, const QColor& secondary)
    {
        filler.setEnabled(true);
        filler.setFillType(BackgroundFiller::kColour);
        filler.colourFiller().setColourFillType(colourType);
        filler.colourFiller().setPrimaryColour(primary);
        filler.colourFiller().setSecondaryColour(secondary);
    }

    /// The columns or rows of the image that hold any pixel darker than mid grey.
    static QRect inkBounds(const QImage& image)
    {
        // Starts as a null rectangle, which uniting with a pixel replaces by that pixel. With no
        // dark pixel it stays empty, so callers check for that before trusting its edges.
        QRect bounds;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Unpainted pixels carry a marker colour and are left out, whatever its lightness.
                if (c != pw_test::kUntouched && c.lightness() < 128)
                    bounds |= QRect(x, y, 1, 1);
            }
        }
        return bounds;
    }

    QApplication& application = pw_test::qtTestApplication();
    BackgroundView view;
};

} // namespace

TEST_F(BackgroundViewTest, ANewViewDrawsNothing)
{
    EXPECT_TRUE(allUntouched(renderView(view), view.rect()));
    EXPECT_EQ(view.compositor().textFill().alignType(), TextFiller::kAlignCentre);
    EXPECT_FALSE(view.compositor().border().border(Border::kTop));
}

TEST_F(BackgroundViewTest, ATopOnlyBorderDrawsOnlyTheTopEdge)
{
    Border& border = view.compositor().border();
    border.setWidth(2.0F);
    border.setBorderColour(kRed);
    border.setBorder(Border::kTop, true);
    const QImage image = renderView(view);
    EXPECT_TRUE(allPixels(image, QRect(0, 0, 100, 2), kRed)) << "two rows at the top, corner to corner";
    EXPECT_TRUE(allUntouched(image, QRect(0, 2, 100, 18)));

    border.setAllBorders(true);
    // All four sides are switched on first, so only the enabled flag can account for the empty
    // picture.
    border.setEnabled(false);
    EXPECT_TRUE(allUntouched(renderView(view), view.rect())) << "a disabled border draws nothing";
}

TEST_F(BackgroundViewTest, SideFlagsChooseTheEdges)
{
    struct Case {
        const char* name;
        int side;
        QRect painted;
    };
    // In a view of 100 by 20 the last column is x = 99 and the last row y = 19, and a border one
    // unit wide covers just that line.
    const Case cases[] = {
        {"left", Border::kLeft, QRect(0, 0, 1, 20)},
        {"right", Border::kRight, QRect(99, 0, 1, 20)},
        {"top", Border::kTop, QRect(0, 0, 100, 1)},
        {"bottom", Border::kBottom, QRect(0, 19, 100, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundView one;
        one.resize(100, 20);
        one.compositor().border().setWidth(1.0F);
        one.compositor().border().setBorderColour(kBlue);
        one.compositor().border().setBorder(c.side, true);
        const QImage image = renderView(one);
        EXPECT_TRUE(allPixels(image, c.painted, kBlue));
        int painted = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 100; ++x)
                painted += image.pixelColor(x, y) == kBlue;
        // The expected strip is already known to be blue, so an equal total means there is no blue
        // elsewhere: 20 pixels for a left or right edge, 100 for the top or bottom.
        EXPECT_EQ(painted, c.painted.width() * c.painted.height());
    }
}

TEST_F(BackgroundViewTest, GradientsRunFromThePrimaryToTheSecondaryColour)
{
    enableColourFill(view.compositor().backgroundFill(), ColourFiller::kHorizontalGradient, kRed, kBlue);
    QImage image = renderView(view);
    EXPECT_GT(image.pixelColor(0, 10).red(), 245);
    EXPECT_GT(image.pixelColor(99, 10).blue(), 245);
    // Halfway across, red has dropped from 255 to about 127, and the tolerance of 6 absorbs
    // sampling at pixel centres and rounding.
    EXPECT_NEAR(image.pixelColor(50, 10).red(), 127, 6);
    EXPECT_EQ(image.pixelColor(50, 0), image.pixelColor(50, 19)) << "constant down a column";

    // The primary colour is given an alpha of 0.2 on purpose, to show that a gradient ignores it
    // and still paints at full strength.
    enableColourFill(view.compositor().backgroundFill(), ColourFiller::kVerticalGradient,
                     QColor::fromRgbF(1, 0, 0, 0.2F), kBlue);
    image = renderView(view);
    EXPECT_GT(image.pixelColor(50, 0).red(), 230) << "the primary colour at the top";
    EXPECT_GT(image.pixelColor(50, 19).blue(), 230);
    EXPECT_EQ(image.pixelColor(50, 0).alpha(), 255) << "gradients are opaque";
}

TEST_F(BackgroundViewTest, TheForegroundSitsInsetByTheMarginOverTheBackground)
{
    BackgroundCompositor& compositor = view.compositor();
    enableColourFill(compositor.backgroundFill(), ColourFiller::kFlat, kRed, kRed);
    enableColourFill(compositor.foregroundFill(), ColourFiller::kFlat, kGreen, kGreen);
    // A margin of 3 on each side turns 100 by 20 into 94 by 14 starting at (3, 3). With the border
    // covering the outermost pixel, two rows of background remain visible at the top.
    compositor.setMargin(3.0F);
    Border& border = compositor.border();
    border.setWidth(1.0F);
    border.setBorderColour(kBlue);
    border.setAllBorders(true);
    const QImage image = renderView(view);
    EXPECT_TRUE(allPixels(image, QRect(1, 1, 98, 2), kRed));
    EXPECT_TRUE(allPixels(image, QRect(3, 3, 94, 14), kGreen));
    EXPECT_TRUE(allPixels(image, QRect(0, 0, 100, 1), kBlue)) << "the border is drawn last";
}

TEST_F(BackgroundViewTest, RightAlignedTextEndsAtTheMargin)
{
    TextFiller& text = view.compositor().textFill();
    text.setString(QStringLiteral("MMMM"));
    text.setAlignType(TextFiller::kAlignRight);
    text.setMargin(2.0F);
    const QRectF placed = text.calcTextRect(QRectF(0, 0, 100, 20));
    const double width = QFontMetricsF(text.font()).horizontalAdvance(QStringLiteral("MMMM"));
    // The text ends 2 short of the view's right edge, so its rectangle runs from 98 minus the text
    // width to 98.
    EXPECT_DOUBLE_EQ(placed.x(), 100.0 - width - 2.0);
    EXPECT_DOUBLE_EQ(placed.right(), 98.0);

    const QRect ink = inkBounds(renderView(view));
    ASSERT_FALSE(ink.isEmpty());
    // QRect::right() names the last column inside, so ink ending before x = 98 has 97 as its
    // greatest value. The lower bound below allows for the blank space a glyph carries at its
    // side.
    EXPECT_LE(ink.right(), 97) << "nothing drawn in the margin";
    EXPECT_GE(ink.right(), 93);

    text.setAlignType(TextFiller::kAlignLeft);
    text.setTextLeftIndent(15.0F);
    // The indent is added to the margin: 15 + 2 = 17.
    EXPECT_DOUBLE_EQ(text.calcTextRect(QRectF(0, 0, 100, 20)).x(), 17.0);
    const QRect leftInk = inkBounds(renderView(view));
    EXPECT_GE(leftInk.left(), 17);
    EXPECT_LE(leftInk.left(), 20);
}

TEST_F(BackgroundViewTest, ALargerCentredImageOverhangsUnscaled)
{
    // A 40 by 40 picture with one red pixel at its centre, in a 20 by 20 view.
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(kGreen);
    // Centring places the picture at (20 - 40) / 2 = -10 on both axes, so this pixel lands at (10,
    // 10) in the view.
    picture.setPixelColor(20, 20, kRed);
    // Marks the lower left corner for the second half of the test, where the picture sits at the
    // bottom of a taller view.
    picture.setPixelColor(0, 39, kBlue);
    view.resize(20, 20);
    BackgroundFiller& fill = view.compositor().backgroundFill();
    fill.setEnabled(true);
    fill.setFillType(BackgroundFiller::kImage);
    fill.imageFiller().setImage(InterfaceImage(picture));
    fill.imageFiller().setAlignType(ImageFiller::kNaturalCentred);
    QImage image = renderView(view);
    EXPECT_EQ(image.pixelColor(10, 10), kRed) << "drawn at (-10, -10), not scaled";
    EXPECT_EQ(image.pixelColor(0, 0), kGreen);

    fill.imageFiller().setAlignType(ImageFiller::kNaturalAtOrigin);
    view.resize(40, 60);
    image = renderView(view);
    // In a view 60 high the 40 rows of the picture fill rows 20 to 59, so its row 39 lands on 59
    // and the top 20 rows stay unpainted.
    EXPECT_EQ(image.pixelColor(0, 59), kBlue) << "the picture's lower left corner on the view's";
    EXPECT_TRUE(allUntouched(image, QRect(0, 0, 40, 20)));
}

TEST_F(BackgroundViewTest, LayoutFillTypesChooseTheColourFillersType)
{
    view.setBgFillTypeIB(2);
    EXPECT_EQ(view.bgFillTypeIB(), 2);
    EXPECT_EQ(view.compositor().backgroundFill().colourFiller().colourFillType(), 2);
    EXPECT_FALSE(view.compositor().backgroundFill().enabled()) << "enabling stays with the caller";
    view.setBgFillTypeIB(4);
    EXPECT_EQ(view.bgFillType(), 4);
    // Type 4 is remembered by the view but not handed to the colour filler, which keeps the 2 it
    // was given before.
    EXPECT_EQ(view.compositor().backgroundFill().colourFiller().colourFillType(), 2);
    // A value of 7 is not kept: the view reports fill type 1 afterwards.
    view.setBgFillTypeIB(7);
    EXPECT_EQ(view.bgFillType(), 1);
}

/*
 * Drives the title-bearing buttons and banners with synthetic mouse and hover events, then checks
 * them through their selected and rollover state, the clicks a signal spy counted, and the pixels
 * of a rendered image. A button keeps its looks in a cell with one compositor for each of the
 * normal, selected and rollover states, and the state decides which one is drawn. Pixel checks
 * therefore set the state first and render afterwards. Where a title could cover the sampled
 * pixels it is emptied beforehand.
 */
#include "ui/widgets/FlexibleButton.h"

#include "support/qt_test_application.h"
#include "ui/widgets/BlueGradientBanner.h"
#include "ui/widgets/GreyGradientBanner.h"
#include "ui/widgets/ImageButton.h"
#include "uikit/PWCustomButton.h"
#include "uikit/view_pixels.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Q7_NS;
using pw_test::allPixels;
using pw_test::allUntouched;
using pw_test::renderView;

namespace {

// Holds the application and the hover helpers for the tests below. Hovering is done by sending
// events directly, so the result does not depend on where the real pointer is.
class FlexibleButtonTest : public ::testing::Test {
protected:
    static void enter(QWidget& widget)
    {
        // The three points are the local, scene and global positions. sendEvent delivers before it
        // returns, so the rollover state can be read on the next line.
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&widget, &event);
    }
    static void leave(QWidget& widget)
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &event);
    }

    // Qt needs an application before the first widget is constructed; as a fixture member it is in
    // place before a test body runs.
    QApplication& application = pw_test::qtTestApplication();
};

} // namespace

TEST_F(FlexibleButtonTest, ANewButtonShowsItsKeyTitleAndDrawsNoFillOrFrame)
{
    FlexibleButton button;
    button.resize(100, 22);
    EXPECT_EQ(button.title(), QStringLiteral("FlexButton"));
    EXPECT_EQ(button.cell().rolloverCompositor().textFill().string(), QStringLiteral("FlexButton"));
    const QImage image = renderView(button);
    // Only the title's glyphs: the edges stay untouched.
    EXPECT_TRUE(allUntouched(image, QRect(0, 0, 100, 1)));
    // The button is 22 pixels high, so row 21 is its last one.
    EXPECT_TRUE(allUntouched(image, QRect(0, 21, 100, 1)));
    EXPECT_TRUE(allUntouched(image, QRect(0, 0, 1, 22)));
}

TEST_F(FlexibleButtonTest, ATitleChangesAllThreeLooksAndSelectedWinsOverRollover)
{
    FlexibleButton button;
    button.resize(60, 20);
    button.setTitle(QStringLiteral("Stroke"));
    FlexibleButtonCell& cell = button.cell();
    for (BackgroundCompositor* compositor :
         {&cell.normalCompositor(), &cell.selectedCompositor(), &cell.rolloverCompositor()})
        EXPECT_EQ(compositor->textFill().string(), QStringLiteral("Stroke"));

    // Without a title, no glyph can interrupt the uniform frame colour expected along the top row.
    button.setTitle(QString());
    enter(button);
    EXPECT_TRUE(cell.rolloverState());
    EXPECT_TRUE(allPixels(renderView(button), QRect(0, 0, 60, 1), QColor(0, 0, 0))) << "the black rollover frame";
    // The pointer is still inside, so both states hold here and the frame's colour tells which
    // look takes precedence.
    button.setSelectedState(true);
    EXPECT_TRUE(allPixels(renderView(button), QRect(0, 0, 60, 1), QColor(128, 128, 128))) << "the grey selected frame";
    leave(button);
    EXPECT_FALSE(cell.rolloverState());
}

TEST_F(FlexibleButtonTest, TheActionGoesOnPressAndGreyButtonsToggle)
{
    GreyGradientButton button;
    button.resize(100, 22);
    QSignalSpy clicked(&button, &FlexibleButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    EXPECT_EQ(clicked.count(), 1) << "sent on the press, not the release";
    EXPECT_TRUE(button.selectedState());
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    // A full click is a press and a release. Its press toggles the state that the earlier press
    // had set, and brings the count from one to two.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    EXPECT_FALSE(button.selectedState());
    EXPECT_EQ(clicked.count(), 2);

    // The selected look is the bluish gradient: lighter and bluer at the top than at the bottom.
    button.setTitle(QString());
    button.setSelectedState(true);
    const QImage image = renderView(button);
    EXPECT_GT(image.pixelColor(50, 0).blue(), image.pixelColor(50, 0).red());
    EXPECT_GT(image.pixelColor(50, 0).lightness(), image.pixelColor(50, 21).lightness());
}

TEST_F(FlexibleButtonTest, ADisabledGreyButtonIgnoresClicksAndShowsNoRollover)
{
    GreyGradientButton button;
    button.resize(100, 22);
    button.setEnabled(false);
    QSignalSpy clicked(&button, &FlexibleButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    // Qt withholds mouse presses from a disabled widget but still delivers Enter events, so the
    // missing rollover has to come from the button itself.
    enter(button);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(button.selectedState());
    EXPECT_FALSE(button.cell().rolloverState());
}

TEST_F(FlexibleButtonTest, TheDisclosureTriangleClicksTheBannerWithoutInvertingIt)
{
    GreyGradientBanner banner;
    banner.resize(200, 20);
    banner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&banner));
    QSignalSpy clicked(&banner, &FlexibleButton::clicked);
    PWCustomButton& triangle = banner.disclosureButton();
    // The height of 20, less the triangle's 15 and the gap of 2 below it, leaves a top of 3.
    EXPECT_EQ(triangle.geometry(), QRect(4, 3, 10, 15)) << "4 in, 2 up from the lower edge";
    EXPECT_FALSE(triangle.supportsVibrancy());
    EXPECT_EQ(triangle.toolTip(), QStringLiteral("Show / Hide"));
    EXPECT_EQ(banner.cell().normalCompositor().textFill().alignType(), TextFiller::kAlignLeft);

    // The triangle emits the banner's own signal, so a listener hears one signal for both ways of
    // clicking, while the banner's selected state is left to the owner.
    triangle.click();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(banner.selectedState()) << "only a click on the bar inverts";
    QTest::mouseClick(&banner, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_TRUE(banner.selectedState());
    EXPECT_TRUE(triangle.isChecked()) << "the owner's state shows on the triangle";
    banner.setSelectedState(false);
    EXPECT_FALSE(triangle.isChecked());
}

TEST_F(FlexibleButtonTest, BlueButtonsDrawTheirBarPictures)
{
    BlueGradientBanner banner;
    banner.resize(100, 22);
    banner.setTitle(QString());
    EXPECT_FALSE(banner.cell().normalCompositor().backgroundFill().imageFiller().image().isNull());
    const QImage normal = renderView(banner);
    banner.setSelectedState(true);
    EXPECT_TRUE(banner.disclosureButton().isChecked());
    const QImage selected = renderView(banner);
    // Starting at x = 20 leaves out the triangle, which ends before x = 14, so only the bar itself
    // can satisfy this.
    EXPECT_FALSE(allUntouched(normal, QRect(20, 0, 80, 22)));
    // Blue minus red measures how blue a pixel is apart from its brightness; a merely darker
    // picture would not pass.
    EXPECT_GT(selected.pixelColor(60, 11).blue() - selected.pixelColor(60, 11).red(),
              normal.pixelColor(60, 11).blue() - normal.pixelColor(60, 11).red())
        << "the selected picture is the deeper blue";
}

TEST_F(FlexibleButtonTest, AnImageButtonIsSelectedByAClickNotToggled)
{
    ImageButton button;
    button.resize(20, 20);
    button.setImages(QStringLiteral("corner-radius"), QStringLiteral("corner-scoop"), QStringLiteral("corner-chamfer"));
    EXPECT_TRUE(button.title().isEmpty());
    const QImage normal = renderView(button);
    EXPECT_FALSE(allUntouched(normal, button.rect()));
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The second click is what separates selecting from toggling: a toggle would be back to
    // unselected here.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(button.selectedState());
    EXPECT_NE(renderView(button), normal) << "the selected picture";
}

/*
 * Checks what the palette views draw by rendering them over a marker colour and looking for pixels
 * that changed. The first two tests run the palette and the banner through their shared
 * PWBackgroundView interface, since both must start without defaults. The rest cover a configured
 * palette, the banner's pointer to its title label, and the layer based view's single fill.
 */
#include "uikit/PWPaletteView.h"

#include "support/qt_test_application.h"
#include "uikit/PWLayerBasedBackgroundView.h"
#include "uikit/PWPaletteBannerView.h"
#include "uikit/view_pixels.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

using pw_test::allPixels;
using pw_test::allUntouched;
using pw_test::renderView;

namespace {

class PaletteViewTest : public ::testing::Test {
protected:
    void SetUp() override { pw_test::qtTestApplication(); }
};

} // namespace

TEST_F(PaletteViewTest, PaletteViewsKeepNoDefaults)
{
    PWPaletteView palette;
    PWPaletteBannerView banner;
    // The casts give the braced list one element type; pointers to two different classes would not
    // deduce.
    for (PWBackgroundView* view : {static_cast<PWBackgroundView*>(&palette), static_cast<PWBackgroundView*>(&banner)}) {
        view->resize(20, 10);
        EXPECT_EQ(view->bgFillType(), 0);
        EXPECT_FALSE(view->borderColour().isValid());
        // A blank but present text style: text switched on is never drawn without one.
        ASSERT_TRUE(view->textAttributes().has_value());
        EXPECT_FALSE(view->textAttributes()->font.has_value());
        EXPECT_EQ(view->textColour(), QColor(Qt::black));
        EXPECT_FALSE(view->borderAll());
        EXPECT_FLOAT_EQ(view->borderWidth(), 0.0F);
        EXPECT_TRUE(view->text().isNull());
        // Switching parts on without their values still draws nothing.
        view->setBgFillOn(true);
        view->setBorderOn(true);
        view->setBorderAll(true);
        EXPECT_TRUE(allUntouched(renderView(*view), view->rect()));
    }
}

TEST_F(PaletteViewTest, TextSwitchedOnWithoutAStyleIsDrawnInTheLabelFontAndBlack)
{
    PWPaletteView palette;
    PWPaletteBannerView banner;
    for (PWBackgroundView* view : {static_cast<PWBackgroundView*>(&palette), static_cast<PWBackgroundView*>(&banner)}) {
        view->resize(60, 24);
        view->setTextOn(true);
        view->setText(QStringLiteral("WWW"));
        const QImage image = renderView(*view);
        // Counts dark pixels that the view painted. The marker (1, 2, 3) has a grey value of 1,
        // itself below 80, so without the first condition the bare background would count as text.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += image.pixelColor(x, y) != pw_test::kUntouched && qGray(image.pixel(x, y)) < 80;
        EXPECT_GT(dark, 10);
        // A font is present by now, though a new view has none, as the test above shows.
        ASSERT_TRUE(view->textAttributes()->font.has_value());
        EXPECT_EQ(view->textAttributes()->foregroundColour, QColor(Qt::black));
    }
}

TEST_F(PaletteViewTest, ConfiguredPaletteViewDraws)
{
    PWPaletteView palette;
    palette.resize(20, 10);
    palette.setBgFillOn(true);
    palette.setBgFillType(PWBackgroundView::kSolidFill);
    palette.setBgFillColour1(QColor(0, 0, 255));
    palette.setBorderOn(true);
    palette.setBorderAll(true);
    palette.setBorderWidth(1.0F);
    palette.setBorderColour(QColor(255, 0, 0));
    const QImage image = renderView(palette);
    // A border 1 wide on a 20 × 10 view takes row 0 and leaves an interior of 18 × 8 from (1, 1),
    // which must be pure fill.
    EXPECT_TRUE(allPixels(image, QRect(0, 0, 20, 1), QColor(255, 0, 0)));
    EXPECT_TRUE(allPixels(image, QRect(1, 1, 18, 8), QColor(0, 0, 255)));
}

TEST_F(PaletteViewTest, BannerForgetsATitleLabelThatIsDestroyed)
{
    PWPaletteBannerView banner;
    // The label has both a parent and a unique_ptr. Resetting the pointer first is sound because a
    // dying QObject leaves its parent's child list, so the banner won't delete it again.
    auto title = std::make_unique<QLabel>(QStringLiteral("Colours"), &banner);
    banner.setTitle(title.get());
    EXPECT_EQ(banner.title(), title.get());
    title.reset();
    EXPECT_EQ(banner.title(), nullptr);
}

TEST_F(PaletteViewTest, LayerBasedViewFillsWithItsBackgroundColourOnly)
{
    PWLayerBasedBackgroundView view;
    view.resize(12, 8);
    EXPECT_TRUE(allUntouched(renderView(view), view.rect()));
    // Set only to show that it has no effect: the next check wants green in every pixel, edges
    // included.
    view.setBorderColour(QColor(255, 0, 0));
    view.setBackgroundColour(QColor(0, 128, 0));
    EXPECT_TRUE(allPixels(renderView(view), view.rect(), QColor(0, 128, 0)));
    // An invalid colour switches the fill off again, rather than painting black.
    view.setBackgroundColour(QColor());
    EXPECT_TRUE(allUntouched(renderView(view), view.rect()));
}

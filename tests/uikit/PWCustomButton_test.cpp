/*
 * Checks how a title colour set on the button reaches its palette and its painted pixels. Each
 * test builds its own button once the fixture has seen to a QApplication, which a widget needs
 * before it is constructed. Together they cover a valid colour, the disabled group left as it was,
 * and an invalid colour that undoes an earlier one.
 */
#include "uikit/PWCustomButton.h"

#include "support/qt_test_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>

namespace {

class CustomButtonTest : public ::testing::Test {
protected:
    void SetUp() override { pw_test::qtTestApplication(); }
};

int countPixels(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only exact matches count, so glyph edges blended with the background are left out.
            if (image.pixelColor(x, y) == colour)
                ++count;
        }
    }
    return count;
}

} // namespace

TEST_F(CustomButtonTest, TitleTakesTheTextColour)
{
    PWCustomButton button(QStringLiteral("Single Page"));
    button.resize(button.sizeHint());
    const QColor red(255, 0, 0);
    // Zero here shows that the style paints no pure red itself, so red found later comes from the
    // title.
    EXPECT_EQ(countPixels(button.grab().toImage(), red), 0);

    button.setTextColor(red);
    EXPECT_EQ(button.palette().color(QPalette::Active, QPalette::ButtonText), red);
    EXPECT_EQ(button.palette().color(QPalette::Inactive, QPalette::ButtonText), red);
    EXPECT_GT(countPixels(button.grab().toImage(), red), 0);
}

TEST_F(CustomButtonTest, DisabledButtonKeepsItsDimmedTitle)
{
    PWCustomButton button(QStringLiteral("Facing Pages"));
    const QColor dimmed = button.palette().color(QPalette::Disabled, QPalette::ButtonText);
    button.setTextColor(QColor(255, 0, 0));
    EXPECT_EQ(button.palette().color(QPalette::Disabled, QPalette::ButtonText), dimmed);
}

TEST_F(CustomButtonTest, UnsetColourGivesBackTheInheritedTitleColour)
{
    PWCustomButton button(QStringLiteral("Spreads"));
    // Taken from the application, not the button, so the expected value can't depend on the setter
    // under test.
    const QColor inherited = QApplication::palette(&button).color(QPalette::Active, QPalette::ButtonText);
    button.setTextColor(QColor(0, 0, 255));
    button.setTextColor(QColor());
    EXPECT_FALSE(button.textColor().isValid());
    EXPECT_EQ(button.palette().color(QPalette::Active, QPalette::ButtonText), inherited);
}

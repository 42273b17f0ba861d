/*
 * Switches the whole application between the light and dark appearance and checks the style, the
 * palette and the named colours that result. The colour functions are static and are asked again
 * after each switch, since their answers depend on the appearance in force. That state is shared
 * by all tests in the process, so the fixture returns to light after each one.
 */
#include "ui/widgets/PW_UIColourManager.h"

#include "support/qt_test_application.h"
#include "ui/widgets/InterfaceUtilities.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProxyStyle>
#include <QStyle>

using namespace Q7_NS;

namespace {

/// Puts the light appearance back whatever a test left.
class ColourManagerTest : public ::testing::Test {
protected:
    void TearDown() override { PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light); }

    QApplication& application = pw_test::qtTestApplication();
};

using Role = QColor (*)();

} // namespace

TEST_F(ColourManagerTest, AppearancesInstallFusionWithALightOrDarkPalette)
{
    // Dark comes first so that the later switch to light is a real change and not a repeat of the
    // state the fixture leaves.
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Dark);
    // The program's own style draws with Fusion.
    const auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), QStringLiteral("fusion"));
    EXPECT_TRUE(isDarkAppearance(QApplication::palette()));
    EXPECT_EQ(PW_UIColourManager::currentAppearance(), PW_UIColourManager::Appearance::Dark);
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light);
    EXPECT_FALSE(isDarkAppearance(QApplication::palette()));
    EXPECT_EQ(PW_UIColourManager::currentAppearance(), PW_UIColourManager::Appearance::Light);
}

TEST_F(ColourManagerTest, NamedRolesFollowTheAppearanceAndKeepTheirContrast)
{
    struct Case {
        const char* name;
        // A function pointer, not a colour, so the same case can be asked again after the switch
        // to dark.
        Role role;
        QColor light;
    };
    const Case cases[] = {
        {"ruler ticks", &PW_UIColourManager::rulerTickColour, QColor::fromRgbF(0.25F, 0.25F, 0.25F)},
        {"ruler background", &PW_UIColourManager::rulerBackgroundColour, QColor::fromRgbF(0.9F, 0.9F, 0.9F)},
        {"bar-button text", &PW_UIColourManager::barButtonTextColour, QColor::fromRgbF(0.15F, 0.15F, 0.15F)},
        {"master canvas", &PW_UIColourManager::masterCanvasColour, QColor::fromRgbF(0.4F, 0.5F, 0.6F)},
        {"document view", &PW_UIColourManager::documentViewBackgroundColour, QColor::fromRgbF(0.35F, 0.35F, 0.35F)},
    };
    // Nothing has been applied in this test yet: the light values hold only if light is in force
    // when it starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.role(), c.light);
    }
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Dark);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(c.role(), c.light);
    }
    // Ticks drawn on the ruler's background stay readable in both appearances.
    EXPECT_GT(PW_UIColourManager::rulerTickColour().lightness(), PW_UIColourManager::rulerBackgroundColour().lightness());
}

TEST_F(ColourManagerTest, RolesThatReturnAnothersValueFollowIt)
{
    // Runs under both appearances, because two separately kept colours could agree in one of them
    // by chance. The two fixed colours in the loop must not change with the switch.
    for (auto appearance : {PW_UIColourManager::Appearance::Light, PW_UIColourManager::Appearance::Dark}) {
        PW_UIColourManager::applyAppearance(appearance);
        EXPECT_EQ(PW_UIColourManager::thumbnailsViewBackgroundColour(), PW_UIColourManager::documentViewBackgroundColour());
        EXPECT_EQ(PW_UIColourManager::infoBarKeyActionBackgroundColour(),
                  PW_UIColourManager::infoBarMouseActionBackgroundColour());
        EXPECT_EQ(PW_UIColourManager::infoBarKeyActionBorderColour(), PW_UIColourManager::infoBarMouseActionBorderColour());
        EXPECT_EQ(PW_UIColourManager::infoBarKeyActionHighlightBackgroundColour(), QColor(168, 191, 218));
        EXPECT_EQ(PW_UIColourManager::labelTextWarningColour(), QColor(Qt::red));
    }
}

TEST_F(ColourManagerTest, LabelColoursComeFromTheStylesPalette)
{
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Dark);
    // Read after the switch, since applying an appearance replaces the application's palette.
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    EXPECT_EQ(PW_UIColourManager::labelTextColour(), text);
    // QColor::rgb() leaves out the alpha, so this compares the hue alone; the next line checks the
    // transparency, with room for rounding when alpha is stored as an integer.
    EXPECT_EQ(PW_UIColourManager::quaternaryLabelColour().rgb(), text.rgb());
    EXPECT_NEAR(PW_UIColourManager::quaternaryLabelColour().alphaF(), 0.1, 0.01);
    // An unknown name yields an invalid colour, which callers can test for, and not some default.
    EXPECT_FALSE(PW_UIColourManager::namedColour("PWNoSuchColour").isValid());
}

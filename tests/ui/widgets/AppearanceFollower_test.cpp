/*
 * Checks how widgets keep up with a switch between the light and dark appearance by three routes:
 * single palette roles bound to a colour function, a callback tied to an owner object, and a style
 * sheet that names palette colours. The appearance is shared by the whole process, so the fixture
 * resets it around each test. Tests that read widget palettes or pixels let the event loop run
 * after a switch, while the callback is expected to have run by the time the switch returns.
 */
#include "ui/widgets/AppearanceFollower.h"

#include "support/qt_test_application.h"
#include "ui/widgets/PW_UIColourManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

using namespace Q7_NS;

namespace {

using Look = PW_UIColourManager::Appearance;

/// Starts light and puts the light appearance back whatever a test left.
class AppearanceFollowerTest : public ::testing::Test {
protected:
    void SetUp() override { PW_UIColourManager::applyAppearance(Look::Light); }
    void TearDown() override { PW_UIColourManager::applyAppearance(Look::Light); }

    // Member initialisers run before SetUp, so the application exists by the time the first
    // appearance is applied.
    QApplication& application = pw_test::qtTestApplication();
};

} // namespace

TEST_F(AppearanceFollowerTest, APaletteRoleTakesTheInterfaceColourOfEachAppearanceTheOthersTheApplications)
{
    // A line edit has children of its own, none of which holds the colours.
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    AppearanceFollower::setPaletteColour(*edit, QPalette::Text, &PW_UIColourManager::labelTextWarningColour);
    // A later colour for the same role replaces the first.
    AppearanceFollower::setPaletteColour(*edit, QPalette::Text, &PW_UIColourManager::barButtonTextColour);
    AppearanceFollower::setPaletteColour(*edit, QPalette::Base, &PW_UIColourManager::rulerBackgroundColour);
    // Going round twice covers the switch back and a repeated switch, not just the first change.
    for (const Look look : {Look::Light, Look::Dark, Look::Light, Look::Dark}) {
        SCOPED_TRACE(look == Look::Dark ? "dark" : "light");
        PW_UIColourManager::applyAppearance(look);
        // The windows take the application's palette on the next turn of the event loop.
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->palette().color(QPalette::Text), PW_UIColourManager::barButtonTextColour());
        EXPECT_EQ(edit->palette().color(QPalette::Base), PW_UIColourManager::rulerBackgroundColour());
        // Window and Highlight were never bound, so they must keep following the application's
        // palette beside the two bound roles.
        EXPECT_EQ(edit->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
        EXPECT_EQ(edit->palette().color(QPalette::Highlight), QApplication::palette().color(QPalette::Highlight));
    }
}

TEST_F(AppearanceFollowerTest, AFollowerRunsNowAndAfterEverySwitchWhileItsOwnerLives)
{
    // Declared before the owner because the callback holds a reference to it and must not outlive
    // it.
    std::vector<QColor> seen;
    auto owner = std::make_unique<QObject>();
    AppearanceFollower::follow(*owner,
                               [&seen] { seen.push_back(PW_UIColourManager::inspectorPaletteBackgroundColour()); });
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen.back(), QColor::fromRgbF(0.94F, 0.94F, 0.94F));
    PW_UIColourManager::applyAppearance(Look::Dark);
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen.back(), QColor::fromRgbF(0.21F, 0.21F, 0.21F)) << "read before the palette changed";
    owner.reset();
    // With the owner destroyed, this switch must not reach the callback, so the count stays at
    // two.
    PW_UIColourManager::applyAppearance(Look::Light);
    EXPECT_EQ(seen.size(), 2U);
}

TEST_F(AppearanceFollowerTest, AStyleSheetThatNamesPaletteColoursDrawsInTheNewOnesAfterASwitch)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Ctrl"), &window);
    label->setStyleSheet(QStringLiteral("QLabel { background: palette(button); color: palette(button-text); }"));
    layout->addWidget(label);
    window.resize(80, 40);
    window.show();
    const auto background = [label] {
        // Samples two pixels in from the lower right corner to read the background rather than the
        // text.
        const QImage drawn = label->grab().toImage();
        return QColor(drawn.pixel(drawn.width() - 2, drawn.height() - 2));
    };
    // Dark comes first because the fixture starts light, which makes both passes real switches.
    for (const Look look : {Look::Dark, Look::Light}) {
        SCOPED_TRACE(look == Look::Dark ? "dark" : "light");
        PW_UIColourManager::applyAppearance(look);
        QCoreApplication::processEvents();
        EXPECT_EQ(background().rgb(), QApplication::palette().color(QPalette::Button).rgb());
    }
}

/*
 * Checks the view options panel against a defaults store in memory, in both directions: clicks
 * must reach the store, and stored values or changes made through the settings manager must show
 * on the buttons. The fixture registers the defaults at once but builds the settings manager on
 * first use, which leaves a test time to seed the store. The last test covers the launcher, which
 * creates the panel on demand and then reuses it.
 */
#include "ui/shell/PWViewOptionsController.h"

#include "ui/services/ShellNotifications.h"

#include "application/memory_defaults_store.h"
#include "application/q7_user_defaults.h"
#include "support/qt_test_application.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace Q7_NS;

namespace {

using MemoryStore = test::MemoryDefaultsStore;

struct ViewOptions : ::testing::Test {
    ViewOptions()
    {
        pw_test::qtTestApplication();
        registerUserDefaults(store, UserDefaultsEnvironment{});
    }
    PWUserDefaultsManager& manager()
    {
        // Built on the first call, so a test that seeds the store directly does it before calling
        // this, or resets defaults to get a new manager.
        if (!defaults) {
            defaults = std::make_unique<PWUserDefaultsManager>(store, std::nullopt);
            defaults->setNotificationPoster(ShellNotifications::poster());
        }
        return *defaults;
    }

    MemoryStore store;
    std::unique_ptr<PWUserDefaultsManager> defaults;
};

} // namespace

TEST_F(ViewOptions, QualityRadioButtonsShowOnlyTheOfferedQualities)
{
    // The second number is the index of the button that should be on, and -1 stands for none:
    // quality 5 lights only index 1, Medium, while 4, 7 and 8 match no button.
    for (const auto& [quality, on] : {std::pair{0, 0}, {5, 1}, {6, 2}, {4, -1}, {7, -1}, {8, -1}}) {
        SCOPED_TRACE(quality);
        store.stored["ImageDisplayQuality"] = quality;
        // Drops the manager of the previous round so that the next one starts from the value just
        // stored. The panel that used it is already gone, as it lives inside the loop body.
        defaults.reset();
        PWViewOptionsController panel(manager());
        const QRadioButton* radios[] = {panel.NormalView_DisplayQuality_Original, panel.NormalView_DisplayQuality_Medium,
                                        panel.NormalView_DisplayQuality_Low};
        for (int at = 0; at < 3; ++at)
            EXPECT_EQ(radios[at]->isChecked(), at == on) << at;
    }
}

TEST_F(ViewOptions, ClickingAQualityStoresItAndLeavesOneButtonOn)
{
    // No button stands for 7, so the panel opens with none on and the first click has nothing to
    // switch off.
    store.stored["ImageDisplayQuality"] = 7;
    PWViewOptionsController panel(manager());
    panel.show();
    QTest::mouseClick(panel.NormalView_DisplayQuality_Low, Qt::LeftButton);
    EXPECT_EQ(store.objectForKey("ImageDisplayQuality").toInteger(), 6);
    QTest::mouseClick(panel.NormalView_DisplayQuality_Original, Qt::LeftButton);
    EXPECT_EQ(store.objectForKey("ImageDisplayQuality").toInteger(), 0);
    EXPECT_TRUE(panel.NormalView_DisplayQuality_Original->isChecked());
    EXPECT_FALSE(panel.NormalView_DisplayQuality_Low->isChecked());
    // Clicking the button already on keeps it on.
    QTest::mouseClick(panel.NormalView_DisplayQuality_Original, Qt::LeftButton);
    EXPECT_TRUE(panel.NormalView_DisplayQuality_Original->isChecked());
}

TEST_F(ViewOptions, StrokeAndFillSwitchGovernsTheReducedStrengthBoxWithoutChangingIt)
{
    PWViewOptionsController panel(manager());
    panel.show();
    // Nothing was seeded, so this rests on the registered defaults. If the switch started off, the
    // click below would turn it on and the later checks would mean nothing.
    ASSERT_TRUE(panel.TextView_ShowStrokeAndFill->isChecked());
    EXPECT_TRUE(panel.TextView_ShowReducedStrokeFillOpacity->isEnabled());
    QTest::mouseClick(panel.TextView_ShowStrokeAndFill, Qt::LeftButton);
    EXPECT_FALSE(store.objectForKey("ShowStrokeAndFillColour").toBool());
    EXPECT_FALSE(panel.TextView_ShowReducedStrokeFillOpacity->isEnabled());
    // The dependent box is only disabled. Its stored value and its tick both stay, so the user's
    // choice is still there when the switch is turned on again.
    EXPECT_TRUE(store.objectForKey("DesaturateStrokeAndFillColour").toBool());
    EXPECT_TRUE(panel.TextView_ShowReducedStrokeFillOpacity->isChecked());
}

TEST_F(ViewOptions, EachCheckBoxWritesItsOwnSettingAndChangesElsewhereAreFollowed)
{
    PWViewOptionsController panel(manager());
    panel.show();
    // A disabled box ignores clicks, so the last entry works only while the stroke and fill switch
    // is on, as it is by default. That switch is not in the list and stays untouched.
    const std::pair<QCheckBox*, const char*> boxes[] = {
        {panel.NormalView_ShowShapeShadows, "ShowShapeShadows"},
        {panel.NormalView_ShowTextShadows, "ShowTextShadows"},
        {panel.TextView_ShowPlaceholderFill, "ShowImageColouredBackground"},
        {panel.TextView_ShowImageType, "ShowImageType"},
        {panel.TextView_ShowReducedStrokeFillOpacity, "DesaturateStrokeAndFillColour"}};
    for (const auto& [box, key] : boxes) {
        SCOPED_TRACE(key);
        // Reading the value first lets the loop check a flip either way, whatever default is
        // registered for the key.
        const bool before = store.objectForKey(key).toBool();
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(store.objectForKey(key).toBool(), !before);
        EXPECT_EQ(box->isChecked(), !before);
    }
    // A change made through the settings manager elsewhere (a menu) reaches the panel.
    manager().setShowTextShadows(true);
    EXPECT_TRUE(panel.NormalView_ShowTextShadows->isChecked());
    manager().setImageDisplayQuality(6);
    EXPECT_TRUE(panel.NormalView_DisplayQuality_Low->isChecked());
}

TEST_F(ViewOptions, LauncherMakesThePanelOnceAndOpensNothingForOtherNumbers)
{
    PWWindowLauncher launcher(manager());
    launcher.showWindow(0);
    launcher.showWindow(2);
    // Neither 0 nor 2 creates the panel, not even a hidden one; only number 1 does.
    EXPECT_EQ(launcher.viewOptionsController(), nullptr);
    launcher.showWindow(1);
    PWViewOptionsController* first = launcher.viewOptionsController();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // Hiding must not destroy the panel: the next request has to show this same object again, not
    // a second one.
    first->hide();
    launcher.showWindow(1);
    EXPECT_EQ(launcher.viewOptionsController(), first);
    EXPECT_TRUE(first->isVisible());
}

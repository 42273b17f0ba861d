/*
 * Checks that an inspector palette gets its body of controls when it is first needed: when its
 * pane opens, or when code asks a closed palette for one of its controls. Each test builds a panel
 * from stored defaults that leave one pane open, then looks at the bodies, the pane heights and
 * the values shown. A body that is made late has to load the current selection by itself, because
 * the earlier notifications found no controls to update. Once made, it stays and is merely hidden
 * when the pane closes.
 */
#include "ui/palettes/QCInspectorController.h"

#include "graphic_palette_fixture.h"
#include "inspector_palette_checks.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/StrokePaletteController.h"
#include "ui/widgets/GreyGradientBanner.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWTriStateSwitch.h"
#include "ui/widgets/PW_UIColourManager.h"

#include "application/q7_user_defaults.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

using namespace Q7_NS;

namespace {

// Stroke widths are set in millimetres: a point is 25.4 / 72 mm, so this is about 0.706 mm, and
// the width field is expected to show it as "2".
constexpr double kTwoPointsMm = 2 * 0.35277777777777775;

/// The panel a first start makes: of the palettes only "Page & Spread" is open.
std::unique_ptr<QCInspectorController> freshInspector()
{
    // The defaults are one shared object, so another test may have left panes open. They are all
    // written before the panel is built, because it takes its open panes from them.
    PWUserDefaultsManager& defaults = PWUserDefaultsManager::sharedInstance();
    for (void (PWUserDefaultsManager::*setOpen)(bool) :
         {&PWUserDefaultsManager::setDocInspectorOpen, &PWUserDefaultsManager::setObjectInspectorOpen,
          &PWUserDefaultsManager::setCornerInspectorOpen, &PWUserDefaultsManager::setStrokeInspectorOpen,
          &PWUserDefaultsManager::setFillInspectorOpen, &PWUserDefaultsManager::setImageInspectorOpen,
          &PWUserDefaultsManager::setShadowInspectorOpen, &PWUserDefaultsManager::setFlowInspectorOpen,
          &PWUserDefaultsManager::setCharInspectorOpen, &PWUserDefaultsManager::setParaInspectorOpen})
        (defaults.*setOpen)(false);
    defaults.setPageInspectorOpen(true);
    return std::make_unique<QCInspectorController>();
}

TEST(PaletteBodyOnFirstNeed, OnlyOpenPanesHaveBodiesAndOpeningOneMakesItsBodyInTheStack)
{
    pw_test::GraphicPaletteFixture f(1);
    const std::unique_ptr<QCInspectorController> panel = freshInspector();
    panel->show();
    // Waits until the window is really on screen, so the sizes and positions below come from a
    // laid-out panel.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    PaletteManager& stack = panel->paletteManager();
    for (const auto& controller : stack.paletteControllers()) {
        PaletteView& pane = controller->paletteView();
        SCOPED_TRACE(pane.title().toStdString());
        // True for one pane and false for the rest; the next two checks tie the existence of a
        // body to that same state.
        EXPECT_EQ(pane.isExpanded(), pane.title() == QStringLiteral("Page & Spread"));
        EXPECT_EQ(controller->isPaletteBodyMade(), pane.isExpanded());
        EXPECT_EQ(pane.bodyView() != nullptr, pane.isExpanded());
    }

    panel->openAll();
    int top = 0;
    for (const auto& controller : stack.paletteControllers()) {
        PaletteView& pane = controller->paletteView();
        SCOPED_TRACE(pane.title().toStdString());
        ASSERT_NE(pane.bodyView(), nullptr);
        EXPECT_GT(pane.bodyView()->height(), 0);
        // The pane has to grow by exactly the height of the body it just received, or the panes
        // stacked around it would overlap or leave gaps.
        EXPECT_EQ(pane.height(), PaletteView::kBannerHeight + pane.bodyView()->height());
        EXPECT_FALSE(pane.bodyView()->isHidden());
        EXPECT_EQ(pane.bodyView()->width(), pane.width());
        // The panel's fill, as the bodies made at the start had it.
        EXPECT_TRUE(pane.bodyView()->bgFillOn());
        EXPECT_EQ(pane.bodyView()->bgFillColour1(), PW_UIColourManager::inspectorPaletteBackgroundColour());
    }
    // The stack moved every pane under the grown ones: the last appended is on top.
    for (auto it = stack.paletteControllers().rbegin(); it != stack.paletteControllers().rend(); ++it) {
        // Walking from the last pane backwards follows the screen from the top: the first one
        // visited sits at 0, the next at that pane's height, and so on.
        PaletteView& pane = (*it)->paletteView();
        EXPECT_EQ(pane.y(), top) << pane.title().toStdString();
        top += pane.height();
    }
    // With every pane counted, the holder has to end where the lowest pane ends.
    EXPECT_EQ(stack.paletteHolderView().height(), top);

    // A body once made stays, hidden while its pane is closed.
    panel->closeAll();
    for (const auto& controller : stack.paletteControllers()) {
        // Closing hides the body and shrinks the pane to its banner, but keeps the controls for
        // the next opening.
        ASSERT_NE(controller->paletteView().bodyView(), nullptr);
        EXPECT_TRUE(controller->paletteView().bodyView()->isHidden());
        EXPECT_EQ(controller->paletteView().height(), PaletteView::kBannerHeight);
    }
}

TEST(PaletteBodyOnFirstNeed, APaletteOpenedLateShowsWhatChangedWhileItWasClosed)
{
    pw_test::GraphicPaletteFixture f(2);
    const std::unique_ptr<QCInspectorController> panel = freshInspector();
    StrokePaletteController* stroke = pw_test::inspectorPalette<StrokePaletteController>(*panel);
    ASSERT_NE(stroke, nullptr);

    // Notifications reach the closed palette: it makes nothing for them.
    f.select({0});
    // The graphic is changed directly, so the palette learns of it through the notification that
    // follows.
    f.graphic(0).setHasStroke(true);
    f.graphic(0).setStrokeWidth(kTwoPointsMm);
    f.context.notifyAllSelectionStyleChanged();
    f.manager->getAppRuntimeConfig().notifyUnitChange();
    EXPECT_FALSE(stroke->isPaletteBodyMade());
    EXPECT_EQ(stroke->paletteView().bodyView(), nullptr);

    // A click on the banner.
    stroke->paletteView().controlBanner().clicked();
    // Checked before a control is touched, because asking for one would make the body by itself
    // and hide a click that did nothing.
    ASSERT_TRUE(stroke->isPaletteBodyMade());
    EXPECT_TRUE(stroke->paletteView().isExpanded());
    EXPECT_EQ(stroke->enableStroke().checkState(), Qt::Checked);
    EXPECT_TRUE(stroke->widthTextControl().isEnabled());
    // The width was set while no field existed, so the value must have been loaded when the body
    // was made.
    EXPECT_EQ(stroke->widthTextControl().stringValue(), QStringLiteral("2"));

    // Once made, the palette follows the selection as before.
    f.select({});
    // With nothing selected there is no width to show, so the field is off and empty instead of
    // keeping the old 2.
    EXPECT_FALSE(stroke->widthTextControl().isEnabled());
    EXPECT_EQ(stroke->widthTextControl().stringValue(), QString());
}

TEST(PaletteBodyOnFirstNeed, AskingAClosedPaletteForAControlMakesItsBodyLoadedAndLeavesThePaneClosed)
{
    pw_test::GraphicPaletteFixture f(1);
    f.graphic(0).setHasStroke(true);
    f.graphic(0).setStrokeWidth(kTwoPointsMm);
    f.select({0});
    const std::unique_ptr<QCInspectorController> panel = freshInspector();
    StrokePaletteController* stroke = pw_test::inspectorPalette<StrokePaletteController>(*panel);
    ASSERT_NE(stroke, nullptr);
    // A text picture of the whole stack, to prove later that making a hidden body moved or resized
    // no pane.
    const QString stackBefore = panel->paletteManager().paneDump();

    // This call is what makes the body. The value must already be right on the first answer, with
    // no notification in between.
    EXPECT_EQ(stroke->widthTextControl().stringValue(), QStringLiteral("2"));
    EXPECT_TRUE(stroke->isPaletteBodyMade());
    EXPECT_FALSE(stroke->paletteView().isExpanded());
    EXPECT_TRUE(stroke->paletteView().bodyView()->isHidden());
    EXPECT_EQ(panel->paletteManager().paneDump(), stackBefore);
}

} // namespace

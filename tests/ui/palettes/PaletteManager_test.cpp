/*
 * Builds palette stacks in shown windows and checks where their panes land, reading positions from
 * a text dump with one line per pane: title, top and height. Appending hands a controller to the
 * manager, which stacks its pane above the earlier ones; a pane is a 20-high banner plus its body,
 * and folding it leaves the banner. Six of the checks share a fixture that keeps plain pointers to
 * the controllers it gave away. The last test uses the shared inspector controller instead, whose
 * visibility is tied to the stored user defaults and announced by a signal.
 */
#include "ui/palettes/PaletteManager.h"

#include "support/qt_test_application.h"
#include "ui/palettes/InspectorPaletteRegistry.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/widgets/GreyGradientBanner.h"

#include "application/q7_user_defaults.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Q7_NS;

namespace {

/// A body of the given height, 200 wide.
std::unique_ptr<PWBackgroundView> body(int height)
{
    // The rectangle's height is what the pane adds below its banner, so body(50) makes a pane 70
    // high.
    auto view = std::make_unique<PWBackgroundView>();
    view->setGeometry(0, 0, 200, height);
    return view;
}

/// Counts the delegate's messages.
class CountingController : public PaletteController {
public:
    CountingController(const QString& title, int height) : PaletteController(body(height))
    {
        setPaletteTitle(title);
    }
    void didExpandPaletteView() override { ++expanded; }
    void didCollapsePaletteView() override { ++collapsed; }
    int expanded = 0;
    int collapsed = 0;
};

// Stack of A, B and C in a 240 by 300 window. Member order matters: the application is set up
// before the manager, since no widget may exist without one, and the manager is destroyed after
// the pointer list that refers to its controllers.
struct Stack : ::testing::Test {
    Stack()
    {
        manager.resize(240, 300);
        for (auto [title, height] : {std::pair{"A", 100}, std::pair{"B", 200}, std::pair{"C", 50}}) {
            auto controller = std::make_unique<CountingController>(title, height);
            // The raw pointer has to be taken before the move, which empties the unique_ptr; the
            // manager keeps the controller alive from then on.
            controllers.push_back(controller.get());
            manager.appendPalette(std::move(controller));
        }
        manager.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&manager));
    }
    QApplication& application = pw_test::qtTestApplication();
    PaletteManager manager;
    std::vector<CountingController*> controllers;
};

TEST_F(Stack, TheLastAppendedIsOnTopAndEachPaneSitsDirectlyUnderTheOneAbove)
{
    // Bodies of 50, 200 and 100 plus 20 for each banner give 70, 220 and 120, so the tops fall at
    // 0, 70 and 290 and the stack ends at 410.
    EXPECT_EQ(manager.paneDump(), "C 0 70\nB 70 220\nA 290 120\n");
    EXPECT_EQ(manager.paletteHolderView().height(), 410);
    EXPECT_EQ(controllers[1]->paletteView().bodyView()->geometry(), QRect(0, 20, manager.paletteHolderView().width(), 200));
}

TEST_F(Stack, CollapsingMovesThePanesBelowUpAndExpandingRestoresThem)
{
    PaletteView& b = controllers[1]->paletteView();
    b.collapse();
    // B shrinks from 220 to 20, so A moves up by 200 to 90 and the holder shrinks from 410 to 210.
    EXPECT_EQ(manager.paneDump(), "C 0 70\nB 70 20\nA 90 120\n");
    EXPECT_EQ(manager.paletteHolderView().height(), 210);
    EXPECT_FALSE(b.isExpanded());
    EXPECT_TRUE(b.bodyView()->isHidden());
    // A second collapse changes nothing and tells nobody.
    b.collapse();
    EXPECT_EQ(controllers[1]->collapsed, 1);
    b.expand();
    b.expand();
    EXPECT_EQ(controllers[1]->expanded, 1);
    EXPECT_EQ(manager.paneDump(), "C 0 70\nB 70 220\nA 290 120\n");
    EXPECT_TRUE(b.isExpanded());
}

TEST_F(Stack, AClickOnTheBannerTogglesThePane)
{
    GreyGradientBanner& banner = controllers[2]->paletteView().controlBanner();
    // No mouse event is sent: calling clicked() is enough to fold C, which moves B and A up by its
    // 50.
    banner.clicked();
    EXPECT_EQ(manager.paneDump(), "C 0 20\nB 20 220\nA 240 120\n");
    banner.clicked();
    EXPECT_EQ(manager.paneDump(), "C 0 70\nB 70 220\nA 290 120\n");
}

TEST_F(Stack, CloseAllLeavesBannersOnlyAndOpenAllGivesTheFullHeightsBack)
{
    manager.closeAll();
    EXPECT_EQ(manager.paneDump(), "C 0 20\nB 20 20\nA 40 20\n");
    EXPECT_EQ(manager.paletteHolderView().height(), 60);
    manager.openAll();
    EXPECT_EQ(manager.paneDump(), "C 0 70\nB 70 220\nA 290 120\n");
}

TEST_F(Stack, NarrowingTheStackNarrowsEveryPaneButKeepsTheirHeights)
{
    manager.resize(180, 300);
    // Works off pending resize and layout events before anything is measured.
    QApplication::processEvents();
    const int width = manager.scrollView().viewport()->width();
    EXPECT_EQ(manager.paletteHolderView().width(), width);
    for (CountingController* controller : controllers)
        EXPECT_EQ(controller->paletteView().width(), width);
    EXPECT_EQ(manager.paneDump(), "C 0 70\nB 70 220\nA 290 120\n");
}

TEST_F(Stack, TheScrollerAppearsOnlyWhenTheStackIsTallerThanTheManager)
{
    QApplication::processEvents();
    EXPECT_TRUE(manager.scrollView().verticalScrollBar()->isVisible());
    // A scroll bar's maximum is the part of the content that does not fit: 410 less the viewport's
    // height. Folded to 60, the stack fits in 300 and the bar goes away.
    EXPECT_EQ(manager.scrollView().verticalScrollBar()->maximum(), 410 - manager.scrollView().viewport()->height());
    manager.closeAll();
    QApplication::processEvents();
    EXPECT_FALSE(manager.scrollView().verticalScrollBar()->isVisible());
}

TEST(PaletteStack, PanesTakeTheWidthTheStackIsGivenBeforeItIsFirstShown)
{
    pw_test::qtTestApplication();
    // As the inspector panel does: the stack is filled and sized, then shown.
    PaletteManager manager;
    std::vector<PaletteView*> panes;
    for (int height : {40, 60}) {
        auto controller = std::make_unique<PaletteController>(body(height));
        panes.push_back(&controller->paletteView());
        manager.appendPalette(std::move(controller));
    }
    manager.resize(260, 300);
    manager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
    EXPECT_EQ(manager.paletteHolderView().width(), 260);
    for (PaletteView* pane : panes)
        EXPECT_EQ(pane->width(), 260) << "a pane kept the width the stack had before it was sized";
}

TEST(PaletteStack, AnEmptyStackAndABodilessPaneAreHandled)
{
    pw_test::qtTestApplication();
    PaletteManager manager;
    manager.layoutPalettes();
    manager.openAll();
    manager.closeAll();
    EXPECT_EQ(manager.paletteHolderView().height(), 0);
    EXPECT_EQ(manager.paneDump(), "");
    manager.appendPalette(std::make_unique<PaletteController>(nullptr));
    manager.appendPalette(std::make_unique<PaletteController>(body(0)));
    // Both panes have no title, so their lines begin with the space. A null body and one of height
    // 0 come out alike, as a bare 20-high banner.
    EXPECT_EQ(manager.paneDump(), " 0 20\n 20 20\n");
}

TEST(PaletteStack, SelectToolReachesEveryControllerInAppendOrder)
{
    pw_test::qtTestApplication();
    std::vector<std::pair<int, int>> calls;
    class ToolController : public PaletteController {
    public:
        // The list is held by reference and is declared before the manager, so it outlives the
        // controllers that write to it.
        ToolController(int id, std::vector<std::pair<int, int>>& calls) : PaletteController(body(10)), m_id(id), m_calls(calls) {}
        void selectTool(int tool) override { m_calls.emplace_back(m_id, tool); }
        int m_id;
        std::vector<std::pair<int, int>>& m_calls;
    };
    PaletteManager manager;
    manager.appendPalette(std::make_unique<ToolController>(1, calls));
    manager.appendPalette(std::make_unique<ToolController>(2, calls));
    manager.selectTool(7);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 7}, {2, 7}}));
}

TEST(InspectorPanel, ClosingAllPanesLeavesTheElevenPalettesAsBannersInTheirOrder)
{
    pw_test::qtTestApplication();
    // The controller is one per process, so the checks below hold only if nothing earlier in the
    // run has shown the panel.
    QCInspectorControllerSingleton& inspectors = QCInspectorControllerSingleton::sharedInstance();
    PWUserDefaultsManager& defaults = PWUserDefaultsManager::sharedInstance();
    // Nothing exists until the first show.
    EXPECT_FALSE(inspectors.isVisible());
    EXPECT_EQ(inspectors.window(), nullptr);

    QSignalSpy notices(&inspectors, &QCInspectorControllerSingleton::PWNotificationInspectorsVisibilityChange);
    inspectors.toggleVisible();
    ASSERT_NE(inspectors.window(), nullptr);
    EXPECT_TRUE(inspectors.isVisible());
    EXPECT_TRUE(defaults.inspectorsVisible());
    EXPECT_EQ(notices.count(), 1);

    inspectors.window()->closeAll();
    // From the top: the last appended palette heads the stack.
    const char* const titles[] = {"Document", "Page & Spread", "Shape", "Corner", "Stroke", "Fill",
                                  "Image", "Shadow", "Text Column", "Character", "Paragraph"};
    QString expected;
    int y = 0;
    for (const char* title : titles) {
        // Builds the dump for folded panes: tops 0, 20, 40 and so on to 200, each 20 high.
        expected += QStringLiteral("%1 %2 20\n").arg(QString::fromUtf8(title)).arg(y);
        y += 20;
    }
    EXPECT_EQ(inspectors.window()->paletteManager().paneDump(), expected);
    EXPECT_EQ(inspectors.window()->paletteManager().paletteHolderView().height(), 11 * 20);

    inspectors.hideInspectors();
    EXPECT_FALSE(inspectors.isVisible());
    EXPECT_FALSE(defaults.inspectorsVisible());
    inspectors.hideInspectors(); // not visible: nothing posted
    EXPECT_EQ(notices.count(), 2);

    // Closed by the user: remembered as hidden; closed while quitting: left as it was.
    inspectors.showInspectors();
    inspectors.window()->close();
    EXPECT_FALSE(defaults.inspectorsVisible());
    // Count so far: shown, hidden, shown again, closed. The repeated hide added nothing.
    EXPECT_EQ(notices.count(), 4);
    inspectors.showInspectors();
    // Once termination is announced, closing the window neither changes the stored visibility nor
    // posts a notice, so the count stays at the 5 that the last show reached.
    inspectors.appWillTerminate();
    inspectors.window()->close();
    EXPECT_TRUE(defaults.inspectorsVisible());
    EXPECT_EQ(notices.count(), 5);
}

} // namespace

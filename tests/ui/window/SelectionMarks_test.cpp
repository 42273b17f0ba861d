// What the page shows of the selection after a command that no tool gave: a menu item, a
// palette's field. The window system paints only the regions the view asks for, so every pixel
// of the view must equal a fresh paint of the whole view; handles left where a graphic was, or
// where it stood before a move, are regions the view never asked to have painted again.

#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/SlidingBar.h"
#include "ui/window/WindowMenus.h"
#include "ui/window/WindowTags.h"
#include "ui/palettes/ObjectPaletteController.h"
#include "ui/palettes/palette_input.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/shapes/q7_shape.h"
#include "support/fake_screen_resolution.h"
#include "support/qt_test_application.h"
#include "ui/window/view_frames.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Q7_NS;

namespace {

using W = WindowTag;

class SelectionMarksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pw_test::qtTestApplication();
        m_manager->adoptEngineRegistries();
        SlidingBar::setSlideDuration(0);
    }
    void TearDown() override { SlidingBar::setSlideDuration(std::nullopt); }

    /// A shown, active window over one page holding a 40 by 30 mm rectangle at (60, 80) mm and
    /// another, apart from it, at (120, 80) mm; the pointer tool current.
    std::unique_ptr<DocWindowController> show()
    {
        auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
        for (double x : {60.0, 120.0}) {
            std::unique_ptr<DEGraphic> graphic =
                makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(40.0, 30.0)), false));
            graphic->setLocation(PWLocation(PWPosition(x, 80.0), PWOrientation(0.0)));
            document->getBodyPages().getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
        }
        auto window = std::make_unique<DocWindowController>(std::move(document), "fixture.pwd");
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(900, 700);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        context(*window).setTool(kPointerToolId);
        context(*window).setZoom(100.0);
        settle();
        return window;
    }

    static DocPresentationContext& context(DocWindowController& window) { return *window.getDocPresentationContext(); }
    static DocViewHolder& view(DocWindowController& window) { return *window.organiser().docViewHolder(); }

    /// The point of the view's widget over a point of the current spread.
    static QPoint widgetPoint(DocWindowController& window, const PWPosition& onSpread)
    {
        DocPresentationContext& presentation = context(window);
        const PWPosition device =
            presentation.getBoundedView().worldToDevice(onSpread + presentation.getSpreadLocation().position);
        return QPoint(qRound(device.x), view(window).height() - qRound(device.y));
    }

    /// Lets the window paint what it asked for.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(5);
        }
    }

    /// The view as the window system shows it, against a fresh paint of the whole view.
    static std::string staleness(DocWindowController& window)
    {
        settle();
        const QImage painted = pw_test::onScreen(view(window));
        context(window).requestRedraw(RA_FullModelRedraw);
        context(window).performRedraw();
        settle();
        return pw_test::frameDifference(painted, pw_test::onScreen(view(window)));
    }

    ScreenResolutionSeam::Scoped m_screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};
    std::shared_ptr<ApplicationManagerImpl> m_manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped m_installed{m_manager};
};

} // namespace

TEST_F(SelectionMarksTest, ThePageShowsTheSelectionAsItIsAfterMenuAndPaletteCommands)
{
    const struct {
        const char* name;
        std::function<void(DocWindowController&, ObjectPaletteController&)> command;
    } cases[] = {
        {"Edit > Delete", [](DocWindowController& w, ObjectPaletteController&) {
             w.menus().action(W::DeleteSelection)->trigger();
         }},
        {"Edit > Cut", [](DocWindowController& w, ObjectPaletteController&) { w.menus().action(W::Cut)->trigger(); }},
        {"a move typed into the Shape palette",
         [](DocWindowController&, ObjectPaletteController& p) { pw_test::type(p.xPositionText(), "100"); }},
        {"a resize typed into the Shape palette",
         [](DocWindowController&, ObjectPaletteController& p) { pw_test::type(p.widthText(), "10"); }},
        {"Arrange > Rotate 90 clockwise", [](DocWindowController& w, ObjectPaletteController&) {
             w.menus().action(W::Rotate90Clockwise)->trigger();
         }},
        {"Arrange > Rotate, then Edit > Undo", [](DocWindowController& w, ObjectPaletteController&) {
             w.menus().action(W::Rotate90Clockwise)->trigger();
             w.menus().action(W::Undo)->trigger();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DocWindowController> window = show();
        ObjectPaletteController palette;
        // Selected as a user selects it: a click on the graphic with the pointer tool.
        QTest::mouseClick(&view(*window), Qt::LeftButton, Qt::NoModifier,
                          widgetPoint(*window, PWPosition(80.0, 95.0)));
        ASSERT_EQ(context(*window).selection().numSelectedGraphics(), 1u);
        ASSERT_EQ(staleness(*window), "") << "before the command";
        // The window system paints the view again of its own accord, as when a menu that stood
        // over it closes or a panel takes the keyboard: nothing was asked of the view for it.
        view(*window).update();
        settle();
        c.command(*window, palette);
        EXPECT_EQ(staleness(*window), "");
        window->close();
    }
}

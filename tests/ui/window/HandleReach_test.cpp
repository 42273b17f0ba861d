// Pressing the handles of a selected graphic in the document window as a hand does: on the
// outermost pixel the handle is drawn with, or a pixel or two beside it, the press takes the
// handle and a drag resizes the graphic, at every zoom; further away it does not. Shift held
// before the press deselects as it does on the graphic; Shift held during the drag keeps the
// proportions.

#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/SlidingBar.h"
#include "ui/window/view_frames.h"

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

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

using namespace Q7_NS;

namespace {

constexpr double kWidth = 40.0;
constexpr double kHeight = 30.0;

class HandleReachTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pw_test::qtTestApplication();
        m_manager->adoptEngineRegistries();
        SlidingBar::setSlideDuration(0);
        auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
        std::unique_ptr<DEGraphic> graphic =
            makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(kWidth, kHeight)), false));
        graphic->setLocation(PWLocation(PWPosition(60.0, 120.0), PWOrientation(0.0)));
        m_element = graphic.get();
        document->getBodyPages().getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
        m_window = std::make_unique<DocWindowController>(std::move(document), "fixture.pwd");
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->resize(1000, 900);
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        context().setTool(kPointerToolId);
    }
    void TearDown() override
    {
        m_window->close();
        SlidingBar::setSlideDuration(std::nullopt);
    }

    DocPresentationContext& context() { return *m_window->getDocPresentationContext(); }
    DocViewHolder& view() { return *m_window->organiser().docViewHolder(); }

    /// The graphic's bounds on its spread.
    PWBounds bounds() const
    {
        const PWBounds shape = m_element->getBounds();
        PWBounds placed = shape;
        placed.origin += m_element->getLocation().position;
        placed.centre += m_element->getLocation().position;
        return placed;
    }

    /// The widget point over a point of the spread.
    QPoint widgetPoint(const PWPosition& onSpread)
    {
        const PWPosition device =
            context().getBoundedView().worldToDevice(onSpread + context().getSpreadLocation().position);
        return QPoint(static_cast<int>(std::floor(device.x)), view().height() - static_cast<int>(std::ceil(device.y)));
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(5);
        }
    }

    /// The view at the zoom, showing the graphic's top-left corner well inside.
    void showCorner(double zoom)
    {
        context().setZoom(zoom);
        const PWPosition at = context().getSpreadLocation().position + topLeft();
        context().scrollToShow(PWBounds(at - PWPosition(10.0, 10.0), at + PWPosition(10.0, 10.0)));
        settle();
    }
    PWPosition topLeft() const
    {
        const PWBounds b = bounds();
        return PWPosition(b.origin.x, b.origin.y + b.extents.height);
    }

    void send(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, QPointF(at), view().mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
        QCoreApplication::sendEvent(&view(), &event);
    }
    /// A press, a drag by `by` in ten steps (Shift held during it when asked) and the release.
    void drag(const QPoint& from, const QPoint& by, Qt::KeyboardModifiers pressModifiers,
              Qt::KeyboardModifiers dragModifiers)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, pressModifiers);
        for (int step = 1; step <= 10; ++step)
            send(QEvent::MouseMove, from + by * step / 10, Qt::LeftButton, dragModifiers);
        send(QEvent::MouseButtonRelease, from + by, Qt::NoButton, dragModifiers);
        settle();
    }
    /// Selected by a click on its middle, far from any handle, and drawn. Two clicks in a row
    /// make a double click: a press elsewhere comes between.
    void select()
    {
        const PWBounds b = bounds();
        const QPoint middle = widgetPoint(b.centre);
        send(QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::NoModifier);
        send(QEvent::MouseButtonRelease, middle, Qt::NoButton, Qt::NoModifier);
        settle();
    }

    /// The outermost pixel the top-left corner handle is drawn with: of the pixels that
    /// selecting the graphic changed above and left of its corner, the one farthest from it.
    std::optional<QPoint> handleEdge(const QImage& plain, const QImage& selected)
    {
        const QPoint corner = widgetPoint(topLeft());
        std::optional<QPoint> edge;
        for (int dy = 2; dy <= 20; ++dy)
            for (int dx = 2; dx <= 20; ++dx) {
                const QPoint p = corner - QPoint(dx, dy);
                if (!plain.rect().contains(p) || plain.pixel(p) == selected.pixel(p))
                    continue;
                if (!edge || p.x() + p.y() < edge->x() + edge->y())
                    edge = p;
            }
        return edge;
    }

    ScreenResolutionSeam::Scoped m_screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};
    std::shared_ptr<ApplicationManagerImpl> m_manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped m_installed{m_manager};
    DEGraphic* m_element = nullptr;
    std::unique_ptr<DocWindowController> m_window;
};

std::string text(const PWBounds& b)
{
    return std::to_string(b.origin.x) + ", " + std::to_string(b.origin.y) + " " + std::to_string(b.extents.width) +
           " x " + std::to_string(b.extents.height);
}

} // namespace

TEST_F(HandleReachTest, APressOnADrawnHandleOrJustBesideItResizesAtEveryZoom)
{
    for (double zoom : {50.0, 100.0, 200.0, 400.0}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        showCorner(zoom);
        context().selection().clearSelection(true);
        context().performRedraw();
        settle();
        const QImage plain = pw_test::onScreen(view());
        select();
        ASSERT_EQ(context().selection().numSelectedGraphics(), 1u);
        const std::optional<QPoint> edge = handleEdge(plain, pw_test::onScreen(view()));
        ASSERT_TRUE(edge.has_value()) << "no handle drawn at the corner";

        const struct {
            QPoint beside; // from the handle's outermost pixel
            bool takesHandle;
        } cases[] = {{{0, 0}, true}, {{-2, 0}, true}, {{0, -2}, true}, {{-12, -12}, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.beside.x()) + ", " + std::to_string(c.beside.y()) +
                         " pixels from the handle's outermost pixel");
            // A second click on the middle would be a double click, which hands over to the
            // text tool; each press here is far from the one before it.
            if (&c != cases)
                select();
            const PWBounds before = bounds();
            const QPoint at = *edge + c.beside;
            drag(at, QPoint(-20, -20), Qt::NoModifier, Qt::NoModifier);
            const PWBounds after = bounds();
            if (c.takesHandle) {
                EXPECT_GT(after.extents.width, before.extents.width + 1e-3) << text(after);
                EXPECT_GT(after.extents.height, before.extents.height + 1e-3) << text(after);
                // The opposite corner stays put.
                EXPECT_NEAR(after.origin.x + after.extents.width, before.origin.x + before.extents.width, 1e-6);
                EXPECT_NEAR(after.origin.y, before.origin.y, 1e-6);
                QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
            } else {
                EXPECT_EQ(text(after), text(before)) << "neither resized nor moved";
                EXPECT_EQ(context().selection().numSelectedGraphics(), 0u) << "a marquee from the pasteboard";
            }
            EXPECT_EQ(text(bounds()), text(before));
        }
    }
}

TEST_F(HandleReachTest, ShiftBeforeThePressDeselectsAndShiftDuringTheDragKeepsTheProportions)
{
    showCorner(100.0);
    const QImage plain = pw_test::onScreen(view());
    select();
    const std::optional<QPoint> edge = handleEdge(plain, pw_test::onScreen(view()));
    ASSERT_TRUE(edge.has_value()) << "no handle drawn at the corner";
    const PWBounds before = bounds();

    // Shift held from before the press, on the handle's outermost pixel or amid it: a
    // shift-click, which takes the graphic out of the selection and resizes nothing.
    const struct {
        const char* where;
        QPoint at;
    } presses[] = {{"on the handle's outermost pixel", *edge}, {"amid the handle", widgetPoint(topLeft()) - QPoint(2, 2)}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.where);
        if (&press != presses)
            select();
        ASSERT_EQ(context().selection().numSelectedGraphics(), 1u);
        drag(press.at, QPoint(0, 0), Qt::ShiftModifier, Qt::ShiftModifier);
        EXPECT_EQ(context().selection().numSelectedGraphics(), 0u);
        EXPECT_EQ(text(bounds()), text(before));
    }

    // Pressed without Shift, then Shift held while dragging far off the diagonal: the graphic
    // grows with its proportions kept.
    select();
    ASSERT_EQ(context().selection().numSelectedGraphics(), 1u);
    drag(*edge, QPoint(-60, -10), Qt::NoModifier, Qt::ShiftModifier);
    const PWBounds after = bounds();
    EXPECT_GT(after.extents.width, before.extents.width + 1.0) << text(after);
    EXPECT_NEAR(after.extents.width / after.extents.height, kWidth / kHeight, 1e-3) << text(after);
}

/*
 * Checks the shape library palettes and the multi-line tool's panel, from a button press to the
 * graphic drawn on the page. A library button carries its tool number in a "tag" property; a click
 * hands that number to a callback or, in a document window, makes the tool current, and the
 * pressed state follows the current tool back. Two tests fill a bare PaletteManager, while the
 * others open a whole window in which commands, context and side bar work together. The last one
 * sends mouse events straight to the document view.
 */
#include "ui/palettes/ShapeLibraryPalettes.h"

#include "document_window_fixture.h"

#include "../fresh_settings.h"
#include "ui/palettes/MultilineToolHUDController.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/services/ViewChoiceSettings.h"
#include "ui/window/WindowCommands.h"
#include "ui/window/WindowRealEstate.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/WindowBars.h"
#include "ui/window/DocViewOrganiser.h"

#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/selection/q7_selection_manager.h"

#include "application/q7_user_defaults.h"
#include "core_engine/tools/q7_multi_line_tool.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

using namespace Q7_NS;

namespace {

/// The stack's controllers by title.
std::map<QString, ShapeLibraryPaletteController*> byTitle(PaletteManager& stack)
{
    // The map only borrows the controllers. The stack's smart pointers own them, so the map must
    // not be used after the stack is gone.
    std::map<QString, ShapeLibraryPaletteController*> found;
    // Controllers of another type are skipped. Two libraries with one title would leave just the
    // later one, which the size check of 7 in the first test would show.
    for (const auto& controller : stack.paletteControllers())
        if (auto* library = dynamic_cast<ShapeLibraryPaletteController*>(controller.get()))
            found[library->paletteView().title()] = library;
    return found;
}

} // namespace

TEST(ShapeLibraryPalettes, ButtonsCarryTheirShapeToolsAndNamesAndTheStackShowsPolygonsOnTop)
{
    pw_test::qtTestApplication();
    // Has to exist before the palettes are made: the open and closed states expected below are
    // those of a fresh installation.
    pw_test::FreshSettings settings;
    PaletteManager stack;
    stack.resize(176, 900);
    std::vector<int> chosen;
    // The callback only records the tool numbers, so the click at the end can be checked without a
    // document window.
    appendShapeLibraries(stack, [&chosen](int tool) { chosen.push_back(tool); });
    std::map<QString, ShapeLibraryPaletteController*> libraries = byTitle(stack);
    ASSERT_EQ(libraries.size(), 7u);

    const struct {
        const char* library;
        int row;
        int column;
        // Rows and columns count from 1. In the Polygons rows the tag is 100 + (row - 1) * 4 +
        // (column - 1), so row 3, column 4 gives 111. Miscellaneous breaks that pattern, with 704
        // before 703, so tags cannot be worked out from the position.
        int tag;
        QString tip;
    } cases[] = {
        {"Polygons", 1, 1, 100, "Isosceles Triangle"}, {"Polygons", 1, 3, 102, "Rectangle"},
        {"Polygons", 3, 4, 111, "Dodecagon"},          {"Curved", 1, 1, 200, "Ellipse"},
        {"Curved", 3, 4, 211, "Heart"},                {"Lines", 1, 4, 303, "Wavy Line (Sine)"},
        {"Arrows", 1, 3, 402, QString::fromUtf8("2-Way 90\u00B0 Arrow")},
        {"Arrows", 2, 1, 404, QString::fromUtf8("4-Way 90\u00B0 Arrow")},
        {"Arrows", 2, 4, 407, "Curved Arrow"},         {"Stars", 1, 3, 502, "5 Point Star"},
        {"Stars", 2, 4, 507, "20 Point Star"},         {"Callouts", 1, 4, 603, "Cloud Callout"},
        {"Miscellaneous", 1, 3, 704, "Block Right Angle"}, {"Miscellaneous", 1, 4, 703, "Block 'n'"},
        {"Miscellaneous", 2, 1, 709, "Cloud"},
    };
    for (const auto& c : cases) {
        QToolButton* button = libraries.at(c.library)->button(c.row, c.column);
        // Stops the test here, because the next checks go through the pointer.
        ASSERT_NE(button, nullptr) << c.library << " " << c.row << "," << c.column;
        EXPECT_EQ(button->property("tag").toInt(), c.tag) << c.library;
        EXPECT_EQ(button->toolTip(), c.tip) << c.tag;
        EXPECT_FALSE(button->icon().isNull()) << c.tag << " shows its shape";
    }
    // The table above samples a few buttons; the counts catch a missing or surplus one elsewhere.
    const std::map<QString, std::size_t> counts = {{"Polygons", 12}, {"Curved", 12}, {"Lines", 4}, {"Arrows", 8},
                                                   {"Stars", 8},     {"Callouts", 4}, {"Miscellaneous", 8}};
    for (const auto& [title, count] : counts)
        EXPECT_EQ(libraries.at(title)->buttons().size(), count) << title.toStdString();

    // A fresh installation: polygons and curved shapes open, the rest closed, polygons on top.
    EXPECT_EQ(stack.paneDump().section('\n', 0, 0).section(' ', 0, 0), "Polygons");
    for (const auto& [title, library] : libraries)
        EXPECT_EQ(library->paletteView().isExpanded(), title == "Polygons" || title == "Curved") << title.toStdString();

    // Opening a library is kept for the next window.
    libraries.at("Stars")->paletteView().toggle();
    EXPECT_TRUE(settings.manager.starShapeLibOpen());
    // Reads the raw key as well as the getter, so a renamed key, which would lose users' stored
    // choices, fails here.
    EXPECT_TRUE(settings.store.boolForKey("StarShapeLibOpen"));

    // Row 1, column 3 of Stars carries 502 in the table above. Comparing the whole vector also
    // shows that one click calls back once.
    QTest::mouseClick(libraries.at("Stars")->button(1, 3), Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<int>{502});
}

TEST(ShapeLibraryPalettes, OnlyTheButtonOfTheCurrentShapeToolIsPressed)
{
    pw_test::qtTestApplication();
    PaletteManager stack;
    appendShapeLibraries(stack, {});
    // Gathers the tags of the pressed buttons across the libraries, so a button left pressed in
    // another palette is seen too. The static_cast relies on this stack holding nothing but shape
    // libraries.
    const auto pressed = [&stack] {
        std::vector<int> on;
        for (const auto& controller : stack.paletteControllers())
            for (QToolButton* button : static_cast<ShapeLibraryPaletteController&>(*controller).buttons())
                if (button->isChecked())
                    on.push_back(button->property("tag").toInt());
        return on;
    };
    stack.selectTool(704);
    EXPECT_EQ(pressed(), std::vector<int>{704});
    stack.selectTool(0);
    EXPECT_TRUE(pressed().empty()) << "the pointer tool is no shape";
    // 705 lies between the used tags 704 and 709, so a number within a library's span is not
    // enough to press a button.
    stack.selectTool(705);
    EXPECT_TRUE(pressed().empty()) << "705 names no shape";
}

// Covers the full round trip: the click changes the window's tool, and a tool change made
// elsewhere changes the button.
TEST(ShapeLibraryPalettes, AButtonOfTheSideBarMakesItsShapeToolCurrentInTheWindow)
{
    pw_test::ActiveDocumentWindow active(std::make_unique<Document>(210.0, 297.0, 1, 1, false));
    auto libraries = byTitle(active.window->realEstate().shapeLibraries());
    QToolButton* ellipse = libraries.at("Curved")->button(1, 1);
    QTest::mouseClick(ellipse, Qt::LeftButton);
    EXPECT_EQ(active.context().getToolId(), 200);
    EXPECT_TRUE(ellipse->isChecked()) << "the release leaves the current tool's button pressed";
    // Command 4080 brings back the pointer tool, as the next check shows. The button must come up
    // although nobody clicked it.
    active.window->commands().perform(4080);
    EXPECT_EQ(active.context().getToolId(), kPointerToolId);
    EXPECT_FALSE(ellipse->isChecked());
}

TEST(MultilineToolPanel, FollowsTheToolAndItsButtonsChangeWhatTheToolDraws)
{
    pw_test::ActiveDocumentWindow active(std::make_unique<Document>(210.0, 297.0, 1, 1, false));
    // A dynamic_cast to a reference throws if the tool has another type, so the test fails here
    // and not later through a wrong object.
    auto& tool = dynamic_cast<MultiLineTool&>(active.manager->getTool(kMultiLineToolId));
    MultilineToolHUDController panel;
    panel.setTool(tool);
    // Being given the tool does not show the panel; the tool has to become current first.
    EXPECT_FALSE(panel.isVisible());

    active.window->commands().perform(4089);
    ASSERT_EQ(active.context().getToolId(), kMultiLineToolId);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.segmentButton(0)->isChecked());
    EXPECT_TRUE(panel.alignmentButton(0)->isChecked());
    EXPECT_FALSE(panel.alignmentButton(0)->isEnabled()) << "straight segments have nothing to align";
    EXPECT_TRUE(active.window->isActiveWindow()) << "the panel leaves the keyboard to the document";

    QTest::mouseClick(panel.segmentButton(5), Qt::LeftButton);
    EXPECT_EQ(tool.segmentKind(), 5);
    // Goes over all segment buttons to show that choosing 5 also released button 0, which was
    // pressed at the start.
    for (int tag = 0; tag < MultilineToolHUDController::kSegmentKinds; ++tag)
        EXPECT_EQ(panel.segmentButton(tag)->isChecked(), tag == 5) << tag;
    // Alignment depends on the segment kind: kind 5 enables these buttons, while kinds 0 and 4
    // disable them.
    EXPECT_TRUE(panel.alignmentButton(3)->isEnabled());
    QTest::mouseClick(panel.alignmentButton(3), Qt::LeftButton);
    EXPECT_EQ(tool.orientation(), 3);
    EXPECT_TRUE(panel.alignmentButton(3)->isChecked());
    EXPECT_FALSE(panel.alignmentButton(0)->isChecked());

    // A key typed to the tool lights its button as well.
    tool.keyTyped(U'5');
    // Keys count from 1 and button tags from 0, so typing '5' presses button 4.
    EXPECT_TRUE(panel.segmentButton(4)->isChecked());
    EXPECT_FALSE(panel.alignmentButton(3)->isEnabled());
    EXPECT_TRUE(panel.alignmentButton(3)->isChecked()) << "the choice stays, disabled";

    active.window->commands().perform(4080);
    EXPECT_FALSE(panel.isVisible());
}

namespace {

// Follows Qt's convention for mouse events: buttons is the state after the event, so a press
// passes the left button and a release passes none. A move names no button as its cause, even
// during a drag.
void sendMouse(QWidget& view, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QCoreApplication::sendEvent(&view, &event);
}

} // namespace

TEST(ShapeLibraryPalettes, DraggingOnThePageAfterAButtonDrawsTheShapeOfTheDraggedSize)
{
    pw_test::ActiveDocumentWindow active(std::make_unique<Document>(210.0, 297.0, 1, 1, false));
    // Snapping to the grid or margins could shift the corners, and the size would no longer match
    // the dragged distance.
    active.context().setSnapToGrid(false);
    active.context().setSnapToMargins(false);
    auto libraries = byTitle(active.window->realEstate().shapeLibraries());
    QTest::mouseClick(libraries.at("Polygons")->button(1, 3), Qt::LeftButton);
    ASSERT_EQ(active.context().getToolId(), 102);

    DocViewHolder& view = *active.window->organiser().docViewHolder();
    const QPoint from(view.width() / 3, view.height() / 3);
    const QPoint to = from + QPoint(120, 60);
    // The press comes straight after the pointer enters the view, as a quick hand makes it.
    sendMouse(view, QEvent::MouseMove, from, Qt::NoButton);
    sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Size and scroll origin are noted after the press and before the first drag move, so any
    // change found later comes from the drag.
    const int viewHeight = view.height();
    const PWPosition scrolled = active.context().getBoundedView().getVisibleOrigin();
    // A hand takes its time: the view draws the gesture's feedback between the moves.
    for (int step = 1; step <= 10; ++step) {
        // Multiplying before dividing keeps the steps exact: each adds (12, 6) pixels, and the
        // tenth lands on the release point.
        sendMouse(view, QEvent::MouseMove, from + (to - from) * step / 10, Qt::LeftButton);
        // qWait runs the event loop, which gives the view time to paint between moves; events sent
        // back to back would leave no room for that.
        QTest::qWait(20);
    }
    EXPECT_EQ(view.height(), viewHeight) << "the document view keeps its size while the tool's hints change";
    const PWPosition now = active.context().getBoundedView().getVisibleOrigin();
    EXPECT_NEAR(now.x, scrolled.x, 1e-9) << "drawing the feedback leaves the document where it was";
    EXPECT_NEAR(now.y, scrolled.y, 1e-9);
    sendMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);

    ASSERT_EQ(active.selection().numSelectedGraphics(), 1u) << "the new rectangle is selected";
    const PWBounds bounds = active.selection().getGraphicSelectionBounds();
    // The corners are converted after the drag. That is valid because the origin checks above show
    // that the view has not scrolled since the press.
    const PWPosition start = active.context().getBoundedView().deviceToWorld(view.viewPosition(QPointF(from)));
    const PWPosition end = active.context().getBoundedView().deviceToWorld(view.viewPosition(QPointF(to)));
    // Compares sizes in document units with a tolerance of 0.5; the absolute value makes the drag
    // direction irrelevant.
    EXPECT_NEAR(bounds.extents.width, std::fabs(end.x - start.x), 0.5);
    EXPECT_NEAR(bounds.extents.height, std::fabs(end.y - start.y), 0.5);
    EXPECT_EQ(active.context().getToolId(), kPointerToolId) << "the pointer tool follows the drawing";
}

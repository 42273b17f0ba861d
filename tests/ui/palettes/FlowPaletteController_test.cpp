/*
 * Tests the text column palette against a live document window: what it shows for each kind of
 * selection, what its fields and steppers change, and when its actions must do nothing. The
 * fixture builds a one-page document, opens a window on it and then makes the palette. The tests
 * select graphics through the window, type or click in the palette, and read the outcome from the
 * frame's layout container, the palette's own fields or the saved document. Comparing the saved
 * text before and after is how they show that an undo, or an action without a target, leaves the
 * document as it was.
 */
#include "ui/palettes/FlowPaletteController.h"

#include "inspector_palette_checks.h"
#include "document_window_fixture.h"
#include "ui/palettes/InspectorPaletteRegistry.h"
#include "ui/palettes/PaletteView.h"
#include "ui/widgets/PWStepper.h"

#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <functional>
#include <vector>

using namespace Q7_NS;

namespace {

using Palette = FlowPaletteController;
using pw_test::type;

// The caller owns the returned graphic until it is moved into a layer or a group. The bounds carry
// just a size; setLocation() then places the graphic, unrotated.
std::unique_ptr<DEGraphic> box(double x, double y, double width, double height)
{
    std::unique_ptr<DEGraphic> graphic =
        makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(width, height)), false));
    graphic->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
    return graphic;
}

/// The text column palette beside a window over one page holding a 170 mm wide text frame of
/// three columns with 5 mm gutters, a plain rectangle, a group, and a rectangle with text on
/// its outline.
struct FlowPalette {
    // page() runs while window is being built, so the document is complete before the window opens
    // on it. The palette follows in the body, when there is a window for it to show.
    FlowPalette() : window(page()) { palette = std::make_unique<Palette>(); }

    // Fills the four graphic pointers as a side effect: appendGraphic() takes each graphic over
    // and hands back the pointer the tests select with. Anything still needed from a graphic has
    // to be set before it is moved.
    std::unique_ptr<Document> page()
    {
        auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
        PageManager& body = document->getBodyPages();
        FlowManager& flows = body.getFlowManager();
        WorkspaceLayer& layer = body.getSpread(0).getWorkspace().getLayer(0);

        std::unique_ptr<DEGraphic> frame = box(20.0, 100.0, 170.0, 150.0);
        // (170 - 2 x 5) / 3 = 53.33 mm is the column width that the tests expect to see for these
        // settings.
        BoundedLayoutContainer& container = *frame->getBoundedLayoutContainer();
        container.setNoColumns(3);
        container.setGutter(5.0);
        // The frame gets a flow here, which the plain rectangle does not; that is what separates
        // "a text frame" from "a shape without text" in the cases below.
        container.appendToFlow(flows.createFlow(), flows);
        textFrame = layer.appendGraphic(std::move(frame));

        rectangle = layer.appendGraphic(box(20.0, 20.0, 40.0, 30.0));

        auto made = std::make_unique<DEGrouper>();
        made->addMember(box(80.0, 20.0, 20.0, 20.0));
        made->addMember(box(110.0, 20.0, 20.0, 20.0));
        // Called after the last member is added, so that the group is brought up to date with both
        // boxes.
        made->updateGroup();
        group = layer.appendGraphic(std::move(made));

        std::unique_ptr<DEGraphic> onPath = box(140.0, 20.0, 40.0, 40.0);
        onPath->getPathLayoutContainer()->appendToFlow(flows.createFlow(), flows);
        textOnPath = layer.appendGraphic(std::move(onPath));
        return document;
    }

    // Replaces the selection instead of adding to it; an empty list leaves nothing selected.
    void select(const std::vector<LE_IF*>& graphics)
    {
        window.selection().clearSelection(true);
        for (LE_IF* graphic : graphics)
            window.selection().addGraphic(graphic, true);
    }

    // Looked up anew on each call and dereferenced unchecked, so it suits the text frame alone,
    // which has a bounded container.
    BoundedLayoutContainer& frame() { return *textFrame->getDE()->getBoundedLayoutContainer(); }

    /// The column controls, each with whether it is on and what it shows.
    std::string columnControls()
    {
        // Square brackets mark an enabled field and round ones a disabled field, and each entry
        // ends in a space. A frame with one column reads "[1] () () [0.00 mm] ": count and inset
        // on, width and gutter off and blank.
        std::string out;
        for (PWNumberField* field : {&palette->noColumnsText(), &palette->columnWidthText(), &palette->gutterText(),
                                     &palette->insetText()})
            out += (field->isEnabled() ? "[" : "(") + field->stringValue().toStdString() +
                   (field->isEnabled() ? "] " : ") ");
        return out;
    }
    // isHidden() reports the label's own state, whereas isVisible() would also be false while a
    // parent widget is not on screen.
    bool headerShown() const { return !palette->headerMessage()->isHidden(); }
    // True when all four are on. A false result means that at least one is off, not that every one
    // is.
    bool pathControlsOn() const
    {
        return palette->startDistanceText().isEnabled() && palette->endDistanceText().isEnabled() &&
               palette->pathLengthText().isEnabled() && palette->startDistanceStepper().isEnabled();
    }

    // These pointers must stay declared above window. Members are initialised in declaration order
    // and page() assigns the pointers while window is being built; declared below it, their
    // nullptr initialisers would run afterwards and wipe the values.
    LE_IF* textFrame = nullptr;
    LE_IF* rectangle = nullptr;
    LE_IF* group = nullptr;
    LE_IF* textOnPath = nullptr;
    pw_test::ActiveDocumentWindow window;
    // Declared last, so it is destroyed first, while the window it shows still exists.
    std::unique_ptr<Palette> palette;
};

TEST(FlowPalette, ShowsTheColumnsOfOneTextFrameAndNothingForAnyOtherSelection)
{
    FlowPalette flow;
    const struct {
        const char* name;
        std::vector<LE_IF*> selected;
        const char* controls;
        bool header;
        bool path;
    } cases[] = {
        {"nothing", {}, "() () () () ", true, false},
        {"a text frame of three columns", {flow.textFrame}, "[3] [53.33 mm] [5.00 mm] [0.00 mm] ", false, false},
        {"two graphics", {flow.textFrame, flow.rectangle}, "() () () () ", true, false},
        {"a group", {flow.group}, "() () () () ", true, false},
        {"a shape without text", {flow.rectangle}, "() () () () ", true, false},
        {"text on a path", {flow.textOnPath}, "() () () () ", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one palette, so each also checks that nothing is left over from the row
        // before: "two graphics" must blank the values that the text frame has just shown.
        flow.select(c.selected);
        EXPECT_EQ(flow.columnControls(), c.controls);
        EXPECT_EQ(flow.headerShown(), c.header);
        EXPECT_EQ(flow.pathControlsOn(), c.path);
        // Blank in every row, also for text on a path, where the path fields are enabled.
        EXPECT_TRUE(flow.palette->startDistanceText().isEmpty());
        EXPECT_TRUE(flow.palette->pathLengthText().isEmpty());
    }

    // One column: width and gutter mean nothing.
    flow.select({flow.textFrame});
    type(flow.palette->noColumnsText(), QStringLiteral("1"));
    EXPECT_EQ(flow.frame().noColumns(), 1u);
    EXPECT_EQ(flow.columnControls(), "[1] () () [0.00 mm] ");
    // The stepper has to go off together with its field, or a click could still change a gutter
    // that has no effect.
    EXPECT_FALSE(flow.palette->gutterStepper().isEnabled());
}

// The rows build on each other: every expected value starts from what the previous row left, as in
// 4 columns typed and then 5 after a step up, or a width of 30 mm typed and then 29 after a step
// down. Reordering them changes the expected numbers.
TEST(FlowPalette, EveryFieldAndStepperSendsItsCommandAndEachUndoesExactly)
{
    FlowPalette flow;
    Palette& p = *flow.palette;
    flow.select({flow.textFrame});
    // Taken after the selection is made and before the first command, as the state that the undos
    // must reach.
    const std::string before = flow.window.saved();
    const struct {
        const char* name;
        std::function<void()> act;
        std::function<double()> value;
        double expected;
    } cases[] = {
        {"columns field", [&] { type(p.noColumnsText(), QStringLiteral("4")); },
         [&] { return static_cast<double>(flow.frame().noColumns()); }, 4.0},
        {"columns stepper", [&] { p.noColumnsStepper().click(PWStepper::Direction::Up); },
         [&] { return static_cast<double>(flow.frame().noColumns()); }, 5.0},
        {"column width field", [&] { type(p.columnWidthText(), QStringLiteral("30")); },
         [&] { return flow.frame().columnWidth(); }, 30.0},
        {"column width stepper", [&] { p.columnWidthStepper().click(PWStepper::Direction::Down); },
         [&] { return flow.frame().columnWidth(); }, 29.0},
        {"gutter field", [&] { type(p.gutterText(), QStringLiteral("2.5")); }, [&] { return flow.frame().gutter(); },
         2.5},
        {"gutter stepper", [&] { p.gutterStepper().click(PWStepper::Direction::Up); },
         [&] { return flow.frame().gutter(); }, 3.5},
        {"inset field", [&] { type(p.insetText(), QStringLiteral("4")); }, [&] { return flow.frame().inset(); },
         4.0},
        {"inset stepper", [&] { p.insetStepper().click(PWStepper::Direction::Down); },
         [&] { return flow.frame().inset(); }, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_NEAR(c.value(), c.expected, 1e-4);
        EXPECT_EQ(flow.window.selection().numSelectedGraphics(), 1u) << "the frame stays selected";
    }
    // One undo for each action, eight in all. The undos run backwards, from the inset stepper to
    // the columns field, while the names in the trace run forwards, so a failure's name tells how
    // many undos had succeeded and not which command failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(flow.window.document().undo(), nullptr);
    }
    EXPECT_EQ(flow.window.saved(), before);
    // The palette must follow the undos too, not just the document.
    EXPECT_EQ(flow.columnControls(), "[3] [53.33 mm] [5.00 mm] [0.00 mm] ");
}

TEST(FlowPalette, StepsStayWithinTheFieldsBounds)
{
    FlowPalette flow;
    Palette& p = *flow.palette;
    flow.select({flow.textFrame});
    // The fewest columns: a step down leaves the count, and the command still goes with it.
    type(p.noColumnsText(), QStringLiteral("1"));
    // Taken between the typed count and the step. Had the step sent no command, the undo below
    // would take back the typed 1 and restore three columns, and the saved text would no longer
    // match this one.
    const std::string oneColumn = flow.window.saved();
    p.noColumnsStepper().click(PWStepper::Direction::Down);
    EXPECT_EQ(flow.frame().noColumns(), 1u);
    EXPECT_EQ(p.noColumnsText().intValue(), 1);
    ASSERT_NE(flow.window.document().undo(), nullptr) << "the unchanged count was sent";
    EXPECT_EQ(flow.window.saved(), oneColumn);

    // The inset cannot go below nothing.
    p.insetStepper().click(PWStepper::Direction::Down);
    // The inset starts at 0, so a full step down would make it negative; it is held at the lower
    // bound.
    EXPECT_DOUBLE_EQ(flow.frame().inset(), 0.0);
}

// Lengths are stored in millimetres whatever the working unit is; the unit decides how they are
// shown, read and stepped.
TEST(FlowPalette, InchesAreShownAndSteppedInTheirOwnStep)
{
    FlowPalette flow;
    Palette& p = *flow.palette;
    flow.select({flow.textFrame});
    // 50.8 mm is exactly 2 inches, so the inch display below has no rounding to allow for.
    type(p.columnWidthText(), QStringLiteral("50.8"));
    ASSERT_NEAR(flow.frame().columnWidth(), 50.8, 1e-4);

    flow.window.setWorkingUnits(kUnitsInches);
    EXPECT_EQ(p.columnWidthText().stringValue(), QStringLiteral("2.000 in"));
    // The bound is 10000 mm, which is about 393.7 when expressed in inches.
    EXPECT_NEAR(*p.columnWidthText().formatter().maximum(), 10000.0 / 25.4, 1e-3) << "the formatter follows";
    EXPECT_NEAR(*p.gutterText().formatter().minimum(), 0.0, 1e-9);
    p.columnWidthStepper().click(PWStepper::Direction::Up);
    // The inch step is 0.025 in, or 0.635 mm: 50.8 + 0.635 = 51.435. The millimetre step of 1
    // would have given 51.8.
    EXPECT_NEAR(flow.frame().columnWidth(), 51.435, 1e-4);
    EXPECT_EQ(p.columnWidthText().stringValue(), QStringLiteral("2.025 in"));
    type(p.insetText(), QStringLiteral("0.1"));
    // Typed text is read in the working unit: 0.1 in x 25.4 = 2.54 mm.
    EXPECT_NEAR(flow.frame().inset(), 2.54, 1e-4);
    flow.window.setWorkingUnits(kUnitsMillimetres);
    EXPECT_EQ(p.insetText().stringValue(), QStringLiteral("2.54 mm"));
}

TEST(FlowPalette, ReshapingTheFrameReloadsItsValues)
{
    FlowPalette flow;
    flow.select({flow.textFrame});
    const struct {
        const char* name;
        // A pointer to a member function, so that one loop can send each notice through the
        // window's context.
        void (DocPresentationContext::*notify)();
    } notices[] = {
        {"shape", &DocPresentationContext::notifyAllSelectionShapeChanged},
        {"text frame", &DocPresentationContext::notifyAllSelectionBoundedLCChanged},
        {"text path", &DocPresentationContext::notifyAllSelectionPathLCChanged},
    };
    unsigned long columns = 3;
    for (const auto& c : notices) {
        SCOPED_TRACE(c.name);
        // Sets the container directly, without a command, so the notice is what makes the palette
        // reload. The count differs each time (4, 5, 6); a notice that was ignored would leave the
        // previous number showing.
        flow.frame().setNoColumns(++columns);
        (flow.window.context().*c.notify)();
        EXPECT_EQ(flow.palette->noColumnsText().intValue(), static_cast<int>(columns));
    }
}

// The action methods are called directly, as the controls that normally lead to them are off for
// these selections. Each method therefore has to check the selection for itself.
TEST(FlowPalette, WithoutASingleTextFrameItsActionsChangeNothing)
{
    FlowPalette flow;
    Palette& p = *flow.palette;
    const std::string before = flow.window.saved();
    for (const std::vector<LE_IF*>& selected : {std::vector<LE_IF*>{flow.group}, std::vector<LE_IF*>{flow.rectangle},
                                                std::vector<LE_IF*>{flow.textFrame, flow.rectangle}}) {
        flow.select(selected);
        p.changeNoColumnsText();
        p.changeColumnWidthText();
        p.changeGutterStepper();
        p.changeInsetText();
        // A null result means there was nothing to undo, so none of the four calls recorded a
        // command.
        EXPECT_EQ(flow.window.document().undo(), nullptr);
    }
    flow.select({flow.textFrame});
    // The frame is still selected when its window stops being the active one, so it is the missing
    // window, not an empty selection, that must blank the palette and stop the action.
    flow.window.manager->deactivatePC();
    EXPECT_EQ(flow.columnControls(), "() () () () ");
    p.changeNoColumnsStepper();
    EXPECT_EQ(flow.window.saved(), before);
}

TEST(FlowPalette, TheInspectorPanelHoldsItAndItsOpenStateIsKept)
{
    FlowPalette flow;
    // Fills the registry; the lookup below depends on it having run.
    registerInspectorPalettes();
    const InspectorPaletteEntry* entry = inspectorPalettes().find(kFlowInspector);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->title, QStringLiteral("Text Column"));
    // The entry hands back the base type, so the cast is what proves that it makes this palette.
    const std::unique_ptr<PaletteController> made = entry->make();
    EXPECT_NE(dynamic_cast<FlowPaletteController*>(made.get()), nullptr);

    pw_test::expectOpenStateKept<Palette>(&PWUserDefaultsManager::flowInspectorOpen,
                                          &PWUserDefaultsManager::setFlowInspectorOpen);
}

} // namespace

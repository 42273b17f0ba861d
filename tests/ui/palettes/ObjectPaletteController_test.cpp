/*
 * Checks the shape palette through its widgets. Rectangles are put in a document and selected,
 * then a field, slider, stepper or wrap control is worked and the result read back through the
 * style accessors or the saved document text. Most tests build the two-rectangle fixture, and its
 * palette follows the selection, undo, unit and style notices of that world. The saved text
 * doubles as an exact snapshot: equal text before a command and after its undo shows that nothing
 * was left behind. Lengths are held in millimetres and angles in radians, while the fields show
 * working units and degrees.
 */
#include "ui/palettes/ObjectPaletteController.h"

#include "document_window_fixture.h"
#include "inspector_palette_checks.h"
#include "live_context_world.h"
#include "ui/palettes/InspectorPaletteRegistry.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/PWTriStateSwitch.h"
#include "ui/window/WindowMenus.h"

#include "application/q7_user_defaults.h"
#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/selection/q7_graphic_style_accessor.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <functional>
#include <numbers>

using namespace Q7_NS;

namespace {

using Palette = ObjectPaletteController;
namespace Accessor = GraphicStyleAccessor;

// Radians in one degree. The angle operations and accessors take radians while the fields show
// degrees, so 45 typed is compared with 45 * kDegree, about 0.785.
constexpr double kDegree = std::numbers::pi / 180.0;

/// Two 40 by 30 mm rectangles, both selected, under a shape palette.
struct ShapePalette {
    // The selection is made before the palette, so the palette has to pick up an existing
    // selection when it is built and cannot rely on a later change notice. The two differ in x
    // only, 20 against 90 mm, which gives one mixed value beside several shared ones.
    ShapePalette()
    {
        first = world.addRectangle(20.0, 30.0, 40.0, 30.0);
        second = world.addRectangle(90.0, 30.0, 40.0, 30.0);
        world.select({first, second});
        palette = std::make_unique<Palette>();
    }

    /// The selection's common value of an accessor, and whether it is shared.
    template <class T>
    std::pair<T, bool> common(bool (*getter)(const SelectionManager_IF&, T&))
    {
        // Value-initialised so that the pair holds a defined value whatever the getter writes.
        // Comparing the whole pair with make_pair checks the value and the shared flag at once.
        T value{};
        const bool shared = getter(world.context->selection(), value);
        return {value, shared};
    }

    // Declared before the palette, so it is destroyed after it: the palette goes away while the
    // world it observes still exists. The two graphic pointers are plain references into that
    // world and are not deleted here.
    pw_test::GraphicPaletteWorld world;
    LE_IF* first = nullptr;
    LE_IF* second = nullptr;
    std::unique_ptr<Palette> palette;
};

// Walks from a selection to none, back to one, then to no active window. Both ways of losing the
// graphic must leave the palette in the same state.
TEST(ShapePalette, EnablesWithASelectedGraphicAndClearsWithout)
{
    ShapePalette shape;
    Palette& p = *shape.palette;
    // Lists the controls that need nothing more than a selected graphic. The wrap distance is left
    // out because it also depends on wrap being on, and is checked by itself below.
    const auto controls = [&p] {
        return std::vector<QWidget*>{&p.overallOpacitySlider(), &p.overallOpacityText(), &p.enableTextWrap(),
                                     &p.xPositionText(), &p.yPositionText(), &p.widthText(), &p.heightText(),
                                     &p.angleText(), &p.angleSlider()};
    };
    for (QWidget* control : controls())
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    // The placeholder is set whenever there is a selection, even for a field that is showing a
    // shared value. It becomes visible when the field is empty.
    EXPECT_EQ(p.overallOpacityText().placeholder(), QStringLiteral("<mult>"));
    EXPECT_EQ(p.xPositionText().placeholder(), QStringLiteral("<multiple>"));
    EXPECT_EQ(p.angleText().placeholder(), QStringLiteral("<multiple>"));
    // Side by side: their x positions differ, the rest agree.
    EXPECT_TRUE(p.xPositionText().isEmpty());
    EXPECT_EQ(p.yPositionText().stringValue(), QStringLiteral("30.00 mm"));
    EXPECT_EQ(p.widthText().stringValue(), QStringLiteral("40.00 mm"));
    EXPECT_EQ(p.heightText().stringValue(), QStringLiteral("30.00 mm"));
    // Wrap is off for both: its kind and distance are out of reach.
    EXPECT_EQ(p.enableTextWrap().checkState(), Qt::Unchecked);
    EXPECT_FALSE(p.textWrapSpaceText().isEnabled());

    // Besides being disabled, the fields must lose their placeholder; otherwise an empty field
    // would still read as a mixed value. The slider has no empty state, so it rests at its
    // minimum.
    const auto expectOffAndEmpty = [&] {
        for (QWidget* control : controls())
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_TRUE(p.xPositionText().isEmpty());
        EXPECT_TRUE(p.overallOpacityText().isEmpty());
        EXPECT_EQ(p.xPositionText().placeholder(), QString());
        EXPECT_EQ(p.overallOpacityText().placeholder(), QString());
        EXPECT_EQ(p.overallOpacitySlider().value(), p.overallOpacitySlider().minimum());
    };
    {
        SCOPED_TRACE("nothing selected");
        shape.world.select({});
        expectOffAndEmpty();
    }
    // Brings the controls back to life first. Without this the next block would pass on the state
    // left over from the empty selection.
    shape.world.select({shape.first});
    EXPECT_TRUE(p.xPositionText().isEnabled());
    {
        SCOPED_TRACE("no document window");
        shape.world.manager->deactivatePC();
        expectOffAndEmpty();
        // What a user cannot reach changes nothing either.
        const std::string before = shape.world.saved();
        // The handlers are called directly because the disabled controls would not pass on a
        // user's input. With no active window they must return without touching the document.
        p.changeWidthText();
        p.changeEnableTextWrap();
        EXPECT_EQ(shape.world.saved(), before);
    }
}

TEST(ShapePalette, OpacityShowsTheFirstGraphicsTruncatedPercentAndMixedAsAPlaceholder)
{
    // Opacities are fractions from 0 to 1. 0.999 is 99.9 percent and must show as 99, where
    // rounding would claim a full 100. For 0.5 and 0.8 the slider takes the first graphic's 50
    // while the field stays empty.
    const struct {
        const char* name;
        double first, second;
        int slider;
        const char* field;
    } cases[] = {
        {"mixed", 0.5, 0.8, 50, ""},
        {"shared, truncated", 0.999, 0.999, 99, "99 %"},
        {"shared", 0.3, 0.3, 30, "30 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShapePalette shape;
        shape.world.apply<GraphicOp_SetOverallAlpha>(shape.first, c.first);
        shape.world.apply<GraphicOp_SetOverallAlpha>(shape.second, c.second);
        shape.world.select({shape.first, shape.second});
        EXPECT_EQ(shape.palette->overallOpacitySlider().value(), c.slider);
        EXPECT_EQ(shape.palette->overallOpacityText().stringValue().toStdString(), c.field);
        // Typing replaces both values, so even the mixed case ends up shared at 0.7. The
        // comparison has a tolerance because the stored fraction need not be exactly 0.7.
        pw_test::type(shape.palette->overallOpacityText(), "70");
        auto [alpha, shared] = shape.common(&Accessor::getOverallAlpha);
        EXPECT_TRUE(shared);
        EXPECT_NEAR(alpha, 0.7, 1e-6);
        EXPECT_EQ(shape.palette->overallOpacityText().stringValue(), QStringLiteral("70 %"));
    }
}

// Takes wrap through mixed, on and off in one document. The steps build on each other, so the
// order matters: the kind and distance parts need wrap to be on for both graphics.
TEST(ShapePalette, WrapStatesAndKinds)
{
    ShapePalette shape;
    Palette& p = *shape.palette;
    shape.world.apply<GraphicOp_SetRunaroundEnabled>(shape.first, true);
    shape.world.select({shape.first, shape.second});
    {
        SCOPED_TRACE("one on, one off");
        EXPECT_EQ(p.enableTextWrap().checkState(), Qt::PartiallyChecked);
        // -1 stands for no chosen cell. It is expected here because wrap is not on for both, and
        // again further down when wrap is on but the kinds differ.
        EXPECT_EQ(p.selectedTextWrapCell(), -1);
        EXPECT_TRUE(p.textWrapSpaceText().isEmpty());
        EXPECT_FALSE(p.textWrapSpaceText().isEnabled());
        EXPECT_FALSE(p.textWrapMatrix().button(Palette::kTightShapeCell)->isEnabled());
    }
    const std::string before = shape.world.saved();
    p.enableTextWrap().click();
    {
        SCOPED_TRACE("a click on a mixed box turns wrap on for both");
        EXPECT_EQ(shape.common(&Accessor::getIsRunaroundEnabled), std::make_pair(true, true));
        EXPECT_EQ(p.enableTextWrap().checkState(), Qt::Checked);
        EXPECT_TRUE(p.textWrapSpaceText().isEnabled());
        EXPECT_TRUE(p.textWrapMatrix().button(Palette::kTightShapeCell)->isEnabled());
    }
    // One undo must restore the mixed state, with the first graphic on and the second off, rather
    // than switching both off. The redo then puts wrap back on for the steps that follow.
    shape.world.document.undo();
    EXPECT_EQ(shape.world.saved(), before);
    shape.world.document.redo();

    // Kinds 1 and 4 are the values that the bounding box and tight shape cells store, as the two
    // clicks below show. Giving one to each graphic makes the kind mixed while wrap itself is
    // shared.
    shape.world.apply<GraphicOp_SetRunaroundType>(shape.first, 1);
    shape.world.apply<GraphicOp_SetRunaroundType>(shape.second, 4);
    shape.world.select({shape.first, shape.second});
    {
        SCOPED_TRACE("on for both, kinds differ");
        EXPECT_EQ(p.enableTextWrap().checkState(), Qt::Checked);
        EXPECT_EQ(p.selectedTextWrapCell(), -1);
    }
    p.textWrapMatrix().button(Palette::kTightShapeCell)->click();
    EXPECT_EQ(shape.common(&Accessor::getRunaroundType), std::make_pair(4, true));
    EXPECT_EQ(p.selectedTextWrapCell(), static_cast<int>(Palette::kTightShapeCell));
    p.textWrapMatrix().button(Palette::kBoundingBoxCell)->click();
    EXPECT_EQ(shape.common(&Accessor::getRunaroundType), std::make_pair(1, true));

    // The distance, typed and stepped, for both; the bounds stop it at 500 mm.
    pw_test::type(p.textWrapSpaceText(), "3");
    EXPECT_EQ(shape.common(&Accessor::getRunaroundOutsetDistance), std::make_pair(3.0, true));
    // Snapshot between the typed entry and the step. The undo after the step has to land here,
    // which shows that the two are separate commands and that undoing the step keeps the typed 3
    // mm.
    const std::string atThree = shape.world.saved();
    p.textWrapSpaceStepper().click(PWStepper::Direction::Up);
    EXPECT_EQ(shape.common(&Accessor::getRunaroundOutsetDistance), std::make_pair(4.0, true));
    EXPECT_EQ(p.textWrapSpaceText().stringValue(), QStringLiteral("4.00 mm"));
    shape.world.document.undo();
    EXPECT_EQ(shape.world.saved(), atThree);
    // Half a millimetre under the bound: a step of 1 would give 500.5, so the result has to be cut
    // to 500 rather than the step being refused.
    pw_test::type(p.textWrapSpaceText(), "499.5");
    p.textWrapSpaceStepper().click(PWStepper::Direction::Up);
    EXPECT_EQ(shape.common(&Accessor::getRunaroundOutsetDistance), std::make_pair(500.0, true));

    // All on: the box turns it off for all.
    p.enableTextWrap().click();
    EXPECT_EQ(shape.common(&Accessor::getIsRunaroundEnabled), std::make_pair(false, true));
    EXPECT_EQ(p.enableTextWrap().checkState(), Qt::Unchecked);
    EXPECT_FALSE(p.textWrapSpaceText().isEnabled());
}

// Two values count as shared when they are close enough, not just when they are equal. An empty
// expected string means that the field must treat the pair as mixed.
TEST(ShapePalette, SharedValuesAgreeWithinTheirTolerances)
{
    const struct {
        const char* name;
        std::function<void(ShapePalette&)> arrange;
        std::function<PWNumberField&(Palette&)> field;
        const char* shown;
    } cases[] = {
        {"widths 50.000 and 50.005 mm",
         [](ShapePalette& s) {
             // These are 0.005 mm apart, which is within the length tolerance, so the field shows
             // one width instead of going empty.
             s.world.apply<GraphicOp_SetWidth>(s.first, 50.0);
             s.world.apply<GraphicOp_SetWidth>(s.second, 50.005);
         },
         [](Palette& p) -> PWNumberField& { return p.widthText(); }, "50.00 mm"},
        {"angles 10.00 and 10.05 degrees",
         [](ShapePalette& s) {
             // Here the gap is 0.05 degrees. The field has one decimal and shows 10.0 for the
             // pair.
             s.world.apply<GraphicOp_SetAngle>(s.first, 10.0 * kDegree);
             s.world.apply<GraphicOp_SetAngle>(s.second, 10.05 * kDegree);
         },
         [](Palette& p) -> PWNumberField& { return p.angleText(); }, "10.0°"},
        {"angles 359.95 and 0.02 degrees do not wrap around",
         [](ShapePalette& s) {
             // Around the circle these are only 0.07 degrees apart, but they are compared as plain
             // numbers, 359.93 apart, and so count as mixed.
             s.world.apply<GraphicOp_SetAngle>(s.first, 359.95 * kDegree);
             s.world.apply<GraphicOp_SetAngle>(s.second, 0.02 * kDegree);
         },
         [](Palette& p) -> PWNumberField& { return p.angleText(); }, ""},
        {"a turn of -30 degrees",
         [](ShapePalette& s) {
             // A negative turn is shown in the range from 0 up to 360: -30 + 360 = 330.
             s.world.apply<GraphicOp_SetAngle>(s.first, -30.0 * kDegree);
             s.world.apply<GraphicOp_SetAngle>(s.second, -30.0 * kDegree);
         },
         [](Palette& p) -> PWNumberField& { return p.angleText(); }, "330.0°"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShapePalette shape;
        c.arrange(shape);
        shape.world.select({shape.first, shape.second});
        EXPECT_EQ(c.field(*shape.palette).stringValue().toStdString(), c.shown);
    }
    // Only the first rectangle is turned, so the angle is mixed. The slider still has a position
    // to show and takes the first graphic's, normalised from -30 to 330.
    ShapePalette turned;
    turned.world.apply<GraphicOp_SetAngle>(turned.first, -30.0 * kDegree);
    EXPECT_EQ(turned.palette->angleSlider().value(), 330);
}

// Each row pairs one user action with a check of the value it must give both graphics. The loop
// adds the part common to the rows: exactly one new undo step, and one undo that restores the
// saved text.
TEST(ShapePalette, EveryControlSendsOneCommandThatUndoesExactly)
{
    const struct {
        const char* name;
        std::function<void(Palette&)> act;
        std::function<bool(ShapePalette&)> changed;
    } cases[] = {
        {"opacity typed", [](Palette& p) { pw_test::type(p.overallOpacityText(), "70"); },
         [](ShapePalette& s) {
             auto [alpha, shared] = s.common(&Accessor::getOverallAlpha);
             return shared && std::abs(alpha - 0.7) < 1e-6;
         }},
        {"opacity slider dragged",
         [](Palette& p) { pw_test::drag(p.overallOpacitySlider(), {90, 70, 40, 25}); },
         [](ShapePalette& s) {
             // The drag passes through 90, 70 and 40 before it ends at 25. The final value must be
             // stored, and the loop's count allows a single command for the whole drag.
             auto [alpha, shared] = s.common(&Accessor::getOverallAlpha);
             return shared && std::abs(alpha - 0.25) < 1e-6;
         }},
        {"opacity slider stepped by a key",
         [](Palette& p) {
             p.overallOpacitySlider().setFocus();
             // One step left from 100 gives 99, so this row depends on the loop having set both
             // opacities to 1.0.
             QTest::keyClick(&p.overallOpacitySlider(), Qt::Key_Left);
         },
         [](ShapePalette& s) {
             auto [alpha, shared] = s.common(&Accessor::getOverallAlpha);
             return shared && std::abs(alpha - 0.99) < 1e-6;
         }},
        {"x typed", [](Palette& p) { pw_test::type(p.xPositionText(), "55"); },
         [](ShapePalette& s) { return s.common(&Accessor::getXPosition) == std::make_pair(55.0, true); }},
        {"y stepped", [](Palette& p) { p.yPositionStepper().click(PWStepper::Direction::Down); },
         [](ShapePalette& s) {
             // The rectangles start at y 30, and one step down takes off 1 mm.
             auto [y, shared] = s.common(&Accessor::getYPosition);
             return shared && std::abs(y - 29.0) < 1e-4;
         }},
        {"width stepped", [](Palette& p) { p.widthStepper().click(PWStepper::Direction::Up); },
         [](ShapePalette& s) {
             auto [w, shared] = s.common(&Accessor::getWidth);
             return shared && std::abs(w - 41.0) < 1e-4;
         }},
        {"height typed", [](Palette& p) { pw_test::type(p.heightText(), "12.5"); },
         [](ShapePalette& s) {
             auto [h, shared] = s.common(&Accessor::getHeight);
             return shared && std::abs(h - 12.5) < 1e-4;
         }},
        {"angle typed", [](Palette& p) { pw_test::type(p.angleText(), "45"); },
         [](ShapePalette& s) {
             auto [a, shared] = s.common(&Accessor::getAngle);
             return shared && std::abs(a - 45.0 * kDegree) < 1e-6;
         }},
        {"angle slider dragged",
         [](Palette& p) { pw_test::drag(p.angleSlider(), {10, 60, 90}); },
         [](ShapePalette& s) {
             // The slider works in degrees, so its last position, 90, has to arrive as a quarter
             // turn in radians.
             auto [a, shared] = s.common(&Accessor::getAngle);
             return shared && std::abs(a - 90.0 * kDegree) < 1e-6;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShapePalette shape;
        // Gives both graphics a known full opacity, so that the slider starts at 100 and the
        // opacity rows really change something.
        shape.world.apply<GraphicOp_SetOverallAlpha>(shape.first, 1.0);
        shape.world.apply<GraphicOp_SetOverallAlpha>(shape.second, 1.0);
        shape.world.select({shape.first, shape.second});
        // Taken after the setup commands, so that the count and the snapshot cover the action
        // under test and nothing before it.
        const std::size_t commands = shape.world.document.getUndoCount();
        const std::string before = shape.world.saved();
        c.act(*shape.palette);
        EXPECT_EQ(shape.world.document.getUndoCount(), commands + 1);
        EXPECT_TRUE(c.changed(shape));
        shape.world.document.undo();
        EXPECT_EQ(shape.world.saved(), before);
    }
}

// The same stored position is read and edited in points and then in inches. The document stays in
// millimetres throughout; the conversion happens at the field.
TEST(ShapePalette, LengthsFollowTheWorkingUnits)
{
    ShapePalette shape;
    // 25.4 mm is one inch, or 72 points, which gives round numbers in the units used below.
    shape.world.apply<GraphicOp_SetGlobalX>(shape.first, 25.4);
    shape.world.apply<GraphicOp_SetGlobalX>(shape.second, 25.4);
    shape.world.select({shape.first, shape.second});
    AppRuntimeConfig& config = shape.world.manager->getAppRuntimeConfig();
    // The unit is stored first and announced second, since whoever reacts to the notice reads the
    // new setting. The selection is left alone, so the notice is what makes the field rewrite its
    // text.
    config.setWorkingUnits(kUnitsPoints);
    config.notifyUnitChange();
    Palette& p = *shape.palette;
    EXPECT_EQ(p.xPositionText().stringValue(), QStringLiteral("72.0 pt"));
    pw_test::type(p.xPositionText(), "36");
    auto [x, shared] = shape.common(&Accessor::getXPosition);
    EXPECT_TRUE(shared);
    // 36 points are half an inch, and 25.4 / 2 = 12.7 mm.
    EXPECT_NEAR(x, 12.7, 1e-4);

    config.setWorkingUnits(kUnitsInches);
    config.notifyUnitChange();
    EXPECT_EQ(p.xPositionText().stringValue(), QStringLiteral("0.500 in"));
    // One click adds the inch step, sent in millimetres; the bounds stop a step past them.
    p.xPositionStepper().click(PWStepper::Direction::Up);
    // 0.635 mm is 0.025 inch, so the position goes from 0.500 to 0.525 inch.
    EXPECT_NEAR(shape.common(&Accessor::getXPosition).first, 12.7 + 0.635, 1e-3);
    config.setWorkingUnits(kUnitsMillimetres);
    config.notifyUnitChange();
}

// The palette does not start these changes, so it has to follow them through notices: first
// commands sent through the manager, then an undo, then direct edits of the element.
TEST(ShapePalette, ChangesMadeElsewhereAreShown)
{
    ShapePalette shape;
    shape.world.select({shape.first});
    Palette& p = *shape.palette;
    ASSERT_EQ(p.xPositionText().stringValue(), QStringLiteral("20.00 mm"));
    // As the selection tool moves and resizes: commands sent by someone else.
    shape.world.manager->sendPCDocCommand(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetGlobalX>>(33.0));
    EXPECT_EQ(p.xPositionText().stringValue(), QStringLiteral("33.00 mm"));
    shape.world.manager->sendPCDocCommand(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetHeight>>(17.0));
    EXPECT_EQ(p.heightText().stringValue(), QStringLiteral("17.00 mm"));
    // Undo reverts the height command alone, so the field goes from 17 back to the fixture's 30
    // mm.
    shape.world.document.undo();
    EXPECT_EQ(p.heightText().stringValue(), QStringLiteral("30.00 mm"));

    // A drag in progress moves the graphic and tells only of the new location; a change of
    // style is told as such.
    DE_IF& element = *shape.first->getDE();
    // Setting the location directly bypasses the command path and adds no undo step. The palette
    // is expected to catch up on the notice sent in the next line.
    element.setLocation(PWLocation(PWPosition(44.0, 30.0), PWOrientation(0.0)));
    shape.world.context->notifyAllSelectionLocationChanged();
    EXPECT_EQ(p.xPositionText().stringValue(), QStringLiteral("44.00 mm"));
    element.setOverallAlpha(0.25);
    shape.world.context->notifyAllSelectionStyleChanged();
    EXPECT_EQ(p.overallOpacityText().stringValue(), QStringLiteral("25 %"));
}

// Restacking changes a graphic's place in its layer. A palette that remembered the place would
// show a neighbour afterwards: once the bottom rectangle is brought to the front, the lowest place
// holds the one at x 35.
TEST(ShapePalette, ShowsTheGraphicTheWindowRestackedAndNotTheOneLeftInItsPlace)
{
    // Three overlapping rectangles at x 20, 35 and 50 mm, bottom to top, in a document window.
    auto document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    WorkspaceLayer& layer = document->getBodyPages().getSpread(0).getWorkspace().getLayer(0);
    // Pointers in creation order, so index 0 is the bottom rectangle at x 20 and index 2 the top
    // one at x 50. The layer owns the graphics, and moving the document's unique_ptr into the
    // window leaves these addresses valid.
    std::vector<LE_IF*> graphics;
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<DEGraphic> graphic =
            makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(40.0, 30.0)), false));
        graphic->setLocation(PWLocation(PWPosition(20.0 + 15.0 * i, 40.0), PWOrientation(0.0)));
        graphics.push_back(layer.appendGraphic(std::move(graphic)));
    }
    pw_test::ActiveDocumentWindow window(std::move(document));
    Palette palette;
    // The bottom graphic is sent up and the top one down, so each command has room to move its
    // graphic. The same x is expected before and after.
    const struct {
        WindowTag tag;
        int selected;
        const char* x;
    } cases[] = {
        {WindowTag::BringToFront, 0, "20.00 mm"},
        {WindowTag::BringForwards, 0, "20.00 mm"},
        {WindowTag::SendBackwards, 2, "50.00 mm"},
        {WindowTag::SendToBack, 2, "50.00 mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(windowTagName(static_cast<int>(c.tag)));
        window.selection().clearSelection(true);
        window.selection().addGraphic(graphics[static_cast<std::size_t>(c.selected)], true);
        ASSERT_EQ(palette.xPositionText().stringValue().toStdString(), c.x);
        window.window->menus().action(c.tag)->trigger();
        EXPECT_EQ(palette.xPositionText().stringValue().toStdString(), c.x);
        // Restores the stacking, because the next row again takes index 0 for the bottom and index
        // 2 for the top.
        window.document().undo();
    }
}

TEST(ShapePalette, TheInspectorHoldsItAndItsOpenStateIsKept)
{
    ShapePalette shape;
    QCInspectorController panel;
    const auto& controllers = panel.paletteManager().paletteControllers();
    // Looks the palette up by its type, so the test does not depend on its position in the
    // inspector.
    const auto found = std::find_if(controllers.begin(), controllers.end(), [](const auto& controller) {
        return dynamic_cast<Palette*>(controller.get()) != nullptr;
    });
    // Has to stop the test on failure, since the iterator is dereferenced next.
    ASSERT_NE(found, controllers.end());
    EXPECT_EQ((*found)->paletteView().title(), QStringLiteral("Shape"));
    ASSERT_NE(inspectorPalettes().find(kObjectInspector), nullptr);
    EXPECT_TRUE(inspectorPalettes().refusedKeys().empty());

    // The getter and setter are passed as member pointers, which lets one shared check serve
    // palettes that store their open state under different settings.
    pw_test::expectOpenStateKept<Palette>(&PWUserDefaultsManager::objectInspectorOpen,
                                          &PWUserDefaultsManager::setObjectInspectorOpen);
}

} // namespace

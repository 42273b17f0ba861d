/*
 * Checks that the stroke palette and the selected graphics stay in step in both directions. Tests
 * mostly style a fixture's graphics, build a palette and select, then read the controls; others
 * work a control and read the graphics back, along with the undo count and the saved document. The
 * palette is declared after the fixture, so it is destroyed first, while the fixture's document
 * and manager still exist. Tables of cases build a new fixture for each row, so no row inherits
 * state from the one before.
 */
#include "ui/palettes/StrokePaletteController.h"

#include "inspector_palette_checks.h"
#include "graphic_palette_fixture.h"
#include "ui/palettes/InspectorPaletteRegistry.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/widgets/PWColourWell.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/PWTriStateSwitch.h"

#include "application/q7_user_defaults.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSlider>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Q7_NS;
using pw_test::GraphicPaletteFixture;

namespace {

using Palette = StrokePaletteController;

// 25.4 mm / 72. Graphics hold their stroke width in millimetres while the palette shows points, so
// widths cross this factor both ways: 3 pt is 1.0583 mm.
constexpr double kOnePointMm = 0.35277777777777775;

/// Every control but the switch, for the enable checks.
std::vector<QWidget*> subControls(Palette& p)
{
    // The switch is left out because it stays enabled for a selection without a stroke, exactly
    // when these ten are off.
    return {&p.typeControl(),      &p.joinStyleControl(),    &p.endStyleFirstControl(), &p.endStyleLastControl(),
            &p.widthSliderControl(), &p.widthTextControl(),  &p.widthStepperControl(),  &p.colourControl(),
            &p.opacitySliderControl(), &p.opacityTextControl()};
}

// The state shared by an unstroked or mixed selection, an empty one and a missing window. The
// switch is not checked here, since it differs between those: partially checked for a mixed
// selection, unchecked for an empty one.
void expectClearedAndOff(Palette& p)
{
    for (QWidget* control : subControls(p))
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // Index -1 is a combo box with no current item, so a cleared pop-up can't be mistaken for one
    // showing code 0.
    for (QComboBox* popUp : {&p.typeControl(), &p.joinStyleControl(), &p.endStyleFirstControl(), &p.endStyleLastControl()})
        EXPECT_EQ(popUp->currentIndex(), -1) << popUp->objectName().toStdString();
    EXPECT_EQ(p.widthSliderControl().value(), p.widthSliderControl().minimum());
    EXPECT_EQ(p.opacitySliderControl().value(), p.opacitySliderControl().minimum());
    EXPECT_TRUE(p.widthTextControl().isEmpty());
    EXPECT_TRUE(p.opacityTextControl().isEmpty());
    EXPECT_EQ(p.colourControl().colour(), QColor(Qt::white));
    // Disabled fields show nothing, not the mixed placeholder.
    EXPECT_EQ(p.widthTextControl().placeholder(), QString());
}

TEST(StrokePalette, PopUpsHoldTheGraphicStylesCodesInOrder)
{
    GraphicPaletteFixture f(1);
    Palette p;
    // An item's index is the very code the graphic stores, so a count or an order that drifts
    // would make the pop-up write the wrong style.
    EXPECT_EQ(p.typeControl().count(), 5);
    EXPECT_EQ(p.joinStyleControl().count(), 3);
    EXPECT_EQ(p.endStyleFirstControl().count(), 5);
    EXPECT_EQ(p.endStyleLastControl().count(), 5);
    EXPECT_EQ(p.joinStyleControl().itemText(1), QStringLiteral("  Round"));
    // Every item shows its picture: the artwork of each name is there.
    for (QComboBox* popUp : {&p.typeControl(), &p.joinStyleControl(), &p.endStyleFirstControl(), &p.endStyleLastControl()})
        for (int i = 0; i < popUp->count(); ++i)
            EXPECT_FALSE(popUp->itemIcon(i).isNull()) << popUp->objectName().toStdString() << " " << i;
}

TEST(StrokePalette, LoadsTheSelectionAndShowsWhereItDisagrees)
{
    // In the expected columns, -1 and the empty string stand for graphics that disagree. Only the
    // property that differs goes blank: widths of 1 and 2 pt empty the width field while opacity
    // still reads 100.
    const struct {
        const char* name;
        std::function<void(DE_IF&, DE_IF&)> style;
        int type, join, first, last;
        QString width;
        QString opacity;
    } cases[] = {
        {"one point shows as 1", [](DE_IF& a, DE_IF& b) { a.setStrokeWidth(kOnePointMm); b.setStrokeWidth(kOnePointMm); },
         0, 0, 0, 0, "1", "100"},
        {"1 pt and 2 pt", [](DE_IF& a, DE_IF& b) { a.setStrokeWidth(kOnePointMm); b.setStrokeWidth(2 * kOnePointMm); },
         0, 0, 0, 0, "", "100"},
        {"different joins", [](DE_IF& a, DE_IF& b) { a.setJoinStyle(1); b.setJoinStyle(2); }, 0, -1, 0, 0, "1", "100"},
        {"arrow first, butt last",
         [](DE_IF& a, DE_IF& b) {
             for (DE_IF* g : {&a, &b}) {
                 g->setFirstCombinedEndStyle(4);
                 g->setLastCombinedEndStyle(0);
             }
         },
         0, 0, 4, 0, "1", "100"},
        {"dash pattern 3", [](DE_IF& a, DE_IF& b) { a.setStrokeType(4); b.setStrokeType(4); }, 4, 0, 0, 0, "1", "100"},
        {"types differ", [](DE_IF& a, DE_IF& b) { a.setStrokeType(1); b.setStrokeType(4); }, -1, 0, 0, 0, "1", "100"},
        // A fraction held in binary falls a hair short of its per cent; it still shows as it.
        {"opacity 29 %", [](DE_IF& a, DE_IF& b) { a.setStrokeAlpha(0.29); b.setStrokeAlpha(0.29); }, 0, 0, 0, 0, "1",
         "29"},
        {"opacities differ", [](DE_IF& a, DE_IF& b) { a.setStrokeAlpha(0.5); b.setStrokeAlpha(0.25); }, 0, 0, 0, 0, "1",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicPaletteFixture f(2);
        // A common base set before the row's own style, so each row names only what it changes.
        // Type, ends and opacity are not set here: the 0 and 100 expected for them are what the
        // fixture's graphics start with.
        for (DE_IF* g : {&f.graphic(0), &f.graphic(1)}) {
            g->setHasStroke(true);
            g->setStrokeWidth(kOnePointMm);
            g->setJoinStyle(0);
        }
        // Runs after the base, or the base would overwrite the row's widths and joins.
        c.style(f.graphic(0), f.graphic(1));
        Palette p;
        f.select({0, 1});
        EXPECT_EQ(p.enableStroke().checkState(), Qt::Checked);
        for (QWidget* control : subControls(p))
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_EQ(p.typeControl().currentIndex(), c.type);
        EXPECT_EQ(p.joinStyleControl().currentIndex(), c.join);
        EXPECT_EQ(p.endStyleFirstControl().currentIndex(), c.first);
        EXPECT_EQ(p.endStyleLastControl().currentIndex(), c.last);
        EXPECT_EQ(p.widthTextControl().stringValue(), c.width);
        EXPECT_EQ(p.opacityTextControl().stringValue(), c.opacity);
        // The placeholder is set on the enabled field even when the widths agree; the text itself
        // tells the two cases apart, being empty only for mixed widths.
        EXPECT_EQ(p.widthTextControl().placeholder(), QStringLiteral("<mult>"));
        // The sliders stand at the first graphic's value, whether or not the others agree.
        const int widthPosition = p.widthSliderControl().value();
        // Both positions are taken with two graphics selected, then compared with graphic 0 alone.
        // For 1 pt and 2 pt the slider must already stand where 1 pt puts it, although the field
        // beside it is blank.
        const int opacityPosition = p.opacitySliderControl().value();
        f.select({0});
        EXPECT_EQ(p.widthSliderControl().value(), widthPosition);
        EXPECT_EQ(p.opacitySliderControl().value(), opacityPosition);
    }
}

TEST(StrokePalette, TheSwitchShowsAndTogglesTheStrokeFlag)
{
    // A mixed selection counts as not stroked: its other controls are off, and a click gives every
    // graphic a stroke. Only a fully stroked selection is switched off by a click.
    const struct {
        const char* name;
        std::vector<bool> strokes;
        Qt::CheckState shown;
        bool subControlsOn;
        bool afterClick;
    } cases[] = {
        {"all stroked", {true, true, true}, Qt::Checked, true, false},
        {"none stroked", {false, false, false}, Qt::Unchecked, false, true},
        {"mixed", {true, false, true}, Qt::PartiallyChecked, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicPaletteFixture f(3);
        for (int i = 0; i < 3; ++i)
            f.graphic(i).setHasStroke(c.strokes[static_cast<std::size_t>(i)]);
        Palette p;
        f.select({0, 1, 2});
        EXPECT_EQ(p.enableStroke().checkState(), c.shown);
        EXPECT_TRUE(p.enableStroke().isEnabled());
        if (!c.subControlsOn)
            expectClearedAndOff(p);

        // The saved text holds each graphic's own flag. In the mixed case undo must bring back
        // true, false, true; restoring one common value to all three would not match.
        const std::string before = f.saved();
        const std::size_t history = f.undoCount();
        p.enableStroke().click();
        EXPECT_EQ(f.undoCount(), history + 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f.graphic(i).getHasStroke(), c.afterClick) << i;
        EXPECT_EQ(p.enableStroke().checkState(), c.afterClick ? Qt::Checked : Qt::Unchecked);
        ASSERT_NE(f.document->undo(), nullptr);
        EXPECT_EQ(f.saved(), before);
    }
}

TEST(StrokePalette, WithoutASelectionOrAWindowEverythingIsOffAndClickingSendsNothing)
{
    GraphicPaletteFixture f(2);
    f.graphic(0).setHasStroke(true);
    Palette p;
    f.select({0});
    // The controls must be on first, otherwise finding them off afterwards would prove nothing
    // about the selection being emptied.
    ASSERT_TRUE(p.typeControl().isEnabled());
    f.select({});
    EXPECT_FALSE(p.enableStroke().isEnabled());
    expectClearedAndOff(p);
    EXPECT_EQ(p.enableStroke().checkState(), Qt::Unchecked);

    f.select({0});
    // The graphic stays selected here; only the current context goes away, and that alone has to
    // clear the palette.
    f.manager->deactivatePC();
    EXPECT_FALSE(p.enableStroke().isEnabled());
    expectClearedAndOff(p);
    const std::size_t history = f.undoCount();
    // The handlers are called directly because disabled controls pass on no user input. With no
    // current context they must return without adding an undo step.
    p.changeEnableStroke();
    p.changeWidthText();
    EXPECT_EQ(f.undoCount(), history);
}

TEST(StrokePalette, AnotherWindowBecomingCurrentShowsItsSelection)
{
    GraphicPaletteFixture f(2);
    f.graphic(0).setHasStroke(true);
    f.graphic(0).setJoinStyle(1);
    f.graphic(1).setHasStroke(true);
    f.graphic(1).setJoinStyle(2);
    Palette p;
    f.select({0});
    ASSERT_EQ(p.joinStyleControl().currentIndex(), 1);

    // A second window on the same document, with the other rectangle selected.
    pw_test::SelectingContext second;
    // The second context borrows the fixture's document and pages through plain pointers, so it
    // must not outlive the fixture.
    second.document = f.document.get();
    second.pageManager = &f.document->getBodyPages();
    // The fixture's selection serves as a workbench: select graphic 1, take that selection over
    // into the second context, then put graphic 0 back. Without the last step both windows would
    // show the same join.
    f.select({1});
    second.selection.graphics = f.context.selection.graphics;
    f.select({0});
    // No selection changes from here on, so the join going 1, 2, 1 comes from the switch of
    // context alone. Activating the fixture's context again also means the local one is no longer
    // current when it goes out of scope.
    f.manager->activatePC(second);
    EXPECT_EQ(p.joinStyleControl().currentIndex(), 2);
    f.manager->activatePC(f.context);
    EXPECT_EQ(p.joinStyleControl().currentIndex(), 1);
}

TEST(StrokePalette, TheWellShowsTheCommonColourAndKeepsItOverMixedColours)
{
    GraphicPaletteFixture f(3);
    f.graphic(0).setStrokeColour(pw_test::rgb(0.25, 0.5, 0.75));
    f.graphic(1).setStrokeColour(pw_test::rgb(0.25, 0.5, 0.75));
    f.graphic(2).setStrokeColour(pw_test::rgb(1, 0, 0));
    for (int i = 0; i < 3; ++i)
        f.graphic(i).setHasStroke(true);
    Palette p;
    f.select({0, 1});
    const QColor shown = p.colourControl().colour();
    // The tolerance is finer than 8-bit colour: 0.5 rounded to 128/255 is 0.50196, which is off by
    // about 0.002 and would fail.
    EXPECT_NEAR(shown.redF(), 0.25, 1e-3);
    EXPECT_NEAR(shown.greenF(), 0.5, 1e-3);
    EXPECT_NEAR(shown.blueF(), 0.75, 1e-3);
    // Blue-grey and red disagree, so the well keeps the colour of the previous selection. The
    // sliders behave differently and move to the first graphic's value.
    f.select({2, 0});
    EXPECT_EQ(p.colourControl().colour(), shown);
    f.select({2});
    EXPECT_EQ(p.colourControl().colour(), QColor(Qt::red));
}

/// One control worked as a user works it; what every selected graphic reads after.
struct ActionCase {
    const char* name;
    std::function<void(Palette&)> act;
    // Returns a double for every property, so that integer codes, millimetres and the yes-or-no
    // colour test can share one comparison.
    std::function<double(DE_IF&)> read;
    double expected;
};

TEST(StrokePalette, EveryControlIsOneUndoableCommandOnAllSelectedGraphics)
{
    // Steps and keys start from the first graphic, at 2 pt and 50 %: one key press down gives
    // 0.49, and the stepper gives all three 2 pt plus one step, not each its own width plus one.
    // The width slider's start stands for 0.1 pt, not for a width of zero.
    const ActionCase cases[] = {
        {"line style", [](Palette& p) { pw_test::choose(p.typeControl(), 3); },
         [](DE_IF& g) { return g.getStrokeType(); }, 3},
        {"join on a mixed selection", [](Palette& p) { pw_test::choose(p.joinStyleControl(), 2); },
         [](DE_IF& g) { return g.getJoinStyle(); }, 2},
        {"first end arrow", [](Palette& p) { pw_test::choose(p.endStyleFirstControl(), 4); },
         [](DE_IF& g) { return g.getFirstCombinedEndStyle(); }, 4},
        {"last end blob", [](Palette& p) { pw_test::choose(p.endStyleLastControl(), 3); },
         [](DE_IF& g) { return g.getLastCombinedEndStyle(); }, 3},
        {"typed width 3 pt", [](Palette& p) { pw_test::type(p.widthTextControl(), "3"); },
         [](DE_IF& g) { return g.getStrokeWidth(); }, 1.0583333333333331},
        {"width stepped from 2 pt", [](Palette& p) { p.widthStepperControl().click(PWStepper::Direction::Up); },
         [](DE_IF& g) { return g.getStrokeWidth(); }, (2 + Palette::kWidthStepPoints) * kOnePointMm},
        {"width slider at its end", [](Palette& p) { pw_test::drag(p.widthSliderControl(), {10, 500, 1000}); },
         [](DE_IF& g) { return g.getStrokeWidth(); }, Palette::kGreatestWidthPoints * kOnePointMm},
        {"width slider at its start", [](Palette& p) { pw_test::drag(p.widthSliderControl(), {0}); },
         [](DE_IF& g) { return g.getStrokeWidth(); }, static_cast<double>(0.1F) * kOnePointMm},
        {"typed opacity", [](Palette& p) { pw_test::type(p.opacityTextControl(), "40"); },
         [](DE_IF& g) { return g.getStrokeAlpha(); }, 0.4},
        {"opacity slider dragged", [](Palette& p) { pw_test::drag(p.opacitySliderControl(), {90, 70, 25}); },
         [](DE_IF& g) { return g.getStrokeAlpha(); }, 0.25},
        {"opacity slider by key", [](Palette& p) { p.opacitySliderControl().triggerAction(QSlider::SliderSingleStepSub); },
         [](DE_IF& g) { return g.getStrokeAlpha(); }, 0.49},
        {"colour", [](Palette& p) { p.colourControl().chooseColour(QColor(Qt::red)); },
         [](DE_IF& g) {
             // Both colours go through QColor's own rounding before they are compared, and the
             // match is turned into 1.0 or 0.0 for the shared check.
             const QColor shown = QColor::fromRgbF(float(g.getStrokeColour().getComponent(0)),
                                                   float(g.getStrokeColour().getComponent(1)),
                                                   float(g.getStrokeColour().getComponent(2)));
             return shown == QColor(Qt::red) ? 1.0 : 0.0;
         },
         1.0},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicPaletteFixture f(3);
        for (int i = 0; i < 3; ++i) {
            // Widths of 2, 3 and 4 pt and joins 0, 1 and 2 make the selection mixed, so a control
            // that reached only the first graphic would be caught. Opacity is the same for all.
            DE_IF& g = f.graphic(i);
            g.setHasStroke(true);
            g.setStrokeWidth((2 + i) * kOnePointMm);
            g.setJoinStyle(i % 3);
            g.setStrokeAlpha(0.5);
        }
        Palette p;
        f.select({0, 1, 2});
        const std::string before = f.saved();
        const std::size_t history = f.undoCount();
        c.act(p);
        // A drag passes through several positions, such as 90, 70 and 25, yet may add only one
        // step to the history.
        EXPECT_EQ(f.undoCount(), history + 1) << "one step, however the control was worked";
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.read(f.graphic(i)), c.expected, 1e-9) << i;
        ASSERT_NE(f.document->undo(), nullptr);
        EXPECT_EQ(f.saved(), before) << "undo leaves the document as it was";
    }
}

TEST(StrokePalette, TypedWidthIsSentInMillimetresExactlyAndShownBackInPoints)
{
    GraphicPaletteFixture f(1);
    f.graphic(0).setHasStroke(true);
    f.graphic(0).setStrokeWidth(kOnePointMm);
    Palette p;
    f.select({0});
    ASSERT_EQ(p.widthTextControl().stringValue(), QStringLiteral("1"));
    pw_test::type(p.widthTextControl(), "3");
    // Compared exactly, where the table of actions allows 1e-9: a conversion factor rounded to
    // float would already miss this value.
    EXPECT_EQ(f.graphic(0).getStrokeWidth(), 1.0583333333333331);
    EXPECT_EQ(p.widthTextControl().stringValue(), QStringLiteral("3"));
}

TEST(StrokePalette, TheEndsShareOneCap)
{
    GraphicPaletteFixture f(1);
    f.graphic(0).setHasStroke(true);
    // The order matters: setting the last end to cap 1 moves the first end from 0 to 1 as well,
    // which the palette then has to show.
    f.graphic(0).setFirstCombinedEndStyle(0);
    f.graphic(0).setLastCombinedEndStyle(1);
    Palette p;
    f.select({0});
    ASSERT_EQ(p.endStyleFirstControl().currentIndex(), 1);
    pw_test::choose(p.endStyleLastControl(), 2);
    EXPECT_EQ(p.endStyleLastControl().currentIndex(), 2);
    EXPECT_EQ(p.endStyleFirstControl().currentIndex(), 2);
    // An arrow keeps its end whatever the cap.
    pw_test::choose(p.endStyleFirstControl(), 4);
    // The new cap 0 reaches only the last end, because the first now holds arrow code 4, which is
    // not a cap.
    pw_test::choose(p.endStyleLastControl(), 0);
    EXPECT_EQ(p.endStyleFirstControl().currentIndex(), 4);
    EXPECT_EQ(p.endStyleLastControl().currentIndex(), 0);
}

TEST(StrokePalette, TheStepperStopsAtTheFieldsBounds)
{
    // A step starting 0.25 pt below the maximum ends on the maximum, and a step outwards from
    // either bound leaves the width where it was.
    const struct {
        const char* name;
        double points;
        PWStepper::Direction direction;
        double expectedPoints;
    } cases[] = {
        {"at the maximum", Palette::kGreatestWidthPoints, PWStepper::Direction::Up, Palette::kGreatestWidthPoints},
        {"just under the maximum", Palette::kGreatestWidthPoints - 0.25, PWStepper::Direction::Up,
         Palette::kGreatestWidthPoints},
        {"at the minimum", Palette::kLeastWidthPoints, PWStepper::Direction::Down, Palette::kLeastWidthPoints},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicPaletteFixture f(1);
        f.graphic(0).setHasStroke(true);
        f.graphic(0).setStrokeWidth(c.points * kOnePointMm);
        Palette p;
        f.select({0});
        p.widthStepperControl().click(c.direction);
        EXPECT_NEAR(f.graphic(0).getStrokeWidth(), c.expectedPoints * kOnePointMm, 1e-6);
        EXPECT_NEAR(p.widthTextControl().floatValue(), c.expectedPoints, 1e-4);
    }
}

TEST(StrokePalette, TheInspectorPanelHoldsTheStrokePaletteAndItsOpenStateIsKept)
{
    GraphicPaletteFixture f(1);
    QCInspectorController panel;
    auto* const found = pw_test::inspectorPalette<StrokePaletteController>(panel);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->paletteView().title(), QStringLiteral("Stroke"));
    // Being found in the panel is not enough: the palette must also be registered under its key,
    // with no key turned down by the registry.
    ASSERT_NE(inspectorPalettes().find(kStrokeInspector), nullptr);
    EXPECT_TRUE(inspectorPalettes().refusedKeys().empty());

    // The getter and setter are handed over as member pointers, so the shared check works on this
    // palette's own stored setting.
    pw_test::expectOpenStateKept<Palette>(&PWUserDefaultsManager::strokeInspectorOpen,
                                          &PWUserDefaultsManager::setStrokeInspectorOpen);
}

} // namespace

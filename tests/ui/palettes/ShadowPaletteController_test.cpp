/*
 * Drives the shadow palette with real graphics in a fixture document and checks both directions:
 * what a selection makes the controls show, and what working a control writes to the graphics. The
 * tests of the controls set shadow properties first, then build the palette, then select, so the
 * palette has to fill itself from the selection. Where edits are undone, the saved document and
 * the undo count are taken beforehand, so an edit must be a single command that undo reverses in
 * full. The final test checks the palette's place in the inspector panel and its remembered open
 * state.
 */
#include "ui/palettes/ShadowPaletteController.h"

#include "inspector_palette_checks.h"
#include "graphic_palette_fixture.h"
#include "ui/palettes/InspectorPaletteRegistry.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/widgets/PWColourWell.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWTriStateSwitch.h"

#include "application/q7_user_defaults.h"

#include <gtest/gtest.h>

#include <QSlider>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Q7_NS;
using pw_test::GraphicPaletteFixture;

namespace {

using Palette = ShadowPaletteController;

// One point in millimetres, 25.4 / 72. Graphics hold the shadow offset in millimetres while the
// palette works in points, so 4 points are stored as about 1.411.
constexpr double kOnePointMm = 0.35277777777777775;
// One degree in radians, pi / 180. Graphics hold the angle in radians, so 45 degrees are stored as
// about 0.785.
constexpr double kOneDegree = 0.017453292519943295;

// The order angle, offset, blur, opacity is relied on: the expected texts in the case table are
// compared with it index by index.
std::vector<PWNumberField*> fields(Palette& p)
{
    return {&p.shadowAngleTextControl(), &p.shadowOffsetTextControl(), &p.shadowBlurTextControl(),
            &p.shadowOpacityTextControl()};
}

// Keeps the order of fields(), because the expected positions are written in that order too.
std::vector<QSlider*> sliders(Palette& p)
{
    return {&p.shadowAngleSliderControl(), &p.shadowOffsetSliderControl(), &p.shadowBlurSliderControl(),
            &p.shadowOpacitySliderControl()};
}

// Leaves out the switch itself, since callers expect different things of it: unchecked or
// partially checked but enabled with graphics selected, disabled without a selection or window.
void expectClearedAndOff(Palette& p)
{
    EXPECT_FALSE(p.shadowColourControl().isEnabled());
    EXPECT_EQ(p.shadowColourControl().colour(), QColor(Qt::white));
    for (PWNumberField* field : fields(p)) {
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
        EXPECT_TRUE(field->isEmpty()) << field->objectName().toStdString();
        // The placeholder has to go as well, or an empty disabled field would still carry the mark
        // for differing values.
        EXPECT_EQ(field->placeholder(), QString()) << field->objectName().toStdString();
    }
    for (QSlider* slider : sliders(p)) {
        EXPECT_FALSE(slider->isEnabled()) << slider->objectName().toStdString();
        // A slider cannot be empty, so 0 stands for its cleared state.
        EXPECT_EQ(slider->value(), 0) << slider->objectName().toStdString();
    }
}

/// The fields' texts and the sliders' positions, angle, offset, blur, opacity.
std::vector<QString> shownTexts(Palette& p)
{
    std::vector<QString> texts;
    for (PWNumberField* field : fields(p))
        texts.push_back(field->stringValue());
    return texts;
}

std::vector<int> sliderPositions(Palette& p)
{
    // Slider values are whole numbers, so an offset of 2.5 points reads 2 here and "2.5" in
    // shownTexts().
    std::vector<int> positions;
    for (QSlider* slider : sliders(p))
        positions.push_back(slider->value());
    return positions;
}

// Two graphics are selected in each case so that their values can agree or differ. Where they
// differ, the field goes empty and the slider takes the first graphic's value: angles of 45 and 90
// give "" and 45.
TEST(ShadowPalette, ShowsTheShadowInDegreesPointsAndPerCent)
{
    const struct {
        const char* name;
        std::function<void(DE_IF&, DE_IF&)> style;
        std::vector<QString> texts;
        std::vector<int> positions;
    } cases[] = {
        {"the style's default shadow", [](DE_IF&, DE_IF&) {}, {"315", "3", "3", "75"}, {315, 3, 3, 75}},
        {"359.9 degrees",
         [](DE_IF& a, DE_IF& b) {
             // The angle is cut to whole degrees and not rounded: 359.9 must show as 359, while
             // rounding would give 360.
             a.setShadowAngle(359.9 * kOneDegree);
             b.setShadowAngle(359.9 * kOneDegree);
         },
         {"359", "3", "3", "75"},
         {359, 3, 3, 75}},
        {"angles of 45 and 90, 45 first",
         [](DE_IF& a, DE_IF& b) {
             a.setShadowAngle(45 * kOneDegree);
             b.setShadowAngle(90 * kOneDegree);
         },
         {"", "3", "3", "75"},
         {45, 3, 3, 75}},
        {"a fraction of a point shows in the field only",
         [](DE_IF& a, DE_IF& b) {
             // 2.5 points are about 0.882 mm. The field keeps the fraction and the slider drops
             // it, giving "2.5" and 2.
             a.setShadowOffset(2.5 * kOnePointMm);
             b.setShadowOffset(2.5 * kOnePointMm);
         },
         {"315", "2.5", "3", "75"},
         {315, 2, 3, 75}},
        {"offsets, blurs and opacities differ",
         [](DE_IF& a, DE_IF& b) {
             a.setShadowOffset(4 * kOnePointMm);
             b.setShadowOffset(5 * kOnePointMm);
             a.setShadowBlur(7);
             b.setShadowBlur(8);
             // In double arithmetic 0.29 * 100 comes out just under 29, so a plain cut to a whole
             // number would show 28. The case expects 29.
             a.setShadowAlpha(0.29);
             b.setShadowAlpha(0.5);
         },
         {"315", "", "", ""},
         {315, 4, 7, 29}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicPaletteFixture f(2);
        for (DE_IF* g : {&f.graphic(0), &f.graphic(1)})
            g->setHasShadow(true);
        c.style(f.graphic(0), f.graphic(1));
        Palette p;
        f.select({0, 1});
        EXPECT_EQ(p.hasShadowControl().checkState(), Qt::Checked);
        EXPECT_TRUE(p.shadowColourControl().isEnabled());
        EXPECT_EQ(shownTexts(p), c.texts);
        EXPECT_EQ(sliderPositions(p), c.positions);
        for (PWNumberField* field : fields(p)) {
            EXPECT_TRUE(field->isEnabled());
            // The placeholder is set even when the values agree; it matters once the text is
            // empty, as in the cases with differing values.
            EXPECT_EQ(field->placeholder(), QStringLiteral("<mult>"));
        }
    }
}

// A click on a mixed or unchecked switch turns the shadow on for the whole selection; a click on a
// checked one turns it off. Mixed flags show as partially checked whichever graphic lacks the
// shadow.
TEST(ShadowPalette, TheSwitchShowsAndTogglesTheShadowFlag)
{
    const struct {
        const char* name;
        std::vector<bool> shadows;
        Qt::CheckState shown;
        // The flag that all three graphics must have after one click.
        bool afterClick;
    } cases[] = {
        {"all shadowed", {true, true, true}, Qt::Checked, false},
        {"none shadowed", {false, false, false}, Qt::Unchecked, true},
        {"one without", {true, false, true}, Qt::PartiallyChecked, true},
        {"the first without", {false, true, true}, Qt::PartiallyChecked, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicPaletteFixture f(3);
        for (int i = 0; i < 3; ++i)
            f.graphic(i).setHasShadow(c.shadows[static_cast<std::size_t>(i)]);
        Palette p;
        f.select({0, 1, 2});
        EXPECT_EQ(p.hasShadowControl().checkState(), c.shown);
        EXPECT_TRUE(p.hasShadowControl().isEnabled());
        // With {true, false, true} the first graphic does have a shadow, yet the other controls
        // must stay cleared: one graphic without a shadow is enough.
        if (c.shown != Qt::Checked)
            expectClearedAndOff(p);

        // Comparing the whole saved document after undo proves that mixed flags come back graphic
        // by graphic and not as one common value.
        const std::string before = f.saved();
        const std::size_t history = f.undoCount();
        p.hasShadowControl().click();
        EXPECT_EQ(f.undoCount(), history + 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f.graphic(i).getHasShadow(), c.afterClick) << i;
        EXPECT_EQ(p.hasShadowControl().checkState(), c.afterClick ? Qt::Checked : Qt::Unchecked);
        ASSERT_NE(f.document->undo(), nullptr);
        EXPECT_EQ(f.saved(), before);
        // Nothing is reselected after the undo, so the palette has to notice the document change
        // by itself.
        EXPECT_EQ(p.hasShadowControl().checkState(), c.shown);
    }
}

TEST(ShadowPalette, WithoutASelectionOrAWindowEverythingIsOffAndClickingSendsNothing)
{
    GraphicPaletteFixture f(1);
    f.graphic(0).setHasShadow(true);
    Palette p;
    f.select({0});
    // Makes sure the controls were on first; otherwise the checks below would also pass for a
    // palette that had never filled itself.
    ASSERT_TRUE(p.shadowAngleSliderControl().isEnabled());
    f.select({});
    EXPECT_FALSE(p.hasShadowControl().isEnabled());
    EXPECT_EQ(p.hasShadowControl().checkState(), Qt::Unchecked);
    expectClearedAndOff(p);

    f.select({0});
    // The graphic is still selected here. Losing the current window alone must switch the palette
    // off.
    f.manager->deactivatePC();
    EXPECT_FALSE(p.hasShadowControl().isEnabled());
    expectClearedAndOff(p);
    const std::size_t history = f.undoCount();
    // The handlers are called directly because a disabled control would not pass a click on. They
    // must send no command even then.
    p.changeHasShadowButton();
    p.changeShadowBlurText();
    EXPECT_EQ(f.undoCount(), history);
}

TEST(ShadowPalette, AnotherWindowBecomingCurrentShowsItsSelection)
{
    GraphicPaletteFixture f(2);
    f.graphic(0).setHasShadow(true);
    f.graphic(1).setHasShadow(true);
    f.graphic(1).setShadowBlur(9);
    Palette p;
    // A second window on the same document, with the other rectangle selected.
    pw_test::SelectingContext second;
    // The second context borrows the fixture's document and keeps a selection of its own.
    second.document = f.document.get();
    second.pageManager = &f.document->getBodyPages();
    // Graphic 1 is selected just long enough to copy the selection into the second context; then
    // the first context goes back to graphic 0. The blurs, 3 by default and 9, tell the two
    // windows apart.
    f.select({1});
    second.selection.graphics = f.context.selection.graphics;
    f.select({0});
    ASSERT_EQ(p.shadowBlurTextControl().stringValue(), QStringLiteral("3"));
    f.manager->activatePC(second);
    EXPECT_EQ(p.shadowBlurTextControl().stringValue(), QStringLiteral("9"));
    // The list is emptied directly, so the window is made current again to have the palette read
    // it.
    second.selection.graphics.clear();
    f.manager->activatePC(second);
    EXPECT_FALSE(p.hasShadowControl().isEnabled());
    f.manager->activatePC(f.context);
    EXPECT_EQ(p.shadowBlurTextControl().stringValue(), QStringLiteral("3"));
}

/// One control worked as a user works it; what every selected graphic reads after.
struct ActionCase {
    const char* name;
    std::function<void(Palette&)> act;
    // Reads one property in the unit the graphic stores, which is why expected is given in
    // radians, millimetres or a fraction of 1.
    std::function<double(DE_IF&)> read;
    double expected;
};

TEST(ShadowPalette, EveryControlIsOneUndoableCommandOnAllSelectedGraphics)
{
    // A drag lists the positions passed through and only the last one counts: {10, 200, 120} must
    // leave 120 degrees. The key case starts from the default offset of 3 points, so one step
    // gives 4. For the colour, component 2 minus component 0 is 1 for pure blue and 0 for any
    // grey.
    const ActionCase cases[] = {
        {"typed angle", [](Palette& p) { pw_test::type(p.shadowAngleTextControl(), "30"); },
         [](DE_IF& g) { return g.getShadowAngle(); }, 30 * kOneDegree},
        {"angle slider dragged", [](Palette& p) { pw_test::drag(p.shadowAngleSliderControl(), {10, 200, 120}); },
         [](DE_IF& g) { return g.getShadowAngle(); }, 120 * kOneDegree},
        {"typed offset", [](Palette& p) { pw_test::type(p.shadowOffsetTextControl(), "4"); },
         [](DE_IF& g) { return g.getShadowOffset(); }, 4 * kOnePointMm},
        // The field shows fractions but sends whole points.
        {"typed fractional offset", [](Palette& p) { pw_test::type(p.shadowOffsetTextControl(), "2.6"); },
         [](DE_IF& g) { return g.getShadowOffset(); }, 2 * kOnePointMm},
        {"offset slider by key", [](Palette& p) { p.shadowOffsetSliderControl().triggerAction(QSlider::SliderSingleStepAdd); },
         [](DE_IF& g) { return g.getShadowOffset(); }, 4 * kOnePointMm},
        {"typed blur", [](Palette& p) { pw_test::type(p.shadowBlurTextControl(), "12"); },
         [](DE_IF& g) { return g.getShadowBlur(); }, 12},
        {"blur slider dragged", [](Palette& p) { pw_test::drag(p.shadowBlurSliderControl(), {4, 5, 6}); },
         [](DE_IF& g) { return g.getShadowBlur(); }, 6},
        {"typed opacity", [](Palette& p) { pw_test::type(p.shadowOpacityTextControl(), "40"); },
         [](DE_IF& g) { return g.getShadowAlpha(); }, 0.4},
        {"opacity slider dragged", [](Palette& p) { pw_test::drag(p.shadowOpacitySliderControl(), {100, 0, 20}); },
         [](DE_IF& g) { return g.getShadowAlpha(); }, 0.2},
        {"colour", [](Palette& p) { p.shadowColourControl().chooseColour(QColor(Qt::blue)); },
         [](DE_IF& g) { return g.getShadowColour().getComponent(2) - g.getShadowColour().getComponent(0); }, 1.0},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicPaletteFixture f(3);
        for (int i = 0; i < 3; ++i) {
            f.graphic(i).setHasShadow(true);
            // Blurs of 3, 4 and 5 make the selection start out mixed, so an edit has to level them
            // and undo has to restore three different values.
            f.graphic(i).setShadowBlur(3 + i);
        }
        Palette p;
        f.select({0, 1, 2});
        const std::string before = f.saved();
        const std::size_t history = f.undoCount();
        c.act(p);
        EXPECT_EQ(f.undoCount(), history + 1) << "one step, however the control was worked";
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.read(f.graphic(i)), c.expected, 1e-9) << i;
        ASSERT_NE(f.document->undo(), nullptr);
        EXPECT_EQ(f.saved(), before) << "undo leaves the document as it was";
    }
}

// EXPECT_EQ on doubles allows no rounding error, unlike the 1e-9 tolerance of the test before. A
// typed 2.6 is cut to 2 and must be stored as exactly two points.
TEST(ShadowPalette, ATypedOffsetIsSentAsWholePointsExactly)
{
    GraphicPaletteFixture f(1);
    f.graphic(0).setHasShadow(true);
    Palette p;
    f.select({0});
    pw_test::type(p.shadowOffsetTextControl(), "2.6");
    EXPECT_EQ(f.graphic(0).getShadowOffset(), 2 * 0.35277777777777775);
    // The field shows what the graphic now holds, so the typed 2.6 is replaced by 2.
    EXPECT_EQ(p.shadowOffsetTextControl().stringValue(), QStringLiteral("2"));
}

TEST(ShadowPalette, TheInspectorPanelHoldsTheShadowPaletteAndItsOpenStateIsKept)
{
    GraphicPaletteFixture f(1);
    QCInspectorController panel;
    auto* const found = pw_test::inspectorPalette<ShadowPaletteController>(panel);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->paletteView().title(), QStringLiteral("Shadow"));
    ASSERT_NE(inspectorPalettes().find(kShadowInspector), nullptr);
    EXPECT_TRUE(inspectorPalettes().refusedKeys().empty());

    // The getter and setter go in as member pointers, which ties the shared check to this
    // palette's own setting.
    pw_test::expectOpenStateKept<Palette>(&PWUserDefaultsManager::shadowInspectorOpen,
                                          &PWUserDefaultsManager::setShadowInspectorOpen);
}

} // namespace

/*
 * Checks the fill inspector palette from both ends: what its controls show for a given selection,
 * and what a control does to the selected graphics and the undo stack. Every test builds a
 * FillPalette, which lays out styled rectangles in a real document, makes a recording context
 * current and only then creates the palette. A change runs from the widget through the palette to
 * a document command, and ContextRelay turns the command, or its undo, into a style notification
 * that brings the palette up to date. Tests that undo compare the persisted document before and
 * after, so a leftover difference in saved state shows up.
 */
#include "ui/palettes/FillPaletteController.h"

#include "inspector_palette_checks.h"
#include "palette_input.h"
#include "../wait_until.h"

#include "support/persisted.h"
#include "support/qt_test_application.h"
#include "support/recording_context.h"
#include "ui/palettes/InspectorPaletteRegistry.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/PaletteView.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/widgets/PWColourPanel.h"
#include "ui/widgets/PWColourWell.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWTriStateSwitch.h"

#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_colour.h"
#include "integration/colour/q7_platform_colour.h"
#include "integration/colour/q7_platform_colour_space.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

using Palette = FillPaletteController;
using pw_test::type;
using Style = std::function<void(DE_IF&)>;

// Pi / 180. The angle tests compare with ==, so expected values are built as degrees times this
// double; another way of converting could differ in the last bit.
constexpr double kRadiansPerDegree = 0.017453292519943295;

/// What the palette sends for a whole per cent.
double alpha(int percent)
{
    // The order of operations matters because the results are compared with ==: the per cent
    // passes through float, then is multiplied by 0.01 in double. Dividing by 100 may round
    // differently.
    return static_cast<double>(static_cast<float>(percent)) * 0.01;
}

/// Tells the context's observers that the selection's style changed after every command and
/// undo, as the window's context does once a command has reselected its graphics.
class ContextRelay : public DocumentObserverImpl {
public:
    // Keeps only a reference, so the context has to outlive the relay. Creating a relay does not
    // connect it; the owner must also subscribe it to a document.
    explicit ContextRelay(pw_test::RecordingPresentationContext& context) : m_context(context) {}
    void receiveDocumentCommandDone(Document&) override { m_context.notifyAllSelectionStyleChanged(); }
    void receiveDocumentCommandUndone(Document&) override { m_context.notifyAllSelectionStyleChanged(); }

private:
    pw_test::RecordingPresentationContext& m_context;
};

/// A fill palette over a one-page document whose rectangles, styled as given, are all
/// selected in a context made current through the application manager.
struct FillPalette {
    // Takes one style per rectangle, so the length of the list sets the number of graphics. With
    // selectAll false the graphics still exist but the context starts with an empty selection.
    explicit FillPalette(const std::vector<Style>& styles, bool selectAll = true)
    {
        Page& page = document.getBodyPages().getPage(0);
        for (std::size_t i = 0; i < styles.size(); ++i) {
            // Each shape is 40 wide and the locations step by 50 (x = 20, 70, 120), so neighbours
            // do not overlap.
            auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(40.0, 30.0)), false);
            std::unique_ptr<DEGraphic> graphic = makeDefaultShapeDE(std::move(shape));
            graphic->setLocation(PWLocation(PWPosition(20.0 + 50.0 * static_cast<double>(i), 40.0), PWOrientation(0.0)));
            // The style is applied straight to the graphic before it joins the layer, not through
            // a command, so the undo stack is still empty when a test begins.
            styles[i](*graphic);
            graphic->update();
            // The raw pointer has to be taken here, because the next statement moves ownership
            // into the layer and leaves the unique_ptr empty. Index i means the same rectangle in
            // elements and in nodes.
            elements.push_back(graphic.get());
            nodes.push_back(page.spread->getWorkspace().getLayer(0).appendGraphic(std::move(graphic)));
        }
        context.document = &document;
        context.pageManager = &document.getBodyPages();
        if (selectAll)
            context.selection.graphics = nodes;
        // Subscribed after the rectangles are in place, so the relay hears only of what the test
        // itself does.
        relay.subscribe(&document);
        // The context is complete, selection included, before it becomes current, and the palette
        // is created after that. Tests read the controls right after this constructor, with no
        // further notification to fill them.
        manager->activatePC(context);
        palette = std::make_unique<Palette>();
    }

    /// Makes exactly these graphics selected and tells the palette, as the window does.
    void select(const std::vector<std::size_t>& indices)
    {
        // The old selection is dropped first, so an empty list means nothing selected. The indices
        // are positions in the constructor's style list and are not range-checked. Observers are
        // told last, when the new selection is complete.
        context.selection.graphics.clear();
        for (std::size_t index : indices)
            context.selection.graphics.push_back(nodes[index]);
        context.notifyAllSelectionChange();
    }

    // Gives the document as a string, so that two states can be compared as a whole instead of
    // property by property.
    std::string saved() { return pw_test::persisted(document); }

    // Declaration order is part of the design. The application exists before the palette creates
    // widgets, the manager before it is installed, and the context before the relay that refers to
    // it. Destruction runs backwards, so the palette goes first, while the document, context and
    // manager are still there.
    QApplication& application = pw_test::qtTestApplication();
    std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped installed{manager};
    Document document{210.0, 297.0, 1, 1, false};
    pw_test::RecordingPresentationContext context;
    ContextRelay relay{context};
    // Non-owning views of the same rectangles: elements for reading and checking properties, nodes
    // for building selections. The document's layer owns the graphics.
    std::vector<DE_IF*> elements;
    std::vector<LE_IF*> nodes;
    std::unique_ptr<Palette> palette;
};

// Returns a function instead of styling at once, because the graphics do not exist until the
// fixture creates them. The opacity is captured by value, so the style can sit in a table and be
// applied later.
Style flat(double alphaValue = 1.0)
{
    return [alphaValue](DE_IF& graphic) {
        graphic.setHasFill(true);
        graphic.setFillType(Palette::kFlatFill);
        graphic.setFlatFillAlpha(alphaValue);
    };
}

// The angle is in radians. No opacity is set here, so the cases that expect 100%, or 99 after one
// step down, rely on the opacities a new graphic starts with.
Style gradient(int type = Palette::kLinearGradient, double angle = 0.0)
{
    return [type, angle](DE_IF& graphic) {
        graphic.setHasFill(true);
        graphic.setFillType(Palette::kGradientFill);
        graphic.setGradType(type);
        graphic.setGradAngle(angle);
    };
}

// Clears only the fill flag and leaves type, colours and opacities as they were, so a cleared
// palette has to come from the flag and not from missing values.
Style unfilled()
{
    return [](DE_IF& graphic) { graphic.setHasFill(false); };
}

// The two radio buttons are left out because they follow a different rule: with one flat and one
// gradient fill they are enabled while both groups of controls are off.
std::vector<QWidget*> flatControls(Palette& p)
{
    return {&p.flatColour(), &p.flatOpacitySlider(), &p.flatOpacityText()};
}

std::vector<QWidget*> gradientControls(Palette& p)
{
    return {&p.primaryColour(),        &p.primaryOpacitySlider(),   &p.primaryOpacityText(),
            &p.secondaryColour(),      &p.secondaryOpacitySlider(), &p.secondaryOpacityText(),
            &p.gradType(),             &p.gradAngleSlider(),        &p.gradAngleText()};
}

// QWidget::isEnabled is also false when a parent is disabled, so this tests what the user could
// really operate, not just each control's own flag.
bool allEnabled(const std::vector<QWidget*>& controls)
{
    return std::all_of(controls.begin(), controls.end(), [](QWidget* c) { return c->isEnabled(); });
}

// Not the negation of allEnabled: a group with some controls on and some off fails both checks, so
// a half-switched group cannot pass as either state.
bool noneEnabled(const std::vector<QWidget*>& controls)
{
    return std::none_of(controls.begin(), controls.end(), [](QWidget* c) { return c->isEnabled(); });
}

/// The cleared look: opacity and angle fields empty, wells white, opacity sliders at 0.
void expectCleared(Palette& p)
{
    // The angle slider and the gradient type are not part of this check. Object names go into the
    // messages because a failure inside a loop would not otherwise tell which widget was wrong.
    for (PWNumberField* field : {&p.flatOpacityText(), &p.primaryOpacityText(), &p.secondaryOpacityText(),
                                 &p.gradAngleText()})
        EXPECT_TRUE(field->isEmpty()) << field->objectName().toStdString();
    for (PWColourWell* well : {&p.flatColour(), &p.primaryColour(), &p.secondaryColour()})
        EXPECT_EQ(well->colour(), QColor(Qt::white)) << well->objectName().toStdString();
    for (QSlider* slider : {&p.flatOpacitySlider(), &p.primaryOpacitySlider(), &p.secondaryOpacitySlider()})
        EXPECT_EQ(slider->value(), 0) << slider->objectName().toStdString();
}

TEST(FillPalette, ShowsHowTheSelectedGraphicsAreFilled)
{
    const double quarterTurn = std::numbers::pi / 2.0;
    // One row per kind of selection. Where graphics differ, sliders are expected at the first
    // graphic's value and fields empty: opacities 0.5 and 0.8 give slider 50 and no text.
    const struct {
        const char* name;
        std::vector<Style> styles;
        Qt::CheckState fill;
        bool flatOn, gradOn, radiosEnabled, flatEnabled, gradEnabled;
        // Whole per cent with the fraction dropped: 0.555 is 55.5 per cent and shows as 55, where
        // rounding would give 56.
        int flatSlider;
        const char* flatText;
        // The pop-up's index. Selections holding both gradient types expect -1, which is
        // QComboBox's value for no current item.
        int gradType;
        // Whole degrees, cut towards zero: -0.5 radians is about -28.6 degrees and is expected as
        // -28, not -29.
        int angleSlider;
        const char* angleText;
    } cases[] = {
        {"one flat fill at 0.555", {flat(0.555)}, Qt::Checked, true, false, true, true, false, 55, "55%", 0, 0, "0°"},
        // 0.29 × 100 is 28.999…: the fraction the user set is shown, not one per cent less.
        {"one flat fill at 0.29", {flat(0.29)}, Qt::Checked, true, false, true, true, false, 29, "29%", 0, 0, "0°"},
        {"flat fills at 0.5 and 0.8", {flat(0.5), flat(0.8)}, Qt::Checked, true, false, true, true, false, 50, "", 0, 0,
         "0°"},
        {"a radial gradient at a quarter turn", {gradient(Palette::kRadialGradient, quarterTurn)}, Qt::Checked, false,
         true, true, false, true, 100, "100%", 1, 90, "90°"},
        {"gradients of both types at two angles",
         {gradient(Palette::kLinearGradient, -0.5), gradient(Palette::kRadialGradient, quarterTurn)}, Qt::Checked,
         false, true, true, false, true, 100, "100%", -1, -28, ""},
        {"one flat, one gradient", {flat(), gradient()}, Qt::Checked, false, false, true, false, false, 100, "100%", 0, 0,
         "0°"},
        {"one filled, one not", {flat(0.4), unfilled()}, Qt::PartiallyChecked, false, false, false, false, false, 0, "",
         0, 0, ""},
        {"none filled", {unfilled(), unfilled()}, Qt::Unchecked, false, false, false, false, false, 0, "", 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillPalette fill(c.styles);
        Palette& p = *fill.palette;
        // The switch stays usable for any of these selections, even when nothing is filled, since
        // it is the way to turn the fill on.
        EXPECT_TRUE(p.enableFill().isEnabled());
        EXPECT_EQ(p.enableFill().checkState(), c.fill);
        EXPECT_EQ(p.flatFillRadio().isChecked(), c.flatOn);
        EXPECT_EQ(p.gradFillRadio().isChecked(), c.gradOn);
        EXPECT_EQ(p.flatFillRadio().isEnabled(), c.radiosEnabled);
        EXPECT_EQ(p.gradFillRadio().isEnabled(), c.radiosEnabled);
        EXPECT_TRUE(c.flatEnabled ? allEnabled(flatControls(p)) : noneEnabled(flatControls(p)));
        EXPECT_TRUE(c.gradEnabled ? allEnabled(gradientControls(p)) : noneEnabled(gradientControls(p)));
        EXPECT_EQ(p.flatOpacitySlider().value(), c.flatSlider);
        EXPECT_EQ(p.flatOpacityText().stringValue().toStdString(), c.flatText);
        // A selection that is not wholly filled must look cleared even if one graphic has values,
        // as with the 0.4 in the partly filled row. The type and angle columns of such rows are
        // not compared.
        if (c.fill != Qt::Checked) {
            expectCleared(p);
            continue;
        }
        EXPECT_EQ(p.gradType().currentIndex(), c.gradType);
        EXPECT_EQ(p.gradAngleSlider().value(), c.angleSlider);
        EXPECT_EQ(p.gradAngleText().stringValue().toStdString(), c.angleText);
        // An empty field of a control that is on stands for differing values.
        if (c.flatEnabled) {
            // The placeholder is expected on single selections too. It becomes visible only when
            // the field has no text, so it can stay set while a value is shown.
            EXPECT_EQ(p.flatOpacityText().placeholder(), QStringLiteral("<mult>"));
        }
        if (c.gradEnabled) {
            EXPECT_EQ(p.gradAngleText().placeholder(), QStringLiteral("<mult>"));
        }
    }
}

TEST(FillPalette, TheWellsShowTheGraphicsColoursWhateverTheirSpace)
{
    // Builds a colour in the named platform space and hands it to the colour manager, so that the
    // wells are given colours that are not stored as RGB.
    const auto inSpace = [](const char* id, std::vector<double> components) {
        const PlatformColourValue value = PlatformColourValue::make(PlatformColourSpace::forId(id), components);
        return ColourManagerBody::instance().colourFromPlatformColour(&value);
    };
    FillPalette fill({[&](DE_IF& graphic) {
        flat()(graphic);
        graphic.setFlatFillColour(ColourManagerBody::instance().makeRGBColour(1.0, 0.0, 0.0));
        // Full cyan and magenta with no yellow or black should look blue. For the grey space
        // below, the single component 0.0 is black.
        graphic.setPrimaryFillColour(inSpace("NSDeviceCMYKColorSpace", {1.0, 1.0, 0.0, 0.0}));
        graphic.setSecondaryFillColour(inSpace("NSCalibratedWhiteColorSpace", {0.0}));
    }});
    Palette& p = *fill.palette;
    // Converted with toRgb first because QColor's == also compares the colour model, so equal
    // colours held in different models would count as different.
    EXPECT_EQ(p.flatColour().colour().toRgb(), QColor(255, 0, 0));
    const QColor blue = p.primaryColour().colour().toRgb();
    // Checked by range, since converting CMYK need not give pure blue. The test asks for a clearly
    // blue result, not for one particular conversion.
    EXPECT_TRUE(blue.blue() > 200 && blue.red() < 60 && blue.green() < 60) << blue.name().toStdString();
    EXPECT_EQ(p.secondaryColour().colour().toRgb(), QColor(0, 0, 0));
}

TEST(FillPalette, WithNothingSelectedOrNoWindowEverythingIsOffAndCleared)
{
    FillPalette fill({flat(0.6), gradient()});
    Palette& p = *fill.palette;
    ASSERT_TRUE(p.enableFill().isEnabled());
    // Two ways to lose the selection: the current context selects nothing, or there is no current
    // context at all.
    const std::vector<std::function<void()>> ways = {
        [&] { fill.select({}); },
        [&] { fill.manager->deactivatePC(); },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        // Puts back what the previous way took away, both the selection and the current context.
        // The 60 asserted below proves that the palette was filled, so finding it cleared
        // afterwards is a real change.
        fill.select({0});
        fill.manager->activatePC(fill.context);
        ASSERT_EQ(p.flatOpacityText().intValue(), 60);
        ways[i]();
        EXPECT_FALSE(p.enableFill().isEnabled());
        EXPECT_EQ(p.enableFill().checkState(), Qt::Unchecked);
        EXPECT_TRUE(noneEnabled(flatControls(p)));
        EXPECT_TRUE(noneEnabled(gradientControls(p)));
        EXPECT_FALSE(p.flatFillRadio().isEnabled());
        expectCleared(p);
        // An empty field on a switched-off palette must not read as differing values, so the mark
        // for those has to go as well.
        EXPECT_EQ(p.flatOpacityText().placeholder(), QString());
        // What still reaches the palette sends nothing.
        p.changeEnableFill();
        p.changeFlatFillOpacityText();
        // The handlers are called directly because a disabled widget would swallow a click before
        // it reached them. With no target, neither may leave a command on the undo stack.
        EXPECT_EQ(fill.document.getUndoCount(), 0u);
    }
}

TEST(FillPalette, AnotherWindowsSelectionReplacesTheLastOne)
{
    FillPalette fill({flat(0.6)});
    Palette& p = *fill.palette;
    ASSERT_TRUE(p.enableFill().isEnabled());
    // Shares the document with the first context but has an empty selection, so the palette can
    // clear only if it follows the current context and not the document.
    pw_test::RecordingPresentationContext other;
    other.document = &fill.document;
    other.pageManager = &fill.document.getBodyPages();
    fill.manager->activatePC(other);
    EXPECT_FALSE(p.enableFill().isEnabled());
    expectCleared(p);
    // Going back must bring the 60% again without a new selection. It also means that `other`,
    // which is destroyed before `fill`, is no longer current when the test ends.
    fill.manager->activatePC(fill.context);
    EXPECT_EQ(p.flatOpacityText().intValue(), 60);
    fill.manager->deactivatePC();
}

TEST(FillPalette, EveryChangeIsOneCommandOnEverySelectedGraphicAndUndoesExactly)
{
    // Three different channel values, so a mix-up of red, green and blue would be noticed.
    const QColor picked(255, 128, 0);
    // Components are compared within 1e-6 because QColor and the document's colour may hold
    // fractions such as 128/255 with different precision.
    const auto pickedColour = [&picked](const ColourVal& colour) {
        return std::abs(colour.getComponent(0) - picked.redF()) < 1e-6 &&
               std::abs(colour.getComponent(1) - picked.greenF()) < 1e-6 &&
               std::abs(colour.getComponent(2) - picked.blueF()) < 1e-6;
    };
    // `act` works one control much as a user would, and `changed` must then hold for every
    // selected graphic. Slider steps start from the value shown: 30 becomes 31, and a page step
    // takes 100 to 90. With angles of 90 and 0 degrees the slider starts at the first, so one step
    // gives both graphics 91.
    const struct {
        const char* name;
        std::vector<Style> styles;
        std::function<void(Palette&)> act;
        std::function<bool(DE_IF&)> changed;
    } cases[] = {
        {"the switch fills a mixed selection", {flat(), unfilled()}, [](Palette& p) { p.enableFill().click(); },
         [](DE_IF& g) { return g.getHasFill(); }},
        {"the switch empties a filled selection", {flat(), gradient()}, [](Palette& p) { p.enableFill().click(); },
         [](DE_IF& g) { return !g.getHasFill(); }},
        {"the switch fills an empty selection", {unfilled(), unfilled()}, [](Palette& p) { p.enableFill().click(); },
         [](DE_IF& g) { return g.getHasFill(); }},
        {"the gradient button", {flat(), flat()}, [](Palette& p) { p.gradFillRadio().click(); },
         [](DE_IF& g) { return g.getFillType() == Palette::kGradientFill; }},
        {"the flat button on mixed kinds", {flat(), gradient()}, [](Palette& p) { p.flatFillRadio().click(); },
         [](DE_IF& g) { return g.getFillType() == Palette::kFlatFill; }},
        {"the flat well", {flat(), flat()}, [&](Palette& p) { p.flatColour().chooseColour(picked); },
         [&](DE_IF& g) { return pickedColour(g.getFlatFillColour()); }},
        {"the start well", {gradient(), gradient()}, [&](Palette& p) { p.primaryColour().chooseColour(picked); },
         [&](DE_IF& g) { return pickedColour(g.getPrimaryFillColour()); }},
        {"the end well", {gradient(), gradient()}, [&](Palette& p) { p.secondaryColour().chooseColour(picked); },
         [&](DE_IF& g) { return pickedColour(g.getSecondaryFillColour()); }},
        {"55 typed for the flat opacity", {flat(0.2), flat(0.9)},
         [](Palette& p) { type(p.flatOpacityText(), QStringLiteral("55")); },
         [](DE_IF& g) { return g.getFlatFillAlpha() == alpha(55); }},
        {"a step of the flat slider", {flat(0.3), flat(0.3)},
         [](Palette& p) { p.flatOpacitySlider().triggerAction(QAbstractSlider::SliderSingleStepAdd); },
         [](DE_IF& g) { return g.getFlatFillAlpha() == alpha(31); }},
        {"a page step of the start slider", {gradient(), gradient()},
         [](Palette& p) { p.primaryOpacitySlider().triggerAction(QAbstractSlider::SliderPageStepSub); },
         [](DE_IF& g) { return g.getPrimaryFillAlpha() == alpha(90); }},
        {"7 typed for the start opacity", {gradient(), gradient()},
         [](Palette& p) { type(p.primaryOpacityText(), QStringLiteral("7")); },
         [](DE_IF& g) { return g.getPrimaryFillAlpha() == alpha(7); }},
        {"a step of the end slider", {gradient(), gradient()},
         [](Palette& p) { p.secondaryOpacitySlider().triggerAction(QAbstractSlider::SliderSingleStepSub); },
         [](DE_IF& g) { return g.getSecondaryFillAlpha() == alpha(99); }},
        {"0 typed for the end opacity", {gradient(), gradient()},
         [](Palette& p) { type(p.secondaryOpacityText(), QStringLiteral("0")); },
         [](DE_IF& g) { return g.getSecondaryFillAlpha() == 0.0; }},
        {"radial chosen", {gradient(), gradient()},
         [](Palette& p) {
             // Setting the index in code does not emit QComboBox's activated signal, which is kept
             // for choices by the user, so it is emitted by hand. The index is set first so that
             // the box already shows the choice when the signal arrives.
             p.gradType().setCurrentIndex(Palette::kRadialGradient);
             emit p.gradType().activated(Palette::kRadialGradient);
         },
         [](DE_IF& g) { return g.getGradType() == Palette::kRadialGradient; }},
        {"45.7 typed for the angle", {gradient(), gradient()},
         [](Palette& p) { type(p.gradAngleText(), QStringLiteral("45.7")); },
         [](DE_IF& g) { return g.getGradAngle() == static_cast<double>(45.7F) * kRadiansPerDegree; }},
        {"a step of the angle slider", {gradient(0, std::numbers::pi / 2.0), gradient(1, 0.0)},
         [](Palette& p) { p.gradAngleSlider().triggerAction(QAbstractSlider::SliderSingleStepAdd); },
         [](DE_IF& g) { return g.getGradAngle() == 91.0 * kRadiansPerDegree; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillPalette fill(c.styles);
        const std::string before = fill.saved();
        c.act(*fill.palette);
        // One step for the whole selection: a command per graphic would count 2 here and make the
        // user undo twice.
        EXPECT_EQ(fill.document.getUndoCount(), 1u);
        for (DE_IF* graphic : fill.elements)
            EXPECT_TRUE(c.changed(*graphic));
        fill.document.undo();
        EXPECT_EQ(fill.saved(), before);
        // Redo must reach all the graphics again, which shows that the command keeps what it needs
        // to be repeated, not only to be undone.
        fill.document.redo();
        for (DE_IF* graphic : fill.elements)
            EXPECT_TRUE(c.changed(*graphic));
    }
}

TEST(FillPalette, TheSharedColourPanelGivesTheWellClickedLastEachColourSettledOnAsOneStep)
{
    FillPalette fill({gradient(), gradient()});
    Palette& p = *fill.palette;
    // The panel is one object shared by the whole process, so what is done to it here outlasts the
    // test; it is ordered out again near the end.
    PWColourPanel& panel = PWColourPanel::sharedInstance();
    panel.orderFront();
    QColorDialog& chooser = panel.chooser();
    const std::string before = fill.saved();
    const auto is = [](const ColourVal& colour, const QColor& expected) {
        return std::abs(colour.getComponent(0) - expected.redF()) < 1e-6 &&
               std::abs(colour.getComponent(1) - expected.greenF()) < 1e-6 &&
               std::abs(colour.getComponent(2) - expected.blueF()) < 1e-6;
    };
    // Read before anything is clicked, to compare later with what the panel shows when the end
    // well takes over.
    const QColor secondaryBefore = p.secondaryColour().colour();

    // The start well clicked, the user runs through three colours and settles on the last.
    QTest::mouseClick(&p.primaryColour(), Qt::LeftButton);
    for (const QColor colour : {QColor(250, 0, 0), QColor(200, 50, 0), QColor(150, 100, 0)})
        chooser.setCurrentColor(colour);
    // The command comes only after the colour has rested for the settling time, so the test waits,
    // for up to ten times that long. A count of 1 shows that the two colours passed through made
    // no steps of their own.
    PW_WAIT_EQ(fill.document.getUndoCount(), 1u, PWColourPanel::kSettleMilliseconds * 10);
    for (DE_IF* graphic : fill.elements)
        EXPECT_TRUE(is(graphic->getPrimaryFillColour(), QColor(150, 100, 0)));

    // The end well clicked next takes the panel's colours; the start keeps its own.
    QTest::mouseClick(&p.secondaryColour(), Qt::LeftButton);
    EXPECT_EQ(chooser.currentColor(), secondaryBefore) << "the panel shows the end well's colour";
    chooser.setCurrentColor(QColor(0, 0, 255));
    // Settles at once instead of waiting for the timer, so the count can be checked on the next
    // line.
    panel.settle();
    EXPECT_EQ(fill.document.getUndoCount(), 2u);
    for (DE_IF* graphic : fill.elements) {
        EXPECT_TRUE(is(graphic->getSecondaryFillColour(), QColor(0, 0, 255)));
        EXPECT_TRUE(is(graphic->getPrimaryFillColour(), QColor(150, 100, 0)));
    }
    panel.orderOut();
    // Two undos for the two settled colours, the end well's first and then the start well's, must
    // lead back to the saved state.
    fill.document.undo();
    fill.document.undo();
    EXPECT_EQ(fill.saved(), before);
}

TEST(FillPalette, TypedValuesMoveTheSlidersAndSliderStepsTheFields)
{
    FillPalette fill({gradient(), gradient()});
    Palette& p = *fill.palette;
    // The slider holds whole degrees and drops the fraction towards zero: 45.7 gives 45 and,
    // below, -12.9 gives -12, where rounding down would give -13.
    type(p.gradAngleText(), QStringLiteral("45.7"));
    EXPECT_EQ(p.gradAngleSlider().value(), 45);
    type(p.gradAngleText(), QStringLiteral("-12.9"));
    EXPECT_EQ(p.gradAngleSlider().value(), -12);
    type(p.primaryOpacityText(), QStringLiteral("35"));
    EXPECT_EQ(p.primaryOpacitySlider().value(), 35);
    // The field's bounds are the limit of what can be typed.
    type(p.secondaryOpacityText(), QStringLiteral("250"));
    // Only the upper limit is checked, because the field may stop the third digit or cut the
    // number down; either way no more than 100 per cent may reach the graphic.
    EXPECT_LE(p.secondaryOpacityText().intValue(), 100);
    EXPECT_LE(fill.elements[0]->getSecondaryFillAlpha(), 1.0);
    // Starts from the 35 typed above, so one step must show 36, with the per cent sign added by
    // the field.
    p.primaryOpacitySlider().triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(p.primaryOpacityText().stringValue(), QStringLiteral("36%"));
}

TEST(FillPalette, ASliderDragIsOneUndoStep)
{
    FillPalette fill({flat(0.2), flat(0.4)});
    Palette& p = *fill.palette;
    QSlider& slider = p.flatOpacitySlider();
    const std::string before = fill.saved();
    // Marks the slider as held, which is how a drag begins; the positions set while it is down
    // stand for mouse moves.
    slider.setSliderDown(true);
    for (int position : {25, 40, 61, 70}) {
        slider.setSliderPosition(position);
        // The field follows the knob; the graphics wait for the release.
        EXPECT_EQ(p.flatOpacityText().intValue(), position);
        EXPECT_EQ(fill.elements[0]->getFlatFillAlpha(), 0.2);
    }
    // Letting go is what sends the command. Only the last position, 70, may reach the graphics,
    // and as a single step despite the four moves.
    slider.setSliderDown(false);
    EXPECT_EQ(fill.document.getUndoCount(), 1u);
    for (DE_IF* graphic : fill.elements)
        EXPECT_EQ(graphic->getFlatFillAlpha(), alpha(70));
    fill.document.undo();
    EXPECT_EQ(fill.saved(), before);

    // A press let go where it took hold changes nothing.
    slider.setSliderDown(true);
    // No position was set between press and release. The undo above had brought the count back to
    // 0, so a needless command would make it 1.
    slider.setSliderDown(false);
    EXPECT_EQ(fill.document.getUndoCount(), 0u);
}

TEST(FillPalette, AControlGivenTheKeyboardKeepsItThroughTheChangeItMakes)
{
    // Switched off and on again as the palette showed the change, a control lost the keyboard a
    // click had given it, and the wheel turned over it next scrolled the inspector instead.
    const struct {
        const char* name;
        Style style;
        // Returns the widget that really takes the focus: for the number field that is its inner
        // line edit, not the field around it.
        QWidget& (*control)(Palette&);
        void (*change)(Palette&);
    } cases[] = {
        {"flat opacity slider", flat(0.5), [](Palette& p) -> QWidget& { return p.flatOpacitySlider(); },
         [](Palette& p) { p.flatOpacitySlider().triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"gradient angle slider", gradient(), [](Palette& p) -> QWidget& { return p.gradAngleSlider(); },
         [](Palette& p) { p.gradAngleSlider().triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"gradient type pop-up", gradient(), [](Palette& p) -> QWidget& { return p.gradType(); },
         [](Palette& p) { pw_test::choose(p.gradType(), 1); }},
        {"flat opacity field", flat(0.5), [](Palette& p) -> QWidget& { return p.flatOpacityText().lineEdit(); },
         [](Palette& p) { type(p.flatOpacityText(), QStringLiteral("40")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillPalette fill({c.style, c.style});
        Palette& p = *fill.palette;
        QWidget& control = c.control(p);
        QWidget* shown = control.window();
        // A widget has focus only while its window is active, so the window is shown and waited
        // for first; otherwise hasFocus would be false whatever the palette did.
        shown->show();
        shown->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
        control.setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control.hasFocus());
        c.change(p);
        // Guards the check below: if the control had changed nothing, keeping the focus would
        // prove nothing.
        EXPECT_EQ(fill.document.getUndoCount(), 1u) << "the change made no step";
        EXPECT_TRUE(control.hasFocus()) << "the palette took the keyboard from the control that changed it";
        shown->hide();
    }
}

TEST(FillPalette, ChoosingTheGradientButtonTurnsItsControlsOnAtOnce)
{
    FillPalette fill({flat(), flat()});
    // Nothing reloads the palette after the command: what it shows, it set itself.
    fill.relay.unsubscribeAll();
    Palette& p = *fill.palette;
    ASSERT_TRUE(noneEnabled(gradientControls(p)));
    p.gradFillRadio().click();
    EXPECT_TRUE(p.gradFillRadio().isChecked());
    EXPECT_FALSE(p.flatFillRadio().isChecked());
    EXPECT_TRUE(allEnabled(gradientControls(p)));
    EXPECT_TRUE(noneEnabled(flatControls(p)));
    // Both graphics have the same opacity, so this is not about differing values: the placeholder
    // belongs to a control that is on, and the palette must set it when it switches the group on
    // by itself.
    EXPECT_EQ(p.primaryOpacityText().placeholder(), QStringLiteral("<mult>"));
    // A second click on the chosen button leaves it on.
    p.gradFillRadio().click();
    EXPECT_TRUE(p.gradFillRadio().isChecked());
}

TEST(FillPalette, AfterAChangeThePaletteShowsTheNewValues)
{
    // The first rectangle is filled and the second is not, which gives the half-checked switch; a
    // click on it fills both.
    FillPalette fill({flat(), unfilled()});
    Palette& p = *fill.palette;
    ASSERT_EQ(p.enableFill().checkState(), Qt::PartiallyChecked);
    p.enableFill().click();
    EXPECT_EQ(p.enableFill().checkState(), Qt::Checked);
    EXPECT_TRUE(p.flatFillRadio().isEnabled());
    // The undo reaches the palette through the relay's undone notification, so the switch must go
    // back to half-checked without a new selection.
    fill.document.undo();
    EXPECT_EQ(p.enableFill().checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(p.flatFillRadio().isEnabled());
    // Selecting the filled one alone shows it whole.
    fill.select({0});
    EXPECT_EQ(p.enableFill().checkState(), Qt::Checked);
    EXPECT_TRUE(p.flatFillRadio().isChecked());
}

TEST(FillPalette, TheInspectorPanelHoldsTheFillPaletteAndItsOpenStateIsKept)
{
    FillPalette fill({flat(0.25)});
    // The panel is created while the fixture's context is current, and its fill palette is a
    // separate one from fill.palette. It must show the selected graphic's 0.25 as 25 without being
    // told of a change.
    QCInspectorController panel;
    auto* const found = pw_test::inspectorPalette<FillPaletteController>(panel);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->paletteView().title(), QStringLiteral("Fill"));
    EXPECT_EQ(static_cast<FillPaletteController&>(*found).flatOpacityText().intValue(), 25);
    // The registry must know the palette under its key, and the next check makes sure that no key
    // was turned down during registration.
    ASSERT_NE(inspectorPalettes().find(kFillInspector), nullptr);
    EXPECT_TRUE(inspectorPalettes().refusedKeys().empty());

    // Passes the getter and setter of one user default, so the helper can check the open state
    // against the setting that belongs to this palette.
    pw_test::expectOpenStateKept<Palette>(&PWUserDefaultsManager::fillInspectorOpen,
                                          &PWUserDefaultsManager::setFillInspectorOpen);
}

} // namespace

/*
 * Drives the character palette through its real controls over a one-page book in a real window,
 * and checks both the styles stored in the document and what the controls then show. Nearly every
 * test selects a range of the flow, works a control, reads the result from the context's text
 * style summary, and undoes it. The document's saved form, taken before and after, shows that undo
 * restores it exactly, and the undo count shows how many commands were sent. Cases in a table each
 * build their own window and palette, so none sees the selection or the undo steps of another.
 */
#include "ui/palettes/CharactersPaletteController.h"

#include "inspector_palette_checks.h"
#include "document_window_fixture.h"
#include "support/fake_interaction.h"
#include "ui/palettes/InspectorPaletteRegistry.h"
#include "ui/palettes/PaletteControls.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/services/FontMenus.h"
#include "ui/widgets/PWAlertPopoverViewController.h"
#include "ui/widgets/PWColourWell.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/PWTriStateSwitch.h"
#include "ui/widgets/QCPopover.h"
#include "ui/widgets/UnitTables.h"
#include "ui/window/DocWindowController.h"

#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "book/pw_book.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_style_accessor.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_flow_cursor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QAbstractItemView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

using Palette = CharactersPaletteController;
using Attr = TextStyleAccessor;

// Styles keep sizes in millimetres and the palette shows points, so the tests multiply by this: 10
// pt is stored as about 3.5278 and comes back as 10.
constexpr double kPoints = PaletteControls::kPointsPerMillimetre;

/// The platform's font services with the desktop's font menus, laid out, which the palette's
/// pop-ups copy.
FontManagerPlatform withMenus(const std::shared_ptr<FontMenus>& menus)
{
    // Both menus are filled before the platform is handed over, because the pop-ups copy them when
    // the palette is made. The installed platform is copied and changed here; it takes effect once
    // the caller installs the result.
    menus->buildFontMenu(FontManagerImpl::instance());
    menus->buildRecentFontMenu(FontManagerImpl::instance());
    FontManagerPlatform platform = FontPlatformSeam::installed();
    platform.menus = menus;
    return platform;
}

/// A one-page book (DejaVu Sans 10 pt, several paragraphs), laid out.
std::unique_ptr<Document> laidOutBook()
{
    // Laid out before a window takes the book, so that the tests start from a finished layout and
    // not from one still to be done.
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(1);
    pw_book::bookFlow(*book).resetLayout();
    pw_book::bookFlow(*book).relayout();
    return book;
}

/// A window over a book made current, and the character palette of an inspector panel
/// following it.
struct CharactersPalette {
    // The members are already built when this body runs, the window among them, so the palette is
    // made while the window's context is current and starts out following it.
    CharactersPalette()
    {
        // Checked before the panel exists: without a current context the palette would start empty
        // and the tests would fail far from the cause.
        EXPECT_EQ(manager->getCurrentPC(), &doc.context());
        // The palette as the inspector panel holds it: what it opens (an alert popover) belongs to
        // the panel, so the window being worked in keeps its context meanwhile.
        panel = std::make_unique<QCInspectorController>();
        // The panel owns its palettes; the pointer kept here is borrowed and lasts as long as the
        // panel does.
        for (const auto& controller : panel->paletteManager().paletteControllers())
            if (auto* found = dynamic_cast<Palette*>(controller.get()))
                palette = found;
        // A constructor cannot use the fatal ASSERT form, so a missing palette is only reported
        // here. The tests dereference the pointer straight away.
        EXPECT_NE(palette, nullptr);
    }
    // The panel goes first, while the window, its context and the manager that its palettes follow
    // are still there. The borrowed palette pointer must not be used after this.
    ~CharactersPalette() { panel.reset(); }
    CharactersPalette(const CharactersPalette&) = delete;
    CharactersPalette& operator=(const CharactersPalette&) = delete;

    DocPresentationContext& context() { return doc.context(); }
    Document& document() { return doc.document(); }
    const TextStyleAccessor& summary() { return context().getTextStyleAccessor(); }
    const CSItemStyle& style() { return summary().getItemStyle(); }
    std::string saved() { return doc.saved(); }

    // A cursor at the given index of the flow, counted from its start over characters and
    // paragraph marks alike.
    FlowCursor at(std::size_t index)
    {
        FlowCursor cursor(flow);
        cursor.setIterator(flow->iteratorAt(index));
        return cursor;
    }
    /// Selects the characters [from, to) as a drag of the text tool does.
    void select(std::size_t from, std::size_t to, int mode = SelectionManager_IF::kCharacterMode)
    {
        context().selection().setTextRangeSelection(at(from), at(to), true, mode);
    }
    // A caret is a text selection without a range: the palette shows its attributes but lets none
    // be changed.
    void caret(std::size_t index) { context().selection().setTextSelection(at(index), true); }

    /// Runs one palette action on [from, to), for a style that differs there from the rest.
    void restyle(std::size_t from, std::size_t to, const std::function<void(Palette&)>& action)
    {
        // The selection stays on [from, to) afterwards, so a test that wants to see the difference
        // must select a wider range itself.
        select(from, to);
        action(*palette);
    }

    // The order of these members matters. The menus are needed by the font platform, which must be
    // installed before the window and the panel are made; flow, manager and window refer into doc
    // and so must follow it. Destruction runs the other way, which removes the font platform last
    // but for the menus.
    std::shared_ptr<FontMenus> menus = std::make_shared<FontMenus>();
    FontPlatformSeam::Scoped fontPlatform{withMenus(menus)};
    pw_test::ActiveDocumentWindow doc{laidOutBook()};
    Flow* flow = &pw_book::bookFlow(doc.document());
    std::shared_ptr<ApplicationManagerImpl>& manager = doc.manager;
    std::unique_ptr<DocWindowController>& window = doc.window;
    std::unique_ptr<QCInspectorController> panel;
    Palette* palette = nullptr;
};

/// Every control a user works, in the palette's order.
std::vector<QWidget*> everyControl(Palette& p)
{
    // The steppers, the shadow sliders and the launcher of the recent fonts are not in this list,
    // so a check that walks it says nothing about them. A control added to the palette has to be
    // added here to be covered.
    return {&p.textSelectionMode(),       &p.fontPopupControl(),        &p.fontPopupLauncherButton(),
            &p.fontRecentsPopupControl(), &p.fontSizePopupControl(),    &p.fontSizeTextControl(),
            &p.fontSizeSliderControl(),   &p.boldButton(),              &p.italicButton(),
            &p.underlineButton(),         &p.strikethroughButton(),     &p.superscriptButton(),
            &p.subscriptButton(),         &p.outlineButton(),           &p.textColourControl(),
            &p.opacityTextControl(),      &p.opacitySliderControl(),    &p.trackingTextControl(),
            &p.trackingSliderControl(),   &p.hStretchTextControl(),     &p.hStretchSliderControl(),
            &p.vStretchTextControl(),     &p.vStretchSliderControl(),   &p.hasShadowControl(),
            &p.shadowColourControl(),     &p.shadowAngleTextControl(),  &p.shadowOffsetTextControl(),
            &p.shadowBlurTextControl(),   &p.shadowOpacityTextControl(), &p.removeOverridesButton()};
}

// The number fields outside the shadow group. The shadow fields follow the shadow switch as well
// as the selection, so they are checked by themselves.
std::vector<PWNumberField*> numberFields(Palette& p)
{
    return {&p.fontSizeTextControl(), &p.opacityTextControl(), &p.trackingTextControl(), &p.hStretchTextControl(),
            &p.vStretchTextControl()};
}

/// The popovers showing now, with their messages.
std::vector<QString> popoverMessages()
{
    // Looks through the whole application and not one panel, so a popover left over from an
    // earlier case would be counted too; that is why the cases that count popovers close them
    // first and last.
    std::vector<QString> messages;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* popover = qobject_cast<QCPopover*>(widget);
        // A closed popover can still be among the top-level widgets, so being there is not enough:
        // it has to be visible.
        if (popover == nullptr || !popover->isVisible())
            continue;
        if (auto* content = qobject_cast<PWAlertPopoverViewController*>(popover->contentWidget()))
            messages.push_back(content->userMsg());
    }
    return messages;
}

// Closes popovers whoever opened them, then runs the pending events so that the focus and
// activation changes this causes are over before the test goes on.
void closePopovers()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* popover = qobject_cast<QCPopover*>(widget))
            popover->close();
    QApplication::processEvents();
}

TEST(CharactersPalette, ARangeEnablesEverythingAndShowsItsAttributes)
{
    CharactersPalette page;
    Palette& p = *page.palette;
    page.select(0, 7);
    // The exceptions to a selected range enabling the controls: the shadow settings need a shadow,
    // and removing overrides needs characters with a style of their own. The plain book has
    // neither.
    const std::vector<QWidget*> offWithoutShadow{&p.shadowColourControl(), &p.shadowAngleTextControl(),
                                                 &p.shadowOffsetTextControl(), &p.shadowBlurTextControl(),
                                                 &p.shadowOpacityTextControl(), &p.removeOverridesButton()};
    for (QWidget* control : everyControl(p))
        if (std::find(offWithoutShadow.begin(), offWithoutShadow.end(), control) == offWithoutShadow.end()) {
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        }
    EXPECT_FALSE(p.removeOverridesButton().isEnabled()) << "the book's characters carry no style of their own";
    // Segment 0 is character mode and segment 1 paragraph mode; -1 means that there is no text
    // selection.
    EXPECT_EQ(p.textSelectionMode().selectedSegment(), 0);
    EXPECT_EQ(p.fontPopupLauncherButton().text(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(p.fontRecentsPopupLauncherButton().text(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(p.fontPopupControl().currentText(), QStringLiteral("DejaVu Sans"));
    EXPECT_NEAR(p.fontSizeTextControl().floatValue(), 10.0, 1e-4);
    // Item 0 of the size pop-up is not a size to choose but the place where the current size is
    // shown, with one decimal, so 10 pt reads 10.0.
    EXPECT_EQ(p.fontSizePopupControl().currentIndex(), 0);
    EXPECT_EQ(p.fontSizePopupControl().itemText(0), QStringLiteral("10.0"));
    EXPECT_EQ(p.opacityTextControl().floatValue(), 100.0);
    EXPECT_EQ(p.hStretchTextControl().floatValue(), 100.0);
    // The stretch sliders hold the base-10 logarithm of the factor: 100 % is a factor of 1 and
    // log10(1) is 0, the slider's neutral position.
    EXPECT_EQ(p.hStretchSliderControl().floatValue(), 0.0);
    EXPECT_EQ(p.boldButton().state(), PWEffectButton::kOff);
    EXPECT_EQ(p.boldButton().imageName(), QStringLiteral("bold_button_char_20x20"));
    EXPECT_EQ(p.hasShadowControl().checkState(), Qt::Unchecked);
    EXPECT_FALSE(p.shadowAngleTextControl().isEnabled()) << "no shadow: its settings are off";
}

TEST(CharactersPalette, ACaretShowsItsAttributesWithEveryControlOff)
{
    CharactersPalette page;
    Palette& p = *page.palette;
    page.caret(3);
    for (QWidget* control : everyControl(p))
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_NEAR(p.fontSizeTextControl().floatValue(), 10.0, 1e-4);
    EXPECT_FALSE(p.fontSizeTextControl().isEmpty());
    EXPECT_EQ(p.fontPopupLauncherButton().text(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(p.textSelectionMode().selectedSegment(), 0);
    // The placeholder is there though the field holds a value; it comes into view once a field is
    // emptied for mixed values. Without a text selection it is taken away, which tells "several
    // values" from "no value".
    for (PWNumberField* field : numberFields(p))
        EXPECT_EQ(field->placeholder(), QStringLiteral("<mult>")) << field->objectName().toStdString();

    // A click that reaches a disabled effect anyway changes nothing.
    const std::size_t steps = page.document().getUndoCount();
    // The handler is called directly, past the disabled button, so the palette itself has to
    // refuse the change; an unchanged undo count shows that no command was sent.
    p.changeTextEffect(p.boldButton());
    EXPECT_EQ(page.document().getUndoCount(), steps);
}

TEST(CharactersPalette, NoTextSelectionOrNoWindowDisablesAndClearsEverything)
{
    // Four ways to lose the text selection: within the same context, to a graphic, by losing the
    // current context, and by closing the window. The palette must end in the same state after
    // each.
    const struct {
        const char* name;
        std::function<void(CharactersPalette&)> leave;
    } cases[] = {
        {"the text selection cleared", [](CharactersPalette& page) { page.context().selection().clearSelection(true); }},
        {"a graphic selected",
         [](CharactersPalette& page) {
             // The graphic is made by the test and handed over to layer 0 of the first page's
             // spread; the pointer that comes back is borrowed from the document and serves to
             // select it.
             auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(40.0, 30.0)), false);
             Page& first = page.document().getBodyPages().getPage(0);
             LE_IF* graphic = first.spread->getWorkspace().getLayer(0).appendGraphic(makeDefaultShapeDE(std::move(shape)));
             // As the pointer tool selects: the text selection goes, the graphic comes.
             page.context().selection().clearTextSelection(true);
             // The text selection is cleared first and the graphic added after it, so the palette
             // goes through a moment with nothing selected before it hears of the graphic.
             page.context().selection().addGraphic(graphic, true);
         }},
        {"no window", [](CharactersPalette& page) { page.manager->deactivatePC(); }},
        {"the last window closed", [](CharactersPalette& page) { page.window->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharactersPalette page;
        Palette& p = *page.palette;
        page.select(0, 7);
        // Proves that the palette was filled and enabled beforehand; otherwise a palette that had
        // never loaded anything would pass all the checks below.
        ASSERT_TRUE(p.boldButton().isEnabled());
        c.leave(page);
        for (QWidget* control : everyControl(p))
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        for (PWNumberField* field : numberFields(p)) {
            EXPECT_TRUE(field->isEmpty()) << field->objectName().toStdString();
            EXPECT_EQ(field->placeholder(), QString()) << field->objectName().toStdString();
        }
        EXPECT_EQ(p.textSelectionMode().selectedSegment(), -1);
        EXPECT_EQ(p.fontPopupControl().currentIndex(), -1);
        EXPECT_EQ(p.fontSizePopupControl().currentIndex(), -1);
        EXPECT_EQ(p.fontPopupLauncherButton().text(), QString());
        // White, the slider's minimum and an unchecked box stand for "nothing to show" in controls
        // that have no empty state of their own.
        EXPECT_EQ(p.textColourControl().colour(), QColor(Qt::white));
        EXPECT_EQ(p.fontSizeSliderControl().value(), p.fontSizeSliderControl().minimum());
        EXPECT_EQ(p.hasShadowControl().checkState(), Qt::Unchecked);
    }
}

TEST(CharactersPalette, TypedSizesBelowOnePointSetTwelve)
{
    // Sizes under 1 pt are replaced and not clamped: 0.5 and 0 both give 12, while 7.5 is kept
    // with its fraction and 36 passes unchanged.
    const struct {
        const char* typed;
        double points;
    } cases[] = {{"0.5", 12.0}, {"0", 12.0}, {"7.5", 7.5}, {"36", 36.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CharactersPalette page;
        Palette& p = *page.palette;
        page.select(0, 7);
        const std::string before = page.saved();
        pw_test::type(p.fontSizeTextControl(), QString::fromUtf8(c.typed));
        EXPECT_NEAR(page.style().font.base_size * kPoints, c.points, 1e-9);
        // One typed value is one undo step, also when the palette replaced the number typed.
        EXPECT_EQ(page.document().getUndoCount(), 1u);
        // The palette heard the change.
        EXPECT_NEAR(p.fontSizeTextControl().floatValue(), c.points, 1e-4);
        page.document().undo();
        EXPECT_EQ(page.saved(), before);
    }
}

TEST(CharactersPalette, TheSizePopUpTakesOnlyItemsThatAreSizes)
{
    // Items 0 and 1 are refused by their position, whatever they say. From item 2 on the title
    // decides: it must read as a number above zero, so "0", "Huge" and "-4" change nothing and
    // "18" sets 18 pt.
    const struct {
        const char* name;
        int index;
        const char* title;  // null: the item as it is
        double points;      // 0: nothing changes
    } cases[] = {
        {"item 0", 0, nullptr, 0},
        {"item 1", 1, nullptr, 0},
        {"a size titled 0", 2, "0", 0},
        {"a size not a number", 2, "Huge", 0},
        {"a negative size", 2, "-4", 0},
        {"a size", 2, "18", 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharactersPalette page;
        Palette& p = *page.palette;
        page.select(0, 7);
        const std::string before = page.saved();
        QComboBox& sizes = p.fontSizePopupControl();
        // Item 2 must be an ordinary entry of the list for the retitled cases to mean anything.
        ASSERT_GT(sizes.count(), 3);
        if (c.title)
            sizes.setItemText(c.index, QString::fromUtf8(c.title));
        // Setting the index from code does not send activated(), which Qt keeps for a choice made
        // by the user, so the signal is sent by hand after it. The other pop-up tests do the same.
        sizes.setCurrentIndex(c.index);
        emit sizes.activated(c.index);
        // A refused item must leave no undo step behind, not even one that restores the same text.
        if (c.points == 0) {
            EXPECT_EQ(page.saved(), before);
            EXPECT_EQ(page.document().getUndoCount(), 0u);
        } else {
            EXPECT_NEAR(page.style().font.base_size * kPoints, c.points, 1e-9);
            // The only case that changes something is 18 pt, so the text expected can be written
            // out. A second accepted size in the table would need its own text here.
            EXPECT_EQ(sizes.itemText(0), QStringLiteral("18.0"));
            page.document().undo();
            EXPECT_EQ(page.saved(), before);
        }
    }
}

TEST(CharactersPalette, TheSizeSliderSendsWholePointsAndADragIsOneStep)
{
    // Sizes a position can stand for, rounded half away from zero.
    for (const float wanted : {13.4F, 13.6F, 30.0F}) {
        SCOPED_TRACE(wanted);
        CharactersPalette page;
        Palette& p = *page.palette;
        page.select(0, 7);
        const std::string before = page.saved();
        QSlider& slider = p.fontSizeSliderControl();
        {
            // Without the blocker, moving the slider would already send a command, and the call
            // below would make a second one.
            const QSignalBlocker quiet(&slider);
            setLogSliderPosition(slider, p.fontSizeTextControl().formatter(), wanted);
        }
        // Slider positions are whole numbers, so the size wanted is met only roughly. The test
        // goes on with the size the position really stands for.
        const float shown = logSliderValue(slider, p.fontSizeTextControl().formatter());
        // A position off by 0.2 can cross a rounding limit: 13.4 might come out as 13.6, which
        // rounds to 14 and not 13. Hence the size expected below is rounded from the value shown,
        // not from the one wanted.
        ASSERT_NEAR(shown, wanted, 0.2);
        // An exact half would make the result hang on the rounding rule for ties, which these
        // sizes are not meant to test.
        ASSERT_NE(std::fmod(shown, 1.0F), 0.5F);
        p.changeFontSizeSlider();
        EXPECT_NEAR(page.style().font.base_size * kPoints, std::round(shown), 1e-9);
        EXPECT_EQ(page.document().getUndoCount(), 1u);
        page.document().undo();
        EXPECT_EQ(page.saved(), before);
    }
    CharactersPalette page;
    Palette& p = *page.palette;
    page.select(0, 7);
    QSlider& slider = p.fontSizeSliderControl();
    // A drag sends nothing while the knob moves and one command when it is let go.
    const std::size_t steps = page.document().getUndoCount();
    // While the slider is down its value changes as under a drag. Letting it go is what sends the
    // command, so the four positions passed on the way add no undo step and only the last one
    // counts.
    slider.setSliderDown(true);
    for (int position : {100, 300, 500, 700})
        slider.setValue(position);
    EXPECT_EQ(page.document().getUndoCount(), steps);
    slider.setSliderDown(false);
    EXPECT_EQ(page.document().getUndoCount(), steps + 1);
    EXPECT_NEAR(page.style().font.base_size * kPoints,
                std::round(logSliderValue(slider, p.fontSizeTextControl().formatter())), 1e-9);
    // A key step, without a drag, is a step of its own.
    slider.triggerAction(QAbstractSlider::SliderPageStepSub);
    // The slider is not held down for a key step, so there is no release to wait for and the
    // change has to be sent at once.
    EXPECT_EQ(page.document().getUndoCount(), steps + 2);
}

TEST(CharactersPalette, MixedValuesShowEmptyFieldsAndTheSummarysSize)
{
    CharactersPalette page;
    Palette& p = *page.palette;
    // The two ranges overlap only in part, which leaves four kinds of characters in the first
    // twelve: 20 pt at 100 % (0 to 1), 20 pt at 50 % (2 to 3), 10 pt at 50 % (4 to 5) and 10 pt at
    // 100 % (6 to 11). Size and opacity are then both mixed over the range.
    page.restyle(0, 4, [](Palette& palette) {
        // Setting the field only changes what it shows; the handler called next reads it and sends
        // the command, as when a user finishes typing.
        palette.fontSizeTextControl().setFloatValue(20.0);
        palette.changeFontSizeText();
    });
    page.restyle(2, 6, [](Palette& palette) {
        palette.opacityTextControl().setFloatValue(50.0);
        palette.changeOpacityText();
    });
    page.select(0, 12);
    ASSERT_EQ(page.summary().getAttributeState(Attr::kFontSize), Attr::kMixedValues);
    EXPECT_TRUE(p.fontSizeTextControl().isEmpty());
    EXPECT_EQ(p.fontSizeTextControl().placeholder(), QStringLiteral("<mult>"));
    EXPECT_EQ(p.fontSizePopupControl().itemText(0), QStringLiteral("<mult>"));
    EXPECT_EQ(p.fontSizePopupControl().currentIndex(), 0);
    // A slider with the same range, placed by the same function, gives the position to expect.
    // Comparing positions avoids turning one back into a size and meeting its rounding.
    QSlider probe(Qt::Horizontal);
    probe.setRange(p.fontSizeSliderControl().minimum(), p.fontSizeSliderControl().maximum());
    setLogSliderPosition(probe, p.fontSizeTextControl().formatter(),
                         static_cast<float>(page.style().font.base_size * kPoints));
    EXPECT_EQ(p.fontSizeSliderControl().value(), probe.value()) << "the slider stands at the summary's size";
    EXPECT_TRUE(p.opacityTextControl().isEmpty());
    // A slider cannot be empty as a field can, so with mixed values it stands at the summary's own
    // value, rounded to a whole percent.
    EXPECT_EQ(p.opacitySliderControl().value(), static_cast<int>(std::round(page.style().overall_alpha * 100)));
    // The characters now carry styles of their own.
    EXPECT_TRUE(p.removeOverridesButton().isEnabled());
}

TEST(CharactersPalette, EffectsShowMixedAndAClickSetsTheWholeRange)
{
    // Each row ties a button to the attribute whose state the summary reports, to the way the
    // effect is read from a style, and to the stem of its image names.
    const struct {
        const char* name;
        PWEffectButton& (Palette::*button)() const;
        uint16_t attribute;
        std::function<bool(const CSItemStyle&)> on;
        const char* image;
    } cases[] = {
        {"bold", &Palette::boldButton, Attr::kBold, [](const CSItemStyle& s) { return s.font.font->isBold(); }, "bold"},
        {"italic", &Palette::italicButton, Attr::kItalic, [](const CSItemStyle& s) { return s.font.font->isItalic(); },
         "italic"},
        {"underline", &Palette::underlineButton, Attr::kUnderline, [](const CSItemStyle& s) { return s.underline; },
         "underline"},
        {"strikethrough", &Palette::strikethroughButton, Attr::kStrikethrough,
         [](const CSItemStyle& s) { return s.strikethrough; }, "strikethrough"},
        {"superscript", &Palette::superscriptButton, Attr::kSuperscript,
         [](const CSItemStyle& s) { return s.font.sub_super_script == MarkupFont::Superscript; }, "superscript"},
        {"subscript", &Palette::subscriptButton, Attr::kSubscript,
         [](const CSItemStyle& s) { return s.font.sub_super_script == MarkupFont::Subscript; }, "subscript"},
        {"outline", &Palette::outlineButton, Attr::kOutline, [](const CSItemStyle& s) { return s.outline; }, "outline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharactersPalette page;
        Palette& p = *page.palette;
        const std::string before = page.saved();
        PWEffectButton& button = (p.*c.button)();
        // On for the first three characters only.
        page.select(0, 3);
        // The first of three commands: the effect goes on for characters 0 to 2, which leaves 3 to
        // 6 without it.
        button.click();
        ASSERT_TRUE(c.on(page.style()));
        EXPECT_EQ(button.state(), PWEffectButton::kOn);
        // The image follows the state: a plain name for off, "_d" for on and "_mult" for mixed.
        EXPECT_EQ(button.alternateImageName(), QStringLiteral("%1_button_char_d_20x20").arg(c.image));

        page.select(0, 7);
        // Makes sure that the range really is mixed, so that the next click tests the rule for a
        // mixed button and not a plain toggle.
        ASSERT_EQ(page.summary().getAttributeState(c.attribute), Attr::kMixedValues);
        EXPECT_EQ(button.state(), PWEffectButton::kMixed);
        EXPECT_EQ(button.alternateImageName(), QStringLiteral("%1_button_char_mult_20x20").arg(c.image));
        button.click();
        // A mixed range must come out uniform: had each character been toggled by itself, 0 to 2
        // would now be off, 3 to 6 on, and the state still mixed.
        EXPECT_EQ(page.summary().getAttributeState(c.attribute), Attr::kSingleValue);
        EXPECT_TRUE(c.on(page.style())) << "a mixed button sets the effect on the whole range";
        EXPECT_EQ(button.state(), PWEffectButton::kOn);

        // On a uniform range it toggles off.
        button.click();
        EXPECT_FALSE(c.on(page.style()));
        EXPECT_EQ(button.state(), PWEffectButton::kOff);
        EXPECT_EQ(button.imageName(), QStringLiteral("%1_button_char_20x20").arg(c.image));

        // Three clicks, three steps: on for three characters, on for seven, off for seven.
        EXPECT_EQ(page.document().getUndoCount(), 3u);
        page.document().undo();
        // Runs what the undo left pending before the button is read. The first undo takes back the
        // last click, so the whole range has the effect again.
        QCoreApplication::processEvents();
        EXPECT_EQ(button.state(), PWEffectButton::kOn) << "undo left the button stale";
        // The other two clicks are undone as well, which must bring back the saved form from
        // before the first.
        for (int i = 0; i < 2; ++i)
            page.document().undo();
        EXPECT_EQ(page.saved(), before);
    }
}

TEST(CharactersPalette, AFaceTheFontLacksIsReportedAndNothingChanges)
{
    const struct {
        const char* name;
        PWEffectButton& (Palette::*button)() const;
        const char* words;
    } cases[] = {
        {"bold", &Palette::boldButton, "is not available in bold"},
        {"italic", &Palette::italicButton, "is not available in italic"},
    };
    // A font installed with one face only.
    Font_IF* single = nullptr;
    for (const char* name : {"D050000L", "DejaVu Math TeX Gyre"}) {
        // The font must lack both faces, since the same one serves the bold and the italic case.
        // The names are tried in turn and the first that gives such a font ends the search.
        for (const auto& font : FontManagerImpl::instance().getFonts())
            if (font->getNames().familyName == name && !FontManagerImpl::instance().canSetBold(*font, true) &&
                !FontManagerImpl::instance().canSetItalic(*font, true))
                single = font.get();
        if (single)
            break;
    }
    ASSERT_NE(single, nullptr) << "the test needs a font without bold and italic faces";
    const QString display = QString::fromStdString(single->getNames().displayName);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A popover still open from before would be counted among those of this case.
        closePopovers();
        CharactersPalette page;
        Palette& p = *page.palette;
        page.select(0, 7);
        const int index = p.fontPopupControl().findText(display);
        ASSERT_GE(index, 0);
        p.fontPopupControl().setCurrentIndex(index);
        emit p.fontPopupControl().activated(index);
        // Confirms that the selected text now uses the one-face font. Without this the click below
        // might find the face and prove nothing.
        ASSERT_EQ(page.style().font.font, single);
        // Taken after the font was chosen, which is itself an undo step; so the count stays at 1
        // when the click is refused.
        const std::string before = page.saved();

        PWEffectButton& button = (p.*c.button)();
        button.click();
        EXPECT_EQ(page.saved(), before);
        EXPECT_EQ(page.document().getUndoCount(), 1u);
        // A click may flip the button before the palette finds that the face is missing, so it has
        // to be set back from the text.
        EXPECT_EQ(button.state(), PWEffectButton::kOff) << "the button goes back to what the text has";
        const std::vector<QString> shown = popoverMessages();
        // Exactly one message, and the size is checked before its text is read by index.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].contains(display)) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.words))) << shown[0].toStdString();
        // The popover belongs to the panel, so opening it must not count as leaving the document
        // window; the palette would otherwise lose its selection.
        EXPECT_EQ(page.manager->getCurrentPC(), &page.context()) << "the window keeps its context meanwhile";
        closePopovers();
        // The offscreen platform leaves no window active once a popup closes; a desktop gives the
        // keyboard back to the window worked in.
        page.window->activateWindow();
        // The window must be active again before the second half, which works on its selection
        // through the palette.
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.window.get()));

        // Some fonts of the range have the face: it is reported, and the command is still sent.
        page.select(0, 3);
        // Characters 0 to 2 go back to a font that has the faces while 3 to 6 keep the one that
        // lacks them. This is the second undo step.
        p.fontPopupControl().setCurrentIndex(p.fontPopupControl().findText(QStringLiteral("DejaVu Sans")));
        emit p.fontPopupControl().activated(p.fontPopupControl().currentIndex());
        ASSERT_EQ(page.document().getUndoCount(), 2u);
        page.select(0, 7);
        // A disabled button would take no click, and the missing command would then look like a
        // refusal.
        ASSERT_TRUE(button.isEnabled());
        button.click();
        EXPECT_EQ(popoverMessages().size(), 1u);
        // Unlike the refused click above, this one adds a step, since part of the range can take
        // the face.
        EXPECT_EQ(page.document().getUndoCount(), 3u);
        closePopovers();
    }
}

TEST(CharactersPalette, ChoosingAFontSetsItAndAnUnknownTitleAlerts)
{
    CharactersPalette page;
    Palette& p = *page.palette;
    page.select(0, 7);
    const std::string before = page.saved();
    QComboBox& fonts = p.fontPopupControl();
    const int serif = fonts.findText(QStringLiteral("DejaVu Serif"));
    ASSERT_GE(serif, 0);
    // Index and signal together stand for a user's choice, as with the size pop-up.
    fonts.setCurrentIndex(serif);
    emit fonts.activated(serif);
    EXPECT_EQ(page.style().font.font->getNames().displayName, "DejaVu Serif");
    EXPECT_EQ(p.fontPopupLauncherButton().text(), QStringLiteral("DejaVu Serif"));
    // The recent fonts are taken again on the load that followed: the font just used is there.
    EXPECT_EQ(p.fontRecentsPopupControl().currentText(), QStringLiteral("DejaVu Serif"));
    page.document().undo();
    EXPECT_EQ(page.saved(), before);

    // Put in place before the bad choice is made: it records the alert and answers it, where a
    // real modal box would hold the test up.
    pw_test::ScriptedModalAlert alerts;
    // The entry keeps its place and only its title changes, so the alert shows that the palette
    // looks the font up by the title and not by the index.
    fonts.setItemText(serif, QStringLiteral("No Such Face"));
    fonts.setCurrentIndex(serif);
    emit fonts.activated(serif);
    ASSERT_EQ(alerts.asked.size(), 1u);
    EXPECT_EQ(alerts.asked[0].message, "Bad Display Name: \xE2\x80\x98No Such Face\xE2\x80\x99");
    EXPECT_EQ(alerts.asked[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(page.saved(), before);
    // The title is put back because the search by name below, and the palette when it shows the
    // current font, need to find the entry.
    fonts.setItemText(serif, QStringLiteral("DejaVu Serif"));

    // A range of two fonts shows neither.
    page.select(0, 3);
    // Three characters become serif and the other four of the range stay sans, so no single entry
    // fits the whole range.
    fonts.setCurrentIndex(fonts.findText(QStringLiteral("DejaVu Serif")));
    emit fonts.activated(fonts.currentIndex());
    page.select(0, 7);
    // The pop-ups have no entry for several fonts and so select none; the launcher buttons carry
    // the words instead.
    EXPECT_EQ(fonts.currentIndex(), -1);
    EXPECT_EQ(p.fontRecentsPopupControl().currentIndex(), -1);
    EXPECT_EQ(p.fontPopupLauncherButton().text(), QStringLiteral("<Multiple Fonts>"));
    EXPECT_EQ(p.fontRecentsPopupLauncherButton().text(), QStringLiteral("<Multiple Fonts>"));
}

TEST(CharactersPalette, TheFontListShowsEveryNameWholeInItsOwnFace)
{
    // The list opens as wide as its longest name needs in that name's own face: a narrow list
    // cut "DejaVu Sans Bold Oblique" down to "DejaVu Sa...d Oblique".
    CharactersPalette page;
    Palette& p = *page.palette;
    page.select(0, 7);
    QComboBox& fonts = p.fontPopupControl();
    ASSERT_GT(fonts.count(), 1);
    int widest = 0;
    QString longest;
    for (int index = 0; index < fonts.count(); ++index) {
        // Entries have a font of their own in the item data; one without it is measured in the
        // pop-up's own font.
        const QVariant face = fonts.itemData(index, Qt::FontRole);
        const int width = QFontMetrics(face.isValid() ? face.value<QFont>() : fonts.font())
                              .horizontalAdvance(fonts.itemText(index));
        // The widest entry need not be the one with the most letters, since every name is measured
        // in its own face. Its text is kept for the failure message.
        if (width > widest) {
            widest = width;
            longest = fonts.itemText(index);
        }
    }
    fonts.showPopup();
    // Read while the list is open, because opening it is what sets its width. The viewport is
    // measured, not the view, so a frame or a scroll bar does not count as room for text.
    const int shown = fonts.view()->viewport()->width();
    fonts.hidePopup();
    EXPECT_GE(shown, widest) << "the list cuts \"" << longest.toStdString() << "\"";
}

TEST(CharactersPalette, EachValueControlStoresItsValueAndUndoesExactly)
{
    // The palette passes the angle through a float: 90 degrees becomes 1.5707963705062866, where a
    // double would hold 1.5707963267948966.
    const double angle90 = static_cast<double>(static_cast<float>(90 * CharactersPaletteController::kDegreesToRadians));
    // Fields are set and their handler called; sliders and steppers send the command through their
    // own signals. Percentages are stored as factors, so 40 gives 0.4 and a step down from 100
    // gives 0.99. Shadow offsets are stored in millimetres, so 10 pt gives about 3.5278.
    const struct {
        const char* name;
        std::function<void(Palette&)> act;
        std::function<double(const CSItemStyle&)> read;
        double expected;
    } cases[] = {
        {"opacity field",
         [](Palette& p) { p.opacityTextControl().setFloatValue(40); p.changeOpacityText(); },
         [](const CSItemStyle& s) { return s.overall_alpha; }, 0.4},
        {"opacity slider", [](Palette& p) { p.opacitySliderControl().setValue(30); },
         [](const CSItemStyle& s) { return s.overall_alpha; }, 0.3},
        {"tracking field",
         [](Palette& p) { p.trackingTextControl().setFloatValue(12.5); p.changeTrackingText(); },
         [](const CSItemStyle& s) { return s.tracking; }, 12.5},
        {"tracking slider", [](Palette& p) { p.trackingSliderControl().setValue(-20); },
         [](const CSItemStyle& s) { return s.tracking; }, -20},
        {"tracking stepper", [](Palette& p) { p.trackingStepperControl().click(PWStepper::Direction::Up); },
         [](const CSItemStyle& s) { return s.tracking; }, 1},
        {"width field",
         [](Palette& p) { p.hStretchTextControl().setFloatValue(150); p.changeHStretchText(); },
         [](const CSItemStyle& s) { return s.font.width_stretch; }, 1.5},
        {"width stepper", [](Palette& p) { p.hStretchStepperControl().click(PWStepper::Direction::Down); },
         [](const CSItemStyle& s) { return s.font.width_stretch; }, 0.99},
        {"width slider at log10 2", [](Palette& p) { p.hStretchSliderControl().setFloatValue(std::log10(2.0)); },
         [](const CSItemStyle& s) { return s.font.width_stretch; }, 2.0},
        {"width slider at 0",
         [](Palette& p) {
             {
                 // The slider already stands at 0 for unstretched text, and setting the same value
                 // again would send no signal. The signals are blocked to make that certain, and
                 // the handler is called by hand.
                 const QSignalBlocker quiet(&p.hStretchSliderControl());
                 p.hStretchSliderControl().setFloatValue(0.0);
             }
             // Position 0 gives a factor of 10 to the power 0, which is 1. The text has that
             // stretch already, yet the command is sent and counts as one undo step like the
             // others.
             p.changeHStretchSlider();
         },
         [](const CSItemStyle& s) { return s.font.width_stretch; }, 1.0},
        {"height slider at log10 0.5", [](Palette& p) { p.vStretchSliderControl().setFloatValue(std::log10(0.5)); },
         [](const CSItemStyle& s) { return s.font.height_stretch; }, 0.5},
        {"height field",
         [](Palette& p) { p.vStretchTextControl().setFloatValue(80); p.changeVStretchText(); },
         [](const CSItemStyle& s) { return s.font.height_stretch; }, 0.8},
        {"height stepper", [](Palette& p) { p.vStretchStepperControl().click(PWStepper::Direction::Up); },
         [](const CSItemStyle& s) { return s.font.height_stretch; }, 1.01},
        {"size stepper", [](Palette& p) { p.fontSizeStepperControl().click(PWStepper::Direction::Up); },
         [](const CSItemStyle& s) { return s.font.base_size * kPoints; }, 11},
        {"shadow angle field 90",
         [](Palette& p) { p.shadowAngleTextControl().setFloatValue(90); p.changeShadowAngleText(); },
         [](const CSItemStyle& s) { return s.shadow_angle; }, angle90},
        {"shadow angle slider 90", [](Palette& p) { p.shadowAngleSliderControl().setValue(90); },
         [](const CSItemStyle& s) { return s.shadow_angle; }, angle90},
        {"shadow offset field 10 pt",
         [](Palette& p) { p.shadowOffsetTextControl().setFloatValue(10); p.changeShadowOffsetText(); },
         [](const CSItemStyle& s) { return s.shadow_offset; }, 10 * 0.35277777777777775},
        {"shadow offset slider 4 pt", [](Palette& p) { p.shadowOffsetSliderControl().setValue(4); },
         [](const CSItemStyle& s) { return s.shadow_offset; }, 4 * 0.35277777777777775},
        {"shadow blur field",
         [](Palette& p) { p.shadowBlurTextControl().setFloatValue(3.5); p.changeShadowBlurText(); },
         [](const CSItemStyle& s) { return s.shadow_blur; }, 3.5},
        {"shadow blur slider", [](Palette& p) { p.shadowBlurSliderControl().setValue(7); },
         [](const CSItemStyle& s) { return s.shadow_blur; }, 7},
        {"shadow opacity field",
         [](Palette& p) { p.shadowOpacityTextControl().setFloatValue(60); p.changeShadowOpacityText(); },
         [](const CSItemStyle& s) { return s.shadow_alpha; }, 0.6},
        {"shadow opacity slider", [](Palette& p) { p.shadowOpacitySliderControl().setValue(25); },
         [](const CSItemStyle& s) { return s.shadow_alpha; }, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharactersPalette page;
        // The text has no shadow, so the shadow controls are disabled here. Setting them from code
        // still works, and the settings are stored without turning the shadow on.
        page.select(0, 7);
        const std::string before = page.saved();
        c.act(*page.palette);
        // Also shows that a control and its handler do not both send: two commands with the same
        // value would leave the style right and the count at 2.
        EXPECT_EQ(page.document().getUndoCount(), 1u);
        EXPECT_NEAR(c.read(page.style()), c.expected, 1e-5);
        // Picks the cases by their name, so a new case with "angle" in its name is held to this
        // exact value too. The tolerance above is far too wide to notice the float, which differs
        // from the double by about 4e-8.
        if (std::string(c.name).find("angle") != std::string::npos) {
            EXPECT_EQ(c.read(page.style()), 1.5707963705062866) << "the float nearest a right angle";
        }
        page.document().undo();
        EXPECT_EQ(page.saved(), before);
    }
}

TEST(CharactersPalette, ColourWellsSetTheirColourAsOneStep)
{
    const struct {
        const char* name;
        PWColourWell& (Palette::*well)() const;
        // A pointer to the style's member, so that the same steps can check either colour. It also
        // tells the two cases apart below.
        const ColourVal CSItemStyle::*colour;
    } cases[] = {
        {"text colour", &Palette::textColourControl, &CSItemStyle::colour},
        {"shadow colour", &Palette::shadowColourControl, &CSItemStyle::shadow_colour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharactersPalette page;
        Palette& p = *page.palette;
        page.select(0, 7);
        // The shadow colour well is off until the text has a shadow. Turning it on is an undo step
        // of its own, so the saved form and the step count are taken after it.
        if (c.colour == &CSItemStyle::shadow_colour)
            p.hasShadowControl().click();
        const std::string before = page.saved();
        const std::size_t steps = page.document().getUndoCount();
        // Stands in for the colour dialog and answers red at once. The picker is shared by all
        // wells, so it is taken away right after use or later tests would get red as well.
        PWColourWell::setColourPicker([](const QColor&, QWidget*, const QString&) { return QColor(255, 0, 0); });
        (p.*c.well)().pick();
        PWColourWell::setColourPicker({});
        EXPECT_EQ(page.document().getUndoCount(), steps + 1);
        // A reference into the summary and not a copy, so it is read before the undo changes the
        // style.
        const ColourVal& stored = page.style().*c.colour;
        // Fewer than three components would make the reads below go past the end, so the test
        // stops here in that case.
        ASSERT_GE(stored.getComponentCount(), 3u);
        EXPECT_NEAR(stored.getComponent(0), 1.0, 1e-6);
        EXPECT_NEAR(stored.getComponent(1), 0.0, 1e-6);
        EXPECT_NEAR(stored.getComponent(2), 0.0, 1e-6);
        EXPECT_EQ((p.*c.well)().colour(), QColor(255, 0, 0)) << "the well shows the stored colour";
        page.document().undo();
        EXPECT_EQ(page.saved(), before);
    }
}

TEST(CharactersPalette, TheShadowSwitchTurnsAPartlyShadowedRangeOnAndTogglesAUniformOne)
{
    CharactersPalette page;
    Palette& p = *page.palette;
    const std::string before = page.saved();
    page.select(0, 3);
    p.hasShadowControl().click();
    ASSERT_TRUE(page.style().has_shadow);
    EXPECT_EQ(p.hasShadowControl().checkState(), Qt::Checked);
    EXPECT_TRUE(p.shadowAngleTextControl().isEnabled());
    // The style keeps the angle in radians and the field shows degrees.
    EXPECT_NEAR(p.shadowAngleTextControl().floatValue(), page.style().shadow_angle * Palette::kRadiansToDegrees, 1e-3);
    // The shadow opacity is cut to a whole percent, where the text opacity slider rounds: a value
    // of 28.9 would stand at 28 here.
    EXPECT_EQ(p.shadowOpacitySliderControl().value(), static_cast<int>(page.style().shadow_alpha * 100));

    page.select(0, 7);
    // Three characters with a shadow and four without: the switch is partly checked, and the
    // settings are off and empty since they do not hold for the whole range.
    EXPECT_EQ(p.hasShadowControl().checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(p.shadowAngleTextControl().isEnabled());
    EXPECT_TRUE(p.shadowAngleTextControl().isEmpty());
    // From the mixed state a click goes to on, as with the effect buttons; only a uniform range is
    // toggled.
    p.hasShadowControl().click();
    EXPECT_EQ(page.summary().getAttributeState(Attr::kShadow), Attr::kSingleValue);
    EXPECT_TRUE(page.style().has_shadow);

    p.hasShadowControl().click();
    EXPECT_FALSE(page.style().has_shadow);
    EXPECT_EQ(p.hasShadowControl().checkState(), Qt::Unchecked);
    EXPECT_FALSE(p.shadowColourControl().isEnabled());
    // One undo for each click on the switch: on for three characters, on for seven, off for seven.
    for (int i = 0; i < 3; ++i)
        page.document().undo();
    EXPECT_EQ(page.saved(), before);
}

TEST(CharactersPalette, RemoveOverridesIsOnlyOfferedForOwnStylesAndGivesTheParagraphsBack)
{
    CharactersPalette page;
    Palette& p = *page.palette;
    page.select(0, 7);
    EXPECT_FALSE(p.removeOverridesButton().isEnabled());
    const std::string plain = page.saved();
    // Only characters 2 to 4 get a style of their own. That is enough for the button to be offered
    // on the wider range selected next.
    page.restyle(2, 5, [](Palette& palette) { palette.underlineButton().click(); });
    page.select(0, 7);
    ASSERT_TRUE(p.removeOverridesButton().isEnabled());
    const std::string styled = page.saved();
    p.removeOverridesButton().click();
    // Equal to the saved form from before the underline, so the overrides are gone from the
    // document and not just set to the paragraph's values.
    EXPECT_EQ(page.saved(), plain);
    EXPECT_FALSE(p.removeOverridesButton().isEnabled());
    EXPECT_EQ(p.underlineButton().state(), PWEffectButton::kOff);
    // The removal is one step however many characters it touched, so a single undo brings the
    // underline back.
    page.document().undo();
    EXPECT_EQ(page.saved(), styled);
}

TEST(CharactersPalette, ParagraphModeTakesWholeParagraphsAndCharacterModeKeepsThem)
{
    CharactersPalette page;
    Palette& p = *page.palette;
    // The range starts and ends inside the first paragraph, so that growing to whole paragraphs
    // moves both ends.
    page.select(3, 9);
    ASSERT_EQ(p.textSelectionMode().selectedSegment(), 0);
    p.textSelectionMode().clickSegment(1);
    const SelectionManager& selection = page.context().selection();
    EXPECT_EQ(selection.getTextSelectionMode(), SelectionManager_IF::kParagraphMode);
    const TextSelection* text = selection.getTextSelection();
    ASSERT_NE(text, nullptr);
    // The cursors are copied because the next change of mode may replace the selection; below, the
    // selection is fetched anew and compared with these copies.
    const FlowCursor start = text->getStart();
    const FlowCursor end = text->getEnd();
    EXPECT_EQ(start, page.at(0)) << "from the paragraph's start";
    std::size_t mark = 0;
    // Finds the first paragraph mark. The loop has no other end, so it relies on the book having
    // several paragraphs.
    while (!(*page.flow->iteratorAt(mark))->isParagraphSeparator())
        ++mark;
    // The end of a range is exclusive: with the mark at index 80 the selection would end at 81,
    // which takes the mark in.
    EXPECT_EQ(end, page.at(mark + 1)) << "through its paragraph mark";
    EXPECT_EQ(p.textSelectionMode().selectedSegment(), 1);

    p.textSelectionMode().clickSegment(0);
    EXPECT_EQ(selection.getTextSelectionMode(), SelectionManager_IF::kCharacterMode);
    // Going back to character mode does not restore the range 3 to 9; the whole paragraph stays
    // selected.
    EXPECT_EQ(selection.getTextSelection()->getStart(), start);
    EXPECT_EQ(selection.getTextSelection()->getEnd(), end);
    EXPECT_EQ(p.textSelectionMode().selectedSegment(), 0);
    EXPECT_EQ(page.document().getUndoCount(), 0u) << "the mode is no change to the document";
}

TEST(CharactersPalette, AnotherWindowRefreshesThePaletteOnlyWhenItsSelectionChanges)
{
    CharactersPalette page;
    Palette& p = *page.palette;
    // Gives the first window a size the second book does not have, so that the field tells which
    // window's selection it shows: 30 for the first, 10 for the second.
    page.restyle(0, 7, [](Palette& palette) {
        palette.fontSizeTextControl().setFloatValue(30);
        palette.changeFontSizeText();
    });
    ASSERT_NEAR(p.fontSizeTextControl().floatValue(), 30.0, 1e-4);

    auto other = std::make_unique<DocWindowController>(pw_book::makeBenchmarkBook(1), "other.pwd");
    // The unique_ptr owns the window, so closing it must not delete it as well.
    other->setAttribute(Qt::WA_DeleteOnClose, false);
    other->resize(900, 700);
    other->show();
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other.get()));
    // The current context has already moved to the new window, so the 30 still shown below is the
    // palette waiting for a selection and not a missed activation.
    ASSERT_EQ(page.manager->getCurrentPC(), other->getDocPresentationContext());
    EXPECT_NEAR(p.fontSizeTextControl().floatValue(), 30.0, 1e-4) << "still the other window's selection";

    Flow& flow = pw_book::bookFlow(other->document());
    FlowCursor from(&flow);
    FlowCursor to(&flow);
    to.setIterator(flow.iteratorAt(5));
    // The first text selection in the new window is what makes the palette load from it.
    other->getDocPresentationContext()->selection().setTextRangeSelection(from, to, true,
                                                                          SelectionManager_IF::kCharacterMode);
    EXPECT_NEAR(p.fontSizeTextControl().floatValue(), 10.0, 1e-4);
    other->close();
}

TEST(CharactersPalette, TheInspectorHoldsThePaletteAndItsOpenStateIsKept)
{
    CharactersPalette page;
    QCInspectorController panel;
    // The page has a panel with such a palette already; this one is looked up in the second panel,
    // made here from the registry.
    auto* const found = pw_test::inspectorPalette<CharactersPaletteController>(panel);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->paletteView().title(), QStringLiteral("Character"));
    ASSERT_NE(inspectorPalettes().find(kCharactersInspector), nullptr);
    // A palette whose key was turned down at registration would be missing from the inspector
    // without further notice, so the list of refused keys has to be empty.
    EXPECT_TRUE(inspectorPalettes().refusedKeys().empty());

    // The getter and setter of the default are handed over, and the shared check is run with this
    // palette type.
    pw_test::expectOpenStateKept<Palette>(&PWUserDefaultsManager::charInspectorOpen,
                                          &PWUserDefaultsManager::setCharInspectorOpen);
}

} // namespace

namespace {

TEST(CharactersPalette, ThePaneIsTallEnoughForEveryControl)
{
    QCInspectorController panel;
    auto* const palette = pw_test::inspectorPalette<CharactersPaletteController>(panel);
    ASSERT_NE(palette, nullptr);
    PaletteView& pane = palette->paletteView();
    // The heights are only meaningful once the pane is open.
    pane.expand();
    PWBackgroundView* body = pane.bodyView();
    ASSERT_NE(body, nullptr);
    // The body's own layout asks for this much; the pane must show all of it below its banner.
    EXPECT_GE(body->height(), body->sizeHint().height());
    // The banner takes its share of the pane, so the body's wish alone is not enough: both heights
    // must fit together.
    EXPECT_GE(pane.height(), PaletteView::kBannerHeight + body->sizeHint().height());
    int lowest = 0;
    // Only direct children are taken, since a widget's geometry is relative to its parent; deeper
    // ones would give positions that do not compare.
    for (QWidget* control : body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        lowest = std::max(lowest, control->geometry().bottom());
    // Guards the next check: were the controls not laid out yet, the lowest edge would be near 0
    // and fit into a pane of any height.
    EXPECT_GT(lowest, 200) << "the controls span the palette";
    // The lowest edge is counted from the top of the body, which lies below the banner, so the
    // banner's height is added before it is compared with the pane.
    EXPECT_LE(PaletteView::kBannerHeight + lowest, pane.height());
    // Collapsing and expanding again comes back to the full height.
    const int full = pane.height();
    pane.collapse();
    pane.expand();
    EXPECT_EQ(pane.height(), full);
}

} // namespace

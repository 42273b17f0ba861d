/*
 * Operates the paragraph inspector's controls beside a document window and checks both directions:
 * what the controls show for a selection, and what a click, a typed value, a slider or a stepper
 * writes into the document. The fixture opens a one-page book, notes where its paragraphs end and
 * then builds the palette. Tests place a caret or range, act on a control and read the result back
 * through the window's text style accessor. Reading moves the caret, so a test that goes on must
 * set its selection again. Stored lengths are millimetres, while line spacing is an integer whose
 * unit depends on its kind.
 */
#include "ui/palettes/ParagraphPaletteController.h"

#include "inspector_palette_checks.h"
#include "document_window_fixture.h"
#include "ui/palettes/InspectorPaletteRegistry.h"
#include "ui/palettes/PaletteView.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/UnitTables.h"

#include "application/q7_user_defaults.h"
#include "book/pw_book.h"
#include "core_engine/commands/q7_style_selection_commands.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/selection/q7_text_style_accessor.h"
#include "core_engine/text/q7_flow_cursor.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QSlider>

#include <vector>

using namespace Q7_NS;

namespace {

using Palette = ParagraphPaletteController;
using pw_test::type;

/// The paragraph palette beside a window over a one-page book of several paragraphs, all left
/// ragged, unhyphenated, 10 pt DejaVu Sans on exact 12 pt lines.
struct ParagraphPalette {
    // The window has to exist before anything else: flow() reads its document, and the palette is
    // created last so that it finds the window in place. Each entry of ends is the index of a
    // paragraph separator.
    ParagraphPalette() : window(book())
    {
        Flow& text = flow();
        // With separators at 9 and 20, startOf(1) is 10 and startOf(2) is 21: a paragraph starts
        // one item after the separator before it. Asking for a paragraph beyond the separators
        // makes ends.at throw.
        for (std::size_t i = 0; i < text.size(); ++i)
            if ((*text.iteratorAt(i))->isParagraphSeparator())
                ends.push_back(i);
        palette = std::make_unique<Palette>();
    }

    static std::unique_ptr<Document> book()
    {
        std::unique_ptr<Document> made = pw_book::makeBenchmarkBook(1);
        Flow& text = pw_book::bookFlow(*made);
        text.resetLayout();
        text.relayout();
        return made;
    }

    Flow& flow() { return pw_book::bookFlow(window.document()); }

    /// The first item of the paragraph (counted from 0).
    std::size_t startOf(std::size_t paragraph) const { return paragraph == 0 ? 0 : ends.at(paragraph - 1) + 1; }

    /// A caret a few characters into the paragraph.
    void caretIn(std::size_t paragraph)
    {
        // Three items past the start, so the paragraph needs at least three characters or the
        // caret lands in the next one.
        FlowCursor caret(&flow());
        caret.setIterator(flow().iteratorAt(startOf(paragraph) + 3));
        window.selection().setTextSelection(caret, true);
    }

    /// Characters from inside the first paragraph to inside the last.
    void rangeOver(std::size_t first, std::size_t last)
    {
        FlowCursor from(&flow());
        FlowCursor to(&flow());
        // The ends sit two and four items into their paragraphs, so rangeOver(0, 1) touches both
        // without starting or ending at a paragraph boundary.
        from.setIterator(flow().iteratorAt(startOf(first) + 2));
        to.setIterator(flow().iteratorAt(startOf(last) + 4));
        window.selection().setTextRangeSelection(from, to, true, SelectionManager_IF::kCharacterMode);
    }

    /// The paragraph attributes of the paragraph, as laid out.
    ParagraphLayoutAttributes layoutOf(std::size_t paragraph)
    {
        // Moves the caret, and with it what the palette shows. The accessor is updated by hand
        // because its summary is read straight after the selection changed.
        caretIn(paragraph);
        TextStyleAccessor& summary = window.context().getTextStyleAccessor();
        summary.update();
        return summary.getParaStyle().layout;
    }

    /// A change made elsewhere (a menu, another palette), through the application manager.
    void send(std::unique_ptr<DocCMD_IF> command) { window.manager->sendPCDocCommand(std::move(command)); }

    int checkedCell() const { return palette->textJustifyMatrix().checkedId(); }

    // Declared before the palette, so the palette is destroyed first, while the window is still
    // there.
    pw_test::ActiveDocumentWindow window;
    std::vector<std::size_t> ends;
    std::unique_ptr<Palette> palette;
};

TEST(ParagraphPalette, AlignmentCellsShowPicturesNamedByTheirToolTips)
{
    ParagraphPalette para;
    const char* const tips[] = {"Left",    "Centre",          "Right",          "Justify", "Justify, Last Left",
                                "Justify, Last Centred", "Justify, Last Right"};
    std::vector<QImage> pictures;
    for (int i = 0; i < 7; ++i) {
        // Cells are addressed by the ids 1000 to 1006, in the order of the tips.
        QAbstractButton* cell = para.palette->alignmentCell(1000 + i);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->text().isEmpty()) << "a letter stands in for the picture: " << cell->text().toStdString();
        EXPECT_FALSE(cell->icon().isNull()) << tips[i];
        EXPECT_EQ(cell->toolTip(), tips[i]);
        pictures.push_back(cell->icon().pixmap(QSize(20, 20)).toImage());
    }
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << tips[i] << " and " << tips[j] << " look alike";
}

TEST(ParagraphPalette, ACaretEnablesThePaletteAndShowsItsParagraph)
{
    ParagraphPalette para;
    Palette& p = *para.palette;
    // Nothing selected: off and empty.
    EXPECT_FALSE(p.lineSpaceText().isEnabled());
    EXPECT_FALSE(p.alignmentCell(1000)->isEnabled());
    EXPECT_EQ(para.checkedCell(), -1);

    para.caretIn(1);
    EXPECT_TRUE(p.alignmentCell(1003)->isEnabled());
    EXPECT_TRUE(p.firstIndentText().isEnabled());
    EXPECT_EQ(para.checkedCell(), 1000);
    EXPECT_EQ(p.enableHyphenation().checkState(), Qt::Unchecked);
    EXPECT_EQ(p.enableTopOfColumn().checkState(), Qt::Unchecked);
    EXPECT_EQ(p.lineSpacingType().currentIndex(), Palette::kExactItem);
    EXPECT_FLOAT_EQ(p.lineSpaceText().floatValue(), 12.0F);
    EXPECT_EQ(p.spaceBeforeParaText().intValue(), 0);
    // Checked beside the value, because an intValue of 0 alone might not tell a shown 0 from an
    // empty field.
    EXPECT_FALSE(p.spaceBeforeParaText().isEmpty());
    EXPECT_EQ(p.firstIndentText().placeholder(), PWNumberField::kMixedPlaceholder);

    // Leaving the text for nothing turns it all off and clears it again.
    para.window.selection().clearSelection(true);
    EXPECT_FALSE(p.lineSpaceText().isEnabled());
    EXPECT_TRUE(p.lineSpaceText().isEmpty());
    EXPECT_EQ(para.checkedCell(), -1);
    EXPECT_EQ(p.lineSpacingType().currentIndex(), -1);
    EXPECT_TRUE(p.firstIndentText().placeholder().isEmpty());
}

TEST(ParagraphPalette, EachAlignmentCellSendsItsJustificationAndShowsIt)
{
    ParagraphPalette para;
    // Cell ids and stored types run in different orders: 1002, Right, stores 1 while 1001, Centre,
    // stores 2. The paragraph starts as left, so 1000 comes last, where clicking it is a change
    // from 1006.
    const struct {
        int cell;
        int type;
    } cases[] = {{1001, 2}, {1002, 1}, {1003, 3}, {1004, 4}, {1005, 6}, {1006, 5}, {1000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        para.caretIn(2);
        para.palette->alignmentCell(c.cell)->click();
        EXPECT_EQ(para.layoutOf(2).justification_type, c.type);
        EXPECT_EQ(para.checkedCell(), c.cell);
    }
}

TEST(ParagraphPalette, MixedValuesKeepTheCellAndEmptyTheFieldsAndEveryChangeUndoesExactly)
{
    ParagraphPalette para;
    Palette& p = *para.palette;
    const std::string before = para.window.saved();
    para.caretIn(0);
    p.alignmentCell(1001)->click();
    type(p.leftIndentText(), QStringLiteral("7"));
    // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the test
    // emits it itself to have the command sent.
    p.lineSpacingType().setCurrentIndex(Palette::kMultipleItem);
    emit p.lineSpacingType().activated(Palette::kMultipleItem);
    p.enableHyphenation().click();
    ASSERT_EQ(para.layoutOf(0).justification_type, 2);
    ASSERT_TRUE(para.layoutOf(0).hyphenate);
    ASSERT_EQ(para.layoutOf(1).justification_type, 0);

    // The caret's paragraph shows centred; a range over both keeps that cell.
    para.caretIn(0);
    EXPECT_EQ(para.checkedCell(), 1001);
    para.rangeOver(0, 1);
    EXPECT_EQ(para.checkedCell(), 1001) << "mixed alignments leave the previous cell";
    EXPECT_TRUE(p.leftIndentText().isEmpty());
    EXPECT_TRUE(p.lineSpaceText().isEmpty());
    EXPECT_EQ(p.lineSpacingType().currentIndex(), -1) << "mixed kinds select no item";
    EXPECT_EQ(p.enableHyphenation().checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(p.spaceBeforeParaText().isEmpty()) << "equal values still show";

    // A mixed switch turns on for every paragraph; then a uniform on turns off.
    p.enableHyphenation().click();
    EXPECT_TRUE(para.layoutOf(0).hyphenate);
    EXPECT_TRUE(para.layoutOf(1).hyphenate);
    // Each layoutOf leaves a caret behind, hence the range is set again before the next click.
    para.rangeOver(0, 1);
    EXPECT_EQ(p.enableHyphenation().checkState(), Qt::Checked);
    p.enableHyphenation().click();
    EXPECT_FALSE(para.layoutOf(0).hyphenate);
    EXPECT_FALSE(para.layoutOf(1).hyphenate);

    // Six commands, six undo steps, and the document is as it was.
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(para.window.document().undo(), nullptr) << i;
    // The six are the alignment, the left indent, the kind of line spacing and three clicks on
    // hyphenation: on for the first paragraph, on for both, off for both.
    EXPECT_EQ(para.window.saved(), before);
}

TEST(ParagraphPalette, SpacingShowsWholePointsAndSendsThemAsMillimetres)
{
    ParagraphPalette para;
    Palette& p = *para.palette;
    // Points are 72 to the 25.4 mm inch, shown rounded: 4.5 mm is 12.76 pt and shows 13, 10 mm is
    // 28.35 pt and shows 28.
    const struct {
        double millimetres;
        int points;
    } shown[] = {{4.5, 13}, {1.0, 3}, {10.0, 28}, {0.0, 0}};
    for (const auto& c : shown) {
        SCOPED_TRACE(c.millimetres);
        para.caretIn(1);
        para.send(std::make_unique<SelectionCMD_SetSpaceAfterParagraph>(c.millimetres));
        EXPECT_EQ(p.spaceAfterParaText().intValue(), c.points);
        EXPECT_EQ(p.spaceAfterParaSlider().value(), c.points);
    }

    para.caretIn(1);
    type(p.spaceBeforeParaText(), QStringLiteral("13"));
    // One point is 25.4 / 72 mm, so 13 pt is about 4.586 mm. The product is narrowed to float
    // first because the stored value has that precision; comparing with the unrounded double would
    // fail.
    EXPECT_DOUBLE_EQ(para.layoutOf(1).padding_before, static_cast<double>(static_cast<float>(13 * 0.35277777777777775)));
    para.caretIn(1);
    p.spaceBeforeParaStepper().click(PWStepper::Direction::Up);
    EXPECT_EQ(p.spaceBeforeParaText().intValue(), 14);
    EXPECT_DOUBLE_EQ(para.layoutOf(1).padding_before, static_cast<double>(static_cast<float>(14 * 0.35277777777777775)));

    // At 0 a step down leaves the value; the command still goes, with the value unchanged.
    para.caretIn(1);
    // The last pass of the loop above left this paragraph's space after at 0, the bottom of the
    // field.
    p.spaceAfterParaStepper().click(PWStepper::Direction::Down);
    EXPECT_EQ(p.spaceAfterParaText().intValue(), 0);
    EXPECT_DOUBLE_EQ(para.layoutOf(1).padding_after, 0.0);
}

TEST(ParagraphPalette, AStepPastTheTopOfMixedSpacingSendsWhatTheSummaryHoldsNotAnEarlierField)
{
    ParagraphPalette para;
    Palette& p = *para.palette;
    const double mostMillimetres = static_cast<double>(static_cast<float>(1000 * 0.35277777777777775));
    para.caretIn(1);
    para.send(std::make_unique<SelectionCMD_SetSpaceBeforeParagraph>(mostMillimetres));
    // The field last showed another paragraph's 0 pt before the range made it empty.
    para.caretIn(2);
    ASSERT_EQ(p.spaceBeforeParaText().intValue(), 0);
    para.rangeOver(1, 2);
    ASSERT_TRUE(p.spaceBeforeParaText().isEmpty());

    // Paragraph 1 has 1000 pt, about 352.78 mm and the top of the field, and paragraph 2 has 0.
    // Stepping from the summary stays at the top, so both get 1000 pt; stepping from the 0 the
    // field showed earlier would have set both to 1 pt.
    p.spaceBeforeParaStepper().click(PWStepper::Direction::Up);
    EXPECT_DOUBLE_EQ(para.layoutOf(1).padding_before, mostMillimetres) << "the first paragraph keeps its spacing";
    EXPECT_DOUBLE_EQ(para.layoutOf(2).padding_before, mostMillimetres);
}

TEST(ParagraphPalette, ASliderDragIsOneUndoStepAndAClickBesideTheKnobAnother)
{
    ParagraphPalette para;
    Palette& p = *para.palette;
    para.caretIn(1);
    const std::string before = para.window.saved();
    QSlider& slider = p.spaceBeforeParaSlider();
    // Pressing the knob starts a drag: the values set until the release are intermediate, and the
    // release sends the last, 20 pt or about 7.06 mm, as a single command.
    slider.setSliderDown(true);
    for (int points : {3, 8, 15, 20})
        slider.setValue(points);
    EXPECT_EQ(para.window.saved(), before) << "nothing changes while the knob is held";
    slider.setSliderDown(false);
    EXPECT_DOUBLE_EQ(para.layoutOf(1).padding_before, static_cast<double>(static_cast<float>(20 * 0.35277777777777775)));
    para.caretIn(1);
    // A single step without the knob held stands for a click beside it and is sent at once, going
    // from 20 to 21 as a command of its own.
    slider.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_DOUBLE_EQ(para.layoutOf(1).padding_before, static_cast<double>(static_cast<float>(21 * 0.35277777777777775)));

    // The indent sliders send millimetres.
    para.caretIn(1);
    p.firstIndentSlider().setSliderDown(true);
    p.firstIndentSlider().setValue(12);
    p.firstIndentSlider().setSliderDown(false);
    EXPECT_DOUBLE_EQ(para.layoutOf(1).first_indent, 12.0);

    ASSERT_NE(para.window.document().undo(), nullptr);
    ASSERT_NE(para.window.document().undo(), nullptr);
    ASSERT_NE(para.window.document().undo(), nullptr);
    EXPECT_EQ(para.window.saved(), before);
    // Three undos take back the indent, the step and the drag; a fourth returns null because the
    // intermediate values 3, 8 and 15 were never recorded.
    EXPECT_EQ(para.window.document().undo(), nullptr) << "the drag was one step";
}

TEST(ParagraphPalette, LineSpacingIsShownAndSentInTheStoredForm)
{
    ParagraphPalette para;
    Palette& p = *para.palette;
    para.caretIn(1);
    // A multiple is stored in hundredths, so 150 with type 0 is 1.5 lines. Exact spacing, type 1,
    // is in tenths of a point: 14.4 pt is 144.
    para.send(std::make_unique<SelectionCMD_SetLineSpacing>(int16_t{150}, 0));
    EXPECT_EQ(p.lineSpacingType().currentIndex(), Palette::kMultipleItem);
    EXPECT_FLOAT_EQ(p.lineSpaceText().floatValue(), 1.5F);

    const struct {
        const char* typed;
        int stored;
    } multiples[] = {{"1.5", 150}, {"1.24", 120}, {"1.25", 130}, {"2", 200}};
    // Typed multiples are rounded to a tenth before they are stored: 1.24 becomes 1.2 and 120,
    // 1.25 becomes 1.3 and 130.
    for (const auto& c : multiples) {
        SCOPED_TRACE(c.typed);
        para.caretIn(1);
        type(p.lineSpaceText(), QString::fromUtf8(c.typed));
        const ParagraphLayoutAttributes layout = para.layoutOf(1);
        EXPECT_EQ(layout.line_spacing, c.stored);
        EXPECT_EQ(layout.line_spacing_type, ParagraphLayoutAttributes::Scaled);
    }

    para.caretIn(2);
    ASSERT_EQ(p.lineSpacingType().currentIndex(), Palette::kExactItem);
    type(p.lineSpaceText(), QStringLiteral("14.4"));
    EXPECT_EQ(para.layoutOf(2).line_spacing, 144);
    EXPECT_EQ(para.layoutOf(2).line_spacing_type, ParagraphLayoutAttributes::Absolute);

    // Exact spacing beyond what 16 bits hold stays at the largest value instead of turning
    // negative.
    const struct {
        float points;
        int stored;
    } exact[] = {{14.4F, 144}, {14.25F, 143}, {3276.7F, 32767}, {5000.0F, 32767}};
    // The value is ten times the points, rounded half up and held at 32767, the top of int16_t:
    // 14.25 gives 142.5 and so 143, while 5000 gives 50000 and is cut to 32767.
    for (const auto& c : exact)
        EXPECT_EQ(p.convertLocalLineSpacingToQ7(c.points), c.stored) << c.points;

    // The line-spacing slider runs over the field's bounds: exact spacing of the 10 pt text
    // reaches from half to ten times its 12 pt automatic height.
    const struct {
        int position;
        int stored;
    } slid[] = {{1000, 1200}, {0, 60}};
    // The automatic height is 1.2 times the 10 pt size, 12 pt. Position 0 is half of it, 6 pt
    // stored as 60; position 1000 is ten times it, 120 pt stored as 1200.
    for (const auto& c : slid) {
        SCOPED_TRACE(c.position);
        para.caretIn(3);
        ASSERT_EQ(p.lineSpacingType().currentIndex(), Palette::kExactItem);
        p.lineSpaceSlider().setValue(c.position);
        EXPECT_EQ(para.layoutOf(3).line_spacing, c.stored);
    }

    // A step is a tenth of a multiple or a point.
    para.caretIn(2);
    // Paragraph 2 holds 14.4 pt from the typing above, so a point more stores 154; paragraph 1
    // holds the typed multiple 2, so a tenth less stores 190.
    p.lineSpaceStepper().click(PWStepper::Direction::Up);
    EXPECT_EQ(para.layoutOf(2).line_spacing, 154);
    para.caretIn(1);
    p.lineSpaceStepper().click(PWStepper::Direction::Down);
    EXPECT_EQ(para.layoutOf(1).line_spacing, 190);

    // At the largest multiple a step up sends nothing.
    para.caretIn(1);
    // 1000 is 10.0 lines, the largest multiple. The undo below takes back this command, not one
    // from the stepper, which brings back 190.
    para.send(std::make_unique<SelectionCMD_SetLineSpacing>(int16_t{1000}, 0));
    const std::string atTop = para.window.saved();
    para.caretIn(1);
    p.lineSpaceStepper().click(PWStepper::Direction::Up);
    EXPECT_EQ(para.window.saved(), atTop);
    ASSERT_NE(para.window.document().undo(), nullptr);
    EXPECT_EQ(para.layoutOf(1).line_spacing, 190) << "the last step was the one sent before";
}

TEST(ParagraphPalette, ChangingTheKindOfLineSpacingKeepsTheLinesWhereTheyWere)
{
    ParagraphPalette para;
    Palette& p = *para.palette;
    // The fourth paragraph in 12 pt, whose automatic lines are 14.4 pt high.
    {
        // The automatic height follows the font size, 1.2 times 12 pt, and is the factor used in
        // the conversions below.
        FlowCursor from(&para.flow());
        FlowCursor to(&para.flow());
        from.setIterator(para.flow().iteratorAt(para.startOf(3)));
        // Up to the start of the next paragraph, so that the paragraph itself is selected: a range
        // that ends inside the paragraph it starts in concerns no paragraph.
        to.setIterator(para.flow().iteratorAt(para.startOf(4)));
        para.window.selection().setTextRangeSelection(from, to, true, SelectionManager_IF::kParagraphMode);
        para.send(std::make_unique<SelectionCMD_ModifyText<CSItemStylerFontSizer>>(12.0));
    }
    // Converting goes through the height of a line. 1.5 times 14.4 pt is 21.6 pt, stored as 216;
    // 18 pt divided by 14.4 is 1.25, stored as 125 and not rounded to a tenth as typing would.
    // Choosing the multiple item while a multiple of 2 is set sends 100, single spacing.
    const struct {
        const char* name;
        int16_t value;
        int type;
        int item;
        int sentValue;
        int sentType;
    } cases[] = {
        {"automatic to exact", 100, ParagraphLayoutAttributes::Auto, Palette::kExactItem, 144, 1},
        {"multiple 1.5 to exact", 150, ParagraphLayoutAttributes::Scaled, Palette::kExactItem, 216, 1},
        {"exact 18 pt to multiple", 180, ParagraphLayoutAttributes::Absolute, Palette::kMultipleItem, 125, 0},
        {"exact to automatic", 180, ParagraphLayoutAttributes::Absolute, Palette::kAutoItem, 100, 2},
        {"automatic to multiple", 100, ParagraphLayoutAttributes::Auto, Palette::kMultipleItem, 100, 0},
        {"multiple 2 to multiple", 200, ParagraphLayoutAttributes::Scaled, Palette::kMultipleItem, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        para.caretIn(3);
        para.send(std::make_unique<SelectionCMD_SetLineSpacing>(c.value, c.type));
        p.lineSpacingType().setCurrentIndex(c.item);
        // In the last case the item is already current, so setCurrentIndex changes nothing and
        // activated alone carries the choice.
        emit p.lineSpacingType().activated(c.item);
        const ParagraphLayoutAttributes layout = para.layoutOf(3);
        EXPECT_EQ(layout.line_spacing_type, c.sentType);
        if (c.sentType != ParagraphLayoutAttributes::Auto) {
            EXPECT_EQ(layout.line_spacing, c.sentValue);
        }
    }
}

TEST(ParagraphPalette, AutomaticSpacingShowsAutoWithItsValueControlsOff)
{
    ParagraphPalette para;
    Palette& p = *para.palette;
    para.caretIn(1);
    // Type 2 is automatic. The kind selector must stay enabled, since it is the way back to a
    // spacing that has a value.
    para.send(std::make_unique<SelectionCMD_SetLineSpacing>(int16_t{100}, 2));
    EXPECT_EQ(p.lineSpaceText().stringValue(), QStringLiteral("(auto)"));
    EXPECT_EQ(p.lineSpacingType().currentIndex(), Palette::kAutoItem);
    EXPECT_FALSE(p.lineSpaceText().isEnabled());
    EXPECT_FALSE(p.lineSpaceSlider().isEnabled());
    EXPECT_FALSE(p.lineSpaceStepper().isEnabled());
    EXPECT_TRUE(p.lineSpacingType().isEnabled());
    // Another paragraph with exact spacing turns them on again.
    para.caretIn(2);
    EXPECT_TRUE(p.lineSpaceText().isEnabled());
    EXPECT_TRUE(p.lineSpaceSlider().isEnabled());
}

TEST(ParagraphPalette, LengthsFollowTheWorkingUnitsAndTheirFieldsBounds)
{
    ParagraphPalette para;
    Palette& p = *para.palette;
    para.caretIn(1);
    para.send(std::make_unique<SelectionCMD_SetParagraphLeftIndent>(25.4));
    // 25.4 mm is exactly one inch. The slider does not follow the units: it stays at 25 while the
    // field reads 1.000 in, and typing 2 stores 50.8 mm.
    para.window.setWorkingUnits(kUnitsInches);
    EXPECT_EQ(p.leftIndentText().stringValue(), QStringLiteral("1.000 in"));
    EXPECT_EQ(p.leftIndentSlider().value(), 25) << "the slider stays in millimetres";
    type(p.leftIndentText(), QStringLiteral("2"));
    EXPECT_NEAR(para.layoutOf(1).left_indent, 50.8, 1e-4);

    const struct {
        const char* name;
        // Held by reference, so that each pass reads the formatter as it is after the change of
        // units.
        PWNumberField& field;
        double minimumMillimetres;
        double maximumMillimetres;
    } bounds[] = {
        {"first indent", p.firstIndentText(), 0.0, 500.0},
        {"left indent", p.leftIndentText(), 0.0, 500.0},
        {"tab stop", p.tabstopDistText(), 1.0, 100.0},
    };
    for (int units : {kUnitsMillimetres, kUnitsInches}) {
        para.window.setWorkingUnits(units);
        for (const auto& c : bounds) {
            SCOPED_TRACE(std::string(c.name) + (units == kUnitsInches ? " in" : " mm"));
            const PWNumberFormatter& format = c.field.formatter();
            EXPECT_NEAR(*format.minimum(), millimetresToUnits(c.minimumMillimetres, static_cast<unsigned>(units)), 1e-6);
            EXPECT_NEAR(*format.maximum(), millimetresToUnits(c.maximumMillimetres, static_cast<unsigned>(units)), 1e-6);
            // One per cent over the maximum, 505 mm for an indent or 101 mm for the tab stop, must
            // be refused even after it has been through the formatter's own conversion to text.
            const double beyond = millimetresToUnits(c.maximumMillimetres, static_cast<unsigned>(units)) * 1.01;
            EXPECT_EQ(format.check(format.stringFromNumber(beyond)), PWNumberFormatter::TextCheck::Invalid);
        }
    }
    para.window.setWorkingUnits(kUnitsMillimetres);
    // The tab stop steps in the unit's step and keeps within its bounds.
    para.caretIn(1);
    type(p.tabstopDistText(), QStringLiteral("99.5"));
    para.caretIn(1);
    // The step up from 99.5 mm ends at 100, the field's maximum.
    p.tabstopDistStepper().click(PWStepper::Direction::Up);
    EXPECT_NEAR(para.layoutOf(1).tab_stop, 100.0, 1e-4);
}

TEST(ParagraphPalette, ClearingPutsTheIndentSlidersBackToNothing)
{
    ParagraphPalette para;
    Palette& p = *para.palette;
    para.caretIn(1);
    para.send(std::make_unique<SelectionCMD_SetParagraphFirstIndent>(5.0));
    para.send(std::make_unique<SelectionCMD_SetParagraphLeftIndent>(8.0));
    para.send(std::make_unique<SelectionCMD_SetParagraphRightIndent>(11.0));
    para.caretIn(1);
    ASSERT_EQ(p.firstIndentSlider().value(), 5);
    ASSERT_EQ(p.leftIndentSlider().value(), 8);
    ASSERT_EQ(p.rightIndentSlider().value(), 11);
    const std::string shown = para.window.saved();
    para.window.selection().clearSelection(true);
    for (QSlider* slider : {&p.firstIndentSlider(), &p.leftIndentSlider(), &p.rightIndentSlider(),
                            &p.spaceBeforeParaSlider(), &p.lineSpaceSlider()})
        EXPECT_EQ(slider->value(), 0) << slider->objectName().toStdString();
    // Setting a slider to 0 changes its value and could pass for an edit; the saved document has
    // to be the same as before the selection was cleared.
    EXPECT_EQ(para.window.saved(), shown) << "clearing the controls sends nothing";
}

TEST(ParagraphPalette, WithoutADocumentWindowItIsOffAndItsActionsChangeNothing)
{
    ParagraphPalette para;
    Palette& p = *para.palette;
    para.caretIn(1);
    ASSERT_TRUE(p.lineSpaceText().isEnabled());
    para.window.manager->deactivatePC();
    EXPECT_FALSE(p.lineSpaceText().isEnabled());
    EXPECT_FALSE(p.enableHyphenation().isEnabled());
    EXPECT_TRUE(p.lineSpaceText().isEmpty());
    const std::string before = para.window.saved();
    // The actions are called directly because a disabled control would not pass a click on.
    // Without an active document they must return without a command.
    p.changeEnableHyphenation();
    p.changeTextAlignOrJustify();
    p.changeLineSpacePopup();
    p.changeSpaceBeforeParaStepper();
    EXPECT_EQ(para.window.saved(), before);
}

TEST(ParagraphPalette, TheInspectorPanelHoldsItAndItsOpenStateIsKept)
{
    ParagraphPalette para;
    registerInspectorPalettes();
    const InspectorPaletteEntry* entry = inspectorPalettes().find(kParagraphInspector);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->title, QStringLiteral("Paragraph"));
    // The registry makes a separate palette here, independent of the fixture's, and the
    // dynamic_cast checks that the entry makes the paragraph kind.
    const std::unique_ptr<PaletteController> made = entry->make();
    EXPECT_NE(dynamic_cast<ParagraphPaletteController*>(made.get()), nullptr);
    EXPECT_EQ(made->paletteView().title(), QStringLiteral("Paragraph"));

    pw_test::expectOpenStateKept<Palette>(&PWUserDefaultsManager::paraInspectorOpen,
                                          &PWUserDefaultsManager::setParaInspectorOpen);
}

} // namespace

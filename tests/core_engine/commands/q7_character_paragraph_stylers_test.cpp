// The character and paragraph stylers: each sets exactly its own field to the value it holds,
// the size steps follow the standard sizes and the one-point limits, bold and italic go through
// the loaded variants, and the selection commands built on them restyle and undo exactly.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_style_selection_commands.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace Q7_NS::test {
namespace {

// Style sizes are stored in millimetres while the tests think in points, so point values are
// multiplied by this on the way in and divided by it on the way out.
constexpr double kPoint = kMillimetresPerPoint;

// Returns a fresh 12 point style on each call, so a test can build the actual and the expected
// style separately from equal starting values. The font must already be loaded under this name.
CSItemStyle baseStyle()
{
    CSItemStyle style(FontManagerImpl::instance().getFontByName("FakeSans"), 12 * kPoint);
    style.font.updateDerivedMetrics();
    return style;
}

/// Every field a character styler may set, written out, so that a styler that touches a field
/// not its own shows.
std::string fields(const CSItemStyle& s)
{
    // snprintf cuts the text off at 399 characters here. A field added to the format may need a
    // larger buffer, since differences past the cut would go unseen.
    char text[400];
    // Seventeen significant digits tell any two different doubles apart, so even a rounding
    // difference shows. Of each colour only the first component is written, which is why the cases
    // below use colours that differ in red.
    std::snprintf(text, sizeof text,
                  "font %s size %.17g width %.17g height %.17g script %d colour %.3g shadowColour %.3g shadow %d "
                  "angle %.17g blur %.17g offset %.17g alpha %.17g opacity %.17g tracking %.17g u %d s %d o %d",
                  s.font.font->getNames().fontName.c_str(), s.font.base_size, s.font.width_stretch,
                  s.font.height_stretch, s.font.sub_super_script, s.colour.getComponent(0),
                  s.shadow_colour.getComponent(0), s.has_shadow, s.shadow_angle, s.shadow_blur, s.shadow_offset,
                  s.shadow_alpha, s.overall_alpha, s.tracking, s.underline, s.strikethrough, s.outline);
    return text;
}

// Each case pairs a styler with a function that makes the same change by hand. Both start from
// baseStyle(), and the full field texts must match, so a missing change and an extra one both
// fail.
TEST(CharacterStylers, EachSetsItsOwnFieldAndNoOther)
{
    Font_IF* serif = FontManagerImpl::instance().getFontByName("FakeSerif");
    ASSERT_NE(serif, nullptr);
    // The full style differs from the base in tracking, underline and colour, so copying only some
    // of the fields would show.
    CSItemStyle full = baseStyle();
    full.tracking = 3;
    full.underline = true;
    full.colour = rgb(0.5, 0, 0);
    struct Case {
        std::unique_ptr<CSItemStyler_IF> styler;
        std::function<void(CSItemStyle&)> expected;
    };
    // Some values probe limits and units. A font size of -4 points is raised to 1 point. Character
    // width and height are percentages: 100 becomes 1.0, 250 becomes 2.5, and a width of 0 is held
    // at 0.01. Subscript is stored as 1 and superscript as 2. A shadow offset that is not a number
    // leaves the style untouched.
    Case cases[] = {
        {std::make_unique<CSItemStylerFontFace>(serif), [&](CSItemStyle& s) { s.font.font = serif; }},
        {std::make_unique<CSItemStylerFontSizer>(13.0), [](CSItemStyle& s) { s.font.base_size = 13 * kPoint; }},
        {std::make_unique<CSItemStylerFontSizer>(-4.0), [](CSItemStyle& s) { s.font.base_size = kPoint; }},
        {std::make_unique<CSItemStylerSetTextUnderlineState>(true), [](CSItemStyle& s) { s.underline = true; }},
        {std::make_unique<CSItemStylerSetTextStrikethroughState>(true), [](CSItemStyle& s) { s.strikethrough = true; }},
        {std::make_unique<CSItemStylerSetTextSubscriptState>(true), [](CSItemStyle& s) { s.font.sub_super_script = 1; }},
        {std::make_unique<CSItemStylerSetTextSuperscriptState>(true),
         [](CSItemStyle& s) { s.font.sub_super_script = 2; }},
        {std::make_unique<CSItemStylerSetTextOutlineState>(true), [](CSItemStyle& s) { s.outline = true; }},
        {std::make_unique<CSItemStylerSetOpacity>(0.25), [](CSItemStyle& s) { s.overall_alpha = 0.25; }},
        {std::make_unique<CSItemStylerSetTracking>(-2.5), [](CSItemStyle& s) { s.tracking = -2.5; }},
        {std::make_unique<CSItemStylerSetCharWidth>(100.0), [](CSItemStyle& s) { s.font.width_stretch = 1.0; }},
        {std::make_unique<CSItemStylerSetCharWidth>(0.0), [](CSItemStyle& s) { s.font.width_stretch = 0.01; }},
        {std::make_unique<CSItemStylerSetCharHeight>(250.0), [](CSItemStyle& s) { s.font.height_stretch = 2.5; }},
        {std::make_unique<CSItemStylerSetTextShadowState>(true), [](CSItemStyle& s) { s.has_shadow = true; }},
        {std::make_unique<CSItemStylerTextShadowColourer>(rgb(0.75, 0, 0)),
         [](CSItemStyle& s) { s.shadow_colour = rgb(0.75, 0, 0); }},
        {std::make_unique<CSItemStylerTextShadowAngle>(1.5), [](CSItemStyle& s) { s.shadow_angle = 1.5; }},
        {std::make_unique<CSItemStylerTextShadowOffset>(2.0), [](CSItemStyle& s) { s.shadow_offset = 2.0; }},
        {std::make_unique<CSItemStylerTextShadowBlur>(7.0), [](CSItemStyle& s) { s.shadow_blur = 7.0; }},
        {std::make_unique<CSItemStylerTextShadowAlpha>(0.125), [](CSItemStyle& s) { s.shadow_alpha = 0.125; }},
        {std::make_unique<CSItemStylerTextColourer>(rgb(0.25, 0, 0)), [](CSItemStyle& s) { s.colour = rgb(0.25, 0, 0); }},
        {std::make_unique<CSItemStylerFullStyle>(full), [&](CSItemStyle& s) { s = full; }},
        {std::make_unique<CSItemStylerTextShadowOffset>(std::numeric_limits<double>::quiet_NaN()),
         [](CSItemStyle&) {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.styler->getName());
        CSItemStyle actual = baseStyle();
        // The styler is applied through a clone, so the case also fails if cloning loses the value
        // it holds.
        c.styler->clone()->apply(actual);
        CSItemStyle expected = baseStyle();
        c.expected(expected);
        EXPECT_EQ(fields(actual), fields(expected));
    }

    // Script off on the other script takes both off.
    CSItemStyle raised = baseStyle();
    // Both directions are tried, because the two scripts share one field and switching either off
    // has to clear it whichever script it holds.
    raised.font.sub_super_script = MarkupFont::Superscript;
    CSItemStylerSetTextSubscriptState(false).apply(raised);
    EXPECT_EQ(raised.font.sub_super_script, MarkupFont::None);
    raised.font.sub_super_script = MarkupFont::Subscript;
    CSItemStylerSetTextSuperscriptState(false).apply(raised);
    EXPECT_EQ(raised.font.sub_super_script, MarkupFont::None);
}

TEST(CharacterStylers, SizeStepsFollowTheStandardSizesAndTheLimits)
{
    struct Case {
        const char* name;
        std::unique_ptr<CSItemStyler_IF> styler;
        double fromPoints;
        double toPoints;
    };
    // The standard-size steppers first take the size as a whole number of points: 7.4 counts as 7
    // and goes to 8, while 7.6 counts as 8 and goes to 9. With no further size in that direction
    // the whole number stays, so 9000.3 ends at 9000, and 2.6 ends at 3 even though the step was
    // downwards. From 18 the next smaller size is 16. The one-point steppers stop at 9999 and at
    // 1.
    Case cases[] = {
        {"larger from 7.4", std::make_unique<CSItemStylerFontSizeIncreaser>(), 7.4, 8},
        {"larger from 7.6 (taken as 8)", std::make_unique<CSItemStylerFontSizeIncreaser>(), 7.6, 9},
        {"larger from 12", std::make_unique<CSItemStylerFontSizeIncreaser>(), 12, 13},
        {"larger at the top keeps the whole size", std::make_unique<CSItemStylerFontSizeIncreaser>(), 9000.3, 9000},
        {"smaller from 3.6", std::make_unique<CSItemStylerFontSizeDecreaser>(), 3.6, 3},
        {"smaller from 2.6", std::make_unique<CSItemStylerFontSizeDecreaser>(), 2.6, 3},
        {"smaller from 18", std::make_unique<CSItemStylerFontSizeDecreaser>(), 18, 16},
        {"one point larger below the maximum", std::make_unique<CSItemStylerFontSizeIncreaser1Point>(), 9998.5, 9999},
        {"one point larger", std::make_unique<CSItemStylerFontSizeIncreaser1Point>(), 10, 11},
        {"one point smaller at 1.5", std::make_unique<CSItemStylerFontSizeDecreaser1Point>(), 1.5, 1},
        {"one point smaller", std::make_unique<CSItemStylerFontSizeDecreaser1Point>(), 10, 9},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSItemStyle style = baseStyle();
        style.font.base_size = c.fromPoints * kPoint;
        c.styler->apply(style);
        // The size has gone from points to millimetres and back, so the comparison allows for
        // rounding.
        EXPECT_NEAR(style.font.base_size / kPoint, c.toPoints, 1e-9);
    }
}

TEST(CharacterStylers, BoldAndItalicTakeTheLoadedVariantsAndKeepAFontThatHasNone)
{
    FontManagerImpl& fonts = FontManagerImpl::instance();
    struct Case {
        const char* from;
        bool italic;
        bool on;
        const char* to;
    };
    // Turning one trait on keeps the other: bold on the italic face gives the bold italic one. A
    // font that is already bold stays as it is, and FakeSerif, which has no bold variant, is kept
    // instead of being replaced by another family.
    const Case cases[] = {
        {"FakeSans", false, true, "FakeSans-Bold"},      {"FakeSans-Bold", false, false, "FakeSans"},
        {"FakeSans", true, true, "FakeSans-Italic"},     {"FakeSans-Italic", false, true, "FakeSans-BoldItalic"},
        {"FakeSans-Bold", false, true, "FakeSans-Bold"}, {"FakeSerif", false, true, "FakeSerif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.italic ? " italic " : " bold ") + (c.on ? "on" : "off"));
        CSItemStyle style(fonts.getFontByName(c.from), 12 * kPoint);
        if (c.italic)
            CSItemStylerSetFontItalicState(c.on).apply(style);
        else
            CSItemStylerSetFontBoldState(c.on).apply(style);
        EXPECT_EQ(style.font.font->getNames().fontName, c.to);
    }

    // A bold font asked to be bold is left alone, recent fonts too; asked to be regular
    // without a loaded regular face it keeps itself and counts as used.
    FakeFontTraits traits;
    // This font is handed to the style directly and names a regular variant that the font manager
    // has not loaded, so the search for that variant fails.
    traits.name = "Unlisted-Bold";
    traits.bold = true;
    traits.unboldVariant = "Unlisted";
    FakeFont unlisted(traits);
    CSItemStyle style(&unlisted, 4.0);
    CSItemStylerSetFontBoldState(true).apply(style);
    // This has to be checked before the next styler runs, because that one enters the name among
    // the recent fonts although the font itself does not change.
    EXPECT_EQ(fonts.getRecentFontNames().count("Unlisted-Bold"), 0u);
    CSItemStylerSetFontBoldState(false).apply(style);
    EXPECT_EQ(style.font.font, &unlisted);
    EXPECT_EQ(fonts.getRecentFontNames().count("Unlisted-Bold"), 1u);
}

TEST(ParagraphStylers, EachSetsItsOwnFieldAndNoOther)
{
    // Writes the layout fields as one text, in the same way as fields() does for characters, so
    // that a change to a field the styler does not own shows up in the comparison.
    const auto layoutOf = [](const CSParaStyle& s) {
        const ParagraphLayoutAttributes& l = s.layout;
        char text[300];
        std::snprintf(text, sizeof text,
                      "j %d h %d tab %.17g before %.17g after %.17g top %d type %d spacing %d first %.17g left %.17g "
                      "right %.17g",
                      l.justification_type, l.hyphenate, l.tab_stop, l.padding_before, l.padding_after,
                      l.top_of_container, l.line_spacing_type, l.line_spacing, l.first_indent, l.left_indent,
                      l.right_indent);
        return std::string(text);
    };
    CSParaStyle pasted;
    pasted.layout.left_indent = 9;
    pasted.layout.justification_type = 3;
    struct Case {
        std::unique_ptr<CSParaStyler_IF> styler;
        std::function<void(ParagraphLayoutAttributes&)> expected;
    };
    // The second argument picks the field: for the padder, true is the space before and false the
    // space after; for the indenter, 0 is the first line, 1 the left and 7 the right. An infinite
    // indent is ignored, and the full styler replaces the whole layout.
    Case cases[] = {
        {std::make_unique<CSParaStylerJustifier>(6), [](ParagraphLayoutAttributes& l) { l.justification_type = 6; }},
        {std::make_unique<CSParaStylerTopOfContainer>(true),
         [](ParagraphLayoutAttributes& l) { l.top_of_container = true; }},
        {std::make_unique<CSParaStylerHyphenate>(true), [](ParagraphLayoutAttributes& l) { l.hyphenate = true; }},
        {std::make_unique<CSParaStylerSetTabStopDist>(7.5), [](ParagraphLayoutAttributes& l) { l.tab_stop = 7.5; }},
        {std::make_unique<CSParaStylerPadder>(2.0, true), [](ParagraphLayoutAttributes& l) { l.padding_before = 2; }},
        {std::make_unique<CSParaStylerPadder>(3.0, false), [](ParagraphLayoutAttributes& l) { l.padding_after = 3; }},
        {std::make_unique<CSParaLineSpacer>(static_cast<int16_t>(140), 1),
         [](ParagraphLayoutAttributes& l) {
             // The line spacer is the one partial styler here that owns two fields, since the
             // spacing value is stored together with its type.
             l.line_spacing_type = 1;
             l.line_spacing = 140;
         }},
        {std::make_unique<CSParaStylerIndenter>(4.0, 0), [](ParagraphLayoutAttributes& l) { l.first_indent = 4; }},
        {std::make_unique<CSParaStylerIndenter>(5.0, 1), [](ParagraphLayoutAttributes& l) { l.left_indent = 5; }},
        {std::make_unique<CSParaStylerIndenter>(6.0, 7), [](ParagraphLayoutAttributes& l) { l.right_indent = 6; }},
        {std::make_unique<CSParaStylerIndenter>(std::numeric_limits<double>::infinity(), 1),
         [](ParagraphLayoutAttributes&) {}},
        {std::make_unique<CSParaStylerFull>(pasted), [&](ParagraphLayoutAttributes& l) { l = pasted.layout; }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.styler->getName());
        CSParaStyle actual;
        // A padding already in place before the styler runs reveals one that resets the layout
        // instead of changing its own field.
        actual.layout.padding_before = 1;
        CSParaStyle expected = actual;
        c.styler->clone()->apply(actual);
        c.expected(expected.layout);
        EXPECT_EQ(layoutOf(actual), layoutOf(expected));
    }
}

/// The selection commands on the fixture's long paragraph.
class StyleSelectionCommands : public GraphicCommandFixture {
protected:
    // Sets the recording context's selection directly, without a command. The range is half open:
    // 10 to 40 covers items 10 to 39. Equal ends make a caret, and the upper end may be the flow's
    // size, which is how the last item gets selected.
    void selectText(unsigned long from, unsigned long to)
    {
        FlowCursor first(&flow());
        first.setIterator(flow().iteratorAt(from));
        context.selection.first = first;
        context.caretRange = TextRangeRef(document->getBodyPages(), flow(), flow().iteratorAt(from));
        if (from == to) {
            // Without the reset, the end of an earlier range would stay behind and the caret would
            // still have a second cursor.
            context.selection.second.reset();
            context.selection.mode = SelectionManager_IF::kCaretMode;
            context.selectedRange = context.caretRange;
            return;
        }
        FlowCursor second(&flow());
        second.setIterator(flow().iteratorAt(to));
        context.selection.second = second;
        context.selection.mode = SelectionManager_IF::kCharacterMode;
        // This range takes a start and a length, not two ends, so 10 to 40 is passed as 10 and 30.
        context.selectedRange = TextRangeRef(document->getBodyPages(), flow(), from, to - from);
    }

    // Adds to the saved file the number of children on each baseline of each container. The saved
    // text alone would not show whether undo also brought the line layout back.
    std::string state()
    {
        std::string out = written();
        for (const LEFlowContainer_IF* container : flow().flowContainers()) {
            out += "container";
            for (std::size_t line = 0; line < container->baselineCount(); ++line)
                out += " " + std::to_string(container->baselineAt(line).getChildCount());
            out += "\n";
        }
        return out;
    }

    const CSItemStyle& itemStyleAt(unsigned long index)
    {
        // The index refers to the character styles, so the item must be a character and not the
        // paragraph mark, whose index belongs to a different table.
        const int32_t style = (*flow().iteratorAt(index))->styleIndex();
        return *ContentStyleManagerImpl::instance().getCSItemStyleHandle(static_cast<uint32_t>(style));
    }
    const CSParaStyle& lastParagraph()
    {
        // A paragraph's style sits on its closing mark. The fixture's text is a single paragraph,
        // so the flow's last item holds the style for all of it; the flow must not be empty.
        const int32_t style = (*std::prev(flow().end()))->styleIndex();
        return *ContentStyleManagerImpl::instance().getCSParaStyleHandle(static_cast<uint32_t>(style));
    }

    /// Sends the command; undo gives back the state before, redo the state after.
    void roundTrip(std::unique_ptr<DocCMD_IF> command, bool changes = true)
    {
        // The command is left applied at the end, because redo is the last step, so callers can
        // check its effect afterwards. With changes false the state must stay the same, yet the
        // command still has to be sent, undone and redone successfully.
        const std::string before = state();
        // Validity is checked before the send, since the command is moved away there and the
        // pointer is empty afterwards.
        ASSERT_TRUE(command->isValid());
        ASSERT_NE(send(std::move(command)), nullptr);
        const std::string after = state();
        EXPECT_EQ(after != before, changes);
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_EQ(state(), before) << "undo restores exactly";
        ASSERT_NE(document->redo(), nullptr);
        EXPECT_EQ(state(), after) << "redo repeats exactly";
    }
};

TEST_F(StyleSelectionCommands, CharacterCommandsStyleTheSelectionAndRefuseACaret)
{
    selectText(10, 40);
    roundTrip(std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetTextUnderlineState>>(true));
    EXPECT_TRUE(itemStyleAt(10).underline);
    // Item 40 is the first one past the selection and must keep style 0, the index that unstyled
    // text has here.
    EXPECT_EQ((*flow().iteratorAt(40))->styleIndex(), 0);
    EXPECT_EQ(context.calls.back(), "selectTextAfterCommand 10-40 notify mode 1") << "the text is selected again";

    // This range lies inside the underlined one, so removing the styles must clear item 12 and
    // leave its neighbour 11 underlined.
    selectText(12, 20);
    roundTrip(std::make_unique<SelectionCMD_RemoveCSItemStyles>());
    EXPECT_EQ((*flow().iteratorAt(12))->styleIndex(), 0);
    EXPECT_TRUE(itemStyleAt(11).underline);

    // The last item is the paragraph mark. Selecting it alone gives the command no characters to
    // strip, so the state is expected not to change.
    const unsigned long mark = flow().size() - 1;
    selectText(mark, mark + 1);
    roundTrip(std::make_unique<SelectionCMD_RemoveCSItemStyles>(), false);

    selectText(30, 30);
    EXPECT_FALSE(SelectionCMD_ModifyText<CSItemStylerSetTracking>(2.0).isValid()) << "a caret styles no characters";
    EXPECT_FALSE(SelectionCMD_RemoveCSItemStyles().isValid());
    // The name joins the wrapper's own name and that of the styler it was built with.
    EXPECT_EQ(SelectionCMD_ModifyText<CSItemStylerSetTracking>(2.0).getName(),
              "SelectionCMD_ModifyText<> CSItemStylerSetTracking");
}

// The caret at 30 stands in the flow's only paragraph, so each change can be read back through
// lastParagraph(), although the caret is far from the mark that holds the style.
TEST_F(StyleSelectionCommands, ParagraphCommandsChangeTheCaretsParagraphAndCloneWithoutTheView)
{
    selectText(30, 30);
    roundTrip(std::make_unique<SelectionCMD_SetSpaceAfterParagraph>(4.0));
    EXPECT_EQ(lastParagraph().layout.padding_after, 4.0);

    selectText(30, 30);
    roundTrip(std::make_unique<SelectionCMD_SetLineSpacing>(static_cast<int16_t>(180), 1));
    EXPECT_EQ(lastParagraph().layout.line_spacing, 180);
    EXPECT_EQ(lastParagraph().layout.line_spacing_type, 1);

    // The same style again still makes one undoable step.
    const CSParaStyle same = lastParagraph();
    // The undo and redo inside roundTrip() cancel out, so the count may rise by just the one step
    // of the command itself.
    const std::size_t steps = document->getUndoCount();
    selectText(30, 40);
    roundTrip(std::make_unique<SelectionCMD_SetParaStyle>(same), false);
    EXPECT_EQ(document->getUndoCount(), steps + 1);

    selectText(30, 30);
    SelectionCMD_SetParagraphLeftIndent indent(6.0);
    EXPECT_EQ(indent.getName(), "SelectionCMD_SetParagraphLeftIndent");
    // The clone is the plain document command without the selection wrapper, as its different name
    // shows. It already knows which paragraph to change.
    std::unique_ptr<DocCMD_IF> copy = indent.clone();
    EXPECT_EQ(copy->getName(), "DocCMD_StyleCSParas");
    // The logs are emptied so that the later check sees only what the clone causes, not the calls
    // left by the earlier commands.
    context.calls.clear();
    context.selection.calls.clear();
    // The clone goes straight to the document instead of through send(), so the application
    // manager takes no part in running it.
    ASSERT_NE(document->executeCommand(std::move(copy)), nullptr);
    EXPECT_EQ(lastParagraph().layout.left_indent, 6.0);
    EXPECT_TRUE(context.selection.calls.empty()) << "a clone leaves the selection alone";
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(lastParagraph().layout.left_indent, 0.0);

    // The mode still says caret from the last selectText(); the missing first cursor is enough to
    // make a new command invalid.
    context.selection.first.reset();
    EXPECT_FALSE(SelectionCMD_SetJustification(2).isValid()) << "no text selection";
}

} // namespace
} // namespace Q7_NS::test

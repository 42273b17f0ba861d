// Restyling text: a size or justification change pools new styles for exactly the items or
// paragraphs concerned and undoes to the exact file and laid-out lines.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_style_selection_commands.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

#include <string>

namespace Q7_NS::test {
namespace {

// The helpers write the selection straight into context, because the commands' create() calls take
// only a styler and find the range there. A test therefore has to set the selection first and
// create the command afterwards.
class TextStyleCommands : public GraphicCommandFixture {
protected:
    TextStyleCommands()
    {
        // The wrap is rescanned and the flow laid out anew before a test starts, since state()
        // compares line counts too and needs a complete layout as its starting point.
        document->getBodyPages().getSpread(0).getRunaroundTracker().rescanAndRelayout();
        flow().resetLayout();
        flow().relayout();
    }

    std::string state()
    {
        // The written file alone says nothing of the laid-out lines, so the item count of each
        // line follows, as in "container 12 9 4". A container without lines gives just
        // "container".
        std::string out = written();
        for (const LEFlowContainer_IF* container : flow().flowContainers()) {
            out += "container";
            for (std::size_t line = 0; line < container->baselineCount(); ++line)
                out += " " + std::to_string(container->baselineAt(line).getChildCount());
            out += "\n";
        }
        return out;
    }

    void selectText(unsigned long from, unsigned long to, int mode = SelectionManager_IF::kCharacterMode)
    {
        // The range is half-open, so from 10 to 40 covers items 10 to 39, and from must not exceed
        // to because the length is their unsigned difference. Equal ends still set the second
        // cursor; a test that wants a caret resets it and copies caretRange to selectedRange.
        FlowCursor first(&flow());
        first.setIterator(flow().iteratorAt(from));
        FlowCursor second(&flow());
        second.setIterator(flow().iteratorAt(to));
        context.selection.first = first;
        context.selection.second = second;
        context.selection.mode = mode;
        context.caretRange = TextRangeRef(document->getBodyPages(), flow(), flow().iteratorAt(from));
        context.selectedRange = TextRangeRef(document->getBodyPages(), flow(), from, to - from);
    }

    double sizeAt(unsigned long index)
    {
        // Index 0 means the item has no pooled style of its own, reported as -1. The index is
        // looked up among the item styles, so this must not be asked of a paragraph mark, whose
        // index belongs to the paragraph styles.
        const int32_t style = (*flow().iteratorAt(index))->styleIndex();
        if (style == 0)
            return -1;
        return ContentStyleManagerImpl::instance().getCSItemStyleHandle(static_cast<uint32_t>(style))->font.base_size;
    }

    /// Runs the command; undo must give back the state before, redo the state after.
    void roundTrip(std::unique_ptr<DocCMD_IF> command)
    {
        // The command arrives already created, so its selection is fixed by now. It must change
        // something, as equal states before and after fail the test.
        const std::string before = state();
        ASSERT_NE(command, nullptr);
        ASSERT_NE(document->executeCommand(std::move(command)), nullptr);
        const std::string after = state();
        EXPECT_NE(after, before);
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_EQ(state(), before) << "undo restores exactly";
        ASSERT_NE(document->redo(), nullptr);
        EXPECT_EQ(state(), after) << "redo repeats exactly";
    }
};

TEST_F(TextStyleCommands, ASizeChangeStylesExactlyTheSelectedCharactersAndIsClamped)
{
    selectText(10, 40);
    // The styler takes points while base_size is in millimetres: 6.0 * 72 / 25.4 is about 17.01
    // points, which reads back as 6.0.
    roundTrip(DocCMD_StyleCSItems::create(CSItemStyler(std::make_unique<CSItemStylerFontSizer>(6.0 * 72.0 / 25.4))));
    EXPECT_EQ(sizeAt(9), -1) << "before the range nothing changes";
    EXPECT_DOUBLE_EQ(sizeAt(10), 6.0);
    EXPECT_DOUBLE_EQ(sizeAt(39), 6.0);
    EXPECT_EQ(sizeAt(40), -1);

    selectText(10, 12);
    ASSERT_NE(document->executeCommand(
                  DocCMD_StyleCSItems::create(CSItemStyler(std::make_unique<CSItemStylerFontSizer>(0.0)))),
              nullptr);
    // Zero points is raised to one point, and 25.4 / 72 is about 0.353 mm.
    EXPECT_DOUBLE_EQ(sizeAt(10), 25.4 / 72.0) << "no size below one point";

    selectText(5, 5);
    context.selection.second.reset();
    context.selectedRange = context.caretRange;
    EXPECT_EQ(DocCMD_StyleCSItems::create(CSItemStyler(std::make_unique<CSItemStylerFontSizer>(6.0 * 72.0 / 25.4))), nullptr)
        << "a caret styles no characters";
}

TEST_F(TextStyleCommands, ParagraphModeStylesOnlyTheParagraphsBeforeTheOneWhereTheRangeEnds)
{
    // A lambda, because each call must read the selection current at that moment.
    const auto sixPoints = [] {
        return DocCMD_StyleCSItems::create(CSItemStyler(std::make_unique<CSItemStylerFontSizer>(6.0 * 72.0 / 25.4)));
    };
    const std::string before = state();
    selectText(10, 40, SelectionManager_IF::kParagraphMode);
    // The command is still created and recorded although it restyles nothing, so the undo below
    // has a step to take back.
    ASSERT_NE(document->executeCommand(sixPoints()), nullptr);
    EXPECT_EQ(state(), before) << "a range inside one paragraph concerns no paragraph";
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(state(), before);

    // Up to the end position the range covers every paragraph from the one it starts in.
    const double firstSize = sizeAt(0);
    // The end position lies past the final mark, so no paragraph is left out as the one where the
    // range ends.
    selectText(10, flow().size(), SelectionManager_IF::kParagraphMode);
    roundTrip(sixPoints());
    // In paragraph mode the size is also stored in the paragraph style's itemStyle, reached
    // through the mark that closes the flow.
    const int32_t mark = (*std::prev(flow().end()))->styleIndex();
    EXPECT_DOUBLE_EQ(
        ContentStyleManagerImpl::instance().getCSParaStyleHandle(static_cast<uint32_t>(mark))->itemStyle.font.base_size,
        6.0);
    EXPECT_EQ(sizeAt(0), firstSize) << "the paragraph before the range's is left alone";
}

TEST_F(TextStyleCommands, JustificationChangesTheCaretsParagraphAndUndoesExactly)
{
    selectText(20, 20);
    context.selection.second.reset();
    context.selectedRange = context.caretRange;
    // Unlike the item styler, the paragraph styler accepts a caret and takes the paragraph around
    // it, here the last one of the flow.
    roundTrip(DocCMD_StyleCSParas::create(CSParaStyler(std::make_unique<CSParaStylerJustifier>(
        ParagraphLayoutAttributes::CentreRagged))));
    const int32_t mark = (*std::prev(flow().end()))->styleIndex();
    EXPECT_EQ(ContentStyleManagerImpl::instance().getCSParaStyleHandle(static_cast<uint32_t>(mark))->layout.justification_type,
              ParagraphLayoutAttributes::CentreRagged)
        << "the final paragraph mark may change its style though it never leaves the flow";
}

TEST(BoldAndItalicStylers, AFontWithoutTheVariantStaysAsItIs)
{
    FakeFontTraits traits;
    traits.name = "Lonely-Regular";
    traits.displayName = "Lonely";
    traits.boldVariant = "Lonely-Bold";
    traits.italicVariant = "Lonely-Italic";
    FakeFont font(traits);
    // Each pass starts from a new style, so the bold and the italic styler are tried
    // independently. The font names both variants, but neither face exists to be found.
    for (const bool italic : {false, true}) {
        CSItemStyle style(&font, 4.0);
        if (italic)
            CSItemStylerSetFontItalicState(true).apply(style);
        else
            CSItemStylerSetFontBoldState(true).apply(style);
        EXPECT_EQ(style.font.font, &font) << "no such face is loaded: the font stays, never null";
    }
}

} // namespace
} // namespace Q7_NS::test

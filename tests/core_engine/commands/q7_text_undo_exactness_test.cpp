// Undo restores text exactly: 500 random steps of typing, deleting, character and paragraph
// styling, linking and unlinking frames, grouping, ungrouping and restacking on a document
// with linked frames. After every step the lines laid out incrementally equal those of the same
// document laid out from scratch; undo of them all gives back the very file, redo of them all
// the file after the steps.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_flow_link_commands.h"
#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/commands/q7_group_order_commands.h"
#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/commands/q7_style_selection_commands.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// The lines of every flow that has containers, by flow id: per container the number of
/// items of each line.
std::string linesOf(Document& document)
{
    // Keyed by id so that the text does not depend on the order in which the manager holds its
    // flows; a document and its copy read from file can then be compared as strings.
    std::map<long, std::string> byId;
    FlowManager& flows = document.getBodyPages().getFlowManager();
    for (std::size_t i = 0; i < flows.size(); ++i) {
        Flow& flow = flows.flowAt(i);
        // A flow without containers has no lines to compare, so it is left out on both sides.
        if (flow.lcInfos().empty())
            continue;
        std::string& out = byId[static_cast<long>(flow.id())];
        out = "flow " + std::to_string(flow.id()) + " items " + std::to_string(flow.size()) + "\n";
        for (const LEFlowContainer_IF* container : flow.flowContainers()) {
            out += " container";
            for (std::size_t line = 0; line < container->baselineCount(); ++line)
                out += " " + std::to_string(container->baselineAt(line).getChildCount());
            out += "\n";
        }
    }
    std::string all;
    for (const auto& [id, text] : byId)
        all += text;
    return all;
}

// Each step picks a selection and a command from one seeded engine, so a failing step comes up
// again on the next run with the same standard library. Adding, removing or reordering a draw or a
// maker changes all the steps that follow it.
class TextUndoExactness : public GraphicCommandFixture {
protected:
    TextUndoExactness() : random(20261212)
    {
        // The file is read back below without an image reader: the image frame goes first.
        select({kImage});
        imageRemoval = std::make_unique<DocCMD_DeleteGraphics>(context.makeSelectedGraphicsRef());
        // Executed directly instead of through the document's executeCommand, so it adds no undo
        // entry. Otherwise undo-all would bring the image back and the undo count would no longer
        // match the recorded steps.
        imageRemoval->execute(*document);
        // The selection must not keep pointing at the frame that has just been taken out.
        context.selection.graphics.clear();
        // With the image gone the wrap is rescanned first, then the flow is laid out from its
        // start, so that the first comparison with a fresh copy holds.
        document->getBodyPages().getSpread(0).getRunaroundTracker().rescanAndRelayout();
        flow().resetLayout();
        flow().relayout();
    }

    PageManager& pages() { return document->getBodyPages(); }
    // Counts only the direct children of the layer's root, so a group counts as one graphic.
    // Grouping, ungrouping and restacking change which graphic an index means; an index is good
    // only until the next such command.
    int graphicCount() { return static_cast<int>(pages().getSpread(0).getWorkspace().getLayer(0).getLayoutRoot().getChildCount()); }
    LE_IF& node(int index) { return childAt(pages().getSpread(0).getWorkspace().getLayer(0).getLayoutRoot(), index); }

    /// The same document read from its file, laid out from scratch.
    std::string freshLines()
    {
        // Goes through the file on purpose: the copy shares no layout with the edited document, so
        // a line left stale by incremental layout shows up as a difference. If reading fails, the
        // text returned starts with "unreadable", which linesOf never produces, and the comparison
        // fails with the reason shown.
        DocumentOpenReport report;
        std::unique_ptr<Document> copy = readDocumentData(written(), report);
        if (copy == nullptr)
            return "unreadable: " + report.error;
        return linesOf(*copy);
    }

    // Both ends are inclusive, hence the "size - 1" in the callers that draw an index.
    int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool coin() { return integer(0, 1) == 1; }

    Flow& randomFlow()
    {
        // Collected anew on each call, because linking and unlinking may change which flows have
        // containers. At least one must have some, or there is no index to draw.
        std::vector<Flow*> flows;
        FlowManager& manager = pages().getFlowManager();
        for (std::size_t i = 0; i < manager.size(); ++i)
            if (!manager.flowAt(i).lcInfos().empty())
                flows.push_back(&manager.flowAt(i));
        return *flows[static_cast<std::size_t>(integer(0, static_cast<int>(flows.size()) - 1))];
    }

    /// A caret (from == to) or a range of the flow, as the selection manager would hold it.
    void selectText(Flow& flow, unsigned long from, unsigned long to)
    {
        FlowCursor first(&flow);
        first.setIterator(flow.iteratorAt(from));
        context.selection.first = first;
        context.caretRange = TextRangeRef(pages(), flow, flow.iteratorAt(from));
        // A caret has no second cursor, and one left from an earlier range must go. Its
        // selectedRange is the caret itself, so commands reading either range find the same place.
        if (from == to) {
            context.selection.second.reset();
            context.selection.mode = SelectionManager_IF::kCaretMode;
            context.selectedRange = context.caretRange;
            return;
        }
        FlowCursor second(&flow);
        second.setIterator(flow.iteratorAt(to));
        context.selection.second = second;
        // One range in six is taken in paragraph mode, the others by characters.
        context.selection.mode = integer(0, 5) == 0 ? SelectionManager_IF::kParagraphMode
                                                     : SelectionManager_IF::kCharacterMode;
        context.selectedRange = TextRangeRef(pages(), flow, from, to - from);
    }

    void selectRandomText()
    {
        Flow& flow = randomFlow();
        // The index of the flow's last item. A caret may stand before it but not behind it, while
        // a range may run to last + 1, the end position.
        const int last = static_cast<int>(flow.size()) - 1;
        const int from = integer(0, last);
        // Half of the selections are carets. The others cover 1 to 60 items, cut off at the end:
        // in a flow of 100 items, from 95 with a draw of 30 gives 125, capped to 100, so five
        // items are selected.
        const int to = coin() ? from : std::min(last + 1, from + integer(1, 60));
        selectText(flow, static_cast<unsigned long>(from), static_cast<unsigned long>(to));
    }

    void selectRandomGraphics()
    {
        // Each graphic is taken with a chance of one in three, and if none was, a single one is
        // added, so the selection is never empty. It holds pointers into the current tree and is
        // therefore built right before the command that uses it.
        context.selection.graphics.clear();
        const int count = graphicCount();
        for (int i = 0; i < count; ++i)
            if (integer(0, 2) == 0)
                context.selection.addGraphic(&node(i), false);
        if (context.selection.graphics.empty())
            context.selection.addGraphic(&node(integer(0, count - 1)), false);
    }

    /// A letter, a blank or a paragraph break at a caret.
    std::unique_ptr<DocCMD_IF> typing()
    {
        // Replaces the selection made for this step by a caret, so typing never overwrites a
        // range. The highest position is before the last item, which keeps that item at the end of
        // the flow.
        Flow& flow = randomFlow();
        const auto at = static_cast<unsigned long>(integer(0, static_cast<int>(flow.size()) - 1));
        selectText(flow, at, at);
        // The blank is listed twice, so two letters in seven offer a place to break a line, and
        // one in seven splits a paragraph.
        const int32_t letters[] = {'a', 'e', 'w', ' ', ' ', 'Q', ContentStreamItem_IF::kParagraphSeparator};
        return std::make_unique<SelectionCMD_InsertCodepoint>(letters[integer(0, 6)]);
    }

    std::unique_ptr<DocCMD_IF> link()
    {
        // The rectangle, the two linked frames and the wrapped rectangle, while nothing is grouped.
        const int frames[] = {0, 3, 4, 5};
        // Source and destination are drawn separately and may be the same frame; whether such a
        // link is possible is left to the command's isValid.
        const int source = frames[integer(0, 3)];
        const int dest = frames[integer(0, 3)];
        // Grouping can leave fewer children than these indices need. A null command makes the test
        // loop skip the step.
        if (source >= graphicCount() || dest >= graphicCount())
            return nullptr;
        LE_IF& from = node(source);
        LE_IF& to = node(dest);
        return std::make_unique<SelectionCMD_LinkFlowContainers>(SelectionCMD_LinkFlowContainers::createDocCMD(
            &pages(), 0, &from, from.getDE()->getBoundedLayoutContainer(), 0, &to,
            to.getDE()->getBoundedLayoutContainer()));
    }

    std::unique_ptr<DocCMD_IF> unlink()
    {
        // Any graphic may be drawn, linked or not; the loop drops the command if isValid refuses
        // it.
        LE_IF& graphic = node(integer(0, graphicCount() - 1));
        return std::make_unique<SelectionCMD_UnlinkFlowContainer>(SelectionCMD_UnlinkFlowContainer::createDocCMD(
            &pages(), 0, &graphic, graphic.getDE()->getBoundedLayoutContainer()));
    }

    std::unique_ptr<DocCMD_IF> randomCommand()
    {
        Font_IF* serif = FontManagerImpl::instance().getFontByName("FakeSerif");
        // Makers rather than finished commands: only the chosen one runs, so the others neither
        // draw numbers nor disturb the selection. Repeated entries set the weights: typing has 5
        // of the 31 and linking 2. The captures by reference hold because the maker is called
        // before this function returns.
        const std::vector<std::function<std::unique_ptr<DocCMD_IF>()>> makers = {
            [&] { return typing(); },
            [&] { return typing(); },
            [&] { return typing(); },
            [&] { return typing(); },
            [&] { return typing(); },
            [&] { return std::make_unique<SelectionCMD_DeleteTextBackwards>(); },
            [&] { return std::make_unique<SelectionCMD_DeleteTextForwards>(); },
            [&] {
                return std::make_unique<SelectionCMD_DeleteSelectedText>(
                    SelectionCMD_DeleteSelectedText::createDocCMD(coin()));
            },
            [&] { return std::make_unique<SelectionCMD_ModifyText<CSItemStylerFontSizer>>(integer(4, 30) * 1.0); },
            [&] { return std::make_unique<SelectionCMD_ModifyText<CSItemStylerFontSizeIncreaser>>(); },
            [&] { return std::make_unique<SelectionCMD_ModifyText<CSItemStylerFontSizeDecreaser1Point>>(); },
            [&] { return std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetFontBoldState>>(coin()); },
            [&] { return std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetFontItalicState>>(coin()); },
            [&] { return std::make_unique<SelectionCMD_ModifyText<CSItemStylerFontFace>>(serif); },
            [&] { return std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetTracking>>(integer(-20, 40) * 0.5); },
            [&] { return std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetCharWidth>>(integer(0, 300) * 1.0); },
            [&] { return std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetTextSuperscriptState>>(coin()); },
            [&] { return std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetTextUnderlineState>>(coin()); },
            [&] { return std::make_unique<SelectionCMD_RemoveCSItemStyles>(); },
            [&] { return std::make_unique<SelectionCMD_SetJustification>(integer(0, 6)); },
            [&] {
                return std::make_unique<SelectionCMD_SetLineSpacing>(static_cast<int16_t>(integer(50, 300)),
                                                                     integer(0, 2));
            },
            [&] { return std::make_unique<SelectionCMD_SetParagraphLeftIndent>(integer(0, 20) * 1.0); },
            [&] { return std::make_unique<SelectionCMD_SetParagraphFirstIndent>(integer(-5, 10) * 1.0); },
            [&] { return std::make_unique<SelectionCMD_SetSpaceBeforeParagraph>(integer(0, 8) * 1.0); },
            [&] { return std::make_unique<SelectionCMD_TextHyphenate>(coin()); },
            [&] { return link(); },
            [&] { return link(); },
            [&] { return unlink(); },
            [&] {
                selectRandomGraphics();
                return std::make_unique<SelectionCMD_GroupGraphics>();
            },
            [&] {
                selectRandomGraphics();
                return std::make_unique<SelectionCMD_UngroupGraphics>();
            },
            [&] {
                // The order command is built at once from the selection, so the graphics have to
                // be selected before it.
                selectRandomGraphics();
                return std::make_unique<SelectionCMD_OrderGraphics>(createOrderGraphicsDocCMD(integer(0, 3)));
            },
        };
        return makers[static_cast<std::size_t>(integer(0, static_cast<int>(makers.size()) - 1))]();
    }

    std::mt19937 random;
    /// Holds the image frame, outside the history.
    std::unique_ptr<DocCMD_IF> imageRemoval;
};

TEST_F(TextUndoExactness, FiveHundredRandomTextStepsLayOutAsFromScratchAndUndoToTheVeryFile)
{
    // Taken after the image has been removed, so this is the file that undo-all must reach.
    const std::string start = written();
    ASSERT_EQ(linesOf(*document), freshLines()) << "the fixture is laid out as an opened document is";
    std::size_t recorded = 0;
    for (int step = 0; step < 500; ++step) {
        // Selected anew in every step, since the edit before may have moved or removed the items
        // the old cursors stood on.
        selectRandomText();
        std::unique_ptr<DocCMD_IF> command = randomCommand();
        // Skipped steps are not counted in recorded, so they do not upset the comparison with the
        // undo count.
        if (command == nullptr || !command->isValid())
            continue;
        // The name is fetched now because the command is moved away in the next line, and the
        // failure messages still need it.
        const std::string name = command->getName();
        ASSERT_NE(send(std::move(command)), nullptr) << "step " << step << ": " << name;
        ++recorded;
        ASSERT_EQ(linesOf(*document), freshLines()) << "step " << step << ": " << name;
        // About one step in ten is undone and redone on the spot, which tests the layout after
        // replay in the middle of the run. The pair leaves the undo count as it was.
        if (integer(0, 9) == 0) {
            ASSERT_NE(document->undo(), nullptr);
            ASSERT_NE(document->redo(), nullptr);
            ASSERT_EQ(linesOf(*document), freshLines()) << "undo and redo of step " << step << ": " << name;
        }
    }
    // Guards against a run in which so many commands were invalid that the comparisons prove
    // little.
    EXPECT_GT(recorded, 300u);
    // Each command sent must have left exactly one undo entry, neither none nor several.
    ASSERT_EQ(document->getUndoCount(), recorded);
    const std::string end = written();
    ASSERT_NE(end, start);

    while (document->getUndoCount() != 0)
        ASSERT_NE(document->undo(), nullptr);
    // Compared as a plain truth value, so a failure does not print two whole files.
    EXPECT_TRUE(written() == start) << "undo-all gives back the very file";
    // The file does not show the laid-out lines, so they are compared separately after undo-all
    // and again after redo-all.
    EXPECT_EQ(linesOf(*document), freshLines());

    while (document->getRedoCount() != 0)
        ASSERT_NE(document->redo(), nullptr);
    EXPECT_TRUE(written() == end) << "redo-all gives the file after the steps";
    EXPECT_EQ(linesOf(*document), freshLines());
}

} // namespace
} // namespace Q7_NS::test

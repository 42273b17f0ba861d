// Typing, inserting and deleting text: every deletion case keeps the flow ending with its
// paragraph mark and gives joined paragraphs the first one's style; undo restores the saved
// file and the laid-out lines exactly, and the incremental layout after each edit equals a
// layout from scratch.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/document/q7_content_release_queue.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// The fixture's linked frames hold a short text written as letters and digits: a digit is a
/// paragraph mark whose style is paragraph style 1, 2 or 3 of the test ("D" the default one).
class TextEditCommands : public GraphicCommandFixture {
protected:
    TextEditCommands()
    {
        for (int k = 1; k <= 3; ++k) {
            // Starts from a copy of the default paragraph style. The left indents of 1, 2 and 3
            // make the three styles differ from it and from one another, so text() can tell their
            // marks apart.
            CSParaStyle style = *ContentStyleManagerImpl::instance().getCSParaStyleHandle(
                ContentStyleManagerImpl::instance().defaultCSParaStyleIndex());
            style.layout.left_indent = k;
            paraStyle[k] = static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSParaStyle(style));
        }
        setText("ab1cd2ef3");
    }

    // Replaces the whole text directly, outside the undo history. The string must not be empty and
    // must end in 1, 2 or 3: that last digit is not inserted but becomes the style of the mark the
    // flow already has, so the flow never lacks its final mark.
    void setText(const std::string& text)
    {
        Flow& f = flow();
        ContentStream items;
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            items.appendItem(item(text[i]));
        // Kept from before the insertion, this position still marks the first old item afterwards,
        // and so separates new text from old.
        const ContentPosition oldFirst = f.begin();
        f.insert(oldFirst, items.begin(), items.end());
        // Stops short of the final mark. If the old text was that mark alone, the range is empty
        // and nothing is erased.
        f.erase(oldFirst, std::prev(f.end()));
        (*std::prev(f.end()))->setStyleIndex(paraStyle.at(text.back() - '0'));
        // No command did this edit, so no incremental layout followed it. The layout is discarded
        // and made anew.
        f.resetLayout();
        f.relayout();
    }

    // Turns one letter of the notation into an item: 1 to 3 give a paragraph mark in that test
    // style, any other character a code point in character style 0. The 'D' that text() writes has
    // no way back here; it would become a letter.
    std::unique_ptr<ContentStreamItem_IF> item(char c)
    {
        if (c >= '1' && c <= '3')
            return std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, paraStyle.at(c - '0'), 0);
        return std::make_unique<CodePointCSItem>(c, 0, 0);
    }

    // The reverse of item(): reads the flow back into the notation, so that tests compare short
    // strings. Code points are cut down to a char, which suits the plain letters used here.
    std::string text()
    {
        std::string out;
        for (ContentPosition at = flow().begin(); at != flow().end(); ++at) {
            if (!(*at)->isParagraphSeparator()) {
                out += static_cast<char>((*at)->getCodePoint());
                continue;
            }
            // Stands unless the mark's style is one of the three registered ones.
            char digit = 'D';
            for (const auto& [k, index] : paraStyle)
                if (index == (*at)->styleIndex())
                    digit = static_cast<char>('0' + k);
            out += digit;
        }
        return out;
    }

    /// The saved file and the lines per container.
    std::string state()
    {
        // Adds one line of text per container with the number of children in each of its
        // baselines, for example "container 3 2". Two layouts that break lines differently
        // therefore compare as different even when the saved file is the same.
        std::string lines;
        for (const LEFlowContainer_IF* container : flow().flowContainers()) {
            lines += "container";
            for (std::size_t line = 0; line < container->baselineCount(); ++line)
                lines += " " + std::to_string(container->baselineAt(line).getChildCount());
            lines += "\n";
        }
        return written() + lines;
    }

    /// Runs the command, checks that its incremental layout equals a whole one, that undo
    /// gives back the state before it and redo the state after it; answers the text after it.
    std::string roundTrip(std::unique_ptr<DocCMD_IF> command)
    {
        const std::string before = state();
        // The checks in here are EXPECT and not ASSERT because a fatal assertion returns without a
        // value, which a function with a result doesn't allow.
        EXPECT_NE(document->executeCommand(std::move(command)), nullptr);
        const std::string after = state();
        const std::string result = text();
        // Lays out from scratch what the command laid out step by step. If the two agree the state
        // is unchanged, so the undo that follows starts from the right place.
        flow().resetLayout();
        flow().relayout();
        EXPECT_EQ(state(), after) << "incremental layout equals a whole layout";
        EXPECT_NE(document->undo(), nullptr);
        EXPECT_EQ(state(), before) << "undo restores exactly";
        EXPECT_NE(document->redo(), nullptr);
        EXPECT_EQ(state(), after) << "redo repeats exactly";
        // Leaves the document as it was found, so several round trips can follow one another on
        // the same text. The command itself stays available to redo.
        EXPECT_NE(document->undo(), nullptr);
        return result;
    }

    // Half open, with to excluded: range(1, 4) covers the items 1, 2 and 3, and equal indices give
    // an insertion point.
    TextRangeRef range(unsigned long from, unsigned long to)
    {
        return TextRangeRef(document->getBodyPages(), flow(), from, to - from);
    }

    void caretAt(unsigned long index) { selectText(index, index); }
    // Sets up both views of the selection: the cursors, and the ranges that the context hands to
    // commands. They have to agree, or a command would edit one place while the checks look at
    // another.
    void selectText(unsigned long from, unsigned long to)
    {
        FlowCursor first(&flow());
        first.setIterator(flow().iteratorAt(from));
        FlowCursor second(&flow());
        second.setIterator(flow().iteratorAt(to));
        context.selection.first = first;
        if (from == to)
            context.selection.second.reset();
        else
            context.selection.second = second;
        // Without a range the mode is that of a caret. A range is marked as selected by
        // characters, which an undo later reports as mode 1.
        context.selection.mode = from == to ? SelectionManager_IF::kCaretMode : SelectionManager_IF::kCharacterMode;
        context.caretRange = TextRangeRef(document->getBodyPages(), flow(), flow().iteratorAt(from));
        context.selectedRange = range(from, to);
    }
    // Answers the index of the first cursor, or -1 without one. With a range selected this is its
    // start.
    long caret()
    {
        if (!context.selection.first)
            return -1;
        return static_cast<long>(flow().indexOf(context.selection.first->getIterator().position()));
    }

    // From the digit used in the notation to the index the style manager gave that style.
    std::map<int, int32_t> paraStyle;
};

TEST_F(TextEditCommands, EveryDeletionCaseKeepsTheFinalMarkAndTheRightParagraphStyles)
{
    // Items: a0 b1 |2 c3 d4 |5 e6 f7 |8, end 9.
    struct Case {
        // The range and the keep flag go to the command as they stand, and expected is the text
        // straight after its first run.
        const char* name;
        unsigned long from, to;
        bool keep;
        const char* expected;
    };
    // Where a head remains, the paragraph it is joined to takes the head's style: deleting 1 to 4
    // removes b, mark 1 and c, and the rest "ad" ends in 1 although the mark left over was 2.
    // Deleting 0 to 4 leaves no head, so d keeps its 2. A collapsed range deletes the one item at
    // its index, unless that is the final mark.
    const Case cases[] = {
        {"one item, collapsed", 1, 1, false, "a1cd2ef3"},
        {"inside one paragraph", 1, 2, false, "a1cd2ef3"},
        {"from a paragraph start into the next", 0, 4, false, "d2ef3"},
        {"into a later paragraph: the head's style", 1, 4, false, "ad1ef3"},
        {"through the end: a fresh mark of the head's style", 1, 9, false, "a1"},
        {"to a later paragraph start", 1, 6, false, "aef1"},
        {"to a later paragraph start, keeping its mark", 1, 6, true, "a1ef3"},
        {"the whole text, keeping the final mark", 0, 9, true, "3"},
        {"the whole text: a fresh default mark", 0, 9, false, "D"},
        {"a whole middle paragraph's text, keeping its mark", 3, 6, true, "ab12ef3"},
        {"a whole middle paragraph", 3, 6, false, "ab1ef3"},
        {"the whole last paragraph: its mark stays", 6, 9, false, "ab1cd23"},
        {"the final mark alone is never removed", 8, 8, false, "ab1cd2ef3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(roundTrip(std::make_unique<DocCMD_DeleteText>(range(c.from, c.to), c.keep)), c.expected);
        // The round trip ends with an undo, so each case starts from the same text. This makes
        // sure of it before the next case.
        EXPECT_EQ(text(), "ab1cd2ef3");
    }
}

TEST_F(TextEditCommands, TypingGoesBeforeTheFinalMarkAndTakesTheStylesOfItsPlace)
{
    // Index 9 lies behind the final mark at 8. The letter goes in at 8 instead, and the flow still
    // ends with its mark.
    EXPECT_EQ(roundTrip(std::make_unique<DocCMD_InsertCodepoint>(range(9, 9), 'x')), "ab1cd2efx3")
        << "after the final mark is before it";
    // Splits "cd2" between c and d. The first half gets a mark of style 2 as well, giving "c2d2".
    EXPECT_EQ(roundTrip(std::make_unique<DocCMD_InsertCodepoint>(range(4, 4), ContentStreamItem_IF::kParagraphSeparator)),
              "ab1c2d2ef3")
        << "a new mark repeats the style of the paragraph it splits";

    // Restyled text takes the paragraph's style for its marks and character style 0 before a mark.
    // A character style index that the pool never issued: laid out as it stands, it would throw.
    ContentStream foreign;
    foreign.appendItem(std::make_unique<CodePointCSItem>('y', 999999, 7));
    // Carries style 3 but goes into a paragraph of style 2, so the expected text shows 2 twice in
    // a row.
    foreign.appendItem(std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, paraStyle[3], 0));
    auto restyled = std::make_unique<DocCMD_InsertText>(range(5, 5), foreign.begin(), foreign.end(), true);
    ASSERT_NE(document->executeCommand(std::move(restyled)), nullptr);
    EXPECT_EQ(text(), "ab1cdy22ef3");
    EXPECT_EQ((*flow().iteratorAt(5))->styleIndex(), 0);
    // Restyling replaces the character style alone; the custom index travels with the item.
    EXPECT_EQ((*flow().iteratorAt(5))->customIndex(), 7);
    ASSERT_NE(document->undo(), nullptr);

    ContentStream pasted;
    pasted.appendItem(item('y'));
    pasted.appendItem(item('3'));
    // The pasted mark keeps its style 3 here because restyling is off. It lands in front of the
    // final mark, hence the two 3s at the end.
    EXPECT_EQ(roundTrip(std::make_unique<DocCMD_InsertText>(range(9, 9), pasted.begin(), pasted.end(), false)),
              "ab1cd2efy33");
    // Begin is passed as both ends, an empty insertion. It still runs, undoes and redoes as a step
    // of its own.
    EXPECT_EQ(roundTrip(std::make_unique<DocCMD_InsertText>(range(2, 2), pasted.begin(), pasted.begin(), true)),
              "ab1cd2ef3")
        << "nothing inserted, nothing erased";
}

TEST_F(TextEditCommands, InsertedItemsChangeHandsAndTheSameOnesComeBackOnUndo)
{
    // A long paste must not cost its items twice, once in the flow and once in the history.
    for (const bool restyle : {false, true}) {
        SCOPED_TRACE(restyle ? "restyled" : "as they are");
        ContentStream pasted;
        for (const char c : std::string("xy3z"))
            pasted.appendItem(item(c));
        // Remembers the addresses of the items. They are used for comparing identity, so an equal
        // copy in the flow would fail the check.
        const std::vector<const ContentStreamItem_IF*> own(pasted.begin(), pasted.end());
        auto command = std::make_unique<DocCMD_InsertText>(range(4, 4), std::move(pasted), restyle);
        EXPECT_TRUE(pasted.isEmpty()) << "the command took the items over";
        // The document takes the command over below, but the object stays where it is, so this
        // reference holds as long as the history keeps the command, done or undone.
        DocCMD_InsertText& kept = *command;
        EXPECT_EQ(roundTrip(std::move(command)), restyle ? "ab1cxy2zd2ef3" : "ab1cxy3zd2ef3")
            << "a restyled mark takes the style of the paragraph it goes into";
        // The round trip left the command undone. Running it once more allows a look at the flow
        // after an undo and a redo.
        ASSERT_NE(document->redo(), nullptr);
        std::vector<const ContentStreamItem_IF*> inFlow;
        for (ContentPosition at = flow().iteratorAt(4); inFlow.size() < own.size(); ++at)
            inFlow.push_back(*at);
        EXPECT_EQ(inFlow, own) << "the very items went in, after an undo and a redo too";
        EXPECT_TRUE(kept.m_Items.isEmpty()) << "no second set of the items while the flow holds them";
        ASSERT_NE(document->undo(), nullptr);
        // Ownership goes back and forth: the flow holds the items while the command is done, the
        // command while it is undone. A redo depends on having them here.
        EXPECT_EQ(kept.m_Items.size(), own.size()) << "undo took them back";
        EXPECT_EQ(text(), "ab1cd2ef3");
    }
}

TEST_F(TextEditCommands, TextIntoAStoryOfOnlyItsMarkTakesThatMarksPlaceWhenAsked)
{
    // A file's text put into an empty frame is the story: no empty paragraph after it that
    // nobody typed. Its own last mark, with that mark's style, ends the story.
    const struct {
        const char* story;
        unsigned long at;
        const char* inserted;
        // GivesWay takes effect when the story is nothing but its mark and the inserted text ends
        // in a mark of its own. In the other cases the story's mark stays.
        LoneMark loneMark;
        const char* expected;
    } cases[] = {
        {"1", 0, "xy2", LoneMark::GivesWay, "xy2"},
        {"1", 0, "x3y2", LoneMark::GivesWay, "x3y2"},
        {"1", 0, "xy", LoneMark::GivesWay, "xy1"},          // no mark of its own: the story's stays
        {"1", 0, "xy2", LoneMark::Stays, "xy21"},
        {"ab1", 2, "xy2", LoneMark::GivesWay, "abxy21"},    // a story with text keeps its mark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.story) + " + " + c.inserted);
        // Sets the story without a command, so the undo in the round trip can't go back past it.
        setText(c.story);
        ContentStream items;
        for (const char k : std::string(c.inserted))
            items.appendItem(item(k));
        EXPECT_EQ(roundTrip(std::make_unique<DocCMD_InsertText>(range(c.at, c.at), std::move(items), false,
                                                                /*styledItems=*/false, c.loneMark)),
                  c.expected);
        EXPECT_EQ(text(), c.story);
    }

    // At the caret, as Insert Text from File puts it: the caret ends at the end of the text,
    // before the story's final mark, and undo gives the empty story back.
    setText("1");
    // Needed after setText, since a cursor set earlier would refer to an item that has been
    // replaced.
    caretAt(0);
    ContentStream file;
    for (const char k : std::string("xy2"))
        file.appendItem(item(k));
    const std::string before = state();
    ASSERT_NE(send(std::make_unique<SelectionCMD_InsertText>(
                  SelectionCMD_InsertText::createDocCMD(std::move(file), false, true, LoneMark::GivesWay), 3)),
              nullptr);
    EXPECT_EQ(text(), "xy2");
    // The count of 3 would put the caret at 0 + 3, behind the mark that now ends the story. It is
    // held in front of that mark, at 2.
    EXPECT_EQ(caret(), 2);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(caret(), 0);
}

TEST_F(TextEditCommands, APasteInPiecesIsOneStepAndTakingItBackLeavesNothing)
{
    // Pieces at the index where the last one ended, as a long paste puts them in: then either
    // recorded as one step (undo and redo), or cancelled half way (the stream undone unrecorded).
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "recorded");
        const std::string before = state();
        // Compared after a cancelled paste, which must leave the history as long as it was.
        const std::size_t undoCount = document->getUndoCount();
        auto stream = std::make_unique<CommandStreamExecAll>();
        // Moves on by the length of each piece: 4, 6, 7, 10 and finally 11. Each piece is thus
        // placed in the text that the pieces before it have already changed.
        unsigned long at = 4;
        for (const std::string piece : {"xy", "2", "zw3", "v"}) {
            ContentStream items;
            for (const char c : piece)
                items.appendItem(item(c));
            // Read before the items are moved into the command, because the stream is empty
            // afterwards.
            const unsigned long count = items.size();
            ASSERT_TRUE(document->executeStreamStep(
                *stream,
                std::make_unique<DocCMD_InsertText>(TextRangeRef(document->getBodyPages(), flow(), at), std::move(items),
                                                    false),
                StepKeeping::Keep));
            at += count;
        }
        EXPECT_EQ(text(), "ab1cxy2zw3vd2ef3");
        const std::string after = state();
        if (cancelled) {
            // Undoes the stream directly and not through the document, as the stream was never
            // recorded there. It takes the pieces back as a whole.
            stream->undo(*document);
            EXPECT_EQ(state(), before);
            EXPECT_EQ(document->getUndoCount(), undoCount) << "nothing in the history";
            continue;
        }
        // The pieces have run by now, so the stream is added to the history as a finished step and
        // not executed.
        ASSERT_NE(document->addCommand(std::move(stream)), nullptr);
        EXPECT_EQ(document->getUndoCount(), undoCount + 1);
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_EQ(state(), before) << "one undo takes every piece back";
        ASSERT_NE(document->redo(), nullptr);
        EXPECT_EQ(state(), after);
        // The cancelled round comes next and takes its own starting state, so the text has to be
        // back to the original here.
        ASSERT_NE(document->undo(), nullptr);
    }
}

TEST_F(TextEditCommands, AnUndonePasteTheHistoryDropsGoesToTheReleaseQueueAndNothingElseChanges)
{
    // A paste long enough to be let go of in slices, in short paragraphs.
    ContentReleaseQueue queue;
    ContentStream pasted;
    // Whole phrases of 13 items are added, so the paste may end up a little longer than the limit.
    // The exact size is therefore taken from the stream below.
    while (pasted.size() < ContentReleaseQueue::kDeferredItems + 10)
        for (const char c : std::string("pasted words3"))
            pasted.appendItem(item(c));
    const std::size_t count = pasted.size();
    const std::string before = state();
    ASSERT_NE(document->executeCommand(std::make_unique<DocCMD_InsertText>(range(4, 4), std::move(pasted), false)),
              nullptr);
    // Kept for the last check, which makes sure that the paste changed something; without that the
    // comparisons with the earlier state would prove nothing.
    const std::string pastedState = state();
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(queue.pending(), 0u) << "the undone paste stays for a redo";

    // Typing drops the paste from the history: its items wait in the queue, none freed yet.
    ASSERT_NE(document->executeCommand(std::make_unique<DocCMD_InsertCodepoint>(range(2, 2), 'q')), nullptr);
    EXPECT_EQ(text(), "abq1cd2ef3");
    EXPECT_EQ(document->getRedoCount(), 0u);
    // The queue holds the same number of items as the paste had. None was freed on the way, and
    // the queue got them without being passed to the command or to the document.
    EXPECT_EQ(queue.pending(), count);
    const std::string typed = state();

    // Undo and redo go on exactly, between slices and after the last.
    queue.releaseSome(count / 2);
    // Half the items are freed at this point and half still wait. The undo of the typed letter
    // must not notice either.
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(state(), before);
    queue.releaseAll();
    ASSERT_NE(document->redo(), nullptr);
    EXPECT_EQ(state(), typed);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(state(), before);
    EXPECT_NE(pastedState, before);
}

TEST_F(TextEditCommands, DeleteKeysFollowTheCaretAndRefuseTheFlowsEnds)
{
    // In front of the final mark, the last place a caret can take in "ab1cd2ef3". Forward deletion
    // would have to remove the mark at 8.
    caretAt(8);
    EXPECT_FALSE(SelectionCMD_DeleteTextForwards().isValid()) << "the final mark is never deleted forwards";
    caretAt(0);
    EXPECT_FALSE(SelectionCMD_DeleteTextBackwards().isValid());
    // The commands read the context when they are built, so without a first cursor the new command
    // is invalid from the start.
    context.selection.first.reset();
    EXPECT_FALSE(SelectionCMD_InsertCodepoint('x').isValid()) << "no caret";

    // Backward delete at a paragraph start joins it to the previous one in that one's style.
    caretAt(3);
    ASSERT_NE(send(std::make_unique<SelectionCMD_DeleteTextBackwards>()), nullptr);
    // Removing mark 1 at index 2 joins "ab" and "cd". The mark left over was 2 and takes on 1, the
    // style of the first paragraph.
    EXPECT_EQ(text(), "abcd1ef3");
    EXPECT_EQ(caret(), 2);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(text(), "ab1cd2ef3");
    EXPECT_EQ(caret(), 3) << "the caret goes back after the restored mark";

    // A selected range goes as a whole and comes back selected.
    selectText(1, 4);
    ASSERT_NE(send(std::make_unique<SelectionCMD_DeleteTextForwards>()), nullptr);
    EXPECT_EQ(text(), "ad1ef3");
    // Cleared so that the last call seen below is sure to come from the undo.
    context.calls.clear();
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(context.calls.back(), "selectTextAfterCommand 1-4 notify mode 1");

    // Typing advances the caret; a range selected refuses typing.
    caretAt(8);
    ASSERT_NE(send(std::make_unique<SelectionCMD_InsertCodepoint>('z')), nullptr);
    EXPECT_EQ(text(), "ab1cd2efz3");
    // The letter went in at 8, in front of the final mark, and the caret follows it to 9. The text
    // stays this way for the steps that follow.
    EXPECT_EQ(caret(), 9);
    selectText(0, 2);
    EXPECT_FALSE(SelectionCMD_InsertCodepoint('x').isValid());

    // The selection wrappers of other commands get their inner commands from here.
    auto deletion = std::make_unique<SelectionCMD_DeleteSelectedText>(SelectionCMD_DeleteSelectedText::createDocCMD(true));
    // The inner command was made from the selected range 0 to 2, so it removes "ab" and leaves the
    // mark behind as an empty first paragraph.
    ASSERT_NE(send(std::move(deletion)), nullptr);
    EXPECT_EQ(text(), "1cd2efz3");
    caretAt(0);
    ContentStream pasted;
    pasted.appendItem(item('q'));
    auto insertion = std::make_unique<SelectionCMD_InsertText>(
        SelectionCMD_InsertText::createDocCMD(pasted.begin(), pasted.end(), false), 1);
    ASSERT_NE(send(std::move(insertion)), nullptr);
    EXPECT_EQ(text(), "q1cd2efz3");
    EXPECT_EQ(caret(), 1);
}

TEST_F(TextEditCommands, ClonesRepeatTheCommandIndependently)
{
    // Never run itself. Its clone is handed to the document, and the original can still be asked
    // for its name at the end.
    auto deletion = std::make_unique<DocCMD_DeleteText>(range(1, 4), false);
    ASSERT_NE(document->executeCommand(deletion->clone()), nullptr);
    EXPECT_EQ(text(), "ad1ef3");
    ASSERT_NE(document->undo(), nullptr);
    auto page = std::make_unique<DocCMD_InsertContentStreamItem>(range(0, 0),
                                                                  std::make_unique<CodePointCSItem>('k', 0, 0), false);
    std::unique_ptr<DocCMD_IF> copy = page->clone();
    // The original goes before its copy runs, which shows that the copy owns an item of its own.
    page.reset();
    EXPECT_EQ(roundTrip(std::move(copy)), "kab1cd2ef3");
    EXPECT_EQ(deletion->getName(), "DocCMD_DeleteText");
}

TEST_F(TextEditCommands, TextDroppedAtAnIndexIsSelectedWithTheTextTool)
{
    ContentStream dropped;
    dropped.appendItem(item('x'));
    dropped.appendItem(item('y'));
    context.toolId = 0;
    // Takes its place from the index, flow and document given, not from the caret, as a drop can
    // land away from it.
    auto drop = std::make_unique<SelectionCMD_InsertTextAtIndex>(dropped.begin(), dropped.end(), 3, flow(), *document, 0);
    EXPECT_EQ(drop->m_ItemCount, 2u);
    // Runs a clone, so that drop itself is still unused when it is sent next.
    EXPECT_EQ(roundTrip(drop->clone()), "ab1xycd2ef3");
    ASSERT_NE(send(std::move(drop)), nullptr);
    EXPECT_EQ(context.toolId, 1);
    // The selection covers what was dropped: it starts at 3 and ends at 3 + 2 items = 5.
    EXPECT_EQ(context.calls.back(), "selectTextAfterCommand 3-5 notify mode 0");
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(caret(), 3);

    // Into another document: this context's view is left alone.
    Document other(210.0, 297.0, 1, 1, false);
    Flow& otherFlow = other.getBodyPages().getFlowManager().createFlow();
    context.calls.clear();
    // Set back because the first drop switched to tool 1; a second switch would otherwise go
    // unnoticed.
    context.toolId = 0;
    auto elsewhere =
        std::make_unique<SelectionCMD_InsertTextAtIndex>(dropped.begin(), dropped.end(), 0, otherFlow, other, 0);
    ASSERT_NE(other.executeCommand(std::move(elsewhere)), nullptr);
    // The two dropped items and the paragraph mark that ends the flow.
    EXPECT_EQ(otherFlow.size(), 3u);
    EXPECT_EQ(context.toolId, 0);
    EXPECT_TRUE(context.calls.empty());
}

TEST_F(TextEditCommands, SampleTextIsThreeParagraphsAtTheCaret)
{
    ContentStream items;
    SelectionCMD_InsertTestText::buildTestText(items);
    // Starts with one empty string, and each mark opens another. Three closed paragraphs therefore
    // give four strings, the last of them empty.
    std::vector<std::string> paragraphs(1);
    const int32_t defaultMark = static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex());
    for (ContentPosition at = items.begin(); at != items.end(); ++at) {
        if ((*at)->isParagraphSeparator()) {
            EXPECT_EQ((*at)->styleIndex(), defaultMark);
            paragraphs.emplace_back();
            continue;
        }
        EXPECT_EQ((*at)->styleIndex(), 0);
        // Below 0x80 the cast to char on the next line loses nothing, and the sizes checked later
        // count characters.
        EXPECT_LT((*at)->getCodePoint(), 0x80);
        paragraphs.back() += static_cast<char>((*at)->getCodePoint());
    }
    // An ASSERT, because the lines below index the vector and would read past its end if there
    // were fewer.
    ASSERT_EQ(paragraphs.size(), 4u);
    EXPECT_TRUE(paragraphs[3].empty()) << "the last paragraph is closed";
    EXPECT_EQ(paragraphs[0].size(), 489u);
    EXPECT_EQ(paragraphs[1].size(), 819u);
    EXPECT_EQ(paragraphs[2].size(), 579u);
    // With a start position of 0, rfind can match at the very beginning alone, so this tests for a
    // prefix without searching the rest.
    EXPECT_EQ(paragraphs[0].rfind("Lorem ipsum dolor sit amet, consectetur adipiscing elit.", 0), 0u);
    EXPECT_EQ(paragraphs[1].rfind("Suspendisse lacinia, massa a rutrum finibus,", 0), 0u);
    EXPECT_EQ(paragraphs[2].rfind("Ut tincidunt arcu nisl, nec dictum felis mattis quis.", 0), 0u);

    caretAt(3);
    auto sample = std::make_unique<SelectionCMD_InsertTestText>();
    ASSERT_TRUE(sample->isValid());
    EXPECT_EQ(sample->clone()->getName(), "SelectionCMD_InsertTestText");
    const std::string before = state();
    ASSERT_NE(send(std::move(sample)), nullptr);
    // The sample has 489 + 819 + 579 characters and 3 marks, 1890 items, so the flow grows from 9
    // to 1899 and the caret moves from 3 to 1893.
    EXPECT_EQ(flow().size(), 9u + items.size());
    EXPECT_EQ(caret(), static_cast<long>(3 + items.size()));
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(state(), before);

    selectText(0, 2);
    EXPECT_FALSE(SelectionCMD_InsertTestText().isValid()) << "a selected range is deleted first by the caller";
}

TEST_F(TextEditCommands, AnItemKeptInItsOwnStyleCountsItsFontAsUsed)
{
    FontManagerImpl& fonts = FontManagerImpl::instance();
    // A font no other test uses; pooled styles live as long as the process.
    static FakeFont serif([] {
        FakeFontTraits traits;
        traits.name = "KeptSerif";
        return traits;
    }());
    // Putting the style into the pool does not yet count its font as used, as the 0 checked below
    // shows.
    const auto serifStyle =
        static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSItemStyle(CSItemStyle(&serif, 4.0)));
    // The last argument decides whether the item keeps its own style. The variant without it has
    // to run first, since the font would already be listed after the other one.
    auto restyled = std::make_unique<DocCMD_InsertContentStreamItem>(
        range(1, 1), std::make_unique<CodePointCSItem>(0xE666, serifStyle, 0), false);
    ASSERT_NE(document->executeCommand(std::move(restyled)), nullptr);
    EXPECT_EQ((*flow().iteratorAt(1))->styleIndex(), 0) << "takes the style of its place";
    EXPECT_EQ(fonts.getRecentFontNames().count("KeptSerif"), 0u);
    auto kept = std::make_unique<DocCMD_InsertContentStreamItem>(
        range(1, 1), std::make_unique<CodePointCSItem>(0xE666, serifStyle, 0), true);
    ASSERT_NE(document->executeCommand(std::move(kept)), nullptr);
    // The second item went in at the same index, so index 1 now holds the one that kept its style,
    // with the restyled one behind it.
    EXPECT_EQ((*flow().iteratorAt(1))->styleIndex(), serifStyle);
    EXPECT_EQ(fonts.getRecentFontNames().count("KeptSerif"), 1u);
}

} // namespace
} // namespace Q7_NS::test

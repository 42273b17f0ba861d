// The text side of a window's selection over laid-out flows: carets and ranges, the flow
// containers drawing a range highlighted as it grows, shrinks and moves, whole paragraphs, and
// the paragraph tests the hyperlink editor asks.

#include "reflow_fixture.h"
#include "selection_fixture.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/text/q7_flow_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

using Log = std::vector<std::string>;

/// Nine-letter words, one to a line of a 10 mm column, three lines to a column 8 mm high: the
/// item at content index i lies in column i / 30.
std::u32string words(int count)
{
    std::u32string text;
    for (int i = 0; i < count; ++i) {
        // The space goes before every word but the first, so word i starts at index 10 * i and no
        // space trails. For example, words(20) has 20 * 9 + 19 = 199 characters.
        if (i != 0)
            text += U' ';
        text += std::u32string(9, static_cast<char32_t>(U'a' + i % 26));
    }
    return text;
}

class TextSelectionTest : public ReflowTest {
protected:
    // The index may equal the flow's size, which puts the cursor at the end; indexOfCursor turns
    // such a cursor back into the size without asking its iterator for a position.
    FlowCursor cursorAt(Flow& flow, long index)
    {
        FlowCursor cursor(&flow);
        cursor.setIterator(flow.iteratorAt(static_cast<std::size_t>(index)));
        return cursor;
    }
    FlowCursor at(long index) { return cursorAt(*m_flow, index); }
    long indexOfCursor(const FlowCursor& cursor) const
    {
        return cursor.atEnd() ? static_cast<long>(m_flow->size()) : indexOf(*m_flow, cursor.getIterator().position());
    }

    /// Which of the fixture's columns draw a highlight, as 0 and 1.
    std::vector<int> highlighted() const
    {
        // Each mark is read from the column itself and not from a flow's container list. Columns
        // of a second flow therefore appear too, in the order they were added, and so do columns a
        // flow no longer lists.
        std::vector<int> marks;
        for (const auto& column : m_columns)
            marks.push_back(column->selectionActive() ? 1 : 0);
        return marks;
    }
    /// Six columns filled by eighteen words, and more words in overmatter.
    void sixColumns()
    {
        for (int i = 0; i < 6; ++i)
            addColumn(10, 8);
        setText(words(20));
        // Six columns of three ten-item lines take items 0 to 179. A full last column and item 180
        // in overmatter confirm the division by 30 that the expected columns rely on.
        ASSERT_EQ(lines(*m_columns[5]).size(), 3u);
        ASSERT_TRUE(at(30 * 6).isInOvermatter());
    }

    // The sink is declared before the selection because the selection is constructed with it;
    // members are destroyed in reverse, so the sink also outlives the selection.
    RecordingSelectionSink m_sink;
    SelectionManager m_selection{m_sink};
};

TEST_F(TextSelectionTest, EqualCursorsMakeACaretAndARangeRemembersWhichEndCameFirst)
{
    addColumn(20, 40);
    setText(U"abcdef ghij");
    // Word mode is requested, but equal cursors leave no range: the second cursor is null and the
    // mode becomes caret whatever was passed.
    m_selection.setTextRangeSelection(at(3), at(3), true, SelectionManager_IF::kWordMode);
    ASSERT_NE(m_selection.getTextSelection(), nullptr);
    EXPECT_EQ(m_selection.getTextSelection()->getSecondCursor(), nullptr);
    EXPECT_EQ(m_selection.getTextSelectionMode(), SelectionManager_IF::kCaretMode);
    EXPECT_FALSE(m_selection.hasTextRange());
    EXPECT_EQ(m_selection.countTextRangeItems(), 0);
    EXPECT_EQ(m_sink.log, Log{"text"});

    // The cursors are given backwards. Start and end are sorted to 2 and 8, giving 8 - 2 = 6
    // items, while the text cursor remains the first one passed.
    m_selection.setTextRangeSelection(at(8), at(2), true, SelectionManager_IF::kCharacterMode);
    const TextSelection& range = *m_selection.getTextSelection();
    EXPECT_EQ(range.getOrder(), TextSelection::kSecondIsStart);
    EXPECT_EQ(indexOfCursor(range.getStart()), 2);
    EXPECT_EQ(indexOfCursor(range.getEnd()), 8);
    EXPECT_EQ(indexOfCursor(*m_selection.getTextCursor()), 8) << "the first cursor stays the anchor";
    EXPECT_EQ(m_selection.countTextRangeItems(), 6);
    EXPECT_EQ(m_selection.getTextSelectionMode(), SelectionManager_IF::kCharacterMode);

    // Reselecting keeps both ends and changes only the mode, yet it still sends a notice.
    m_selection.reselectTextRange(true, SelectionManager_IF::kParagraphMode);
    EXPECT_EQ(indexOfCursor(m_selection.getTextSelection()->getStart()), 2);
    EXPECT_EQ(indexOfCursor(m_selection.getTextSelection()->getEnd()), 8);
    EXPECT_EQ(m_selection.getTextSelectionMode(), SelectionManager_IF::kParagraphMode);
    EXPECT_EQ(m_sink.log, (Log{"text", "text", "text"}));
}

TEST_F(TextSelectionTest, CursorsOfTwoFlowsAreRefusedAndTheSelectionKeepsItsState)
{
    addColumn(20, 40);
    setText(U"abcdef");
    Flow other(2);
    addColumn(other, 20, 40);
    setText(other, U"xyz");
    m_selection.setTextRangeSelection(at(1), at(4), false, SelectionManager_IF::kCharacterMode);
    ScopedLogCapture log;
    // A mismatch of flows is logged as a failed condition and the call returns early, before the
    // range, the mode or the owner is touched.
    m_selection.setTextRangeSelection(at(0), cursorAt(other, 1), true, SelectionManager_IF::kWordMode);
    EXPECT_TRUE(log.contains("cursor1.getFlow().getID() == cursor2.getFlow().getID()"));
    EXPECT_TRUE(m_sink.log.empty());
    EXPECT_EQ(indexOfCursor(m_selection.getTextSelection()->getStart()), 1);
    EXPECT_EQ(m_selection.getTextSelectionMode(), SelectionManager_IF::kCharacterMode);
    // The second mark belongs to the other flow's column, which must stay dark after the refused
    // call.
    EXPECT_EQ(highlighted(), (std::vector<int>{1, 0}));
    // Building the pair directly is stricter than going through the manager: the constructor
    // throws instead of logging.
    EXPECT_THROW(TextSelection(at(0), cursorAt(other, 0)), Q7ProgramError);
    m_selection.clearTextSelection(false);
    // The columns stay with the fixture after this local flow ends, so its container list is
    // emptied first.
    other.flowContainers().clear();
}

TEST_F(TextSelectionTest, TheHighlightCoversTheRangesColumnsAsTheRangeGrowsShrinksAndEnds)
{
    sixColumns();
    struct Case {
        long from;
        long to;
        std::vector<int> columns;
        long begin;
        long end;
    };
    // The columns follow from the index divided by 30, and end is one past the last highlighted
    // column. For 65 to 175, 65 / 30 = 2 and 175 / 30 = 5, which gives begin 2 and end 6.
    const Case cases[] = {
        {31, 35, {0, 1, 0, 0, 0, 0}, 1, 2},       // within one column
        {65, 175, {0, 0, 1, 1, 1, 1}, 2, 6},      // columns 2 to 5
        {95, 145, {0, 0, 0, 1, 1, 0}, 3, 5},      // shrunk at both ends: 2 and 5 let go
        {125, 195, {0, 0, 0, 0, 1, 1}, 4, 6},     // into overmatter: up to the last column
        {15, 95, {1, 1, 1, 1, 0, 0}, 0, 4},       // moved back over the start
        {190, 195, {0, 0, 0, 0, 0, 0}, -1, -1},   // starting in overmatter: nothing drawn
    };
    // The selection is not cleared between cases, so their order matters: each one tests the step
    // from the previous highlight. Going from columns 3..4 to 4..5, for instance, must release 3,
    // keep 4 and add 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        m_selection.setTextRangeSelection(at(c.from), at(c.to), false, SelectionManager_IF::kCharacterMode);
        EXPECT_EQ(highlighted(), c.columns);
        EXPECT_EQ(m_selection.highlightBegin(), c.begin);
        EXPECT_EQ(m_selection.highlightEnd(), c.end);
        // A range that starts in overmatter is still a selection, but with nothing drawn no flow
        // is recorded as highlighted.
        EXPECT_EQ(m_selection.highlightedFlow(), c.begin < 0 ? nullptr : m_flow.get());
    }
    // The last case left every column dark, so columns 2 and 3 are lit again to give the caret
    // something to remove.
    m_selection.setTextRangeSelection(at(65), at(95), false, SelectionManager_IF::kCharacterMode);
    m_selection.setTextSelection(at(70), true);
    EXPECT_EQ(highlighted(), (std::vector<int>(6, 0))) << "a caret draws no highlight";
    EXPECT_EQ(m_selection.highlightedFlow(), nullptr);
}

TEST_F(TextSelectionTest, MovingTheRangeToAnotherFlowLetsGoOfEveryColumnOfTheFirst)
{
    sixColumns();
    Flow other(2);
    addColumn(other, 20, 40);
    setText(other, U"abc def");
    // This lights columns 1 to 4 of the first flow; the next call has to release them all although
    // its new range lies in a different container list.
    m_selection.setTextRangeSelection(at(35), at(125), false, SelectionManager_IF::kCharacterMode);
    m_selection.setTextRangeSelection(cursorAt(other, 0), cursorAt(other, 3), false, SelectionManager_IF::kWordMode);
    // The seventh mark is the other flow's column, added after the six.
    EXPECT_EQ(highlighted(), (std::vector<int>{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(m_selection.highlightedFlow(), &other);
    m_selection.clearTextSelection(false);
    EXPECT_EQ(highlighted(), (std::vector<int>(7, 0)));
    other.flowContainers().clear();
}

TEST_F(TextSelectionTest, ClearingAfterARelayoutEmptiedTheContainerListTouchesOnlyWhatIsListed)
{
    sixColumns();
    m_selection.setTextRangeSelection(at(35), at(125), false, SelectionManager_IF::kCharacterMode);
    ASSERT_EQ(highlighted(), (std::vector<int>{0, 1, 1, 1, 1, 0}));

    // A relayout that leaves only the first two columns in the flow, storage and all.
    std::vector<LEFlowContainer_IF*> kept(m_flow->flowContainers().begin(), m_flow->flowContainers().begin() + 2);
    // Swapping with an empty vector gives up the old buffer, where clear() would keep it. Any
    // iterator or pointer into the former list is now invalid, so clearing has to work from the
    // list as it stands.
    std::vector<LEFlowContainer_IF*>().swap(m_flow->flowContainers());
    m_flow->flowContainers() = kept;
    m_selection.clearTextSelection(true);
    // The recorded highlight was columns 1 to 4, but only 0 and 1 are still listed. Clearing is
    // cut off at the list's size and reaches column 1 alone, while 2 to 4 keep their mark.
    EXPECT_EQ(highlighted(), (std::vector<int>{0, 0, 1, 1, 1, 0})) << "columns no longer in the flow are not reached";
    EXPECT_EQ(m_sink.log, Log{"text"});

    m_selection.setTextRangeSelection(at(5), at(15), false, SelectionManager_IF::kCharacterMode);
    // Now the list is empty although a highlight is recorded on its first column, so clearing has
    // no container to visit and must still drop the selection.
    std::vector<LEFlowContainer_IF*>().swap(m_flow->flowContainers());
    m_selection.clearSelection(false);
    EXPECT_EQ(m_selection.getTextSelection(), nullptr);
}

TEST_F(TextSelectionTest, AFlowDeletedUnderTheSelectionIsForgottenWithoutBeingReached)
{
    auto doomed = std::make_unique<Flow>(2);
    addColumn(*doomed, 20, 40);
    setText(*doomed, U"abc def");
    m_selection.setTextRangeSelection(cursorAt(*doomed, 1), cursorAt(*doomed, 5), false,
                                      SelectionManager_IF::kCharacterMode);
    ASSERT_EQ(m_selection.highlightedFlow(), doomed.get());
    doomed->flowContainers().clear();
    doomed.reset();
    // At this point the selection's cursors and its highlighted flow refer to a deleted object.
    // Forgetting resets the state without following them, whereas clearTextSelection would go
    // through the flow's containers to switch the highlight off.
    m_selection.forgetTextSelection(true);
    EXPECT_EQ(m_selection.getTextSelection(), nullptr);
    EXPECT_EQ(m_selection.highlightedFlow(), nullptr);
    EXPECT_EQ(m_selection.getTextSelectionMode(), SelectionManager_IF::kCaretMode);
    EXPECT_EQ(m_sink.log, Log{"text"});
    // The mark left on the column is the evidence that forgetting did not go through the
    // containers.
    EXPECT_TRUE(m_columns[0]->selectionActive()) << "the container is left as it was";
    m_selection.forgetTextSelection(true);
    EXPECT_EQ(m_sink.log, Log{"text"}) << "nothing more to forget";
}

TEST_F(TextSelectionTest, WholeParagraphsGrowTheRangeToParagraphBoundaries)
{
    addColumn(20, 100);
    // Paragraph A is items 0..9, B 10..19, C 20..24 (each with its separator last).
    setText(U"aaaa bbbb\ncccc dddd\neeee");
    struct Case {
        long from;
        long to;
        long start;
        long end;
    };
    // The start moves back to the first item of its paragraph. The end moves past the next
    // separator unless it already stands on a boundary: 14 becomes 20, but 20 stays 20 and does
    // not run on to 25.
    const Case cases[] = {
        {3, 20, 0, 20},  // ends just after B's separator: A and B, the end kept
        {3, 14, 0, 20},  // middle of A to middle of B: up to C's first item
        {12, 15, 10, 20}, // inside B: B with its separator
        {22, 25, 20, 25}, // to the flow's end: C, the end kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // The later cursor is passed first, so growing has to use the sorted start and end and not
        // the order in which the cursors were given.
        m_selection.setTextRangeSelection(at(c.to), at(c.from), false, SelectionManager_IF::kCharacterMode);
        // The previous case left its notice in the log; without this the check for exactly one
        // entry would fail from the second case on.
        m_sink.log.clear();
        m_selection.selectWholeParagraphs(true);
        EXPECT_EQ(indexOfCursor(m_selection.getTextSelection()->getStart()), c.start);
        EXPECT_EQ(indexOfCursor(m_selection.getTextSelection()->getEnd()), c.end);
        EXPECT_EQ(m_selection.getTextSelectionMode(), SelectionManager_IF::kParagraphMode);
        EXPECT_EQ(m_sink.log, Log{"text"});
    }
    m_selection.setTextSelection(at(3), false);
    m_sink.log.clear();
    // A notice is requested, but a caret has no range to grow, so the call changes nothing and
    // stays silent.
    m_selection.selectWholeParagraphs(true);
    EXPECT_FALSE(m_selection.hasTextRange()) << "a caret is not extended";
    EXPECT_TRUE(m_sink.log.empty());
}

TEST_F(TextSelectionTest, ParagraphTestsOfARange)
{
    addColumn(20, 100);
    setText(U"aaaa bbbb\ncccc dddd\neeee");
    struct Case {
        long from;
        long to;
        int mode;
        bool containsEnd;
        bool spans;
        bool endsWithEnd;
        int64_t items;
    };
    // The separators are items 9 and 19, and the end index is exclusive. Range 5 to 10 has item 9
    // as its last, so it ends with a paragraph end without entering B. Range 5 to 12 passes item 9
    // and stops after 11, so it spans two paragraphs but does not end with a separator. In
    // paragraph mode even 2 to 5 counts as containing a paragraph end.
    const Case cases[] = {
        {2, 5, SelectionManager_IF::kCharacterMode, false, false, false, 3},
        {2, 5, SelectionManager_IF::kParagraphMode, true, false, false, 3},
        {5, 10, SelectionManager_IF::kCharacterMode, true, false, true, 5},  // A's separator last
        {5, 12, SelectionManager_IF::kWordMode, true, true, false, 7},
        {5, 20, SelectionManager_IF::kCharacterMode, true, true, true, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        m_selection.setTextRangeSelection(at(c.from), at(c.to), false, c.mode);
        EXPECT_EQ(m_selection.rangeContainsParagraphEnd(), c.containsEnd);
        EXPECT_EQ(m_selection.rangeSpansParagraphs(), c.spans);
        EXPECT_EQ(m_selection.rangeEndsWithParagraphEnd(), c.endsWithEnd);
        EXPECT_EQ(m_selection.countTextRangeItems(), c.items);
    }
    // The caret stands right before A's separator, yet all three tests are false because they need
    // a range.
    m_selection.setTextSelection(at(9), false);
    EXPECT_FALSE(m_selection.rangeContainsParagraphEnd());
    EXPECT_FALSE(m_selection.rangeSpansParagraphs());
    EXPECT_FALSE(m_selection.rangeEndsWithParagraphEnd());
    EXPECT_EQ(m_selection.countTextRangeItems(), 0);
}

} // namespace
} // namespace Q7_NS::test

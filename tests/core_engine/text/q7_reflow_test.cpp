#include "reflow_fixture.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_paragraph_iterator.h"
#include "core_engine/hyphenation/q7_hyphenator.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/text/q7_baseline_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_glyph_node_factory_if.h"
#include "core_engine/text/q7_glyph_runs.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_layout_viewers.h"
#include "core_engine/text/q7_le_straight_baseline.h"
#include "core_engine/text/q7_line_alignment.h"
#include "core_engine/text/q7_reflow.h"
#include "support/fake_graphic_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

using Lines = std::vector<std::string>;

std::vector<double> depths(const LEFlowContainer_IF& container)
{
    std::vector<double> result;
    for (std::size_t i = 0; i < container.baselineCount(); ++i)
        result.push_back(container.baselineAt(i).depth());
    return result;
}

TEST_F(ReflowTest, LinesStepByLineHeightAndParagraphsByTheLargerSpace)
{
    auto& column = addColumn(20, 100);
    struct Case {
        double after;  // of the first paragraph
        double before; // of the second
    };
    for (const Case& c : {Case{3.0, 1.0}, Case{1.0, 4.0}, Case{0.0, 0.0}}) {
        const int32_t first = paraStyleIndex([&](CSParaStyle& s) { s.layout.padding_after = c.after; });
        const int32_t second = paraStyleIndex([&](CSParaStyle& s) { s.layout.padding_before = c.before; });
        setText(U"aaaa bbbb cccc dddd eeee\nffff", {first, second});
        EXPECT_EQ(lines(column), (Lines{"aaaa bbbb cccc dddd", "eeee", "ffff"}));

        const LineMetrics metrics = lineMetricsForStyle(*ContentStyleManagerImpl::instance().getCSParaStyleHandle(
            static_cast<uint32_t>(first)));
        const std::vector<double> at = depths(column);
        ASSERT_EQ(at.size(), 3U);
        EXPECT_DOUBLE_EQ(at[0], metrics.topAscent);
        EXPECT_DOUBLE_EQ(at[1] - at[0], metrics.lineHeight);
        EXPECT_DOUBLE_EQ(at[2] - at[1], metrics.descent + metrics.lineGap + std::max(c.after, c.before) +
                                            metrics.ascent);
        EXPECT_FALSE(m_flow->overflow());
    }
}

// Fault: a line without nodes (no glyph factory installed, or nothing drawn on it) was asked
// for its last node, which an empty line does not have.
TEST_F(ReflowTest, LinesWithoutNodesStillEndTheirParagraphs)
{
    auto& column = addColumn(20, 100);
    const GlyphNodeFactorySeam::Scoped noGlyphNodes(nullptr);
    setText(U"aaaa\nbbbb\ncccc");
    ASSERT_EQ(column.baselineCount(), 3U);
    EXPECT_EQ(column.baselineAt(0).getChildCount(), 0U);
    EXPECT_FALSE(m_flow->overflow());
}

TEST_F(ReflowTest, TextRunsThroughTheColumnsAndTheRestStaysInOvermatter)
{
    // Lines of 10 mm, three to a column of 8 mm.
    addColumn(10, 8);
    addColumn(10, 8);
    setText(U"one two three four five six seven eight nine ten eleven twelve");
    EXPECT_EQ(lines(*m_columns[0]), (Lines{"one two", "three four", "five six"}));
    EXPECT_EQ(lines(*m_columns[1]), (Lines{"seven", "eight nine", "ten eleven"}));
    EXPECT_TRUE(m_flow->overflow());
    EXPECT_FALSE(m_columns[0]->hasOverflowMarker());
    EXPECT_TRUE(m_columns[1]->hasOverflowMarker());
    EXPECT_EQ(indexOf(*m_flow, m_columns[1]->overflowPosition()), 56); // the "t" of "twelve"

    // Deleting everything but the final mark leaves one empty line and no marker.
    m_flow->erase(m_flow->begin(), std::prev(m_flow->end()));
    EXPECT_EQ(lines(*m_columns[0]), (Lines{""}));
    EXPECT_TRUE(lines(*m_columns[1]).empty());
    EXPECT_FALSE(m_flow->overflow());
    EXPECT_FALSE(m_columns[1]->hasOverflowMarker());
}

TEST_F(ReflowTest, AFlowWithNoRoomOverflowsAtItsFirstItem)
{
    struct Case {
        const char* name;
        double width;
        double height;
        int columns;
    };
    for (const Case& c : {Case{"too low", 50, 1, 2}, Case{"no width", 0, 50, 1}, Case{"no containers", 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        m_flow->flowContainers().clear();
        for (int i = 0; i < c.columns; ++i)
            addColumn(c.width, c.height);
        setText(U"some text\nmore");
        EXPECT_TRUE(m_flow->overflow());
        for (const LEFlowContainer_IF* container : m_flow->flowContainers())
            EXPECT_EQ(container->baselineCount(), 0U);
        if (c.columns > 0) {
            EXPECT_EQ(indexOf(*m_flow, m_flow->flowContainers().back()->overflowPosition()), 0);
        }
    }
}

TEST_F(ReflowTest, AParagraphMarkedTopOfContainerStartsTheNextContainer)
{
    addColumn(20, 30);
    addColumn(20, 30);
    const int32_t top = paraStyleIndex([](CSParaStyle& s) { s.layout.top_of_container = true; });
    setText(U"first\nsecond\nthird", {top, top, m_styleIndex});
    // The first paragraph is at a container's start already: the setting changes nothing.
    EXPECT_EQ(lines(*m_columns[0]), (Lines{"first"}));
    EXPECT_EQ(lines(*m_columns[1]), (Lines{"second", "third"}));
    EXPECT_DOUBLE_EQ(m_columns[1]->baselineAt(0).depth(), lineMetricsForStyle(paraStyle()).topAscent);
}

TEST_F(ReflowTest, ALongWordIsSplitOnlyWhenTwentyItemsFitOrNothingWiderFollows)
{
    const std::u32string word45(45, U'x');
    const std::u32string word15(15, U'y');
    auto& column = addColumn(30, 50);
    setText(U"ab " + word45 + U" cd");
    EXPECT_EQ(lines(column), (Lines{"ab", std::string(30, 'x'), std::string(15, 'x') + " cd"}));

    // Fewer than 20 items of the word fit; no later line is wider, so waiting would push the
    // whole rest of the flow into overmatter: the piece is placed.
    m_flow->flowContainers().clear();
    auto& narrow = addColumn(10, 50);
    setText(word15 + U" z");
    EXPECT_EQ(lines(narrow), (Lines{std::string(10, 'y'), std::string(5, 'y') + " z"}));
    EXPECT_FALSE(m_flow->overflow());
}

TEST_F(ReflowTest, AWordBesideARunaroundWaitsForTheWiderStretch)
{
    // Runaround across x 10..25 at the first lines: segments [0, 10] and [25, 40].
    auto& column = addColumn(40, 30);
    pw_test::FakeGraphicNode graphic("runaround");
    graphic.enableRunaround(10, 24, 15, 6, 0.0);
    std::set<LEGraphic_IF*> graphics{&graphic};
    ASSERT_TRUE(column.applyRunarounds(graphics));
    setText(U"ab abcdefghijkl mn");
    const LEBaseline_IF& first = column.baselineAt(0);
    ASSERT_EQ(first.segments().size(), 2U);
    EXPECT_EQ(lines(column).at(0), "ab abcdefghijkl mn");
    // "ab" in the first stretch; the 12-letter word moved on to the second instead of splitting.
    std::unique_ptr<IterRO_IF<LE_IF*>> nodes = first.getChildIteratorRO();
    nodes->first();
    nodes->next();
    nodes->next();
    nodes->next(); // past "ab" and its blank
    EXPECT_DOUBLE_EQ(nodes->current()->getLocation().position.x, 25.0);
}

TEST_F(ReflowTest, AWordPieceOfTwentyItemsIsSetBesideARunaroundAtOnce)
{
    // Stretches [0, 22] and [30, 60]: 22 letters of a 40-letter word fit the first.
    auto& column = addColumn(60, 30);
    pw_test::FakeGraphicNode graphic("runaround");
    graphic.enableRunaround(22, 24, 8, 6, 0.0);
    std::set<LEGraphic_IF*> graphics{&graphic};
    ASSERT_TRUE(column.applyRunarounds(graphics));
    setText(std::u32string(40, U'w'));
    EXPECT_EQ(lines(column).at(0), std::string(40, 'w'));
    std::unique_ptr<IterRO_IF<LE_IF*>> nodes = column.baselineAt(0).getChildIteratorRO();
    nodes->first();
    for (int i = 0; i < 22; ++i)
        nodes->next();
    EXPECT_DOUBLE_EQ(nodes->current()->getLocation().position.x, 30.0);
}

TEST_F(ReflowTest, ALineWithNoFreeStretchStaysEmptyAndTheFirstLineIndentWaits)
{
    auto& column = addColumn(40, 30);
    pw_test::FakeGraphicNode graphic("runaround");
    graphic.enableRunaround(-5, 26, 50, 10, 0.0); // covers the column's first line
    std::set<LEGraphic_IF*> graphics{&graphic};
    ASSERT_TRUE(column.applyRunarounds(graphics));
    const int32_t indented = paraStyleIndex([](CSParaStyle& s) {
        s.layout.first_indent = 3.0;
        s.layout.left_indent = 1.0;
    });
    setText(std::u32string(U"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii"), {indented});
    const Lines text = lines(column);
    ASSERT_GE(text.size(), 3U);
    EXPECT_EQ(text[0], "");
    EXPECT_TRUE(column.baselineAt(0).segments().empty());
    std::unique_ptr<IterRO_IF<LE_IF*>> second = column.baselineAt(1).getChildIteratorRO();
    second->first();
    EXPECT_DOUBLE_EQ(second->current()->getLocation().position.x, 3.0);
    std::unique_ptr<IterRO_IF<LE_IF*>> third = column.baselineAt(2).getChildIteratorRO();
    third->first();
    EXPECT_DOUBLE_EQ(third->current()->getLocation().position.x, 1.0);
}

/// The lines of the container as node addresses, to tell kept lines from new ones.
std::vector<const LEBaseline_IF*> lineObjects(const LEFlowContainer_IF& container)
{
    std::vector<const LEBaseline_IF*> result;
    for (std::size_t i = 0; i < container.baselineCount(); ++i)
        result.push_back(&container.baselineAt(i));
    return result;
}

TEST_F(ReflowTest, AnEditLaysOutAgainOnlyUntilTheLinesMeetTheOldOnes)
{
    auto& column = addColumn(12, 60);
    setText(U"alpha beta gamma\ndelta epsilon\nzeta eta theta");
    const Lines before = lines(column);
    ASSERT_EQ(before, (Lines{"alpha beta", "gamma", "delta", "epsilon", "zeta eta", "theta"}));
    const std::vector<const LEBaseline_IF*> old = lineObjects(column);

    // A letter in "beta" changes no break: the second paragraph's lines stay as they were.
    m_flow->insertItem(m_flow->iteratorAt(8), std::make_unique<CodePointCSItem>('x', 0, 0));
    EXPECT_EQ(lines(column), (Lines{"alpha bexta", "gamma", "delta", "epsilon", "zeta eta", "theta"}));
    std::vector<const LEBaseline_IF*> now = lineObjects(column);
    EXPECT_NE(now[0], old[0]);
    EXPECT_EQ(std::vector<const LEBaseline_IF*>(now.begin() + 2, now.end()),
              std::vector<const LEBaseline_IF*>(old.begin() + 2, old.end()));

    // Two more letters push "bexyyta" down a line, and every later line with it.
    m_flow->insertItem(m_flow->iteratorAt(9), std::make_unique<CodePointCSItem>('y', 0, 0));
    m_flow->insertItem(m_flow->iteratorAt(9), std::make_unique<CodePointCSItem>('y', 0, 0));
    EXPECT_EQ(lines(column), (Lines{"alpha", "bexyyta", "gamma", "delta", "epsilon", "zeta eta", "theta"}));
    const std::vector<double> moved = depths(column);
    ASSERT_EQ(moved.size(), 7U);
    EXPECT_DOUBLE_EQ(moved[6] - moved[5], lineMetricsForStyle(paraStyle()).lineHeight);

    // Typing in the last paragraph lays out that paragraph's two lines only.
    now = lineObjects(column);
    m_flow->insertItem(std::prev(m_flow->end()), std::make_unique<CodePointCSItem>('s', 0, 0));
    EXPECT_EQ(lines(column).back(), "thetas");
    const std::vector<const LEBaseline_IF*> after = lineObjects(column);
    EXPECT_EQ(std::vector<const LEBaseline_IF*>(after.begin(), after.end() - 2),
              std::vector<const LEBaseline_IF*>(now.begin(), now.end() - 2));
    EXPECT_NE(after[5], now[5]);
    EXPECT_EQ(depths(column), moved);
}

namespace {

/// Answers plain glyphs and marks as the values a straight line keeps, the way the layout
/// tree's own factory does.
class KeptGlyphFactory : public pw_test::RecordingGlyphNodeFactory {
public:
    bool makePlainGlyph(const GlyphNodeRequest& request, const CSItemPlacement& placement, PlainGlyph& glyph) override
    {
        const GlyphRunStyle& run = GlyphRunStyle::pooled(HandleType<GlyphRenderStyle>(), placement.ascent,
                                                         placement.descent, placement.baselineShift, request.mark);
        if (!LEGlyphCSItem::fits(run, placement.expansionIndex, placement.expansionLength) ||
            !run.noteInk(request.glyph, request.bounds))
            return false;
        glyph.position = placement.contentPosition;
        glyph.along = 0.0;
        glyph.glyph = static_cast<uint32_t>(request.glyph);
        glyph.expansionIndex = static_cast<uint64_t>(placement.expansionIndex);
        glyph.expansionLength = static_cast<uint64_t>(placement.expansionLength);
        glyph.run = run.index();
        return true;
    }
    std::unique_ptr<LE_IF> makeGlyphContentNode(const GlyphNodeRequest& request,
                                                const CSItemPlacement& placement) override
    {
        PlainGlyph glyph{};
        return makePlainGlyph(request, placement, glyph) ? LEGlyphCSItem::make(glyph) : nullptr;
    }
};

} // namespace

// Lines keep their plain glyphs as values; layout's own walks over the lines of a story
// (finding where an edit's paragraph starts, where the new lines meet the old ones, the
// paragraph ends noted for the next edit) must read them without making nodes, or every
// edit would give a long story back the nodes it saved. An edit may make the nodes of the
// few lines its cursors stand on (the story's first line, the edited paragraph's), never
// those of the story it only walks past; and the text comes out the same.
TEST_F(ReflowTest, AnEditMakesNoNodesForTheLinesItOnlyWalksPast)
{
    const GlyphNodeFactorySeam::Scoped kept(std::make_shared<KeptGlyphFactory>());
    auto& column = addColumn(12, 400);
    std::u32string text = U"alpha beta gamma";
    for (int paragraph = 0; paragraph < 12; ++paragraph)
        text += U"\ndelta epsilon\nzeta eta theta";
    setText(text);
    const auto linesWithNodes = [&column] {
        std::size_t count = 0;
        for (std::size_t line = 0; line < column.baselineCount(); ++line) {
            const auto* straight = dynamic_cast<const LEStraightBaseline*>(&column.baselineAt(line));
            EXPECT_NE(straight, nullptr);
            if (straight && straight->keptGlyphCount() == 0)
                ++count;
        }
        return count;
    };
    ASSERT_GE(column.baselineCount(), 40U);
    EXPECT_EQ(linesWithNodes(), 0U);

    // A letter that changes no break, then letters that push every later line down, then
    // Return in the first paragraph.
    m_flow->insertItem(m_flow->iteratorAt(8), std::make_unique<CodePointCSItem>('x', 0, 0));
    EXPECT_LE(linesWithNodes(), 3U);
    m_flow->insertItem(m_flow->iteratorAt(9), std::make_unique<CodePointCSItem>('y', 0, 0));
    m_flow->insertItem(m_flow->iteratorAt(9), std::make_unique<CodePointCSItem>('y', 0, 0));
    EXPECT_LE(linesWithNodes(), 3U);
    m_flow->insertItem(m_flow->iteratorAt(6),
                       std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, m_styleIndex, 0));
    EXPECT_LE(linesWithNodes(), 3U);
    const Lines now = lines(column);
    ASSERT_GT(now.size(), 5U);
    EXPECT_EQ(Lines(now.begin(), now.begin() + 5), (Lines{"alpha", "bexyyta", "gamma", "delta", "epsilon"}));
    EXPECT_EQ(now.back(), "theta");
}

// The pass that finishes what an edit left pending (as an export does, all at once) walks the
// old lines of the rest of the story to find where its new lines meet them: it reads their kept
// glyphs and makes no node for a line it only walks past. A long book's worth of nodes made at
// once would keep the pool's room for them for good.
TEST_F(ReflowTest, FinishingPendingLayoutMakesNoNodesForTheOldLinesItWalksPast)
{
    const GlyphNodeFactorySeam::Scoped kept(std::make_shared<KeptGlyphFactory>());
    struct FirstColumnShown final : LayoutViewer_IF {
        FirstColumnShown() { addLayoutViewer(*this); }
        ~FirstColumnShown() override { removeLayoutViewer(*this); }
        long lastShownContainer(const Flow&) const override { return 0; }
    };
    for (int i = 0; i < 40; ++i)
        addColumn(20, 12);
    std::u32string text;
    for (int i = 0; i < 300; ++i)
        text += U"word" + std::u32string(1, static_cast<char32_t>(U'a' + i % 26)) + (i % 11 == 10 ? U"\n" : U" ");
    setText(text);
    std::size_t glyphs = 0;
    for (const LEFlowContainer_IF* container : m_flow->flowContainers())
        for (std::size_t line = 0; line < container->baselineCount(); ++line) {
            const auto* straight = dynamic_cast<const LEStraightBaseline*>(&container->baselineAt(line));
            ASSERT_TRUE(straight && straight->keptGlyphCount() != 0) << "a line made nodes";
            glyphs += straight->keptGlyphCount();
        }
    ASSERT_GT(glyphs, 1000U);
    {
        const FirstColumnShown window;
        m_flow->insertItem(m_flow->begin(), std::make_unique<CodePointCSItem>(
                                                ContentStreamItem_IF::kParagraphSeparator, m_styleIndex, 0));
    }
    ASSERT_TRUE(m_flow->layoutPending());
    // The nodes of the first line (which the pass leaves) stay alive throughout, so the pool
    // keeps the room of the most nodes alive at once.
    ASSERT_NE(m_columns[0]->baselineAt(0).getFirstChild(), nullptr);
    const std::size_t room = PooledAllocation<LEGlyphCSItem>::capacityOnThisThread();
    m_flow->finishLayout();
    EXPECT_FALSE(m_flow->layoutPending());
    EXPECT_LT(PooledAllocation<LEGlyphCSItem>::capacityOnThisThread() - room, glyphs / 4)
        << "the pass made nodes for the " << glyphs << " glyphs of the lines it walked past";
}

// A cursor on a line that keeps its glyphs as values walks them as it would walk their nodes:
// the same items in both modes (a link's further glyphs in the all-mapped one only), the same
// distances and positions, the same item nearest a distance; the line makes its nodes only
// when a node is asked for, and that node is the one the cursor stands on.
TEST_F(ReflowTest, ACursorOnKeptGlyphsReadsWhatTheNodesWouldGive)
{
    const GlyphNodeFactorySeam::Scoped kept(std::make_shared<KeptGlyphFactory>());
    addColumn(30, 100);
    setText(U"alpha beta gamma delta\nepsilon zeta");
    m_flow->insertItem(m_flow->iteratorAt(6), std::make_unique<PWHyperlinkCSItem>("link", "https://example.org/", 0, 0));
    const auto& line = dynamic_cast<const LEStraightBaseline&>(m_columns[0]->baselineAt(0));
    ASSERT_NE(line.keptGlyphCount(), 0U);

    struct Walk {
        std::vector<std::pair<long, double>> items;
        std::vector<long> nearest;
        bool operator==(const Walk&) const = default;
    };
    const auto walk = [this, &line](int mode) {
        Walk walked;
        const std::unique_ptr<PW_LEBaselineCursor_IF> cursor = line.createCursor(mode);
        for (cursor->moveToFirst(); !cursor->isAtEnd(); cursor->next())
            walked.items.emplace_back(indexOf(*m_flow, cursor->currentContentPosition()), cursor->currentDistance());
        for (cursor->prev(); !cursor->isAtFirst(); cursor->prev())
            walked.items.emplace_back(indexOf(*m_flow, cursor->currentContentPosition()), cursor->currentDistance());
        for (double goal : {-1.0, 3.3, 7.9, 12.0, 100.0}) {
            cursor->moveToDistance(goal);
            walked.nearest.push_back(indexOf(*m_flow, cursor->currentContentPosition()));
        }
        return walked;
    };
    const Walk directOnValues = walk(1);
    const Walk allOnValues = walk(2);
    EXPECT_NE(line.keptGlyphCount(), 0U) << "walking the line made its nodes";
    EXPECT_GT(allOnValues.items.size(), directOnValues.items.size()) << "the link's further glyphs";

    // Asking for a node makes the line's nodes: the cursor's is the node of its item.
    const std::unique_ptr<PW_LEBaselineCursor_IF> onValues = line.createCursor(2);
    onValues->next();
    onValues->next();
    const std::unique_ptr<PW_LEBaselineCursor_IF> copy = onValues->clone();
    const LE_CSItem_IF* item = onValues->currentCSItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(line.keptGlyphCount(), 0U);
    EXPECT_TRUE(item->contentPosition() == onValues->currentContentPosition());
    EXPECT_EQ(item->baselineDistance(), onValues->currentDistance());
    EXPECT_TRUE(copy->equals(*onValues));
    copy->next();
    EXPECT_FALSE(copy->equals(*onValues));
    EXPECT_TRUE(onValues->isBefore(*copy));

    EXPECT_EQ(walk(1), directOnValues);
    EXPECT_EQ(walk(2), allOnValues);
}

TEST_F(ReflowTest, AnEditBeforeAParagraphInTheNextContainerReplacesItsOwnLines)
{
    addColumn(20, 30);
    addColumn(20, 30);
    const int32_t top = paraStyleIndex([](CSParaStyle& s) { s.layout.top_of_container = true; });
    setText(U"first\npamra\nthird", {m_styleIndex, m_styleIndex, top});
    const LEBaseline_IF* third = &m_columns[1]->baselineAt(0);
    m_flow->insertItem(m_flow->iteratorAt(7), std::make_unique<CodePointCSItem>('z', 0, 0));
    EXPECT_EQ(lines(*m_columns[0]), (Lines{"first", "pzamra"}));
    EXPECT_EQ(lines(*m_columns[1]), (Lines{"third"}));
    EXPECT_EQ(&m_columns[1]->baselineAt(0), third);
}

TEST_F(ReflowTest, AnEditFindsItsPlaceAfterOtherFlowsWereLaidOutMeanwhile)
{
    addColumn(12, 40);
    addColumn(12, 40);
    setText(U"alpha beta\ngamma delta\nepsilon zeta eta\ntheta iota");
    // Enough other flows laid out in between that this one's notes of its paragraph ends are
    // dropped: the edit walks the lines, and the next edits use what the walk noted.
    std::vector<std::unique_ptr<Flow>> others;
    for (int i = 0; i < 6; ++i) {
        others.push_back(std::make_unique<Flow>(10 + i));
        addColumn(*others.back(), 12, 40);
        setText(*others.back(), U"kappa lambda\nmu nu xi");
    }
    for (const std::size_t at : {13U, 14U, 26U, 3U, 40U}) {
        m_flow->insertItem(m_flow->iteratorAt(at), std::make_unique<CodePointCSItem>('x', 0, 0));
        const auto incremental = snapshot(*m_flow);
        reflowFlow(*m_flow);
        ASSERT_EQ(incremental, snapshot(*m_flow)) << "after an insert at " << at;
        setText(*others[at % others.size()], U"omicron pi\nrho");
    }
    EXPECT_EQ(lines(*m_columns[0]).front(), "alpxha beta");
    for (auto& other : others)
        other->flowContainers().clear();
    m_columns.resize(2);
}

TEST_F(ReflowTest, AnEditReplacesTheEmptyLinesBesideARunaroundToo)
{
    // The runaround takes the whole width of a band in the middle: lines there stay empty,
    // and no layout cursor can stand on them.
    auto& column = addColumn(20, 40);
    pw_test::FakeGraphicNode graphic("runaround");
    graphic.enableRunaround(-5, 18, 30, 6, 0.0);
    std::set<LEGraphic_IF*> graphics{&graphic};
    ASSERT_TRUE(column.applyRunarounds(graphics));
    std::u32string text;
    for (int i = 0; i < 4; ++i)
        text += U"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo ";
    setText(text);
    const Lines before = lines(column);
    ASSERT_NE(std::find(before.begin(), before.end(), ""), before.end());

    for (std::size_t at : {2U, 40U, 3U}) {
        m_flow->insertItem(m_flow->iteratorAt(at), std::make_unique<CodePointCSItem>('x', 0, 0));
        const auto incremental = snapshot(*m_flow);
        reflowFlow(*m_flow);
        EXPECT_EQ(incremental, snapshot(*m_flow));
    }
}

// Placing a line looks for decorations and links only in paragraphs that may hold them:
// each kind must still be found where it is, and only there.
TEST_F(ReflowTest, UnderlinesStrikethroughsAndLinksAreSetOnTheLinesThatHoldThem)
{
    auto& column = addColumn(40, 100);
    const int32_t under = paraStyleIndex([](CSParaStyle& s) { s.itemStyle.underline = true; });
    const int32_t struck = paraStyleIndex([](CSParaStyle& s) { s.itemStyle.strikethrough = true; });
    setText(U"plain\nunder\nstruck\nlink \nplain", {m_styleIndex, under, struck, m_styleIndex, m_styleIndex});
    m_flow->insertItem(m_flow->iteratorAt(24), std::make_unique<PWHyperlinkCSItem>("xy", "https://example.org/", 0, 0));
    // The lines show a link's glyphs as "#".
    ASSERT_EQ(lines(column), (Lines{"plain", "under", "struck", "link ##", "plain"}));

    struct Expected {
        std::size_t decorations;
        std::size_t links;
    };
    const Expected expected[] = {{0, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 0}};
    for (std::size_t line = 0; line < std::size(expected); ++line) {
        SCOPED_TRACE(line);
        const auto& baseline = dynamic_cast<const LEStraightBaseline&>(column.baselineAt(line));
        EXPECT_EQ(baseline.decorations().getChildCount(), expected[line].decorations);
        EXPECT_EQ(baseline.links().getChildCount(), expected[line].links);
    }
}

/// Applies the same random edits to two flows of equal columns: the first is laid out again
/// incrementally by its own edits, the second completely after each one.
class ReflowOracleTest : public ReflowTest {
protected:
    static constexpr int kColumns = 5;

    void SetUp() override
    {
        ReflowTest::SetUp();
        m_twin = std::make_unique<Flow>(2);
        for (Flow* flow : {m_flow.get(), m_twin.get()}) {
            for (int i = 0; i < kColumns; ++i)
                addColumn(*flow, 24, 18);
        }
        m_graphic.enableRunaround(8, 6, 8, 5, 0.0);
        std::set<LEGraphic_IF*> graphics{&m_graphic};
        m_columns[1]->applyRunarounds(graphics);
        m_columns[kColumns + 1]->applyRunarounds(graphics);

        m_itemStyles = {0, itemStyleIndex("FakeSans", 3.0), itemStyleIndex("FakeSerif", 1.5)};
        m_paraStyles = {
            m_styleIndex,
            paraStyleIndex([](CSParaStyle& s) { s.layout.justification_type = ParagraphLayoutAttributes::FullJustify; }),
            paraStyleIndex([](CSParaStyle& s) {
                s.layout.padding_before = 1.5;
                s.layout.first_indent = 2.0;
            }),
            paraStyleIndex([](CSParaStyle& s) {
                s.layout.padding_after = 2.5;
                s.layout.justification_type = ParagraphLayoutAttributes::CentreRagged;
                s.layout.right_indent = 1.0;
            }),
            paraStyleIndex([](CSParaStyle& s) { s.layout.top_of_container = true; }),
            paraStyleIndex([this](CSParaStyle& s) {
                s.itemStyle = CSItemStyle(m_font, 3.0);
                s.layout.left_indent = 1.0;
            }),
        };
    }

    void TearDown() override
    {
        m_twin->flowContainers().clear();
        ReflowTest::TearDown();
    }

    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }

    /// One random edit applied to both flows; returns what it did.
    std::string edit()
    {
        const std::size_t size = m_flow->size();
        const std::size_t kind = pick(20);
        std::ostringstream what;
        if (kind < 7) {
            static const std::u32string letters = U"abcdefghij klmnopq rstuvw xyz   ";
            const std::size_t at = pick(size);
            const char32_t c = letters[pick(letters.size())];
            const int32_t style = m_itemStyles[pick(m_itemStyles.size())];
            what << "insert " << static_cast<int>(c) << " style " << style << " at " << at;
            for (Flow* flow : {m_flow.get(), m_twin.get()})
                flow->insertItem(flow->iteratorAt(at), std::make_unique<CodePointCSItem>(c, style, 0));
        } else if (kind < 8) {
            const std::size_t at = pick(size);
            const int32_t style = m_paraStyles[pick(m_paraStyles.size())];
            what << "split at " << at << " style " << style;
            for (Flow* flow : {m_flow.get(), m_twin.get()})
                flow->insertItem(flow->iteratorAt(at), std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, style, 0));
        } else if (kind < 14) {
            // Erasing a mark joins two paragraphs; the final mark is refused.
            const std::size_t at = pick(size);
            what << "erase at " << at;
            for (Flow* flow : {m_flow.get(), m_twin.get()}) {
                flow->eraseItem(flow->iteratorAt(at));
            }
        } else if (kind < 15) {
            const std::size_t first = pick(size - 1);
            const std::size_t last = std::min(size - 1, first + 1 + pick(12));
            what << "erase " << first << ".." << last;
            for (Flow* flow : {m_flow.get(), m_twin.get()}) {
                // A range up to the end holds the final mark and is refused.
                flow->erase(flow->iteratorAt(first), flow->iteratorAt(last));
            }
        } else if (kind < 19) {
            const std::size_t first = pick(size - 1);
            const std::size_t last = std::min(size - 1, first + 1 + pick(15));
            const int32_t style = m_itemStyles[pick(m_itemStyles.size())];
            what << "style " << first << ".." << last << " to " << style;
            for (Flow* flow : {m_flow.get(), m_twin.get()}) {
                for (auto at = flow->iteratorAt(first); at != flow->iteratorAt(last); ++at)
                    if (!(*at)->isParagraphSeparator())
                        (*at)->setStyleIndex(style);
                flow->relayoutRange(flow->iteratorAt(first), flow->iteratorAt(last));
            }
        } else {
            const std::size_t at = pick(size);
            const int32_t style = m_paraStyles[pick(m_paraStyles.size())];
            what << "paragraph style " << style << " at " << at;
            for (Flow* flow : {m_flow.get(), m_twin.get()}) {
                auto mark = flow->iteratorAt(at);
                while (!(*mark)->isParagraphSeparator())
                    ++mark;
                (*mark)->setStyleIndex(style);
                flow->relayoutRange(mark, std::next(mark));
            }
        }
        reflowFlow(*m_twin);
        return what.str();
    }

    std::unique_ptr<Flow> m_twin;
    pw_test::FakeGraphicNode m_graphic{"runaround"};
    std::vector<int32_t> m_itemStyles;
    std::vector<int32_t> m_paraStyles;
    std::mt19937 m_random{20261212};
};

TEST_F(ReflowOracleTest, EveryIncrementalLayoutEqualsAFullOne)
{
    std::u32string text;
    for (int i = 0; i < 30; ++i)
        text += (i % 9 == 8) ? U"para\n" : U"word" + std::u32string(static_cast<std::size_t>(i % 5), U'w') + U" ";
    setText(*m_flow, text, {m_paraStyles[0], m_paraStyles[2], m_paraStyles[1]});
    setText(*m_twin, text, {m_paraStyles[0], m_paraStyles[2], m_paraStyles[1]});
    ASSERT_EQ(snapshot(*m_flow), snapshot(*m_twin));

    int overflowing = 0;
    for (int step = 0; step < 300; ++step) {
        const std::string what = edit();
        SCOPED_TRACE("edit " + std::to_string(step) + ": " + what);
        ASSERT_EQ(snapshot(*m_flow), snapshot(*m_twin));
        ASSERT_EQ(m_flow->overflow(), m_twin->overflow());
        if (m_twin->overflow()) {
            ++overflowing;
            ASSERT_EQ(indexOf(*m_flow, m_flow->flowContainers().back()->overflowPosition()),
                      indexOf(*m_twin, m_twin->flowContainers().back()->overflowPosition()));
        }
        ASSERT_EQ(m_flow->flowContainers().back()->hasOverflowMarker(), m_twin->overflow());
    }
    // The fixture is sized so that the text overflows now and then, and fits now and then.
    EXPECT_GT(overflowing, 0) << "never overflows";
    EXPECT_LT(overflowing, 300) << "never fits";
}

/// The oracle's edits while a window shows the first column only: each edit lays out at once
/// up to the end of that column and leaves the rest pending, to be laid out in slices or whole.
class DeferredReflowOracleTest : public ReflowOracleTest, private LayoutViewer_IF {
protected:
    void SetUp() override
    {
        ReflowOracleTest::SetUp();
        addLayoutViewer(*this);
    }
    void TearDown() override
    {
        removeLayoutViewer(*this);
        ReflowOracleTest::TearDown();
    }

    long lastShownContainer(const Flow& flow) const override
    {
        // The twin is laid out whole after every edit anyway.
        return &flow == m_flow.get() ? 0 : static_cast<long>(flow.flowContainers().size()) - 1;
    }

    static std::vector<std::pair<std::size_t, LineSnapshot>> shown(const Flow& flow)
    {
        std::vector<std::pair<std::size_t, LineSnapshot>> lines = snapshot(flow);
        lines.erase(std::remove_if(lines.begin(), lines.end(), [](const auto& line) { return line.first > 0; }),
                    lines.end());
        return lines;
    }

    static bool inOrder(const Flow& flow)
    {
        double last = -1;
        for (const auto& [container, line] : snapshot(flow))
            for (const auto& node : line.nodes) {
                if (node[0] < 0)
                    continue;
                if (node[0] < last)
                    return false;
                last = node[0];
            }
        return true;
    }

    /// Pastes a few words and a paragraph mark at a random place of both flows.
    std::string paste()
    {
        ContentStream words(ContentStream::Separator::None);
        for (char32_t c : std::u32string(U"pasted words"))
            words.pushBack(std::make_unique<CodePointCSItem>(c, 0, 0));
        words.pushBack(std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, m_styleIndex, 0));
        words.pushBack(std::make_unique<CodePointCSItem>(U'z', 0, 0));
        const std::size_t at = pick(m_flow->size());
        for (Flow* flow : {m_flow.get(), m_twin.get()})
            flow->insert(flow->iteratorAt(at), words.begin(), words.end());
        reflowFlow(*m_twin);
        return "paste at " + std::to_string(at);
    }

    /// Pastes a run of `words` words with no paragraph mark, in random styles, at a random place
    /// of both flows: its paragraph runs past every column.
    std::string pasteLongRun(int wordCount)
    {
        ContentStream words(ContentStream::Separator::None);
        for (int word = 0; word < wordCount; ++word)
            for (char32_t c : U"run" + std::u32string(static_cast<std::size_t>(word % 4), U'n') + U" ")
                words.pushBack(std::make_unique<CodePointCSItem>(c, m_itemStyles[pick(m_itemStyles.size())], 0));
        const std::size_t at = pick(m_flow->size());
        for (Flow* flow : {m_flow.get(), m_twin.get()})
            flow->insert(flow->iteratorAt(at), words.begin(), words.end());
        reflowFlow(*m_twin);
        return "long run at " + std::to_string(at);
    }
};

TEST_F(DeferredReflowOracleTest, TheShownColumnIsAlwaysRightAndTheRestSettlesToAFullLayout)
{
    std::u32string text;
    for (int i = 0; i < 40; ++i)
        text += (i % 7 == 6) ? U"para\n" : U"word" + std::u32string(static_cast<std::size_t>(i % 5), U'w') + U" ";
    setText(*m_flow, text, {m_paraStyles[0], m_paraStyles[2], m_paraStyles[1]});
    setText(*m_twin, text, {m_paraStyles[0], m_paraStyles[2], m_paraStyles[1]});
    ASSERT_EQ(snapshot(*m_flow), snapshot(*m_twin));

    int deferred = 0;
    int settled = 0;
    for (int step = 0; step < 400; ++step) {
        const std::string what = pick(10) == 0 ? paste() : edit();
        SCOPED_TRACE("edit " + std::to_string(step) + ": " + what);
        deferred += m_flow->layoutPending() ? 1 : 0;
        ASSERT_TRUE(inOrder(*m_flow)) << ::testing::PrintToString(snapshot(*m_flow));
        ASSERT_EQ(shown(*m_flow), shown(*m_twin));
        switch (pick(4)) {
        case 0:
            // One paragraph at a time: a slice whose budget is spent at once.
            layOutPendingSlice(std::chrono::nanoseconds(0));
            ASSERT_TRUE(inOrder(*m_flow)) << "slice";
            ASSERT_EQ(shown(*m_flow), shown(*m_twin));
            break;
        case 1:
            m_flow->finishLayout();
            ++settled;
            ASSERT_FALSE(m_flow->layoutPending());
            ASSERT_EQ(snapshot(*m_flow), snapshot(*m_twin));
            ASSERT_EQ(m_flow->overflow(), m_twin->overflow());
            ASSERT_EQ(m_flow->flowContainers().back()->hasOverflowMarker(), m_twin->overflow());
            break;
        default:
            break;
        }
    }
    while (layOutPendingSlice(std::chrono::nanoseconds(0)) != nullptr) {
    }
    EXPECT_FALSE(m_flow->layoutPending());
    EXPECT_EQ(snapshot(*m_flow), snapshot(*m_twin));
    EXPECT_EQ(m_flow->overflow(), m_twin->overflow());
    EXPECT_GT(deferred, 40) << "edits were never left pending";
    EXPECT_GT(settled, 40);
}

TEST_F(ReflowTest, ReturnAtTheStartOfALongStoryLaysOutTheShownColumnAndLeavesTheRestPending)
{
    struct FirstColumns final : LayoutViewer_IF {
        long lastShownContainer(const Flow&) const override { return 1; }
    } viewer;
    for (int i = 0; i < 40; ++i)
        addColumn(20, 12);
    std::u32string text;
    for (int i = 0; i < 300; ++i)
        text += U"word" + std::u32string(1, static_cast<char32_t>(U'a' + i % 26)) + (i % 11 == 10 ? U"\n" : U" ");
    setText(text);
    ASSERT_FALSE(m_flow->overflow());
    const auto before = snapshot(*m_flow);

    addLayoutViewer(viewer);
    m_flow->insertItem(m_flow->begin(),
                       std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, m_styleIndex, 0));
    removeLayoutViewer(viewer);
    ASSERT_TRUE(m_flow->layoutPending());

    // The twin: the same text laid out whole.
    Flow twin(2);
    for (int i = 0; i < 40; ++i)
        addColumn(twin, 20, 12);
    setText(twin, U"\n" + text);
    const auto full = snapshot(twin);
    const auto firstColumns = [](const std::vector<std::pair<std::size_t, LineSnapshot>>& lines) {
        std::vector<std::pair<std::size_t, LineSnapshot>> result;
        for (const auto& line : lines)
            if (line.first <= 1)
                result.push_back(line);
        return result;
    };
    EXPECT_EQ(firstColumns(snapshot(*m_flow)), firstColumns(full));
    // The last column still holds its old lines: nothing there was laid out.
    EXPECT_EQ(lines(*m_flow->flowContainers().back()), lines(*m_columns[39]));
    EXPECT_NE(snapshot(*m_flow), full);

    int slices = 0;
    while (layOutPendingSlice(std::chrono::nanoseconds(0)) != nullptr)
        ++slices;
    EXPECT_GT(slices, 3);
    EXPECT_EQ(snapshot(*m_flow), full);
    EXPECT_NE(before, full);
    twin.flowContainers().clear();
}

} // namespace
} // namespace Q7_NS::test

namespace Q7_NS::test {
namespace {

/// Restores the paragraph windows of the process when a test ends.
class WindowsRestored {
public:
    explicit WindowsRestored(const ParagraphWindow& window) : m_saved(paragraphWindow()) { setParagraphWindow(window); }
    ~WindowsRestored() { setParagraphWindow(m_saved); }
    WindowsRestored(const WindowsRestored&) = delete;
    WindowsRestored& operator=(const WindowsRestored&) = delete;

private:
    ParagraphWindow m_saved;
};

/// One long paragraph of words of every length (some longer than a column), punctuation,
/// runs of blanks and hyphens, then a short one.
std::u32string longParagraph()
{
    std::mt19937 random(77);
    static const std::u32string pieces[] = {U", ", U". ", U" (", U") ", U"   ", U"-", U" ", U" ", U" ", U"; "};
    std::u32string text;
    while (text.size() < 2500) {
        const std::size_t letters = std::uniform_int_distribution<std::size_t>(1, 10)(random);
        const bool huge = std::uniform_int_distribution<int>(0, 40)(random) == 0;
        for (std::size_t i = 0; i < (huge ? 45 : letters); ++i)
            text += static_cast<char32_t>(U'a' + std::uniform_int_distribution<int>(0, 25)(random));
        text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
    }
    return text + U"\nshort last paragraph";
}

} // namespace

// A paragraph too long to lay out from all of its items at once is set window by window; the
// lines must be those the whole paragraph gives, in every alignment, beside a runaround,
// split words and overflow included, and an edit must give what a full layout gives.
TEST_F(ReflowTest, AParagraphSetWindowByWindowHasTheLinesItWouldHaveWhole)
{
    for (int i = 0; i < 6; ++i)
        addColumn(i % 2 == 0 ? 30 : 17, 60);
    pw_test::FakeGraphicNode graphic("runaround");
    graphic.enableRunaround(6, 20, 9, 8, 0.0);
    std::set<LEGraphic_IF*> graphics{&graphic};
    m_columns[2]->applyRunarounds(graphics);
    std::vector<int32_t> styles = {
        m_styleIndex,
        paraStyleIndex([](CSParaStyle& s) { s.layout.justification_type = ParagraphLayoutAttributes::FullJustify; }),
        paraStyleIndex([](CSParaStyle& s) {
            s.layout.justification_type = ParagraphLayoutAttributes::CentreRagged;
            s.layout.first_indent = 3.0;
        }),
    };
    // Hyphenation only with the generated English patterns, which the engine's start finds in
    // the build tree.
    if (std::getenv("PW_BUILD_DIR") != nullptr) {
        styles.push_back(paraStyleIndex([](CSParaStyle& s) {
            s.layout.justification_type = ParagraphLayoutAttributes::FullJustify;
            s.layout.hyphenate = true;
        }));
    }
    const std::u32string text = longParagraph();
    for (const int32_t style : styles) {
        SCOPED_TRACE(style);
        setText(text, {style});
        reflowFlow(*m_flow);
        const auto whole = snapshot(*m_flow);
        const bool overflow = m_flow->overflow();
        ASSERT_GT(whole.size(), 100u);
        {
            const WindowsRestored windows({40, 12});
            reflowFlow(*m_flow);
            EXPECT_EQ(snapshot(*m_flow), whole);
            EXPECT_EQ(m_flow->overflow(), overflow);

            // An edit in the middle of the long paragraph, laid out again incrementally.
            m_flow->insertItem(m_flow->iteratorAt(1234), std::make_unique<CodePointCSItem>('x', 0, 0));
            const auto incremental = snapshot(*m_flow);
            reflowFlow(*m_flow);
            EXPECT_EQ(incremental, snapshot(*m_flow));
        }
        reflowFlow(*m_flow);
        const auto editedWhole = snapshot(*m_flow);
        const WindowsRestored windows({40, 12});
        reflowFlow(*m_flow);
        EXPECT_EQ(snapshot(*m_flow), editedWhole);
    }
}

TEST_F(DeferredReflowOracleTest, ALongParagraphPastedAmongTheEditsSettlesToAFullLayout)
{
    // Small windows, so that the long paragraphs here are set window by window, as a long paste
    // is in a real story.
    const WindowsRestored windows({24, 6});
    std::u32string text;
    for (int i = 0; i < 30; ++i)
        text += (i % 7 == 6) ? U"para\n" : U"word" + std::u32string(static_cast<std::size_t>(i % 5), U'w') + U" ";
    setText(*m_flow, text, {m_paraStyles[0], m_paraStyles[2], m_paraStyles[1]});
    setText(*m_twin, text, {m_paraStyles[0], m_paraStyles[2], m_paraStyles[1]});
    // A pasted run of words with no paragraph mark: its paragraph runs past every column.
    int pending = 0;
    for (int step = 0; step < 200; ++step) {
        const std::size_t kind = pick(8);
        const std::string what = kind == 0 ? pasteLongRun(40) : kind == 1 ? paste() : edit();
        SCOPED_TRACE("edit " + std::to_string(step) + ": " + what);
        pending += m_flow->layoutPending() ? 1 : 0;
        ASSERT_TRUE(inOrder(*m_flow));
        ASSERT_EQ(shown(*m_flow), shown(*m_twin));
        if (pick(3) == 0) {
            while (layOutPendingSlice(std::chrono::nanoseconds(0)) != nullptr) {
            }
            ASSERT_EQ(snapshot(*m_flow), snapshot(*m_twin));
            ASSERT_EQ(m_flow->overflow(), m_twin->overflow());
        }
    }
    m_flow->finishLayout();
    EXPECT_EQ(snapshot(*m_flow), snapshot(*m_twin));
    EXPECT_GT(pending, 0) << "edits were never left pending";
}

// The oracle's 400 edits among long paragraphs, set window by window, with slices in between:
// passes stop between two lines of a long paragraph and the edits land before, inside and
// after the part that waits.
TEST_F(DeferredReflowOracleTest, EditsAmongLongParagraphsThatWaitBetweenTwoLinesSettleToAFullLayout)
{
    const WindowsRestored windows({64, 16});
    // Room for a long paragraph or two beyond the shown column.
    for (Flow* flow : {m_flow.get(), m_twin.get()})
        for (int i = 0; i < 6; ++i)
            addColumn(*flow, 24, 18);
    std::u32string text;
    for (int i = 0; i < 90; ++i)
        text += (i % 45 == 44) ? U"para\n" : U"word" + std::u32string(static_cast<std::size_t>(i % 5), U'w') + U" ";
    setText(*m_flow, text, {m_paraStyles[1], m_paraStyles[2], m_paraStyles[0]});
    setText(*m_twin, text, {m_paraStyles[1], m_paraStyles[2], m_paraStyles[0]});
    ASSERT_EQ(snapshot(*m_flow), snapshot(*m_twin));
    int pending = 0;
    int settled = 0;
    for (int step = 0; step < 400; ++step) {
        const std::size_t kind = pick(12);
        // Erases outnumber the pastes, so that the text stays about as long as it starts.
        const std::string what = kind == 0 ? pasteLongRun(30) : kind == 1 ? paste() : edit();
        SCOPED_TRACE("edit " + std::to_string(step) + ": " + what);
        pending += m_flow->layoutPending() ? 1 : 0;
        ASSERT_TRUE(inOrder(*m_flow));
        ASSERT_EQ(shown(*m_flow), shown(*m_twin));
        switch (pick(5)) {
        case 0:
        case 1:
            // A few lines on, each slice's budget spent at once.
            for (std::size_t slice = pick(4); slice > 0; --slice)
                layOutPendingSlice(std::chrono::nanoseconds(0));
            ASSERT_TRUE(inOrder(*m_flow)) << "slice";
            ASSERT_EQ(shown(*m_flow), shown(*m_twin));
            break;
        case 2:
            Flow::finishAllPendingLayout();
            ++settled;
            ASSERT_FALSE(m_flow->layoutPending());
            ASSERT_EQ(snapshot(*m_flow), snapshot(*m_twin));
            ASSERT_EQ(m_flow->overflow(), m_twin->overflow());
            break;
        default:
            break;
        }
    }
    while (layOutPendingSlice(std::chrono::nanoseconds(0)) != nullptr) {
    }
    EXPECT_EQ(snapshot(*m_flow), snapshot(*m_twin));
    EXPECT_EQ(m_flow->overflow(), m_twin->overflow());
    EXPECT_GT(pending, 40) << "edits were never left pending";
    EXPECT_GT(settled, 40);
}

} // namespace Q7_NS::test

namespace Q7_NS::test {
namespace {

/// A flow and its twin in equal columns, while a window shows the flow's first two columns:
/// the flow is laid out as a window makes it, the twin whole after every edit.
class LongParagraphStopTest : public ReflowTest, private LayoutViewer_IF {
protected:
    static constexpr long kShown = 1;

    void SetUp() override
    {
        ReflowTest::SetUp();
        m_twin = std::make_unique<Flow>(2);
    }
    void TearDown() override
    {
        removeLayoutViewer(*this);
        m_twin->flowContainers().clear();
        ReflowTest::TearDown();
    }

    long lastShownContainer(const Flow& flow) const override
    {
        return &flow == m_flow.get() ? kShown : static_cast<long>(flow.flowContainers().size()) - 1;
    }

    /// Both flows in `columns` columns hold the text, laid out whole; then the window opens.
    void start(int columns, const std::u32string& text)
    {
        for (Flow* flow : {m_flow.get(), m_twin.get()}) {
            for (int i = 0; i < columns; ++i)
                addColumn(*flow, 20, 30);
            setText(*flow, text);
        }
        addLayoutViewer(*this);
    }

    /// The same edit on both flows; the twin is then laid out whole.
    template <class Edit>
    void edit(Edit change)
    {
        for (Flow* flow : {m_flow.get(), m_twin.get()})
            change(*flow);
        reflowFlow(*m_twin);
    }

    std::vector<std::pair<std::size_t, LineSnapshot>> shown(const Flow& flow) const
    {
        std::vector<std::pair<std::size_t, LineSnapshot>> lines = snapshot(flow);
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const auto& line) { return line.first > static_cast<std::size_t>(kShown); }),
                    lines.end());
        return lines;
    }

    static std::size_t lineCount(const Flow& flow)
    {
        std::size_t count = 0;
        for (const LEFlowContainer_IF* container : flow.flowContainers())
            count += container->baselineCount();
        return count;
    }

    /// Slices of no budget until nothing is pending: the lines shown stay right throughout.
    /// Returns the number of slices.
    int settle()
    {
        int slices = 0;
        while (layOutPendingSlice(std::chrono::nanoseconds(0)) != nullptr) {
            ++slices;
            EXPECT_EQ(shown(*m_flow), shown(*m_twin)) << "slice " << slices;
            if (slices > 100000)
                break;
        }
        return slices;
    }

    std::unique_ptr<Flow> m_twin;
};

/// A paragraph of about 2,500 characters: with windows of 64 items it is set window by window.
std::u32string longText()
{
    std::u32string text;
    for (int i = 0; text.size() < 2500; ++i)
        text += U"word" + std::u32string(static_cast<std::size_t>(i % 7), static_cast<char32_t>(U'a' + i % 26)) + U" ";
    return text + U"\nshort last paragraph";
}

/// The windows that set longText() window by window, and the program's own, with which it is
/// set whole from all of its items but is still long enough to wait between two lines.
const ParagraphWindow kStopWindows[] = {{64, 16}, ParagraphWindow{}};

TEST_F(LongParagraphStopTest, AnEditStopsInsideALongParagraphOnceTheShownColumnsAreFullAndSlicesGoOnLineByLine)
{
    for (const ParagraphWindow& window : kStopWindows) {
        SCOPED_TRACE(::testing::Message() << "windows of " << window.items << " items");
        TearDown();
        SetUp();
        const WindowsRestored windows(window);
        start(60, longText());
        ASSERT_FALSE(m_twin->overflow());

        edit([](Flow& flow) { flow.insertItem(flow.iteratorAt(5), std::make_unique<CodePointCSItem>('x', 0, 0)); });
        ASSERT_TRUE(m_flow->layoutPending());
        EXPECT_EQ(shown(*m_flow), shown(*m_twin));
        // The pass went one line past the shown columns, not through the whole paragraph.
        const std::size_t shownLines = shown(*m_twin).size();
        EXPECT_LE(lineCount(*m_flow), shownLines + 3) << "the whole paragraph was laid out at once";
        ASSERT_GT(lineCount(*m_twin), shownLines + 50);

        const int slices = settle();
        EXPECT_FALSE(m_flow->layoutPending());
        EXPECT_EQ(snapshot(*m_flow), snapshot(*m_twin));
        // A slice whose budget is spent at once sets one line of the paragraph.
        EXPECT_GE(static_cast<std::size_t>(slices), lineCount(*m_twin) - shownLines - 3);
    }
}

// Whatever happens while a long paragraph waits where a pass stopped inside it, the layout
// settles to the one a full pass gives: edits before, at and after the stop, edits of the
// paragraph's end and of the text after it, finishing at once as saving, exporting, printing
// and searching do, and a paragraph that overflows the last column while it waits; the
// paragraph set window by window and whole.
TEST_F(LongParagraphStopTest, EveryEditAroundAStopInsideALongParagraphSettlesToAFullLayout)
{
    const auto insert = [](std::size_t at, char32_t c) {
        return [at, c](Flow& flow) { flow.insertItem(flow.iteratorAt(at), std::make_unique<CodePointCSItem>(c, 0, 0)); };
    };
    const auto erase = [](std::size_t first, std::size_t last) {
        return [first, last](Flow& flow) { flow.erase(flow.iteratorAt(first), flow.iteratorAt(last)); };
    };
    // The long paragraph's mark.
    const auto markIndex = [](Flow& flow) {
        std::size_t index = 0;
        auto at = flow.begin();
        while (!(*at)->isParagraphSeparator())
            ++at, ++index;
        for (++at, ++index; !(*at)->isParagraphSeparator(); ++at)
            ++index;
        return index;
    };
    struct Case {
        const char* name;
        int columns;
        std::function<void(Flow&)> change;
        bool finishAtOnce = false;
    };
    const std::vector<Case> cases = {
        {"type in the paragraph before", 60, insert(3, 'y')},
        {"type before the stop", 60, insert(40, 'y')},
        {"type where the paragraph waits", 60, insert(1900, 'y')},
        {"type and take it back", 60,
         [&](Flow& flow) {
             insert(1900, 'y')(flow);
             flow.eraseItem(flow.iteratorAt(1900));
         }},
        {"erase across the stop", 60, erase(150, 700)},
        {"erase where the paragraph waits", 60, erase(1500, 1530)},
        {"split the waiting part", 60, insert(1800, ContentStreamItem_IF::kParagraphSeparator)},
        {"join with the next paragraph", 60, [&](Flow& flow) { flow.eraseItem(flow.iteratorAt(markIndex(flow))); }},
        {"type in the next paragraph", 60, [&](Flow& flow) { insert(markIndex(flow) + 3, 'y')(flow); }},
        {"restyle where the paragraph waits", 60,
         [](Flow& flow) {
             for (auto at = flow.iteratorAt(1600); at != flow.iteratorAt(1700); ++at)
                 (*at)->setStyleIndex(0);
             flow.relayoutRange(flow.iteratorAt(1600), flow.iteratorAt(1700));
         }},
        {"finish at once", 60, [](Flow&) {}, true},
        {"overflow while waiting", 8, [](Flow&) {}},
        {"overflow and finish at once", 8, [](Flow&) {}, true},
    };
    for (const ParagraphWindow& window : kStopWindows) {
        for (const Case& test : cases) {
            SCOPED_TRACE(::testing::Message() << test.name << ", windows of " << window.items << " items");
            TearDown();
            SetUp();
            const WindowsRestored windows(window);
            start(test.columns, U"a first paragraph\n" + longText());
            edit(insert(25, 'x'));
            ASSERT_TRUE(m_flow->layoutPending());
            // A few lines further on, the stop lies inside the paragraph beyond the shown columns.
            for (int i = 0; i < 4; ++i)
                layOutPendingSlice(std::chrono::nanoseconds(0));
            ASSERT_TRUE(m_flow->layoutPending());

            edit(test.change);
            EXPECT_EQ(shown(*m_flow), shown(*m_twin));
            if (test.finishAtOnce) {
                Flow::finishAllPendingLayout();
                EXPECT_FALSE(m_flow->layoutPending());
            } else {
                settle();
            }
            EXPECT_EQ(snapshot(*m_flow), snapshot(*m_twin));
            EXPECT_EQ(m_flow->overflow(), m_twin->overflow());
            if (m_twin->overflow()) {
                EXPECT_EQ(indexOf(*m_flow, m_flow->flowContainers().back()->overflowPosition()),
                          indexOf(*m_twin, m_twin->flowContainers().back()->overflowPosition()));
            }
            EXPECT_EQ(m_twin->overflow(), test.columns == 8);
        }
    }
}

} // namespace
} // namespace Q7_NS::test

namespace Q7_NS::test {
namespace {

// A stop inside a long paragraph that waits behind an earlier stop: an edit inside that
// paragraph, where it waits, makes the earlier layout finish first. The paragraph must then be
// set again from its start (its text changed), not gone on with from where it stopped.
TEST_F(LongParagraphStopTest, AnEditWhereAParagraphWaitsBehindAnEarlierStopSetsItAgain)
{
    const WindowsRestored windows({64, 16});
    std::u32string shortOnes;
    for (int i = 0; i < 30; ++i)
        shortOnes += U"short paragraph " + std::u32string(1, static_cast<char32_t>(U'a' + i % 26)) + U"\n";
    const std::u32string text = shortOnes + longText();
    const std::size_t longStart = shortOnes.size();
    start(60, text);
    // A Return at the start moves every line down: nothing meets the old layout.
    const auto typeAtStart = [](Flow& flow) {
        flow.insertItem(flow.begin(),
                        std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, 0, 0));
    };
    edit(typeAtStart);
    ASSERT_TRUE(m_flow->layoutPending());
    // Slices until the layout waits inside the long paragraph, a few lines into it.
    int slices = 0;
    while (firstPendingContainer(*m_flow) < 8 && layOutPendingSlice(std::chrono::nanoseconds(0)) != nullptr)
        ++slices;
    ASSERT_TRUE(m_flow->layoutPending());
    ASSERT_EQ(m_flow->pendingMarks().size(), 1u);
    // A second edit at the start stops before the long paragraph again: its stop waits behind.
    edit(typeAtStart);
    ASSERT_EQ(m_flow->pendingMarks().size(), 2u) << "after " << slices << " slices";
    // Text taken out where the long paragraph waits, far past where it stopped.
    edit([longStart](Flow& flow) {
        flow.erase(flow.iteratorAt(longStart + 2002), flow.iteratorAt(longStart + 2202));
    });
    EXPECT_EQ(shown(*m_flow), shown(*m_twin));
    settle();
    EXPECT_EQ(snapshot(*m_flow), snapshot(*m_twin));
}

// A long paste moves its items into the flow in one piece and its undo takes the very same
// ones back out. Wherever it goes (the flow's start, a paragraph's start, middle and end, inside
// the long paragraph, before the final mark) and whatever marks it holds (one at its end, none,
// or more), the shown columns are right at once, the rest settles to a full layout, and taking
// it back out, with the layout still waiting or settled, gives back the text, the layout and
// the items.
TEST_F(LongParagraphStopTest, ALongPasteMovedInAndTakenBackOutSettlesToAFullLayout)
{
    const WindowsRestored windows({64, 16});
    const std::u32string head = U"first paragraph\nsecond one here\n";
    start(60, head + longText());
    const std::vector<std::pair<std::size_t, LineSnapshot>> before = snapshot(*m_twin);
    const std::size_t size = m_flow->size();
    std::u32string run;
    for (int i = 0; run.size() < 1500; ++i)
        run += U"paste" + std::u32string(static_cast<std::size_t>(i % 5), U'e') + U" ";
    struct Place {
        const char* name;
        std::size_t at;
    };
    const Place places[] = {{"the flow's start", 0},
                            {"a paragraph's start", 16},
                            {"a paragraph's middle", 22},
                            {"before a paragraph's mark", 31},
                            {"inside the long paragraph", head.size() + 900},
                            {"before the final mark", size - 1}};
    const std::u32string texts[] = {run + U"\n", run, run + U"\n" + run + U"\n"};
    const auto streamOf = [this](const std::u32string& text) {
        ContentStream stream;
        for (const char32_t c : text) {
            if (c == U'\n')
                stream.pushBack(
                    std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, m_styleIndex, 0));
            else
                stream.pushBack(std::make_unique<CodePointCSItem>(static_cast<int32_t>(c), 0, 0));
        }
        return stream;
    };
    for (const Place& place : places) {
        for (const std::u32string& text : texts) {
            for (const bool settled : {false, true}) {
                SCOPED_TRACE(std::string(place.name) + ", " + std::to_string(text.size()) + " items, " +
                             (settled ? "settled" : "waiting"));
                ContentStream pasted = streamOf(text);
                const std::vector<const ContentStreamItem_IF*> own(pasted.begin(), pasted.end());
                const ContentStream copy = streamOf(text);
                m_flow->insertTaking(m_flow->iteratorAt(place.at), pasted);
                m_twin->insert(m_twin->iteratorAt(place.at), copy.begin(), copy.end());
                reflowFlow(*m_twin);
                EXPECT_TRUE(pasted.isEmpty());
                EXPECT_EQ(shown(*m_flow), shown(*m_twin)) << "pasted";
                if (settled) {
                    settle();
                    EXPECT_EQ(snapshot(*m_flow), snapshot(*m_twin)) << "pasted";
                } else {
                    layOutPendingSlice(std::chrono::nanoseconds(0));
                }
                ContentStream back;
                const ContentPosition after =
                    m_flow->eraseTaking(m_flow->iteratorAt(place.at), place.at, text.size(), back);
                EXPECT_EQ(after, m_flow->iteratorAt(place.at));
                m_twin->erase(m_twin->iteratorAt(place.at), m_twin->iteratorAt(place.at + text.size()));
                reflowFlow(*m_twin);
                EXPECT_EQ(std::vector<const ContentStreamItem_IF*>(back.begin(), back.end()), own)
                    << "the same items came back, in order";
                EXPECT_EQ(back.paragraphMarks(), static_cast<std::size_t>(std::count(text.begin(), text.end(), U'\n')));
                // Lines past the shown columns may still hold the taken items until the slices
                // reach them: the whole layout is compared once they have.
                while (layOutPendingSlice(std::chrono::nanoseconds(0)) != nullptr) {
                }
                EXPECT_EQ(snapshot(*m_flow), snapshot(*m_twin)) << "taken back";
                ASSERT_EQ(snapshot(*m_flow), before);
                ASSERT_EQ(m_flow->size(), size);
            }
        }
    }
    // The final mark is never taken: nothing moves.
    ContentStream none;
    m_flow->eraseTaking(m_flow->iteratorAt(size - 3), size - 3, 3, none);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(m_flow->size(), size);
}


// A caret after a long paste whose paragraph waits, and taking the paste back out meanwhile:
// the old lines of the pasted text and of the waiting text after it are passed a line at a
// time, so none of them is made into nodes, and the layout still settles to a full one.
TEST_F(LongParagraphStopTest, ACaretAfterALongPasteAndItsUndoWhileItWaitsMakeNoNodesForTheLinesTheyPass)
{
    const WindowsRestored windows({64, 16});
    const auto linesWithNodes = [this] {
        std::size_t count = 0;
        for (const LEFlowContainer_IF* container : m_flow->flowContainers())
            for (std::size_t line = 0; line < container->baselineCount(); ++line) {
                const auto* straight = dynamic_cast<const LEStraightBaseline*>(&container->baselineAt(line));
                if (straight && straight->keptGlyphCount() == 0 && straight->hasChildren())
                    ++count;
            }
        return count;
    };
    std::u32string run;
    for (int i = 0; run.size() < 1500; ++i)
        run += U"paste" + std::u32string(static_cast<std::size_t>(i % 5), U'e') + U" ";
    const std::size_t at = 22;
    for (const bool withMark : {true, false}) {
        for (const bool caretFirst : {true, false}) {
            SCOPED_TRACE(std::string(withMark ? "ending with a mark" : "no mark") + (caretFirst ? ", caret" : ", undo"));
            TearDown();
            SetUp();
            const GlyphNodeFactorySeam::Scoped kept(std::make_shared<KeptGlyphFactory>());
            start(60, U"first paragraph\nsecond one here\nthird\n" + longText());
            ContentStream pasted;
            for (const char32_t c : run)
                pasted.pushBack(std::make_unique<CodePointCSItem>(static_cast<int32_t>(c), 0, 0));
            if (withMark)
                pasted.pushBack(
                    std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, m_styleIndex, 0));
            const std::size_t count = pasted.size();
            m_flow->insertTaking(m_flow->iteratorAt(at), pasted);
            for (int i = 0; i < 3; ++i)
                layOutPendingSlice(std::chrono::nanoseconds(0));
            ASSERT_TRUE(m_flow->layoutPending());
            // Each pass makes the nodes of the line it goes on from, and no more.
            const std::size_t passed = linesWithNodes();
            ASSERT_LE(passed, 12U);
            if (caretFirst) {
                // The caret after the paste stands in text that waits: looking for its line
                // passes the old lines without making their nodes.
                FlowCursor caret(m_flow.get());
                caret.setIterator(m_flow->iteratorAt(at + count));
                EXPECT_LE(linesWithNodes(), passed + 1) << "the caret's search walked old lines item by item";
                continue;
            }
            ContentStream back;
            m_flow->eraseTaking(m_flow->iteratorAt(at), at, count, back);
            EXPECT_EQ(back.size(), count);
            EXPECT_LE(linesWithNodes(), passed + 2) << "old lines were walked item by item";
            EXPECT_EQ(shown(*m_flow), shown(*m_twin));
            settle();
            EXPECT_EQ(snapshot(*m_flow), snapshot(*m_twin));
        }
    }
}

// With auto line spacing a paragraph's lines take the tallest font of all its text. A paste
// whose own text is known to hold only the default style is not looked through for fonts, yet
// the lines still take a taller font from the rest of the paragraph it goes into, from the
// pasted text when that is styled, and the paragraph after it from the one before.
TEST_F(LongParagraphStopTest, AutoSpacedLinesTakeTheTallestFontAroundAPasteTheLayoutDidNotLookThrough)
{
    const WindowsRestored windows({64, 16});
    const std::u32string head = U"first paragraph\nsecond one here\nthird\n";
    const int32_t autoSpaced =
        paraStyleIndex([](CSParaStyle& s) { s.layout.line_spacing_type = ParagraphLayoutAttributes::Auto; });
    const int32_t tall = itemStyleIndex("FakeSans", 3.0);
    std::u32string run;
    for (int i = 0; run.size() < 1500; ++i)
        run += U"paste" + std::u32string(static_cast<std::size_t>(i % 5), U'e') + U" ";
    // Where a tall character stands: nowhere, before or after the paste in its paragraph, in
    // the paragraph before it, or in the pasted text itself.
    constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);
    constexpr std::size_t kInPaste = static_cast<std::size_t>(-2);
    struct Case {
        const char* name;
        std::size_t tallAt;
    };
    const Case cases[] = {{"no tall font", kNowhere},
                          {"a tall font before the paste", 18},
                          {"a tall font after the paste", 28},
                          {"a tall font in the paragraph before", 3},
                          {"a tall font in the pasted text", kInPaste}};
    const std::size_t at = 22;
    for (const Case& test : cases) {
        for (const bool withMark : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (withMark ? ", ending with a mark" : ", no mark"));
            TearDown();
            SetUp();
            start(60, head + longText());
            for (Flow* flow : {m_flow.get(), m_twin.get()}) {
                for (auto mark = flow->begin(); mark != flow->end(); ++mark)
                    if ((*mark)->isParagraphSeparator())
                        (*mark)->setStyleIndex(autoSpaced);
                if (test.tallAt < flow->size())
                    (*flow->iteratorAt(test.tallAt))->setStyleIndex(tall);
                reflowFlow(*flow);
            }
            const auto streamOf = [&] {
                ContentStream stream;
                for (std::size_t i = 0; i < run.size(); ++i)
                    stream.pushBack(std::make_unique<CodePointCSItem>(
                        static_cast<int32_t>(run[i]), test.tallAt == kInPaste && i == 700 ? tall : 0, 0));
                if (withMark)
                    stream.pushBack(
                        std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, autoSpaced, 0));
                return stream;
            };
            ContentStream pasted = streamOf();
            const ContentStream copy = streamOf();
            m_flow->insertTaking(m_flow->iteratorAt(at), pasted, /*fromHasStyledItems=*/test.tallAt == kInPaste);
            m_twin->insert(m_twin->iteratorAt(at), copy.begin(), copy.end());
            reflowFlow(*m_twin);
            EXPECT_EQ(shown(*m_flow), shown(*m_twin)) << "pasted";
            settle();
            EXPECT_EQ(snapshot(*m_flow), snapshot(*m_twin)) << "settled";
            // Typing in the paragraph after the pasted one leads it from the pasted one's fonts.
            const std::size_t after = at + copy.size() + (withMark ? 3 : 12);
            edit([after](Flow& flow) {
                flow.insertItem(flow.iteratorAt(after), std::make_unique<CodePointCSItem>('y', 0, 0));
            });
            EXPECT_EQ(shown(*m_flow), shown(*m_twin)) << "typed after";
            settle();
            EXPECT_EQ(snapshot(*m_flow), snapshot(*m_twin)) << "typed after, settled";
        }
    }
}

} // namespace
} // namespace Q7_NS::test

// A story whose layout is left pending from its first line, as a document opened for a window
// is: what a window shows is laid out before it is drawn, no further, and the slices that
// follow settle every line to those of a whole layout.

#include "reflow_fixture.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/text/q7_layout_viewers.h"
#include "core_engine/text/q7_reflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS::test {
namespace {

using Snapshot = std::vector<std::pair<std::size_t, LineSnapshot>>;

constexpr int kColumns = 40;

class PendingLayoutTest : public ReflowTest, private LayoutViewer_IF {
protected:
    void SetUp() override
    {
        ReflowTest::SetUp();
        addLayoutViewer(*this);
    }
    void TearDown() override
    {
        removeLayoutViewer(*this);
        m_twin.flowContainers().clear();
        ReflowTest::TearDown();
    }

    long lastShownContainer(const Flow& flow) const override { return &flow == m_flow.get() ? m_shown : -1; }
    void layoutLeftPending() override { ++m_leftPending; }

    /// The story in the fixture's flow and, laid out whole, in the twin; `words` words.
    void pour(int words)
    {
        for (int i = 0; i < kColumns; ++i) {
            addColumn(20, 12);
            addColumn(m_twin, 20, 12);
        }
        std::u32string text;
        for (int i = 0; i < words; ++i)
            text += U"word" + std::u32string(1, static_cast<char32_t>(U'a' + i % 26)) + (i % 11 == 10 ? U"\n" : U" ");
        setText(text);
        setText(m_twin, text);
        reflowFlow(m_twin);
        m_whole = snapshot(m_twin);
    }

    static Snapshot through(const Snapshot& lines, long last)
    {
        Snapshot result;
        for (const auto& line : lines)
            if (static_cast<long>(line.first) <= last)
                result.push_back(line);
        return result;
    }

    void settle()
    {
        while (layOutPendingSlice(std::chrono::nanoseconds(0)) != nullptr) {
        }
        ASSERT_FALSE(m_flow->layoutPending());
        EXPECT_EQ(snapshot(*m_flow), m_whole);
        EXPECT_EQ(m_flow->overflow(), m_twin.overflow());
        EXPECT_EQ(m_flow->flowContainers().back()->hasOverflowMarker(), m_twin.overflow());
        if (m_twin.overflow()) {
            EXPECT_EQ(indexOf(*m_flow, m_flow->flowContainers().back()->overflowPosition()),
                      indexOf(m_twin, m_twin.flowContainers().back()->overflowPosition()));
        }
    }

    Flow m_twin{2};
    Snapshot m_whole;
    long m_shown = -1;
    int m_leftPending = 0;
};

struct PendingCase {
    const char* name;
    int words;
    /// As a document just read: no line anywhere yet. Else the lines of a whole layout stay.
    bool freshContainers;
    long shown;
    bool overflows;
};
void PrintTo(const PendingCase& c, std::ostream* out) { *out << c.name; }

class PendingLayoutCases : public PendingLayoutTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingLayoutCases, TheShownColumnsAreLaidOutBeforeTheyAreDrawnAndTheRestSettlesInSlices)
{
    const PendingCase& c = GetParam();
    pour(c.words);
    ASSERT_EQ(m_twin.overflow(), c.overflows) << "the fixture no longer fits the case";
    if (c.freshContainers)
        for (LEFlowContainer_IF* container : m_flow->flowContainers())
            container->clearBaselines();
    const Snapshot before = snapshot(*m_flow);
    const std::vector<std::string> lastBefore = lines(*m_flow->flowContainers().back());
    m_flow->deferLayout();
    ASSERT_TRUE(m_flow->layoutPending());
    EXPECT_EQ(snapshot(*m_flow), before) << "deferring laid something out";

    // Nothing shown: nothing laid out.
    m_shown = -1;
    EXPECT_FALSE(finishShownPendingLayout());
    EXPECT_EQ(snapshot(*m_flow), before);

    m_shown = c.shown;
    EXPECT_TRUE(finishShownPendingLayout());
    EXPECT_EQ(through(snapshot(*m_flow), c.shown), through(m_whole, c.shown));
    long lastUsed = -1;
    for (const auto& line : m_whole)
        lastUsed = std::max(lastUsed, static_cast<long>(line.first));
    if (!c.freshContainers) {
        // The lines already there are this text's: the pass meets them at once and keeps them.
        EXPECT_FALSE(m_flow->layoutPending());
        EXPECT_EQ(snapshot(*m_flow), m_whole);
    } else if (lastUsed > c.shown + 1) {
        // The pass stopped soon after the view: the last columns are as they were.
        EXPECT_TRUE(m_flow->layoutPending());
        EXPECT_GE(firstPendingContainer(*m_flow), c.shown);
        EXPECT_LE(firstPendingContainer(*m_flow), c.shown + 1);
        EXPECT_EQ(lines(*m_flow->flowContainers().back()), lastBefore);
        EXPECT_NE(snapshot(*m_flow), m_whole);
        EXPECT_GT(m_leftPending, 0) << "the window was not told to plan its slices";
        // Shown again, already laid out: no more work.
        EXPECT_FALSE(finishShownPendingLayout());
    }
    settle();
}

INSTANTIATE_TEST_SUITE_P(
    Stories, PendingLayoutCases,
    ::testing::Values(PendingCase{"FreshFirstTwoColumnsShown", 300, true, 1, false},
                      PendingCase{"FreshMiddleColumnShown", 300, true, 12, false},
                      PendingCase{"EarlierLinesKeptFirstColumnShown", 300, false, 0, false},
                      PendingCase{"FreshStoryThatOverflows", 1200, true, 2, true},
                      PendingCase{"FreshLastColumnShown", 300, true, kColumns - 1, false}),
    [](const ::testing::TestParamInfo<PendingCase>& info) { return std::string(info.param.name); });

TEST_F(PendingLayoutTest, ScrollingPastAnEditLaysOutOnlyUpToTheNewView)
{
    pour(300);
    m_shown = 1;
    m_flow->insertItem(m_flow->begin(),
                       std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, m_styleIndex, 0));
    m_twin.insertItem(m_twin.begin(),
                      std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, m_styleIndex, 0));
    reflowFlow(m_twin);
    m_whole = snapshot(m_twin);
    ASSERT_TRUE(m_flow->layoutPending());

    // The view jumps to column 20: columns up to it are right, the last still waits.
    m_shown = 20;
    EXPECT_TRUE(finishShownPendingLayout());
    EXPECT_EQ(through(snapshot(*m_flow), 20), through(m_whole, 20));
    EXPECT_TRUE(m_flow->layoutPending());
    EXPECT_NE(snapshot(*m_flow), m_whole);
    settle();
}

TEST_F(PendingLayoutTest, ASliceStopsAtTheFirstLineEndPastItsBudgetInsideAnyParagraph)
{
    // Paragraphs of 150 words, about 50 lines each, yet with 900 characters far short of a
    // paragraph that could wait between two lines because of its length alone.
    for (int i = 0; i < 8; ++i) {
        addColumn(20, 400);
        addColumn(m_twin, 20, 400);
    }
    std::u32string text;
    for (int i = 0; i < 600; ++i)
        text += U"word" + std::u32string(1, static_cast<char32_t>(U'a' + i % 26)) + (i % 150 == 149 ? U"\n" : U" ");
    setText(text);
    setText(m_twin, text);
    reflowFlow(m_twin);
    m_whole = snapshot(m_twin);
    for (LEFlowContainer_IF* container : m_flow->flowContainers())
        container->clearBaselines();
    m_flow->deferLayout();

    // The pass's clock moves on by a millisecond each time the pass reads it: once as it
    // starts, then once after each line, so a slice of 8 ms sets at most 8 lines.
    std::chrono::steady_clock::time_point now{};
    const LayoutPassClockSeam::Scoped clock([&now] { return now += std::chrono::milliseconds(1); });
    const auto lineCount = [this] {
        std::size_t count = 0;
        for (const LEFlowContainer_IF* container : m_flow->flowContainers())
            count += container->baselineCount();
        return count;
    };
    std::size_t laidOut = 0;
    int slices = 0;
    while (layOutPendingSlice(std::chrono::milliseconds(8)) != nullptr) {
        const std::size_t count = lineCount();
        EXPECT_LE(count - laidOut, 8u) << "slice " << slices;
        EXPECT_GT(count, laidOut) << "slice " << slices << " laid out nothing";
        laidOut = count;
        ++slices;
        ASSERT_LT(slices, 1000) << "the slices never settle";
    }
    EXPECT_GE(static_cast<std::size_t>(slices), m_whole.size() / 8);
    EXPECT_EQ(snapshot(*m_flow), m_whole);
}

TEST_F(PendingLayoutTest, AFlowWithoutContainersIsLaidOutAtOnce)
{
    setText(U"a few words\nand a second paragraph");
    m_flow->deferLayout();
    EXPECT_FALSE(m_flow->layoutPending());
    EXPECT_TRUE(m_flow->overflow());
}

} // namespace
} // namespace Q7_NS::test

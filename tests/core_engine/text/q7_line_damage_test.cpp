#include "text_layout_fixture.h"

#include "core_engine/text/q7_line_damage.h"
#include "core_engine/text/q7_le_straight_baseline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Q7_NS::test {
namespace {

/// A container that notes the top of each area it is told to repaint.
class RecordingTarget : public LineDamageTarget_IF {
public:
    void recordLineDamage(const PWBounds& area) override { tops.push_back(area.origin.y); }
    std::vector<double> tops;
};

class LineDamageTest : public TextLayoutTest {
protected:
    /// An empty 30 mm line starting at (x, y); its area's top is y.
    LEStraightBaseline& line(double x, double y)
    {
        m_lines.push_back(std::make_unique<LEStraightBaseline>(PWPosition(x, y), PWPosition(x + 30, y), 5.0,
                                                               nullptr, 2.0, 1.0));
        return *m_lines.back();
    }
    static PWBounds area(double y) { return PWBounds(PWPosition(0, y), PWPosition(30, y + 3)); }

private:
    std::vector<std::unique_ptr<LEStraightBaseline>> m_lines;
};

TEST_F(LineDamageTest, OnlyLinesWithoutATwinInTheSameContainerAreRepainted)
{
    RecordingTarget column;
    RecordingTarget other;
    {
        LineDamageBatch batch;
        batch.lineLeaving(column, line(0, 10), area(10));  // laid out again where it was
        batch.lineLeaving(column, line(0, 20), area(20));  // moves to 25
        batch.lineLeaving(column, line(0, 30), area(30));  // goes to another container
        batch.lineLeaving(column, line(-0.0, 40), area(40)); // -0 and +0 are one place
        batch.lineEntered(column, line(0.0, 40), area(40));
        batch.lineEntered(column, line(0, 25), area(25));
        batch.lineEntered(other, line(0, 30), area(30));
        batch.lineEntered(column, line(0, 10), area(10));
        EXPECT_TRUE(column.tops.empty()) << "damage is held until the batch closes";
    }
    EXPECT_EQ(column.tops, (std::vector<double>{25, 20, 30}));
    EXPECT_EQ(other.tops, (std::vector<double>{30}));
}

TEST_F(LineDamageTest, AStoryMovedByOneLineRepaintsOnlyItsEnds)
{
    // Every line but the first leaves and comes back where its neighbour was: twins are
    // found however far apart the two lists hold them.
    RecordingTarget column;
    constexpr int kLines = 500;
    {
        LineDamageBatch batch;
        for (int n = kLines - 1; n >= 0; --n)
            batch.lineLeaving(column, line(0, n), area(n));
        for (int n = 1; n <= kLines; ++n)
            batch.lineEntered(column, line(0, n), area(n));
    }
    EXPECT_EQ(column.tops, (std::vector<double>{kLines, 0}));
}

TEST_F(LineDamageTest, AReflowMovingThousandsOfLinesRepaintsEveryOneOfThem)
{
    // Past a few thousand held lines nothing is matched any more: every line that left or came
    // is repainted, twins included, and none is lost.
    RecordingTarget column;
    constexpr int kLines = 1500;
    {
        LineDamageBatch batch;
        for (int n = 0; n < kLines; ++n)
            batch.lineLeaving(column, line(0, n), area(n));
        for (int n = 0; n < kLines; ++n)
            batch.lineEntered(column, line(0, n), area(n));
    }
    EXPECT_EQ(column.tops.size(), 2u * kLines);
}

TEST_F(LineDamageTest, LinesAnnouncedAsLeavingAreHeldOnlyWhileAllOfThemCanBe)
{
    // Few enough announced: twins are still found.
    RecordingTarget column;
    {
        LineDamageBatch batch;
        batch.lineLeaving(column, line(0, 5), area(5));
        batch.expectLeaving(2);
        batch.lineLeaving(column, line(0, 10), area(10));
        batch.lineEntered(column, line(0, 10), area(10));
        EXPECT_TRUE(column.tops.empty());
    }
    EXPECT_EQ(column.tops, (std::vector<double>{5}));

    // Too many: what was held is recorded at once, every line after as it comes, none lost
    // and none matched (as once the limit is passed).
    RecordingTarget story;
    {
        LineDamageBatch batch;
        batch.lineLeaving(story, line(0, 5), area(5));
        batch.expectLeaving(5000);
        EXPECT_EQ(story.tops, (std::vector<double>{5}));
        batch.lineLeaving(story, line(0, 10), area(10));
        batch.lineEntered(story, line(0, 10), area(10));
        EXPECT_EQ(story.tops, (std::vector<double>{5, 10, 10}));
    }
    EXPECT_EQ(story.tops.size(), 3u);
}

TEST_F(LineDamageTest, OneLeavingLineIsTwinToOneEnteringLineOnly)
{
    RecordingTarget column;
    {
        LineDamageBatch batch;
        batch.lineLeaving(column, line(0, 10), area(10));
        batch.lineEntered(column, line(0, 10), area(10));
        batch.lineEntered(column, line(0, 10), area(11));
    }
    EXPECT_EQ(column.tops, (std::vector<double>{11}));
}

TEST_F(LineDamageTest, LinesEnteredBeforeOthersLeaveAreTwinsAsTheyWereThoughTheyGoBeforeTheBatchCloses)
{
    // Lines that enter where nothing left are described only once a line leaves: then all of
    // them are, while they still exist, since one of them may be the next to go.
    RecordingTarget column;
    {
        LineDamageBatch batch;
        auto passing = std::make_unique<LEStraightBaseline>(PWPosition(0, 10), PWPosition(30, 10), 5.0, nullptr,
                                                            2.0, 1.0);
        batch.lineEntered(column, *passing, area(10));
        batch.lineEntered(column, line(0, 20), area(20));
        batch.lineLeaving(column, *passing, area(10));
        passing.reset();
        batch.lineLeaving(column, line(0, 30), area(30));
        batch.lineEntered(column, line(0, 30), area(30));
        EXPECT_TRUE(column.tops.empty());
    }
    // The line that came and went twins itself; the one at 30 was laid out again where it was.
    EXPECT_EQ(column.tops, (std::vector<double>{20}));

    // With nothing leaving, every entered line is repainted.
    RecordingTarget fresh;
    {
        LineDamageBatch batch;
        batch.lineEntered(fresh, line(0, 5), area(5));
        batch.lineEntered(fresh, line(0, 6), area(6));
    }
    EXPECT_EQ(fresh.tops, (std::vector<double>{5, 6}));
}

} // namespace
} // namespace Q7_NS::test

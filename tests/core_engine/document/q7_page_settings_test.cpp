/*
 * Checks a grid's snapping, its drawn lines and its handling of bad attribute values, then the
 * reading and writing of bleed and margin settings. Snapping follows the fields at once, while
 * drawn lines are looked at only after rebuildGridLines has run on the changed fields. linesOf
 * then reduces the line objects to sorted coordinates.
 */
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/foundation/q7_log.h"
#include "support/geometry.h"
#include "support/persisted.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Q7_NS::test {
namespace {

/// The line positions of a rebuilt grid: y of the horizontal lines, x of the vertical ones.
struct Lines {
    // A set makes the comparison independent of the order in which lines were added, but it also
    // merges lines at the same coordinate.
    std::set<double> horizontal;
    std::set<double> vertical;
};

Lines linesOf(const Grid& grid)
{
    Lines lines;
    for (const LE_IF* line : grid.getLineHost().childList()) {
        const PWPosition at = line->getLocation().position;
        // A line with no height is horizontal and is told apart by its y; any other counts as
        // vertical.
        const PWBounds bounds = line->getBounds();
        (bounds.extents.height == 0.0 ? lines.horizontal.insert(at.y) : lines.vertical.insert(at.x));
    }
    return lines;
}

TEST(Grid, SnapsHalvesAwayFromZeroOnEveryInterval)
{
    Grid grid;
    // Snapping must ignore this: 7.5 goes to 10, although lines would be drawn only every 15.
    grid.lineFrequency = 3;
    struct Case {
        double x;
        double snapped;
    };
    // With an interval of 5, 7.5 is 1.5 steps and rounds to 2, -7.5 rounds to -2, and 7.4 is 1.48
    // steps and rounds to 1.
    for (const Case& c : {Case{7.5, 10}, Case{-7.5, -10}, Case{7.4, 5}, Case{2.4, 0}, Case{0, 0}})
        EXPECT_EQ(grid.snapX(c.x), c.snapped) << c.x;
    grid.origin = PWPosition(1, 2);
    // Steps count from the origin: x is (3.6 - 1) / 5 = 0.52, giving 1 + 5 = 6; y is (4.4 - 2) / 5
    // = 0.48, giving 2.
    EXPECT_POSITION_NEAR(grid.snapToGrid(PWPosition(3.6, 4.4)), PWPosition(6, 2), 1e-12);
}

TEST(Grid, LinesAtEveryLineFrequencyIntervalInsideTheBounds)
{
    Grid grid;
    grid.bounds = box(0, 0, 20, 10);
    grid.rebuildGridLines();
    Lines lines = linesOf(grid);
    // Lines on both edges of the bounds are included.
    EXPECT_EQ(lines.horizontal, (std::set<double>{0, 5, 10}));
    EXPECT_EQ(lines.vertical, (std::set<double>{0, 5, 10, 15, 20}));

    grid.lineFrequency = 2;
    grid.rebuildGridLines();
    lines = linesOf(grid);
    EXPECT_EQ(lines.horizontal, (std::set<double>{0, 10}));
    EXPECT_EQ(lines.vertical, (std::set<double>{0, 10, 20}));

    grid.lineFrequency = 1;
    // Lines now fall at -3, 2, 7 and 12, of which only 2 and 7 lie between 0 and 10.
    grid.origin = PWPosition(0, -3);
    grid.rebuildGridLines();
    EXPECT_EQ(linesOf(grid).horizontal, (std::set<double>{2, 7}));
}

TEST(Grid, ValuesFromAFileNeverHangOrExhaustMemory)
{
    Grid grid;
    ScopedLogCapture log;
    grid.readAttributes({{"horiz_interval", "nan"}, {"vert_interval", "-4"}, {"line_freq", "0"}, {"alpha", "inf"}});
    EXPECT_EQ(grid.horizontalInterval, 5.0);
    EXPECT_EQ(grid.verticalInterval, 5.0);
    EXPECT_EQ(grid.lineFrequency, 1u);
    EXPECT_EQ(grid.alpha, 0.1);
    EXPECT_GE(log.lines().size(), 3u);

    // A tiny interval over a large area draws no more than the cap.
    grid.readAttributes({{"horiz_interval", "0.000001"}});
    // Uncapped, this width would need 1000 / 0.000001, a thousand million lines.
    grid.bounds = box(0, 0, 1000, 10);
    grid.rebuildGridLines();
    EXPECT_LE(linesOf(grid).vertical.size(), Grid::kMaxLinesPerDirection);
}

TEST(Grid, ReadsAndWritesItsAttributes)
{
    Grid grid;
    grid.readAttributes({{"should_print", "1"}, {"alpha", "0.1"}, {"grid_appearance", "other"}, {"line_freq", "4"}});
    // The text "1" does not count as true here; the value written further down is "true".
    EXPECT_FALSE(grid.shouldPrint);
    // The value passes through a float, so it equals 0.1f widened to double and not the double
    // 0.1.
    EXPECT_EQ(grid.alpha, static_cast<double>(0.1f));
    EXPECT_EQ(grid.appearance, 1);
    EXPECT_EQ(grid.lineFrequency, 4u);
    grid.shouldPrint = true;
    const std::string xml = persisted(grid);
    EXPECT_NE(xml.find("line_freq=\"4\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("grid_appearance=\"basic_graph\""), std::string::npos);
    EXPECT_NE(xml.find("should_print=\"true\""), std::string::npos);
    EXPECT_NE(xml.find("<Colour"), std::string::npos);
}

TEST(PageSettings, MarginsAndBleedReadWhatTheyWrite)
{
    BleedInfo bleed;
    // The word "false" therefore switches the bleed on, the reverse of how the grid treats an
    // unexpected word.
    bleed.readAttributes({{"use", "false"}, {"exportCutMarks", "0"}, {"left_bleed", "3"}});
    EXPECT_TRUE(bleed.use) << "anything but 0 is true";
    EXPECT_FALSE(bleed.exportCutMarks);
    EXPECT_EQ(bleed.left, 3.0);
    EXPECT_NE(persisted(bleed).find("use=\"1\" exportCutMarks=\"0\" cutMarkLength=\"6.000000\""), std::string::npos);

    MarginManager margins;
    margins.readAttributes({{"top_margin", "20"}});
    EXPECT_EQ(margins.top, 20.0);
    // An attribute that is absent leaves its margin at 15.
    EXPECT_EQ(margins.left, 15.0);
    EXPECT_NE(persisted(margins).find("left_margin=\"15.000000\""), std::string::npos);
}

} // namespace
} // namespace Q7_NS::test

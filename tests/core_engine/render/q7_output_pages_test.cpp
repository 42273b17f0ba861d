/*
 * Checks the arithmetic behind output pages without drawing anything: page order, sheet sizes,
 * origins, clips, marks and the refusal of unusable settings. A plan from planSinglePage or
 * planBookletSheet is the input for the clip and mark functions, so a wrong plan also shows up in
 * their results. Lengths are in millimetres, and y grows upwards from the bottom edge of the
 * sheet.
 */
#include "core_engine/render/q7_output_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Q7_NS;

namespace {

// 72 points to the inch, 25.4 mm to the inch.
constexpr double kPointsPerMm = 72.0 / 25.4;
const PWExtents kA4(210.0, 297.0);

// The sides come in the order left, right, top, bottom. The flags use and marks are independent
// here, so a case can ask for marks while the bleed is switched off.
OutputBleed bleedOf(double left, double right, double top, double bottom, bool use, bool marks, double length)
{
    OutputBleed bleed;
    bleed.left = left;
    bleed.right = right;
    bleed.top = top;
    bleed.bottom = bottom;
    bleed.use = use;
    bleed.exportCutMarks = marks;
    bleed.cutMarkLength = length;
    return bleed;
}

// The order of the ends matters: the expected marks start at the sheet's edge and run inwards.
void expectMark(const MarkLine& mark, double x0, double y0, double x1, double y1)
{
    EXPECT_NEAR(mark.first.x, x0, 1e-4);
    EXPECT_NEAR(mark.first.y, y0, 1e-4);
    EXPECT_NEAR(mark.second.x, x1, 1e-4);
    EXPECT_NEAR(mark.second.y, y1, 1e-4);
}

} // namespace

TEST(OutputPages, BookletPageListsFoldInSaddleStitchOrder)
{
    struct Case {
        uint64_t pages;
        std::vector<unsigned> list;
    };
    // Pages count from 1 and 0 stands for a blank. The count is padded to a multiple of four, and
    // the two pages side by side add up to the padded count plus one: 9 pages pad to 12, giving
    // 12|1, 2|11, 10|3, 4|9, 8|5, 6|7, where 10, 11 and 12 become 0.
    const Case cases[] = {
        {0, {}},
        {1, {0, 1, 0, 0}},
        {4, {4, 1, 2, 3}},
        {5, {0, 1, 2, 0, 0, 3, 4, 5}},
        {8, {8, 1, 2, 7, 6, 3, 4, 5}},
        {9, {0, 1, 2, 0, 0, 3, 4, 9, 8, 5, 6, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bookletPageList(c.pages), c.list) << c.pages << " pages";
}

TEST(OutputPages, ReaderSpreadsPairPagesAsInABoundBook)
{
    using S = ReaderSpreadSlot;
    // Indexes count from 0. The first page stands alone and the rest pair up from index 1, so an
    // even count leaves its last page without a partner, while five pages come out as 1 + 2 + 2.
    const std::vector<S> four = {S::Alone, S::LeftHalf, S::RightHalf, S::Alone};
    const std::vector<S> five = {S::Alone, S::LeftHalf, S::RightHalf, S::LeftHalf, S::RightHalf};
    for (const auto& expected : {four, five}) {
        for (uint64_t n = 0; n < expected.size(); ++n)
            EXPECT_EQ(readerSpreadSlot(n, expected.size()), expected[n]) << n << " of " << expected.size();
    }
    EXPECT_EQ(readerSpreadSlot(0, 1), S::Alone);
    EXPECT_EQ(readerSpreadSlot(1, 2), S::Alone);
}

TEST(OutputPages, BleedAndCutMarksGrowThePageAndMoveTheDrawing)
{
    // Each side gains 3 mm of bleed and 6 mm for the marks: 210 + 18 = 228 wide and 297 + 18 = 315
    // high. The page's corner therefore moves to 3 + 6 = 9.
    const OutputPagePlan plan =
        planSinglePage(0, false, PWPosition(0, 0), kA4, bleedOf(3, 3, 3, 3, true, true, 6));
    EXPECT_FLOAT_EQ(plan.width, 228.0f);
    EXPECT_FLOAT_EQ(plan.height, 315.0f);
    EXPECT_NEAR(plan.width * static_cast<float>(kPointsPerMm), 646.299, 5e-4);
    EXPECT_NEAR(plan.height * static_cast<float>(kPointsPerMm), 892.913, 5e-4);
    EXPECT_DOUBLE_EQ(plan.origin.x, 9.0);
    EXPECT_DOUBLE_EQ(plan.origin.y, 9.0);
    // The clip takes in the page and its bleed, 210 + 6 = 216 wide from 6 to 222, and leaves the
    // outer 6 mm to the marks.
    const PWBounds clip = plan.clipBounds();
    EXPECT_DOUBLE_EQ(clip.origin.x, 6.0);
    EXPECT_DOUBLE_EQ(clip.origin.y, 6.0);
    EXPECT_DOUBLE_EQ(clip.origin.x + clip.extents.width, 222.0);
    EXPECT_DOUBLE_EQ(clip.origin.y + clip.extents.height, 309.0);

    const std::vector<MarkLine> marks = cornerCutMarks(plan);
    ASSERT_EQ(marks.size(), 8u);
    // The trim edges lie at 9 and 219 across and at 9 and 306 up. Each mark lines up with one of
    // them but stops 3 mm short of the page, where the bleed begins. The four horizontal marks
    // come first, then the four vertical ones.
    expectMark(marks[0], 0, 9, 6, 9);
    expectMark(marks[1], 228, 9, 222, 9);
    expectMark(marks[2], 0, 306, 6, 306);
    expectMark(marks[3], 228, 306, 222, 306);
    expectMark(marks[4], 9, 0, 9, 6);
    expectMark(marks[5], 9, 315, 9, 309);
    expectMark(marks[6], 219, 0, 219, 6);
    expectMark(marks[7], 219, 315, 219, 309);
}

TEST(OutputPages, BleedSettingsDecideSizeOriginAndMarks)
{
    struct Case {
        const char* name;
        int64_t index;
        bool facing;
        PWPosition position;
        OutputBleed bleed;
        float width, height;
        double x, y;
        bool marks;
    };
    // With facing pages, index 1 is a left-hand page and swaps its side bleeds, so its origin is 5
    // instead of 3. The right-hand page sits at x = 210 in its spread, and the origin 3 - 210 =
    // -207 brings it back to 3 on the sheet. Switching the bleed off drops the marks too, whereas
    // zero bleeds left on keep them: 210 + 2 × 5 = 220.
    const Case cases[] = {
        {"bleed unused, marks ignored", 0, false, {0, 0}, bleedOf(3, 5, 2, 4, false, true, 6), 210, 297, 0, 0, false},
        {"bleed without marks", 0, false, {0, 0}, bleedOf(3, 5, 2, 4, true, false, 6), 218, 303, 3, 4, false},
        {"right-hand page keeps the sides", 2, true, {210, 0}, bleedOf(3, 5, 0, 0, true, false, 6), 218, 297,
         3 - 210, 0, false},
        {"left-hand page mirrors them", 1, true, {0, 0}, bleedOf(3, 5, 0, 0, true, false, 6), 218, 297, 5, 0,
         false},
        {"single-sided odd page is not mirrored", 1, false, {0, 0}, bleedOf(3, 5, 0, 0, true, false, 6), 218,
         297, 3, 0, false},
        {"marks without bleed", 0, false, {0, 0}, bleedOf(0, 0, 0, 0, true, true, 5), 220, 307, 5, 5, true},
    };
    for (const Case& c : cases) {
        const OutputPagePlan plan = planSinglePage(c.index, c.facing, c.position, kA4, c.bleed);
        EXPECT_FLOAT_EQ(plan.width, c.width) << c.name;
        EXPECT_FLOAT_EQ(plan.height, c.height) << c.name;
        EXPECT_NEAR(plan.origin.x, c.x, 1e-4) << c.name;
        EXPECT_NEAR(plan.origin.y, c.y, 1e-4) << c.name;
        EXPECT_EQ(plan.marks, c.marks) << c.name;
    }
    // The mirrored page's marks follow its own trim edges.
    const OutputPagePlan left = planSinglePage(1, true, PWPosition(0, 0), kA4, bleedOf(3, 5, 1, 2, true, true, 6));
    // Here W = 210 + 8 + 12 = 230 and H = 297 + 3 + 12 = 312. Only left and right are swapped; top
    // and bottom keep their own bleeds.
    const std::vector<MarkLine> marks = cornerCutMarks(left);
    expectMark(marks[4], 11, 0, 11, 6);               // left trim edge: 5 + 6
    expectMark(marks[6], 230 - 6 - 3, 0, 221, 6);     // right trim edge: W - 6 - 3
    expectMark(marks[0], 0, 8, 6, 8);                 // bottom: 2 + 6
    expectMark(marks[2], 0, 312 - 6 - 1, 6, 305);     // top: H - 6 - 1
}

TEST(OutputPages, BookletSheetsHaveOuterBleedAndAFoldOnTheSpine)
{
    const OutputBleed bleed = bleedOf(3, 5, 2, 4, true, true, 6);
    // Two A4 pages side by side make 420. The origin is 5 + 6 = 11 across and, from the bottom
    // bleed, 4 + 6 = 10 up.
    const OutputPagePlan sheet = planBookletSheet(true, kA4, bleed);
    // Facing pages: the left half's outer edge takes the right bleed.
    EXPECT_FLOAT_EQ(sheet.width, 420 + 5 + 5 + 12);
    EXPECT_FLOAT_EQ(sheet.height, 297 + 2 + 4 + 12);
    EXPECT_DOUBLE_EQ(sheet.origin.x, 11.0);
    EXPECT_DOUBLE_EQ(sheet.origin.y, 10.0);
    // The spine is at 11 + 210 = 221. Each half is 215 wide, a page plus its outer bleed, and the
    // halves meet at the spine without overlapping, so neither page's bleed reaches the other.
    const PWBounds left = bookletHalfClip(sheet, kA4, BookletHalf::Left);
    const PWBounds right = bookletHalfClip(sheet, kA4, BookletHalf::Right);
    EXPECT_DOUBLE_EQ(left.origin.x, 6.0);
    EXPECT_DOUBLE_EQ(left.origin.x + left.extents.width, 221.0);
    EXPECT_DOUBLE_EQ(right.origin.x, 221.0);
    EXPECT_DOUBLE_EQ(right.origin.x + right.extents.width, 436.0);
    EXPECT_DOUBLE_EQ(left.origin.y + left.extents.height, 309.0);
    const std::vector<MarkLine> folds = bookletFoldMarks(sheet, 210.0f);
    ASSERT_EQ(folds.size(), 2u);
    expectMark(folds[0], 221, 0, 221, 6);
    expectMark(folds[1], 221, 315, 221, 309);

    // Without facing pages the sheet keeps the left and right bleeds as given: 3 + 420 + 5 = 428.
    const OutputPagePlan single = planBookletSheet(false, kA4, bleedOf(3, 5, 0, 0, true, false, 6));
    EXPECT_FLOAT_EQ(single.width, 428.0f);
    EXPECT_DOUBLE_EQ(single.origin.x, 3.0);
    // With the bleed off there is no margin and no room for marks, so the right half starts at
    // exactly one page width.
    const OutputPagePlan plain = planBookletSheet(true, kA4, bleedOf(3, 5, 0, 0, false, true, 6));
    EXPECT_FLOAT_EQ(plain.width, 420.0f);
    EXPECT_DOUBLE_EQ(bookletHalfClip(plain, kA4, BookletHalf::Right).origin.x, 210.0);
}

TEST(OutputPages, UnusableSizesBleedsAndMarkLengthsAreRefusedWithAMessage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        PWExtents size;
        OutputBleed bleed;
        const char* mentions; // null when the settings are usable
    };
    // A bleed may be zero but a mark length may not, and values that are not in use are not
    // checked. The size cases take a default OutputBleed, so the message they look for is about
    // the size.
    const Case cases[] = {
        {"usable", kA4, bleedOf(3, 3, 3, 3, true, true, 6), nullptr},
        {"zero bleeds", kA4, bleedOf(0, 0, 0, 0, true, true, 6), nullptr},
        {"bad bleed unused", kA4, bleedOf(-1, nan, 0, 0, false, true, 0), nullptr},
        {"no mark length without marks", kA4, bleedOf(3, 3, 3, 3, true, false, 0), nullptr},
        {"zero width", PWExtents(0, 297), OutputBleed(), "size"},
        {"negative height", PWExtents(210, -1), OutputBleed(), "size"},
        {"width not a number", PWExtents(nan, 297), OutputBleed(), "size"},
        {"infinite height", PWExtents(210, inf), OutputBleed(), "size"},
        {"negative bleed", kA4, bleedOf(3, -2, 3, 3, true, false, 6), "right bleed"},
        {"bleed not a number", kA4, bleedOf(3, 3, nan, 3, true, false, 6), "top bleed"},
        {"infinite bleed", kA4, bleedOf(3, 3, 3, inf, true, false, 6), "bottom bleed"},
        {"zero mark length", kA4, bleedOf(3, 3, 3, 3, true, true, 0), "cut mark length"},
        {"negative mark length", kA4, bleedOf(3, 3, 3, 3, true, true, -6), "cut mark length"},
        {"mark length not a number", kA4, bleedOf(3, 3, 3, 3, true, true, nan), "cut mark length"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> problem = checkOutputSettings(c.size, c.bleed, "Page 1");
        if (!c.mentions) {
            EXPECT_FALSE(problem.has_value()) << c.name << ": " << problem.value_or("");
            continue;
        }
        // Stops the test here, because the next line reads the message.
        ASSERT_TRUE(problem.has_value()) << c.name;
        EXPECT_NE(problem->find(c.mentions), std::string::npos) << c.name << ": " << *problem;
    }

    // At 72 points to the inch, 5000 mm is about 14173 points and passes, while 5081 mm is about
    // 14403 and is refused, so the limit lies between them. The huge, infinite and zero cases show
    // that either dimension can be the reason.
    EXPECT_FALSE(checkOutputPageSize(228, 315, kPointsPerMm, "Page 1").has_value());
    EXPECT_FALSE(checkOutputPageSize(5000, 5000, kPointsPerMm, "Page 1").has_value());
    EXPECT_TRUE(checkOutputPageSize(5081, 297, kPointsPerMm, "Page 1").has_value());
    EXPECT_TRUE(checkOutputPageSize(210, 1e30, kPointsPerMm, "Page 1").has_value());
    EXPECT_TRUE(checkOutputPageSize(210, inf, kPointsPerMm, "Page 1").has_value());
    EXPECT_TRUE(checkOutputPageSize(0, 297, kPointsPerMm, "Page 1").has_value());
}

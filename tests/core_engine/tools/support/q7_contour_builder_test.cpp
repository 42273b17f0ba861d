/*
 * Drives a ContourBuilder through begin, setCurrentSegment, commitSegment and removeLastSegment,
 * and checks where each segment ends up. A segment starts as current, becomes pending on a commit,
 * and enters the committed contour only when a later commit pushes it on. getContour joins all
 * three stages, while removeLastSegment moves the stages back by one. The segments have distinct x
 * ranges, so a list of x values shows which ones are present and in what order.
 */
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/tools/q7_contour_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace Q7_NS {
namespace {

std::unique_ptr<PWCurve_IF> segment(double x0, double y0, double x1, double y1)
{
    return std::make_unique<PWLineSegDef>(PWPosition(x0, y0), PWPosition(x1, y1));
}

// The end points of every segment of the contour, in order.
std::vector<double> ends(const PWContourDef& contour)
{
    // Two x values go in per segment, so a joint shows up twice: 0-1 followed by 1-3 gives {0, 1,
    // 1, 3}. The y values are left out.
    std::vector<double> out;
    for (const PWCurve_IFWrapper& curve : contour.curves()) {
        out.push_back(curve.firstPoint().x);
        out.push_back(curve.lastPoint().x);
    }
    return out;
}

TEST(ContourBuilder, CommitsNeedAStartAndACurrentSegment)
{
    ContourBuilder builder;
    builder.setCurrentSegment(segment(0, 0, 1, 0));
    builder.commitSegment(); // not started
    EXPECT_EQ(builder.pendingSegment(), nullptr);
    builder.begin(PWPosition(0, 0));
    builder.commitSegment(); // begin cleared the current segment
    EXPECT_EQ(builder.pendingSegment(), nullptr);
    EXPECT_TRUE(builder.getContour().isEmpty());
    // An empty contour reports invalid bounds, not a zero-sized box at the start point.
    EXPECT_FALSE(builder.getContour().bounds().valid);
}

TEST(ContourBuilder, OlderSegmentsJoinTheContourTheLastWaits)
{
    ContourBuilder builder;
    builder.begin(PWPosition(0, 0));
    builder.setCurrentSegment(segment(0, 0, 1, 0));
    builder.commitSegment();
    builder.setCurrentSegment(segment(1, 0, 3, 0));
    builder.commitSegment();
    builder.setCurrentSegment(segment(3, 0, 6, 0));

    // Two commits have run: the second moved 0-1 into the contour and left 1-3 pending, so the
    // committed length is 1 and not 3.
    EXPECT_EQ(ends(builder.committedContour()), (std::vector<double>{0, 1}));
    EXPECT_DOUBLE_EQ(builder.committedContour().length(), 1.0);
    const PWContourDef all = builder.getContour();
    EXPECT_EQ(ends(all), (std::vector<double>{0, 1, 1, 3, 3, 6}));
    EXPECT_DOUBLE_EQ(all.length(), 6.0);
    EXPECT_DOUBLE_EQ(all.bounds().extents.width, 6.0);
    // The copy is the caller's: the builder still holds its own segments.
    EXPECT_EQ(ends(builder.getContour()), (std::vector<double>{0, 1, 1, 3, 3, 6}));
}

TEST(ContourBuilder, RemovingTheLastSegmentTakesBackOneStep)
{
    ContourBuilder builder;
    builder.begin(PWPosition(0, 0));
    const double xs[] = {0, 1, 3, 6};
    for (int i = 0; i < 3; ++i) {
        builder.setCurrentSegment(segment(xs[i], 0, xs[i + 1], 0));
        builder.commitSegment();
    }
    builder.setCurrentSegment(segment(6, 0, 10, 0));
    // Contour 0-1, 1-3; pending 3-6; current 6-10.
    builder.removeLastSegment();
    EXPECT_EQ(builder.currentSegment(), nullptr);
    // Both 3-6 and 6-10 are gone, and 1-3 has come back out of the contour to be pending again, so
    // drawing resumes from x = 3.
    ASSERT_NE(builder.pendingSegment(), nullptr);
    EXPECT_DOUBLE_EQ(builder.pendingSegment()->lastPoint().x, 3.0);
    EXPECT_EQ(ends(builder.committedContour()), (std::vector<double>{0, 1}));
    EXPECT_DOUBLE_EQ(builder.committedContour().length(), 1.0);

    // Without a current segment nothing happens.
    builder.removeLastSegment();
    EXPECT_NE(builder.pendingSegment(), nullptr);
}

TEST(ContourBuilder, RemovingAfterOneCommitKeepsTheStartAndWithoutPendingStartsOver)
{
    ContourBuilder builder;
    builder.begin(PWPosition(2, 2));
    builder.setCurrentSegment(segment(2, 2, 4, 2));
    builder.commitSegment();
    builder.setCurrentSegment(segment(4, 2, 4, 5));
    builder.removeLastSegment();
    // The contour was empty, so nothing could refill the pending place, yet the start survives and
    // a new first segment can be set without another begin.
    EXPECT_TRUE(builder.isStarted());
    EXPECT_EQ(builder.pendingSegment(), nullptr);
    EXPECT_EQ(builder.currentSegment(), nullptr);
    EXPECT_TRUE(builder.getContour().isEmpty());

    builder.setCurrentSegment(segment(2, 2, 9, 9));
    // With only a current segment left, the removal also drops the start.
    builder.removeLastSegment();
    EXPECT_FALSE(builder.isStarted());
    EXPECT_EQ(builder.currentSegment(), nullptr);
    EXPECT_TRUE(builder.getContour().isEmpty());
}

} // namespace
} // namespace Q7_NS

// Aligning and distributing as commands: edges and centres are checked against the numbers a
// user would measure, and undo gives back the saved file.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_alignment_commands.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/commands/q7_selection_wrappers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

using AlignmentCommands = GraphicCommandFixture;

// The inner command is made from the selection at the moment of this call, so select() has to come
// first.
std::unique_ptr<DocCMD_IF> align(int mode)
{
    return std::make_unique<SelectionCMD_AlignGraphics>(createAlignSelectedGraphicsCMD(mode));
}

std::unique_ptr<DocCMD_IF> distribute(int mode)
{
    return std::make_unique<SelectionCMD_DistributeGraphics>(createDistributeSelectedGraphicsCMD(mode));
}

/// The mode's edge or centre as a ruler on the spread shows it.
double measured(int mode, const DE_IF& graphic)
{
    // The origin is the lower left corner and y grows upwards. Bounds with origin (20, 230) and
    // extents 40 by 20 give top 250, right 60, horizontal centre 40 and vertical middle 240; the
    // default case is the left edge, 20.
    const PWBounds b = graphicSpreadBounds(graphic);
    switch (mode) {
    case kAlignModeTop: return b.origin.y + b.extents.height;
    case kAlignModeRight: return b.origin.x + b.extents.width;
    case kAlignModeBottom: return b.origin.y;
    case kAlignModeHCentre: return b.origin.x + b.extents.width / 2.0;
    case kAlignModeVMiddle: return b.origin.y + b.extents.height / 2.0;
    default: return b.origin.x;
    }
}

// Each round ends with an undo, so every mode starts from the same layout and the modes do not
// influence one another.
TEST_F(AlignmentCommands, EveryModeLinesTheGraphicsUpAndUndoGivesBackTheFile)
{
    const std::vector<int> picked = {kRectangle, kGroup, kImage, kWrapped};
    for (const int mode : {kAlignModeTop, kAlignModeRight, kAlignModeBottom, kAlignModeLeft, kAlignModeHCentre,
                           kAlignModeVMiddle}) {
        SCOPED_TRACE(mode);
        std::vector<double> keys;
        for (const int index : picked)
            keys.push_back(measured(mode, graphic(index)));
        const double low = *std::min_element(keys.begin(), keys.end());
        const double high = *std::max_element(keys.begin(), keys.end());
        // Top and right take the highest value, bottom and left the lowest. The centre modes take
        // the midpoint between the two extreme centres, not the average of all: centres at 10, 20
        // and 60 give 35, not 30.
        const double expected = mode == kAlignModeTop || mode == kAlignModeRight ? high
                                : mode == kAlignModeHCentre || mode == kAlignModeVMiddle ? (low + high) / 2.0
                                                                                        : low;
        select(picked);
        const std::string before = written();
        ASSERT_NE(send(align(mode)), nullptr);
        for (const int index : picked)
            EXPECT_NEAR(measured(mode, graphic(index)), expected, 1e-9) << index;
        ASSERT_NE(document->undo(), nullptr);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole saved files.
        EXPECT_TRUE(written() == before);
    }
    // One graphic lines up with its page.
    select({kRectangle});
    // With no other graphic to line up with, the target is the page's right edge: 210 is the page
    // width the fixture gives its document.
    ASSERT_NE(send(align(kAlignModeRight)), nullptr);
    EXPECT_NEAR(measured(kAlignModeRight, graphic(kRectangle)), 210.0, 1e-9);
}

TEST_F(AlignmentCommands, LeftEdgesAreSpacedEvenlyBetweenTheOutermostTwo)
{
    // The pairs are not in order of position. Sorted, the left edges are 0, 10, 40 and 90; the
    // outer two stay, the step is (90 - 0) / 3 = 30, and so the rectangle goes from 10 to 30 and
    // the line from 40 to 60.
    const std::vector<std::pair<int, double>> edges = {{kWrapped, 0.0}, {kImage, 90.0}, {kRectangle, 10.0},
                                                       {kLine, 40.0}};
    for (const auto& [index, x] : edges) {
        select({index});
        ASSERT_NE(send(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetGlobalX>>(x)), nullptr);
    }
    select({kRectangle, kLine, kImage, kWrapped});
    const std::string before = written();
    const double lineY = measured(kAlignModeBottom, graphic(kLine));
    ASSERT_NE(send(distribute(kAlignModeLeft)), nullptr);
    EXPECT_NEAR(measured(kAlignModeLeft, graphic(kWrapped)), 0.0, 1e-9);
    EXPECT_NEAR(measured(kAlignModeLeft, graphic(kRectangle)), 30.0, 1e-9);
    EXPECT_NEAR(measured(kAlignModeLeft, graphic(kLine)), 60.0, 1e-9);
    EXPECT_NEAR(measured(kAlignModeLeft, graphic(kImage)), 90.0, 1e-9);
    // This comparison is exact, without the tolerance used for the moved edges, because y must not
    // be recomputed at all.
    EXPECT_EQ(measured(kAlignModeBottom, graphic(kLine)), lineY) << "only the mode's axis moves";
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
    ASSERT_NE(document->redo(), nullptr);
    EXPECT_NEAR(measured(kAlignModeLeft, graphic(kLine)), 60.0, 1e-9);

    select({});
    // An empty selection yields no command, unlike the selection of one graphic in the next test,
    // which yields a command that moves nothing.
    EXPECT_EQ(createDistributeSelectedGraphicsCMD(kAlignModeLeft), nullptr);
}

TEST_F(AlignmentCommands, TagsNameTheModesAndOfEqualEdgesTheHigherGraphicStays)
{
    // Tags 204 to 209 each have their own mode; the neighbours 203 and 210, and 0, check that a
    // tag outside that range falls back to the left edge.
    struct Tag {
        int tag;
        int mode;
    };
    for (const Tag t : {Tag{204, kAlignModeLeft}, Tag{205, kAlignModeHCentre}, Tag{206, kAlignModeRight},
                        Tag{207, kAlignModeTop}, Tag{208, kAlignModeVMiddle}, Tag{209, kAlignModeBottom},
                        Tag{203, kAlignModeLeft}, Tag{210, kAlignModeLeft}, Tag{0, kAlignModeLeft}})
        EXPECT_EQ(alignModeForTag(t.tag), t.mode) << t.tag;

    // Left edges 0, 0 and 10: the two at 0 share the first place, the one higher in the stacking
    // order keeps it and the other goes to the middle.
    for (const auto& [index, x] : std::vector<std::pair<int, double>>{{kRectangle, 0.0}, {kLine, 0.0}, {kImage, 10.0}}) {
        select({index});
        ASSERT_NE(send(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetGlobalX>>(x)), nullptr);
    }
    select({kRectangle, kLine, kImage});
    const std::string before = written();
    // The step is (10 - 0) / 2 = 5. The line has stacking index 2 and the rectangle 0, so the line
    // counts as the higher one and stays at 0.
    ASSERT_NE(send(distribute(kAlignModeLeft)), nullptr);
    EXPECT_NEAR(measured(kAlignModeLeft, graphic(kLine)), 0.0, 1e-9);
    EXPECT_NEAR(measured(kAlignModeLeft, graphic(kRectangle)), 5.0, 1e-9);
    EXPECT_NEAR(measured(kAlignModeLeft, graphic(kImage)), 10.0, 1e-9);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);

    // A distribution of one graphic moves nothing, and neither does its undo.
    select({kImage});
    ASSERT_NE(send(distribute(kAlignModeRight)), nullptr);
    EXPECT_TRUE(written() == before);
    // The distribution must have made an undo step of its own. Otherwise this undo would reach
    // back to an earlier SetGlobalX command.
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
}

} // namespace
} // namespace Q7_NS::test

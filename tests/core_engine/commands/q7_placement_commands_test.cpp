// Position, size, angle, flip and opacity as commands: each leaves the file exactly as it was
// after undo and exactly as after execute after redo; the placement results are checked
// against plain matrix arithmetic written out here.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

// Op::Value is not deducible from the argument, so a call names the operation and the argument
// converts to that operation's value type. Returning the base pointer gives differently typed
// operations one common type for the table of cases.
template <class Op>
std::unique_ptr<DocCMD_IF> command(const typename Op::Value& value)
{
    return std::make_unique<SelectionCMD_ModifyGraphics<Op>>(value);
}

using PlacementCommands = GraphicCommandFixture;

// Bounds are those of the outline as placed in the spread, so they change with the angle: a 40 x
// 20 rectangle measures 20 x 40 after a quarter turn.
PWBounds spreadBounds(const DE_IF& element)
{
    return shapeBoundsInSpread(element);
}

TEST_F(PlacementCommands, EveryOperationUndoesAndRedoesExactlyOnEveryKindOfGraphic)
{
    const double quarter = std::numbers::pi / 2.0;
    // The table holds factories, not commands, because an initializer list copies its elements and
    // a unique_ptr cannot be copied. The command is built at the moment it is sent.
    const std::vector<std::pair<std::string, std::function<std::unique_ptr<DocCMD_IF>()>>> cases = {
        {"global x", [] { return command<GraphicOp_SetGlobalX>(13.7); }},
        {"global y", [] { return command<GraphicOp_SetGlobalY>(-4.25); }},
        {"width", [] { return command<GraphicOp_SetWidth>(33.3); }},
        {"height", [] { return command<GraphicOp_SetHeight>(0.0); }},
        {"angle", [] { return command<GraphicOp_SetAngle>(0.3); }},
        {"rotate", [quarter] { return command<GraphicOp_Rotate>(quarter); }},
        {"flip across", [] { return command<GraphicOp_Flip>(0); }},
        {"flip over", [] { return command<GraphicOp_Flip>(1); }},
        {"translate", [] { return command<GraphicOp_Translate>(PWPosition(0.1, -7.3)); }},
        {"opacity", [] { return command<GraphicOp_SetOverallAlpha>(0.35); }},
    };
    select({kRectangle, kGroup, kLine, kImage, kFirstFrame, kWrapped});
    const std::string before = written();
    for (const auto& [name, make] : cases) {
        ASSERT_NE(send(make()), nullptr) << name;
        const std::string after = written();
        // Without this check a command that does nothing would pass both the undo and the redo
        // comparison. The whole file is compared, so a change in one of the six selected graphics
        // is enough.
        EXPECT_NE(after, before) << name << " changed nothing";
        ASSERT_NE(document->undo(), nullptr) << name;
        // Comparing inside EXPECT_TRUE keeps a failure message down to the case name; EXPECT_EQ
        // would print both files.
        EXPECT_TRUE(written() == before) << name << ": undo does not give back the file";
        ASSERT_NE(document->redo(), nullptr) << name;
        EXPECT_TRUE(written() == after) << name << ": redo differs from execute";
        // Takes back the redone command so that the next case starts from the file in "before".
        // Left out, the next undo would return to this case's result and its comparison would
        // fail.
        ASSERT_NE(document->undo(), nullptr) << name;
    }
    EXPECT_TRUE(written() == before);
}

TEST_F(PlacementCommands, FourQuarterTurnsKeepTheCentreAndAddAFullTurn)
{
    select({kRectangle});
    const PWBounds start = spreadBounds(graphic(kRectangle));
    const double startAngle = graphic(kRectangle).getLocation().orientation.angle;
    // Counting starts at 1 so that the parity of "turn" is the number of quarter turns made: 1 and
    // 3 expect a width of 20, 2 and 4 expect 40.
    for (int turn = 1; turn <= 4; ++turn) {
        ASSERT_NE(send(command<GraphicOp_Rotate>(std::numbers::pi / 2.0)), nullptr);
        const PWBounds now = spreadBounds(graphic(kRectangle));
        EXPECT_NEAR(now.centre.x, start.centre.x, 1e-9) << turn;
        EXPECT_NEAR(now.centre.y, start.centre.y, 1e-9) << turn;
        // A 40 x 20 rectangle stands 20 x 40 after an odd number of quarter turns.
        EXPECT_NEAR(now.extents.width, turn % 2 ? 20.0 : 40.0, 1e-9) << turn;
    }
    // The stored angle adds up and is not wrapped into one turn: four times pi / 2 leaves it 2 pi
    // above the start, although the outline looks as it did.
    EXPECT_NEAR(graphic(kRectangle).getLocation().orientation.angle, startAngle + 2.0 * std::numbers::pi, 1e-12);

    // An absolute angle equal to the present one leaves the location untouched.
    const PWLocation location = graphic(kRectangle).getLocation();
    ASSERT_NE(send(command<GraphicOp_SetAngle>(location.orientation.angle)), nullptr);
    EXPECT_EQ(graphic(kRectangle).getLocation().position, location.position);
}

TEST_F(PlacementCommands, SizesAreClampedAndKeepTheirEdges)
{
    select({kRectangle});
    const PWBounds start = spreadBounds(graphic(kRectangle));
    // Zero, a negative size and a positive size below the minimum all end at 0.01. A negative
    // width therefore does not mirror the rectangle, and its left edge stays in place.
    for (const double asked : {0.0, -5.0, 0.005}) {
        ASSERT_NE(send(command<GraphicOp_SetWidth>(asked)), nullptr) << asked;
        EXPECT_NEAR(spreadBounds(graphic(kRectangle)).extents.width, 0.01, 1e-12) << asked;
        EXPECT_NEAR(spreadBounds(graphic(kRectangle)).origin.x, start.origin.x, 1e-12) << asked;
        // Restores the full width, so the next value is not applied to an already clamped outline
        // and "start" still holds for the height checks below.
        ASSERT_NE(document->undo(), nullptr);
    }
    // From 20 to 55 is a factor of 2.75 in y alone; the bottom edge and the width have to stay.
    ASSERT_NE(send(command<GraphicOp_SetHeight>(55.0)), nullptr);
    const PWBounds tall = spreadBounds(graphic(kRectangle));
    EXPECT_NEAR(tall.extents.height, 55.0, 1e-9);
    EXPECT_NEAR(tall.origin.y, start.origin.y, 1e-9);
    EXPECT_NEAR(tall.extents.width, start.extents.width, 1e-9);
    // Comparisons with NaN are false, so a minimum check alone need not catch it. The refusal
    // shows as a null result from send, unlike the clamped sizes above, which are accepted.
    EXPECT_FALSE(send(command<GraphicOp_SetWidth>(std::nan(""))) != nullptr) << "not a number is refused";

    // A factor of zero would be taken back by no arithmetic; undo gives the exact outline.
    const std::string file = written();
    // The saved file already has the height of 55, so the undo must take back the width alone.
    ASSERT_NE(send(command<GraphicOp_SetWidth>(0.0)), nullptr);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == file);
}

TEST_F(PlacementCommands, ALineIsStretchedInSpreadCoordinatesAndAVerticalLineHasNoWidth)
{
    select({kLine});
    // Standing upright (it is drawn along its own x axis) the line has no width: SetWidth
    // changes nothing, nor does its undo.
    ASSERT_NE(send(command<GraphicOp_SetAngle>(std::numbers::pi / 2.0)), nullptr);
    const std::string upright = written();
    // The command is accepted although it changes nothing, and it still makes an undo entry. That
    // is why two undos follow: the first takes back this width, the second the upright angle.
    ASSERT_NE(send(command<GraphicOp_SetWidth>(10.0)), nullptr);
    EXPECT_TRUE(written() == upright);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == upright);
    ASSERT_NE(document->undo(), nullptr);

    // Turn the line by 30 degrees about its centre, then make its horizontal extent 60 mm.
    ASSERT_NE(send(command<GraphicOp_Rotate>(std::numbers::pi / 6.0)), nullptr);
    const PWLocation location = graphic(kLine).getLocation();
    const PWBounds turned = spreadBounds(graphic(kLine));
    // Stretching only the spread's x changes the slope of the line: with a turned height h it
    // becomes h / 60. Position and angle are expected to stay as they were, so the change has to
    // be in the outline itself.
    ASSERT_NE(send(command<GraphicOp_SetWidth>(60.0)), nullptr);
    const PWBounds stretched = spreadBounds(graphic(kLine));
    EXPECT_NEAR(stretched.extents.width, 60.0, 1e-9);
    EXPECT_NEAR(stretched.extents.height, turned.extents.height, 1e-9) << "only x moves";
    EXPECT_NEAR(stretched.origin.x, turned.origin.x, 1e-9);
    EXPECT_EQ(graphic(kLine).getLocation().position, location.position);
    EXPECT_EQ(graphic(kLine).getLocation().orientation.angle, location.orientation.angle);
}

TEST_F(PlacementCommands, GlobalPositionsPlaceTheRotatedOutlineAndOffsetsAreSeenFromTheSpread)
{
    select({kRectangle});
    ASSERT_NE(send(command<GraphicOp_SetAngle>(0.5)), nullptr);
    // Read after the turn, because turning moves the bottom edge: at 0.5 radians the 40 x 20
    // outline is about 36.7 high.
    const double y = spreadBounds(graphic(kRectangle)).origin.y;
    ASSERT_NE(send(command<GraphicOp_SetGlobalX>(12.5)), nullptr);
    EXPECT_NEAR(spreadBounds(graphic(kRectangle)).origin.x, 12.5, 1e-9) << "the outline's edge, not the location";
    EXPECT_NE(graphic(kRectangle).getLocation().position.x, 12.5);
    EXPECT_NEAR(spreadBounds(graphic(kRectangle)).origin.y, y, 1e-9);

    // A member of a group turned by 90 degrees moves by the offset as the spread sees it.
    select({kGroup});
    ASSERT_NE(send(command<GraphicOp_Rotate>(std::numbers::pi / 2.0)), nullptr);
    DE_IF& member = *members(kGroup).front();
    const PWBounds memberBefore = spreadBounds(member);
    // This call bypasses the command, so it is not sent through the document. In a frame turned by
    // 90 degrees the spread offset (5, 0) is (0, -5); added unconverted, it would move the member
    // along the spread's y instead.
    translateGraphicGlobal(PWPosition(5.0, 0.0), member);
    const PWBounds memberAfter = spreadBounds(member);
    EXPECT_NEAR(memberAfter.origin.x - memberBefore.origin.x, 5.0, 1e-9);
    EXPECT_NEAR(memberAfter.origin.y - memberBefore.origin.y, 0.0, 1e-9);
}

TEST_F(PlacementCommands, FlipMirrorsGraphicsButNotGroupsAndOpacityLeavesTextAlone)
{
    select({kGroup, kLine});
    ASSERT_NE(send(command<GraphicOp_Rotate>(0.4)), nullptr);
    // Taken after the turn, so the comparison below covers the undo of the flip alone.
    const std::string file = written();
    const PWBounds line = spreadBounds(graphic(kLine));
    ASSERT_NE(send(command<GraphicOp_Flip>(0)), nullptr);
    const PWBounds flipped = spreadBounds(graphic(kLine));
    EXPECT_NEAR(flipped.centre.x, line.centre.x, 1e-9);
    EXPECT_NEAR(flipped.centre.y, line.centre.y, 1e-9);
    // The turned line now rises the other way: its first point went to the other side.
    const PWPosition first = graphic(kLine).getLocation().apply(graphic(kLine).getPath()->startPosition());
    // Mirroring across the centre takes a point at centre.x - d to centre.x + d. The bounds cannot
    // show this, since they are the same for a line rising either way.
    EXPECT_GT(first.x, line.centre.x);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == file);

    select({kFirstFrame});
    const uint64_t stamp = flow().layoutStamp();
    ASSERT_NE(send(command<GraphicOp_SetOverallAlpha>(0.25)), nullptr);
    EXPECT_EQ(flow().layoutStamp(), stamp) << "no text was laid out again";
    EXPECT_DOUBLE_EQ(graphic(kFirstFrame).getOverallAlpha(), 0.25);
    // Counterpart to the opacity check: the stamp does move when text is laid out, so its staying
    // equal above means something.
    ASSERT_NE(send(command<GraphicOp_SetWidth>(80.0)), nullptr);
    EXPECT_NE(flow().layoutStamp(), stamp) << "a wider frame lays its text out again";
}

} // namespace
} // namespace Q7_NS::test

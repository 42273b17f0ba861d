// The runaround settings of the object palette as commands: a group's own runaround is left
// alone, an unchanged setting sends nothing, and undo restores all three settings exactly.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_runaround.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// Counts the runaround notifications an element sends.
class RunaroundListener : public DEObserverImpl {
public:
    void receiveRunaroundChanged(DE_IF*) override { ++changes; }
    int changes = 0;
};

// Writes enabled, type and outset as one string, so a failed comparison shows the three together.
// The bool prints as 0 or 1 and the outset with six decimals, as in "1 4 2.000000".
std::string settings(const DE_IF& element)
{
    const Runaround& runaround = element.getRunaround();
    return std::to_string(runaround.isEnabled()) + " " + std::to_string(runaround.getType()) + " " +
           std::to_string(runaround.getOutset());
}

// The operation has to be named by the caller, since it can't be deduced from Op::Value. In return
// a plain literal such as true or 5.0 converts to the operation's own value type.
template <class Op>
std::unique_ptr<DocCMD_IF> command(const typename Op::Value& value)
{
    return std::make_unique<SelectionCMD_ModifyGraphics<Op>>(value);
}

using RunaroundCommands = GraphicCommandFixture;

TEST_F(RunaroundCommands, SwitchingOnSetsTightShapeAndTheDefaultOutsetAndUndoRestoresAllThree)
{
    select({kRectangle, kGroup, kLine});
    // Taken before the first command as the baseline for both undo checks, so it also covers parts
    // of the file that settings() doesn't read.
    const std::string file = written();
    ASSERT_NE(send(command<GraphicOp_SetRunaroundEnabled>(true)), nullptr);
    EXPECT_EQ(settings(graphic(kRectangle)), "1 4 2.000000") << "unset becomes tight, 2 mm in millimetres";
    EXPECT_EQ(settings(graphic(kLine)), "1 1 2.000000") << "an open outline gets the bounding box";
    EXPECT_EQ(settings(graphic(kGroup)), "0 0 0.000000") << "a group is skipped";
    EXPECT_TRUE(graphic(kRectangle).getRunaround().getOutline().bounds().valid) << "the outline was built";

    // One undo takes back enabled, type and outset together. Switching off would clear the first
    // alone, as the later part of this test shows.
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(settings(graphic(kRectangle)), "0 0 0.000000");
    EXPECT_EQ(settings(graphic(kLine)), "0 0 0.000000");
    EXPECT_TRUE(written() == file) << "the saved file is the one before";
    ASSERT_NE(document->redo(), nullptr);
    EXPECT_EQ(settings(graphic(kRectangle)), "1 4 2.000000");
    EXPECT_EQ(settings(graphic(kLine)), "1 1 2.000000");
    ASSERT_NE(document->undo(), nullptr);

    // The type and outset survive switching off (the palette keeps them) but not undo.
    ASSERT_NE(send(command<GraphicOp_SetRunaroundEnabled>(true)), nullptr);
    ASSERT_NE(send(command<GraphicOp_SetRunaroundOutset>(5.0)), nullptr);
    ASSERT_NE(send(command<GraphicOp_SetRunaroundEnabled>(false)), nullptr);
    // Off, yet still type 4 with the outset of 5 set one command earlier: disabling keeps both
    // values for the next time the runaround is switched on.
    EXPECT_EQ(settings(graphic(kRectangle)), "0 4 5.000000");
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == file);
}

TEST_F(RunaroundCommands, TypeAndOutsetFollowTheOutlineAndUnchangedValuesSendNothing)
{
    // Subscribed to the wrapped rectangle alone, so the counts below say nothing about
    // notifications from the line.
    RunaroundListener listener;
    listener.subscribe(&graphic(kWrapped));
    select({kLine, kWrapped});
    const std::string file = written();

    DocCMD_IF* sent = send(command<GraphicOp_SetRunaroundType>(Runaround::kTightShape));
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(graphic(kLine).getRunaround().getType(), Runaround::kBoundingBox) << "a line cannot be tight";
    EXPECT_EQ(listener.changes, 0) << "the wrapped rectangle was tight already";
    // The cast holds because command() built exactly this wrapper type for the operation. The
    // mementos belong to the inner document command, not to the wrapper around it.
    const auto* inner = static_cast<SelectionCMD_ModifyGraphics<GraphicOp_SetRunaroundType>*>(sent)->getDocCommand();
    EXPECT_EQ(inner->getMementos().size(), 2u) << "a memento for every graphic, changed or not";

    ASSERT_NE(send(command<GraphicOp_SetRunaroundOutset>(-3.0)), nullptr);
    // From 2 to 0 is a real change, so it sends one notification, and the undo back to 2 sends the
    // second.
    EXPECT_EQ(graphic(kWrapped).getRunaround().getOutset(), 0.0) << "a negative outset is clamped";
    EXPECT_EQ(listener.changes, 1);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(graphic(kWrapped).getRunaround().getOutset(), 2.0);
    EXPECT_EQ(listener.changes, 2);
    // This takes back the type command. The wrapped rectangle goes from tight to tight, so the
    // count stays at 2.
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(listener.changes, 2) << "undo of a change that changed nothing sends nothing";
    EXPECT_TRUE(written() == file);
    // The listener is a local of the test and goes before the fixture's document does, so it
    // leaves the element first.
    listener.unsubscribeAll();
}

TEST_F(RunaroundCommands, ChangingAWrappingRunaroundLaysOutTheFramesBelowIt)
{
    select({kWrapped});
    // Stamps are compared for being equal or different, never for their size: a different stamp
    // means the flow was laid out in between.
    const uint64_t stamp = flow().layoutStamp();
    ASSERT_NE(send(command<GraphicOp_SetRunaroundOutset>(6.0)), nullptr);
    const uint64_t afterExecute = flow().layoutStamp();
    EXPECT_NE(afterExecute, stamp) << "the frame below the rectangle wraps anew";
    ASSERT_NE(document->undo(), nullptr);
    // Compared with the stamp after the command, not with the first one, to show that the undo
    // laid the flow out again by itself.
    EXPECT_NE(flow().layoutStamp(), afterExecute);

    // A runaround over nothing lays out no flow.
    select({kRectangle});
    // Read again here because the undo above has moved the stamp on.
    const uint64_t quiet = flow().layoutStamp();
    ASSERT_NE(send(command<GraphicOp_SetRunaroundOutset>(6.0)), nullptr);
    EXPECT_EQ(flow().layoutStamp(), quiet);
}

TEST_F(RunaroundCommands, ValuesARunaroundCannotTakeAreRefused)
{
    select({kRectangle});
    // Unknown types are refused, not mapped to a neighbouring one: send answers null and the
    // runaround keeps its type.
    for (int type : {2, 3, 5, -1})
        EXPECT_EQ(send(command<GraphicOp_SetRunaroundType>(type)), nullptr) << type;
    EXPECT_EQ(send(command<GraphicOp_SetRunaroundOutset>(std::numeric_limits<double>::quiet_NaN())), nullptr);
    EXPECT_EQ(send(command<GraphicOp_SetRunaroundOutset>(std::numeric_limits<double>::infinity())), nullptr);
    // Refused commands leave no undo step behind, so the user never meets an undo that does
    // nothing.
    EXPECT_EQ(document->getUndoCount(), 0u);
    // A finite value that is too large is treated differently from NaN or infinity: the command
    // runs and the outset is clamped to kMaxOutset.
    ASSERT_NE(send(command<GraphicOp_SetRunaroundOutset>(1e9)), nullptr);
    EXPECT_EQ(graphic(kRectangle).getRunaround().getOutset(), Runaround::kMaxOutset);
}

} // namespace
} // namespace Q7_NS::test

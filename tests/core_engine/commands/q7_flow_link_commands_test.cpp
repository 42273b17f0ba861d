// Linking and unlinking text containers: every source and destination case undoes to the
// exact file and laid-out lines, and a link that would change nothing does nothing.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_flow_link_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace Q7_NS::test {
namespace {

class FlowLinkCommands : public GraphicCommandFixture {
protected:
    FlowLinkCommands()
    {
        // The text is laid out from the start, as in an opened document.
        pages().getSpread(0).getRunaroundTracker().rescanAndRelayout();
        flow().resetLayout();
        flow().relayout();
    }

    PageManager& pages() { return document->getBodyPages(); }
    LE_IF& node(int index)
    {
        auto it = pages().getSpread(0).getWorkspace().getLayer(0).getLayoutRoot().getChildIterator();
        for (int step = 0; step < index; ++step)
            it->next();
        return *it->current();
    }
    LayoutContainer_IF* frame(int index) { return graphic(index).getBoundedLayoutContainer(); }

    std::unique_ptr<DocCMD_IF> link(int source, int dest)
    {
        return std::make_unique<SelectionCMD_LinkFlowContainers>(SelectionCMD_LinkFlowContainers::createDocCMD(
            &pages(), 0, &node(source), frame(source), 0, &node(dest), frame(dest)));
    }
    std::unique_ptr<DocCMD_IF> unlink(int index)
    {
        return std::make_unique<SelectionCMD_UnlinkFlowContainer>(
            SelectionCMD_UnlinkFlowContainer::createDocCMD(&pages(), 0, &node(index), frame(index)));
    }

    /// The saved file, and per flow its size and the lines of each container.
    std::string state()
    {
        std::string out = written();
        FlowManager& flows = pages().getFlowManager();
        for (std::size_t i = 0; i < flows.size(); ++i) {
            Flow& flow = flows.flowAt(i);
            // A flow without containers is not part of the document (a redo may find it again).
            if (flow.lcInfos().empty())
                continue;
            out += "flow " + std::to_string(flow.id()) + " items " + std::to_string(flow.size()) + "\n";
            for (const LEFlowContainer_IF* container : flow.flowContainers()) {
                out += " container";
                for (std::size_t line = 0; line < container->baselineCount(); ++line)
                    out += " " + std::to_string(container->baselineAt(line).getChildCount());
                out += "\n";
            }
        }
        return out;
    }

    /// The flow of each frame: "0" the fixture's, "n" a new one, "-" none.
    std::string chains()
    {
        std::string out;
        for (int i : {kRectangle, kFirstFrame, kSecondFrame}) {
            const LayoutContainer_IF* container = frame(i);
            out += !container || !container->hasFlow() ? '-' : container->flow()->id() == 0 ? '0' : 'n';
        }
        return out;
    }

    std::string roundTrip(std::unique_ptr<DocCMD_IF> command)
    {
        const std::string before = state();
        EXPECT_NE(send(std::move(command)), nullptr);
        const std::string after = state();
        const std::string result = chains();
        EXPECT_NE(document->undo(), nullptr);
        EXPECT_EQ(state(), before) << "undo restores exactly";
        EXPECT_NE(document->redo(), nullptr);
        EXPECT_EQ(state(), after) << "redo repeats exactly";
        EXPECT_NE(document->undo(), nullptr);
        return result;
    }
};

TEST_F(FlowLinkCommands, EverySourceAndDestinationCaseUndoesExactly)
{
    ASSERT_NE(frame(kRectangle), nullptr);
    ASSERT_EQ(chains(), "-00");
    const std::string start = state();

    // Source without a flow, destination first of its chain: the chain and its text follow it.
    EXPECT_EQ(roundTrip(link(kRectangle, kFirstFrame)), "nnn");
    // Source at the end of its chain, destination without a flow.
    EXPECT_EQ(roundTrip(link(kSecondFrame, kRectangle)), "000");
    // Source with a follower: the follower starts a flow of its own.
    EXPECT_EQ(roundTrip(link(kFirstFrame, kRectangle)), "00n");
    // Cutting after the first frame.
    EXPECT_EQ(roundTrip(unlink(kFirstFrame)), "-0n");
    EXPECT_EQ(state(), start);
}

TEST_F(FlowLinkCommands, ASourceWithFollowersLinksToTheOnlyFrameOfAnotherFlow)
{
    ASSERT_NE(send(link(kSecondFrame, kRectangle)), nullptr);
    ASSERT_NE(send(unlink(kSecondFrame)), nullptr);
    ASSERT_EQ(chains(), "n00") << "the rectangle alone in a flow of its own";
    // The followers leave the source's flow before the rectangle's text joins it: the flow
    // must not lay out into the layout nodes that left.
    EXPECT_EQ(roundTrip(link(kFirstFrame, kRectangle)), "00n");
}

TEST_F(FlowLinkCommands, LinksThatWouldChangeNothingDoNothing)
{
    const std::string start = state();
    const std::size_t items = flow().size();
    for (auto [source, dest] : {std::pair{kFirstFrame, kSecondFrame}, std::pair{kSecondFrame, kFirstFrame},
                                std::pair{kFirstFrame, kFirstFrame}}) {
        SCOPED_TRACE(std::to_string(source) + " to " + std::to_string(dest));
        send(link(source, dest));
        EXPECT_EQ(state(), start);
        EXPECT_EQ(flow().size(), items) << "no empty paragraph appears";
    }
    send(unlink(kSecondFrame));
    EXPECT_EQ(state(), start) << "nothing follows the last frame";
    manager.currentPC = nullptr;
    EXPECT_FALSE(link(kRectangle, kFirstFrame)->isValid()) << "no context, no command";
}

} // namespace
} // namespace Q7_NS::test

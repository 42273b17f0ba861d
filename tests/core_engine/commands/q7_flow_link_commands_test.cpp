// Linking and unlinking text containers: every source and destination case undoes to the
// exact file and laid-out lines, a link that would change nothing does nothing, and the one
// mark of an empty story adds no paragraph to the story it joins.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_flow_link_commands.h"
#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

/// Links between text frames that each have a story of their own.
class StoryLinks : public FlowLinkCommands {
protected:
    static constexpr int kStoryFrame = 0;

    /// A new document current in the context, with one text frame for each text, each in a
    /// story of its own: the text with '\n' for a paragraph's end ("" is an empty story, its
    /// one mark, which gets a paragraph style of its own).
    void makeStories(const std::vector<std::u32string>& texts)
    {
        document = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
        context.document = document.get();
        context.pageManager = &pages();
        WorkspaceLayer& layer = pages().getSpread(0).getWorkspace().getLayer(0);
        FlowManager& flows = pages().getFlowManager();
        CSParaStyle centred;
        centred.layout.justification_type = 1;
        centred.updateLineHeight();
        const auto emptyStyle = static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSParaStyle(centred));
        const auto style = static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            auto frame = makeDefaultTextDE();
            frame->setLocation(PWLocation(PWPosition(20.0 + 60.0 * static_cast<double>(i), 120), PWOrientation(0.0)));
            frame->setShape(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 50, 30)), false));
            frame->update();
            Flow& story = flows.createFlow();
            ContentStream text;
            std::u32string paragraph;
            for (char32_t c : texts[i] + U"\n") {
                if (c != U'\n') {
                    paragraph += c;
                    continue;
                }
                appendTextRunItems(text, paragraph, {});
                text.appendParagraphSeparator(texts[i].empty() ? emptyStyle : style);
                paragraph.clear();
            }
            story.clear();
            story.appendItems(text.begin(), text.end());
            frame->getBoundedLayoutContainer()->appendToFlow(story, flows);
            layer.appendGraphic(std::move(frame));
            story.resetLayout();
            story.relayout();
        }
    }

    /// Each story frame's text, '|' between the frames, '=' where a frame shares the story of
    /// the frame before it.
    std::string stories()
    {
        std::string out;
        const Flow* previous = nullptr;
        for (int i = kStoryFrame; i < kStoryFrame + 3; ++i) {
            const Flow* story = frame(i)->flow();
            out += i == kStoryFrame ? "" : story == previous ? "=" : "|";
            if (story != previous)
                for (const auto& item : *story)
                    out += item->isParagraphSeparator() ? std::string("\u00B6")
                                                        : std::string(1, static_cast<char>(item->getCodePoint()));
            previous = story;
        }
        return out;
    }
};

TEST_F(StoryLinks, AnEmptyStoryJoinedToAnotherAddsNoParagraphAndUndoGivesBothBack)
{
    const struct {
        std::vector<std::u32string> texts;
        std::vector<std::pair<int, int>> links;
        const char* linked;
    } cases[] = {
        // Frames drawn first and linked after, in either order: one empty paragraph in all.
        {{U"", U"", U""}, {{0, 1}, {1, 2}}, "\u00B6=="},
        {{U"", U"", U""}, {{1, 2}, {0, 1}}, "\u00B6=="},
        // Text in the first frame, or in a frame joined to the empty first one.
        {{U"abc", U"", U""}, {{0, 1}, {1, 2}}, "abc\u00B6=="},
        {{U"", U"abc", U""}, {{0, 1}, {1, 2}}, "abc\u00B6=="},
        {{U"", U"", U"abc"}, {{1, 2}, {0, 1}}, "abc\u00B6=="},
        // Two texts keep both their paragraphs; a frame left out keeps its own story.
        {{U"ab", U"cd\nef", U""}, {{0, 1}}, "ab\u00B6cd\u00B6ef\u00B6=|\u00B6"},
        {{U"", U"cd", U"ef"}, {{1, 2}, {0, 1}}, "cd\u00B6ef\u00B6=="},
        // A source with a follower gives the follower up for the joined frame's story.
        {{U"", U"", U"x"}, {{0, 1}, {0, 2}}, "x\u00B6|\u00B6|x\u00B6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.links));
        makeStories(c.texts);
        const std::string before = state();
        const std::string beforeStories = stories();
        for (auto [source, dest] : c.links)
            ASSERT_NE(send(link(kStoryFrame + source, kStoryFrame + dest)), nullptr);
        EXPECT_EQ(stories(), c.linked);
        const std::string after = state();
        for (std::size_t i = 0; i < c.links.size(); ++i)
            ASSERT_NE(document->undo(), nullptr);
        EXPECT_EQ(stories(), beforeStories);
        EXPECT_EQ(state(), before) << "undo gives back both stories exactly";
        for (std::size_t i = 0; i < c.links.size(); ++i)
            ASSERT_NE(document->redo(), nullptr);
        EXPECT_EQ(state(), after) << "redo links them again exactly";
    }
}

} // namespace
} // namespace Q7_NS::test

// Deleting graphics and appending new ones as commands: undo gives back the saved file, the
// stacking order and the chains of linked text frames; redo repeats execute exactly.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/commands/q7_insertion_selection_commands.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/selection/q7_clipboard_graphic_collection.h"
#include "support/fake_render_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

using InsertionCommands = GraphicCommandFixture;

// The factory reads the selection at the moment of the call, so select() has to come first. With
// nothing selected it returns null, and there would be no inner command to wrap.
std::unique_ptr<DocCMD_IF> deleteSelected()
{
    return std::make_unique<SelectionCMD_DeleteGraphics>(createDeleteSelectedGraphicsCMD());
}

// The angle of 0.3 gives the tests a value to recognise the new graphic by. With createFlow the
// rectangle becomes a frame with a new flow of its own; without it, its layout container has no
// flow.
std::unique_ptr<DocCMD_IF> appendRectangle(bool createFlow)
{
    auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(30.0, 20.0)), false);
    return std::make_unique<SelectionCMD_AppendGraphics>(
        createAppendNewGraphicCMD(std::move(shape), GraphicStyle(), PWLocation(PWPosition(15, 25), PWOrientation(0.3)),
                                  createFlow),
        0);
}

/// The flow's frames as their graphics' stacking indices, in chain order.
std::vector<long> chain(Flow& flow, DE_IF& layerRoot)
{
    // For each frame of the flow the layer's children are walked and compared by the address of
    // their layout container. A frame whose graphic is not a direct child of layerRoot adds
    // nothing, so the result can be shorter than the flow's chain.
    std::vector<long> indices;
    for (const LCInfo& info : flow.lcInfos()) {
        long index = 0;
        // The index advances for each child, frame or not, because it is a stacking position. With
        // frames at 3 and 4, deleting the first gives {3}: the second frame has moved down by one.
        for (auto it = layerRoot.getChildIteratorRO(); !it->isAtEnd(); it->next(), ++index)
            if (it->current()->getBoundedLayoutContainer() == info.layoutContainer())
                indices.push_back(index);
    }
    return indices;
}

TEST_F(InsertionCommands, DeletingAndUndoingGivesBackTheFileForEverySelection)
{
    // The linked frames are deleted one at a time and both together, since each leaves a different
    // chain to restore: the second frame alone, the first alone, or none.
    const std::vector<std::vector<int>> selections = {{kRectangle},
                                                      {kGroup, kWrapped},
                                                      {kFirstFrame},
                                                      {kSecondFrame},
                                                      {kRectangle, kLine, kImage, kFirstFrame, kSecondFrame},
                                                      {kWrapped, kFirstFrame, kRectangle}};
    // Taken once for all rounds. Each round is measured against the same original, so small
    // differences left by one undo cannot add up unseen.
    const std::string before = written();
    for (const std::vector<int>& selection : selections) {
        SCOPED_TRACE(::testing::PrintToString(selection));
        select(selection);
        ASSERT_NE(send(deleteSelected()), nullptr);
        const std::string after = written();
        // Guards the checks below: a delete that did nothing would pass the undo and redo
        // comparisons as well.
        EXPECT_NE(after, before);
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_TRUE(written() == before) << "undo does not give back the file";
        ASSERT_NE(document->redo(), nullptr);
        EXPECT_TRUE(written() == after) << "redo differs from execute";
        // Brings the graphics back to their indices, which the next round's select() relies on.
        ASSERT_NE(document->undo(), nullptr);
    }
}

TEST_F(InsertionCommands, ALinkedFrameComesBackToItsPlaceInTheChainWithItsText)
{
    // Fetched once, ahead of the deletions; the layer's root stays in place while its children
    // come and go.
    DE_IF& root = *graphic(kRectangle).getParent();
    ASSERT_EQ(chain(flow(), root), (std::vector<long>{kFirstFrame, kSecondFrame}));
    const std::size_t textSize = flow().size();
    select({kFirstFrame});
    ASSERT_NE(send(deleteSelected()), nullptr);
    // The first frame lay below the second, so taking it out lowers the second one's index by one.
    EXPECT_EQ(chain(flow(), root), (std::vector<long>{kSecondFrame - 1})) << "the second frame leads now";
    EXPECT_EQ(flow().size(), textSize) << "the text stays in its flow";
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(chain(flow(), root), (std::vector<long>{kFirstFrame, kSecondFrame}));
    EXPECT_EQ(flow().size(), textSize);
    EXPECT_FALSE(flow().flowContainers().empty()) << "the text is laid out into the frames again";

    // A copy of a command that holds graphics holds none: destroying both frees them once.
    select({kRectangle, kSecondFrame});
    // Only a borrowed pointer: the document owns the command once it is sent. It is cloned in its
    // executed state, while it holds the deleted graphics.
    DocCMD_IF* sent = send(deleteSelected());
    ASSERT_NE(sent, nullptr);
    std::unique_ptr<DocCMD_IF> copy = sent->clone();
    // Destroyed ahead of the undo on purpose. Had the copy taken or shared the graphics, they
    // would be freed here and the undo would have nothing valid to put back.
    copy.reset();
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(chain(flow(), root), (std::vector<long>{kFirstFrame, kSecondFrame}));
    // Something is still selected after the undo, so a command can be built. It is dropped at once
    // and never sent, so the document does not change.
    EXPECT_EQ(createDeleteSelectedGraphicsCMD() != nullptr, true);
    select({});
    EXPECT_EQ(createDeleteSelectedGraphicsCMD(), nullptr) << "nothing selected, nothing to delete";
}

TEST_F(InsertionCommands, PastedCopiesComeWithTheirOwnChainAndUndoTakesTheirFlowsAway)
{
    FlowManager& flows = document->getBodyPages().getFlowManager();
    // Flows are numbered from 0, so the count before pasting is also the index the new flow will
    // have.
    const std::size_t flowCount = flows.size();
    auto clipboard = std::make_unique<ClipboardGraphics>();
    clipboard->setFromGraphics({&graphic(kRectangle), &graphic(kFirstFrame), &graphic(kSecondFrame)});
    const std::string before = written();
    // Positions are moved relative to the originals: each copy is to land 10 further in x and 5
    // less in y than its source.
    DocCMD_IF* sent = send(std::make_unique<SelectionCMD_AppendGraphics>(
        createAppendGraphicsCMD(std::make_unique<ClipboardGraphicCollection>(std::move(clipboard)),
                                PWPosition(10.0, -5.0)),
        0));
    ASSERT_NE(sent, nullptr);
    DE_IF& root = *graphic(kRectangle).getParent();
    ASSERT_EQ(root.getChildCount(), static_cast<std::size_t>(kGraphicCount + 3));
    // The copies go to the end of the layer in clipboard order: the rectangle at kGraphicCount,
    // the two frames right after it.
    const PWPosition moved = graphic(kGraphicCount).getLocation().position;
    EXPECT_EQ(moved, graphic(kRectangle).getLocation().position + PWPosition(10.0, -5.0));
    ASSERT_EQ(flows.size(), flowCount + 1) << "the copied frames share one new flow";
    // The copied frames are linked to each other in the order of the originals and do not continue
    // the originals' flow.
    EXPECT_EQ(chain(flows.flowAt(flowCount), root), (std::vector<long>{kGraphicCount + 1, kGraphicCount + 2}));
    // Kept only to compare addresses after redo; it is not followed while the graphic is out of
    // the document.
    const DE_IF* pasted = &graphic(kGraphicCount + 1);
    const std::string after = written();

    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(flows.size(), flowCount);
    EXPECT_TRUE(written() == before) << "undo does not give back the file";
    ASSERT_NE(document->redo(), nullptr);
    // Undo therefore has to take the graphics out whole and keep them. Copying them anew on redo
    // would give other addresses, and pointers held by later commands in the history would no
    // longer fit.
    EXPECT_EQ(&graphic(kGraphicCount + 1), pasted) << "redo puts back the same graphics";
    EXPECT_EQ(chain(flows.flowAt(flowCount), root), (std::vector<long>{kGraphicCount + 1, kGraphicCount + 2}));
    EXPECT_TRUE(written() == after) << "redo differs from execute";
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
}

TEST_F(InsertionCommands, ADroppedImageFillsItsFrameAndTheImagesOfTheSelectionAreFoundDepthFirst)
{
    const std::string before = written();
    // The width of 64 is the mark by which the image is recognised once it is in the frame.
    auto dropped = std::make_unique<pw_test::FakeRenderImage>(64, 32);
    // This command is sent without a selection wrapper, and its target is passed directly, so no
    // select() is needed.
    ASSERT_NE(send(createSetImageInContainerCMD(std::move(dropped), graphic(kWrapped), document->getBodyPages(), 0)),
              nullptr);
    EXPECT_EQ(graphic(kWrapped).getImage()->getDataWidth(), 64u);
    // Without an image no command is built, so a caller has to check for null before sending.
    EXPECT_EQ(createSetImageInContainerCMD(nullptr, graphic(kRectangle), document->getBodyPages(), 0), nullptr);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);

    // This bypasses the commands and cannot be undone, so it comes after the comparison with the
    // saved file.
    members(kGroup).back()->setImage(std::make_unique<pw_test::FakeRenderImage>(8, 8));
    std::vector<RenderImage_IF*> images;
    // The collector is const and still fills the list, so it works on the caller's vector, which
    // has to outlive it. The pointers it adds are borrowed from the graphics.
    const collectLeafGraphicItems collect(images);
    for (const int index : {kRectangle, kGroup, kImage})
        collect(&graphic(index));
    ASSERT_EQ(images.size(), 2u) << "the rectangle holds none";
    EXPECT_EQ(images[0], members(kGroup).back()->getImage()) << "the group's member itself, in selection order";
    EXPECT_EQ(images[1], graphic(kImage).getImage());
}

TEST_F(InsertionCommands, ANewFrameKeepsItsFlowIdThroughUndoAndRedo)
{
    FlowManager& flows = document->getBodyPages().getFlowManager();
    const std::size_t flowCount = flows.size();
    const std::string before = written();
    DocCMD_IF* sent = send(appendRectangle(true));
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(graphic(kGraphicCount).getLocation().orientation.angle, 0.3);
    ASSERT_EQ(flows.size(), flowCount + 1);
    // Read before the undo, because the flow leaves the manager there.
    const int64_t id = flows.flowAt(flowCount).id();
    const std::string after = written();
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(flows.size(), flowCount) << "the emptied flow went with its frame";
    EXPECT_TRUE(written() == before);
    ASSERT_NE(document->redo(), nullptr);
    // An ASSERT, since flowAt() below needs that index to exist.
    ASSERT_EQ(flows.size(), flowCount + 1);
    // Undo removes the flow and redo puts one back; taking the next unused number for it would
    // fail here.
    EXPECT_EQ(flows.flowAt(flowCount).id(), id);
    EXPECT_TRUE(written() == after);

    // Without a flow, the graphic alone.
    ASSERT_NE(send(appendRectangle(false)), nullptr);
    // The one extra flow is that of the frame just redone; the second rectangle adds none.
    EXPECT_EQ(flows.size(), flowCount + 1);
    EXPECT_EQ(graphic(kGraphicCount + 1).getBoundedLayoutContainer()->flow(), nullptr);
    // One undo for each append, the latest first: the plain rectangle goes, then the frame with
    // its flow.
    ASSERT_NE(document->undo(), nullptr);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
}

TEST_F(InsertionCommands, AMiddleFrameAndTheOuterTwoComeBackToTheirPlacesInAChainOfThree)
{
    // A third frame continues the flow: A, B, C.
    PageManager& body = document->getBodyPages();
    // The third frame is built by hand as part of the setup, so it leaves no undo step behind.
    auto third = makeDefaultTextDE();
    third->setShape(std::make_unique<GenericShape>(PWPathDef(PWBounds(60.0, 30.0)), false));
    third->setLocation(PWLocation(PWPosition(20, 200), PWOrientation(0.0)));
    third->update();
    // Has to come before the graphic is moved into the layer, because the pointer is empty after
    // that.
    third->getBoundedLayoutContainer()->appendToFlow(flow(), body.getFlowManager());
    body.getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(third));
    // The old layout knows two frames only. Laying the text out again here, before the snapshot,
    // makes the saved state one in which all three are in use.
    flow().resetLayout();
    flow().relayout();
    // Indices start at 0 and the frame was appended last, so the old count is its index.
    const int kThirdFrame = kGraphicCount;
    DE_IF& root = *graphic(kRectangle).getParent();
    const std::vector<long> abc = {kFirstFrame, kSecondFrame, kThirdFrame};
    ASSERT_EQ(chain(flow(), root), abc);
    const std::size_t textSize = flow().size();
    const std::string before = written();

    select({kSecondFrame});
    ASSERT_NE(send(deleteSelected()), nullptr);
    // A lies below B and keeps its index, while C lay above B and moves down by one.
    EXPECT_EQ(chain(flow(), root), (std::vector<long>{kFirstFrame, kThirdFrame - 1})) << "C follows A";
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(chain(flow(), root), abc);
    EXPECT_TRUE(written() == before);

    // The harder case for undo: A belongs in front of the remaining frame and C behind it. Simply
    // appending both to the chain would give B, A, C.
    select({kFirstFrame, kThirdFrame});
    ASSERT_NE(send(deleteSelected()), nullptr);
    // Only A lay below B, so B moves down by one; removing C does not shift it.
    EXPECT_EQ(chain(flow(), root), (std::vector<long>{kSecondFrame - 1}));
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(chain(flow(), root), abc);
    EXPECT_EQ(flow().size(), textSize);
    // Goes further than the chain check: the frames are not only linked again, the text has been
    // laid out into all three.
    EXPECT_EQ(flow().flowContainers().size(), 3u) << "every frame shows its text again";
    EXPECT_TRUE(written() == before);
}

TEST_F(InsertionCommands, NewGraphicsEndSelectedOrWithACaretInTheNewFrameUnderTheToolAsked)
{
    // The selection's calls are compared as a complete list, but of the context's calls only the
    // last one is compared.
    struct Case {
        bool isTextFrame;
        bool selectAfter;
        std::vector<std::string> selection;
        std::string lastCall;
    };
    // Where something ends up selected, the steps before it are silent and one last call notifies,
    // so listeners never see the half-built state. For a text frame the caret is that last
    // selection call, and the tool is set after it.
    const std::vector<Case> cases = {
        {false, true, {"clearSelection silent", "addGraphic silent"}, "selectGraphicsAfterCommand 7 notify"},
        {true, true, {"clearSelection silent", "setTextSelection notify"}, "setTool 1"},
        {false, false, {"clearSelection silent"}, "setTool 1"},
    };
    for (const Case& c : cases) {
        // Both logs are emptied in each round, since the undo of the round before has written to
        // them.
        context.calls.clear();
        context.selection.calls.clear();
        auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(30.0, 20.0)), false);
        auto inner = createAppendNewGraphicCMD(std::move(shape), GraphicStyle(), PWLocation(), c.isTextFrame);
        // The 1 is the tool asked for and comes back as "setTool 1". The text frame flag goes to
        // both the inner command and the wrapper, and the two have to agree.
        ASSERT_NE(send(std::make_unique<SelectionCMD_AppendNewGraphic>(std::move(inner), c.isTextFrame, 1,
                                                                       c.selectAfter)),
                  nullptr);
        EXPECT_EQ(context.selection.calls, c.selection) << c.isTextFrame << c.selectAfter;
        EXPECT_EQ(context.calls.back(), c.lastCall) << c.isTextFrame << c.selectAfter;
        if (c.isTextFrame) {
            // An ASSERT, because the next line reads through the optional and needs a caret to be
            // there.
            ASSERT_TRUE(context.selection.first.has_value());
            EXPECT_EQ(context.selection.first->getFlow(), graphic(kGraphicCount).getBoundedLayoutContainer()->flow())
                << "the caret stands in the new frame's flow";
        }
        // Emptied again so that front() below is the first call made by undo and not one left from
        // execute.
        context.selection.calls.clear();
        // Takes the new graphic out again, so the next round finds its own at kGraphicCount too.
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_EQ(context.selection.calls.front(), "clearSelection notify");
        EXPECT_EQ(context.calls.back(), "setCurrentPage 0");
    }
}

TEST_F(InsertionCommands, PastedCollectionsAndDroppedImagesSelectWhatChangedWhereTheViewShowsIt)
{
    const std::string before = written();
    auto clipboard = std::make_unique<ClipboardGraphics>();
    clipboard->setFromGraphics({&graphic(kRectangle), &graphic(kLine)});
    auto paste = SelectionCMD_AppendGraphicCollection::createDocCMD(
        std::make_unique<ClipboardGraphicCollection>(std::move(clipboard)), document.get(), false, 0);
    ASSERT_NE(paste, nullptr);
    // Cleared after the command is built, so the log holds only what sending it causes.
    context.calls.clear();
    ASSERT_NE(send(std::make_unique<SelectionCMD_AppendGraphicCollection>(std::move(paste), 4, true)), nullptr);
    // The line was second on the clipboard, so its copy has the second new index.
    EXPECT_EQ(graphic(kGraphicCount + 1).getLocation().position, graphic(kLine).getLocation().position) << "no offset";
    // The order is checked as well: first the page is shown, then the copies are selected, then
    // the tool changes.
    EXPECT_EQ(context.calls, (std::vector<std::string>{"setCurrentPage 0",
                                                       "selectGraphicsAfterCommand 7,8 notify", "setTool 4"}));
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);

    context.calls.clear();
    context.selection.calls.clear();
    auto drop = SelectionCMD_GraphicsSetImageInContainer::createDocCMD(
        std::make_unique<pw_test::FakeRenderImage>(64, 32), graphic(kWrapped), document.get(), false, 0);
    ASSERT_NE(send(std::make_unique<SelectionCMD_GraphicsSetImageInContainer>(std::move(drop), 0)), nullptr);
    EXPECT_EQ(graphic(kWrapped).getImage()->getDataWidth(), 64u);
    // The frame that received the image is selected, not a new graphic: an image set in a
    // container adds no child to the layer.
    EXPECT_EQ(context.calls, (std::vector<std::string>{"setCurrentPage 0", "selectGraphicsAfterCommand 6 notify",
                                                       "setTool 0"}));
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);

    // A context showing another document is left alone; bad arguments build nothing.
    Document other(210.0, 297.0, 1, 1, false);
    // The context now shows a different document from the one the next command changes.
    context.document = &other;
    context.calls.clear();
    context.selection.calls.clear();
    auto elsewhere = SelectionCMD_GraphicsSetImageInContainer::createDocCMD(
        std::make_unique<pw_test::FakeRenderImage>(8, 8), graphic(kWrapped), document.get(), false, 0);
    // Executed on the document directly. The result is not null, so the command did run even
    // though the view is not touched.
    ASSERT_NE(document->executeCommand(
                  std::make_unique<SelectionCMD_GraphicsSetImageInContainer>(std::move(elsewhere), 0)),
              nullptr);
    EXPECT_TRUE(context.selection.calls.empty());
    EXPECT_TRUE(context.calls.empty());
    EXPECT_EQ(SelectionCMD_AppendGraphicCollection::createDocCMD(nullptr, document.get(), false, 0), nullptr);
    EXPECT_EQ(SelectionCMD_GraphicsSetImageInContainer::createDocCMD(nullptr, graphic(kWrapped), document.get(),
                                                                     false, 0),
              nullptr);
    // Null input above is answered with null, whereas this call throws: the collection exists,
    // though empty, and the last argument is 5 where the calls before passed 0.
    EXPECT_THROW(SelectionCMD_AppendGraphicCollection::createDocCMD(
                     std::make_unique<ClipboardGraphicCollection>(std::make_unique<ClipboardGraphics>()),
                     document.get(), false, 5),
                 Q7RangeError);
}

} // namespace
} // namespace Q7_NS::test

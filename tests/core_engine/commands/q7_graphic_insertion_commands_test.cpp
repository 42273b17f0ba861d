// Deleting graphics and appending new ones as commands: undo gives back the saved file, the
// stacking order and the chains of linked text frames; redo repeats execute exactly.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_graphic_insertion_commands.h"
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

std::unique_ptr<DocCMD_IF> deleteSelected()
{
    return std::make_unique<SelectionCMD_DeleteGraphics>(createDeleteSelectedGraphicsCMD());
}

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
    std::vector<long> indices;
    for (const LCInfo& info : flow.lcInfos()) {
        long index = 0;
        for (auto it = layerRoot.getChildIteratorRO(); !it->isAtEnd(); it->next(), ++index)
            if (it->current()->getBoundedLayoutContainer() == info.layoutContainer())
                indices.push_back(index);
    }
    return indices;
}

TEST_F(InsertionCommands, DeletingAndUndoingGivesBackTheFileForEverySelection)
{
    const std::vector<std::vector<int>> selections = {{kRectangle},
                                                      {kGroup, kWrapped},
                                                      {kFirstFrame},
                                                      {kSecondFrame},
                                                      {kRectangle, kLine, kImage, kFirstFrame, kSecondFrame},
                                                      {kWrapped, kFirstFrame, kRectangle}};
    const std::string before = written();
    for (const std::vector<int>& selection : selections) {
        SCOPED_TRACE(::testing::PrintToString(selection));
        select(selection);
        ASSERT_NE(send(deleteSelected()), nullptr);
        const std::string after = written();
        EXPECT_NE(after, before);
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_TRUE(written() == before) << "undo does not give back the file";
        ASSERT_NE(document->redo(), nullptr);
        EXPECT_TRUE(written() == after) << "redo differs from execute";
        ASSERT_NE(document->undo(), nullptr);
    }
}

TEST_F(InsertionCommands, ALinkedFrameComesBackToItsPlaceInTheChainWithItsText)
{
    DE_IF& root = *graphic(kRectangle).getParent();
    ASSERT_EQ(chain(flow(), root), (std::vector<long>{kFirstFrame, kSecondFrame}));
    const std::size_t textSize = flow().size();
    select({kFirstFrame});
    ASSERT_NE(send(deleteSelected()), nullptr);
    EXPECT_EQ(chain(flow(), root), (std::vector<long>{kSecondFrame - 1})) << "the second frame leads now";
    EXPECT_EQ(flow().size(), textSize) << "the text stays in its flow";
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(chain(flow(), root), (std::vector<long>{kFirstFrame, kSecondFrame}));
    EXPECT_EQ(flow().size(), textSize);
    EXPECT_FALSE(flow().flowContainers().empty()) << "the text is laid out into the frames again";

    // A copy of a command that holds graphics holds none: destroying both frees them once.
    select({kRectangle, kSecondFrame});
    DocCMD_IF* sent = send(deleteSelected());
    ASSERT_NE(sent, nullptr);
    std::unique_ptr<DocCMD_IF> copy = sent->clone();
    copy.reset();
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(chain(flow(), root), (std::vector<long>{kFirstFrame, kSecondFrame}));
    EXPECT_EQ(createDeleteSelectedGraphicsCMD() != nullptr, true);
    select({});
    EXPECT_EQ(createDeleteSelectedGraphicsCMD(), nullptr) << "nothing selected, nothing to delete";
}

TEST_F(InsertionCommands, PastedCopiesComeWithTheirOwnChainAndUndoTakesTheirFlowsAway)
{
    FlowManager& flows = document->getBodyPages().getFlowManager();
    const std::size_t flowCount = flows.size();
    auto clipboard = std::make_unique<ClipboardGraphics>();
    clipboard->setFromGraphics({&graphic(kRectangle), &graphic(kFirstFrame), &graphic(kSecondFrame)});
    const std::string before = written();
    DocCMD_IF* sent = send(std::make_unique<SelectionCMD_AppendGraphics>(
        createAppendGraphicsCMD(std::make_unique<ClipboardGraphicCollection>(std::move(clipboard)),
                                PWPosition(10.0, -5.0)),
        0));
    ASSERT_NE(sent, nullptr);
    DE_IF& root = *graphic(kRectangle).getParent();
    ASSERT_EQ(root.getChildCount(), static_cast<std::size_t>(kGraphicCount + 3));
    const PWPosition moved = graphic(kGraphicCount).getLocation().position;
    EXPECT_EQ(moved, graphic(kRectangle).getLocation().position + PWPosition(10.0, -5.0));
    ASSERT_EQ(flows.size(), flowCount + 1) << "the copied frames share one new flow";
    EXPECT_EQ(chain(flows.flowAt(flowCount), root), (std::vector<long>{kGraphicCount + 1, kGraphicCount + 2}));
    const DE_IF* pasted = &graphic(kGraphicCount + 1);
    const std::string after = written();

    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(flows.size(), flowCount);
    EXPECT_TRUE(written() == before) << "undo does not give back the file";
    ASSERT_NE(document->redo(), nullptr);
    EXPECT_EQ(&graphic(kGraphicCount + 1), pasted) << "redo puts back the same graphics";
    EXPECT_EQ(chain(flows.flowAt(flowCount), root), (std::vector<long>{kGraphicCount + 1, kGraphicCount + 2}));
    EXPECT_TRUE(written() == after) << "redo differs from execute";
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
}

TEST_F(InsertionCommands, ADroppedImageFillsItsFrameAndTheImagesOfTheSelectionAreFoundDepthFirst)
{
    const std::string before = written();
    auto dropped = std::make_unique<pw_test::FakeRenderImage>(64, 32);
    ASSERT_NE(send(createSetImageInContainerCMD(std::move(dropped), graphic(kWrapped), document->getBodyPages(), 0)),
              nullptr);
    EXPECT_EQ(graphic(kWrapped).getImage()->getDataWidth(), 64u);
    EXPECT_EQ(createSetImageInContainerCMD(nullptr, graphic(kRectangle), document->getBodyPages(), 0), nullptr);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);

    members(kGroup).back()->setImage(std::make_unique<pw_test::FakeRenderImage>(8, 8));
    std::vector<RenderImage_IF*> images;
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
    const int64_t id = flows.flowAt(flowCount).id();
    const std::string after = written();
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(flows.size(), flowCount) << "the emptied flow went with its frame";
    EXPECT_TRUE(written() == before);
    ASSERT_NE(document->redo(), nullptr);
    ASSERT_EQ(flows.size(), flowCount + 1);
    EXPECT_EQ(flows.flowAt(flowCount).id(), id);
    EXPECT_TRUE(written() == after);

    // Without a flow, the graphic alone.
    ASSERT_NE(send(appendRectangle(false)), nullptr);
    EXPECT_EQ(flows.size(), flowCount + 1);
    EXPECT_EQ(graphic(kGraphicCount + 1).getBoundedLayoutContainer()->flow(), nullptr);
    ASSERT_NE(document->undo(), nullptr);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
}

} // namespace
} // namespace Q7_NS::test

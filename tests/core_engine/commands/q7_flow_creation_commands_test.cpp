// New flows in text frames and along paths: a stroked frame gets the default text inset of the
// working units, the caret stands in the new flow, and undo takes the flow and the inset away,
// giving back the very file; redo makes the flow again under its first id. Linking a stroked
// frame that has no flow gives it the inset too, and undo takes it back.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_column_commands.h"
#include "core_engine/commands/q7_flow_link_commands.h"
#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/text/q7_flow_cursor.h"

#include <gtest/gtest.h>

#include <string>

namespace Q7_NS::test {
namespace {

// Works on the graphics of the shared fixture, found by their index in the first layer of the
// first spread. The accessors look them up anew on each call, so they can be used again after an
// undo or redo.
class FlowCreationCommands : public GraphicCommandFixture {
protected:
    PageManager& pages() { return document->getBodyPages(); }
    LE_IF& node(int index) { return childAt(pages().getSpread(0).getWorkspace().getLayer(0).getLayoutRoot(), index); }
    BoundedLayoutContainer& frame(int index) { return *graphic(index).getBoundedLayoutContainer(); }
    std::size_t flowCount() { return pages().getFlowManager().size(); }
    void stroke(int index, bool on)
    {
        graphic(index).getGraphicStyle().setHasStroke(on);
        graphic(index).styleChanged();
    }

    // Wraps the document command in the selection command that also moves the caret and the tool.
    // Without content the flow starts with one empty paragraph.
    std::unique_ptr<DocCMD_IF> createIn(LE_IF& graphic, const ContentStream* content = nullptr)
    {
        return std::make_unique<SelectionCMD_CreateBoundedFlow>(
            SelectionCMD_CreateBoundedFlow::createDocCMD(&graphic, content), 1, true);
    }

    /// The caret's flow and item index; -1 without a caret.
    long caretIndexIn(const Flow* flow)
    {
        // A caret in another flow gives -1 too, so an index of 0 proves both the right flow and
        // the position at its start.
        if (!context.selection.first || context.selection.first->getFlow() != flow)
            return -1;
        return static_cast<long>(flow->indexOf(context.selection.first->getIterator().position()));
    }
};

TEST_F(FlowCreationCommands, AStrokedFrameGetsTheDefaultInsetOfTheWorkingUnitsAndUndoTakesItAll)
{
    struct Case {
        int units;
        bool stroked;
        double inset;
    };
    // The insets are in millimetres: 0.05 inch is 0.05 * 25.4 = 1.27, 3 points are 3 * 25.4 / 72,
    // about 1.058, and one pica of 12 points is about 4.233. The last row shows that without a
    // stroke there is no inset.
    const Case cases[] = {
        {kUnitsMillimetres, true, 1.0},          {kUnitsInches, true, 1.27},
        {kUnitsInchesFractions, true, 1.27},     {kUnitsPoints, true, 3 * 25.4 / 72},
        {kUnitsPicas, true, 4.2333333333333325}, {kUnitsMillimetres, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("units " + std::to_string(c.units) + (c.stroked ? " stroked" : " unstroked"));
        manager.getAppRuntimeConfig().setWorkingUnits(c.units);
        stroke(kRectangle, c.stroked);
        // Taken after the stroke is set, since the stroke is part of the setup and the undo must
        // not remove it.
        const std::string before = written();
        const std::size_t flows = flowCount();
        // Reset in each round, or the tool left by the round before would satisfy the check for 1
        // below.
        context.toolId = 0;

        ASSERT_NE(send(createIn(node(kRectangle))), nullptr);
        ASSERT_TRUE(frame(kRectangle).hasFlow());
        Flow& made = *frame(kRectangle).flow();
        // Copied as a number because the undo takes this flow out of the manager. After the redo
        // the flow is fetched through the frame again, not through the old reference.
        const long id = made.id();
        EXPECT_EQ(made.size(), 1u) << "one empty paragraph";
        EXPECT_NEAR(frame(kRectangle).inset(), c.inset, 1e-12);
        EXPECT_EQ(context.toolId, 1) << "the text tool is current";
        EXPECT_EQ(caretIndexIn(&made), 0) << "a caret at the start of the new flow";

        ASSERT_NE(document->undo(), nullptr);
        EXPECT_FALSE(frame(kRectangle).hasFlow());
        EXPECT_EQ(flowCount(), flows) << "the flow left the flow manager";
        EXPECT_EQ(frame(kRectangle).inset(), 0.0);
        EXPECT_EQ(written(), before) << "undo gives back the very file";

        ASSERT_NE(document->redo(), nullptr);
        ASSERT_TRUE(frame(kRectangle).hasFlow());
        EXPECT_EQ(frame(kRectangle).flow()->id(), id) << "redo makes the flow again under its id";
        // The rounds share one rectangle, so the flow has to go again before the next round can
        // create one in it.
        ASSERT_NE(document->undo(), nullptr);
    }
}

TEST_F(FlowCreationCommands, FactoriesRefuseGroupsAndContainersWithAFlow)
{
    EXPECT_EQ(SelectionCMD_CreateBoundedFlow::createDocCMD(&node(kGroup), nullptr), nullptr);
    EXPECT_EQ(SelectionCMD_CreatePathFlow::createDocCMD(&node(kGroup)), nullptr);
    EXPECT_EQ(SelectionCMD_CreateBoundedFlow::createDocCMD(&node(kFirstFrame), nullptr), nullptr)
        << "the frame has a flow";
    // Must come after the other refusals: the rectangle has no flow and would be accepted, so here
    // the missing context alone is the reason for the null result.
    manager.currentPC = nullptr;
    EXPECT_EQ(SelectionCMD_CreateBoundedFlow::createDocCMD(&node(kRectangle), nullptr), nullptr);
    // A selection command built around a null document command exists but is invalid, so a
    // factory's refusal can be passed on without a check in between.
    EXPECT_FALSE(SelectionCMD_CreateBoundedFlow(nullptr, 1, true).isValid());
}

TEST_F(FlowCreationCommands, AFrameInsideAGroupGetsItsFlowWithTheGivenTextThroughItsPath)
{
    // The frame is a child of the group and not of the layer, so undo and redo have to find it
    // through more than one level.
    LE_IF& member = childAt(node(kGroup), 1);
    // Three characters without a paragraph mark. The command has to close the text itself, which
    // makes the 4 items expected below.
    ContentStream text;
    for (const char c : std::string("abc"))
        text.appendItem(std::make_unique<CodePointCSItem>(c, 0, 0));
    const std::string before = written();
    ASSERT_NE(send(createIn(member, &text)), nullptr);
    BoundedLayoutContainer& inner = *member.getDE()->getBoundedLayoutContainer();
    ASSERT_TRUE(inner.hasFlow());
    EXPECT_EQ(inner.flow()->size(), 4u) << "the text and a closing paragraph mark";
    EXPECT_TRUE((*std::prev(inner.flow()->end()))->isParagraphSeparator());
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_FALSE(inner.hasFlow());
    EXPECT_EQ(written(), before);
}

TEST_F(FlowCreationCommands, APathGetsAFlowWithACaretAndLosesItOnUndo)
{
    const std::string before = written();
    auto command = std::make_unique<SelectionCMD_CreatePathFlow>(SelectionCMD_CreatePathFlow::createDocCMD(&node(kLine)));
    ASSERT_TRUE(command->isValid());
    ASSERT_NE(send(std::move(command)), nullptr);
    PathLayoutContainer& path = *graphic(kLine).getPathLayoutContainer();
    ASSERT_TRUE(path.hasFlow());
    // Index 0 in the path's own flow: the caret has moved there from wherever the fixture had it.
    EXPECT_EQ(caretIndexIn(path.flow()), 0);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_FALSE(path.hasFlow());
    EXPECT_EQ(written(), before);
}

TEST_F(FlowCreationCommands, LinkingAStrokedFrameWithoutAFlowGivesItTheInsetAndUndoTakesItBack)
{
    // Inches give 1.27, which differs from the 1.0 of millimetres, so the inset must come from the
    // units set here.
    manager.getAppRuntimeConfig().setWorkingUnits(kUnitsInches);
    stroke(kRectangle, true);
    const std::string before = written();
    // The source is the second frame, which brings its flow along; the stroked rectangle is the
    // destination. It joins an existing flow, so the inset must be given on this way as well as on
    // creation.
    ASSERT_NE(send(std::make_unique<SelectionCMD_LinkFlowContainers>(SelectionCMD_LinkFlowContainers::createDocCMD(
                  &pages(), 0, &node(kSecondFrame), &frame(kSecondFrame), 0, &node(kRectangle), &frame(kRectangle)))),
              nullptr);
    EXPECT_TRUE(frame(kRectangle).hasFlow());
    EXPECT_DOUBLE_EQ(frame(kRectangle).inset(), 1.27);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(frame(kRectangle).inset(), 0.0);
    EXPECT_EQ(written(), before) << "undo gives back the very file";
}

} // namespace
} // namespace Q7_NS::test

// The driver's selection keeps graphics in stacking order and lets go of a graphic that leaves
// the tree or is destroyed, and of its text selection when a command runs or is undone, so
// that a script never reaches a freed graphic or a flow laid out anew.

#include "script/pw_headless_selection.h"

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Q7_NS::test {
namespace {

/// The layout nodes of `count` rectangles appended to the first layer of body spread 0.
std::vector<LE_IF*> addRectangles(Document& document, int count)
{
    std::vector<LE_IF*> nodes;
    WorkspaceLayer& layer = document.getBodyPages().getSpread(0).getWorkspace().getLayer(0);
    for (int i = 0; i < count; ++i) {
        auto graphic = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(10.0 * i, 0, 5, 5)), false));
        nodes.push_back(layer.appendGraphic(std::move(graphic)));
    }
    return nodes;
}

TEST(HeadlessSelection, KeepsStackingOrderAndLetsGoOfGraphicsThatLeave)
{
    pw_tools::HeadlessSelection selection;
    {
        Document document(210.0, 297.0, 1, 1, false);
        const std::vector<LE_IF*> nodes = addRectangles(document, 3);
        selection.addGraphic(nodes[2], false);
        selection.addGraphic(nodes[0], false);
        selection.addGraphic(nodes[2], false);
        EXPECT_EQ(selection.getSelectedGraphics(), (std::vector<LE_IF*>{nodes[0], nodes[2]}));
        EXPECT_FALSE(selection.containsGroup());

        const std::size_t watchers = nodes[0]->getDE()->observerCount();
        nodes[0]->getDE()->leavingHierarchy();
        EXPECT_EQ(selection.getSelectedGraphics(), std::vector<LE_IF*>{nodes[2]});
        EXPECT_EQ(nodes[0]->getDE()->observerCount(), watchers - 1) << "the selection stopped watching it";
    }
    EXPECT_EQ(selection.numSelectedGraphics(), 0u) << "a destroyed graphic leaves the selection";
}

TEST(HeadlessSelection, ForgetsATextSelectionWhoseItemsACommandTookAwayAndKeepsTheOthers)
{
    Document document(210.0, 297.0, 1, 1, false);
    pw_tools::HeadlessSelection selection;
    selection.watch(document);
    Flow& flow = document.getBodyPages().getFlowManager().createFlow();
    flow.insertItem(flow.begin(), std::make_unique<CodePointCSItem>('a', 0, 0));
    for (void (Document::*report)() : {&Document::notifyDocumentCommandDone, &Document::notifyDocumentCommandUndone}) {
        FlowCursor caret(&flow);
        caret.setIterator(std::prev(flow.end()));
        selection.setTextSelection(caret, false);
        (document.*report)();
        ASSERT_NE(selection.getTextCursor(), nullptr) << "a caret a text command left stays";
        EXPECT_TRUE(selection.textSummary().isValid());

        caret.setIterator(flow.begin());
        selection.setTextSelection(caret, false);
        // The item goes and comes back as a new item, as an undo brings back a clone.
        flow.eraseItem(flow.begin());
        (document.*report)();
        EXPECT_EQ(selection.getTextCursor(), nullptr);
        EXPECT_FALSE(selection.textSummary().isValid());
        flow.insertItem(flow.begin(), std::make_unique<CodePointCSItem>('a', 0, 0));
    }
}

TEST(HeadlessSelection, TellsTheActiveEndOfATextRangeAndNoneForACaret)
{
    Document document(210.0, 297.0, 1, 1, false);
    pw_tools::HeadlessSelection selection;
    Flow& flow = document.getBodyPages().getFlowManager().createFlow();
    ContentStream items;
    appendTextRunItems(items, decodeUTF8("one two three"), {});
    items.appendParagraphSeparator(static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()));
    flow.appendItems(items.begin(), items.end());
    const auto cursorAt = [&flow](std::size_t index) {
        FlowCursor cursor(&flow);
        cursor.setIterator(flow.iteratorAt(index));
        return cursor;
    };

    EXPECT_EQ(selection.getSecondCursor(), nullptr) << "no text selection";
    // Dragged backwards: the anchor stays first, the active end is the earlier position.
    selection.setTextRangeSelection(cursorAt(8), cursorAt(4), false, SelectionManager_IF::kCharacterMode);
    ASSERT_NE(selection.getSecondCursor(), nullptr);
    EXPECT_EQ(flow.indexOf(selection.getTextCursor()->getIterator().position()), 8u);
    EXPECT_EQ(flow.indexOf(selection.getSecondCursor()->getIterator().position()), 4u);

    selection.setTextSelection(cursorAt(2), false);
    EXPECT_EQ(selection.getSecondCursor(), nullptr) << "a caret";
    selection.setTextRangeSelection(cursorAt(5), cursorAt(5), false, SelectionManager_IF::kCharacterMode);
    EXPECT_EQ(selection.getSecondCursor(), nullptr) << "an empty range is a caret";
}

} // namespace
} // namespace Q7_NS::test

// The selection wrappers keep the view in step with the document: they restore the tool that
// was current when they were built, clear the selection before a change, and afterwards show
// the changed pages and select the changed graphics or text again, or place the caret.

#include "core_engine/commands/q7_doc_cmd_bases.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "support/fake_application_manager.h"
#include "support/geometry.h"
#include "support/recording_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// A text command that only resolves its range and counts its runs.
class TouchText : public DocCMD_TextRangeBase {
public:
    explicit TouchText(TextRangeRef range) : DocCMD_TextRangeBase(std::move(range)) {}
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<TouchText>(*this); }
    std::string getName() const override { return "TouchText"; }
    // The text itself never changes, so a caret or selection seen afterwards comes from the
    // indices and counts the wrapper was given, not from an edit.
    void execute(Document& document) override { m_TextRange.resolve(document); }
    void undo(Document& document) override { m_TextRange.resolve(document); }
};

/// A graphic command that only resolves its record.
class TouchGraphics : public DocCMD_GraphicBase {
public:
    explicit TouchGraphics(GraphicsRef graphics) : DocCMD_GraphicBase(std::move(graphics), true) {}
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<TouchGraphics>(*this); }
    std::string getName() const override { return "TouchGraphics"; }
    void execute(Document& document) override { m_GraphicsRef.resolve(document); }
    void undo(Document& document) override { m_GraphicsRef.resolve(document); }
};

/// A structure command that changes nothing.
class Nothing : public DocCMD_IF {
public:
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<Nothing>(*this); }
    std::string getName() const override { return "Nothing"; }
    int getKind() const override { return kStructure; }
    bool isUndoable() const override { return true; }
    bool isValid() const override { return true; }
    // With empty bodies here, any view call recorded during a run comes from the wrapper around
    // this command.
    void execute(Document&) override {}
    void undo(Document&) override {}
    void afterExecute(Document&) override {}
};

// Gives each test a body page set with one flow and three shapes, and a recording context that
// stands for the view. The wrappers take no context as an argument, so they are tested through the
// application manager, whose current context is the recording one.
class SelectionWrappers : public ::testing::Test {
protected:
    SelectionWrappers() : document(std::make_unique<Document>(210.0, 297.0, 3, 1, false))
    {
        PageManager& body = document->getBodyPages();
        Flow& text = body.getFlowManager().createFlow();
        ContentStream items;
        // Thirteen characters, closed by the paragraph mark appended next. Tests use item indices
        // into this text, such as 4 to 8 for "two ".
        appendTextRunItems(items, decodeUTF8("one two three"), {});
        items.appendParagraphSeparator(
            static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()));
        text.appendItems(items.begin(), items.end());
        WorkspaceLayer& layer = body.getSpread(1).getWorkspace().getLayer(0);
        // Three shapes at offsets 0, 10 and 20, so that the child indices 0 to 2 used by the
        // graphic tests refer to something.
        for (int i = 0; i < 3; ++i)
            layer.appendGraphic(
                makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(10.0 * i, 0, 5, 5)), false)));
        // The context gets plain pointers to the document and its body pages; the fixture keeps
        // the ownership.
        context.document = document.get();
        context.pageManager = &body;
        context.currentSpread = 1;
        context.currentPage = 1;
        // A wrapper notes the current tool when it is built. The value 3 differs from the tool 0
        // asked for later, so a restored tool shows up in the calls.
        context.toolId = 3;
        // Without this the wrappers would have no view to read from or to record calls in.
        manager.currentPC = &context;
    }

    Flow& flow() { return document->getBodyPages().getFlowManager().flowAt(0); }
    /// The item index of the caret, or -1 without one.
    long caret()
    {
        // A caret is a first cursor without a second one. With both set there is a range, which
        // counts here as no caret.
        if (!context.selection.first || context.selection.second)
            return -1;
        return static_cast<long>(flow().indexOf(context.selection.first->getIterator().position()));
    }
    std::unique_ptr<DocCMDText_IF> text(unsigned long start, unsigned long end)
    {
        // The range takes a start and a length, hence the subtraction. Equal indices give a length
        // of 0, a plain insertion point.
        return std::make_unique<TouchText>(TextRangeRef(document->getBodyPages(), flow(), start, end - start));
    }
    std::unique_ptr<DocCMDGraphic_IF> graphics(std::vector<long> indices)
    {
        GraphicsRef record(document->getBodyPages(), 1);
        // The indices keep the order given, which is why a record of {2, 0} is later selected as
        // "2,0".
        record.m_ChildIndices = std::move(indices);
        return std::make_unique<TouchGraphics>(record);
    }
    void clearCalls()
    {
        // The context and its selection keep separate logs. Both are emptied, so that calls made
        // while building a wrapper don't count as part of its run.
        context.calls.clear();
        context.selection.calls.clear();
    }

    // Members are built in this order and destroyed in reverse: the manager is there before the
    // document is made and still there when the document goes.
    pw_test::FakeApplicationManager manager;
    pw_test::RecordingPresentationContext context;
    std::unique_ptr<Document> document;
};

TEST_F(SelectionWrappers, DeletedTextLeavesACaretAndUndoSelectsItAgainInItsMode)
{
    // Set before the wrapper is built and changed again before it runs, to show that the wrapper
    // keeps the mode it found at its creation.
    context.selection.mode = SelectionManager_IF::kWordMode;
    auto wrapper = std::make_unique<SelectionCMD_DeleteSelectedText>(text(4, 8));
    EXPECT_EQ(wrapper->getTextSelectionMode(), SelectionManager_IF::kWordMode);
    EXPECT_EQ(wrapper->getName(), "SelectionCMD_DeleteSelectedText");
    context.selection.mode = SelectionManager_IF::kCharacterMode;
    clearCalls();
    ASSERT_NE(document->executeCommand(std::move(wrapper)), nullptr);
    // The clearing is silent and the setting notifies, so observers hear of one change and not of
    // a passing state without a selection.
    EXPECT_EQ(context.selection.calls,
              (std::vector<std::string>{"clearTextSelection silent", "setTextSelection notify"}));
    EXPECT_EQ(caret(), 4);

    clearCalls();
    ASSERT_NE(document->undo(), nullptr);
    // Mode 2 is the word mode noted at creation, although the context was in character mode by the
    // time of the undo.
    EXPECT_EQ(context.calls, std::vector<std::string>{"selectTextAfterCommand 4-8 notify mode 2"});

    // At the very end the caret stands before the final paragraph mark, never after it.
    const unsigned long size = flow().size();
    // A collapsed range after the last item would put the caret at index size. The wrapper moves
    // it back by one, in front of the closing mark.
    ASSERT_NE(document->executeCommand(std::make_unique<SelectionCMD_DeleteSelectedText>(text(size, size))), nullptr);
    EXPECT_EQ(caret(), static_cast<long>(size) - 1);
}

TEST_F(SelectionWrappers, InsertedTextPutsTheCaretAfterItAndUndoAtTheInsertionPoint)
{
    // The second argument is the number of inserted items. The caret after the run is 2 + 3 = 5
    // even though the inner command inserts nothing, and undo goes back to 2.
    auto wrapper = std::make_unique<SelectionCMD_InsertText>(text(2, 2), 3);
    EXPECT_EQ(wrapper->clone()->getName(), "SelectionCMD_InsertText");
    ASSERT_NE(document->executeCommand(std::move(wrapper)), nullptr);
    EXPECT_EQ(caret(), 5);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(caret(), 2);
}

TEST_F(SelectionWrappers, GraphicWrappersShowTheSpreadAndSelectItsGraphics)
{
    auto order = std::make_unique<SelectionCMD_OrderGraphics>(graphics({2, 0}));
    clearCalls();
    ASSERT_NE(document->executeCommand(std::move(order)), nullptr);
    // The page is shown before the graphics are selected, and the selection keeps the record's
    // order.
    EXPECT_EQ(context.calls, (std::vector<std::string>{"setCurrentPage 1", "selectGraphicsAfterCommand 2,0 notify"}));
    EXPECT_EQ(context.selection.calls.front(), "clearSelection silent");
    EXPECT_EQ(context.selection.graphics.size(), 2u);

    // Undoing a deletion selects the graphics again without clearing first.
    auto deletion = std::make_unique<SelectionCMD_DeleteGraphics>(graphics({1}));
    ASSERT_NE(document->executeCommand(std::move(deletion)), nullptr);
    clearCalls();
    // Moves the view elsewhere, so that the undo has to bring back the page with the restored
    // graphics.
    context.currentPage = 0;
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(context.calls, (std::vector<std::string>{"setCurrentPage 1", "selectGraphicsAfterCommand 1 notify"}));
    // The missing clear call is the point here: the deletion left nothing selected, so the graphic
    // is simply added, silently, and selectGraphicsAfterCommand does the notifying.
    EXPECT_EQ(context.selection.calls, std::vector<std::string>{"addGraphic silent"});

    // Appending makes the tool asked for current once the graphics are selected.
    ASSERT_NE(document->executeCommand(std::make_unique<SelectionCMD_AppendGraphics>(graphics({2}), 0)), nullptr);
    EXPECT_EQ(context.toolId, 0);
    clearCalls();
    ASSERT_NE(document->undo(), nullptr);
    // The tool is 0 by now, but the wrapper was built while it was 3. Restoring it comes before
    // the page change.
    EXPECT_EQ(context.calls, (std::vector<std::string>{"setTool 3", "setCurrentPage 1"}))
        << "the tool of its creation comes back first";
    // No graphics are selected after this undo, so the clearing is the final state and has to
    // notify, unlike the silent clearing before a new selection.
    EXPECT_EQ(context.selection.calls, std::vector<std::string>{"clearSelection notify"});
}

TEST_F(SelectionWrappers, PageWrappersGoWhereTheChangeIsOnlyWhileTheirPageSetIsShown)
{
    context.currentPage = 2;
    // The inner command does nothing, so the spread number in the recorded call comes from the
    // wrapper's own argument 1.
    ASSERT_NE(document->executeCommand(std::make_unique<SelectionCMD_InsertSpreads>(std::make_unique<Nothing>(), 1, 0)),
              nullptr);
    EXPECT_EQ(context.calls.back(), "gotoSpread 1 14");
    context.calls.clear();
    ASSERT_NE(document->undo(), nullptr);
    // Undo doesn't go to the spread of the change but to page 2, where the view stood when the
    // wrapper was built.
    EXPECT_EQ(context.calls, std::vector<std::string>{"gotoPage 2 14"}) << "back to the page current before";

    // While master pages are shown a body command changes neither page nor scroll position.
    context.pageManager = &document->getMasterPages();
    context.calls.clear();
    ASSERT_NE(document->redo(), nullptr);
    ASSERT_NE(document->executeCommand(std::make_unique<SelectionCMD_MoveSpread>(std::make_unique<Nothing>(), 0, 2, 0)),
              nullptr);
    // Covers both the redo and the new command: each ran on the document, yet neither touched the
    // view.
    EXPECT_EQ(context.calls, std::vector<std::string>{});
    // The shown page set is looked at on each run and not fixed at creation: the same MoveSpread
    // that was silent above moves the view on undo, to the spread 0 it came from.
    context.pageManager = &document->getBodyPages();
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(context.calls, std::vector<std::string>{"gotoSpread 0 14"});

    ASSERT_NE(document->executeCommand(std::make_unique<SelectionCMD_InsertPages>(std::make_unique<Nothing>(), 3, 0)),
              nullptr);
    EXPECT_EQ(context.calls.back(), "gotoPage 3 14");
}

TEST_F(SelectionWrappers, AWrapperWithoutACommandIsInvalidAndNeverRuns)
{
    // A null inner command is accepted at construction. The wrapper then reports itself invalid,
    // and asking for its tool, cloning it or handing it to the document still works.
    auto wrapper = std::make_unique<SelectionCMD_OrderGraphics>(nullptr);
    EXPECT_FALSE(wrapper->isValid());
    // The context's tool is 3, so this 0 shows that a wrapper without a command doesn't take over
    // the current tool.
    EXPECT_EQ(wrapper->getToolID(), 0);
    EXPECT_EQ(wrapper->clone()->isValid(), false);
    clearCalls();
    // The document refuses an invalid command before the wrapper can clear the selection, hence
    // the empty logs and the unchanged undo count below.
    EXPECT_EQ(document->executeCommand(std::move(wrapper)), nullptr);
    EXPECT_TRUE(context.calls.empty());
    EXPECT_TRUE(context.selection.calls.empty());
    EXPECT_EQ(document->getUndoCount(), 0u);
}

} // namespace
} // namespace Q7_NS::test

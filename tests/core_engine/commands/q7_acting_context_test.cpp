// Two windows on one document: a command is made from, runs on and is undone in the window it
// came from, whichever window is in front, and outlives that window without touching it.

#include "core_engine/commands/q7_acting_context.h"
#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/document/q7_de_if.h"
#include "graphic_command_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// The fixture's context is the window in front, with the rectangle selected; a second window
/// on the same document, behind it, has the line selected and another tool.
class TwoWindows : public GraphicCommandFixture {
protected:
    TwoWindows() : back(std::make_unique<pw_test::RecordingPresentationContext>())
    {
        select({kLine});
        back->selection.graphics = context.selection.graphics;
        back->document = document.get();
        back->pageManager = context.pageManager;
        back->toolId = 5;
        select({kRectangle});
        context.toolId = 3;
        rectangle = &graphic(kRectangle);
        line = &graphic(kLine);
    }

    /// The deletion of the back window's selection, made and sent there.
    DocCMD_IF* deleteInBack()
    {
        ActingContext acting(*back);
        return back->sendDocCommand(std::make_unique<SelectionCMD_DeleteGraphics>(createDeleteSelectedGraphicsCMD()));
    }

    void forgetCalls()
    {
        context.calls.clear();
        context.selection.calls.clear();
        if (back) {
            back->calls.clear();
            back->selection.calls.clear();
        }
    }

    std::unique_ptr<pw_test::RecordingPresentationContext> back;
    DE_IF* rectangle = nullptr;
    DE_IF* line = nullptr;
};

TEST_F(TwoWindows, ACommandSentToTheBackWindowActsThereAndItsUndoToo)
{
    ASSERT_EQ(manager.getCurrentPC(), &context);
    forgetCalls();
    ASSERT_NE(deleteInBack(), nullptr);
    EXPECT_EQ(&graphic(kRectangle), rectangle) << "the front window's selection stays";
    EXPECT_NE(&graphic(kLine), line) << "the back window's selection went";
    EXPECT_EQ(back->selection.calls.front(), "clearSelection notify");
    EXPECT_EQ(context.calls, std::vector<std::string>{});
    EXPECT_EQ(context.selection.calls, std::vector<std::string>{});
    EXPECT_EQ(context.selection.graphics.size(), 1u);

    // Undone while the other window is in front and its own has another tool: the tool and the
    // selection come back in the window the command came from.
    back->toolId = 9;
    forgetCalls();
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(&graphic(kLine), line);
    EXPECT_EQ(back->toolId, 5);
    EXPECT_EQ(back->calls.back(), "selectGraphicsAfterCommand 2 notify");
    EXPECT_EQ(context.toolId, 3);
    EXPECT_EQ(context.calls, std::vector<std::string>{});
    EXPECT_EQ(context.selection.calls, std::vector<std::string>{});
}

TEST_F(TwoWindows, AWindowClosedBeforeUndoLeavesTheUndoToTheDocument)
{
    ASSERT_NE(deleteInBack(), nullptr);
    back.reset();
    forgetCalls();
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(&graphic(kLine), line);
    EXPECT_EQ(context.calls, std::vector<std::string>{}) << "the window in front is not the one closed";
    EXPECT_EQ(context.selection.calls, std::vector<std::string>{});
    ASSERT_NE(document->redo(), nullptr);
    EXPECT_NE(&graphic(kLine), line);
    EXPECT_EQ(&graphic(kRectangle), rectangle);
}

TEST_F(TwoWindows, ScopesNestAndOutsideThemTheWindowInFrontActs)
{
    EXPECT_EQ(actingPresentationContext(), &context);
    {
        ActingContext outer(*back);
        EXPECT_EQ(actingPresentationContext(), back.get());
        {
            ActingContext inner(context);
            EXPECT_EQ(actingPresentationContext(), &context);
        }
        EXPECT_EQ(actingPresentationContext(), back.get());
    }
    EXPECT_EQ(actingPresentationContext(), &context);

    PresentationContextRef ref(back.get());
    EXPECT_EQ(ref.get(), back.get());
    back.reset();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(PresentationContextRef().get(), nullptr);
}

} // namespace
} // namespace Q7_NS::test

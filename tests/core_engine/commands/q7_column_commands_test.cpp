// The column settings of a text frame change through commands that lay its text out again and
// undo to the exact file and lines; frames without a flow and groups have no columns to set.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_column_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Q7_NS::test {
namespace {

// Runs each command against a real document and compares whole snapshots of it, so an undo that
// restores the setting but leaves the lines in the wrong place still fails.
class ColumnCommands : public GraphicCommandFixture {
protected:
    ColumnCommands()
    {
        // The text is laid out once before any test runs, because the first snapshot must already
        // hold finished lines. The runaround tracker of the spread is scanned first, and the flow
        // is then reset and laid out from its start.
        document->getBodyPages().getSpread(0).getRunaroundTracker().rescanAndRelayout();
        flow().resetLayout();
        flow().relayout();
    }

    BoundedLayoutContainer& frame() { return *graphic(kFirstFrame).getBoundedLayoutContainer(); }
    BoundedLayoutContainer& frame2() { return *graphic(kSecondFrame).getBoundedLayoutContainer(); }

    // Joins the written document with one row for each container of the flow, giving the child
    // count of every baseline. A container with two lines of 5 and 3 children adds "container 5
    // 3", and one without lines still adds its bare row, so a container gained or lost also shows.
    std::string state()
    {
        std::string out = written();
        for (const LEFlowContainer_IF* container : flow().flowContainers()) {
            out += "container";
            for (std::size_t line = 0; line < container->baselineCount(); ++line)
                out += " " + std::to_string(container->baselineAt(line).getChildCount());
            out += "\n";
        }
        return out;
    }

    // Value is deduced from the argument, so the literal's type matters: 3ul gives unsigned long
    // and 8.0 gives double. A null from createColumnDocCMD is wrapped as well, which lets the
    // refusal test ask the wrapper for isValid() instead of handling a null pointer.
    template <class Command, class Value>
    std::unique_ptr<DocCMD_IF> command(Value value)
    {
        return std::make_unique<SelectionCMD_ColumnSetting>(createColumnDocCMD<Command, Value>(value));
    }
};

TEST_F(ColumnCommands, ColumnsAndGutterRelayTheTextAndUndoExactly)
{
    select({kFirstFrame});
    const std::string before = state();
    ASSERT_NE(send(command<DocCMD_SetNumColumns>(3ul)), nullptr);
    EXPECT_EQ(frame().noColumns(), 3u);
    const std::string threeColumns = state();
    EXPECT_NE(threeColumns, before) << "the lines follow the columns";
    ASSERT_NE(send(command<DocCMD_SetGutterWidth>(8.0)), nullptr);
    EXPECT_DOUBLE_EQ(frame().gutter(), 8.0);
    // Two commands are on the queue, so the first undo takes back only the gutter and must land on
    // the three-column snapshot; the second lands on the original. The redo then brings back the
    // columns without the gutter.
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(state(), threeColumns);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(state(), before);
    ASSERT_NE(document->redo(), nullptr);
    EXPECT_EQ(state(), threeColumns);

    ASSERT_NE(send(command<DocCMD_SetNumColumns>(0ul)), nullptr);
    EXPECT_EQ(frame().noColumns(), 1u) << "no columns is one column";
}

TEST_F(ColumnCommands, GroupsAndFramesWithoutAFlowAreRefused)
{
    for (int index : {kGroup, kRectangle}) {
        select({index});
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's argument list.
        EXPECT_EQ((createColumnDocCMD<DocCMD_SetNumColumns, unsigned long>(2)), nullptr) << index;
        EXPECT_FALSE(command<DocCMD_SetInset>(2.0)->isValid());
    }
    // Each of these frames accepts column commands when selected alone, so the refusal here comes
    // from the number of frames.
    select({kFirstFrame, kSecondFrame});
    EXPECT_EQ((createColumnDocCMD<DocCMD_SetGutterWidth, double>(2.0)), nullptr) << "one frame at a time";
}

TEST_F(ColumnCommands, EachNamedWrapperSetsItsValueAndUndoesToTheSavedFile)
{
    select({kSecondFrame});
    // Two columns first, so that the column width is the frame's own setting.
    ASSERT_NE(send(std::make_unique<SelectionCMD_SetNumColumns>(SelectionCMD_SetNumColumns::createDocCMD(2))), nullptr);
    select({kSecondFrame});
    // The table holds functions, not finished commands, because the factories take only a value
    // and depend on what is selected at the time they are called.
    const struct {
        const char* name;
        std::function<std::unique_ptr<DocCMD_IF>()> make;
        std::function<double()> value;
        double expected;
    } cases[] = {
        {"SelectionCMD_SetNumColumns",
         [] { return std::make_unique<SelectionCMD_SetNumColumns>(SelectionCMD_SetNumColumns::createDocCMD(4)); },
         [this] { return static_cast<double>(frame2().noColumns()); }, 4.0},
        {"SelectionCMD_SetGutterWidth",
         [] { return std::make_unique<SelectionCMD_SetGutterWidth>(SelectionCMD_SetGutterWidth::createDocCMD(6.5)); },
         [this] { return frame2().gutter(); }, 6.5},
        {"SelectionCMD_SetInset",
         [] { return std::make_unique<SelectionCMD_SetInset>(SelectionCMD_SetInset::createDocCMD(3.25)); },
         [this] { return frame2().inset(); }, 3.25},
        {"SelectionCMD_SetColumnWidth",
         [] { return std::make_unique<SelectionCMD_SetColumnWidth>(SelectionCMD_SetColumnWidth::createDocCMD(20.0)); },
         [this] { return frame2().columnWidth(); }, 20.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The snapshot is taken anew for each case and already includes the two columns set above.
        // Each case is undone before the next, so the column width is tried with two columns and
        // not with the four of the first case.
        const std::string before = state();
        std::unique_ptr<DocCMD_IF> made = c.make();
        EXPECT_EQ(made->getName(), c.name);
        EXPECT_EQ(made->clone()->getName(), c.name) << "a repeat keeps the name";
        ASSERT_NE(send(std::move(made)), nullptr);
        EXPECT_NEAR(c.value(), c.expected, 1e-9);
        EXPECT_EQ(context.selection.graphics.size(), 1u) << "the frame stays selected";
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_EQ(state(), before);
        // Selecting again keeps the next case independent of whatever selection the undo left
        // behind.
        select({kSecondFrame});
    }
    // Nothing suitable selected: every wrapper is invalid.
    for (int index : {kGroup, kRectangle}) {
        select({index});
        EXPECT_FALSE(SelectionCMD_SetNumColumns(SelectionCMD_SetNumColumns::createDocCMD(2)).isValid()) << index;
        EXPECT_FALSE(SelectionCMD_SetColumnWidth(SelectionCMD_SetColumnWidth::createDocCMD(2.0)).isValid()) << index;
    }
    select({kFirstFrame, kSecondFrame});
    EXPECT_FALSE(SelectionCMD_SetGutterWidth(SelectionCMD_SetGutterWidth::createDocCMD(2.0)).isValid());
    EXPECT_FALSE(SelectionCMD_SetInset(SelectionCMD_SetInset::createDocCMD(2.0)).isValid());
}

} // namespace
} // namespace Q7_NS::test

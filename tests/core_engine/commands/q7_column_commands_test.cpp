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

#include <string>

namespace Q7_NS::test {
namespace {

class ColumnCommands : public GraphicCommandFixture {
protected:
    ColumnCommands()
    {
        document->getBodyPages().getSpread(0).getRunaroundTracker().rescanAndRelayout();
        flow().resetLayout();
        flow().relayout();
    }

    BoundedLayoutContainer& frame() { return *graphic(kFirstFrame).getBoundedLayoutContainer(); }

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
        EXPECT_EQ((createColumnDocCMD<DocCMD_SetNumColumns, unsigned long>(2)), nullptr) << index;
        EXPECT_FALSE(command<DocCMD_SetInset>(2.0)->isValid());
    }
    select({kFirstFrame, kSecondFrame});
    EXPECT_EQ((createColumnDocCMD<DocCMD_SetGutterWidth, double>(2.0)), nullptr) << "one frame at a time";
}

} // namespace
} // namespace Q7_NS::test

// Moving a graphic whose runaround wraps text lays out again only the columns whose wrap
// changed and what follows as far as the text moved: after every move the lines are those a
// layout of the whole flow gives, line for line.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

class WrappedTextReflow : public GraphicCommandFixture {
protected:
    /// The flow holds paragraphs of one to three lines, so that a pass can start and stop at
    /// paragraphs inside the frames.
    WrappedTextReflow()
    {
        flow().clear();
        ContentStream text;
        const auto paragraphIndex =
            static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex());
        for (int i = 0; i < 40; ++i) {
            std::string words;
            for (int k = 0; k <= (i * 7) % 3; ++k)
                words += "words wrap around the box " + std::to_string(i) + " ";
            appendTextRunItems(text, decodeUTF8(words), {});
            text.appendParagraphSeparator(paragraphIndex);
        }
        flow().appendItems(text.begin(), text.end());
        document->getBodyPages().getSpread(0).getRunaroundTracker().rescanAndRelayout();
        flow().resetLayout();
        flow().relayout();
    }

    /// Every line of every column: its depth, its segments and its number of items.
    std::string lines()
    {
        std::string text;
        char number[64];
        for (const LEFlowContainer_IF* column : flow().flowContainers()) {
            text += "column";
            for (std::size_t i = 0; i < column->baselineCount(); ++i) {
                const LEBaseline_IF& line = column->baselineAt(i);
                std::snprintf(number, sizeof number, " [%.6f", line.depth());
                text += number;
                for (const auto& segment : line.segments()) {
                    std::snprintf(number, sizeof number, " %.6f+%.6f", segment->startOffset(), segment->length());
                    text += number;
                }
                text += " " + std::to_string(line.getChildCount()) + "]";
            }
            text += "\n";
        }
        return text;
    }

    /// The lines after a layout of the whole flow; the flow is left laid out that way.
    std::string fullLayout()
    {
        flow().resetLayout();
        flow().relayout();
        return lines();
    }
};

TEST_F(WrappedTextReflow, EveryMoveLeavesTheLinesAWholeLayoutGives)
{
    const std::string start = lines();
    ASSERT_NE(start.find("column ["), std::string::npos) << "the first frame holds lines:\n" << start;
    struct Move {
        const char* what;
        PWPosition offset;
    };
    // The wrapped rectangle starts over the first frame, at (30, 50).
    const std::vector<Move> moves = {
        {"down a millimetre", {0, -1}},       {"back up", {0, 1}},
        {"along the line", {7, 0}},           {"over the second frame", {85, 0}},
        {"within the second frame", {0, 6}},  {"off both frames", {0, 120}},
        {"back over the first frame", {-92, -125}}, {"half a line", {0, 0.4}},
    };
    select({kWrapped});
    for (const Move& move : moves) {
        ASSERT_NE(send(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_Translate>>(move.offset)), nullptr);
        const std::string moved = lines();
        EXPECT_EQ(moved, fullLayout()) << move.what;
    }
    while (document->getUndoCount() != 0) {
        ASSERT_NE(document->undo(), nullptr);
        const std::string undone = lines();
        EXPECT_EQ(undone, fullLayout()) << "undo " << document->getUndoCount();
    }
    EXPECT_EQ(lines(), start);
}

} // namespace
} // namespace Q7_NS::test

// Undo restores exactly: 500 random attribute changes on random selections of shapes, a group,
// a line, an image frame and linked text frames, mixed with inserting, duplicating, deleting
// and moving the spreads after the first and with page numbering changes, then undo of them
// all leaves the saved file and every outline, runaround and laid-out line as they were; redo
// of them all gives the state after the changes again.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_page_commands.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

// Seventeen significant digits tell any two different finite doubles apart, so equal text means
// equal values: 0.1 becomes 0.10000000000000001. std::to_string would stop at six decimals and
// hide small undo errors. The longest result has 24 characters, well within the buffer.
std::string exact(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Invalid bounds become a fixed word, so whatever numbers they hold cannot make two states differ.
std::string exact(const PWBounds& bounds)
{
    if (!bounds.valid)
        return "none";
    return exact(bounds.origin.x) + "," + exact(bounds.origin.y) + "," + exact(bounds.extents.width) + "," +
           exact(bounds.extents.height);
}

/// The first line where two states differ, with its neighbours, both ways.
std::string firstDifference(const std::string& actual, const std::string& expected)
{
    // Length of the common beginning. If one text is a prefix of the other, this stops at the end
    // of the shorter one.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // Searches from the character before the mismatch, so a difference at a line break still
    // reports the line it ends. For "a\nbc" and "a\nbd" the mismatch is at 3, the break at 1 and
    // the output starts at 2. One start serves both texts because they agree up to the mismatch.
    const std::size_t from = actual.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    return "actual:   " + actual.substr(start, 300) + "\nexpected: " + expected.substr(start, 300);
}

// Supplies random selections and commands, and a state text made of the saved file and the values
// derived from it. The seed is fixed, so a failing run repeats with the same build. The standard
// leaves the distributions' results to the library, so another one may draw other changes.
class UndoExactness : public GraphicCommandFixture {
protected:
    UndoExactness() : random(20240917)
    {
        // The text is laid out and wraps the rectangle above it from the start.
        document->getBodyPages().getSpread(0).getRunaroundTracker().rescanAndRelayout();
        // The layout is built here, after the rescan, so that the first state the test takes
        // already holds lines to compare.
        flow().resetLayout();
        flow().relayout();
    }

    /// What the file does not hold: every graphic's outline and runaround outline, to the last
    /// bit, and the flow's lines, per container.
    std::string derivedState()
    {
        std::string state;
        for (int i = 0; i < kGraphicCount; ++i) {
            // Goes down to the leaves, so a group adds the outlines of its members instead of one
            // entry for itself.
            forEachLeafGraphic(graphic(i), [&state](DE_IF& leaf) {
                const PWPathDef* outline = leaf.getOutline();
                state += "outline " + (outline ? exact(outline->bounds()) : std::string("none"));
                // Two outlines can share their bounds and still differ, for example with and
                // without rounded corners, so the number of curves in the first contour is
                // recorded too. front() needs the check for an empty list.
                if (outline && !outline->contours().empty())
                    state += " curves " + std::to_string(outline->contours().front().curves().size());
                const Runaround& runaround = leaf.getRunaround();
                state += " runaround " + (runaround.isEnabled() ? exact(runaround.getOutline().bounds()) : "off") + "\n";
            });
        }
        // Writes one number per laid-out line, its child count: three lines with one child each
        // give "container 1 1 1", and a container without lines gives the bare word.
        for (const LEFlowContainer_IF* container : flow().flowContainers()) {
            state += "container";
            for (std::size_t line = 0; line < container->baselineCount(); ++line)
                state += " " + std::to_string(container->baselineAt(line).getChildCount());
            state += "\n";
        }
        return state;
    }

    // Both parts are needed: the file shows the stored attributes, the derived part shows whether
    // outlines and layout were brought up to date after an undo.
    std::string state() { return written() + derivedState(); }

    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }
    // Both ends can be drawn, unlike the real-valued draw above, which leaves out high. low must
    // not exceed high.
    int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool coin() { return integer(0, 1) == 1; }
    /// Now and then a value no graphic can take, which the command must refuse.
    double number(double low, double high)
    {
        // One draw in 41 on average gives NaN. These refusals are what keeps the number of
        // recorded changes below the number of steps.
        return integer(0, 40) == 0 ? std::numeric_limits<double>::quiet_NaN() : uniform(low, high);
    }

    void selectRandomGraphics()
    {
        // Each pass takes a graphic with a chance of one in three and is repeated while nothing
        // was chosen, so the selection is never empty. Indexes come out ascending and without
        // duplicates.
        std::vector<int> chosen;
        while (chosen.empty())
            for (int i = 0; i < kGraphicCount; ++i)
                if (integer(0, 2) == 0)
                    chosen.push_back(i);
        select(chosen);
    }

    // Op has to be named by the caller, since it cannot be deduced from its nested Value type. The
    // argument is converted to that type on the way in.
    template <class Op>
    std::unique_ptr<DocCMD_IF> make(const typename Op::Value& value)
    {
        return std::make_unique<SelectionCMD_ModifyGraphics<Op>>(value);
    }

    std::unique_ptr<DocCMD_IF> randomCommand()
    {
        // The list is built on every call, but its entries are functions, so only the chosen one
        // draws its values and reads the document's current state. Adding, removing or moving an
        // entry changes the whole random sequence that follows. Some ranges reach below zero or
        // above one, so the commands get more odd input than NaN alone.
        const std::vector<std::function<std::unique_ptr<DocCMD_IF>()>> makers = {
            [&] { return make<GraphicOp_SetHasFill>(coin()); },
            [&] { return make<GraphicOp_SetFillType>(integer(0, 2)); },
            [&] { return make<GraphicOp_SetFlatFillColour>(rgb(uniform(0, 1), uniform(0, 1), uniform(0, 1))); },
            [&] { return make<GraphicOp_SetFlatFillAlpha>(number(-0.5, 1.5)); },
            [&] { return make<GraphicOp_SetPrimaryFillColour>(rgb(uniform(0, 1), 0.5, 0.25)); },
            [&] { return make<GraphicOp_SetSecondaryFillAlpha>(number(0, 1)); },
            [&] { return make<GraphicOp_SetGradType>(integer(0, 1)); },
            [&] { return make<GraphicOp_SetGradAngle>(number(-7, 7)); },
            [&] { return make<GraphicOp_SetHasStroke>(coin()); },
            [&] { return make<GraphicOp_SetStrokeType>(integer(0, 4)); },
            [&] { return make<GraphicOp_SetJoinStyle>(integer(0, 2)); },
            [&] { return make<GraphicOp_SetFirstCombinedEndStyle>(integer(0, 5)); },
            [&] { return make<GraphicOp_SetLastCombinedEndStyle>(integer(0, 5)); },
            [&] { return make<GraphicOp_SetStrokeWidth>(number(-1, 5)); },
            [&] { return make<GraphicOp_SetStrokeColour>(rgb(uniform(0, 1), uniform(0, 1), 0)); },
            [&] { return make<GraphicOp_SetStrokeAlpha>(number(0, 1)); },
            [&] { return make<GraphicOp_SetHasShadow>(coin()); },
            [&] { return make<GraphicOp_SetShadowColour>(rgb(0, uniform(0, 1), uniform(0, 1))); },
            [&] { return make<GraphicOp_SetShadowAngle>(number(-1, 7)); },
            [&] { return make<GraphicOp_SetShadowOffset>(number(-3, 3)); },
            [&] { return make<GraphicOp_SetShadowBlur>(number(-1, 10)); },
            [&] { return make<GraphicOp_SetShadowAlpha>(number(0, 1)); },
            [&] { return make<GraphicOp_SetRunaroundEnabled>(coin()); },
            [&] { return make<GraphicOp_SetRunaroundType>(coin() ? 1 : 4); },
            [&] { return make<GraphicOp_SetRunaroundOutset>(number(-1, 8)); },
            [&] { return make<GraphicOp_SetHasFillets>(coin()); },
            [&] { return make<GraphicOp_SetFilletType>(integer(0, 7)); },
            [&] { return make<GraphicOp_SetFilletSmoothing>(integer(0, 100)); },
            [&] { return make<GraphicOp_SetSizeUnits>(integer(0, 1)); },
            [&] { return make<GraphicOp_SetFilletSize>(number(0, 40)); },
            [&] { return make<GraphicOp_SetMatchSmallest>(coin()); },
            [&] { return make<GraphicOp_SetFilletAngleRange>(static_cast<unsigned>(integer(0, 63))); },
            [&] { return make<GraphicOp_SetGraphicStyle>(graphic(integer(0, kGraphicCount - 1)).getGraphicStyle()); },
            [&] { return make<GraphicOp_SetShape>(pastedShape()); },
            [&] { return make<GraphicOp_AddHyperlink>(PWGraphicHyperlink("https://example.org/" +
                                                                         std::to_string(integer(0, 99)))); },
            [&] { return make<GraphicOp_ClearHyperlink>(NoValue{}); },
            // The page structure around the first spread, which stays where it is.
            [&] { return std::make_unique<DocCMD_InsertPages>(0, integer(1, 2), laterSpread(true)); },
            [&] { return std::make_unique<DocCMD_CopySpread>(0, 0, laterSpread(true)); },
            [&] { return std::make_unique<DocCMD_DeleteBodySpread>(*document, laterSpread(false)); },
            [&] { return std::make_unique<DocCMD_MoveSpread>(0, laterSpread(false), laterSpread(false)); },
            [&] { return std::make_unique<DocCMD_PageNumberingSetStartAtPage>(integer(1, 4)); },
            [&] { return std::make_unique<DocCMD_PageNumberingSetStartPageNumber>(integer(1, 9)); },
        };
        return makers[static_cast<std::size_t>(integer(0, static_cast<int>(makers.size()) - 1))]();
    }

    /// A spread index after the first; with end, the spread count may be drawn too. 0 (which a
    /// deletion refuses) while the document has a single spread.
    unsigned long laterSpread(bool end)
    {
        // With three spreads, end gives 1 to 3 and otherwise 1 to 2. With a single spread and no
        // end, last is 0; the check then returns before a draw from 1 to 0, which the distribution
        // does not allow.
        const auto count = static_cast<int>(document->getBodyPages().getSpreadCount());
        const int last = end ? count : count - 1;
        return last < 1 ? 0 : static_cast<unsigned long>(integer(1, last));
    }

    /// Another graphic's shape, or a triangle.
    ShapeCopy pastedShape()
    {
        // The upper limit is one more than the last graphic index; that extra value stands for the
        // triangle and must be tested before graphic() is called. A graphic without a shape ends
        // at the triangle as well.
        const int source = integer(0, kGraphicCount);
        if (source < kGraphicCount && graphic(source).getShape() != nullptr)
            return ShapeCopy(*graphic(source).getShape());
        return ShapeCopy(GenericShape(segmentContour({PWPosition(0, 0), PWPosition(6, 9), PWPosition(-3, 12)}, true),
                                      false));
    }

    // Shared by all the helpers, and every draw moves it on, so the order of calls is part of the
    // sequence.
    std::mt19937 random;
};

TEST_F(UndoExactness, FiveHundredRandomChangesUndoToTheStartAndRedoToTheEnd)
{
    const std::string start = state();
    // Guards against an empty comparison: without at least one laid-out line the derived state
    // would say nothing about the text.
    ASSERT_NE(derivedState().find("container 1"), std::string::npos) << "laid-out lines to compare:\n"
                                                                       << derivedState();
    std::size_t recorded = 0;
    std::size_t mostSpreads = 1;
    for (int step = 0; step < 500; ++step) {
        selectRandomGraphics();
        // A null result means the command was refused. Counting only the others gives the number
        // of entries the history must hold at the end.
        if (send(randomCommand()) != nullptr)
            ++recorded;
        // The highest count is kept because later deletions may remove the spreads again.
        mostSpreads = std::max(mostSpreads, document->getBodyPages().getSpreadCount());
        // Now and then a change is undone and redone on the way.
        if (integer(0, 9) == 0 && document->getUndoCount() != 0) {
            // The pair leaves the undo count as it was, and the redo follows at once, before a new
            // command is sent.
            ASSERT_NE(document->undo(), nullptr);
            ASSERT_NE(document->redo(), nullptr);
        }
    }
    // Limits rather than an exact number, since the draws may differ between standard libraries.
    EXPECT_GT(recorded, 400u);
    EXPECT_GT(mostSpreads, 2u) << "the page structure changed on the way";
    EXPECT_LT(recorded, 500u) << "some values were refused and left no entry";
    // One entry for each accepted change: none was dropped, merged or added by the undo and redo
    // pairs on the way.
    ASSERT_EQ(document->getUndoCount(), recorded);
    const std::string end = state();
    // If the changes had cancelled out, the undo and redo checks below would prove nothing.
    ASSERT_NE(end, start);

    while (document->getUndoCount() != 0)
        ASSERT_NE(document->undo(), nullptr);
    // Kept in a variable because the redo loop below changes the document, and the message needs
    // the same text that was compared.
    const std::string undone = state();
    EXPECT_TRUE(undone == start) << "undo-all differs from the start:\n" << firstDifference(undone, start);

    while (document->getRedoCount() != 0)
        ASSERT_NE(document->redo(), nullptr);
    // Compared inside EXPECT_TRUE so that a failure prints the first differing line instead of two
    // complete states.
    EXPECT_TRUE(state() == end) << "redo-all differs from the end:\n" << firstDifference(state(), end);
}

} // namespace
} // namespace Q7_NS::test

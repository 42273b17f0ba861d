// The two command templates every attribute change is made of: built from the selection, named
// after their operation, keeping the view in step through the selection hooks, one memento per
// graphic (per group member), deep clones, and values no graphic can take refused or clamped.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace Q7_NS::test {
namespace {

// Drives attribute-change commands against a fixture document and judges them by the graphics'
// values, the calls a recording context logs and the written form of the document. The usual path
// is to select graphics, build a command for one operation and value, send it, then undo and
// sometimes redo it, comparing state at each stop. The selection, the current tool and the
// presentation context are read while a command is built, so they must be set up first. A pointer
// returned by sending refers to the command the document now holds, which lets tests inspect its
// mementos afterwards.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Op cannot be deduced, because it appears only inside Op::Value, so callers name the operation
// and the argument converts to that operation's value type. Building the command already reads the
// selection, so call select first.
template <class Op>
std::unique_ptr<SelectionCMD_ModifyGraphics<Op>> command(const typename Op::Value& value)
{
    return std::make_unique<SelectionCMD_ModifyGraphics<Op>>(value);
}

/// A self-inverse operation without mementos: mirrors a graphic's fill on and off.
struct ToggleFill {
    static constexpr const char* kName = "ToggleFill";
    using Value = int;
    using Memento = std::monostate;
    // Without mementos undo has no old value to give back and runs apply again. That is correct
    // only for an operation that cancels itself when run twice; it also drops USE_MEMENTO from the
    // command's name.
    static constexpr bool kUseMemento = false;
    static constexpr bool kRunaroundUpdate = false;
    // The value comes by non-const reference, so an operation can adjust it as well as refuse it.
    // Nothing here reads the value, so every int will do.
    static bool accept(int&) { return true; }
    static void apply(const int&, DE_IF& graphic)
    {
        // Flips what the graphic has now and ignores the value passed in, so in a mixed selection
        // each graphic would turn into its own opposite.
        graphic.setHasFill(!graphic.getHasFill());
        graphic.styleChanged();
    }
};

/// Counts the style notifications an element sends.
class StyleListener : public DEObserverImpl {
public:
    // The sender is ignored, so the count is a total over every element the listener is subscribed
    // to; subscribe to one graphic to count that graphic alone.
    void receiveStyleChanged(DE_IF*) override { ++changes; }
    int changes = 0;
};

using ModifyGraphicsTemplates = GraphicCommandFixture;

TEST_F(ModifyGraphicsTemplates, NamesJoinTheTemplateAndTheOperation)
{
    // Without a selection getDocCommand() gives null, so the name checks below need at least one
    // graphic selected.
    select({kRectangle});
    auto fill = command<GraphicOp_SetHasFill>(true);
    EXPECT_EQ(fill->getDocCommand()->getName(), "DocCMD_ModifyGraphics<GraphicOp_SetHasFill, USE_MEMENTO>");
    // The wrapper's name is its own prefix, a space, and then the full name of the document
    // command it holds, so one log entry shows both.
    EXPECT_EQ(fill->getName(), "SelectionCMD_ModifyGraphics<> DocCMD_ModifyGraphics<GraphicOp_SetHasFill, USE_MEMENTO>");
    EXPECT_EQ(fill->getKind(), DocCMD_IF::kGraphic);
    EXPECT_EQ(command<ToggleFill>(0)->getDocCommand()->getName(), "DocCMD_ModifyGraphics<ToggleFill>");
    EXPECT_EQ(command<GraphicOp_SetFilletSize>(5.0)->getDocCommand()->getName(),
              "DocCMD_ModifyGraphics<GraphicOp_SetFilletSize, USE_MEMENTO>");
}

TEST_F(ModifyGraphicsTemplates, WithoutAContextOrASelectionNothingChangesAndNothingIsRecorded)
{
    const std::string file = written();
    // Built while nothing is selected: the wrapper object exists but holds no document command,
    // which makes it invalid.
    auto unselected = command<GraphicOp_SetHasFill>(false);
    EXPECT_FALSE(unselected->isValid());
    EXPECT_EQ(unselected->getDocCommand(), nullptr);
    EXPECT_EQ(send(std::move(unselected)), nullptr);

    select({kRectangle});
    // Now there is a selection but no context to read it from, so the command again ends up with
    // nothing to work on, and its tool id falls back to 0.
    manager.currentPC = nullptr;
    auto noContext = command<GraphicOp_SetHasFill>(false);
    EXPECT_FALSE(noContext->isValid());
    EXPECT_EQ(noContext->getToolID(), 0);
    manager.currentPC = &context;
    // The context is back and the rectangle is still selected, yet the command is refused: what it
    // works on was settled when it was built, not when it runs.
    EXPECT_EQ(document->executeCommand(std::move(noContext)), nullptr);

    EXPECT_EQ(document->getUndoCount(), 0u);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole documents into the
    // test log.
    EXPECT_TRUE(written() == file);
}

TEST_F(ModifyGraphicsTemplates, HooksRestoreTheToolClearTheSelectionShowTheSpreadAndReselect)
{
    // Set before the command is built, since the command remembers the tool current at that moment
    // and undo brings it back.
    context.toolId = 7;
    select({kImage, kRectangle});
    auto sent = command<GraphicOp_SetHasShadow>(true);
    EXPECT_EQ(sent->getToolID(), 7);
    // Selecting and building may have logged calls of their own; both logs are emptied so that
    // what follows comes from running the command.
    context.calls.clear();
    context.selection.calls.clear();
    ASSERT_NE(send(std::move(sent)), nullptr);
    // No setTool entry appears because tool 7 is still current. The spread is shown before the
    // graphics are selected on it, and observers get one notification for the pair.
    EXPECT_EQ(context.calls, (std::vector<std::string>{"setCurrentPage 0", "selectGraphicsAfterCommand 0,3 notify"}));
    EXPECT_EQ(context.selection.calls, (std::vector<std::string>{"clearSelection silent", "addGraphic silent",
                                                                 "addGraphic silent"}));
    EXPECT_EQ(context.selection.graphics.size(), 2u) << "the changed graphics are selected again";

    // Undo with another tool current: the remembered tool comes back before anything else.
    context.toolId = 2;
    // A page away from the changed spread, so that the return to page 0 after undo can be seen.
    context.currentPage = 5;
    context.calls.clear();
    ASSERT_NE(document->undo(), nullptr);
    // Guards the front() call below, which is undefined on an empty vector.
    ASSERT_FALSE(context.calls.empty());
    EXPECT_EQ(context.calls.front(), "setTool 7");
    EXPECT_EQ(context.currentPage, 0) << "the first page of the changed spread";

    // The context now edits master pages: the body change is undone all the same, but the view
    // is left alone.
    ASSERT_NE(document->redo(), nullptr);
    // Swapped after the redo, so only the next undo sees a page set other than the command's own.
    // The tool is already 7 again from the first undo, so a setTool entry is not expected either.
    context.pageManager = &document->getMasterPages();
    context.calls.clear();
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_FALSE(graphic(kRectangle).getHasShadow());
    EXPECT_EQ(context.calls, std::vector<std::string>{}) << "the tool is the same, the page set is not";
    // The selection is cleared even though the view is left alone; only the step that selects the
    // changed graphics again is skipped.
    EXPECT_TRUE(context.selection.graphics.empty());
}

TEST_F(ModifyGraphicsTemplates, AGraphicThatHasTheValueStillGetsAMementoAndANotification)
{
    StyleListener listener;
    listener.subscribe(&graphic(kRectangle));
    select({kRectangle});
    ASSERT_TRUE(graphic(kRectangle).getHasFill());
    // The cast relies on knowing which type was just sent. The document owns the command, and the
    // same object serves undo and redo, so the pointer can still be read after both.
    auto* sent = static_cast<SelectionCMD_ModifyGraphics<GraphicOp_SetHasFill>*>(
        send(command<GraphicOp_SetHasFill>(true)));
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(listener.changes, 1);
    // The memento is the old value, true stored as 1, although old and new are equal. Skipping
    // unchanged graphics would break the rule of one memento per graphic.
    EXPECT_EQ(sent->getDocCommand()->getMementos(), std::vector<uint32_t>{1});
    ASSERT_EQ(sent->getDocCommand()->getMementoStore().size(), 1u);
    EXPECT_TRUE(sent->getDocCommand()->getMementoStore().at(0));
    ASSERT_NE(document->undo(), nullptr);
    // Undo writes the value back through the same notifying path, so the count goes from 1 to 2
    // although the fill was on throughout.
    EXPECT_EQ(listener.changes, 2);
    ASSERT_NE(document->redo(), nullptr);
    // If redo added to the store instead of refilling it, the size would be 2 here and grow with
    // each further redo.
    EXPECT_EQ(sent->getDocCommand()->getMementoStore().size(), 1u) << "redo takes the mementos afresh";
    // The listener is a local while the graphic lives on in the fixture's document, so the link is
    // cut before the listener goes out of scope.
    listener.unsubscribeAll();
}

TEST_F(ModifyGraphicsTemplates, ASelfInverseOperationRunsTheSameStepToUndo)
{
    select({kRectangle, kLine});
    // The 0 is only a placeholder. Both graphics start with a fill, so execute takes each from
    // true to false, and undo, running the same step, takes it back to true.
    ASSERT_NE(send(command<ToggleFill>(0)), nullptr);
    EXPECT_FALSE(graphic(kRectangle).getHasFill());
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(graphic(kRectangle).getHasFill());
    EXPECT_TRUE(graphic(kLine).getHasFill());
}

// Fault: a group was one memento, its first member's value, so undo gave every member that
// value.
TEST_F(ModifyGraphicsTemplates, UndoOnAGroupGivesEveryMemberItsOwnValueBack)
{
    // Taken before the changes and used after each undo, which works because the commands change
    // the members in place and do not replace them.
    const std::vector<DE_IF*> group = members(kGroup);
    const std::string file = written();
    select({kGroup});

    GraphicStyle pasted = graphic(kRectangle).getGraphicStyle();
    // The colour differs from both members' fills, red and blue, so a member that undo missed
    // would show up green.
    pasted.setFlatFillColour(rgb(0, 1, 0));
    ASSERT_NE(send(command<GraphicOp_SetGraphicStyle>(pasted)), nullptr);
    EXPECT_FALSE(group[1]->getHasFillets()) << "the pasted style has no corners";
    EXPECT_EQ(group[1]->getFlatFillColour(), rgb(0, 1, 0));
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(group[0]->getFlatFillColour(), rgb(1, 0, 0));
    EXPECT_EQ(group[1]->getFlatFillColour(), rgb(0, 0, 1));
    EXPECT_TRUE(group[1]->getHasFillets());
    EXPECT_EQ(group[1]->getFilletType(), PWCornerScoop);
    EXPECT_TRUE(written() == file);

    // Nothing is selected by hand here: the undo above selected the group again, and this command
    // is built from that selection.
    ASSERT_NE(send(command<GraphicOp_SetFilletType>(PWCornerNotch)), nullptr);
    EXPECT_EQ(group[0]->getFilletType(), PWCornerNotch);
    EXPECT_EQ(group[1]->getFilletType(), PWCornerNotch);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(group[0]->getFilletType(), PWCornerRadius);
    EXPECT_EQ(group[1]->getFilletType(), PWCornerScoop);
    EXPECT_TRUE(written() == file);
}

TEST_F(ModifyGraphicsTemplates, OldValuesAreKeptOnceEachAndGivenBackToTheLastBit)
{
    // Colours that the style pools take for one (closer than 1e-6) are still two old values.
    graphic(kRectangle).setFlatFillColour(rgb(0.5, 0.5, 0.5));
    // The difference of 1e-9 is far below the pools' 1e-6, so keeping old colours by pool entry
    // would merge this one with the rectangle's 0.5.
    graphic(kLine).setFlatFillColour(rgb(0.5 + 1e-9, 0.5, 0.5));
    graphic(kImage).setFlatFillColour(rgb(0.5, 0.5, 0.5));
    select({kRectangle, kLine, kImage, kFirstFrame, kSecondFrame});
    auto* sent = static_cast<SelectionCMD_ModifyGraphics<GraphicOp_SetFlatFillColour>*>(
        send(command<GraphicOp_SetFlatFillColour>(rgb(1, 0, 0))));
    ASSERT_NE(sent, nullptr);
    const auto& store = sent->getDocCommand()->getMementoStore();
    // Five graphics give five mementos, but equal values share storage: the rectangle and the
    // image have the same grey, the line has its own, and the two frames share white. That makes
    // three distinct values.
    EXPECT_EQ(store.size(), 5u);
    EXPECT_EQ(store.distinctCount(), 3u) << "two greys, and the frames' white";
    ASSERT_NE(document->undo(), nullptr);
    // Exact comparison on purpose: with a tolerance, a line that got the rectangle's 0.5 back
    // would pass as well.
    EXPECT_EQ(graphic(kLine).getFlatFillColour().getComponent(0), 0.5 + 1e-9);
    EXPECT_EQ(graphic(kRectangle).getFlatFillColour().getComponent(0), 0.5);
    EXPECT_EQ(graphic(kImage).getFlatFillColour().getComponent(0), 0.5);
}

// Fault: undo restored only the combined value, which cannot say what the shared cap was under
// a decoration, nor the other end's decoration.
TEST_F(ModifyGraphicsTemplates, UndoOfALineEndChangeRestoresTheSharedCapAndBothDecorations)
{
    DE_IF& line = graphic(kLine);
    line.setCapStyle(0);
    line.setFirstEndStyle(1); // a blob over a butt cap: reads 3
    line.setLastEndStyle(0);
    select({kLine});

    // A combined value of 1 is a plain cap, so this removes the blob from the first end and
    // changes the cap both ends use. The last end has no decoration and therefore reads 1 too.
    ASSERT_NE(send(command<GraphicOp_SetFirstCombinedEndStyle>(1)), nullptr);
    EXPECT_EQ(line.getFirstCombinedEndStyle(), 1);
    EXPECT_EQ(line.getLastCombinedEndStyle(), 1) << "the cap is shared";
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(line.getFirstCombinedEndStyle(), 3);
    EXPECT_EQ(line.getCapStyle(), 0);
    EXPECT_EQ(line.getLastCombinedEndStyle(), 0) << "the undecorated end reads the old cap again";

    // The reverse case: the changed end is the plain one, while the other end has a blob hiding
    // the cap. Undo must bring back cap 0 even though the first end reads 3 before and after.
    ASSERT_NE(send(command<GraphicOp_SetLastCombinedEndStyle>(2)), nullptr);
    EXPECT_EQ(line.getFirstCombinedEndStyle(), 3) << "a decorated end keeps its decoration";
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(line.getCapStyle(), 0);
    EXPECT_EQ(line.getFirstEndStyle(), 1);
}

TEST_F(ModifyGraphicsTemplates, AValueNoGraphicCanTakeIsRefusedOrClamped)
{
    select({kRectangle});
    DE_IF& rectangle = graphic(kRectangle);
    const std::string file = written();
    // Refused: the command is invalid, deleted unrun, and the history stays empty.
    EXPECT_EQ(send(command<GraphicOp_SetFlatFillAlpha>(kNaN)), nullptr);
    EXPECT_EQ(send(command<GraphicOp_SetStrokeWidth>(kInfinity)), nullptr);
    // Negative infinity is refused like the positive one and is not clamped to 0, although a
    // finite negative width is. The check for finite values has to come before the clamp.
    EXPECT_EQ(send(command<GraphicOp_SetStrokeWidth>(-kInfinity)), nullptr);
    EXPECT_EQ(send(command<GraphicOp_SetShadowAngle>(kNaN)), nullptr);
    EXPECT_EQ(send(command<GraphicOp_SetGradAngle>(kInfinity)), nullptr);
    EXPECT_EQ(send(command<GraphicOp_SetShadowOffset>(kNaN)), nullptr);
    EXPECT_EQ(send(command<GraphicOp_SetFilletSize>(kNaN)), nullptr);
    EXPECT_EQ(send(command<GraphicOp_SetFilletType>(8)), nullptr);
    EXPECT_EQ(send(command<GraphicOp_SetSizeUnits>(2)), nullptr);
    EXPECT_EQ(send(command<GraphicOp_SetStrokeColour>(ColourVal())), nullptr);
    GraphicStyle broken = rectangle.getGraphicStyle();
    // One bad field is enough to refuse a whole pasted style; the remaining fields are not applied
    // on their own.
    broken.setFilletSize(kNaN);
    EXPECT_EQ(send(command<GraphicOp_SetGraphicStyle>(broken)), nullptr);
    EXPECT_EQ(send(command<GraphicOp_SetShape>(ShapeCopy())), nullptr);
    EXPECT_EQ(document->getUndoCount(), 0u);
    EXPECT_TRUE(written() == file);

    // Clamped into what a graphic (and a document file) can hold.
    struct Clamp {
        std::unique_ptr<DocCMD_IF> command;
        std::function<double()> read;
        double expected;
    };
    // All the commands are built here, before the first one runs, while the rectangle is selected.
    // Each carries its own target, and its lambda reads back the one property it changes.
    Clamp clamps[] = {
        {command<GraphicOp_SetFlatFillAlpha>(1.5), [&] { return rectangle.getFlatFillAlpha(); }, 1.0},
        {command<GraphicOp_SetStrokeAlpha>(-0.2), [&] { return rectangle.getStrokeAlpha(); }, 0.0},
        {command<GraphicOp_SetShadowAlpha>(7.0), [&] { return rectangle.getShadowAlpha(); }, 1.0},
        {command<GraphicOp_SetPrimaryFillAlpha>(-1.0), [&] { return rectangle.getPrimaryFillAlpha(); }, 0.0},
        {command<GraphicOp_SetStrokeWidth>(-1.0), [&] { return rectangle.getStrokeWidth(); }, 0.0},
        {command<GraphicOp_SetShadowBlur>(-4.0), [&] { return rectangle.getShadowBlur(); }, 0.0},
        {command<GraphicOp_SetShadowOffset>(-5000.0), [&] { return rectangle.getShadowOffset(); }, -1000.0},
        {command<GraphicOp_SetFilletSize>(-10.0), [&] { return rectangle.getFilletSize(); }, 0.0},
        {command<GraphicOp_SetFilletSmoothing>(250), [&] { return double(rectangle.getSmoothing()); }, 100.0},
    };
    for (Clamp& clamp : clamps) {
        // The name is copied first because the next line moves the command away, leaving a null
        // pointer behind.
        const std::string name = clamp.command->getName();
        ASSERT_NE(send(std::move(clamp.command)), nullptr) << name;
        EXPECT_EQ(clamp.read(), clamp.expected) << name;
        select({kRectangle});
    }
    // One undo for each clamped change: a clamped value is an ordinary history entry. The array
    // size still holds although its commands were moved out.
    for (std::size_t i = 0; i < std::size(clamps); ++i)
        ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == file);
}

// Fault: a clone that shared the objects its command held (mementos, the pasted shape) would
// have them deleted twice; every clone holds copies of its own.
TEST_F(ModifyGraphicsTemplates, ClonesHoldTheirOwnCopiesAndUndoAsTheOriginalWould)
{
    select({kRectangle, kGroup});
    auto triangle = std::make_unique<GenericShape>(
        segmentContour({PWPosition(0, 0), PWPosition(4, 8), PWPosition(-4, 8)}, true), false);
    // ShapeCopy clones the triangle, so the original can be destroyed before the command has even
    // run.
    auto paste = command<GraphicOp_SetShape>(ShapeCopy(*triangle));
    triangle.reset();

    const std::string before = written();
    auto* sent = static_cast<SelectionCMD_ModifyGraphics<GraphicOp_SetShape>*>(send(std::move(paste)));
    ASSERT_NE(sent, nullptr);
    const std::string after = written();

    auto stream = std::make_unique<CommandStreamExecAll>();
    stream->addCommand(sent->clone(), *document, true);
    // A clone of a clone: the stream holds a copy of the sent command, and cloning the stream must
    // copy that step's mementos and pasted shape once more.
    std::unique_ptr<DocCMD_IF> copy = stream->clone();
    stream.reset(); // the stream and its clone of the command go; the copy must not care

    auto* copied = static_cast<const CommandStreamExecAll&>(*copy).steps().front().get();
    const auto& original = sent->getDocCommand()->getMementos();
    const auto& cloned = static_cast<SelectionCMD_ModifyGraphics<GraphicOp_SetShape>*>(copied)
                             ->getDocCommand()->getMementos();
    // Stops here if the sizes differ, so that the indexing below stays in range.
    ASSERT_EQ(cloned.size(), original.size());
    EXPECT_NE(cloned[0].shape.get(), original[0].shape.get()) << "a deep copy of the old shape";
    // The group takes no pasted shape but still has a memento, an empty one, so that mementos and
    // graphics stay matched by position.
    EXPECT_EQ(cloned[1].shape.get(), nullptr) << "the group stayed as it was";

    // Runs the copy directly on the document, past the history. The execute that follows must
    // bring the document back to its changed state, or the history's own undo would start from the
    // wrong one.
    copy->undo(*document);
    EXPECT_TRUE(written() == before) << "the clone's undo restores what the original's would";
    copy->execute(*document);
    EXPECT_TRUE(written() == after);
    // Destroyed before the original is undone: if the two shared shapes, the undo below would read
    // freed memory.
    copy.reset();
    ASSERT_NE(document->undo(), nullptr) << "the original still holds its own shapes";
    EXPECT_TRUE(written() == before);
}

TEST_F(ModifyGraphicsTemplates, CornerChangesLayOutTheFramesTextOnExecuteAndUndo)
{
    select({kFirstFrame});
    // The stamp is used only to tell whether a layout took place, so the tests compare it for
    // change and never for a particular value.
    const uint64_t stamp = flow().layoutStamp();
    ASSERT_NE(send(command<GraphicOp_SetHasFillets>(true)), nullptr);
    EXPECT_TRUE(graphic(kFirstFrame).getHasFillets());
    const uint64_t afterExecute = flow().layoutStamp();
    EXPECT_NE(afterExecute, stamp);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_NE(flow().layoutStamp(), afterExecute);

    // A colour does not touch the outline: nothing is laid out.
    const uint64_t quiet = flow().layoutStamp();
    // The frame is still selected after the undo, so this command changes the same frame that was
    // just laid out.
    ASSERT_NE(send(command<GraphicOp_SetFlatFillColour>(rgb(0, 0, 0))), nullptr);
    EXPECT_EQ(flow().layoutStamp(), quiet);
}

TEST_F(ModifyGraphicsTemplates, APastedStyleWithOtherCornersRebuildsTheOutlineAndItsText)
{
    GraphicStyle rounded = graphic(kFirstFrame).getGraphicStyle();
    rounded.setHasFillets(true);
    rounded.setFilletSize(30.0);
    select({kFirstFrame});
    // Read only for its curve count on the next line. The command rebuilds the outline, so this
    // pointer must not be used after the send.
    const PWPathDef* square = graphic(kFirstFrame).getOutline();
    const std::size_t squareCurves = square->contours().front().curves().size();
    const uint64_t stamp = flow().layoutStamp();
    ASSERT_NE(send(command<GraphicOp_SetGraphicStyle>(rounded)), nullptr);
    EXPECT_NE(graphic(kFirstFrame).getOutline()->contours().front().curves().size(), squareCurves);
    // Compares addresses, not geometry: a runaround still built from the replaced outline would
    // point at the wrong object even if the shapes looked alike.
    EXPECT_EQ(graphic(kFirstFrame).getRunaround().source(), graphic(kFirstFrame).getOutline())
        << "the runaround follows the new outline";
    EXPECT_NE(flow().layoutStamp(), stamp);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(graphic(kFirstFrame).getOutline()->contours().front().curves().size(), squareCurves);
    EXPECT_EQ(graphic(kFirstFrame).getRunaround().source(), graphic(kFirstFrame).getOutline());

    // The same corners: the style only changes how the frame is drawn.
    rounded = graphic(kFirstFrame).getGraphicStyle();
    // This style was read after the undo, so its corners equal the frame's own. Only the stroke
    // differs, and the text has no reason to be laid out.
    rounded.setStrokeWidth(3.0);
    const uint64_t quiet = flow().layoutStamp();
    ASSERT_NE(send(command<GraphicOp_SetGraphicStyle>(rounded)), nullptr);
    EXPECT_EQ(flow().layoutStamp(), quiet);
}

} // namespace
} // namespace Q7_NS::test

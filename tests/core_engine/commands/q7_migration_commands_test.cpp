// Moving graphics between spreads: they land on top of the destination in their old order,
// shifted by the distance between the spreads in the workspace, frames keep their text, and
// undo puts them back at their former stacking indices, the saved file byte for byte.

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_migration_commands.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "support/fake_application_manager.h"
#include "support/geometry.h"
#include "support/recording_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// A facing-pages document of four pages (spreads of one, two and one page): spread 0 holds,
/// back to front, rectangles at x 0, 10 and 20 and a text frame of a flow that goes on in a
/// frame on spread 1, which also holds two rectangles.
class MigrationCommands : public ::testing::Test {
protected:
    // Builds the pages, then the linked frames, then the text, and lays out last. The tests
    // compare line counts and saved files, so the layout has to be settled before any of them
    // takes its first snapshot.
    MigrationCommands() : document(std::make_unique<Document>(210.0, 297.0, 4, 1, true))
    {
        PageManager& body = document->getBodyPages();
        for (int i = 0; i < 3; ++i)
            layer(0).appendGraphic(rectangle(10.0 * i, 100.0));
        Flow& flow = body.getFlowManager().createFlow();
        // Both frames join the flow while the local pointers still own them; after the moves into
        // the layers these pointers are empty. The order of joining makes the frame on spread 0
        // the first container of the flow.
        auto first = frame(20, 40);
        auto second = frame(30, 40);
        first->getBoundedLayoutContainer()->appendToFlow(flow, body.getFlowManager());
        second->getBoundedLayoutContainer()->appendToFlow(flow, body.getFlowManager());
        layer(0).appendGraphic(std::move(first));
        layer(1).appendGraphic(rectangle(5, 5));
        layer(1).appendGraphic(std::move(second));
        ContentStream text;
        std::string words;
        for (int i = 0; i < 40; ++i)
            words += "words that go on ";
        appendTextRunItems(text, decodeUTF8(words), {});
        text.appendParagraphSeparator(
            static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()));
        flow.appendItems(text.begin(), text.end());
        // The text went into the flow directly and not through a command, so the layout is reset
        // and run here by hand.
        flow.resetLayout();
        flow.relayout();

        context.document = document.get();
        context.pageManager = &body;
        // The selection commands are built without a context argument and work on the current one,
        // so it must be set before any of them is created.
        manager.currentPC = &context;
    }
    // The manager must not keep a pointer to the context, which is destroyed together with the
    // fixture's other members.
    ~MigrationCommands() override { manager.currentPC = nullptr; }

    // The outline is an 8 by 8 box at the origin of the graphic. x and y only set its location,
    // which is the part a migration changes.
    static std::unique_ptr<DEGraphic> rectangle(double x, double y)
    {
        auto graphic = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 8, 8)), false));
        graphic->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
        graphic->update();
        return graphic;
    }
    // The shape is replaced after the default frame is made, so update comes last, once both
    // location and outline are final.
    static std::unique_ptr<DEGraphic> frame(double x, double y)
    {
        auto frame = makeDefaultTextDE();
        frame->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
        frame->setShape(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 60, 30)), false));
        frame->update();
        return frame;
    }

    WorkspaceLayer& layer(std::size_t spread)
    {
        return document->getBodyPages().getSpread(spread).getWorkspace().getLayer(0);
    }
    // Counts the children in the element tree. The fixture puts four graphics on spread 0 and two
    // on spread 1: a rectangle and the second frame.
    std::size_t count(std::size_t spread) { return layer(spread).getDocumentRoot().asDE()->getChildCount(); }
    // The index is the current stacking place, counted from the back, so the same number can mean
    // another graphic after a migration. Tests that follow one graphic keep its address instead.
    DE_IF& graphic(std::size_t spread, int index) { return childAt(*layer(spread).getDocumentRoot().asDE(), index); }
    // Makes the spread current and selects nodes of its layout tree, not elements. Indices are
    // looked up at the time of the call, so a test has to select again once graphics have changed
    // places.
    void select(std::size_t spread, const std::vector<int>& indices)
    {
        context.currentSpread = static_cast<int64_t>(spread);
        context.selection.graphics.clear();
        for (int index : indices)
            context.selection.addGraphic(&childAt(layer(spread).getLayoutRoot(), index), false);
    }
    // The whole saved document as text, so that equality covers everything the writer stores and
    // not just the graphics that moved.
    std::string written() const
    {
        std::ostringstream out;
        writeDocument(out, *document);
        return out.str();
    }
    Flow& flow() { return document->getBodyPages().getFlowManager().flowAt(0); }
    /// The number of laid-out lines per frame of the flow.
    std::string lines()
    {
        // One number and a space per frame, in flow order: 12 lines and then 5 would read "12 5 ".
        std::string counts;
        for (const LEFlowContainer_IF* container : flow().flowContainers())
            counts += std::to_string(container->baselineCount()) + " ";
        return counts;
    }
    double pasteboardHeight() { return document->getBodyPages().getPasteboardExtents().height; }

    // Members are destroyed in reverse order, so the document goes first, while the context and
    // the manager are still there.
    pw_test::FakeApplicationManager manager;
    pw_test::RecordingPresentationContext context;
    std::unique_ptr<Document> document;
};

// Takes a rectangle and a linked text frame from spread 0 to spread 1 and back, then a single
// rectangle the other way, and checks identity, place, text and the selection handed to the view.
TEST_F(MigrationCommands, GraphicsLandOnTopOfTheDestinationAndUndoPutsThemBack)
{
    const std::string before = written();
    const std::string laidOut = lines();
    ASSERT_EQ(flow().flowContainers().size(), 2u);
    // Guards the later comparison of lines: with an empty first frame, keeping its text would
    // prove nothing.
    ASSERT_NE(laidOut.substr(0, 2), "0 ") << laidOut;
    // Addresses are kept because the same elements must turn up on the other spread; copies that
    // looked alike would fail the checks below.
    DE_IF* rectangle = &graphic(0, 1);
    DE_IF* text = &graphic(0, 3);
    const PWPosition rectangleAt = rectangle->getLocation().position;
    select(0, {1, 3});
    ASSERT_NE(document->executeCommand(std::make_unique<SelectionCMD_MigrateGraphicsToSpread>(
                  SelectionCMD_MigrateGraphicsToSpread::createDocCMD(1))),
              nullptr);
    // Two of the four graphics leave spread 0 and join the two on spread 1, so the arrivals take
    // the indices 2 and 3.
    ASSERT_EQ(count(0), 2u);
    ASSERT_EQ(count(1), 4u);
    EXPECT_EQ(&graphic(1, 2), rectangle) << "on top, in their old order";
    EXPECT_EQ(&graphic(1, 3), text);
    const PWPosition moved = rectangle->getLocation().position - rectangleAt;
    EXPECT_NEAR(moved.x, 210.0, 1e-9) << "the lone first page sits one page width to the right";
    // Neighbouring spreads lie one pasteboard height plus a hundredth of it apart.
    EXPECT_NEAR(moved.y, 1.01 * pasteboardHeight(), 1e-9);
    EXPECT_EQ(lines(), laidOut) << "the moved frame keeps its text";
    // The view is told the new indices on the destination, 2 and 3. After the undo it must be told
    // the old ones, 1 and 3.
    EXPECT_EQ(context.calls.back(), "selectGraphicsAfterCommand 2,3 notify");
    const std::string after = written();

    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
    // The two graphics were not neighbours: index 2 stood between them. Putting them back on top
    // would give a different order, so each needs its own former index.
    EXPECT_EQ(&graphic(0, 1), rectangle) << "back at its former stacking index";
    EXPECT_EQ(&graphic(0, 3), text);
    EXPECT_EQ(rectangle->getLocation().position, rectangleAt);
    EXPECT_EQ(context.calls.back(), "selectGraphicsAfterCommand 1,3 notify");
    ASSERT_NE(document->redo(), nullptr);
    EXPECT_TRUE(written() == after);
    // Takes back the redo so that the second half starts from the original layout, where spread 0
    // holds four graphics again.
    ASSERT_NE(document->undo(), nullptr);

    // Back from spread 1 to the first spread: one page width to the left.
    select(1, {0});
    DE_IF* lone = &graphic(1, 0);
    const PWPosition loneAt = lone->getLocation().position;
    ASSERT_NE(document->executeCommand(std::make_unique<SelectionCMD_MigrateGraphicsToSpread>(
                  SelectionCMD_MigrateGraphicsToSpread::createDocCMD(0))),
              nullptr);
    // Spread 0 already holds the indices 0 to 3, so the newcomer on top gets 4.
    EXPECT_EQ(&graphic(0, 4), lone);
    EXPECT_NEAR(lone->getLocation().position.x - loneAt.x, -210.0, 1e-9);
    EXPECT_NEAR(lone->getLocation().position.y - loneAt.y, -1.01 * pasteboardHeight(), 1e-9);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
}

// Checks the horizontal distance between spreads as a plain function first, then the requests that
// must leave the document alone: the same spread, a spread that does not exist, an empty selection
// and no current context.
TEST_F(MigrationCommands, OffsetsFollowTheWorkspaceAndBadDestinationsChangeNothing)
{
    // facing is the expected shift in mm for the facing-pages document; its sign changes with the
    // direction of the move.
    struct Case {
        long from;
        long to;
        double facing;
    };
    // Only the lone first page is out of line with the others. Between spreads 0 and 2 the shift
    // is therefore 210 and not 420, and between 1 and 2 it is 0, although spread 2 has a single
    // page as well.
    for (const Case& c : {Case{0, 1, 210}, Case{1, 0, -210}, Case{1, 2, 0}, Case{0, 2, 210}, Case{2, 0, -210},
                          Case{1, 1, 0}})
        EXPECT_EQ(migrationOffsetX(document->getBodyPages(), c.from, c.to), c.facing) << c.from << "->" << c.to;
    Document single(210.0, 297.0, 3, 1, false);
    EXPECT_EQ(migrationOffsetX(single.getBodyPages(), 0, 1), 0.0) << "without facing pages spreads line up";

    const std::string before = written();
    select(0, {0, 2});
    auto same = std::make_unique<SelectionCMD_MigrateGraphicsToSpread>(
        SelectionCMD_MigrateGraphicsToSpread::createDocCMD(0));
    // The command still succeeds and leaves an entry in the history, which is why the undo below
    // has something to take back.
    ASSERT_NE(document->executeCommand(std::move(same)), nullptr);
    EXPECT_TRUE(written() == before) << "to the spread they are on: nothing moves";
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);

    select(0, {0, 2});
    // Built and run directly, past the document's history. Four facing pages give the spreads 0 to
    // 2, so 7 is out of range, and the check has to come before the first graphic is taken out.
    DocCMD_MigrateGraphicsToSpread nowhere(7, context.makeSelectedGraphicsRef());
    EXPECT_THROW(nowhere.execute(*document), Q7RangeError);
    EXPECT_TRUE(written() == before) << "a spread that is not there leaves the document as it was";

    context.selection.graphics.clear();
    EXPECT_EQ(SelectionCMD_MigrateGraphicsToSpread::createDocCMD(1), nullptr) << "nothing selected";
    manager.currentPC = nullptr;
    // With no context to ask there is no document command either, and the selection command
    // wrapped around it must call itself invalid.
    EXPECT_FALSE(SelectionCMD_MigrateGraphicsToSpread(SelectionCMD_MigrateGraphicsToSpread::createDocCMD(1)).isValid());
}

// Replays by hand what a drag sends. The steps run one by one inside a stream, and the document
// then receives that stream as a single entry.
TEST_F(MigrationCommands, ADragAcrossSpreadsIsOneEntryThatUndoesAndRedoesExactly)
{
    // The pointer tool's drag: a move, a migration when the pointer passes onto spread 1, a
    // further move there, then the closing record of the whole move.
    const std::string before = written();
    select(0, {0, 2});
    // Taken before the first step, because the closing record needs to know where the graphics
    // were when the drag began.
    const GraphicsRef previous = context.makeSelectedGraphicsRef();
    DE_IF* first = &graphic(0, 0);
    const PWPosition start = first->getLocation().position;
    auto stream = std::make_unique<CommandStreamExecAll>();
    stream->executeCommand(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_Translate>>(PWPosition(3, 4)),
                           *document, false);
    stream->executeCommand(std::make_unique<SelectionCMD_MigrateGraphicsToSpread>(
                               SelectionCMD_MigrateGraphicsToSpread::createDocCMD(1)),
                           *document, false);
    // Nothing here reselects the graphics after the migration, so the test does: the two arrivals
    // are at 2 and 3 on spread 1, and the next move acts on the current selection.
    select(1, {2, 3});
    stream->executeCommand(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_Translate>>(PWPosition(-1, 2)),
                           *document, false);
    // The sum of all three steps: 3 + 210 - 1 = 212 across, and 4 + 2 = 6 plus the distance
    // between the spreads down.
    const PWPosition offset = first->getLocation().position - start;
    // Added and not executed: the graphics already stand at the end of the drag, and running the
    // record would move them a second time. The document takes the stream below in the same way.
    stream->addCommand(std::make_unique<SelectionCMD_MigrateAndTranslateGraphicsToSpread>(
                           SelectionCMD_MigrateAndTranslateGraphicsToSpread::createDocCMD(
                               offset, previous, context.makeSelectedGraphicsRef())),
                       *document, true);
    ASSERT_NE(document->addCommand(std::move(stream)), nullptr);
    ASSERT_EQ(document->getUndoCount(), 1u);
    const std::string after = written();
    EXPECT_EQ(&graphic(1, 2), first);

    // The second round shows that a redo leaves the entry fit to be undone again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_TRUE(written() == before) << round;
        EXPECT_EQ(&graphic(0, 0), first);
        ASSERT_NE(document->redo(), nullptr);
        EXPECT_TRUE(written() == after) << round;
    }
}

// Runs the same two graphics through a migration on its own and then through a whole drag, and
// compares their coordinates without any tolerance.
TEST_F(MigrationCommands, UndoGivesEveryMovedGraphicItsLocationBackToTheLastBit)
{
    // A location plus the distance between spreads and minus it again need not be the
    // location: undo must not do that sum, whether the migration stands alone or closes a drag.
    const auto place = [this](int index, double x, double y) {
        // Writes the location without a command, so the history stays empty and the drag or
        // migration starts from exactly these numbers.
        DE_IF& moved = graphic(0, index);
        moved.setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
        moved.locationChanged();
        return &moved;
    };
    const auto expectAt = [](const DE_IF& moved, const PWPosition& where) {
        // EXPECT_EQ on doubles is meant here: a tolerance would hide the very rounding this test
        // looks for.
        EXPECT_EQ(moved.getLocation().position.x, where.x);
        EXPECT_EQ(moved.getLocation().position.y, where.y);
    };
    DE_IF* near = place(0, 0.1, 0.3);
    // Near 1e20 neighbouring doubles are 16384 apart, so a shift of less than half of that
    // disappears in the sum, while 1e-7 loses digits once 210 is added to it. Subtracting the
    // shift again can't be relied on to return either start.
    DE_IF* far = place(1, 1e-7, -1e20);
    const PWPosition nearStart = near->getLocation().position;
    const PWPosition farStart = far->getLocation().position;

    select(0, {0, 1});
    ASSERT_NE(document->executeCommand(std::make_unique<SelectionCMD_MigrateGraphicsToSpread>(
                  SelectionCMD_MigrateGraphicsToSpread::createDocCMD(2))),
              nullptr);
    const PWPosition nearMoved = near->getLocation().position;
    // Makes sure the graphic really moved; otherwise the undo checks would pass without testing
    // anything.
    ASSERT_NE(nearMoved.y, nearStart.y);
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(document->undo(), nullptr);
        expectAt(*near, nearStart);
        expectAt(*far, farStart);
        ASSERT_NE(document->redo(), nullptr);
        expectAt(*near, nearMoved);
    }
    // The loop ends on a redo. This undo puts both graphics back on spread 0, where the drag below
    // selects them by their old indices.
    ASSERT_NE(document->undo(), nullptr);

    // The pointer tool's drag, given where the graphics stood when it began.
    select(0, {0, 1});
    const GraphicsRef previous = context.makeSelectedGraphicsRef();
    auto stream = std::make_unique<CommandStreamExecAll>();
    stream->executeCommand(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_Translate>>(PWPosition(3.7, 4.1)),
                           *document, false);
    stream->executeCommand(std::make_unique<SelectionCMD_MigrateGraphicsToSpread>(
                               SelectionCMD_MigrateGraphicsToSpread::createDocCMD(1)),
                           *document, false);
    select(1, {2, 3});
    // Found by subtraction, so it carries rounding of its own; taking it off the final position
    // again need not give nearStart.
    const PWPosition offset = near->getLocation().position - nearStart;
    const PWPosition nearDragged = near->getLocation().position;
    // The starting locations are handed over for that reason, in the order of the earlier
    // selection, near before far, and with the angle 0 that place gave them. Undo can then set
    // them as they are instead of computing them.
    stream->addCommand(std::make_unique<SelectionCMD_MigrateAndTranslateGraphicsToSpread>(
                           SelectionCMD_MigrateAndTranslateGraphicsToSpread::createDocCMD(
                               offset, previous, context.makeSelectedGraphicsRef(),
                               {PWLocation(nearStart, PWOrientation(0.0)), PWLocation(farStart, PWOrientation(0.0))})),
                       *document, true);
    ASSERT_NE(document->addCommand(std::move(stream)), nullptr);
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(document->undo(), nullptr);
        expectAt(*near, nearStart);
        expectAt(*far, farStart);
        ASSERT_NE(document->redo(), nullptr);
        expectAt(*near, nearDragged);
    }
}

} // namespace
} // namespace Q7_NS::test

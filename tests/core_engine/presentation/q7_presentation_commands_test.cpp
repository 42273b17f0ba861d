// The presentation commands by identifier: every prototype registered under its number with
// its class and value, the view commands' requests of the context, and stepping and inverting
// the graphic selection over a layer.

#include "core_engine/commands/q7_command_envelopes.h"
#include "core_engine/commands/q7_command_ids.h"
#include "core_engine/commands/q7_presentation_command_registry.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/presentation/q7_presentation_commands.h"
#include "core_engine/shapes/q7_shape.h"
#include "support/geometry.h"
#include "support/layout_fakes.h"
#include "support/recording_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

using Calls = std::vector<std::string>;

// One row ties an identifier to the class name and the datum its prototype must carry. The
// registration test walks the rows, so a new command needs a row here as well as higher totals
// there.
struct Expected {
    long id;
    // Compared with getName() of the command made for the id. Rows that share a class, such as
    // 4001 to 4012, repeat the name and differ only in value.
    const char* name;
    double value; ///< zoom percent, zoom factor or tool id; 0 for commands without data
};

// The identifier table as the menus, tool bar and keys rely on it.
const Expected kExpected[] = {
    {4001, "PresCMD_ZoomToValue", 100},
    {4002, "PresCMD_ZoomToValue", 200},
    {4003, "PresCMD_ZoomToValue", 300},
    {4004, "PresCMD_ZoomToValue", 400},
    {4005, "PresCMD_ZoomToValue", 500},
    {4006, "PresCMD_ZoomToValue", 750},
    {4010, "PresCMD_ZoomToValue", 1000},
    {4011, "PresCMD_ZoomToValue", 2500},
    {4012, "PresCMD_ZoomToValue", 5000},
    {4020, "PresCMD_ZoomByValue", 1.1},
    {4021, "PresCMD_ZoomByValue", 1 / 1.1},
    {4030, "PresCMD_ZoomToShapeSelection", 0},
    {4031, "PresCMD_ZoomToCurrentPage", 0},
    {4032, "PresCMD_ZoomToCurrentPageWidth", 0},
    {4033, "PresCMD_ZoomToCurrentSpread", 0},
    {4034, "PresCMD_ZoomToCurrentCanvas", 0},
    {4050, "PresCMD_GotoFirstPage", 0},
    {4051, "PresCMD_GotoPrevPage", 0},
    {4052, "PresCMD_GotoNextPage", 0},
    {4053, "PresCMD_GotoLastPage", 0},
    {4054, "PresCMD_GotoPrevSpread", 0},
    {4055, "PresCMD_GotoNextSpread", 0},
    {4080, "PresCMD_SelectTool", 0},
    {4081, "PresCMD_SelectTool", 1},
    {4082, "PresCMD_SelectTool", 16},
    {4083, "PresCMD_SelectTool", 15},
    {4084, "PresCMD_SelectTool", 6},
    {4085, "PresCMD_SelectTool", 3},
    {4086, "PresCMD_SelectTool", 7},
    {4087, "PresCMD_SelectTool", 5},
    {4088, "PresCMD_SelectTool", 10},
    {4089, "PresCMD_SelectTool", 11},
    {4090, "PresCMD_SelectTool", 12},
    {4091, "PresCMD_SelectTool", 13},
    {4092, "PresCMD_SelectTool", 30},
    {5000, "PresCMD_SelectAllShapesOnCanvas", 0},
    {5001, "PresCMD_SelectInverseShapesOnCanvas", 0},
    {5002, "PresCMD_SelectNextShapeOnCanvas", 0},
    {5003, "PresCMD_SelectPrevShapeOnCanvas", 0},
    {5004, "PresCMD_DeselectAll", 0},
    {5030, "PresCMD_SelectWord", 0},
    {5031, "PresCMD_SelectLine", 0},
    {5033, "PresCMD_SelectParagraph", 0},
    {5034, "PresCMD_SelectAllInColumn", 0},
    {5035, "PresCMD_SelectAllInFlowContainer", 0},
    {5036, "PresCMD_SelectAllInFlow", 0},
    {5050, "PresCMD_SelectForwardsOneChar", 0},
    {5051, "PresCMD_SelectBackwardsOneChar", 0},
    {5052, "PresCMD_SelectForwardsOneWord", 0},
    {5053, "PresCMD_SelectBackwardsOneWord", 0},
    {5054, "PresCMD_SelectForwardsToNextLine", 0},
    {5055, "PresCMD_SelectBackwardsToPrevLine", 0},
    {5056, "PresCMD_SelectForwardsToLineEnd", 0},
    {5057, "PresCMD_SelectBackwardsToLineStart", 0},
    {5058, "PresCMD_SelectForwardsToSentenceEnd", 0},
    {5059, "PresCMD_SelectBackwardsToSentenceStart", 0},
    {5060, "PresCMD_SelectForwardsToParagraphEnd", 0},
    {5061, "PresCMD_SelectBackwardsToParagraphStart", 0},
    {5062, "PresCMD_SelectForwardsToColumnEnd", 0},
    {5063, "PresCMD_SelectBackwardsToColumnStart", 0},
    {5064, "PresCMD_SelectForwardsToFlowEnd", 0},
    {5065, "PresCMD_SelectBackwardsToFlowStart", 0},
    {5100, "PresCMD_MoveForwardsToWordEnd", 0},
    {5101, "PresCMD_MoveBackwardsToWordStart", 0},
    {5102, "PresCMD_MoveForwardsToLineEnd", 0},
    {5103, "PresCMD_MoveBackwardsToLineStart", 0},
    {5104, "PresCMD_MoveForwardsToSentenceEnd", 0},
    {5105, "PresCMD_MoveBackwardsToSentenceStart", 0},
    {5106, "PresCMD_MoveForwardsToParagraphEnd", 0},
    {5107, "PresCMD_MoveBackwardsToParagraphStart", 0},
    {5108, "PresCMD_MoveForwardsToColumnEnd", 0},
    {5109, "PresCMD_MoveBackwardsToColumnStart", 0},
    {5110, "PresCMD_MoveForwardsToFlowEnd", 0},
    {5111, "PresCMD_MoveBackwardsToFlowStart", 0},
};

// Reads the datum back by trying the three classes that carry one. Tool 0 also gives 0, so that
// row is told from a command without data by its name, not by this result.
double valueOf(const PresCMD_IF& command)
{
    if (const auto* zoomTo = dynamic_cast<const PresCMD_ZoomToValue*>(&command))
        return zoomTo->m_Value;
    if (const auto* zoomBy = dynamic_cast<const PresCMD_ZoomByValue*>(&command))
        return zoomBy->m_Value;
    if (const auto* tool = dynamic_cast<const PresCMD_SelectTool*>(&command))
        return static_cast<double>(tool->m_ToolID);
    return 0;
}

// The ranges span the gaps between the listed ids, such as 4007 to 4009 and 5032, so a command
// registered in a gap is counted too. Keys outside the ranges are left out of the count.
bool inCommandRanges(long id)
{
    return (id >= 4001 && id <= 4092) || (id >= 5000 && id <= 5004) || (id >= 5030 && id <= 5065) ||
           (id >= 5100 && id <= 5111);
}

TEST(PresentationCommandRegistration, EveryIdentifierHoldsItsCommandAndNoOtherIsTaken)
{
    registerPresentationCommands();
    registerPresentationCommands(); // a second start-up adds nothing and refuses nothing
    const PresentationCommandRegistry& registry = presentationCommandPrototypes();
    EXPECT_TRUE(registry.refusedKeys().empty());
    std::size_t found = 0;
    for (const Expected& expected : kExpected) {
        const PresCMD* prototype = registry.find(expected.id);
        // ASSERT ends the test at the first missing id, because the prototype is dereferenced
        // further down. The streamed id tells which row failed.
        ASSERT_NE(prototype, nullptr) << expected.id;
        ++found;
        // The name is read from the command made here and the value from the registry's own
        // prototype, so each row covers both ways of reaching a command.
        std::unique_ptr<PresCMD_IF> command = makePresentationCommand(expected.id);
        ASSERT_NE(command, nullptr) << expected.id;
        EXPECT_EQ(command->getName(), expected.name) << expected.id;
        ASSERT_NE(prototype->getCommand(), nullptr);
        // The zoom factors must be the doubles nearest to 1.1 and 1/1.1, bit for bit.
        EXPECT_EQ(valueOf(*prototype->getCommand()), expected.value) << expected.id;
    }
    // A missing row would already have ended the test, so this count pins the length of the table:
    // adding or dropping a row fails here until the number changes with it.
    EXPECT_EQ(found, 74u);
    std::size_t inRanges = 0;
    // The 74 listed ids lie inside the ranges and were just found, so a total of 74 leaves no room
    // for an unlisted one. A prototype added at 4007, for example, would give 75.
    for (long id : registry.keys())
        inRanges += inCommandRanges(id) ? 1 : 0;
    EXPECT_EQ(inRanges, 74u) << "an identifier outside the tables is registered in the command ranges";
    // Every registered identifier has its name, and every name but the one kept free is registered.
    for (long id : registry.keys())
        EXPECT_FALSE(presentationCommandName(id).empty()) << id << " is registered without a name";
    // Each row's name must lead back to some identifier; which one comes back is not compared.
    for (const Expected& expected : kExpected)
        EXPECT_TRUE(presentationCommandNamed(std::string(presentationCommandName(expected.id))).has_value())
            << expected.id;
    EXPECT_EQ(registry.find(toLong(PresentationCommandId::SelectUnassigned)), nullptr);
    // An id in a gap gives null rather than a default command, the case run() below has to handle.
    EXPECT_EQ(makePresentationCommand(5032), nullptr);
    EXPECT_EQ(makePresentationCommand(4007), nullptr);
}

/// A context over a document of five pages (three spreads with facing pages).
class PresentationCommandTest : public ::testing::Test {
protected:
    // Registers again because a fixture test may run alone or before the registration test. The
    // context gets plain pointers into m_document, so the document must stay alive while commands
    // run on it.
    void SetUp() override
    {
        registerPresentationCommands();
        m_context.document = &m_document;
        m_context.pageManager = &m_document.getBodyPages();
    }

    // Runs a command through both steps, execute and then afterExecute, and returns the requests
    // of this run only. The selection keeps a log of its own in m_context.selection.calls, which
    // is not cleared here, so tests that compare that log as a whole clear it themselves.
    Calls run(long id)
    {
        m_context.calls.clear();
        std::unique_ptr<PresCMD_IF> command = makePresentationCommand(id);
        if (command == nullptr) {
            // ADD_FAILURE marks the test as failed without leaving it, so the empty list returned
            // here cannot pass for a command that asked nothing.
            ADD_FAILURE() << "no command " << id;
            return {};
        }
        command->execute(m_context);
        command->afterExecute(m_context);
        return m_context.calls;
    }

    // Declared before m_context so that it is built first and destroyed last, as the context
    // points into it.
    Document m_document{210.0, 297.0, 5, 1, true};
    pw_test::RecordingPresentationContext m_context;
};

TEST_F(PresentationCommandTest, PageAndSpreadNavigationStopsAtTheEnds)
{
    ASSERT_EQ(m_document.getBodyPages().getPageCount(), 5u);
    const int64_t spreads = static_cast<int64_t>(m_document.getBodyPages().getSpreadCount());
    // Spreads count from 0, so three spreads make the last one 2. Taking it from the document
    // keeps the rows for the end in step with the page layout.
    const int64_t last = spreads - 1;
    // Each row gives the current page and spread, counted from 0, and the one request expected. At
    // an end the command asks again for where it stands: 4051 from page 0 asks for page 0, while
    // from page 3 it asks for page 2. The closing number is 14 for the moves and 13 for the four
    // commands that show the current page, spread or canvas.
    const struct {
        long id;
        int64_t page;
        int64_t spread;
        std::string call;
    } cases[] = {
        {4050, 3, 1, "gotoPage 0 14"},
        {4051, 0, 0, "gotoPage 0 14"},
        {4051, 3, 1, "gotoPage 2 14"},
        {4052, 4, last, "gotoPage 4 14"},
        {4052, 2, 1, "gotoPage 3 14"},
        {4053, 0, 0, "gotoPage 4 14"},
        {4054, 0, 0, "gotoSpread 0 14"},
        {4054, 2, 1, "gotoSpread 0 14"},
        {4055, 4, last, "gotoSpread " + std::to_string(last) + " 14"},
        {4055, 0, 0, "gotoSpread 1 14"},
        {4031, 3, 1, "gotoPage 3 13"},
        {4032, 3, 1, "zoomToCurrentPageWidth 3 13"},
        {4033, 3, 1, "gotoSpread 1 13"},
        {4034, 3, 1, "zoomToCurrentCanvas 1 13"},
        {4092, 0, 0, "setTool 30"},
    };
    for (const auto& c : cases) {
        m_context.currentPage = c.page;
        m_context.currentSpread = c.spread;
        // Comparing the whole list makes an additional request fail as well as a wrong one.
        EXPECT_EQ(run(c.id), Calls{c.call}) << c.id << " from page " << c.page;
    }
}

TEST_F(PresentationCommandTest, GoingToAPagePastTheLastShowsTheLastPage)
{
    // Indexes count from 0, so 4 is the fifth and last page. 2 and 4 pass unchanged, while 5 and
    // 900 both come down to 4.
    const struct {
        long index;
        std::string call;
    } cases[] = {{2, "gotoPage 2 14"}, {4, "gotoPage 4 14"}, {5, "gotoPage 4 14"}, {900, "gotoPage 4 14"}};
    for (const auto& c : cases) {
        m_context.calls.clear();
        // The index is a constructor argument, so the command is built directly instead of through
        // run(), and the log has to be cleared by hand.
        PresCMD_GotoPage command(c.index);
        command.execute(m_context);
        EXPECT_EQ(m_context.calls, Calls{c.call}) << c.index;
    }
}

TEST_F(PresentationCommandTest, ZoomStepsReturnToTheSameZoomAndTheSetZoomIsTheValue)
{
    m_context.zoom = 100.0;
    // The steps multiply the zoom percent: 100 x 1.1 = 110, then 110 x (1 / 1.1) is 100 again but
    // for rounding, hence the tolerance in the second check.
    run(4020);
    EXPECT_DOUBLE_EQ(m_context.zoom, 110.0);
    run(4021);
    EXPECT_NEAR(m_context.zoom, 100.0, 1e-12) << "zooming in then out comes back to the same zoom";
    // Replaces the zoom instead of multiplying it, so the result is exact whatever the zoom was
    // before.
    run(4012);
    EXPECT_EQ(m_context.zoom, 5000.0);
}

TEST_F(PresentationCommandTest, ZoomToAnEmptyShapeSelectionAsksNothing)
{
    // The fixture selects no graphic, so the command has nothing to zoom to and must leave the log
    // empty.
    EXPECT_TRUE(run(4030).empty());
}

/// A one-page document whose first layer holds rectangles A (back), B and C (front).
class ShapeSelectionCommandTest : public PresentationCommandTest {
protected:
    void SetUp() override
    {
        PresentationCommandTest::SetUp();
        // Each graphic is appended in front of the earlier ones, so the indexes 0, 1 and 2 of
        // m_nodes run from back to front. The boxes are 5 wide and start at x 0, 10 and 20, so
        // they do not overlap.
        for (int i = 0; i < 3; ++i) {
            auto element = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 5, 5)), false));
            element->setLocation(PWLocation(PWPosition(10.0 * i, 0), PWOrientation(0)));
            m_nodes.push_back(layer().appendGraphic(std::move(element)));
        }
    }
    WorkspaceLayer& layer() { return m_document.getBodyPages().getSpread(0).getWorkspace().getLayer(0); }
    // Spells the selection as letters in the order the selection holds them, so "AC" pins that
    // order too. A selected node that is not in m_nodes adds no letter and shows up as a shorter
    // text.
    std::string selected() const
    {
        std::string names;
        for (LE_IF* graphic : m_context.selection.graphics)
            for (std::size_t i = 0; i < m_nodes.size(); ++i)
                if (m_nodes[i] == graphic)
                    names += static_cast<char>('A' + i);
        return names;
    }
    // Graphics get the layout nodes of the program, which answer as graphic nodes.
    ElementLayoutFactorySeam::Scoped m_layoutNodes{std::make_shared<PortrayalElementLayoutFactory>()};
    // Plain pointers that own nothing; index 0 is A. They are valid only while the graphics stay
    // on the layer.
    std::vector<LE_IF*> m_nodes;
};

TEST_F(ShapeSelectionCommandTest, NextStepsTowardsTheBackAndPrevTowardsTheFrontWrapping)
{
    // With nothing selected the first step takes the front-most graphic, C. Then come B and A, and
    // from A at the back the step wraps to C.
    std::vector<std::string> next;
    for (int i = 0; i < 4; ++i) {
        run(5002);
        next.push_back(selected());
    }
    EXPECT_EQ(next, (std::vector<std::string>{"C", "B", "A", "C"}));

    // Starts at the back, so the steps go A to B, B to C, and from C at the front around to A.
    m_context.selection.graphics = {m_nodes[0]};
    std::vector<std::string> prev;
    for (int i = 0; i < 3; ++i) {
        run(5003);
        prev.push_back(selected());
    }
    EXPECT_EQ(prev, (std::vector<std::string>{"B", "C", "A"}));

    // Several selected: both select the front-most only, scrolling it into view.
    for (long id : {5002L, 5003L}) {
        // A step from C would give B or wrap to A, so the "C" expected here shows that the
        // selection is reduced and not stepped.
        m_context.selection.graphics = {m_nodes[0], m_nodes[2]};
        const Calls calls = run(id);
        EXPECT_EQ(selected(), "C") << id;
        EXPECT_EQ(calls.back(), "scrollSelectedGraphicIntoView") << id;
    }
}

TEST_F(ShapeSelectionCommandTest, NextAndPrevSkipChildrenThatAreNotGraphics)
{
    // A node that is no graphic (a guide, say) at the front and one between A and B.
    LE_IF* front = pw_test::appendOwned(layer().getLayoutRoot(), pw_test::boxLeaf(box(0, 0, 1, 1)));
    // The extra node is appended after C and so lies in front of it. With nothing selected the
    // first step must still land on C, although C is not the foremost child.
    std::vector<std::string> next;
    for (int i = 0; i < 4; ++i) {
        run(5002);
        next.push_back(selected());
        // selected() would show the extra node only as a missing letter, so the selection itself
        // is checked as well.
        EXPECT_TRUE(m_context.selection.graphics.size() == 1 && m_context.selection.graphics[0] != front);
    }
    EXPECT_EQ(next, (std::vector<std::string>{"C", "B", "A", "C"}));
    // The first loop ended with C selected. Stepping to the front from there meets the extra node,
    // passes over it and wraps to A.
    std::vector<std::string> prev;
    for (int i = 0; i < 3; ++i) {
        run(5003);
        prev.push_back(selected());
    }
    EXPECT_EQ(prev, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ShapeSelectionCommandTest, OneSelectedGraphicAloneOnItsLayerStaysSelectedSilently)
{
    Document single{210.0, 297.0, 1, 1, false};
    // The commands find their layer through the page manager, so pointing it at the second
    // document is enough to make them work there.
    m_context.pageManager = &single.getBodyPages();
    auto element = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 5, 5)), false));
    LE_IF* only = single.getBodyPages().getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(element));
    m_context.selection.graphics = {only};
    // Wrapping from the only graphic leads back to itself in both directions, so no clearing,
    // adding or notification may reach the selection.
    for (long id : {5002L, 5003L}) {
        m_context.selection.calls.clear();
        run(id);
        EXPECT_EQ(m_context.selection.graphics, std::vector<LE_IF*>{only});
        EXPECT_TRUE(m_context.selection.calls.empty()) << id;
    }
    // The second document is destroyed at the end of this body while m_context lives on, so the
    // pointer goes back to the fixture's document.
    m_context.pageManager = &m_document.getBodyPages();
}

TEST_F(ShapeSelectionCommandTest, SelectAllAndInverseTellTheSelectionOnce)
{
    m_context.selection.graphics = {m_nodes[1]};
    run(5001);
    EXPECT_EQ(selected(), "AC");
    m_context.selection.calls.clear();
    run(5000);
    EXPECT_EQ(selected(), "ABC");
    // The old selection is dropped silently and only the last graphic added notifies, so listeners
    // hear of the change once, with all three graphics in place.
    EXPECT_EQ(m_context.selection.calls,
              (Calls{"clearGraphicSelection silent", "addGraphic silent", "addGraphic silent", "addGraphic notify"}));
    m_context.selection.calls.clear();
    // Inverting a full selection adds nothing, so no added graphic can carry the notification and
    // the clearing itself has to notify.
    run(5001);
    EXPECT_EQ(selected(), "");
    EXPECT_EQ(m_context.selection.calls, Calls{"clearGraphicSelection notify"});
    run(5001);
    EXPECT_EQ(selected(), "ABC") << "inverting nothing selects every graphic";

    // Without graphic selection (a text tool) neither changes anything.
    m_context.graphicsSelectable = false;
    // Emptied directly so that a command which still acted would show up as letters in selected().
    m_context.selection.graphics.clear();
    for (long id : {5000L, 5001L, 5002L, 5003L}) {
        run(id);
        EXPECT_EQ(selected(), "") << id;
    }
    // Deselecting still works while graphics cannot be selected. It goes through clearSelection,
    // not through the clearGraphicSelection seen above.
    run(5004);
    EXPECT_EQ(m_context.selection.calls.back(), "clearSelection notify");
}

} // namespace
} // namespace Q7_NS::test

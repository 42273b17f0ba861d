// Grouping, ungrouping and restacking keep the element and layout trees of the layer in step,
// leave every graphic where it is on the page, and undo to the exact stacking order and file.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_group_order_commands.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

class GroupOrderCommands : public GraphicCommandFixture {
protected:
    GroupOrderCommands()
    {
        for (int i = 0; i < kGraphicCount; ++i)
            original.push_back(&graphic(i));
    }

    WorkspaceLayer& layer() { return document->getBodyPages().getSpread(0).getWorkspace().getLayer(0); }

    /// The layer's children as the fixture's indices ("g" a group made since), after checking
    /// that the layout tree lists the twins in the same order.
    std::string order()
    {
        std::string out;
        DE_IF& root = *layer().getDocumentRoot().asDE();
        LE_IF& host = layer().getLayoutRoot();
        auto node = host.getChildIterator();
        for (auto it = root.getChildIterator(); !it->isAtEnd(); it->next(), node->next()) {
            EXPECT_FALSE(node->isAtEnd());
            if (!node->isAtEnd()) {
                EXPECT_EQ(node->current()->getDE(), it->current()) << "the trees are in step";
            }
            const auto found = std::find(original.begin(), original.end(), it->current());
            out += found == original.end() ? std::string("g") : std::to_string(found - original.begin());
        }
        EXPECT_TRUE(node->isAtEnd());
        return out;
    }

    std::string state()
    {
        std::string lines;
        for (const LEFlowContainer_IF* container : flow().flowContainers()) {
            lines += "container";
            for (std::size_t line = 0; line < container->baselineCount(); ++line)
                lines += " " + std::to_string(container->baselineAt(line).getChildCount());
            lines += "\n";
        }
        return written() + lines;
    }

    /// Sends the command; undo must give back the order and file of before, redo those after.
    std::string roundTrip(std::unique_ptr<DocCMD_IF> command)
    {
        const std::string before = state();
        const std::string beforeOrder = order();
        EXPECT_TRUE(command->isValid());
        EXPECT_NE(send(std::move(command)), nullptr);
        const std::string after = state();
        const std::string afterOrder = order();
        EXPECT_NE(document->undo(), nullptr);
        EXPECT_EQ(order(), beforeOrder);
        EXPECT_EQ(state(), before) << "undo restores exactly";
        EXPECT_NE(document->redo(), nullptr);
        EXPECT_EQ(order(), afterOrder);
        EXPECT_EQ(state(), after) << "redo repeats exactly";
        return afterOrder;
    }

    std::vector<DE_IF*> original;
};

TEST_F(GroupOrderCommands, EveryStackingModeMovesTheSelectionAndUndoRestoresTheWholeLayer)
{
    struct Case {
        int mode;
        std::vector<int> selected;
        const char* expected;
    };
    const Case cases[] = {
        {DocCMD_OrderGraphics::kToFront, {1, 3}, "0245613"},
        {DocCMD_OrderGraphics::kToBack, {2, 4}, "2401356"},
        {DocCMD_OrderGraphics::kForwards, {1, 2}, "0312456"},
        {DocCMD_OrderGraphics::kForwards, {5, 6}, "0123465"},
        {DocCMD_OrderGraphics::kBackwards, {0, 1}, "1023456"},
        {DocCMD_OrderGraphics::kBackwards, {3, 5}, "0132546"},
        {DocCMD_OrderGraphics::kToFront, {6}, "0123456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " on " + std::to_string(c.selected.front()));
        select(c.selected);
        EXPECT_EQ(roundTrip(std::make_unique<SelectionCMD_OrderGraphics>(createOrderGraphicsDocCMD(c.mode))),
                  c.expected);
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_EQ(order(), "0123456");
    }
    select({});
    EXPECT_EQ(createOrderGraphicsDocCMD(0), nullptr);
}

TEST_F(GroupOrderCommands, RestackingAndGroupingHandTheViewTheGraphicsThemselvesEveryWay)
{
    // The view selects what the record names after each run: the graphics that moved, wherever
    // they stand now, after the execute, the undo and the redo alike.
    const auto selected = [this] {
        std::vector<int> out;
        for (const LE_IF* node : context.selection.graphics)
            out.push_back(static_cast<int>(std::find(original.begin(), original.end(), node->getDE()) -
                                           original.begin()));
        return out;
    };
    const struct {
        const char* name;
        int mode; // -1 for a group
        std::vector<int> chosen;
    } cases[] = {
        {"to front", DocCMD_OrderGraphics::kToFront, {1, 3}},
        {"to back", DocCMD_OrderGraphics::kToBack, {2, 4}},
        {"forwards", DocCMD_OrderGraphics::kForwards, {0}},
        {"backwards", DocCMD_OrderGraphics::kBackwards, {6}},
        {"group", -1, {kRectangle, kLine}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.chosen);
        std::unique_ptr<DocCMD_IF> command;
        if (c.mode >= 0)
            command = std::make_unique<SelectionCMD_OrderGraphics>(createOrderGraphicsDocCMD(c.mode));
        else
            command = std::make_unique<SelectionCMD_GroupGraphics>();
        ASSERT_NE(send(std::move(command)), nullptr);
        if (c.mode >= 0) {
            EXPECT_EQ(selected(), c.chosen) << "after the execute";
        }
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_EQ(order(), "0123456");
        EXPECT_EQ(selected(), c.chosen) << "after the undo";
        ASSERT_NE(document->redo(), nullptr);
        if (c.mode >= 0) {
            EXPECT_EQ(selected(), c.chosen) << "after the redo";
        }
        ASSERT_NE(document->undo(), nullptr);
    }
}

TEST_F(GroupOrderCommands, AGroupTakesThePlaceBelowItsTopmostMemberAndNothingMovesOnThePage)
{
    const PWBounds rectangle = transformBounds(graphic(kRectangle).getBounds(), graphic(kRectangle).getLocation());
    select({kRectangle, kLine});
    EXPECT_EQ(roundTrip(std::make_unique<SelectionCMD_GroupGraphics>()), "1g3456");
    DE_IF& group = graphic(1);
    ASSERT_TRUE(group.isGroup());
    EXPECT_EQ(members(1), (std::vector<DE_IF*>{original[kRectangle], original[kLine]}));
    EXPECT_DOUBLE_EQ(group.getLocation().orientation.angle, 0.0);
    // The member's place on the page is the group's location plus its own.
    const PWLocation inside = original[kRectangle]->getLocation();
    const PWLocation onPage(PWPosition(group.getLocation().position.x + inside.position.x,
                                       group.getLocation().position.y + inside.position.y),
                            inside.orientation);
    const PWBounds after = transformBounds(original[kRectangle]->getBounds(), onPage);
    EXPECT_NEAR(after.origin.x, rectangle.origin.x, 1e-9);
    EXPECT_NEAR(after.origin.y, rectangle.origin.y, 1e-9);
    EXPECT_NE(inside.position.x, onPage.position.x) << "the member's location became relative";
    EXPECT_EQ(context.selection.graphics.back()->getDE(), &group) << "the new group is selected";

    // Linked text frames grouped keep their flow; undo gives back their lines.
    ASSERT_NE(document->undo(), nullptr);
    select({kFirstFrame, kSecondFrame});
    EXPECT_EQ(roundTrip(std::make_unique<SelectionCMD_GroupGraphics>()), "0123g6");

    select({kLine});
    EXPECT_FALSE(SelectionCMD_GroupGraphics().isValid()) << "one graphic is no group";
}

TEST_F(GroupOrderCommands, UndoPutsEveryMemberBackToTheLastBitBesideAFarAwayOne)
{
    // Inside a group reaching 1e20 mm away, a member's own place is lost to rounding; undo must
    // not need it. Places with many bits show any rounding on the way back too.
    const struct {
        double rectangleY;
        double lineY;
    } cases[] = {{-1e20, 240.123456789}, {1e20, -0.1}, {-3e5, 0.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rectangleY);
        DE_IF& far = graphic(kRectangle);
        far.setLocation(PWLocation(PWPosition(5.805, c.rectangleY), PWOrientation(0.0)));
        far.locationChanged();
        DE_IF& line = graphic(kLine);
        line.setLocation(PWLocation(PWPosition(80.7, c.lineY), PWOrientation(0.25)));
        line.locationChanged();
        const PWLocation farBefore = far.getLocation();
        const PWLocation lineBefore = line.getLocation();
        const PWLocation groupBefore = graphic(kGroup).getLocation();

        select({kRectangle, kGroup, kLine});
        EXPECT_EQ(roundTrip(std::make_unique<SelectionCMD_GroupGraphics>()), "g3456");
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_EQ(order(), "0123456");
        for (const auto& [member, before] : {std::pair{&far, farBefore}, std::pair{&line, lineBefore},
                                             std::pair{&graphic(kGroup), groupBefore}}) {
            EXPECT_EQ(member->getLocation().position.x, before.position.x);
            EXPECT_EQ(member->getLocation().position.y, before.position.y);
            EXPECT_EQ(member->getLocation().orientation.angle, before.orientation.angle);
        }
    }
}

TEST_F(GroupOrderCommands, UngroupingUndoesToTheVeryGroupWithItsOwnValues)
{
    // The group has values of its own that a group made afresh would not have.
    DE_IF& group = graphic(kGroup);
    group.setLocation(PWLocation(PWPosition(group.getLocation().position.x + 3, group.getLocation().position.y),
                                 PWOrientation(0.4)));
    group.locationChanged();
    group.getHyperlink() = PWGraphicHyperlink("https://example.org/group");
    const std::vector<DE_IF*> inside = members(kGroup);

    select({kRectangle, kGroup, kLine});
    EXPECT_EQ(roundTrip(std::make_unique<SelectionCMD_UngroupGraphics>()), std::string("0") + "gg" + "23456");
    // The freed members stand where the group stood, the plain graphics where they were.
    EXPECT_EQ(&graphic(1), inside[0]);
    EXPECT_EQ(&graphic(2), inside[1]);
    EXPECT_EQ(context.selection.graphics.size(), 2u) << "the freed members are selected";

    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(graphic(kGroup).getHyperlink().getURL(), "https://example.org/group");
    EXPECT_DOUBLE_EQ(graphic(kGroup).getLocation().orientation.angle, 0.4);

    select({kRectangle});
    EXPECT_FALSE(SelectionCMD_UngroupGraphics().isValid()) << "no group selected";
}

} // namespace
} // namespace Q7_NS::test

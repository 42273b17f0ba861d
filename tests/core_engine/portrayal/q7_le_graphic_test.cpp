/*
 * Checks how layout nodes are built from document elements, how they follow them, and how they are
 * cloned, hit and drawn. An element makes its node through createLE() and the node registers as
 * its observer. Most tests then change the element, send the matching notification, such as
 * styleChanged() or runaroundChanged(), and look at the node's children, its location or the
 * spread's tracker. The order matters, because a changed setting reaches the node through the
 * notification that follows it.
 */
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/document/q7_element_layout_factory.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/portrayal/q7_le_graphic.h"
#include "core_engine/portrayal/q7_le_grouper.h"
#include "core_engine/portrayal/q7_le_runaround.h"
#include "portrayal_fixture.h"
#include "support/fake_graphic_node.h"
#include "support/layout_fakes.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

std::unique_ptr<DEGraphic> rectangle(double x, double y)
{
    // The outline is a 10 by 10 box in the element's own coordinates, and the location moves it
    // into place. The stroke is on, so a test that counts painted paths has to switch it off.
    auto element = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 10, 10)), false));
    element->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
    element->setHasStroke(true);
    return element;
}

class LEGraphicTest : public pw_test::ElementNodesTest {
protected:
    // Cuts each child's debug name at its first '[', so a decorated child is listed by its
    // outermost type only. A name without a bracket is kept whole, since find() then returns npos.
    // The result follows child order, which lets callers check the slots as well.
    static std::vector<std::string> childNames(LE_IF& node)
    {
        std::vector<std::string> names;
        for (auto it = node.getChildIterator(); !it->isAtEnd(); it->next())
            names.push_back(it->current()->getDebugName().substr(0, it->current()->getDebugName().find('[')));
        return names;
    }
};

TEST_F(LEGraphicTest, ElementsMakeGraphicNodesWithTheirChildSlots)
{
    auto element = rectangle(3, 4);
    // The unique_ptr owns the node; the cast pointer below only borrows it and dangles once
    // created is reset.
    std::unique_ptr<LE_IF> created = element->createLE();
    auto* node = dynamic_cast<LEGraphic*>(created.get());
    ASSERT_NE(node, nullptr) << created->getDebugName();
    EXPECT_EQ(childNames(*node), (std::vector<std::string>{"LEGeometryHitLogger", "LEBoundedLC", "LEPathLC"}));
    EXPECT_EQ(node->getLocation().position.x, 3.0);
    EXPECT_TRUE(node->supports(kLEGraphicInterface));
    EXPECT_FALSE(node->supports(21));
    EXPECT_EQ(node->getObjectID(), -1);
    EXPECT_EQ(node->getDE(), element.get());
    EXPECT_FALSE(node->isInFlow());
    EXPECT_FALSE(node->wrapChanged());
    EXPECT_EQ(element->observerCount(), 1u);

    // A style change replaces only the appearance.
    LE_IF* frame = node->childAt(LEGraphic::kTextFrameSlot);
    // The addresses of both text children are kept, so that a rebuilt child would show up as a
    // different pointer after the style change.
    LE_IF* path = node->childAt(LEGraphic::kTextPathSlot);
    element->setHasStroke(false);
    element->styleChanged();
    EXPECT_EQ(node->childAt(LEGraphic::kTextFrameSlot), frame);
    EXPECT_EQ(node->childAt(LEGraphic::kTextPathSlot), path);
    // A result of 0 from find() means that the name starts with this text. What follows the inner
    // type is left open.
    EXPECT_EQ(node->childAt(0)->getDebugName().find("LEGeometryHitLogger[D: LEShapeOutlineDash"), 0u);

    // The node follows the element's location only when told.
    node->setLocation(PWLocation(PWPosition(8, 8), PWOrientation(0.0)));
    // Setting the location on the node writes through to the element at once, while the node still
    // answers 3 until locationChanged() brings the 8 back to it.
    EXPECT_EQ(element->getLocation().position.x, 8.0);
    EXPECT_EQ(node->getLocation().position.x, 3.0);
    element->locationChanged();
    EXPECT_EQ(node->getLocation().position.x, 8.0);

    // The node has to go before the element here, so that the element can still be asked for its
    // observer count.
    created.reset();
    EXPECT_EQ(element->observerCount(), 0u) << "a deleted node detaches from its element";
}

TEST_F(LEGraphicTest, RunaroundChildAndTrackerEntryFollowTheElement)
{
    pw_test::TrackedSpread spread;
    auto element = rectangle(0, 0);
    auto* node = pw_test::appendOwned(spread.root, std::make_unique<LEGraphic>(*element));
    // The node is appended to the spread before the element announces that it has joined, and from
    // then on the node knows the spread's tracker.
    element->joinedHierarchy();
    EXPECT_EQ(node->tracker(), &spread.tracker);
    EXPECT_EQ(node->getChildCount(), 3u);
    // This scan finds nothing, and it also clears any pending request, so that needsRescan()
    // further down can be put down to the runaround change.
    spread.tracker.rescan();
    EXPECT_TRUE(spread.tracker.runaroundGraphics().empty());

    element->getRunaround().setEnabled(true);
    element->update();
    element->runaroundChanged();
    // Three fixed children plus the runaround make four. The check is fatal because the next line
    // reads the fourth slot.
    ASSERT_EQ(node->getChildCount(), 4u);
    EXPECT_NE(dynamic_cast<LERunaround*>(node->childAt(LEGraphic::kRunaroundSlot)), nullptr);
    EXPECT_TRUE(spread.tracker.needsRescan());
    spread.tracker.rescan();
    ASSERT_EQ(spread.tracker.runaroundGraphics().size(), 1u);
    // The tracker's entry is compared through the interface type, so both sides point to the same
    // base of the node.
    EXPECT_EQ(spread.tracker.runaroundGraphics()[0].graphic, static_cast<LEGraphic_IF*>(node));

    // Told again without a change: the tracker is not told a second time.
    element->runaroundChanged();
    EXPECT_FALSE(spread.tracker.needsRescan());

    // A geometry change rebuilds everything and keeps the runaround last.
    element->shapeChanged();
    // The names are read anew because the rebuild may have replaced the children seen earlier.
    EXPECT_EQ(childNames(*node).back(), "LERunaround");
    EXPECT_EQ(node->getChildCount(), 4u);

    element->getRunaround().setEnabled(false);
    element->runaroundChanged();
    EXPECT_EQ(node->getChildCount(), 3u);
    EXPECT_TRUE(spread.tracker.needsRescan());
    // Scanning again resets the request left by the first disable. Without it the repeated
    // notification below could not be told apart from the first.
    spread.tracker.rescan();
    element->runaroundChanged();
    EXPECT_FALSE(spread.tracker.needsRescan()) << "a second disable changes nothing";

    // Leaving the hierarchy undoes the link made by joinedHierarchy(): the node still exists but
    // has no tracker.
    element->leavingHierarchy();
    EXPECT_EQ(node->tracker(), nullptr);
}

TEST_F(LEGraphicTest, ClonesStartUnattachedWithTheirOwnChildren)
{
    pw_test::TrackedSpread spread;
    auto element = rectangle(0, 0);
    element->getRunaround().setEnabled(true);
    element->update();
    auto* node = pw_test::appendOwned(spread.root, std::make_unique<LEGraphic>(*element));
    element->joinedHierarchy();

    // The source has a runaround and a tracker at this point, so the checks can tell what is
    // copied (the child structure) from what is not (parent, tracker and observer link).
    std::unique_ptr<LE_IF> copy = node->clone();
    auto* clone = dynamic_cast<LEGraphic*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->hasParent());
    EXPECT_EQ(clone->tracker(), nullptr);
    EXPECT_EQ(childNames(*clone), childNames(*node));
    // Equal names alone would also hold for shared children; the different addresses show that the
    // clone has a subtree of its own.
    EXPECT_NE(clone->childAt(1), node->childAt(1));
    EXPECT_EQ(element->observerCount(), 1u) << "the clone hears nothing from the element";

    // The source goes away; the clone keeps working on its own subtree.
    spread.root.deleteChild(node);
    // From here on node is dangling, so the checks go through the clone alone.
    EXPECT_TRUE(clone->getStyledBounds().valid);
    EXPECT_EQ(clone->childAt(1)->getParent(), clone);
}

// The point (0, 5) lies on the left edge of the 10 by 10 box, within the 0.5 tolerance. Children
// report first and the graphic last. With the final argument true the hit still succeeds, but the
// graphic leaves itself out of the report.
TEST_F(LEGraphicTest, HitsReportTheGraphicAfterItsChildren)
{
    auto element = rectangle(0, 0);
    LEGraphic node(*element);
    struct Names : LEVisitor_IF {
        void visit(LE_IF& n) override { seen.push_back(n.getDebugName().substr(0, n.getDebugName().find('['))); }
        std::vector<std::string> seen;
    } names;
    double tolerance = 0.5;
    EXPECT_TRUE(node.hit(view, PWPosition(0, 5), tolerance, &names, false));
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(names.seen.empty());
    EXPECT_EQ(names.seen.back(), "LEGraphic");
    names.seen.clear();
    EXPECT_TRUE(node.hit(view, PWPosition(0, 5), tolerance, &names, true));
    EXPECT_TRUE(std::find(names.seen.begin(), names.seen.end(), "LEGraphic") == names.seen.end());
}

TEST_F(LEGraphicTest, GroupNodesHoldTheirMembersNodes)
{
    DEGrouper group;
    // Two boxes 10 wide at x = 0 and x = 20 span 0 to 30, which gives the group width of 30
    // checked below. Their strokes are off, so they neither widen the bounds nor add painted paths
    // to the later count.
    for (const double x : {0.0, 20.0}) {
        auto member = rectangle(x, 0);
        member->setHasStroke(false);
        group.addMember(std::move(member));
    }
    group.updateGroup();
    std::unique_ptr<LE_IF> created = group.createLE();
    auto* node = dynamic_cast<LEGrouper*>(created.get());
    ASSERT_NE(node, nullptr) << created->getDebugName();
    EXPECT_EQ(childNames(*node), (std::vector<std::string>{"LEGraphic", "LEGraphic"}));
    EXPECT_TRUE(node->isGroup());
    EXPECT_FALSE(node->hasRunaround());
    EXPECT_TRUE(node->supports(kLEGraphicInterface));
    const PWBounds bounds = node->getBounds();
    EXPECT_NEAR(bounds.extents.width, 30.0, 1e-9);

    // The capture has to be in place before the call, since the message in the log is the only
    // result that is checked.
    ScopedLogCapture log;
    node->receiveStyleChanged(&group);
    EXPECT_TRUE(log.contains("LEGrouper::receiveStyleChanged() SHOULDN'T BE CALLED, line 189"));

    const PWLocation before = node->getLocation();
    group.setLocation(PWLocation(PWPosition(before.position.x + 5, before.position.y), PWOrientation(0.0)));
    group.locationChanged();
    // The group's node moves by 5 while its first member stays at 0, because member locations are
    // relative to the group.
    EXPECT_EQ(node->getLocation().position.x, before.position.x + 5);
    EXPECT_EQ(node->getFirstChild()->getLocation().position.x, 0.0) << "members keep their place in the group";

    // A group's badge emits exactly one link rectangle, over the group's outline bounds.
    group.getHyperlink().setURL("zoziveduvezivazar://page#P2");
    group.hyperlinkChanged();
    ASSERT_NE(node->badge(), nullptr);
    PortrayContext context;
    context.options = 0x2000;
    context.linkOutput = true;
    // Clearing the view first makes the counts below cover this single drawing pass.
    view.clear();
    node->portray(view, PWLocation(), context, false);
    EXPECT_EQ(count("internal link"), 1);
    EXPECT_EQ(count("portray styled path"), 1) << "the band; the members have no stroke here";

    std::unique_ptr<LE_IF> copy = node->clone();
    EXPECT_EQ(copy->getChildCount(), 2u);
    // The count stays at one: the original node observes the group and its clone does not.
    EXPECT_EQ(group.observerCount(), 1u);
    // A cast to a reference throws std::bad_cast on a wrong type, so the test fails there and
    // never reads a null pointer.
    ASSERT_NE(dynamic_cast<LEGrouper&>(*copy).badge(), nullptr);
    EXPECT_NE(dynamic_cast<LEGrouper&>(*copy).badge(), node->badge());
}

} // namespace
} // namespace Q7_NS::test

/*
 * Checks the element tree built from DENullNode, DEGraphic and DEGrouper: who owns a child, who is
 * told about a change, how locations combine through a group, and what is written, read back and
 * laid out. Elements enter a tree by unique_ptr, so the tests keep a raw pointer from before the
 * move and use it while the tree, or a detached owner, holds the element. RecordingObserver serves
 * twice, through its log for the order of notifications and through subjectCount() as a sign of
 * which elements still live. Changing a location takes two steps, setLocation() and then
 * locationChanged().
 */
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/document/q7_de_null_node.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_workspace.h"
#include "support/fake_render_image.h"
#include "support/geometry.h"
#include "support/persisted.h"
#include "support/recording_element_layout_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// A stroked and filled rectangle of the extents, its outline from (0, 0), at (x, y).
std::unique_ptr<DEGraphic> rectangle(double x, double y, double width, double height)
{
    auto element = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, width, height)), false));
    // Sets the place without locationChanged(), so nothing is told and the runaround is not moved
    // along. The outline stays at the origin, which keeps bounds and location separate in the
    // checks.
    element->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
    return element;
}

/// Logs every notification as "<name>:<element class>".
class RecordingObserver : public DEObserverImpl {
public:
    // Keeps a pointer to the caller's log, so the log has to outlive the observer and is declared
    // first in the tests. Several observers may share one log; the name then tells their entries
    // apart and the shared order shows who was told first.
    RecordingObserver(std::vector<std::string>& log, std::string name) : m_log(&log), m_name(std::move(name)) {}
    void receiveJoinedHierarchy(DE_IF* e) override { add("joined", e); }
    void receiveShapeChanged(DE_IF* e) override { add("shape", e); }
    void receiveStyleChanged(DE_IF* e) override { add("style", e); }
    void receiveBoundedLCChanged(DE_IF* e) override { add("boundedLC", e); }
    void receivePathLCChanged(DE_IF* e) override { add("pathLC", e); }
    void receiveLocationChanged(DE_IF* e) override { add("location", e); }
    void receiveGlobalLocationChanged(DE_IF* e) override { add("global", e); }

private:
    void add(const char* what, DE_IF* element)
    {
        m_log->push_back(m_name + ":" + what + ":" + element->getClassName());
    }
    std::vector<std::string>* m_log;
    std::string m_name;
};

TEST(ElementTree, ChildListOperations)
{
    DENullNode root;
    auto ownedA = std::make_unique<DENullNode>();
    // The raw pointer is taken before the move, since ownedA is null afterwards. It stays valid as
    // long as the root keeps the child.
    DE_IF* a = ownedA.get();
    root.appendChild(std::move(ownedA));
    EXPECT_EQ(root.getChildCount(), 1u);
    EXPECT_EQ(root.getFirstChild(), a);
    EXPECT_EQ(a->getParent(), &root);
    EXPECT_EQ(CompositeUtils::getChildIndex<DE_IF>(*a), 0);
    EXPECT_THROW(root.appendChild(nullptr), Q7ProgramError);

    // Inserting at the first child puts the new one first.
    auto first = root.getChildIterator();
    // The new child goes in before the one the iterator stands on, so the list becomes b, a and
    // the index of a rises from 0 to 1.
    root.insertChild(*first, std::make_unique<DENullNode>());
    DE_IF* b = root.getFirstChild();
    EXPECT_NE(b, a);
    EXPECT_EQ(b->getParent(), &root);
    EXPECT_EQ(CompositeUtils::getChildIndex<DE_IF>(*a), 1);

    // Restacking moves the owner along with the entry.
    CompositeUtils::bringChildToFront(*b);
    EXPECT_EQ(root.getLastChild(), b);
    CompositeUtils::sendChildToBack(*b);
    EXPECT_EQ(root.getFirstChild(), b);
    EXPECT_EQ(b->getParent(), &root);
    EXPECT_EQ(root.getChildCount(), 2u);

    DENullNode stranger;
    // An element that is not a child, or a null pointer, is answered with null or false and
    // changes nothing. The stranger lives on the stack, so the tree must not delete it.
    EXPECT_EQ(root.detachChild(&stranger), nullptr);
    EXPECT_FALSE(root.deleteChild(&stranger));
    EXPECT_EQ(root.detachChild(nullptr), nullptr);
    EXPECT_EQ(root.getChildCount(), 2u);

    // Written as try and catch instead of EXPECT_THROW because the message is checked as well.
    try {
        CompositeUtils::getChildIndex<DE_IF>(root);
        FAIL() << "a root has no index";
    } catch (const Q7ProgramError& e) {
        EXPECT_NE(std::string(e.what()).find("Child has no parent"), std::string::npos);
    }
}

TEST(ElementTree, TakenChildrenComeBackAsOwners)
{
    std::vector<std::string> log;
    RecordingObserver watch(log, "w");
    DENullNode root;
    for (int i = 0; i < 3; ++i) {
        auto child = std::make_unique<DENullNode>();
        // Subscribing each child lets subjectCount() stand for the number of children alive,
        // because a deleted element drops out of the observer's subjects.
        watch.subscribe(child.get());
        root.appendChild(std::move(child));
    }
    DE_IF* const front = root.getFirstChild();
    DE_IF* const back = root.getLastChild();

    // Detaching all hands the children back in order, parent links as they were.
    DetachedElements all = root.detachAllChildren();
    EXPECT_FALSE(root.hasChildren());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front().get(), front);
    EXPECT_EQ(all.back().get(), back);
    EXPECT_EQ(front->getParent(), &root);
    EXPECT_EQ(watch.subjectCount(), 3u) << "nothing deleted while the owners are held";

    DENullNode other;
    for (std::unique_ptr<DE_IF>& child : all)
        other.appendChild(std::move(child));
    EXPECT_EQ(other.getChildCount(), 3u);
    EXPECT_EQ(front->getParent(), &other);

    // Detaching one hands back that child's owner; dropping it deletes the child.
    {
        // The owner lives to the end of this block. The count is still 3 inside it and falls to 2
        // once the owner is destroyed.
        const std::unique_ptr<DE_IF> taken = other.detachChild(back);
        EXPECT_EQ(taken.get(), back);
        EXPECT_FALSE(back->hasParent());
        EXPECT_EQ(other.getChildCount(), 2u);
        EXPECT_EQ(watch.subjectCount(), 3u);
    }
    EXPECT_EQ(watch.subjectCount(), 2u);

    // A caller that keeps nothing leaves nothing behind.
    EXPECT_EQ(other.detachAllChildren().size(), 2u);
    EXPECT_FALSE(other.hasChildren());
    EXPECT_EQ(watch.subjectCount(), 0u);
}

TEST(ElementTree, RemovingThroughTheIteratorDeletesTheChild)
{
    DENullNode root;
    std::vector<std::string> log;
    RecordingObserver observer(log, "o");
    auto doomed = std::make_unique<DENullNode>();
    observer.subscribe(doomed.get());
    root.appendChild(std::move(doomed));
    root.appendChild(std::make_unique<DENullNode>());
    DE_IF* const kept = root.getLastChild();
    auto it = root.getChildIterator();
    // With the list doomed, kept and the iterator on the first, remove() deletes that child and
    // leaves the iterator on its successor. A loop that calls next() after remove() would
    // therefore skip one.
    it->remove();
    EXPECT_EQ(observer.subjectCount(), 0u) << "the removed child was deleted";
    EXPECT_EQ(it->current(), kept);
    EXPECT_EQ(root.getChildCount(), 1u);
}

TEST(ElementTree, DeletingAnElementTellsItsObserversAndDeletesItsSubtree)
{
    std::vector<std::string> log;
    // Both observers are declared before the tree, so they are still there when root.reset()
    // deletes the root and, through it, the child.
    RecordingObserver first(log, "1");
    RecordingObserver second(log, "2");
    auto root = std::make_unique<DENullNode>();
    auto child = std::make_unique<DENullNode>();
    first.subscribe(child.get());
    second.subscribe(root.get());
    root->appendChild(std::move(child));
    root.reset();
    EXPECT_EQ(first.subjectCount(), 0u);
    EXPECT_EQ(second.subjectCount(), 0u);
}

TEST(ElementTree, NullNodeClonesDeeplyAndWritesItsLocation)
{
    DENullNode root;
    root.setLocation(PWLocation(PWPosition(10, 20), PWOrientation(0)));
    root.appendChild(std::make_unique<DENullNode>());
    root.appendChild(rectangle(0, 0, 5, 5));
    std::vector<std::string> log;
    RecordingObserver observer(log, "o");
    observer.subscribe(&root);

    // The clone gets its own children with their classes kept and their parent links set to the
    // copy. Observers stay with the original, and a style change on the copy does not reach it.
    std::unique_ptr<DE_IF> copy = root.clone();
    ASSERT_EQ(copy->getChildCount(), 2u);
    EXPECT_EQ(copy->getFirstChild()->getClassName(), "DENullNode");
    EXPECT_EQ(copy->getLastChild()->getClassName(), "DEGraphic");
    EXPECT_EQ(copy->getLastChild()->getParent(), copy.get());
    EXPECT_EQ(copy->observerCount(), 0u);
    copy->setStrokeWidth(7.0);
    EXPECT_NE(root.getStrokeWidth(), 7.0);

    // A layer root answers like a blank graphic and tells nobody.
    root.styleChanged();
    root.locationChanged();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(root.getBounds().valid);
    EXPECT_EQ(root.getOutline(), nullptr);
    EXPECT_FALSE(root.supports(kGroupInterface));

    DENullNode plain;
    plain.setLocation(PWLocation(PWPosition(10, 20), PWOrientation(0)));
    const std::string xml = persisted(plain.asPersist());
    // rfind() with position 0 can match at the very start alone, so this tests the prefix.
    // Coordinates are written with six decimals.
    EXPECT_EQ(xml.rfind("<DENullNode x=\"10.000000\" y=\"20.000000\" angle=\"0.000000\"", 0), 0u) << xml;
    // The search starts at 1 to pass the opening tag; the next tag found has to be the closing
    // one.
    EXPECT_EQ(xml.find('<', 1), xml.find("</DENullNode>")) << "no child element";
}

TEST(GraphicElement, RunaroundFollowsTheElementOnlyInTheHierarchy)
{
    auto group = std::make_unique<DEGrouper>();
    std::unique_ptr<DEGraphic> element = rectangle(0, 0, 10, 10);
    element->getRunaround().setEnabled(true);
    element->getRunaround().setType(Runaround::kBoundingBox);
    element->setLocation(PWLocation(PWPosition(5, 0), PWOrientation(0)));
    // The element has no parent yet, so its location becomes 5 while the runaround remains at 0.
    element->locationChanged();
    EXPECT_EQ(element->getRunaround().getLocation().position.x, 0.0) << "outside a tree the runaround stays";

    // In a group turned a quarter turn at (100, 0): (5, 0) lands at (100, 5).
    DEGraphic* member = element.get();
    group->addMember(std::move(element));
    group->setLocation(PWLocation(PWPosition(100, 0), PWOrientation(std::numbers::pi / 2)));
    // Being a member of a group counts as being in the hierarchy, even though the group itself has
    // no parent. The call recomputes the runaround from the member's location and the group's,
    // which was set after the member joined.
    member->joinedHierarchy();
    EXPECT_POSITION_NEAR(member->getRunaround().getLocation().position, PWPosition(100, 5), 1e-9);
    EXPECT_NEAR(member->getRunaround().getLocation().orientation.angle, std::numbers::pi / 2, 1e-12);

    member->setLocation(PWLocation(PWPosition(0, 0), PWOrientation(0)));
    EXPECT_POSITION_NEAR(member->getRunaround().getLocation().position, PWPosition(100, 5), 1e-9)
        << "setLocation alone moves nothing";
    // With the member at (0, 0) the group's rotation has nothing to turn, so the runaround lands
    // on the group's own position, (100, 0).
    member->locationChanged();
    EXPECT_POSITION_NEAR(member->getRunaround().getLocation().position, PWPosition(100, 0), 1e-9);
}

TEST(GraphicElement, ContainerFlowChangesReachObserversByKind)
{
    std::unique_ptr<DEGraphic> element = makeDefaultTextDE();
    std::vector<std::string> log;
    RecordingObserver observer(log, "o");
    observer.subscribe(element.get());
    // Four kinds are sent but two notices arrive, one for the bounded and one for the path
    // container; the other kinds pass without a word.
    for (int kind : {0, 1, 2, 3})
        element->flowChanged(kind);
    EXPECT_EQ(log, (std::vector<std::string>{"o:boundedLC:DEGraphic", "o:pathLC:DEGraphic"}));
}

TEST(GraphicElement, WritesItsLinkOnlyWithAUrl)
{
    std::unique_ptr<DEGraphic> element = rectangle(1, 2, 3, 4);
    const std::string plain = persisted(element->asPersist());
    EXPECT_EQ(plain.find("GraphicLink"), std::string::npos);
    element->getHyperlink().setURL("https://example.org/");
    // Gives the element a child, so that the order of all three parts can be checked: runaround,
    // link, then children.
    element->appendChild(std::make_unique<DENullNode>());
    const std::string linked = persisted(element->asPersist());
    const auto runaround = linked.find("<Runaround");
    const auto link = linked.find("<GraphicLink");
    const auto child = linked.find("<DENullNode");
    ASSERT_NE(link, std::string::npos);
    EXPECT_LT(runaround, link);
    EXPECT_LT(link, child);
    EXPECT_EQ(linked.rfind("<DEGraphic x=\"1.000000\" y=\"2.000000\" angle=\"0.000000\"", 0), 0u) << linked;
}

TEST(GraphicElement, ReaderHooksAndDroppedElements)
{
    DEGraphic read;
    // An unknown attribute is ignored and a missing one leaves its coordinate at 0. The x value
    // goes through a float, so the expected value is rounded alike.
    read.readAttributes({{"x", "0.1234567890123"}, {"other", "9"}});
    EXPECT_EQ(read.getLocation().position.x, static_cast<double>(0.1234567890123f));
    EXPECT_EQ(read.getLocation().position.y, 0.0);
    {
        ScopedLogCapture log;
        EXPECT_FALSE(read.completeLoad()) << "no Graphic child: the reader drops it";
        EXPECT_TRUE(log.contains("DEGraphic::completeLoad()"));
    }
    // Once a graphic is set, completeLoad() accepts the element and its bounds are ready without a
    // separate update() call.
    read.setGraphic(std::make_unique<PWGraphic>(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 4, 4)), false)));
    EXPECT_TRUE(read.completeLoad());
    EXPECT_EQ(read.getBounds().extents.width, 4.0);

    // A group without members is refused in the same way as a graphic without content, and the
    // refusal is logged.
    DEGrouper empty;
    ScopedLogCapture log;
    EXPECT_FALSE(empty.completeLoad());
    EXPECT_TRUE(log.contains("DEGrouper::completeLoad()"));
}

TEST(ElementFactory, FramesOfTheRightSizeAndLook)
{
    std::unique_ptr<DEGraphic> text = makeDefaultTextDE();
    EXPECT_EQ(text->getBounds().extents.width, 100.0);
    EXPECT_EQ(text->getBounds().extents.height, 80.0);
    EXPECT_FALSE(text->getHasStroke());
    EXPECT_FALSE(text->getHasFill());
    EXPECT_EQ(text->getImageFillType(), 1);

    struct Case {
        double limit;
        double width;
        double height;
    };
    // The 300 by 200 image is fitted with its proportions kept: a limit of 150 allows the smaller
    // of 150/300 = 0.5 and 150/200 = 0.75, giving 150 by 100. A limit of 1000 does not enlarge it.
    for (const Case& c : {Case{150, 150, 100}, Case{1000, 300, 200}}) {
        std::unique_ptr<DEGraphic> image =
            makeImageDE(pw_test::FakeRenderImage::withExtents(300, 200), PWExtents(c.limit, c.limit));
        EXPECT_NEAR(image->getBounds().extents.width, c.width, 1e-9) << c.limit;
        EXPECT_NEAR(image->getBounds().extents.height, c.height, 1e-9) << c.limit;
        EXPECT_TRUE(image->hasImage());
    }
    EXPECT_THROW(makeDefaultShapeDE(nullptr), Q7ProgramError);
    EXPECT_THROW(makeImageDE(nullptr, PWExtents(1, 1)), Q7ProgramError);
    // A shape element starts with a stroke, in contrast to the text frame above.
    EXPECT_TRUE(makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 1, 1)), false))->getHasStroke());
}

TEST(GroupElement, GroupingPlacesTheGroupAndUngroupingRestoresTheMembers)
{
    DENullNode layer;
    std::unique_ptr<DEGraphic> ownedA = rectangle(10, 10, 20, 10);
    std::unique_ptr<DEGraphic> ownedB = rectangle(40, 5, 10, 20);
    DEGraphic* a = ownedA.get();
    DEGraphic* b = ownedB.get();
    std::vector<std::string> log;
    RecordingObserver watchA(log, "a");
    watchA.subscribe(a);

    auto ownedGroup = std::make_unique<DEGrouper>();
    DEGrouper* group = ownedGroup.get();
    group->addMember(std::move(ownedA));
    group->addMember(std::move(ownedB));
    // Run after both members are in, because it derives the group's place from their union. The
    // first spans x 10 to 30 and y 10 to 20, the second x 40 to 50 and y 5 to 25, so the group
    // moves to (10, 5) with extents 40 by 20. The members become relative to it: (10, 10) turns
    // into (0, 5) and (40, 5) into (30, 0).
    group->updateGroup();
    layer.appendChild(std::move(ownedGroup));

    EXPECT_POSITION_NEAR(group->getLocation().position, PWPosition(10, 5), 1e-9);
    EXPECT_POSITION_NEAR(a->getLocation().position, PWPosition(0, 5), 1e-9);
    EXPECT_POSITION_NEAR(b->getLocation().position, PWPosition(30, 0), 1e-9);
    EXPECT_POSITION_NEAR(group->getBounds().origin, PWPosition(0, 0), 1e-9);
    EXPECT_NEAR(group->getBounds().extents.width, 40, 1e-9);
    EXPECT_NEAR(group->getBounds().extents.height, 20, 1e-9);
    // The one entry comes from the move to relative coordinates. Joining the group, and the group
    // joining the layer, tell the member's observer nothing here.
    EXPECT_EQ(log, std::vector<std::string>{"a:location:DEGraphic"});
    EXPECT_EQ(group->getOutline()->contours().size(), 2u);
    ASSERT_NE(asGroup(*group), nullptr);
    EXPECT_EQ(asGroup(*a), nullptr);

    // Ungrouping: members go back into the layer at the group's index with composed locations.
    const long index = CompositeUtils::getChildIndex<DE_IF>(*group);
    // Holding this owner keeps the group alive while its location and members are taken from it
    // below.
    const std::unique_ptr<DE_IF> takenGroup = layer.detachChild(group);
    ASSERT_EQ(takenGroup.get(), group);
    auto position = layer.getChildIterator();
    for (long i = 0; i < index; ++i)
        position->next();
    const PWLocation frame = group->getLocation();
    // Hands the owners to the caller and leaves the group empty with invalid bounds, so the
    // members survive whatever happens to the group.
    DetachedElements members = group->clearMembers();
    EXPECT_TRUE(group->getMembers().empty());
    EXPECT_FALSE(group->getBounds().valid);
    ASSERT_EQ(members.size(), 2u);
    for (std::unique_ptr<DE_IF>& owned : members) {
        DE_IF* member = owned.get();
        layer.insertChild(*position, std::move(owned));
        // Stepping on after each insertion keeps the members in their order, with a first and b
        // behind it.
        position->next();
        // Turns the relative location back into the layer's: (10, 5) with (0, 5) gives (10, 10),
        // and with (30, 0) gives (40, 5). The notice follows once the member is in the layer and
        // its location is set.
        member->setLocation(composeElementLocation(frame, member->getLocation()));
        member->locationChanged();
    }
    ASSERT_EQ(layer.getChildCount(), 2u);
    EXPECT_EQ(layer.getFirstChild(), a);
    EXPECT_POSITION_NEAR(a->getLocation().position, PWPosition(10, 10), 1e-9);
    EXPECT_POSITION_NEAR(b->getLocation().position, PWPosition(40, 5), 1e-9);
}

TEST(GroupElement, NotificationsAttributesAndTranslation)
{
    DEGrouper group;
    std::unique_ptr<DEGraphic> ownedA = rectangle(0, 0, 10, 10);
    std::unique_ptr<DEGraphic> ownedB = rectangle(20, 0, 10, 10);
    DEGraphic* a = ownedA.get();
    DEGraphic* b = ownedB.get();
    group.addMember(std::move(ownedA));
    group.addMember(std::move(ownedB));
    group.updateGroup();
    std::vector<std::string> log;
    RecordingObserver member(log, "m");
    RecordingObserver own(log, "g");
    member.subscribe(a);
    own.subscribe(&group);

    group.joinedHierarchy();
    EXPECT_EQ(log, std::vector<std::string>{"m:joined:DEGraphic"}) << "the group's own observers are not told";
    log.clear();
    // Members hear first that their global location changed, although their own relative location
    // did not; then the group's observers hear of its location.
    group.locationChanged();
    EXPECT_EQ(log, (std::vector<std::string>{"m:global:DEGraphic", "g:location:DEGrouper"}));

    // Style setters go to the members, while the getter asks the first one. After b is set to 5
    // the group still answers 2.
    group.setStrokeWidth(2.0);
    EXPECT_EQ(a->getStrokeWidth(), 2.0);
    EXPECT_EQ(b->getStrokeWidth(), 2.0);
    b->setStrokeWidth(5.0);
    EXPECT_EQ(group.getStrokeWidth(), 2.0) << "the first member answers";

    const PWBounds before = group.getBounds();
    // Moves the members inside the group and leaves the stored bounds stale until update(). That
    // call shifts the bounds by 5, whereas updateGroup() would move the group and bring them back
    // to the origin.
    group.translate(PWPosition(5, 0));
    EXPECT_EQ(a->getLocation().position.x, 5.0);
    EXPECT_EQ(group.getBounds().origin.x, before.origin.x) << "bounds wait for update";
    group.update();
    EXPECT_EQ(group.getBounds().origin.x, before.origin.x + 5);

    group.setImage(pw_test::FakeRenderImage::withExtents(10, 10));
    EXPECT_TRUE(a->hasImage());
    EXPECT_TRUE(b->hasImage());
    // The members do not share one image object, so changing or removing it on one leaves the
    // other alone.
    EXPECT_NE(a->getImage(), b->getImage());
    group.setImage(nullptr);
    EXPECT_FALSE(b->hasImage());

    std::unique_ptr<DE_IF> copy = group.clone();
    ASSERT_EQ(asGroup(*copy)->getMembers().size(), 2u);
    EXPECT_EQ(asGroup(*copy)->getMembers().front()->getParent(), copy.get());
    EXPECT_EQ(copy->getBounds().extents.width, group.getBounds().extents.width);
}

TEST(GroupElement, ScalingTurnsAStarIntoAWiderGenericShape)
{
    DEGrouper group;
    auto star = makeDefaultShapeDE(std::make_unique<StarShape>(5.0, 10.0, 5));
    star->update();
    const double width = star->getBounds().extents.width;
    DEGraphic* member = star.get();
    group.addMember(std::move(star));
    group.updateGroup();
    // Doubling the width while keeping the height no longer leaves a regular star, so the member's
    // shape is replaced by a generic outline. The member needs its own update() before its bounds
    // show the doubled width.
    group.scale({2.0, 1.0});
    EXPECT_EQ(member->getShape()->getClassName(), "GenericShape");
    member->update();
    EXPECT_NEAR(member->getBounds().extents.width, 2 * width, 1e-6);
}

TEST(GroupElement, WritesMembersThenLink)
{
    DEGrouper group;
    group.addMember(rectangle(0, 0, 1, 1));
    // updateGroup() is left out, as it would place the group by its member at (0, 0) and overwrite
    // the (3, 4) expected in the XML.
    group.setLocation(PWLocation(PWPosition(3, 4), PWOrientation(0)));
    std::string xml = persisted(group.asPersist());
    EXPECT_EQ(xml.rfind("<DEGrouper x=\"3.000000\" y=\"4.000000\" angle=\"0.000000\"", 0), 0u) << xml;
    EXPECT_NE(xml.find("<DEGraphic"), std::string::npos);
    EXPECT_EQ(xml.find("GraphicLink"), std::string::npos);
    group.getHyperlink().setURL("u");
    xml = persisted(group.asPersist());
    EXPECT_LT(xml.find("</DEGraphic>"), xml.find("<GraphicLink"));
}

TEST(ElementLayoutNodes, LayersAskTheRegisteredFactory)
{
    // The layer is not handed this factory, yet the calls reach it, so constructing it is what
    // registers it; it must exist before the graphic is appended.
    RecordingElementLayoutFactory factory;
    // Declared before the layer and so destroyed after it. Without the explicit deletion at the
    // end, layout nodes would still be there when the layer frees the elements they point to.
    LEGroupHost layoutRoot;
    WorkspaceLayer layer(std::make_unique<DENullNode>(), layoutRoot);
    auto owned = std::make_unique<DEGrouper>();
    DEGrouper* group = owned.get();
    group->addMember(rectangle(0, 0, 1, 1));
    group->updateGroup();
    LE_IF* node = layer.appendGraphic(std::move(owned));
    // The group asks for a node for its children first, then its single member asks for a graphic
    // node, which becomes the one child of the returned node.
    EXPECT_EQ(factory.calls, (std::vector<std::string>{"group children", "graphic"}));
    EXPECT_EQ(node->getChildCount(), 1u);
    EXPECT_EQ(node->getDE(), group);
    // The layout nodes go before the elements they show, as a workspace lets them go.
    layoutRoot.deleteAllChildren();
}

} // namespace
} // namespace Q7_NS::test

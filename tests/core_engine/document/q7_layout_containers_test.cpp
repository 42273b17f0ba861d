/*
 * Checks the geometry of framed and path containers, how they join, leave and move between the
 * chains of flows, and how they are written, read back and copied. A container and its flow refer
 * to each other, so link tests look at both sides: the container's flow and index, and the flow's
 * chain entries. Reading takes two steps: readAttributes returns a flow link, and attachToFlowById
 * later claims that entry once a manager is set. Containers leave their flow on destruction, so
 * most tests declare the manager first to make it outlive them.
 */
#include "core_engine/document/q7_layout_containers.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "support/persisted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// A frame outline w mm wide and h mm high at the origin.
PWPathDef frameOutline(double w, double h)
{
    return PWPathDef(PWBounds(w, h));
}

// Records the kind passed with each notification, in order. The kind is the number given at
// registration, so one listener shared by several containers can tell which of them was notified.
class RecordingListener : public FlowChangeNotification_IF {
public:
    void flowChanged(int kind) override { kinds.push_back(kind); }
    std::vector<int> kinds;
};

// Column width is what remains inside the inset after the gutters, divided by the column count:
// (100 - 2*5 - 2*5) / 3 = 80/3, and the height is 50 - 2*5 = 40. Negative results become 0, and
// the setters return whether the columns are still valid.
TEST(BoundedLayoutContainer, ColumnsShareTheInsetFrame)
{
    const PWPathDef outline = frameOutline(100, 50);
    BoundedLayoutContainer frame;
    frame.setOutline(&outline);
    frame.setInset(5);
    EXPECT_TRUE(frame.setNoColumns(3));
    EXPECT_TRUE(frame.setGutter(5));
    EXPECT_DOUBLE_EQ(frame.columnWidth(), 80.0 / 3.0);
    EXPECT_DOUBLE_EQ(frame.columnHeight(), 40.0);
    EXPECT_TRUE(frame.columnsValid());

    // Height would be 50 - 60 = -10. The width is still positive, (100 - 60 - 10) / 3 = 10, so
    // validity has to depend on both dimensions.
    frame.setInset(30); // taller than the frame: nothing fits, whatever the width
    EXPECT_DOUBLE_EQ(frame.columnHeight(), 0.0);
    EXPECT_FALSE(frame.columnsValid());

    frame.setInset(5);
    // Two gutters of 60 exceed the 90 mm available, so the width is held at 0 rather than going to
    // -10.
    EXPECT_FALSE(frame.setGutter(60)); // wider than the frame: no negative width
    EXPECT_DOUBLE_EQ(frame.columnWidth(), 0.0);
    EXPECT_FALSE(frame.columnsValid());

    // A count of zero is raised to one, which keeps the division by the column count defined.
    frame.setNoColumns(0);
    EXPECT_EQ(frame.noColumns(), 1u);
}

// Setting a width solves for the gutter instead. With 90 mm inside the inset, three columns of 20
// leave 30 mm for two gaps, so the gutter is 15. Three columns of 40 do not fit, so the width is
// cut to 90 / 3 = 30 with no gutter. One column has no gap, and a width of 0 leaves the previous
// gutter of 7 in place.
TEST(BoundedLayoutContainer, ColumnWidthAdjustsTheGutter)
{
    struct Case {
        const char* name;
        uint64_t columns;
        double width;
        double columnWidth;
        double gutter;
        bool valid;
    };
    const Case cases[] = {
        {"wider than a share", 3, 40, 30, 0, true},
        {"one column", 1, 20, 20, 0, true},
        {"narrower", 3, 20, 20, 15, true},
        {"zero", 2, 0, 0, 7, false},
    };
    const PWPathDef outline = frameOutline(100, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundedLayoutContainer frame;
        frame.setOutline(&outline);
        frame.setInset(5);
        frame.setNoColumns(c.columns);
        frame.setGutter(7);
        frame.setColumnWidth(c.width);
        EXPECT_DOUBLE_EQ(frame.columnWidth(), c.columnWidth);
        EXPECT_DOUBLE_EQ(frame.gutter(), c.gutter);
        EXPECT_EQ(frame.columnsValid(), c.valid);
    }
}

// The inset path is built when the container joins a flow and is rebuilt whenever the inset
// changes while it is in one.
TEST(BoundedLayoutContainer, InsetPathFollowsTheInsetWhileInAFlow)
{
    FlowManager manager;
    const PWPathDef outline = frameOutline(100, 50);
    BoundedLayoutContainer frame;
    frame.setOutline(&outline);
    frame.setInset(2);
    EXPECT_TRUE(frame.insetPath().isEmpty()); // built only for a flow
    frame.startNewFlow(manager);
    EXPECT_NEAR(frame.insetPath().bounds().extents.width, 96.0, 1e-3);

    // An inset this small is ignored and the path keeps the outline's exact width, whereas 0.05
    // below already shrinks it by 0.1 in total. The tolerance on the other checks allows for
    // rounding in the computed inset path.
    frame.setInset(0.04);
    EXPECT_DOUBLE_EQ(frame.insetPath().bounds().extents.width, 100.0);
    frame.setInset(0.05);
    EXPECT_NEAR(frame.insetPath().bounds().extents.width, 99.9, 1e-3);
    EXPECT_NEAR(frame.insetPath().bounds().origin.y, 0.05, 1e-3);
}

// Attributes come from a file, so each value is brought into range on reading: non-finite and
// negative distances become 0, and the column count is held between 1 and kMaxColumns. Values that
// are merely too big for the frame are kept as read, because the outline is not known yet; the
// computed column size is then 0, never negative.
TEST(BoundedLayoutContainer, FileValuesAlwaysGiveAUsableFrame)
{
    struct Case {
        const char* name;
        AttributeList attributes;
        uint64_t columns;
        double inset;
        double gutter;
    };
    const Case cases[] = {
        {"ordinary", {{"inset", "5"}, {"no_columns", "3"}, {"gutter", "5"}}, 3, 5, 5},
        {"not a number", {{"inset", "nan"}, {"no_columns", "2"}, {"gutter", "inf"}}, 2, 0, 0},
        {"negative", {{"inset", "-3"}, {"no_columns", "-4"}, {"gutter", "-1"}}, 1, 0, 0},
        {"zero columns", {{"no_columns", "0"}}, 1, 0, 0},
        {"huge column count", {{"no_columns", "4000000000"}}, BoundedLayoutContainer::kMaxColumns, 0, 0},
        {"larger than the frame", {{"inset", "500"}, {"no_columns", "2"}, {"gutter", "900"}}, 2, 500, 900},
        {"missing", {}, 1, 0, 0},
    };
    const PWPathDef outline = frameOutline(100, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundedLayoutContainer frame;
        const FlowLink link = frame.readAttributes(c.attributes);
        frame.setOutline(&outline);
        // Without flow attributes the link holds -1 for both values, meaning the container belongs
        // to no flow.
        EXPECT_EQ(link.flowId, -1);
        EXPECT_EQ(link.indexInFlow, -1);
        EXPECT_EQ(frame.noColumns(), c.columns);
        EXPECT_DOUBLE_EQ(frame.inset(), c.inset);
        EXPECT_DOUBLE_EQ(frame.gutter(), c.gutter);
        EXPECT_TRUE(std::isfinite(frame.columnWidth()));
        EXPECT_GE(frame.columnWidth(), 0.0);
        EXPECT_GE(frame.columnHeight(), 0.0);
        FlowManager manager;
        frame.startNewFlow(manager); // builds the inset path from the file's inset
        // The manager is declared after the frame and so is destroyed first. The frame has to
        // leave its flow here, or its destructor would reach into a flow that no longer exists.
        frame.removeFromFlow();
    }
}

// Values are parsed as float and then widened, so 0.1 is not the nearest double to 0.1. Comparing
// a value just read with a double literal fails unless the number is exact in single precision, as
// 2.5 is.
TEST(BoundedLayoutContainer, ReadsRealsInSinglePrecision)
{
    BoundedLayoutContainer frame;
    frame.readAttributes({{"inset", "0.1"}, {"gutter", "0.3"}});
    EXPECT_EQ(frame.inset(), static_cast<double>(0.1f));
    EXPECT_NE(frame.inset(), 0.1);
    EXPECT_EQ(frame.gutter(), static_cast<double>(0.3f));
}

// Start and end distances together may not exceed the path length. With an end distance of 100 on
// a 300 mm outline, a start of 250 is cut to 200; that leaves nothing usable, so the path is
// invalid. Negative and NaN distances become 0.
TEST(PathLayoutContainer, DistancesStayWithinThePath)
{
    const PWPathDef outline = frameOutline(100, 50); // 300 mm round
    PathLayoutContainer path;
    path.setOutline(&outline);
    EXPECT_TRUE(path.pathValid());
    EXPECT_DOUBLE_EQ(path.usableLength(), 300.0);
    path.setEndDist(100);
    path.setStartDist(250);
    EXPECT_DOUBLE_EQ(path.startDist(), 200.0);
    EXPECT_FALSE(path.pathValid());
    EXPECT_DOUBLE_EQ(path.usableLength(), 0.0);
    path.setStartDist(-5);
    EXPECT_DOUBLE_EQ(path.startDist(), 0.0);
    EXPECT_TRUE(path.pathValid());
    path.setStartDist(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(path.startDist(), 0.0);

    PathLayoutContainer read;
    read.readAttributes({{"start_dist", "nan"}, {"end_dist", "-2"}});
    read.setOutline(&outline);
    EXPECT_DOUBLE_EQ(read.startDist(), 0.0);
    EXPECT_DOUBLE_EQ(read.endDist(), 0.0);
    EXPECT_TRUE(read.pathValid());
}

// Follows one chain through inserting, leaving, moving a tail and deleting the emptied flow.
// Indices and neighbours are derived from the chain order, so each insertion shifts the containers
// behind it.
TEST(LayoutContainerLinks, ChainOperationsKeepFlowAndChainConsistent)
{
    FlowManager manager;
    RecordingListener listener;
    BoundedLayoutContainer a, b, c;
    PathLayoutContainer p;
    a.startNewFlow(manager);
    Flow& flow = *a.flow();
    b.appendToFlow(flow, manager);
    p.insertIntoFlow(flow, manager, 1);
    // Index 3 equals the current chain length, which is allowed and appends. The chain is now a,
    // p, b, c.
    c.insertIntoFlowWithoutDetach(flow, manager, 3);
    EXPECT_EQ(a.indexInFlow(), 0);
    EXPECT_EQ(p.indexInFlow(), 1);
    EXPECT_EQ(b.indexInFlow(), 2);
    EXPECT_EQ(c.indexInFlow(), 3);
    EXPECT_EQ(a.next(), &p);
    EXPECT_EQ(p.previous(), &a);
    EXPECT_EQ(a.previous(), nullptr);
    EXPECT_EQ(c.next(), nullptr);
    EXPECT_TRUE(a.isBefore(c));
    EXPECT_FALSE(c.isBefore(a));
    EXPECT_TRUE(a.sharesFlowWith(p));
    EXPECT_EQ(p.containerType(), LayoutContainer_IF::kPathContainer);

    try {
        BoundedLayoutContainer d;
        // An index beyond the length throws and leaves the chain at four entries.
        d.insertIntoFlow(flow, manager, 7);
        FAIL() << "an index past the chain must be refused";
    } catch (const Q7RangeError& e) {
        EXPECT_EQ(e.className(), "ArraySequence");
        EXPECT_EQ(e.methodName(), "checkRange()");
        EXPECT_EQ(e.furtherInfo(), "index out of range: 7, current size: 4");
    }
    EXPECT_EQ(flow.lcInfos().size(), 4u);
    {
        BoundedLayoutContainer e;
        e.startNewFlow(manager);
        Flow* own = e.flow();
        // Joins the new flow without deleting the old one, even though that is now empty, so the
        // test has to delete it through the manager itself.
        e.insertIntoFlowWithoutDetach(flow, manager, 4);
        EXPECT_TRUE(own->lcInfos().empty()); // left, not deleted: no chain names e twice
        EXPECT_TRUE(manager.deleteFlow(own));
    } // e leaves flow when destroyed
    EXPECT_EQ(flow.lcInfos().size(), 4u);

    c.leaveFlow();
    p.removeFromFlow();
    EXPECT_FALSE(c.hasFlow());
    EXPECT_EQ(c.indexInFlow(), -1);
    EXPECT_EQ(flow.lcInfos().size(), 2u);
    // Without a flow a container has no position, so the comparison is false.
    EXPECT_FALSE(a.isBefore(c));

    // Moving a chain tail: b and what follows it go, in order, to the end of the target.
    BoundedLayoutContainer t;
    t.startNewFlow(manager);
    Flow& target = *t.flow();
    c.appendToFlow(flow, manager);
    b.setFlowChangeListener(&listener, 1);
    c.setFlowChangeListener(&listener, 2);
    // The chain a, b, c is split at b, giving a in the old flow and t, b, c in the target.
    // Listeners are notified in chain order. Delete has no effect here because a still holds the
    // old flow.
    setFlowForContainerChain(target, b, LayoutContainer_IF::EmptiedFlow::Delete);
    EXPECT_EQ(b.flow(), &target);
    EXPECT_EQ(b.indexInFlow(), 1);
    EXPECT_EQ(c.indexInFlow(), 2);
    EXPECT_EQ(listener.kinds, (std::vector<int>{1, 2}));
    EXPECT_EQ(flow.lcInfos().size(), 1u);
    EXPECT_EQ(manager.size(), 2u);

    // The last container to leave a flow deletes it; leaving without deleting keeps it.
    a.moveToFlow(target, LayoutContainer_IF::EmptiedFlow::Delete);
    EXPECT_EQ(manager.size(), 1u);
    EXPECT_EQ(manager.findFlow(0), nullptr);
    BoundedLayoutContainer lone;
    lone.startNewFlow(manager);
    lone.leaveFlow();
    EXPECT_EQ(manager.size(), 2u);
    // A container that has already left its flow cannot be moved, so this throws rather than
    // quietly joining the target.
    EXPECT_THROW(lone.moveToFlow(target, LayoutContainer_IF::EmptiedFlow::Keep), Q7ProgramError);
}

// The frame is the only container in its flow, so leaving first and then rejoining would delete
// the flow halfway through and join a destroyed object. Each way of joining is tried with the
// container's own flow.
TEST(LayoutContainerLinks, RejoiningItsOwnFlowNeverDeletesIt)
{
    FlowManager manager;
    BoundedLayoutContainer frame;
    frame.startNewFlow(manager);
    Flow* flow = frame.flow();
    frame.appendToFlow(*flow, manager);
    frame.insertIntoFlow(*flow, manager, 0);
    frame.placeInFlowAt(*flow, manager, 0);
    frame.moveToFlow(*flow, LayoutContainer_IF::EmptiedFlow::Delete);
    frame.attachToFlowById(flow->id(), 0);
    ASSERT_EQ(manager.findFlow(flow->id()), flow);
    EXPECT_EQ(frame.flow(), flow);
    EXPECT_EQ(flow->lcInfos().size(), 1u);
    EXPECT_EQ(frame.indexInFlow(), 0);
}

// Each chain entry belongs to one container. The first claim wins; a later one on the same entry
// is logged and leaves the claimant without a flow, while the chain stays as it was. An index past
// the chain is an error and throws, unlike an unknown flow id, which is ignored.
TEST(LayoutContainerLinks, ASecondClaimOnAnEntryLeavesTheClaimantWithoutAFlow)
{
    FlowManager manager;
    auto read = std::make_unique<Flow>();
    read->readAttributes({{"id", "4"}, {"no_layout_containers", "2"}});
    Flow& flow = *read;
    manager.addFlow(std::move(read));
    BoundedLayoutContainer first, second;
    first.setFlowManager(&manager);
    second.setFlowManager(&manager);
    first.attachToFlowById(4, 1);
    ScopedLogCapture log;
    second.attachToFlowById(4, 1);
    EXPECT_FALSE(second.hasFlow());
    EXPECT_EQ(flow.lcInfos()[1].layoutContainer(), &first);
    EXPECT_EQ(log.lines().size(), 1u);
    second.placeInFlowAt(flow, manager, 1);
    EXPECT_FALSE(second.hasFlow());
    second.attachToFlowById(4, 0);
    EXPECT_EQ(second.indexInFlow(), 0);
    second.attachToFlowById(99, 0); // no such flow: nothing changes
    EXPECT_EQ(second.indexInFlow(), 0);
    EXPECT_THROW(first.attachToFlowById(4, 2), Q7RangeError);
}

// Writes containers with flow id and index, then reads one back into a flow with the same number
// of empty entries. The flow attributes are omitted for a container without a flow.
TEST(LayoutContainerPersistence, ContainersRejoinTheirChainPosition)
{
    FlowManager manager;
    const PWPathDef outline = frameOutline(100, 50);
    BoundedLayoutContainer frame;
    frame.setOutline(&outline);
    frame.setInset(2.5);
    frame.setNoColumns(2);
    frame.setGutter(4);
    PathLayoutContainer path;
    path.setOutline(&outline);
    path.setStartDist(10);
    path.setEndDist(1.25);
    BoundedLayoutContainer head;
    head.startNewFlow(manager);
    path.appendToFlow(*head.flow(), manager);
    frame.appendToFlow(*head.flow(), manager);

    const std::string frameXML = pw_test::persisted(frame);
    EXPECT_EQ(frameXML, "<BoundedLC inset=\"2.500000\" no_columns=\"2\" gutter=\"4.000000\" flow_ID=\"0\" "
                        "index_in_flow=\"2\" />\n");
    EXPECT_EQ(pw_test::persisted(path),
              "<PathLC start_dist=\"10.000000\" end_dist=\"1.250000\" flow_ID=\"0\" index_in_flow=\"1\" />\n");
    BoundedLayoutContainer alone;
    EXPECT_EQ(pw_test::persisted(alone), "<BoundedLC inset=\"0.000000\" no_columns=\"1\" gutter=\"0.000000\" />\n");

    // Read back into a flow whose chain the reader sized: each container claims its place.
    FlowManager readManager;
    auto readFlow = std::make_unique<Flow>();
    readFlow->readAttributes({{"id", "0"}, {"no_layout_containers", "3"}});
    Flow& flow = *readFlow;
    readManager.addFlow(std::move(readFlow));
    BoundedLayoutContainer readFrame;
    const FlowLink link = readFrame.readAttributes(
        {{"inset", "2.500000"}, {"no_columns", "2"}, {"gutter", "4.000000"}, {"flow_ID", "0"}, {"index_in_flow", "2"}});
    // The manager must be set before attaching, since the flow is looked up there by id. The
    // outline also comes first, because joining the flow builds the inset path from it.
    readFrame.setFlowManager(&readManager);
    readFrame.setOutline(&outline);
    readFrame.attachToFlowById(link.flowId, link.indexInFlow);
    EXPECT_EQ(readFrame.flow(), &flow);
    EXPECT_EQ(readFrame.indexInFlow(), 2);
    EXPECT_DOUBLE_EQ(readFrame.columnWidth(), frame.columnWidth());
    EXPECT_FALSE(readFrame.insetPath().isEmpty());
}

// A clone takes over the settings, the manager, the computed column width and the inset path, but
// neither the flow nor the outline pointer. Copying the flow link would leave a container claiming
// a chain that has no entry for it.
TEST(LayoutContainerCopies, CopiesBelongToNoFlow)
{
    FlowManager manager;
    const PWPathDef outline = frameOutline(60, 40);
    RecordingListener listener;
    BoundedLayoutContainer frame;
    frame.setOutline(&outline);
    frame.setInset(1);
    frame.setNoColumns(2);
    frame.setFlowChangeListener(&listener, 1);
    frame.startNewFlow(manager);
    const auto copy = frame.clone();
    const auto& copied = dynamic_cast<const BoundedLayoutContainer&>(*copy);
    EXPECT_FALSE(copied.hasFlow());
    EXPECT_EQ(copied.outline(), nullptr);
    EXPECT_EQ(copied.flowManager(), &manager);
    EXPECT_EQ(copied.noColumns(), 2u);
    EXPECT_DOUBLE_EQ(copied.columnWidth(), frame.columnWidth());
    EXPECT_FALSE(copied.insetPath().isEmpty());
    EXPECT_EQ(frame.flow()->lcInfos().size(), 1u);
    frame.notifyFlowChange();
    // One entry only: starting the new flow above did not notify the listener, so the record comes
    // from the explicit call.
    EXPECT_EQ(listener.kinds, std::vector<int>{1});

    {
        BoundedLayoutContainer doomed;
        doomed.startNewFlow(manager);
    }
    EXPECT_EQ(manager.size(), 1u); // its destructor deleted the flow it alone held
}

} // namespace
} // namespace Q7_NS::test

/*
 * Checks how a runaround turns a source outline, a type and an outset into the area that text
 * keeps clear of, and how a tracker finds the flows to lay out again when such an area changes.
 * The Runaround tests set up source, type, outset and enabled state, call update(), then read the
 * bounds and the two outlines; a later setLocation() is read without a further update(). The
 * tracker tests stack fake nodes on a spread, where the order of adding gives the stacking order,
 * and compare the flows that a recording layout was asked for.
 */
#include "core_engine/document/q7_runaround.h"
#include "core_engine/document/q7_runaround_tracker.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/geometry/q7_polyline.h"
#include "support/fake_application_manager.h"
#include "support/fake_graphic_node.h"
#include "support/graphics_xml_reader.h"
#include "support/persisted.h"
#include "support/recording_text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace Q7_NS {
namespace {

using pw_test::FakeApplicationManager;
using pw_test::FakeGraphicNode;
using pw_test::RecordingTextLayout;
using pw_test::TrackedSpread;

// Two points in a contour that is not closed. Its box has a real area of 10 by 5, so a fallback to
// the bounding box comes from the open contour and not from an empty box.
PWPathDef openLine()
{
    PWPolyLineDef line;
    line.appendPoint(PWPosition(0, 0));
    line.appendPoint(PWPosition(10, 5));
    line.update();
    PWPathDef path;
    path.appendContour(line, /*update=*/true);
    return path;
}

// Takes the origin and the size, not two corners: a square from 0 to 10 outset by 3 is -3, -3, 16,
// 16. The tolerance absorbs the rounding that turns and square roots bring in.
void expectBounds(const PWBounds& bounds, double x, double y, double w, double h)
{
    EXPECT_TRUE(bounds.valid);
    EXPECT_NEAR(bounds.origin.x, x, 1e-9);
    EXPECT_NEAR(bounds.origin.y, y, 1e-9);
    EXPECT_NEAR(bounds.extents.width, w, 1e-9);
    EXPECT_NEAR(bounds.extents.height, h, 1e-9);
}

// Neither type nor outset is set before enabling, so both values read at the end are the ones that
// enabling fills in.
TEST(Runaround, EnablingAnUnsetRunaroundGivesATightShapeWithTheUnitsOutset)
{
    struct Case {
        const char* name;
        int units;
        double outset;
    };
    // Outsets are in millimetres whatever the unit: six points are 6 * 25.4 / 72, about 2.117 mm,
    // one pica is 25.4 / 6, about 4.233 mm, and 1.905 mm is 0.075 inch.
    const Case cases[] = {{"millimetres", kUnitsMillimetres, 2.0},
                          {"inches", kUnitsInches, 1.905},
                          {"inch fractions", kUnitsInchesFractions, 1.905},
                          {"points", kUnitsPoints, 6 * 25.4 / 72},
                          {"picas", kUnitsPicas, 25.4 / 6}};
    const PWPathDef square(PWBounds(10, 10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case and ahead of the runaround, so that the case's unit is in force
        // by the time the outset is chosen.
        FakeApplicationManager settings(c.units);
        Runaround runaround;
        runaround.setSource(&square);
        runaround.setEnabled(true);
        EXPECT_TRUE(runaround.isEnabled());
        EXPECT_EQ(runaround.getType(), Runaround::kTightShape);
        EXPECT_NEAR(runaround.getOutset(), c.outset, 1e-12);
    }
}

TEST(Runaround, OpenOutlinesAndMissingSourcesFallBack)
{
    const PWPathDef line = openLine();
    Runaround open;
    open.setSource(&line);
    open.setEnabled(true);
    EXPECT_EQ(open.getType(), Runaround::kBoundingBox);
    // Asking outright does not help either: with an open source the type stays at the bounding
    // box.
    open.setType(Runaround::kTightShape);
    EXPECT_EQ(open.getType(), Runaround::kBoundingBox);

    Runaround orphan;
    orphan.setEnabled(true);
    // Without a source the request to enable is turned down, yet the type asked for next is kept,
    // since no open outline rules it out.
    EXPECT_FALSE(orphan.isEnabled());
    orphan.setType(Runaround::kTightShape);
    EXPECT_EQ(orphan.getType(), Runaround::kTightShape);
}

TEST(Runaround, BoundingBoxOutsetByThreeAroundATenMillimetreSquareIsSixteenSquare)
{
    const PWPathDef square(PWBounds(10, 10));
    Runaround runaround;
    runaround.setSource(&square);
    runaround.setType(Runaround::kBoundingBox);
    runaround.setOutset(3.0);
    runaround.setEnabled(true);
    runaround.update();
    // The outset counts on both sides: 10 + 2 * 3 = 16, with the origin at 0 - 3 = -3. No location
    // was set, so the placed and the local outline coincide.
    expectBounds(runaround.getBounds(), -3, -3, 16, 16);
    EXPECT_EQ(runaround.getBounds().kind, PWBounds::Area);
    expectBounds(runaround.getOutline().bounds(), -3, -3, 16, 16);
    expectBounds(runaround.getLocalOutline().bounds(), -3, -3, 16, 16);
}

TEST(Runaround, MovingABoundingBoxShiftsItAndTurningRebuildsIt)
{
    const PWPathDef square(PWBounds(10, 10));
    Runaround runaround;
    runaround.setSource(&square);
    runaround.setType(Runaround::kBoundingBox);
    runaround.setOutset(1.0);
    runaround.setEnabled(true);
    runaround.update();

    // No update() follows, so the move itself has to carry bounds and outline along: 5 - 1 = 4 and
    // 7 - 1 = 6. The local outline ignores the location and stays at -1.
    runaround.setLocation(PWLocation(PWPosition(5, 7), PWOrientation(0)));
    expectBounds(runaround.getBounds(), 4, 6, 12, 12);
    expectBounds(runaround.getOutline().bounds(), 4, 6, 12, 12);
    expectBounds(runaround.getLocalOutline().bounds(), -1, -1, 12, 12);

    // Turned by 45 degrees the square's box is 10·√2 wide, around the turned square.
    runaround.setLocation(PWLocation(PWPosition(0, 0), PWOrientation(M_PI / 4)));
    // The corners land at x from -w/2 to w/2 and y from 0 to w, and the outset of 1 is added after
    // that, giving a side of w + 2, about 16.14. Turning the finished 12 mm box instead would give
    // 12·√2, about 16.97, which is why a turn needs a rebuild and not a shift.
    const double w = 10 * std::sqrt(2.0);
    expectBounds(runaround.getBounds(), -w / 2 - 1, -1, w + 2, w + 2);
}

TEST(Runaround, CopiesKeepTheirOwnOutlinesAndAnOffRunaroundHasNone)
{
    const PWPathDef square(PWBounds(10, 10));
    Runaround off;
    off.setSource(&square);
    // Neither updating nor moving may create an outline while the runaround is off; invalid bounds
    // and empty outlines are how readers see that.
    off.update();
    off.setLocation(PWLocation(PWPosition(5, 5), PWOrientation(0)));
    EXPECT_FALSE(off.getBounds().valid);
    EXPECT_TRUE(off.getOutline().isEmpty());
    EXPECT_TRUE(off.getLocalOutline().isEmpty());

    Runaround on;
    on.setSource(&square);
    on.setType(Runaround::kBoundingBox);
    on.setOutset(1.0);
    on.setEnabled(true);
    on.update();
    // Copy construction and assignment are separate code paths, so both are tried. If either
    // shared its outline with the original, the loop below would find it at 19 and not at -1.
    Runaround copy(on);
    Runaround assigned;
    assigned = on;
    // Moving the original leaves what the copies hold where it was.
    on.setLocation(PWLocation(PWPosition(20, 0), PWOrientation(0)));
    expectBounds(on.getBounds(), 19, -1, 12, 12);
    for (const Runaround* kept : {&copy, &assigned}) {
        expectBounds(kept->getBounds(), -1, -1, 12, 12);
        expectBounds(kept->getOutline().bounds(), -1, -1, 12, 12);
    }
    // A copy of an off runaround switched on later makes its own outline.
    Runaround later(off);
    later.setEnabled(true);
    later.update();
    EXPECT_TRUE(later.getBounds().valid);
    // Switching the copy on must not reach back into the runaround it was copied from.
    EXPECT_FALSE(off.getBounds().valid);
}

TEST(Runaround, TightShapeFollowsTheOutlineAndItsLocation)
{
    const PWPathDef square(PWBounds(10, 10));
    Runaround runaround;
    runaround.setSource(&square);
    runaround.setEnabled(true);
    // Comes after enabling, so it replaces the outset that enabling an unset runaround fills in.
    // Zero is a valid outset and leaves the outline's own box.
    runaround.setOutset(0.0);
    runaround.update();
    expectBounds(runaround.getBounds(), 0, 0, 10, 10);
    runaround.setOutset(2.0);
    runaround.update();
    expectBounds(runaround.getBounds(), -2, -2, 14, 14);
    // Moves the tight shape without an update(): 100 - 2 = 98 and 50 - 2 = 48, while the local
    // outline stays around the source.
    runaround.setLocation(PWLocation(PWPosition(100, 50), PWOrientation(0)));
    expectBounds(runaround.getBounds(), 98, 48, 14, 14);
    expectBounds(runaround.getLocalOutline().bounds(), -2, -2, 14, 14);
}

TEST(Runaround, ElementReadsBackAndRefusesHostileOutsets)
{
    const PWPathDef square(PWBounds(10, 10));
    Runaround runaround;
    runaround.setSource(&square);
    runaround.setEnabled(true);
    const std::string xml = pw_test::persisted(runaround);
    // The outset of 2 was never set here; it is the millimetre default from enabling. The text is
    // compared whole, so attribute order, the six decimals and the line end all count.
    EXPECT_EQ(xml, "<Runaround enabled=\"1\" type=\"tight_shape\" outset=\"2.000000\" />\n");
    const Runaround read = pw_test::readRunaroundXML(pw_test::parseXMLElement(xml));
    EXPECT_EQ(pw_test::persisted(read), xml);

    // This runaround has no source, yet reading switches it on, unlike setEnabled() on an orphan.
    // Other spellings of the values are accepted, and the order of the attributes does not matter.
    Runaround words;
    words.readAttributes({{"enabled", "yes"}, {"type", "TIGHT"}});
    EXPECT_TRUE(words.isEnabled());
    EXPECT_EQ(words.getType(), Runaround::kTightShape);
    words.readAttributes({{"type", "bounding_box"}, {"enabled", "0"}});
    EXPECT_EQ(words.getType(), Runaround::kBoundingBox);
    EXPECT_FALSE(words.isEnabled());

    // Has to exist before the reads below, or their messages would not be captured.
    ScopedLogCapture log;
    Runaround hostile;
    // NaN compares false with every limit, so a plain range check would not catch it; it must end
    // as 0. A finite but huge value is held at kMaxOutset instead.
    hostile.readAttributes({{"outset", "nan"}});
    EXPECT_EQ(hostile.getOutset(), 0.0);
    hostile.readAttributes({{"outset", "1e30"}});
    EXPECT_EQ(hostile.getOutset(), Runaround::kMaxOutset);
    EXPECT_TRUE(log.contains("Runaround::readAttributes() outset"));
}

TEST(RunaroundFunctions, FilterKeepsWhatMeetsTheBoxAndSubtractCutsIt)
{
    TrackedSpread spread;
    FakeGraphicNode& inside = spread.add("inside");
    inside.enableRunaround(20, 20, 10, 10, 0);
    FakeGraphicNode& touching = spread.add("touching");
    // Starts at x = 50, exactly on the right edge of the 50 by 50 box. A shared edge counts as
    // meeting, so the filter, which edits the set in place, keeps it.
    touching.enableRunaround(50, 0, 10, 10, 0);
    FakeGraphicNode& away = spread.add("away");
    away.enableRunaround(200, 200, 10, 10, 0);

    std::set<LEGraphic_IF*> graphics{&inside, &touching, &away};
    filterRunaroundsByBounds(graphics, PWBounds(50, 50));
    EXPECT_EQ(graphics, (std::set<LEGraphic_IF*>{&inside, &touching}));

    PWPathDef result;
    EXPECT_TRUE(subtractRunaroundOutlines({&inside}, PWPathDef(PWBounds(50, 50)), result));
    EXPECT_EQ(result.contours().size(), 2u);  // the frame and the hole the graphic cuts
    // The hole lies wholly inside the frame, so the outer bounds do not change; only the contour
    // count shows that something was cut.
    expectBounds(result.bounds(), 0, 0, 50, 50);
}

/// Two frames in flows and a runaround graphic stacked between them.
class RunaroundTrackerTest : public ::testing::Test {
protected:
    RunaroundTrackerTest()
        : lower(spread.add("lower frame")), graphic(spread.add("graphic")), upper(spread.add("upper frame"))
    {
        lower.flow = &lowerFlow;
        lower.frame = PWBounds(100, 100);
        upper.flow = &upperFlow;
        upper.frame = PWBounds(100, 100);
        // Lies inside the 100 by 100 area of both frames, so stacking order alone decides which of
        // them has to wrap around it.
        graphic.enableRunaround(10, 10, 10, 10, 0);
        spread.tracker.addRunaroundGraphic(graphic);
    }

    // Sorted by address, so the order of the requests does not matter. Repeats are kept, so a flow
    // laid out twice makes a comparison fail.
    std::vector<Flow*> relaidFlows() const
    {
        std::vector<Flow*> flows;
        for (const RecordingTextLayout::Request& request : layout.requests)
            flows.push_back(request.flow);
        std::sort(flows.begin(), flows.end());
        return flows;
    }

    // Members are destroyed in reverse order, so the recorder outlives the flows and the spread
    // declared after it.
    RecordingTextLayout layout;
    Flow lowerFlow;
    Flow upperFlow;
    TrackedSpread spread;
    // References are initialised in the order declared here, whatever the order in the
    // constructor's list. Each add() stacks a node on top of the last, so reordering these three
    // lines changes the stacking, and all three must stay below spread.
    FakeGraphicNode& lower;
    FakeGraphicNode& graphic;
    FakeGraphicNode& upper;
};

TEST_F(RunaroundTrackerTest, RescanNumbersGraphicsInStackingOrder)
{
    spread.tracker.rescan();
    EXPECT_FALSE(spread.tracker.needsRescan());
    ASSERT_EQ(spread.tracker.flowGraphics().size(), 2u);
    ASSERT_EQ(spread.tracker.runaroundGraphics().size(), 1u);
    // Frames and runarounds share one numbering: lower 0, graphic 1, upper 2. The gap between the
    // two flow entries is the graphic's place.
    EXPECT_EQ(spread.tracker.flowGraphics()[0].graphic, &lower);
    EXPECT_EQ(spread.tracker.flowGraphics()[0].order, 0);
    EXPECT_EQ(spread.tracker.getStackingOrder(graphic), 1);
    EXPECT_EQ(spread.tracker.flowGraphics()[1].order, 2);

    EXPECT_EQ(spread.tracker.getRunaroundsAbove(lower), (std::set<LEGraphic_IF*>{&graphic}));
    EXPECT_TRUE(spread.tracker.getRunaroundsAbove(upper).empty());
}

TEST_F(RunaroundTrackerTest, MembershipChangesRelayoutEveryFramedFlowOnce)
{
    spread.tracker.reflowAfterGraphicsChanged({&graphic});
    // Nothing was rescanned beforehand, so the flow of the upper frame is laid out too, although
    // its wrap stays empty. std::min and std::max put the expected pair in the address order that
    // relaidFlows() returns.
    EXPECT_EQ(relaidFlows(), (std::vector<Flow*>{std::min(&lowerFlow, &upperFlow), std::max(&lowerFlow, &upperFlow)}));
    EXPECT_EQ(lower.wrap().size(), 1u);
    EXPECT_TRUE(upper.wrap().empty());
}

TEST_F(RunaroundTrackerTest, ARunaroundChangeRelaysOutExactlyTheFlowsItOverlaps)
{
    FakeGraphicNode& farFrame = spread.add("far frame");
    Flow farFlow;
    farFrame.flow = &farFlow;
    farFrame.frame = PWBounds(PWPosition(500, 500), PWPosition(600, 600));
    spread.tracker.rescanAndRelayout();
    // A frame below the runaround but away from it, placed under everything.
    spread.root.detachChild(&farFrame);
    // Fetched after the detach, so it stands at the first of the remaining children. Inserting
    // there puts the far frame at the bottom, where the graphic lies above it and can affect it.
    std::unique_ptr<IterRWI_IF<LE_IF*>> first = spread.root.getChildIterator();
    // Detached, the frame is ours until the root takes it back.
    spread.root.insertChild(*first, std::unique_ptr<LE_IF>(&farFrame));
    spread.tracker.rescanAndRelayout();
    // Drops the requests made while setting up, so that only those caused by the moves below are
    // counted.
    layout.requests.clear();

    // Moving within the lower frame changes its wrap only; the far frame and the frame
    // above are not touched.
    graphic.moveRunaround(30, 30);
    spread.tracker.reflowAfterGraphicsChanged({&graphic});
    EXPECT_EQ(relaidFlows(), std::vector<Flow*>{&lowerFlow});

    // Onto the far frame: the lower frame loses its wrap and the far frame gains one.
    layout.requests.clear();
    graphic.moveRunaround(550, 550);
    spread.tracker.reflowAfterGraphicsChanged({&graphic});
    EXPECT_EQ(relaidFlows(), (std::vector<Flow*>{std::min(&lowerFlow, &farFlow), std::max(&lowerFlow, &farFlow)}));

    // Once the frames took their new wraps (as laying them out does), a change that moves
    // nothing relays out nothing.
    for (FakeGraphicNode* frame : {&lower, &upper, &farFrame})
        frame->applyWrapChange();
    layout.requests.clear();
    spread.tracker.reflowAfterGraphicsChanged({&graphic});
    EXPECT_TRUE(layout.requests.empty());
}

TEST_F(RunaroundTrackerTest, ARunaroundBelowAFrameAffectsNoFlow)
{
    // The upper frame covers the graphic too, but lies above it.
    spread.tracker.rescanAndRelayout();
    graphic.moveRunaround(30, 30);
    std::set<Flow*> flows;
    spread.tracker.collectAffectedFlows({&graphic}, flows);
    EXPECT_EQ(flows, std::set<Flow*>{&lowerFlow});
    flows.clear();
    // The lower frame has order 0 itself, and only orders strictly below the given one count, so
    // nothing is added. The set was cleared first because the call adds to what it is given.
    spread.tracker.collectFlowsBelow(0, flows);
    EXPECT_TRUE(flows.empty());
}

TEST(RunaroundTracker, WithoutRunaroundsFramesSeeNothingAbove)
{
    TrackedSpread spread;
    FakeGraphicNode& frame = spread.add("frame");
    Flow flow;
    frame.flow = &flow;
    spread.tracker.rescan();
    EXPECT_TRUE(spread.tracker.getRunaroundsAbove(frame).empty());
    spread.tracker.rescanAndUpdateWraps();
    // The frame is in a flow, but with no runaround on the spread the update passes it by and does
    // not set an empty wrap.
    EXPECT_EQ(frame.wrapUpdates, 0);
}

} // namespace
} // namespace Q7_NS

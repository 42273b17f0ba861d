#include "core_engine/geometry/q7_path.h"
#include "core_engine/tools/q7_drag_rect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Q7_NS {
namespace {

// Writes down every notification with its point, in order.
class RecordingTool : public DragNotification_IF {
public:
    void dragStarted(const PWPosition& p) override { log.push_back("started " + text(p)); }
    void dragUpdated(const PWPosition& p) override { log.push_back("updated " + text(p)); }
    void dragRectFinished(const PWPosition& p) override { log.push_back("finished " + text(p)); }
    std::vector<std::string> log;

private:
    static std::string text(const PWPosition& p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
};

void expectBounds(const PWBounds& b, double x, double y, double w, double h)
{
    EXPECT_TRUE(b.valid);
    EXPECT_EQ(b.kind, PWBounds::Area);
    EXPECT_NEAR(b.origin.x, x, 1e-4);
    EXPECT_NEAR(b.origin.y, y, 1e-4);
    EXPECT_NEAR(b.extents.width, w, 1e-4);
    EXPECT_NEAR(b.extents.height, h, 1e-4);
}

TEST(DragRect, NotifiesItsOwnerOnlyWhileActive)
{
    RecordingTool tool;
    DragRect drag(&tool);
    drag.update(PWPosition(5, 5));
    drag.finish(PWPosition(5, 5));
    EXPECT_TRUE(tool.log.empty());
    EXPECT_EQ(drag.state(), DragRect::kIdle);
    EXPECT_EQ(drag.currentPosition(), PWPosition(0, 0));

    drag.start(PWPosition(1, 2));
    drag.update(PWPosition(3, 4));
    drag.finish(PWPosition(7, 8)); // the snapped point, not the last update
    drag.update(PWPosition(9, 9));
    drag.finish(PWPosition(9, 9));
    EXPECT_EQ(tool.log, (std::vector<std::string>{"started 1,2", "updated 3,4", "finished 7,8"}));
    EXPECT_EQ(drag.state(), DragRect::kFinished);
    EXPECT_EQ(drag.currentPosition(), PWPosition(3, 4));

    drag.start(PWPosition(4, 4)); // a finished drag restarts
    EXPECT_EQ(drag.state(), DragRect::kActive);
    EXPECT_EQ(drag.currentPosition(), PWPosition(4, 4));
}

TEST(DragRect, ClicksAndStraightDragsHaveNoBounds)
{
    const PWPathDef reference(PWBounds(PWPosition(0, 0), PWPosition(2, 1)));
    DragRect drag;
    EXPECT_FALSE(drag.getBounds(reference, false, false).valid); // idle
    drag.start(PWPosition(3, 3));
    EXPECT_FALSE(drag.getBounds(reference, false, false).valid); // a click
    drag.update(PWPosition(10, 3));
    EXPECT_FALSE(drag.getBounds(reference, true, true).valid); // horizontal
    drag.update(PWPosition(3, -4));
    EXPECT_FALSE(drag.getBounds(reference, false, true).valid); // vertical
}

TEST(DragRect, BoundsFollowTheFlags)
{
    // Reference 2:1; the drag goes 10 left and 4 down from (20, 20).
    const PWPathDef reference(PWBounds(PWPosition(0, 0), PWPosition(2, 1)));
    DragRect drag;
    drag.start(PWPosition(20, 20));
    drag.update(PWPosition(10, 16));

    expectBounds(drag.getBounds(reference, false, false), 10, 16, 10, 4);
    // Constrained: 2:1 fitted into 10 x 4 is 8 x 4, still up-left (here: left and down) of the start.
    expectBounds(drag.getBounds(reference, true, false), 12, 16, 8, 4);
    // From the centre: the start is the centre, twice the drag.
    expectBounds(drag.getBounds(reference, false, true), 10, 16, 20, 8);
    const PWBounds both = drag.getBounds(reference, true, true);
    expectBounds(both, 12, 16, 16, 8);
    EXPECT_NEAR(both.centre.x, 20, 1e-6);
    EXPECT_NEAR(both.centre.y, 20, 1e-6);
}

} // namespace
} // namespace Q7_NS

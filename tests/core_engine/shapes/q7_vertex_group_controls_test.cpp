/*
 * Checks the drag controls a shape offers for the vertices of its outline. A control holds groups
 * of pointers into the outline: group 0 is the vertex, and later groups are its Bezier handles.
 * moveGroup writes through those pointers, so the tests drag a control and then read the shape's
 * path. Handles are carried along with their vertex; when one handle is dragged, the opposite one
 * turns with it at a smooth joint and stays put at a corner. Controls belong to one outline, so
 * after a copy, a restore or an assignment they are asked for again.
 */
#include "core_engine/shapes/q7_vertex_group_controls.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/shapes/q7_shape_builders.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Q7_NS {
namespace {

using test::curveAt;
using test::polyLine;

PWBezierDef bezier(const PWPosition& p0, const PWPosition& p1, const PWPosition& p2, const PWPosition& p3)
{
    return cubicBezier(p0, p1, p2, p3);
}

/// Clones of the shape's controls, which move the points of the shape's own outline.
PWVertexGroupControls controlsOf(const GenericShape& shape)
{
    // The clones point into the outline the shape holds at this moment, so the shape has to
    // outlive them.
    PWVertexGroupControls controls;
    shape.copyControls(controls);
    return controls;
}

PWPosition at(const PWVertexGroup& group)
{
    // Reads the position through the group's first pointer at the time of the call. The value
    // returned does not follow later moves, and the group must not be empty.
    return *group.points.front();
}

TEST(VertexGroupControls, ClosedPolyLineRectangleHasOneControlPerCorner)
{
    PWContourDef contour;
    // Five points for four corners: the last repeats the first. With the contour closed and its
    // ends marked coincident below, the two share one control.
    contour.appendCurve(polyLine({{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}}), /*join=*/false);
    contour.setClosed(true);
    contour.setEndPointsCoincident(true);
    GenericShape shape(PWPathDef(contour), /*constrained=*/false);
    PWVertexGroupControls controls = controlsOf(shape);
    const PWPathDef& path = shape.getPath();
    ASSERT_EQ(controls.size(), 4u);
    for (const PWVertexGroupControl_IFWrapper& control : controls)
        EXPECT_EQ(control.groupCount(), 1u);

    // The first control is the closing joint: it moves both ends of the poly-line.
    EXPECT_EQ(controls[0].getPrimaryGroup().points.size(), 2u);
    // If one end alone moved, the outline would tear open at the joint, so both ends are read
    // back.
    controls[0].moveGroup(0, PWPosition(-1, -1));
    const PWCurve_IF& line = path.contours().front().curves().front();
    EXPECT_EQ(line.firstPoint(), PWPosition(-1, -1));
    EXPECT_EQ(line.lastPoint(), PWPosition(-1, -1));
}

TEST(VertexGroupControls, OpenPolyLineMovesOnlyTheDraggedPoint)
{
    PWPathDef source;
    source.appendContour(polyLine({{0, 0}, {5, 5}, {10, 0}}), /*update=*/true);
    GenericShape shape(source, /*constrained=*/false);
    PWVertexGroupControls controls = controlsOf(shape);
    const PWPathDef& path = shape.getPath();
    ASSERT_EQ(controls.size(), 3u);
    controls[1].moveGroup(7, PWPosition(5, 8));  // any index moves a single vertex
    const PWCurve_IF& line = path.contours().front().curves().front();
    std::list<PWPosition> points;
    line.appendPoints(points);
    const std::vector<PWPosition> moved(points.begin(), points.end());
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0], PWPosition(0, 0));
    EXPECT_EQ(moved[1], PWPosition(5, 8));
    EXPECT_EQ(moved[2], PWPosition(10, 0));
}

TEST(VertexGroupControls, VertexBetweenSegmentAndBezierDragsItsHandle)
{
    PWContourDef contour;
    contour.appendCurve(PWLineSegDef(PWPosition(0, 0), PWPosition(5, 0)), false);
    contour.appendCurve(bezier({5, 0}, {6, 2}, {8, 2}, {10, 0}), true);
    GenericShape shape(PWPathDef(contour), /*constrained=*/false);
    PWVertexGroupControls controls = controlsOf(shape);
    const PWPathDef& path = shape.getPath();
    // One control per vertex. The segment's start has no handle, and the joint has one, on its
    // Bezier side.
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0].groupCount(), 1u);
    ASSERT_EQ(controls[1].groupCount(), 2u);
    ASSERT_EQ(controls[2].groupCount(), 2u);  // the open end keeps its handle too

    // Going from (5, 0) to (5, 1) is an offset of (0, 1), which the handle shares: (6, 2) becomes
    // (6, 3). Both curves hold the joint, so both copies have to move.
    controls[1].moveGroup(0, PWPosition(5, 1));
    const PWContour_IF& moved = path.contours().front();
    EXPECT_EQ(curveAt(moved, 0).lastPoint(), PWPosition(5, 1));
    EXPECT_EQ(curveAt(moved, 1).firstPoint(), PWPosition(5, 1));
    EXPECT_EQ(curveAt(moved, 1).pointAt(1), PWPosition(6, 3));

    // A handle moves alone and leaves its vertex at (5, 1). The segment has no handle on the other
    // side that would have to stay in line.
    controls[1].moveGroup(1, PWPosition(4, 4));
    EXPECT_EQ(curveAt(moved, 1).pointAt(1), PWPosition(4, 4));
    EXPECT_EQ(curveAt(moved, 1).firstPoint(), PWPosition(5, 1));
    EXPECT_EQ(at(controls[2].getGroup(1)), PWPosition(8, 2));
}

TEST(VertexGroupControls, SmoothEllipseVertexKeepsItsHandlesInLine)
{
    GenericShape shape(PWPathDef(buildEllipseContour(1.0, 400, PWPosition())), /*constrained=*/false);
    PWVertexGroupControls controls = controlsOf(shape);
    const PWPathDef& path = shape.getPath();
    ASSERT_EQ(controls.size(), 4u);
    for (const PWVertexGroupControl_IFWrapper& control : controls)
        EXPECT_EQ(control.groupCount(), 3u);

    // The first control is the top of the circle, where the first and last quarters meet.
    PWVertexGroupControl_IFWrapper& top = controls[0];
    EXPECT_EQ(at(top.getPrimaryGroup()), PWPosition(0, 1));
    const PWPosition next = at(top.getGroup(2));
    // Measured before the drag, because the opposite handle must keep this length, about 0.55 on
    // the unit circle.
    const double nextLength = (next - PWPosition(0, 1)).length();
    top.moveGroup(1, PWPosition(-2, 1.5));
    EXPECT_EQ(at(top.getGroup(1)), PWPosition(-2, 1.5));
    // The other handle turns to the opposite direction and keeps its own length.
    PWPosition direction = PWPosition(0, 1) - PWPosition(-2, 1.5);
    // (2, -0.5) becomes about (0.970, -0.243), which puts the opposite handle near (0.536, 0.866).
    direction.normalise();
    EXPECT_POSITION_NEAR(at(top.getGroup(2)), PWPosition(0, 1) + direction * nextLength, 1e-12);

    // Moving the vertex carries both handles by the same offset.
    const PWPosition before1 = at(top.getGroup(1));
    const PWPosition before2 = at(top.getGroup(2));
    top.moveGroup(0, PWPosition(0, 2));
    EXPECT_POSITION_NEAR(at(top.getGroup(1)), before1 + PWPosition(0, 1), 1e-12);
    EXPECT_POSITION_NEAR(at(top.getGroup(2)), before2 + PWPosition(0, 1), 1e-12);
    // The top is also the end of the last quarter, so that curve has to follow or the circle would
    // open.
    EXPECT_EQ(path.contours().front().curves().back().lastPoint(), PWPosition(0, 2));
}

TEST(VertexGroupControls, CornerBetweenBeziersMovesHandlesIndependently)
{
    PWContourDef contour;
    // The handles (3, 2) and (5, 2) both lie above the joint (4, 0), not on one line through it,
    // so this joint is a corner and dragging one handle leaves the other where it was.
    contour.appendCurve(bezier({0, 0}, {1, 2}, {3, 2}, {4, 0}), false);
    contour.appendCurve(bezier({4, 0}, {5, 2}, {7, 2}, {8, 0}), true);
    GenericShape shape(PWPathDef(contour), /*constrained=*/false);
    PWVertexGroupControls controls = controlsOf(shape);
    ASSERT_EQ(controls.size(), 3u);
    PWVertexGroupControl_IFWrapper& joint = controls[1];
    ASSERT_EQ(joint.groupCount(), 3u);
    joint.moveGroup(2, PWPosition(6, -3));
    EXPECT_EQ(at(joint.getGroup(2)), PWPosition(6, -3));
    EXPECT_EQ(at(joint.getGroup(1)), PWPosition(3, 2));
    // An index past the last group gives the last one: 9 returns the same object as 2.
    EXPECT_EQ(&joint.getGroup(9), &joint.getGroup(2));
}

TEST(VertexGroupControls, HandleDroppedOnItsVertexIsKeptAHairAway)
{
    GenericShape shape(PWPathDef(buildEllipseContour(1.0, 400, PWPosition())), /*constrained=*/false);
    PWVertexGroupControls controls = controlsOf(shape);
    PWVertexGroupControl_IFWrapper& top = controls[0];
    const PWPosition other = at(top.getGroup(2));
    // Constructed before the move so that the message falls within the capture. The text looked
    // for stops short of the line number, which may change.
    ScopedLogCapture log;
    top.moveGroup(1, PWPosition(0, 1));
    EXPECT_TRUE(log.contains("PWAsymmetricTangentialSmoother::Tried to set the start to the mid, line "));
    // On the vertex itself the handle would have no direction for the opposite one to turn to. It
    // is put 1e-6 away along both axes instead, and the opposite handle stays as it was. The
    // constant is the float 1e-6f widened to double, and it is compared exactly.
    EXPECT_EQ(at(top.getGroup(1)), PWPosition(0, 1) + PWPosition(-9.999999974752427e-07, -9.999999974752427e-07));
    EXPECT_EQ(at(top.getGroup(2)), other);
}

TEST(VertexGroupControls, WrappersCloneAndRefuseToBeEmpty)
{
    PWPathDef source;
    source.appendContour(polyLine({{0, 0}, {5, 5}}), /*update=*/true);
    GenericShape shape(source, /*constrained=*/false);
    PWVertexGroupControls controls = controlsOf(shape);
    ASSERT_EQ(controls.size(), 2u);
    const PWVertexGroupControl_IFWrapper copy = controls[0];
    EXPECT_NE(copy.get(), controls[0].get());
    // The copy is a control of its own, yet its group holds the same pointers, so either of the
    // two moves the same outline.
    EXPECT_EQ(copy.getPrimaryGroup().points, controls[0].getPrimaryGroup().points);

    PWVertexGroupControl_IFWrapper empty;
    EXPECT_THROW(empty.groupCount(), Q7ProgramError);
    // Copying an empty wrapper is allowed and gives another empty one; it is asking it for its
    // groups that throws.
    const PWVertexGroupControl_IFWrapper emptyCopy = empty;
    EXPECT_EQ(emptyCopy.get(), nullptr);

    // Building again replaces the controls the shape has; appending would leave 4.
    buildVertexGroupControls(shape);
    EXPECT_EQ(shape.getControlCount(), 2u);
}

TEST(VertexGroupControls, MoveTheOutlineTheShapeHoldsWhenTheyAreAskedFor)
{
    PWPathDef source;
    source.appendContour(polyLine({{0, 0}, {5, 5}}), /*update=*/true);
    GenericShape shape(source, /*constrained=*/false);
    // Asks for the controls before the copy is made, so that a copy which kept controls of the
    // first outline would be caught below.
    ASSERT_EQ(shape.getControlCount(), 2u);
    // Walks down from the shape on each call, because its outline may have been replaced since the
    // last one.
    const auto firstPoint = [](const GenericShape& of) {
        return of.getPath().contours().front().curves().front().firstPoint();
    };

    // A copy's controls move the copy's outline, not the one it was copied from.
    GenericShape copy(shape);
    copy.getControl(0)->moveGroup(0, PWPosition(1, 1));
    EXPECT_EQ(firstPoint(copy), PWPosition(1, 1));
    EXPECT_EQ(firstPoint(shape), PWPosition(0, 0));

    // An outline put back from its snapshot is a new one: the controls asked for next move it.
    shape.saveGeometry();
    // Used between saving and restoring, so the shape has controls on the outline about to be
    // replaced. If they were kept, the later move to (3, 3) would leave the restored outline at
    // (0, 0).
    shape.getControl(0)->moveGroup(0, PWPosition(2, 2));
    shape.restoreGeometry();
    EXPECT_EQ(firstPoint(shape), PWPosition(0, 0));
    shape.getControl(0)->moveGroup(0, PWPosition(3, 3));
    EXPECT_EQ(firstPoint(shape), PWPosition(3, 3));

    // So is an outline assigned whole.
    PWPathDef triangle;
    triangle.appendContour(polyLine({{0, 0}, {4, 0}, {4, 4}}), /*update=*/true);
    shape.assignOutline(triangle);
    // An open poly-line of three points has three controls; a list left over from the old outline
    // would still have two.
    ASSERT_EQ(shape.getControlCount(), 3u);
    shape.getControl(0)->moveGroup(0, PWPosition(-1, 0));
    EXPECT_EQ(firstPoint(shape), PWPosition(-1, 0));
}

} // namespace
} // namespace Q7_NS

/*
 * Builds the outlines of ready-made shapes in local coordinates: polygons, arrows, callouts, a
 * cloud and a page. Straight-sided shapes hand a point list to closedPolyLineContour, while curved
 * ones append Bezier, arc or polyline pieces to a contour, then close and update it. Shapes made
 * of several separate outlines are returned as a PWPathDef instead of a single contour. The first
 * builders scale with the width, height or radius passed in; the rest use fixed coordinates, so
 * another size needs a transform afterwards.
 */
#include "core_engine/shapes/q7_polygon_builders.h"

#include "core_engine/shapes/q7_contour_transform_p.h"
#include "core_engine/shapes/q7_shape_builders.h"

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_polyline.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace Q7_NS {

using namespace shapes_detail;

PWContourDef buildIsoscelesTriangleContour(double w, double h)
{
    return closedPolyLineContour({{0.0, 0.0}, {w / 2.0, h}, {w, 0.0}});
}

PWContourDef buildRightAngleTriangleContour(double w, double h)
{
    return closedPolyLineContour({{0.0, 0.0}, {0.0, h}, {w, 0.0}});
}

PWContourDef buildRhombusContour(double w, double h)
{
    return closedPolyLineContour({{0.0, h / 2.0}, {w / 2.0, h}, {w, h / 2.0}, {w / 2.0, 0.0}});
}

PWContourDef buildParallelogramContour(double w, double h)
{
    return closedPolyLineContour({{0.0, 0.0}, {0.2 * w, h}, {w, h}, {0.8 * w, 0.0}});
}

PWContourDef buildTrapezoidContour(double w, double h)
{
    // The top edge is not centred: for w = 100 it runs from x = 25 to x = 60, leaving slopes 25
    // and 40 wide.
    return closedPolyLineContour({{0.0, 0.0}, {0.25 * w, h}, {0.6 * w, h}, {w, 0.0}});
}

// Walks round a circle of the given radius about the origin, one vertex per step of a. An odd
// count keeps a vertex at (0, radius); an even count starts half a step on, so an edge lies across
// the top. Four sides therefore give an axis-aligned square with corners at about 0.707 * radius,
// not a diamond.
PWContourDef buildRegularPolygonContour(double radius, unsigned sides)
{
    const double a = -2.0 * std::numbers::pi / static_cast<double>(sides);
    PWPosition vertex(0.0, radius);
    if (sides % 2 == 0 && std::fabs(a / 2.0) >= kPWTolerance)
        vertex = rotateAboutOrigin(vertex, a / 2.0);

    std::vector<PWPosition> vertices;
    vertices.reserve(sides);
    // The step is constant, so its sine and cosine are computed once. A step below the tolerance
    // leaves the vertex where it is.
    const bool turns = std::fabs(a) >= kPWTolerance;
    const double c = std::cos(a);
    const double s = std::sin(a);
    for (unsigned i = 0; i < sides; ++i) {
        vertices.push_back(vertex);
        if (turns)
            vertex = PWPosition(vertex.x * c - vertex.y * s, vertex.x * s + vertex.y * c);
    }
    return closedPolyLineContour(vertices);
}

PWContourDef buildSingleArrowContour()
{
    return closedPolyLineContour({{0, 3}, {4, 3}, {4, 4}, {6, 2}, {4, 0}, {4, 1}, {0, 1}});
}

PWContourDef buildArrowWithChevronContour()
{
    // The last point, (2, 2), cuts the notch into the tail: the closing edge returns from it to
    // (0, 3).
    return closedPolyLineContour({{0, 3}, {4, 3}, {4, 4}, {6, 2}, {4, 0}, {4, 1}, {0, 1}, {2, 2}});
}

PWContourDef buildTwoWayArrowContour()
{
    return closedPolyLineContour({{0, 2}, {2, 4}, {2, 3}, {6, 3}, {6, 4}, {8, 2}, {6, 0}, {6, 1}, {2, 1}, {2, 0}});
}

PWContourDef buildTwoWayRightAngleArrowContour()
{
    return closedPolyLineContour({{0, 2}, {2, 4}, {2, 3}, {4, 3}, {4, 5}, {3, 5},
                            {5, 7}, {7, 5}, {6, 5}, {6, 1}, {2, 1}, {2, 0}});
}

PWContourDef buildThreeWayRightAngleArrowContour()
{
    return closedPolyLineContour({{0, 0}, {2, 2}, {2, 1}, {8, 1}, {8, 2}, {10, 0}, {8, -2}, {8, -1}, {6, -1},
                            {6, -3}, {7, -3}, {5, -5}, {3, -3}, {4, -3}, {4, -1}, {2, -1}, {2, -2}});
}

PWContourDef buildFourWayRightAngleArrowContour()
{
    return closedPolyLineContour({{0, 0}, {2, 2}, {2, 1}, {4, 1}, {4, 3}, {3, 3}, {5, 5}, {7, 3},
                            {6, 3}, {6, 1}, {8, 1}, {8, 2}, {10, 0}, {8, -2}, {8, -1}, {6, -1},
                            {6, -3}, {7, -3}, {5, -5}, {3, -3}, {4, -3}, {4, -1}, {2, -1}, {2, -2}});
}

PWContourDef buildRectangularCalloutContour()
{
    // The tail leaves the bottom edge at x = 4, reaches its tip at (0, -5) and returns at x = 2.
    return closedPolyLineContour({{0, 0}, {0, 8}, {12, 8}, {12, 0}, {4, 0}, {0, -5}, {2, 0}});
}

PWContourDef buildCrossContour()
{
    return closedPolyLineContour({{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}, {2, 2},
                            {3, 2}, {3, 1}, {2, 1}, {2, 0}, {1, 0}, {1, 1}});
}

PWContourDef buildBlockRightAngleContour()
{
    return closedPolyLineContour({{0, 0}, {0, 90}, {60, 90}, {60, 60}, {30, 60}, {30, 0}});
}

PWContourDef buildBlockNContour()
{
    return closedPolyLineContour({{0, 0}, {0, 90}, {90, 90}, {90, 0}, {60, 0}, {60, 60}, {30, 60}, {30, 0}});
}

PWContourDef buildSplatContour()
{
    return closedPolyLineContour({{1.5, 0.5}, {0, 3}, {2, 2}, {3, 5}, {4, 2}, {6, 4}, {6, 2},
                            {9, 4}, {7, 1}, {8, -1}, {7, -1}, {8, -4}, {6, -2}, {5, -3},
                            {5, -2}, {3, -4}, {3, -2}, {0, -4}, {2, -1}, {0, -1}});
}

PWPathDef buildArrowWithBarsContour()
{
    PWPathDef path;
    // Bars 0.5, 1 and 1.5 wide, each followed by a gap of 0.5, so the arrow starts at x = 4.5.
    const PWPosition bars[3][2] = {{{0, -1}, {0.5, 1}}, {{1, -1}, {2, 1}}, {{2.5, -1}, {4, 1}}};
    for (const auto& bar : bars)
        path.appendContour(PWContourDef(PWBounds(bar[0], bar[1])), /*update=*/false);
    path.appendContour(closedPolyLineContour({{4.5, 1}, {6.5, 1}, {6.5, 2}, {8.5, 0}, {6.5, -2}, {6.5, -1}, {4.5, -1}}),
                       /*update=*/false);
    // The appends above skip their updates, so this one call covers all four contours.
    path.update();
    return path;
}

PWContourDef buildCurvedArrowContour()
{
    const double k = kPWQuarterArcHandle;
    const PWOrientation quarterTurn(1.5707963267948966);
    PWBezierDef d = cubicBezier({0.0, 0.0}, {0.0, k}, {kPWOneMinusHandle, 1.0}, {1.0, 1.0});
    // Keeps the unrotated arc, because d is turned in place next.
    const PWBezierDef e = d;

    // The pieces' own coordinates do not meet, so the outline relies on join. Laid end to end, the
    // outer arcs run (0, 0), (-1, 1), (0, 2); the head shifts the end to (0, 1.5); the inner arcs
    // return through (-0.5, 1) to (0, 0.5), and closing adds the tail edge.
    PWContourDef contour;
    rotateCurveAboutOrigin(quarterTurn, d);
    d.update();
    contour.appendCurve(d, /*join=*/false);
    contour.appendCurve(e, /*join=*/true);

    PWPolyLineDef head;
    for (const PWPosition& p : {PWPosition(0, 1), PWPosition(0, 1.25), PWPosition(0.5, 0.75),
                                PWPosition(0, 0.25), PWPosition(0, 0.5)})
        head.appendPoint(p);
    head.update();
    contour.appendCurve(head, /*join=*/true);

    d = cubicBezier({0.5, 0.5}, {kPWHalfMinusHalfHandle, 0.5}, {0.0, kPWHalfHandle}, {0.0, 0.0});
    contour.appendCurve(d, /*join=*/true);
    rotateCurveAboutOrigin(quarterTurn, d);
    d.update();
    contour.appendCurve(d, /*join=*/true);

    contour.setClosed(true);
    contour.update();
    return contour;
}

PWContourDef buildEllipticalCalloutContour()
{
    // The two angles are 340 and 250 degrees, so the ends of the arc lie 90 degrees apart. The
    // tail supplies one side of the pointer and closing the contour supplies the other.
    PWContourDef contour = buildCircularArcContour(5.934119456780721, 4.363323129985824, 4.0, PWPosition(4.0, 4.0));
    PWLineSegDef tail(PWPosition(3.0, 0.0), PWPosition(0.0, -4.0));
    contour.appendCurve(tail, /*join=*/true);
    contour.setClosed(true);
    contour.update();
    return contour;
}

PWContourDef buildCloudContour()
{
    PWBezierDef bump = cubicBezier({0.0, 0.0}, {3.0, 3.0}, {6.0, 3.0}, {9.0, 0.0});
    PWContourDef contour;
    for (int i = 0; i < 9; ++i) {
        // Each pass turns the same bump a further 40 degrees about its start at the origin. Nine
        // turns make 360, so the nine equal chords sum to zero and the ring ends where it began;
        // changing the count or the angle alone would break that.
        rotateCurveAboutOrigin(PWOrientation(-0.6981317007977318), bump);
        bump.update();
        contour.appendCurve(bump, /*join=*/true);
    }
    contour.setClosed(true);
    contour.update();
    return contour;
}

PWPathDef buildCloudCalloutContour()
{
    PWPathDef path;
    // Updated at once because the bounds are read on the next line.
    path.appendContour(buildCloudContour(), /*update=*/true);
    const PWBounds cloud = path.contours().front().bounds();

    const double radii[4] = {2.0, 1.66, 1.33, 1.0};
    const double shares[4] = {0.5, 0.666, 0.833, 1.0};
    // Offset from the cloud's centre to the last bubble's centre. The shares place the shrinking
    // bubbles along it: the first goes halfway, the last the full distance.
    const PWPosition v = PWPosition(cloud.origin.x, cloud.origin.y - 0.65 * cloud.extents.height) - cloud.centre;
    for (int i = 0; i < 4; ++i) {
        PWContourDef bubble = buildEllipseContour(radii[i], 50, cloud.centre);
        translateContour(v * shares[i], bubble);
        bubble.update();
        path.appendContour(bubble, /*update=*/true);
    }
    return path;
}

PWContourDef buildPageContour()
{
    PWPolyLineDef sheet;
    for (const PWPosition& p : {PWPosition(0, 8), PWPosition(8, 8), PWPosition(8, 1)})
        sheet.appendPoint(p);
    sheet.update();
    PWContourDef contour;
    contour.appendCurve(sheet, /*join=*/false);
    PWBezierDef wave = cubicBezier({8.0, 1.0}, {5.0, 2.0}, {3.0, -2.0}, {0.0, 0.0});
    // No join is needed: the wave already starts at the sheet's last point, (8, 1). It ends at (0,
    // 0), leaving the left edge to the closing step.
    contour.appendCurve(wave, /*join=*/false);
    contour.setClosed(true);
    contour.update();
    return contour;
}

PWPathDef buildRectangleWithHoleContour()
{
    PWPolyLineDef square;
    for (const PWPosition& p : {PWPosition(0, 0), PWPosition(0, 100), PWPosition(100, 100), PWPosition(100, 0)})
        square.appendPoint(p);
    square.update();
    PWPathDef path;
    path.appendContour(square, /*update=*/false);
    path.appendContour(buildEllipseContour(25.0, 400, PWPosition(50.0, 50.0)), /*update=*/false);
    // The square was appended as four points with three edges; closing adds the fourth, and must
    // come before the update.
    path.closeAll();
    path.update();
    return path;
}

} // namespace Q7_NS

#pragma once

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"

namespace Q7_NS {

// Preset outlines made of straight edges, arrows, callouts and composites. A poly-line
// outline is one closed contour holding a single poly-line whose closing edge is implicit.

PWContourDef buildIsoscelesTriangleContour(double width, double height);
PWContourDef buildRightAngleTriangleContour(double width, double height);
PWContourDef buildRhombusContour(double width, double height);
PWContourDef buildParallelogramContour(double width, double height);
/// The short side runs from 0.25 W to 0.6 W: the trapezoid is not symmetric.
PWContourDef buildTrapezoidContour(double width, double height);
/// N vertices on the circle of radius R about the origin, clockwise, the first at (0, R) or,
/// for even N, half a step round so that a side crosses +y. N = 0 gives no points.
PWContourDef buildRegularPolygonContour(double radius, unsigned sides);

PWContourDef buildSingleArrowContour();
PWContourDef buildTwoWayArrowContour();
PWContourDef buildTwoWayRightAngleArrowContour();
PWContourDef buildThreeWayRightAngleArrowContour();
PWContourDef buildFourWayRightAngleArrowContour();
PWContourDef buildArrowWithChevronContour();
PWContourDef buildRectangularCalloutContour();
PWContourDef buildCrossContour();
PWContourDef buildBlockRightAngleContour();
PWContourDef buildBlockNContour();
PWContourDef buildSplatContour();

/// Three bars and an arrow: four closed contours.
PWPathDef buildArrowWithBarsContour();
PWContourDef buildCurvedArrowContour();
PWContourDef buildEllipticalCalloutContour();
PWContourDef buildCloudContour();
/// The cloud and four shrinking bubbles: five closed contours.
PWPathDef buildCloudCalloutContour();
PWContourDef buildPageContour();
/// A square and a circle inside it (not marked as a hole): two closed contours.
PWPathDef buildRectangleWithHoleContour();

} // namespace Q7_NS

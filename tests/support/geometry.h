#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_curve.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <list>
#include <ostream>
#include <vector>

namespace Q7_NS {

/// Prints a curve kind by name in failed assertions.
void PrintTo(PWCurveType type, std::ostream* out);

} // namespace Q7_NS

namespace Q7_NS::test {

/// Whether two positions agree within the tolerance in x and in y; a failure prints both.
::testing::AssertionResult near(const PWPosition& actual, const PWPosition& expected, double tolerance = 1e-9);

#define EXPECT_POSITION_NEAR(actual, expected, tolerance) \
    EXPECT_TRUE(::Q7_NS::test::near((actual), (expected), (tolerance)))

/// Valid bounds from a corner and the extents.
PWBounds box(double x, double y, double width, double height);

/// An updated poly-line through the points.
PWPolyLineDef polyLine(std::initializer_list<PWPosition> points);

/// An updated contour of line segments through the points, in order, joined.
PWContourDef segmentContour(std::initializer_list<PWPosition> points, bool closed);

std::vector<PWPosition> toVector(const std::list<PWPosition>& points);

/// Every defining point of every curve, in order (joints appear twice).
std::vector<PWPosition> definingPoints(const PWContour_IF& contour);

/// The outline's points as the contour lists them (joints once, closed outlines closed).
std::vector<PWPosition> outlinePoints(const PWContour_IF& contour);

/// The point at a radius and an angle (radians) from the centre.
PWPosition polar(double radius, double angle, const PWPosition& centre = PWPosition());

/// The point of a cubic Bezier at the parameter t, from its control points.
PWPosition bezierAt(const PWCurve_IF& curve, double t);

/// The same curves, of the same kinds and point counts, with every defining point within the
/// tolerance of the other's.
::testing::AssertionResult sameCurvesWithin(const PWContour_IF& actual, const PWContour_IF& expected,
                                            double tolerance);

/// A closed path of one contour that holds every kind of curve: a poly-line, a cubic and a
/// quadratic Bezier and a line segment.
PWPathDef curvedPath();

/// The contour's curve at a position in its list; the index must be below the curve count.
const PWCurve_IFWrapper& curveAt(const PWContour_IF& contour, size_t index);

} // namespace Q7_NS::test

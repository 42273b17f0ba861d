/*
 * Compares points and contours for the shape tests, and hands a contour's points over in a form an
 * assertion can index. positionNear holds the one tolerance rule; EXPECT_POSITION_NEAR wraps it
 * for single points and sameCurvesWithin applies it point by point. The other helpers read a
 * contour's curves or compute a point to compare with. None of them keeps state.
 */
#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <vector>

namespace Q7_NS::test {

// The tolerance is taken per axis and includes its limit: with 0.5, a point off by (0.5, 0.5)
// passes although it lies about 0.71 away. A NaN coordinate fails, because its comparison is
// false.
inline ::testing::AssertionResult positionNear(const PWPosition& actual, const PWPosition& expected,
                                               double tolerance)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual (" << actual.x << ", " << actual.y << ") expected ("
                                         << expected.x << ", " << expected.y << ") within " << tolerance;
}

#define EXPECT_POSITION_NEAR(actual, expected, tolerance) \
    EXPECT_TRUE(::Q7_NS::test::positionNear((actual), (expected), (tolerance)))

/// Every defining point of every curve, in order (joints appear twice).
inline std::vector<PWPosition> definingPoints(const PWContour_IF& contour)
{
    std::vector<PWPosition> points;
    for (const PWCurve_IFWrapper& curve : contour.curves()) {
        for (size_t i = 0; i < curve.pointCount(); ++i)
            points.push_back(curve.pointAt(i));
    }
    return points;
}

/// The outline's points as the contour lists them (joints once, closed outlines closed).
inline std::vector<PWPosition> outlinePoints(const PWContour_IF& contour)
{
    std::list<PWPosition> points;
    // appendPoints fills a std::list, hence the copy into a vector, which tests can index.
    contour.appendPoints(points);
    return std::vector<PWPosition>(points.begin(), points.end());
}

inline PWPosition polar(double radius, double angle, const PWPosition& centre = PWPosition())
{
    return centre + PWPosition(radius * std::cos(angle), radius * std::sin(angle));
}

/// The point of a cubic Bezier at the parameter t, from its control points.
inline PWPosition bezierAt(const PWCurve_IF& curve, double t)
{
    // Points 0 to 3 are read, so the curve must have four. At t = 0.5 their weights are 1/8, 3/8,
    // 3/8 and 1/8.
    const double u = 1.0 - t;
    return curve.pointAt(0) * (u * u * u) + curve.pointAt(1) * (3 * u * u * t) + curve.pointAt(2) * (3 * u * t * t)
        + curve.pointAt(3) * (t * t * t);
}

inline const PWCurve_IF& curveAt(const PWContour_IF& contour, size_t index)
{
    // The index is not checked: it must be below curves().size(), or the iterator runs past the
    // end.
    auto it = contour.curves().begin();
    std::advance(it, index);
    return *it;
}

/// The same curves, of the same types and point counts, with every defining point within
/// the tolerance of the other's.
inline ::testing::AssertionResult sameCurvesWithin(const PWContour_IF& actual, const PWContour_IF& expected,
                                                   double tolerance)
{
    // The loop below tests for the end of the actual list alone, so unequal counts must be turned
    // away first.
    if (actual.curves().size() != expected.curves().size())
        return ::testing::AssertionFailure() << actual.curves().size() << " curves, expected "
                                             << expected.curves().size();
    size_t index = 0;
    for (auto a = actual.curves().begin(), e = expected.curves().begin(); a != actual.curves().end();
         ++a, ++e, ++index) {
        // Equal point counts let the inner loop use one index for both curves.
        if (a->typeCode() != e->typeCode() || a->pointCount() != e->pointCount())
            return ::testing::AssertionFailure() << "curve " << index << " differs in type or point count";
        for (size_t i = 0; i < a->pointCount(); ++i) {
            const ::testing::AssertionResult near = positionNear(a->pointAt(i), e->pointAt(i), tolerance);
            if (!near)
                return ::testing::AssertionFailure() << "curve " << index << " point " << i << ": "
                                                     << near.message();
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace Q7_NS::test

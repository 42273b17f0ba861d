/*
 * Shared helpers for the geometry tests. The builders turn literal corner lists into poly-lines
 * and contours that have already been updated, so lengths and bounds can be read at once. The
 * comparison and conversion helpers then let results be checked against literal points.
 */
#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/foundation/q7_xml_archiver.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_polyline.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <list>
#include <sstream>
#include <string>
#include <vector>

namespace Q7_NS::test {

inline std::string written(const Persist_IF& object)
{
    std::ostringstream out;
    XMLArchiver archiver(out);
    object.persist(archiver);
    return out.str();
}

// Each axis is compared on its own and the limit is inclusive, so a tolerance of 0 demands exact
// equality. A NaN coordinate fails the check.
inline ::testing::AssertionResult near(const PWPosition& actual, const PWPosition& expected, double tolerance = 1e-9)
{
    if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not within " << tolerance
                                         << " of (" << expected.x << ", " << expected.y << ")";
}

inline PWPolyLineDef polyLine(std::initializer_list<PWPosition> points)
{
    PWPolyLineDef line;
    for (const PWPosition& p : points)
        line.appendPoint(p);
    line.update();
    return line;
}

inline std::vector<PWPosition> toVector(const std::list<PWPosition>& points)
{
    return std::vector<PWPosition>(points.begin(), points.end());
}

/// A contour of line segments through the points, in order, joined.
inline PWContourDef segmentContour(std::initializer_list<PWPosition> points, bool closed)
{
    PWContourDef contour;
    const std::vector<PWPosition> v(points);
    // Writing i + 1 < size keeps an empty list from wrapping around; fewer than two points give no
    // curves. The closing side is not appended as a curve, only flagged through setClosed.
    for (size_t i = 0; i + 1 < v.size(); ++i)
        contour.appendCurve(PWLineSegDef(v[i], v[i + 1]), /*join=*/true);
    contour.setClosed(closed);
    contour.update();
    return contour;
}

} // namespace Q7_NS::test

/*
 * Declares a curve made of exactly two points, together with the values derived from them. Queries
 * such as length, angle and bounds return stored members without recomputing, while the non-const
 * point accessors hand out references into the point list. The class cannot notice writes through
 * those references, so the order is to edit the points, call update, then query.
 */
#pragma once

#include "core_engine/geometry/q7_curve.h"

#include <vector>

namespace Q7_NS {

/// A straight segment; caches its length, unit direction and angle.
class PWLineSegDef : public PWLineSegment_IF {
public:
    PWLineSegDef(const PWPosition& start, const PWPosition& end);
    // Copying takes the cached values along with the points, so a copy is exactly as fresh or as
    // stale as its source.
    PWLineSegDef(const PWLineSegDef&) = default;
    PWLineSegDef& operator=(const PWLineSegDef&) = default;
    ~PWLineSegDef() override = default;

    void persist(Archiver_IF& archiver) const override;
    std::unique_ptr<PWCurve_IF> clone() const override;
    const char* typeName() const override { return "LINE SEGMENT"; }
    PWCurveType typeCode() const override { return PWCurveType::LineSegment; }
    PWBounds bounds() const override { return m_bounds; }
    void update() override;
    std::unique_ptr<IterRW_IF<PWPosition>> pointsRW() override;
    std::unique_ptr<IterRO_IF<PWPosition>> pointsRO() const override;
    size_t pointCount() const override { return 2; }
    double length() const override { return m_length; }
    void appendPoints(std::list<PWPosition>& points) const override;
    void appendFlattened(std::list<PWPosition>& points, unsigned stepCount) const override;
    PWLocation locationAtDistance(double distance) const override;
    PWLocation startLocation() const override;
    PWLocation endLocation() const override;
    const PWPosition& firstPoint() const override { return m_points[0]; }
    const PWPosition& lastPoint() const override { return m_points[1]; }
    PWPosition& firstPoint() override { return m_points[0]; }
    PWPosition& lastPoint() override { return m_points[1]; }
    // The index is not checked: 0 is the start, 1 is the end, and anything else reads outside the
    // vector.
    const PWPosition& pointAt(size_t index) const override { return m_points[index]; }
    PWPosition& pointAt(size_t index) override { return m_points[index]; }

    const PWPosition& startPoint() const override { return m_points[0]; }
    PWPosition& startPoint() override { return m_points[0]; }
    const PWPosition& endPoint() const override { return m_points[1]; }
    PWPosition& endPoint() override { return m_points[1]; }
    bool hasDirection() const override { return m_hasDirection; }
    double angle() const override { return m_angle; }

    /// What a segment works out from its two points, besides its bounds.
    struct Measures {
        // The defaults describe a segment of no length, the same state measure reports for
        // coincident ends apart from the length it computes.
        double length = 0.0;
        PWPosition direction;
        double angle = 0.0;
        bool hasDirection = false;
    };
    /// The measures of the segment from start to end, without making one (and its point list).
    static Measures measure(const PWPosition& start, const PWPosition& end);

private:
    // Holds two elements from construction on; the accessors index 0 and 1 without testing the
    // size, so nothing may shrink it.
    std::vector<PWPosition> m_points;
    PWBounds m_bounds;
    double m_length = 0.0;
    PWPosition m_direction;
    double m_angle = 0.0;
    // Tells a real angle of 0.0, a segment pointing along +x, from the 0.0 stored when the ends
    // coincide.
    bool m_hasDirection = false;
};

} // namespace Q7_NS

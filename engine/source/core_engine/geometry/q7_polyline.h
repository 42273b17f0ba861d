#pragma once

#include "core_engine/geometry/q7_curve.h"

#include <list>
#include <vector>

namespace Q7_NS {

/// A poly-line through its points in order.
class PWPolyLineDef : public PWPolyLine_IF {
public:
    PWPolyLineDef();
    /// The closed outline of the bounds: four corners and the first again; invalid bounds
    /// give an empty poly-line.
    explicit PWPolyLineDef(const PWBounds& bounds);
    PWPolyLineDef(const PWPolyLineDef&) = default;
    PWPolyLineDef& operator=(const PWPolyLineDef&) = default;
    ~PWPolyLineDef() override = default;

    void persist(Archiver_IF& archiver) const override;
    std::unique_ptr<PWCurve_IF> clone() const override;
    const char* typeName() const override { return "POLYLINE"; }
    PWCurveType typeCode() const override { return PWCurveType::PolyLine; }
    PWBounds bounds() const override { return m_bounds; }
    void update() override;
    std::unique_ptr<IterRW_IF<PWPosition>> pointsRW() override;
    std::unique_ptr<IterRO_IF<PWPosition>> pointsRO() const override;
    size_t pointCount() const override { return m_points.size(); }
    double length() const override { return m_length; }
    void appendPoints(std::list<PWPosition>& points) const override;
    void appendFlattened(std::list<PWPosition>& points, unsigned stepCount) const override;
    /// With fewer than two points: the point (or the origin) with angle 0.
    PWLocation locationAtDistance(double distance) const override;
    PWLocation startLocation() const override;
    PWLocation endLocation() const override;
    /// Throw Q7RangeError on a poly-line without points.
    const PWPosition& firstPoint() const override;
    const PWPosition& lastPoint() const override;
    PWPosition& firstPoint() override;
    PWPosition& lastPoint() override;
    const PWPosition& pointAt(size_t index) const override { return m_points[index]; }
    PWPosition& pointAt(size_t index) override { return m_points[index]; }

    void clear() override;
    void appendPoint(const PWPosition& position) override { m_points.push_back(position); }

    const std::vector<PWPosition>& points() const { return m_points; }

private:
    // A document's outlines are copied into the nodes that fill and stroke them: the points
    // lie side by side, with no links between them.
    std::vector<PWPosition> m_points;
    PWBounds m_bounds;
    double m_length = 0.0;
};

/// Appends the corners origin, (x, y + h), (x + w, y + h), (x + w, y) of valid bounds;
/// invalid bounds append nothing.
void appendRectangleCorners(const PWBounds& bounds, PWPolyLine_IF& polyLine);

} // namespace Q7_NS

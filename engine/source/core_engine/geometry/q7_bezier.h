#pragma once

#include "core_engine/geometry/q7_curve.h"
#include "core_engine/geometry/q7_polyline.h"

#include <cstdint>
#include <list>
#include <vector>

namespace Q7_NS {

/// A Bezier curve of any order (3 conic, 4 cubic). Its outline is a flattening sampled
/// evenly in the parameter from the control points of the last `update`; bounds, length and
/// locations read that flattening. Documents hold tens of thousands of these curves, so the
/// curve keeps only those control points and the flattening's bounds and length, and samples
/// the points again, to the same bits, when they are asked for.
class PWBezierDef : public PWBezier_IF {
public:
    /// `order` control points at (0, 0); nothing is computed until `update`. The step count
    /// is used as an unsigned 16-bit number, and a count below 2 samples 2 points.
    PWBezierDef(uint64_t order, unsigned stepCount);
    PWBezierDef(const PWBezierDef&) = default;
    PWBezierDef& operator=(const PWBezierDef&) = default;
    ~PWBezierDef() override = default;

    void persist(Archiver_IF& archiver) const override;
    std::unique_ptr<PWCurve_IF> clone() const override;
    const char* typeName() const override { return "BEZIER"; }
    PWCurveType typeCode() const override { return PWCurveType::Bezier; }
    PWBounds bounds() const override { return m_bounds; }
    void update() override;
    std::unique_ptr<IterRW_IF<PWPosition>> pointsRW() override;
    std::unique_ptr<IterRO_IF<PWPosition>> pointsRO() const override;
    size_t pointCount() const override { return m_controlPoints.size(); }
    double length() const override { return m_length; }
    void appendPoints(std::list<PWPosition>& points) const override;
    void appendFlattened(std::list<PWPosition>& points, unsigned stepCount) const override;
    PWLocation locationAtDistance(double distance) const override;
    PWLocation startLocation() const override;
    PWLocation endLocation() const override;
    const PWPosition& firstPoint() const override { return m_controlPoints.front(); }
    const PWPosition& lastPoint() const override { return m_controlPoints.back(); }
    PWPosition& firstPoint() override { return m_controlPoints.front(); }
    PWPosition& lastPoint() override { return m_controlPoints.back(); }
    const PWPosition& pointAt(size_t index) const override { return m_controlPoints[index]; }
    PWPosition& pointAt(size_t index) override { return m_controlPoints[index]; }

    PWBounds controlBounds() const override { return m_controlBounds; }

    uint64_t order() const { return m_order; }
    unsigned stepCount() const { return m_stepCount; }

private:
    /// Bare coordinates, without the virtual table a position carries.
    struct Sample {
        double x;
        double y;
    };

    /// The flattening sampled again from the control points of the last `update`.
    std::vector<Sample> flattening() const;

    uint64_t m_order;
    std::vector<PWPosition> m_controlPoints;
    PWBounds m_controlBounds;
    /// The control points as the last `update` saw them (none before it).
    std::vector<Sample> m_flattenedControls;
    PWBounds m_bounds;
    double m_length = 0.0;
    unsigned m_stepCount;
};

/// Appends the curve of the control points sampled at `stepCount` parameters evenly spaced
/// from 0 to 1 (de Casteljau). The count is taken as an unsigned 16-bit number; below 2 it
/// samples the two ends.
void appendBezierSamples(const std::vector<PWPosition>& controlPoints, unsigned stepCount,
                         std::list<PWPosition>& points);

} // namespace Q7_NS

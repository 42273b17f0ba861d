#pragma once

#include "core_engine/foundation/q7_iterators.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_value_types.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

namespace Q7_NS {

class Archiver_IF;

/// The kinds of curve. The numbers are fixed: they are the type codes that curves report and
/// that stored and exchanged outlines carry.
enum class PWCurveType : int32_t {
    LineSegment = 0,
    PolyLine = 1,
    Bezier = 2,
};

/// One piece of an outline: a poly-line, a line segment or a Bezier curve. Bounds, length and
/// flattening are caches, valid only after `update`; every point edit leaves them stale.
class PWCurve_IF : public Persist_IF {
public:
    ~PWCurve_IF() override = default;

    virtual std::unique_ptr<PWCurve_IF> clone() const = 0;
    /// "POLYLINE", "LINE SEGMENT" or "BEZIER".
    virtual const char* typeName() const = 0;
    virtual PWCurveType typeCode() const = 0;
    virtual PWBounds bounds() const = 0;
    virtual void update() = 0;
    /// Iterators over the defining points, positioned at the first one; the caller owns them.
    virtual std::unique_ptr<IterRW_IF<PWPosition>> pointsRW() = 0;
    virtual std::unique_ptr<IterRO_IF<PWPosition>> pointsRO() const = 0;
    virtual size_t pointCount() const = 0;
    /// Arc length in millimetres.
    virtual double length() const = 0;
    /// Appends copies of the outline points (a Bezier's cached flattening).
    virtual void appendPoints(std::list<PWPosition>& points) const = 0;
    /// Appends the outline sampled with the step count (only Beziers sample again).
    virtual void appendFlattened(std::list<PWPosition>& points, unsigned stepCount) const = 0;
    virtual PWLocation locationAtDistance(double distance) const = 0;
    virtual PWLocation startLocation() const = 0;
    virtual PWLocation endLocation() const = 0;
    virtual const PWPosition& firstPoint() const = 0;
    virtual const PWPosition& lastPoint() const = 0;
    virtual PWPosition& firstPoint() = 0;
    virtual PWPosition& lastPoint() = 0;
    /// No range test: callers pass an index below `pointCount`.
    virtual const PWPosition& pointAt(size_t index) const = 0;
    virtual PWPosition& pointAt(size_t index) = 0;

protected:
    PWCurve_IF() = default;
    PWCurve_IF(const PWCurve_IF&) = default;
    PWCurve_IF& operator=(const PWCurve_IF&) = default;
};

/// A curve through any number of points.
class PWPolyLine_IF : public PWCurve_IF {
public:
    /// Removes every point; bounds and length keep their values until `update`.
    virtual void clear() = 0;
    /// Appends a copy; the caches are not updated.
    virtual void appendPoint(const PWPosition& position) = 0;
};

/// A straight segment from a start to an end point.
class PWLineSegment_IF : public PWCurve_IF {
public:
    virtual const PWPosition& startPoint() const = 0;
    virtual PWPosition& startPoint() = 0;
    virtual const PWPosition& endPoint() const = 0;
    virtual PWPosition& endPoint() = 0;
    /// False when the segment is too short to have a direction.
    virtual bool hasDirection() const = 0;
    /// Radians, the cached direction's angle.
    virtual double angle() const = 0;
};

/// A Bezier curve of three (conic) or four (cubic) control points.
class PWBezier_IF : public PWCurve_IF {
public:
    virtual PWBounds controlBounds() const = 0;
};

/// Owns one curve (possibly none) and forwards every operation to it; copying wraps a clone.
/// The element type of a contour's curve list.
class PWCurve_IFWrapper : public PWCurve_IF {
public:
    PWCurve_IFWrapper() = default;
    /// Takes ownership.
    explicit PWCurve_IFWrapper(std::unique_ptr<PWCurve_IF> curve) : m_curve(std::move(curve)) {}
    PWCurve_IFWrapper(const PWCurve_IFWrapper& other);
    PWCurve_IFWrapper(PWCurve_IFWrapper&& other) noexcept = default;
    PWCurve_IFWrapper& operator=(const PWCurve_IFWrapper& other);
    PWCurve_IFWrapper& operator=(PWCurve_IFWrapper&& other) noexcept = default;
    ~PWCurve_IFWrapper() override = default;

    PWCurve_IF* get() const { return m_curve.get(); }

    void persist(Archiver_IF& archiver) const override;
    /// A clone of the wrapped curve, not a wrapper.
    std::unique_ptr<PWCurve_IF> clone() const override;
    const char* typeName() const override { return held().typeName(); }
    PWCurveType typeCode() const override { return held().typeCode(); }
    PWBounds bounds() const override { return held().bounds(); }
    void update() override { held().update(); }
    std::unique_ptr<IterRW_IF<PWPosition>> pointsRW() override { return held().pointsRW(); }
    std::unique_ptr<IterRO_IF<PWPosition>> pointsRO() const override { return held().pointsRO(); }
    size_t pointCount() const override { return held().pointCount(); }
    double length() const override { return held().length(); }
    void appendPoints(std::list<PWPosition>& points) const override { held().appendPoints(points); }
    void appendFlattened(std::list<PWPosition>& points, unsigned stepCount) const override
    {
        held().appendFlattened(points, stepCount);
    }
    PWLocation locationAtDistance(double distance) const override { return held().locationAtDistance(distance); }
    PWLocation startLocation() const override { return held().startLocation(); }
    PWLocation endLocation() const override { return held().endLocation(); }
    const PWPosition& firstPoint() const override { return held().firstPoint(); }
    const PWPosition& lastPoint() const override { return held().lastPoint(); }
    PWPosition& firstPoint() override { return held().firstPoint(); }
    PWPosition& lastPoint() override { return held().lastPoint(); }
    const PWPosition& pointAt(size_t index) const override { return held().pointAt(index); }
    PWPosition& pointAt(size_t index) override { return held().pointAt(index); }

private:
    /// Throws Q7ProgramError when the wrapper is empty.
    PWCurve_IF& held() const;

    std::unique_ptr<PWCurve_IF> m_curve;
};

/// The curves of a contour, in outline order.
using PWCurveList = std::list<PWCurve_IFWrapper>;

} // namespace Q7_NS

#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_curve.h"

#include <list>
#include <memory>
#include <vector>

namespace Q7_NS {

class PWContour_IF;

/// The coincident points of one editable outline position. The pointers point into the
/// contour's curves and stay valid only while no curve is added or removed.
struct PWVertexGroup {
    std::vector<PWPosition*> points;
    /// On the outline (curve ends and joints, poly-line and segment points); false for the
    /// inner control points of a Bezier curve.
    bool isVertex = false;
    /// Outline on both sides: a joint, or an end of a closed contour.
    bool hasBothNeighbours = false;
    PWContour_IF* contour = nullptr;
};

/// One connected outline: a chain of curves, each starting where the previous one ends.
/// The contour owns its curves (adding stores a clone); bounds and length are caches valid
/// after `update`.
class PWContour_IF : public Persist_IF {
public:
    ~PWContour_IF() override = default;

    virtual std::unique_ptr<PWContour_IF> clone() const = 0;
    virtual const PWCurveList& curves() const = 0;
    virtual PWCurveList& curves() = 0;
    /// Appends a clone; with join, the clone is moved to start on the previous curve's end.
    virtual void appendCurve(const PWCurve_IF& curve, bool join) = 0;
    /// Inserts a clone before `position` and joins from it; a position that is not one of
    /// this contour's curves appends. Returns the inserted curve's position.
    virtual PWCurveList::iterator insertCurve(PWCurveList::iterator position, const PWCurve_IF& curve) = 0;
    /// Deletes the curve, joins from the next one and returns its position; a position that
    /// is not one of this contour's curves changes nothing and gives the end.
    virtual PWCurveList::iterator eraseCurve(PWCurveList::iterator position) = 0;
    virtual void clearCurves() = 0;
    virtual bool isEmpty() const = 0;
    /// Appends the contour's vertex groups: the closing joint first when the end points
    /// coincide, otherwise the first point first.
    virtual void getControllers(std::list<PWVertexGroup>& groups) = 0;
    virtual void update() = 0;
    virtual PWBounds bounds() const = 0;
    virtual bool isClosed() const = 0;
    virtual void setClosed(bool closed) = 0;
    virtual bool isHole() const = 0;
    virtual void setHole(bool hole) = 0;
    /// Turning it on moves the last curve's end onto the first curve's start.
    virtual void setEndPointsCoincident(bool coincident) = 0;
    virtual bool endPointsCoincident() const = 0;
    virtual PWPosition startPosition() const = 0;
    /// The start position for a closed contour.
    virtual PWPosition endPosition() const = 0;
    virtual double length() const = 0;
    virtual PWLocation getPosTanNormal(const double& distance) const = 0;
    /// The outline's points without repeated joints; a closed contour whose end points do
    /// not coincide ends with its start point again.
    virtual void appendPoints(std::list<PWPosition>& points) const = 0;
    /// As `appendPoints`, each curve flattened with `count` steps.
    virtual void appendFlattened(std::list<PWPosition>& points, int count) const = 0;

protected:
    PWContour_IF() = default;
    PWContour_IF(const PWContour_IF&) = default;
    PWContour_IF& operator=(const PWContour_IF&) = default;
};

/// The contour implementation; writes "Contour".
class PWContourDef : public PWContour_IF {
public:
    PWContourDef() = default;
    /// Copies the flags and caches and appends a clone of every curve without joining.
    explicit PWContourDef(const PWContour_IF& source);
    /// The closed rectangle of the bounds: one poly-line through the four corners, updated.
    explicit PWContourDef(const PWBounds& bounds);
    PWContourDef(const PWContourDef& other);
    PWContourDef& operator=(const PWContourDef& other);
    ~PWContourDef() override = default;

    void persist(Archiver_IF& archiver) const override;
    /// Sets is_closed, is_hole and end_points_coincident from attributes whose value is
    /// exactly "true"; other values and attributes are ignored.
    void readAttributes(const AttributeList& attributes);

    std::unique_ptr<PWContour_IF> clone() const override;
    const PWCurveList& curves() const override { return m_curves; }
    PWCurveList& curves() override { return m_curves; }
    void appendCurve(const PWCurve_IF& curve, bool join) override;
    PWCurveList::iterator insertCurve(PWCurveList::iterator position, const PWCurve_IF& curve) override;
    PWCurveList::iterator eraseCurve(PWCurveList::iterator position) override;
    void clearCurves() override { m_curves.clear(); }
    bool isEmpty() const override { return m_curves.empty(); }
    void getControllers(std::list<PWVertexGroup>& groups) override;
    void update() override;
    PWBounds bounds() const override { return m_bounds; }
    bool isClosed() const override { return m_isClosed; }
    void setClosed(bool closed) override { m_isClosed = closed; }
    bool isHole() const override { return m_isHole; }
    void setHole(bool hole) override { m_isHole = hole; }
    void setEndPointsCoincident(bool coincident) override;
    bool endPointsCoincident() const override { return m_endPointsCoincident; }
    /// The origin for a contour without curves.
    PWPosition startPosition() const override;
    PWPosition endPosition() const override;
    double length() const override { return m_length; }
    /// The origin with angle 0 for a contour without curves.
    PWLocation getPosTanNormal(const double& distance) const override;
    void appendPoints(std::list<PWPosition>& points) const override;
    void appendFlattened(std::list<PWPosition>& points, int count) const override;

    /// Moves every curve from the one before `from` (or `from` itself when it is the first)
    /// to the end so that each starts on the previous curve's end. Builders call it after
    /// appending a curve without joining.
    void joinCurves(PWCurveList::iterator from);

private:
    /// The position itself when it designates one of this contour's curves, else the end.
    PWCurveList::iterator ownPosition(PWCurveList::iterator position);
    bool needsClosingSegment() const { return m_isClosed && !m_endPointsCoincident && !m_curves.empty(); }
    template <typename AppendCurve>
    void appendOutline(std::list<PWPosition>& points, AppendCurve appendCurvePoints) const;
    PWLocation closingSegmentLocation(double distance, double curvesLength) const;

    bool m_isClosed = false;
    bool m_endPointsCoincident = false;
    bool m_isHole = false;
    PWCurveList m_curves;
    PWBounds m_bounds;
    double m_length = 0.0;
};

/// Owns one contour (possibly none) and forwards every operation to it; copying wraps a
/// clone. The element type of a path's contour list.
class PWContour_IFWrapper : public PWContour_IF {
public:
    PWContour_IFWrapper() = default;
    /// Takes ownership.
    explicit PWContour_IFWrapper(std::unique_ptr<PWContour_IF> contour) : m_contour(std::move(contour)) {}
    PWContour_IFWrapper(const PWContour_IFWrapper& other);
    PWContour_IFWrapper(PWContour_IFWrapper&& other) noexcept = default;
    PWContour_IFWrapper& operator=(const PWContour_IFWrapper& other);
    PWContour_IFWrapper& operator=(PWContour_IFWrapper&& other) noexcept = default;
    ~PWContour_IFWrapper() override = default;

    PWContour_IF* get() const { return m_contour.get(); }

    void persist(Archiver_IF& archiver) const override;
    /// A clone of the wrapped contour, not a wrapper.
    std::unique_ptr<PWContour_IF> clone() const override;
    const PWCurveList& curves() const override { return held().curves(); }
    PWCurveList& curves() override { return held().curves(); }
    void appendCurve(const PWCurve_IF& curve, bool join) override { held().appendCurve(curve, join); }
    PWCurveList::iterator insertCurve(PWCurveList::iterator position, const PWCurve_IF& curve) override
    {
        return held().insertCurve(position, curve);
    }
    PWCurveList::iterator eraseCurve(PWCurveList::iterator position) override { return held().eraseCurve(position); }
    void clearCurves() override { held().clearCurves(); }
    bool isEmpty() const override { return held().isEmpty(); }
    void getControllers(std::list<PWVertexGroup>& groups) override { held().getControllers(groups); }
    void update() override { held().update(); }
    PWBounds bounds() const override { return held().bounds(); }
    bool isClosed() const override { return held().isClosed(); }
    void setClosed(bool closed) override { held().setClosed(closed); }
    bool isHole() const override { return held().isHole(); }
    void setHole(bool hole) override { held().setHole(hole); }
    void setEndPointsCoincident(bool coincident) override { held().setEndPointsCoincident(coincident); }
    bool endPointsCoincident() const override { return held().endPointsCoincident(); }
    PWPosition startPosition() const override { return held().startPosition(); }
    PWPosition endPosition() const override { return held().endPosition(); }
    double length() const override { return held().length(); }
    PWLocation getPosTanNormal(const double& distance) const override { return held().getPosTanNormal(distance); }
    void appendPoints(std::list<PWPosition>& points) const override { held().appendPoints(points); }
    void appendFlattened(std::list<PWPosition>& points, int count) const override
    {
        held().appendFlattened(points, count);
    }

private:
    /// Throws Q7ProgramError when the wrapper is empty.
    PWContour_IF& held() const;

    std::unique_ptr<PWContour_IF> m_contour;
};

/// Rotates the contour about the origin by the orientation's angle (skipped below the
/// tolerance), one vertex group at a time so that joints move once. Caches are left stale.
void rotateContour(const PWOrientation& orientation, PWContour_IF& contour);

/// A closed, updated contour of one poly-line through the points in order; the closing side
/// runs from the last point back to the first, which is not repeated.
PWContourDef closedPolyLineContour(const std::vector<PWPosition>& points);

} // namespace Q7_NS

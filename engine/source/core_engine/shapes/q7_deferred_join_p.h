#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_curve.h"

#include <cstddef>
#include <list>
#include <memory>

namespace Q7_NS::shapes_detail {

/// Stands in for a working contour while its corners are decorated in order, so that a
/// corner's insertion does not walk the rest of the outline. Inserting at the corner's place
/// joins the new curve and the outgoing curve at once, as the contour itself does; the curves
/// beyond are marked as owing the join, and each is moved once, to start where the curve
/// before it ends, when the chain reaches it. Many joins so become one translation per
/// curve: the result is the contour's own but for the rounding that the separate
/// translations would have carried along (far below a nanometre). Every other operation
/// first brings the whole contour up to date and then forwards to it.
///
/// Curves edited through pointers rather than through this object must be brought up to date
/// first with `prepareCorner`.
class PWDeferredJoinContour : public PWContour_IF {
public:
    explicit PWDeferredJoinContour(PWContourDef& target);
    PWDeferredJoinContour(const PWDeferredJoinContour&) = delete;
    PWDeferredJoinContour& operator=(const PWDeferredJoinContour&) = delete;
    ~PWDeferredJoinContour() override = default;

    /// Brings every curve up to and including the corner's outgoing one (all of them for the
    /// end) up to date, and takes that position, which must be one of the target's own, as
    /// the one where insertions may be deferred.
    void prepareCorner(PWCurveList::iterator outPosition);
    /// Joins every curve that still owes it.
    void finish();

    void persist(Archiver_IF& archiver) const override;
    std::unique_ptr<PWContour_IF> clone() const override;
    const PWCurveList& curves() const override;
    PWCurveList& curves() override;
    void appendCurve(const PWCurve_IF& curve, bool join) override;
    /// At the prepared position: the deferred insertion. Anywhere else: the target's own.
    PWCurveList::iterator insertCurve(PWCurveList::iterator position, const PWCurve_IF& curve) override;
    PWCurveList::iterator eraseCurve(PWCurveList::iterator position) override;
    void clearCurves() override;
    bool isEmpty() const override;
    void getControllers(std::list<PWVertexGroup>& groups) override;
    void update() override;
    PWBounds bounds() const override;
    bool isClosed() const override;
    void setClosed(bool closed) override;
    bool isHole() const override;
    void setHole(bool hole) override;
    void setEndPointsCoincident(bool coincident) override;
    bool endPointsCoincident() const override;
    PWPosition startPosition() const override;
    PWPosition endPosition() const override;
    double length() const override;
    PWLocation getPosTanNormal(const double& distance) const override;
    void appendPoints(std::list<PWPosition>& points) const override;
    void appendFlattened(std::list<PWPosition>& points, int count) const override;

private:
    /// Moves the first curve that owes the join to where the curve before it ends.
    void catchUpOne() const;
    /// Contour operations read and write any curve: none may owe a join then.
    PWContourDef& current() const;

    PWContourDef& m_target;
    /// Set when a curve without points makes the joining rules skip curves; every insertion
    /// is then the target's own.
    bool m_eager = false;
    bool m_prepared = false;
    PWCurveList::iterator m_preparedPosition;
    /// The curves from here to the end owe the join (none at the list's end). Catching up
    /// leaves the contour this object stands for unchanged, so reading operations may do it.
    mutable PWCurveList::iterator m_pendingFrom;
};

} // namespace Q7_NS::shapes_detail

/*
 * Lets curves be inserted at a run of corners while the joins of the curves further on wait. For
 * each corner the caller takes prepareCorner, then edits the two curves beside it, then inserts at
 * the prepared position; insertCurve settles the new and the outgoing curve and leaves
 * m_pendingFrom marking the rest. catchUpOne settles one owed join, and current() settles them all
 * before an operation that needs the curves in place is forwarded. finish has to come last,
 * because the destructor leaves owed joins undone.
 */
#include "core_engine/shapes/q7_deferred_join_p.h"

#include <cstdint>
#include <iterator>

namespace Q7_NS::shapes_detail {

namespace {

constexpr PWCurveType kLineSegmentType = PWCurveType::LineSegment;

/// The contour's own translation: the same additions, point by point. Outlines being
/// decorated are mostly line segments, whose two points are reached without an iterator.
void translateCurve(PWCurve_IF& curve, const PWPosition& offset)
{
    if (curve.typeCode() == kLineSegmentType) {
        curve.pointAt(0) += offset;
        curve.pointAt(1) += offset;
        return;
    }
    for (std::unique_ptr<IterRW_IF<PWPosition>> it = curve.pointsRW(); !it->isAtEnd(); it->next())
        it->current() += offset;
}

// A curve without points has no first or last point to join by, so a single one turns deferral off
// for the whole contour.
bool hasCurveWithoutPoints(const PWCurveList& curves)
{
    for (const PWCurve_IFWrapper& curve : curves) {
        if (curve.pointCount() == 0)
            return true;
    }
    return false;
}

} // namespace

PWDeferredJoinContour::PWDeferredJoinContour(PWContourDef& target)
    : m_target(target),
      m_eager(hasCurveWithoutPoints(target.curves())),
      m_preparedPosition(target.curves().end()),
      m_pendingFrom(target.curves().end())
{
}

void PWDeferredJoinContour::prepareCorner(PWCurveList::iterator outPosition)
{
    m_prepared = true;
    m_preparedPosition = outPosition;
    // The end stands for the closing corner, whose incoming curve is the last one, so every join
    // has to be settled.
    if (outPosition == m_target.curves().end()) {
        finish();
        return;
    }
    // The outgoing curve must be in place before the filleter trims it: a join made afterwards
    // would close the gap by shifting the whole curve. With B, C and D owing and C as outPosition,
    // B and C are moved and D goes on waiting.
    while (m_pendingFrom != m_target.curves().end()) {
        const bool reached = m_pendingFrom == outPosition;
        catchUpOne();
        if (reached)
            break;
    }
}

void PWDeferredJoinContour::finish()
{
    while (m_pendingFrom != m_target.curves().end())
        catchUpOne();
}

PWCurveList::iterator PWDeferredJoinContour::insertCurve(PWCurveList::iterator position, const PWCurve_IF& curve)
{
    // Once set, m_eager stays set, so this insertion and the later ones go through the target.
    if (curve.pointCount() == 0)
        m_eager = true;
    if (m_eager || !m_prepared || position != m_preparedPosition)
        return current().insertCurve(position, curve);

    PWCurveList& curves = m_target.curves();
    const PWCurveList::iterator after = position == curves.end() ? curves.end() : std::next(position);
    // Only the curves after the outgoing one may owe the join; anything else came from an
    // unusual order of calls and is settled first.
    if (m_pendingFrom != curves.end() && m_pendingFrom != after)
        finish();
    const PWCurveList::iterator inserted = curves.emplace(position, curve.clone());
    // A lone curve has nothing to join, and m_pendingFrom already is the end.
    if (curves.size() < 2)
        return inserted;
    // The contour's own join, carried out as far as the outgoing curve.
    PWCurveList::iterator previous = inserted == curves.begin() ? inserted : std::prev(inserted);
    // Runs at most twice: over the inserted curve, unless it is now the first, and over the
    // outgoing curve, unless the position is the end. If the incoming curve ends at (8,0) and the
    // piece runs from (0,0) to (2,2), the piece moves by (8,0) and the outgoing curve is then
    // moved to start at (10,2).
    for (PWCurveList::iterator it = std::next(previous); it != after; ++previous, ++it)
        translateCurve(*it, previous->lastPoint() - it->firstPoint());
    // A second piece at the same corner computes the same position, so nothing has to be settled
    // between the pieces.
    m_pendingFrom = after;
    return inserted;
}

void PWDeferredJoinContour::catchUpOne() const
{
    PWCurve_IF& curve = *m_pendingFrom;
    // Only insertCurve sets m_pendingFrom to anything but the end, and then behind a curve it has
    // just inserted, so there is a previous curve.
    const PWCurve_IF& previous = *std::prev(m_pendingFrom);
    const PWPosition offset = previous.lastPoint() - curve.firstPoint();
    // Already joined: adding zero would change nothing but the sign of a zero.
    if (offset.x != 0.0 || offset.y != 0.0)
        translateCurve(curve, offset);
    ++m_pendingFrom;
}

PWContourDef& PWDeferredJoinContour::current() const
{
    while (m_pendingFrom != m_target.curves().end())
        catchUpOne();
    return m_target;
}

// ---- forwarded to the contour, brought up to date ---------------------------------------

void PWDeferredJoinContour::persist(Archiver_IF& archiver) const
{
    current().persist(archiver);
}

std::unique_ptr<PWContour_IF> PWDeferredJoinContour::clone() const
{
    return current().clone();
}

const PWCurveList& PWDeferredJoinContour::curves() const
{
    return current().curves();
}

PWCurveList& PWDeferredJoinContour::curves()
{
    // The caller may erase the prepared position through the list.
    m_prepared = false;
    return current().curves();
}

void PWDeferredJoinContour::appendCurve(const PWCurve_IF& curve, bool join)
{
    current().appendCurve(curve, join);
}

PWCurveList::iterator PWDeferredJoinContour::eraseCurve(PWCurveList::iterator position)
{
    // The prepared position may be the erased one, so it is dropped. current() leaves
    // m_pendingFrom at the list's end, so that cannot point at the erased curve.
    m_prepared = false;
    return current().eraseCurve(position);
}

void PWDeferredJoinContour::clearCurves()
{
    m_prepared = false;
    current().clearCurves();
}

bool PWDeferredJoinContour::isEmpty() const
{
    // Joins move curves but add and remove none, so the answer is the same while some are owed.
    return m_target.isEmpty();
}

void PWDeferredJoinContour::getControllers(std::list<PWVertexGroup>& groups)
{
    current().getControllers(groups);
}

void PWDeferredJoinContour::update()
{
    current().update();
}

PWBounds PWDeferredJoinContour::bounds() const
{
    return current().bounds();
}

bool PWDeferredJoinContour::isClosed() const
{
    return m_target.isClosed();
}

void PWDeferredJoinContour::setClosed(bool closed)
{
    m_target.setClosed(closed);
}

bool PWDeferredJoinContour::isHole() const
{
    return m_target.isHole();
}

void PWDeferredJoinContour::setHole(bool hole)
{
    m_target.setHole(hole);
}

void PWDeferredJoinContour::setEndPointsCoincident(bool coincident)
{
    current().setEndPointsCoincident(coincident);
}

bool PWDeferredJoinContour::endPointsCoincident() const
{
    return m_target.endPointsCoincident();
}

PWPosition PWDeferredJoinContour::startPosition() const
{
    return current().startPosition();
}

PWPosition PWDeferredJoinContour::endPosition() const
{
    return current().endPosition();
}

double PWDeferredJoinContour::length() const
{
    return current().length();
}

PWLocation PWDeferredJoinContour::getPosTanNormal(const double& distance) const
{
    return current().getPosTanNormal(distance);
}

void PWDeferredJoinContour::appendPoints(std::list<PWPosition>& points) const
{
    current().appendPoints(points);
}

void PWDeferredJoinContour::appendFlattened(std::list<PWPosition>& points, int count) const
{
    current().appendFlattened(points, count);
}

} // namespace Q7_NS::shapes_detail

#include "core_engine/shapes/q7_deferred_join_p.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace Q7_NS::shapes_detail {

namespace {

constexpr PWCurveType kLineSegmentType = PWCurveType::LineSegment;

/// Calls visit on every point of the curve. Outlines being decorated are mostly line
/// segments, whose two points are reached without an iterator.
template <typename Visit>
void forEachPoint(PWCurve_IF& curve, Visit visit)
{
    if (curve.typeCode() == kLineSegmentType) {
        visit(curve.pointAt(0));
        visit(curve.pointAt(1));
        return;
    }
    for (std::unique_ptr<IterRW_IF<PWPosition>> it = curve.pointsRW(); !it->isAtEnd(); it->next())
        visit(it->current());
}

/// The contour's own translation: the same additions, point by point.
void translateCurve(PWCurve_IF& curve, const PWPosition& offset)
{
    forEachPoint(curve, [&offset](PWPosition& point) { point += offset; });
}

bool isPositiveZero(double value)
{
    return std::bit_cast<std::uint64_t>(value) == 0;
}

/// Compared bit for bit, so that runs merge only translations that end in the same place
/// to the last bit, signed zeros included.
bool sameBits(const PWPosition& a, const PWPosition& b)
{
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x)
        && std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y);
}

bool keepsUnderZeroTranslation(double value)
{
    return !std::isnan(value) && !(value == 0.0 && std::signbit(value));
}

/// Adding +0 leaves every coordinate as it is but -0 (which becomes +0) and NaN.
bool zeroTranslationKeeps(PWCurve_IF& curve)
{
    bool keeps = true;
    forEachPoint(curve, [&keeps](const PWPosition& point) {
        keeps = keeps && keepsUnderZeroTranslation(point.x) && keepsUnderZeroTranslation(point.y);
    });
    return keeps;
}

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
    if (outPosition == m_target.curves().end()) {
        finish();
        return;
    }
    while (!m_runs.empty()) {
        const bool reached = m_pendingFrom == outPosition;
        catchUpOne();
        if (reached)
            break;
    }
}

void PWDeferredJoinContour::dropLaterTranslations()
{
    m_laterCurvesRewritten = true;
    m_runs.clear();
}

void PWDeferredJoinContour::finish()
{
    while (!m_runs.empty())
        catchUpOne();
}

PWCurveList::iterator PWDeferredJoinContour::insertCurve(PWCurveList::iterator position, const PWCurve_IF& curve)
{
    if (curve.pointCount() == 0)
        m_eager = true;
    if (m_eager || !m_prepared || position != m_preparedPosition)
        return current().insertCurve(position, curve);

    PWCurveList& curves = m_target.curves();
    const PWCurveList::iterator after = position == curves.end() ? curves.end() : std::next(position);
    // Only the curves after the outgoing one may owe translations; anything else came from
    // an unusual order of calls and is settled first.
    if (!m_runs.empty() && m_pendingFrom != after)
        finish();
    const PWCurveList::iterator inserted = curves.emplace(position, curve.clone());
    if (curves.size() < 2)
        return inserted;
    // The contour's own join, carried out as far as the outgoing curve.
    PWCurveList::iterator previous = inserted == curves.begin() ? inserted : std::prev(inserted);
    for (PWCurveList::iterator it = std::next(previous); it != after; ++previous, ++it)
        translateCurve(*it, previous->lastPoint() - it->firstPoint());
    if (after == curves.end() || m_laterCurvesRewritten)
        return inserted;
    if (m_runs.empty())
        m_pendingFrom = after;
    appendRun(m_runs, previous->lastPoint(), 1);
    return inserted;
}

void PWDeferredJoinContour::catchUpOne() const
{
    PWCurve_IF& curve = *m_pendingFrom;
    if (curve.typeCode() == kLineSegmentType) {
        // A long replay touches only these two points: reach them once.
        PWPosition& first = curve.pointAt(0);
        PWPosition& last = curve.pointAt(1);
        replayRuns(first, last,
                   [&first, &last](const PWPosition& offset) {
                       first += offset;
                       last += offset;
                   },
                   [&first, &last] {
                       return keepsUnderZeroTranslation(first.x) && keepsUnderZeroTranslation(first.y)
                           && keepsUnderZeroTranslation(last.x) && keepsUnderZeroTranslation(last.y);
                   });
    } else {
        replayRuns(curve.firstPoint(), curve.lastPoint(),
                   [&curve](const PWPosition& offset) { translateCurve(curve, offset); },
                   [&curve] { return zeroTranslationKeeps(curve); });
    }
    ++m_pendingFrom;
    if (m_pendingFrom == m_target.curves().end())
        m_scratch.clear();
    m_runs.swap(m_scratch);
}

template <typename Translate, typename Keeps>
void PWDeferredJoinContour::replayRuns(const PWPosition& first, const PWPosition& last, Translate translate,
                                       Keeps zeroTranslationKeepsCurve) const
{
    std::vector<Run>& following = m_scratch;
    following.clear();
    for (const Run& run : m_runs) {
        for (size_t done = 0; done < run.count; ++done) {
            const PWPosition offset = run.end - first;
            if (isPositiveZero(offset.x) && isPositiveZero(offset.y) && zeroTranslationKeepsCurve()) {
                // Already joined: this translation and the rest of the run change nothing.
                appendRun(following, last, run.count - done);
                break;
            }
            translate(offset);
            appendRun(following, last, 1);
        }
    }
}

void PWDeferredJoinContour::appendRun(std::vector<Run>& runs, const PWPosition& end, size_t count)
{
    if (!runs.empty() && sameBits(runs.back().end, end)) {
        runs.back().count += count;
        return;
    }
    runs.push_back(Run{end, count});
}

PWContourDef& PWDeferredJoinContour::current() const
{
    while (!m_runs.empty())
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

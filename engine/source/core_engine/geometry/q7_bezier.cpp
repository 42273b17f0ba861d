/*
 * Evaluates Bezier curves of arbitrary order by de Casteljau reduction and answers outline queries
 * from the sampled points. Two sets of control points are involved: the live ones, which callers
 * can edit, and a bare-coordinate snapshot taken by `update`. Bounds, length, `appendPoints` and
 * `locationAtDistance` follow the snapshot, so an edit shows there after the next `update`. The
 * start and end locations, `appendFlattened` and `persist` read the live points at once. Both
 * kinds of sampling go through `sampleBezier`.
 */
#include "core_engine/geometry/q7_bezier.h"

#include "core_engine/geometry/q7_curve_p.h"

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_exception.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace Q7_NS {

namespace {

const char* elementName(uint64_t order)
{
    if (order == 4)
        return "CubicBezier";
    if (order == 3)
        return "ConicBezier";
    return "Bezier";
}

/// One sample would need t = 0 / 0: two samples, the ends, are the least that is defined.
unsigned sampleCount(unsigned stepCount)
{
    // The cast wraps before the minimum applies: 65546 becomes 10, while 65536 becomes 0 and is
    // then raised to 2.
    return std::max<unsigned>(static_cast<uint16_t>(stepCount), 2u);
}

/// Passes the samples to `take` in order. Control points are anything with an x and a y.
/// Curves are sampled whenever their points are read, so a conic or cubic one works on the
/// stack; the arithmetic is the positions' own, coordinate by coordinate.
template <typename Control, typename Take>
void sampleBezier(const std::vector<Control>& controlPoints, unsigned stepCount, Take take)
{
    if (controlPoints.empty())
        return;
    struct Point {
        double x;
        double y;
    };
    // Up to four control points fit in the local array; for those the heap vector has size zero.
    constexpr size_t kOnStack = 4;
    const unsigned samples = sampleCount(stepCount);
    const size_t n = controlPoints.size();
    Point onStack[kOnStack];
    std::vector<Point> onHeap(n > kOnStack ? n : 0);
    Point* const work = n > kOnStack ? onHeap.data() : onStack;
    for (unsigned i = 0; i < samples; ++i) {
        // Dividing by `samples - 1` puts the last sample at t = 1: five samples give 0, 0.25, 0.5,
        // 0.75 and 1.
        const double t = static_cast<double>(i) / static_cast<double>(samples - 1);
        const double u = 1.0 - t;
        // The reduction below overwrites `work`, so it is refilled from the control points for
        // each sample.
        for (size_t k = 0; k < n; ++k)
            work[k] = Point{controlPoints[k].x, controlPoints[k].y};
        // Pass j leaves n - j points, and the curve point ends up in `work[0]`. Going upwards in k
        // makes the in-place update valid, because `work[k]` still holds the previous pass when
        // `work[k - 1]` is written. For (0,0), (2,4), (4,0) at t = 0.5 the first pass gives (1,2),
        // (3,2) and the second (2,2). A single control point skips the passes and is emitted once
        // per sample.
        for (size_t j = 1; j < n; ++j) {
            for (size_t k = 1; k <= n - j; ++k)
                work[k - 1] = Point{work[k - 1].x * u + work[k].x * t, work[k - 1].y * u + work[k].y * t};
        }
        take(PWPosition(work[0].x, work[0].y));
    }
}

/// Reads an array of bare coordinates as positions, for the walks that poly-lines share.
template <typename Sample>
class SampleIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = PWPosition;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = PWPosition;

    SampleIterator() = default;
    explicit SampleIterator(const Sample* at) : m_at(at) {}

    // Builds the position on the fly and returns it by value, so there is no stored `PWPosition`
    // to refer to or write through.
    PWPosition operator*() const { return PWPosition(m_at->x, m_at->y); }
    SampleIterator& operator++()
    {
        ++m_at;
        return *this;
    }
    SampleIterator operator++(int)
    {
        SampleIterator before = *this;
        ++m_at;
        return before;
    }
    SampleIterator& operator--()
    {
        --m_at;
        return *this;
    }
    SampleIterator operator--(int)
    {
        SampleIterator before = *this;
        --m_at;
        return before;
    }
    bool operator==(const SampleIterator& other) const { return m_at == other.m_at; }

private:
    const Sample* m_at = nullptr;
};

template <typename Sample>
SampleIterator<Sample> samplesBegin(const std::vector<Sample>& samples)
{
    return SampleIterator<Sample>(samples.data());
}

template <typename Sample>
SampleIterator<Sample> samplesEnd(const std::vector<Sample>& samples)
{
    // For an empty vector this equals `samplesBegin`, which gives an empty range.
    return SampleIterator<Sample>(samples.data() + samples.size());
}

} // namespace

void appendBezierSamples(const std::vector<PWPosition>& controlPoints, unsigned stepCount,
                         std::list<PWPosition>& points)
{
    sampleBezier(controlPoints, stepCount, [&points](const PWPosition& sample) { points.push_back(sample); });
}

PWBezierDef::PWBezierDef(uint64_t order, unsigned stepCount)
    : m_order(order), m_stepCount(stepCount)
{
    // `firstPoint`, `lastPoint` and the end locations take the front or back of the control points
    // without checking, so zero points are refused here.
    if (order == 0)
        throw Q7DomainError("PWBezierDef", "PWBezierDef()", "a Bezier curve needs at least one control point");
    m_controlPoints.assign(order, PWPosition());
}

void PWBezierDef::persist(Archiver_IF& archiver) const
{
    ArchiverElement element = archiver.beginElement(elementName(m_order));
    for (const PWPosition& point : m_controlPoints)
        element.writeChild(point);
}

std::unique_ptr<PWCurve_IF> PWBezierDef::clone() const
{
    return std::make_unique<PWBezierDef>(*this);
}

// Works from the snapshot, not the live points, so the samples agree with the cached `m_length`
// even after a control point has been edited. Before the first `update` the snapshot is empty and
// so is the result.
std::vector<PWBezierDef::Sample> PWBezierDef::flattening() const
{
    std::vector<Sample> samples;
    samples.reserve(m_flattenedControls.empty() ? 0 : sampleCount(m_stepCount));
    sampleBezier(m_flattenedControls, m_stepCount,
                 [&samples](const PWPosition& sample) { samples.push_back(Sample{sample.x, sample.y}); });
    return samples;
}

void PWBezierDef::update()
{
    m_controlBounds = PWBounds(m_controlPoints);
    // Swapping in a new vector happens just when the point count changed; otherwise the existing
    // buffer is overwritten in place.
    if (m_flattenedControls.size() != m_controlPoints.size())
        std::vector<Sample>(m_controlPoints.size()).swap(m_flattenedControls);
    for (size_t i = 0; i < m_controlPoints.size(); ++i)
        m_flattenedControls[i] = Sample{m_controlPoints[i].x, m_controlPoints[i].y};
    // The snapshot must be complete before this call, since `flattening` reads it. Bounds and
    // length then come from one set of samples.
    const std::vector<Sample> samples = flattening();
    m_bounds = PWBounds::fromRange(samplesBegin(samples), samplesEnd(samples));
    m_length = pathLength(samplesBegin(samples), samplesEnd(samples));
}

// The iterator reaches the live control points. Call `update` after writing through it, or bounds,
// length and the flattening stay those of the old shape.
std::unique_ptr<IterRW_IF<PWPosition>> PWBezierDef::pointsRW()
{
    return std::make_unique<IterRWStdContainerAdapter<std::vector<PWPosition>>>(m_controlPoints);
}

std::unique_ptr<IterRO_IF<PWPosition>> PWBezierDef::pointsRO() const
{
    return std::make_unique<IterROStdContainerAdapter<std::vector<PWPosition>>>(m_controlPoints);
}

// Samples the live control points with the caller's step count, unlike `appendPoints`, which uses
// the snapshot and the curve's own count.
void PWBezierDef::appendFlattened(std::list<PWPosition>& points, unsigned stepCount) const
{
    appendBezierSamples(m_controlPoints, stepCount, points);
}

void PWBezierDef::appendPoints(std::list<PWPosition>& points) const
{
    sampleBezier(m_flattenedControls, m_stepCount, [&points](const PWPosition& sample) { points.push_back(sample); });
}

// Samples the whole curve again on each call, so many queries on one curve repeat that work.
PWLocation PWBezierDef::locationAtDistance(double distanceAlong) const
{
    const std::vector<Sample> samples = flattening();
    return locationAlongPoints(samplesBegin(samples), samplesEnd(samples), samples.size(), m_length, distanceAlong);
}

// The tangent at t = 0 points from the first control point to the second, so no sampling is
// needed. A lone control point has no direction and gets angle 0.
PWLocation PWBezierDef::startLocation() const
{
    const PWPosition& first = m_controlPoints.front();
    if (m_controlPoints.size() < 2)
        return PWLocation(first, PWOrientation(0.0));
    return PWLocation(first, PWOrientation(directionAngle(m_controlPoints[1] - first)));
}

PWLocation PWBezierDef::endLocation() const
{
    const PWPosition& last = m_controlPoints.back();
    if (m_controlPoints.size() < 2)
        return PWLocation(last, PWOrientation(0.0));
    // At t = 1 the tangent runs from the last but one control point to the last.
    return PWLocation(last, PWOrientation(directionAngle(last - m_controlPoints[m_controlPoints.size() - 2])));
}

} // namespace Q7_NS

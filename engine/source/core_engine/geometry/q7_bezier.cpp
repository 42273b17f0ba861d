#include "core_engine/geometry/q7_bezier.h"

#include "core_engine/geometry/q7_curve_p.h"

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_exception.h"

#include <algorithm>
#include <cstdint>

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

} // namespace

void appendBezierSamples(const std::vector<PWPosition>& controlPoints, unsigned stepCount,
                         std::list<PWPosition>& points)
{
    if (controlPoints.empty())
        return;
    // One sample would need t = 0 / 0: two samples, the ends, are the least that is defined.
    const unsigned samples = std::max<unsigned>(static_cast<uint16_t>(stepCount), 2u);
    const size_t n = controlPoints.size();
    std::vector<PWPosition> work(n);
    for (unsigned i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(samples - 1);
        std::copy(controlPoints.begin(), controlPoints.end(), work.begin());
        for (size_t j = 1; j < n; ++j) {
            for (size_t k = 1; k <= n - j; ++k)
                work[k - 1] = (1.0 - t) * work[k - 1] + t * work[k];
        }
        points.push_back(work[0]);
    }
}

PWBezierDef::PWBezierDef(uint64_t order, unsigned stepCount)
    : m_order(order), m_stepCount(stepCount)
{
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

void PWBezierDef::update()
{
    m_controlBounds = PWBounds(m_controlPoints);
    std::list<PWPosition> samples;
    appendBezierSamples(m_controlPoints, m_stepCount, samples);
    m_flattening.clear();
    for (const PWPosition& sample : samples)
        m_flattening.appendPoint(sample);
    m_flattening.update();
}

std::unique_ptr<IterRW_IF<PWPosition>> PWBezierDef::pointsRW()
{
    return std::make_unique<IterRWStdContainerAdapter<std::vector<PWPosition>>>(m_controlPoints);
}

std::unique_ptr<IterRO_IF<PWPosition>> PWBezierDef::pointsRO() const
{
    return std::make_unique<IterROStdContainerAdapter<std::vector<PWPosition>>>(m_controlPoints);
}

void PWBezierDef::appendFlattened(std::list<PWPosition>& points, unsigned stepCount) const
{
    appendBezierSamples(m_controlPoints, stepCount, points);
}

PWLocation PWBezierDef::locationAtDistance(double distanceAlong) const
{
    return m_flattening.locationAtDistance(distanceAlong);
}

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
    return PWLocation(last, PWOrientation(directionAngle(last - m_controlPoints[m_controlPoints.size() - 2])));
}

} // namespace Q7_NS

/*
 * Turns directions and walked distances into angles and locations for curves, and gives the owning
 * curve wrapper its value semantics. Copying or assigning a wrapper clones the curve it holds.
 * Forwarded calls reach the curve through held(), which throws when there is none, whereas copying
 * an empty wrapper simply gives another empty one.
 */
#include "core_engine/geometry/q7_curve.h"

#include "core_engine/geometry/q7_curve_p.h"

#include "core_engine/foundation/q7_exception.h"

#include <cmath>

namespace Q7_NS {

double directionAngle(const PWPosition& direction)
{
    if (std::fabs(direction.x) < kPWTolerance && std::fabs(direction.y) < kPWTolerance)
        return 0.0;
    return std::atan2(direction.y, direction.x);
}

PWLocation locationOnSegment(const PWPosition& p, const PWPosition& q, double along)
{
    PWPosition direction = q - p;
    try {
        direction.normalise();
    } catch (const Q7DivideByZeroError&) {
        // Coincident points leave no direction to normalise, so the walk stays at p, facing +x.
        return PWLocation(p, PWOrientation(0.0));
    }
    return PWLocation(p + along * direction, PWOrientation(std::atan2(direction.y, direction.x)));
}

PWCurve_IFWrapper::PWCurve_IFWrapper(const PWCurve_IFWrapper& other)
    : PWCurve_IF(other), m_curve(other.m_curve ? other.m_curve->clone() : nullptr)
{
}

PWCurve_IFWrapper& PWCurve_IFWrapper::operator=(const PWCurve_IFWrapper& other)
{
    if (this != &other)
        m_curve = other.m_curve ? other.m_curve->clone() : nullptr;
    return *this;
}

void PWCurve_IFWrapper::persist(Archiver_IF& archiver) const
{
    held().persist(archiver);
}

std::unique_ptr<PWCurve_IF> PWCurve_IFWrapper::clone() const
{
    return held().clone();
}

PWCurve_IF& PWCurve_IFWrapper::held() const
{
    if (!m_curve)
        throw Q7ProgramError("PWCurve_IFWrapper", "held()", "empty curve wrapper");
    return *m_curve;
}

} // namespace Q7_NS

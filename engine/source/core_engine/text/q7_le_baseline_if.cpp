#include "core_engine/text/q7_le_baseline_if.h"

#include "core_engine/foundation/q7_exception.h"

#include <cmath>
#include <string>

namespace Q7_NS {

namespace {

constexpr double kTolerance = 1e-6;

} // namespace

LEBaselineSegment_IF& segmentAt(const LEBaselineSegments& segments, std::size_t index)
{
    if (index >= segments.size())
        throw Q7RangeError("ArraySequence", "checkRange()",
                           "index out of range: " + std::to_string(index) +
                               ", current size: " + std::to_string(segments.size()));
    return *segments[index];
}

namespace text_detail {

bool clampSegmentRange(double& start, double& end, double length)
{
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(length))
        return false;
    if (start < 0.0 && start > -kTolerance)
        start = 0.0;
    if (end > length && end < length + kTolerance)
        end = length;
    return start >= 0.0 && end <= length && end > start;
}

PWPosition mapIntoNode(const LE_IF& node, const PWPosition& point)
{
    PWLocation absolute;
    leLocationToGlobal(node, absolute);
    return mapIntoFrame(point, absolute);
}

} // namespace text_detail

} // namespace Q7_NS

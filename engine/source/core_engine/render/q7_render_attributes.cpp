#include "core_engine/render/q7_render_attributes.h"

#include <cmath>

namespace Q7_NS {

DashPattern DashPattern::scaled(double factor) const
{
    DashPattern result;
    result.phase = phase * factor;
    result.entries.reserve(entries.size());
    for (const DashEntry& entry : entries)
        result.entries.push_back({entry.on * factor, entry.off * factor});
    return result;
}

namespace {

bool isUsableLength(double length)
{
    return std::isfinite(length) && length >= 0.0;
}

} // namespace

bool DashPattern::isSolid() const
{
    if (entries.empty() || entries.front().on == 0.0)
        return true;
    // A negative or non-finite length, or a pattern of zeros, puts cairo into a sticky
    // error state that blanks everything drawn after it, so such patterns draw solid.
    bool anyPositive = false;
    for (const DashEntry& entry : entries) {
        if (!isUsableLength(entry.on) || !isUsableLength(entry.off))
            return true;
        anyPositive = anyPositive || entry.on > 0.0 || entry.off > 0.0;
    }
    return !anyPositive || !std::isfinite(phase);
}

} // namespace Q7_NS

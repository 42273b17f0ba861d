#pragma once

#include <set>

namespace Q7_NS {

/// An x-range [x0, x1] of a line, x0 <= x1 (mm).
struct XInterval {
    double x0 = 0.0;
    double x1 = 0.0;
};

/// Orders by x0, then x1, values closer than 1e-6 counting as equal.
struct XIntervalLess {
    bool operator()(const XInterval& a, const XInterval& b) const;
};

/// An ordered set of x-ranges in which an interval equal to one already held (both ends
/// within 1e-6) is not added again.
using XIntervalSet = std::set<XInterval, XIntervalLess>;

/// Whether two intervals overlap; touching intervals do.
bool intervalsOverlap(const XInterval& i, const XInterval& j);
/// The pieces of f left by removing the cuts (ordered) from it.
XIntervalSet subtractIntervals(const XInterval& f, const XIntervalSet& cuts);

} // namespace Q7_NS

/*
 * Compares, intersects and subtracts intervals on the x axis, treating ends closer than 1e-6 as
 * equal so that rounding leaves no false gaps.
 */
#include "core_engine/text/q7_x_interval_set.h"

#include <cmath>

namespace Q7_NS {

namespace {

constexpr double kTolerance = 1e-6;

bool equal(double a, double b) { return std::fabs(a - b) < kTolerance; }
/// a > b, or equal within the tolerance.
bool reaches(double a, double b) { return a > b || equal(a, b); }

} // namespace

bool XIntervalLess::operator()(const XInterval& a, const XInterval& b) const
{
    if (!equal(a.x0, b.x0))
        return a.x0 < b.x0;
    if (!equal(a.x1, b.x1))
        return a.x1 < b.x1;
    return false;
}

// Touching counts as overlap: [0, 1] and [1, 2] do. With the same start, both must be at least the
// tolerance wide.
bool intervalsOverlap(const XInterval& i, const XInterval& j)
{
    if (j.x0 > i.x0 && reaches(i.x1, j.x0))
        return true;
    if (i.x0 > j.x0 && reaches(j.x1, i.x0))
        return true;
    return i.x0 == j.x0 && i.x1 - i.x0 >= kTolerance && j.x1 - j.x0 >= kTolerance;
}

XIntervalSet subtractIntervals(const XInterval& f, const XIntervalSet& cuts)
{
    XIntervalSet pieces;
    // c is the start of what is still uncut. For [0, 10] less [2, 3] and [5, 12], it goes from 0
    // to 3, giving [0, 2] and [3, 5]; the second cut reaches the end, so nothing follows.
    double c = f.x0;
    for (const XInterval& k : cuts) {
        if (c < k.x0 && reaches(f.x1, k.x0)) {
            pieces.insert(XInterval{c, k.x0});
            if (reaches(k.x1, f.x1))
                return pieces;
            c = k.x1;
        } else if ((k.x0 < c && reaches(k.x1, c)) ||
                   (k.x0 == c && f.x1 - c >= kTolerance && k.x1 - k.x0 >= kTolerance)) {
            if (reaches(k.x1, f.x1))
                return pieces;
            c = k.x1;
        }
    }
    pieces.insert(XInterval{c, f.x1});
    return pieces;
}

} // namespace Q7_NS

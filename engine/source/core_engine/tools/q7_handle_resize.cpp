/*
 * Turns a handle drag into two scale factors and a fixed point. initHandleResize() must run first,
 * so that the stored extents can be divided by. computeHandleResize() then takes the handle's
 * geometry from ruleFor(), constrains the pointer to the diagonal or to the handle's own axis,
 * measures a signed size v from the base corner or the centre, and divides it by the starting
 * extents.
 */
#include "core_engine/tools/q7_handle_resize.h"

#include "core_engine/portrayal/q7_graphic_control_if.h"

#include <cmath>

namespace Q7_NS {

namespace {

constexpr double kLeastExtent = 0.01;

/// One handle's geometry on the context's bounds.
struct HandleRule {
    PWPosition diagonalFrom;
    PWPosition diagonalTo;
    double signX;
    double signY;
    PWPosition anchor;
    /// The corner from which v is measured (v = s ⊙ (P − base)).
    PWPosition base;
};

// The signs make v equal the full extents when the handle is at its starting place. For
// kCornerHandleCode0 the base is p11 and both signs are -1, so a pointer at p00 gives v = (width,
// height) and factors of 1.
HandleRule ruleFor(std::uint16_t code, const PWBounds& b, const PWExtents& e)
{
    const double x0 = b.origin.x, y0 = b.origin.y;
    const double x1 = x0 + e.width, y1 = y0 + e.height;
    const double cx = b.centre.x, cy = b.centre.y;
    const PWPosition p00(x0, y0), p01(x0, y1), p11(x1, y1), p10(x1, y0);
    switch (code) {
    case kCornerHandleCode0: return {p11, p00, -1, -1, p11, p11};
    case kCornerHandleCode1: return {p01, p10, -1, +1, p10, p10};
    case kCornerHandleCode3: return {p10, p01, +1, -1, p01, p01};
    case kEdgeHandleCode0: return {p11, p00, -1, -1, PWPosition(x1, cy), p11};
    case kEdgeHandleCode1: return {p11, p00, +1, +1, PWPosition(cx, y0), p00};
    case kEdgeHandleCode2: return {p11, p00, +1, +1, PWPosition(x0, cy), p00};
    case kEdgeHandleCode3: return {p11, p00, -1, -1, PWPosition(cx, y1), p11};
    default: return {p11, p00, +1, +1, p00, p00};
    }
}

/// Where the line through p in direction d meets the line through a and b (both infinite);
/// p itself when they are parallel.
PWPosition intersect(const PWPosition& a, const PWPosition& b, const PWPosition& p, const PWPosition& d)
{
    const PWPosition r = b - a;
    const double denominator = r.x * d.y - r.y * d.x;
    if (denominator == 0.0)
        return p;
    const double t = ((p.x - a.x) * d.y - (p.y - a.y) * d.x) / denominator;
    return a + r * t;
}

double clampAway(double value)
{
    if (std::fabs(value) >= kLeastExtent)
        return value;
    return value < 0.0 ? -kLeastExtent : kLeastExtent;
}

} // namespace

void initHandleResize(HandleResizeContext& context, const PWBounds& bounds)
{
    context.bounds = bounds;
    if (bounds.kind != PWBounds::Area) {
        PWBounds& b = context.bounds;
        // A width of 0 at x = 5 becomes 0.01 starting at x = 4.995, so the stored centre stays
        // correct.
        const double gx = b.extents.width < kLeastExtent ? kLeastExtent : 0.0;
        const double gy = b.extents.height < kLeastExtent ? kLeastExtent : 0.0;
        b.extents.width += gx;
        b.extents.height += gy;
        b.origin.x -= gx / 2.0;
        b.origin.y -= gy / 2.0;
        b.valid = true;
        b.kind = PWBounds::Area;
    }
    const PWBounds& b = context.bounds;
    const PWPosition far = b.origin + PWPosition(b.extents.width, b.extents.height);
    context.extents = PWExtents(far.x - b.origin.x, far.y - b.origin.y);
}

HandleResizeResult computeHandleResize(const HandleResizeContext& context, std::uint16_t handleCode,
                                       const PWPosition& position, bool keepProportions, bool fromCentre)
{
    const PWBounds& b = context.bounds;
    const PWExtents& e = context.extents;
    const HandleRule rule = ruleFor(handleCode, b, e);
    PWPosition p = position;
    if (keepProportions) {
        // The pointer moves onto the diagonal vertically, or horizontally for these two handles.
        // With bounds of 100 by 50 at the origin and the default handle, a pointer at (150, 20)
        // gives t = -0.5 and lands on (150, 75), so both factors are 1.5.
        const bool vertical = handleCode == kEdgeHandleCode1 || handleCode == kEdgeHandleCode3;
        p = intersect(rule.diagonalFrom, rule.diagonalTo, p, vertical ? PWPosition(10, 0) : PWPosition(0, 10));
    } else {
        // Pinning the other coordinate to the corner opposite the base makes that axis measure its
        // full extent, so its factor stays 1.
        switch (handleCode) {
        case kEdgeHandleCode0: p.y = b.origin.y; break;
        case kEdgeHandleCode1: p.x = b.origin.x + e.width; break;
        case kEdgeHandleCode2: p.y = b.origin.y + e.height; break;
        case kEdgeHandleCode3: p.x = b.origin.x; break;
        default: break;
        }
    }
    HandleResizeResult result;
    PWPosition v;
    if (fromCentre) {
        // The distance from the centre covers half the size, hence the doubling below.
        result.anchor = b.centre;
        v = PWPosition(2.0 * rule.signX * (p.x - b.centre.x), 2.0 * rule.signY * (p.y - b.centre.y));
    } else {
        result.anchor = rule.anchor;
        v = PWPosition(rule.signX * (p.x - rule.base.x), rule.signY * (p.y - rule.base.y));
    }
    // Keeps the sign, so a mirrored size stays mirrored, while a size of exactly zero becomes
    // positive.
    v.x = clampAway(v.x);
    v.y = clampAway(v.y);
    result.sx = v.x / e.width;
    result.sy = v.y / e.height;
    return result;
}

} // namespace Q7_NS

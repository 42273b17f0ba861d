/*
 * Does the arithmetic of the 2-D geometry values and writes them to an archiver. Bounds are built
 * from points through fromRange, which sets validity, origin, extents and centre and then has
 * updateKind classify the result; uniting and translating adjust those fields in place and must
 * keep them consistent themselves. Magnitudes under kPWTolerance count as zero, except in the
 * division of extents, which tests for exact zero.
 */
#include "core_engine/foundation/q7_value_types.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_number.h"

#include <cmath>

namespace Q7_NS {

PWPosition& PWPosition::normalise()
{
    // Tested before anything is written, so a throw leaves the vector unchanged. The test is per
    // component, not on the length: (9e-7, 9e-7) is refused although its length is about 1.27e-6.
    if (std::fabs(x) < kPWTolerance && std::fabs(y) < kPWTolerance)
        throw Q7DivideByZeroError("PWPosition", "normalise()", "Attempt to normalise zero Position");
    const double length = std::sqrt(x * x + y * y);
    x /= length;
    y /= length;
    return *this;
}

double PWPosition::length() const
{
    // hypot avoids overflow or underflow in the squares of very large or very small components.
    return std::hypot(x, y);
}

PWPosition PWPosition::rotated(double angle) const
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return PWPosition(x * c - y * s, x * s + y * c);
}

namespace {

// "nan", "inf" or a value beyond the float range would carry a non-finite number into the
// geometry; such a text reads as 0, like any other text that is not a usable number.
double readCoordinate(const std::string& text)
{
    const double value = parseSingle(text);
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

void PWPosition::restore(const AttributeList& attributes)
{
    // Other names are ignored, and when a name occurs twice the later value wins.
    for (const Attribute& attribute : attributes) {
        if (attribute.first == "x")
            x = readCoordinate(attribute.second);
        else if (attribute.first == "y")
            y = readCoordinate(attribute.second);
    }
}

void PWPosition::persist(Archiver_IF& archiver) const
{
    PlainAttributes attributes;
    attributes.addDouble("x", x);
    attributes.addDouble("y", y);
    archiver.emptyPlainElement("Position", attributes);
}

double distance(const PWPosition& a, const PWPosition& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

double PWExtents::aspectRatio() const
{
    // Only magnitudes are tested, so a negative side passes and gives a signed ratio: -4 by 2
    // yields -2. A NaN side fails the comparison and throws.
    if (std::fabs(width) >= kPWTolerance && std::fabs(height) >= kPWTolerance)
        return width / height;
    throw Q7DomainError("PWExtents", "aspectRatio()", "Invalid width or height");
}

void PWExtents::persist(Archiver_IF& archiver) const
{
    archiver.emptyElement("Extents", {makeDoubleAttribute("width", width), makeDoubleAttribute("height", height)});
}

std::pair<double, double> operator/(const PWExtents& a, const PWExtents& b)
{
    // Compared with exact zero, so a tiny divisor such as 1e-9 still divides and gives a very
    // large factor.
    if (b.width != 0.0 && b.height != 0.0)
        return {a.width / b.width, a.height / b.height};
    throw Q7DivideByZeroError("operator/(PWExtents, PWExtents)", "", "LHS PWExtents contains zero value(s)");
}

void PWOrientation::persist(Archiver_IF& archiver) const
{
    archiver.emptyElement("Orientation", {makeDoubleAttribute("angle", angle)});
}

PWPosition PWLocation::apply(const PWPosition& local) const
{
    if (std::fabs(orientation.angle) < kPWTolerance)
        return local + position;
    // Rotating first turns the point about the local origin; adding the position first would swing
    // the position round as well. With angle pi/2 and position (10, 5), local (1, 0) lands at
    // about (10, 6).
    return local.rotated(orientation.angle) + position;
}

void PWLocation::persist(Archiver_IF& archiver) const
{
    archiver.emptyElement("Location", {makeDoubleAttribute("x", position.x), makeDoubleAttribute("y", position.y),
                                       makeDoubleAttribute("angle", orientation.angle)});
}

PWBounds::PWBounds(const std::vector<PWPosition>& positions)
    : PWBounds(fromRange(positions.begin(), positions.end()))
{
}

PWBounds::PWBounds(const PWPosition& a, const PWPosition& b)
{
    // The two points may be any opposite corners, as fromRange sorts each axis: (5, 1) and (2, 7)
    // give origin (2, 1) and extents 3 by 6.
    const PWPosition points[2] = {a, b};
    *this = fromRange(points, points + 2);
}

PWBounds::PWBounds(double x, double y)
{
    // Negative coordinates work too: (-3, 4) gives origin (-3, 0) and extents 3 by 4.
    const PWPosition points[2] = {PWPosition(x, y), PWPosition(0.0, 0.0)};
    *this = fromRange(points, points + 2);
}

void PWBounds::updateKind()
{
    // Written as negations so that a NaN extent counts as non-zero.
    const bool noWidth = std::fabs(extents.width) < kPWTolerance;
    const bool noHeight = std::fabs(extents.height) < kPWTolerance;
    kind = Area;
    if (noWidth)
        kind = noHeight ? Point : Line;
    else if (noHeight)
        kind = Line;
}

PWBounds& PWBounds::unite(const PWBounds& other)
{
    // Invalid bounds hold no usable origin, so merging their default (0, 0) would stretch the
    // result to a point nobody supplied.
    if (!valid) {
        if (other.valid)
            *this = other;
        return *this;
    }
    if (!other.valid)
        return *this;

    bool changed = false;
    const double otherRight = other.origin.x + other.extents.width;
    if (otherRight > origin.x + extents.width) {
        extents.width += otherRight - (origin.x + extents.width);
        changed = true;
    }
    const double otherTop = other.origin.y + other.extents.height;
    if (otherTop > origin.y + extents.height) {
        extents.height += otherTop - (origin.y + extents.height);
        changed = true;
    }
    // Lowering the origin must add the same distance to the extent, or the far edge would move
    // with it. Uniting x range 0 to 10 with -5 to 12 first widens 10 to 12, then moves the origin
    // to -5 and the width to 17.
    if (origin.y > other.origin.y) {
        extents.height += origin.y - other.origin.y;
        origin.y = other.origin.y;
        changed = true;
    }
    if (origin.x > other.origin.x) {
        extents.width += origin.x - other.origin.x;
        origin.x = other.origin.x;
        changed = true;
    }
    if (changed)
        centre = PWPosition(origin.x + 0.5 * extents.width, origin.y + 0.5 * extents.height);
    // The kind can rise as the extents grow: two horizontal lines at different heights unite into
    // an area.
    updateKind();
    return *this;
}

void PWBounds::persist(Archiver_IF& archiver) const
{
    // Only extents and origin are written; centre and kind can be derived from them.
    ArchiverElement element = archiver.beginElement("Bounds");
    element.writeChild(extents);
    element.writeChild(origin);
}

PWBounds transformBounds(const PWBounds& bounds, const PWLocation& location)
{
    // Without this, the corners of empty bounds would pass through fromRange and come back as
    // valid bounds.
    if (!bounds.valid)
        return PWBounds();
    const double angle = location.orientation.angle;
    if (std::fabs(angle) < kPWTolerance) {
        // A pure translation leaves the extents untouched, so they pick up no rounding from
        // rotated corners; origin and centre must shift together.
        PWBounds result = bounds;
        result.origin += location.position;
        result.centre += location.position;
        result.updateKind();
        return result;
    }
    const PWPosition& o = bounds.origin;
    const double w = bounds.extents.width;
    const double h = bounds.extents.height;
    const PWPosition corners[4] = {
        o.rotated(angle) + location.position,
        PWPosition(o.x, o.y + h).rotated(angle) + location.position,
        PWPosition(o.x + w, o.y + h).rotated(angle) + location.position,
        PWPosition(o.x + w, o.y).rotated(angle) + location.position,
    };
    // After rotation a different corner may be the minimum, so all four are needed. Turning 4 by 2
    // at the origin by pi/2 gives about origin (-2, 0) and extents 2 by 4. At other angles the
    // result encloses the rotated rectangle and can be larger: a 2 by 2 square at pi/4 needs about
    // 2.83 by 2.83, so repeated transforms may keep growing the bounds.
    return PWBounds::fromRange(corners, corners + 4);
}

} // namespace Q7_NS

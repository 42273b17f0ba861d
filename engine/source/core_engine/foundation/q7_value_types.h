#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"

#include <utility>
#include <vector>

namespace Q7_NS {

/// The engine-wide zero: magnitudes below it (millimetres, or unit-less for directions)
/// count as zero.
constexpr double kPWTolerance = 1e-6;

/// A point or a 2-D vector in millimetres; writes "Position".
class PWPosition : public Persist_IF {
public:
    PWPosition() = default;
    PWPosition(double x, double y) : x(x), y(y) {}
    PWPosition(const PWPosition&) = default;
    PWPosition& operator=(const PWPosition&) = default;
    ~PWPosition() override = default;

    /// Scales to unit length in place; throws Q7DivideByZeroError (unchanged) for a vector
    /// whose components are both below the tolerance.
    PWPosition& normalise();
    double length() const;
    double dot(const PWPosition& other) const { return x * other.x + y * other.y; }
    double cross(const PWPosition& other) const { return x * other.y - y * other.x; }
    /// Rotated about the origin by an angle in radians.
    PWPosition rotated(double angle) const;

    /// Reads "x" and "y" with atof, narrowed to single precision; missing ones stay unchanged
    /// and a value that is not finite reads as 0.
    void restore(const AttributeList& attributes);
    void persist(Archiver_IF& archiver) const override;

    PWPosition& operator+=(const PWPosition& o) { x += o.x; y += o.y; return *this; }
    PWPosition& operator-=(const PWPosition& o) { x -= o.x; y -= o.y; return *this; }
    PWPosition& operator*=(double s) { x *= s; y *= s; return *this; }
    PWPosition& operator/=(double s) { x /= s; y /= s; return *this; }

    double x = 0.0;
    double y = 0.0;
};

inline PWPosition operator+(PWPosition a, const PWPosition& b) { return a += b; }
inline PWPosition operator-(PWPosition a, const PWPosition& b) { return a -= b; }
inline PWPosition operator-(const PWPosition& a) { return PWPosition(-a.x, -a.y); }
inline PWPosition operator*(PWPosition a, double s) { return a *= s; }
inline PWPosition operator*(double s, PWPosition a) { return a *= s; }
inline PWPosition operator/(PWPosition a, double s) { return a /= s; }
inline bool operator==(const PWPosition& a, const PWPosition& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const PWPosition& a, const PWPosition& b) { return !(a == b); }
double distance(const PWPosition& a, const PWPosition& b);

/// A width and a height in millimetres; writes "Extents".
class PWExtents : public Persist_IF {
public:
    PWExtents() = default;
    PWExtents(double width, double height) : width(width), height(height) {}
    PWExtents(const PWExtents&) = default;
    PWExtents& operator=(const PWExtents&) = default;
    ~PWExtents() override = default;

    /// width / height; throws Q7DomainError when either is below the tolerance.
    double aspectRatio() const;
    void persist(Archiver_IF& archiver) const override;

    double width = 0.0;
    double height = 0.0;
};

inline bool operator==(const PWExtents& a, const PWExtents& b) { return a.width == b.width && a.height == b.height; }
inline PWExtents operator*(const PWExtents& e, double s) { return PWExtents(e.width * s, e.height * s); }

/// The scale factors (a.width / b.width, a.height / b.height); throws Q7DivideByZeroError
/// when b has an exactly zero component.
std::pair<double, double> operator/(const PWExtents& a, const PWExtents& b);

/// An angle in radians, 0 along +x, positive towards +y; writes "Orientation".
class PWOrientation : public Persist_IF {
public:
    PWOrientation() = default;
    explicit PWOrientation(double angle) : angle(angle) {}
    PWOrientation(const PWOrientation&) = default;
    PWOrientation& operator=(const PWOrientation&) = default;
    ~PWOrientation() override = default;

    void persist(Archiver_IF& archiver) const override;

    double angle = 0.0;
};

/// A position with an orientation: a local point p maps to position + rotate(p, angle).
/// Writes "Location".
class PWLocation : public Persist_IF {
public:
    PWLocation() = default;
    PWLocation(const PWPosition& position, const PWOrientation& orientation)
        : position(position), orientation(orientation) {}
    PWLocation(const PWLocation&) = default;
    PWLocation& operator=(const PWLocation&) = default;
    ~PWLocation() override = default;

    /// Rotation first (skipped below the tolerance), then translation.
    PWPosition apply(const PWPosition& local) const;
    void persist(Archiver_IF& archiver) const override;

    PWPosition position;
    PWOrientation orientation;
};

/// Axis-aligned bounds that know whether they exist and whether they are a point, a line or
/// an area. Invariants when valid: origin is the minimum corner, extents are never negative,
/// centre = origin + extents / 2. Writes "Bounds".
class PWBounds : public Persist_IF {
public:
    enum Kind : int { Point = 0, Line = 1, Area = 2 };

    PWBounds() = default;
    explicit PWBounds(const std::vector<PWPosition>& positions);
    PWBounds(const PWPosition& a, const PWPosition& b);
    /// The bounds spanned by (0, 0) and the far corner (x, y).
    PWBounds(double x, double y);
    PWBounds(const PWBounds&) = default;
    PWBounds& operator=(const PWBounds&) = default;
    ~PWBounds() override = default;

    /// Grows to include other; invalid bounds take other whole.
    PWBounds& unite(const PWBounds& other);
    void persist(Archiver_IF& archiver) const override;

    /// Recomputes the kind from the extents (a NaN extent counts as non-zero).
    void updateKind();

    template <typename Iterator>
    static PWBounds fromRange(Iterator first, Iterator last);

    bool valid = false;
    int kind = Point;
    PWExtents extents;
    PWPosition origin;
    PWPosition centre;
};

/// Exact equality of validity, kind, origin and extents; the centre follows from those.
inline bool operator==(const PWBounds& a, const PWBounds& b)
{
    return a.valid == b.valid && a.kind == b.kind && a.origin == b.origin && a.extents == b.extents;
}

template <typename Iterator>
PWBounds PWBounds::fromRange(Iterator first, Iterator last)
{
    PWBounds bounds;
    if (first == last)
        return bounds;
    PWPosition min = *first;
    PWPosition max = *first;
    for (Iterator it = first; it != last; ++it) {
        const PWPosition& p = *it;
        if (p.x < min.x) min.x = p.x;
        if (p.y < min.y) min.y = p.y;
        if (p.x > max.x) max.x = p.x;
        if (p.y > max.y) max.y = p.y;
    }
    bounds.valid = true;
    bounds.origin = min;
    bounds.extents = PWExtents(max.x - min.x, max.y - min.y);
    bounds.centre = PWPosition(min.x + 0.5 * bounds.extents.width, min.y + 0.5 * bounds.extents.height);
    bounds.updateKind();
    return bounds;
}

/// The axis-aligned bounds of the rectangle placed by the location.
PWBounds transformBounds(const PWBounds& bounds, const PWLocation& location);

} // namespace Q7_NS

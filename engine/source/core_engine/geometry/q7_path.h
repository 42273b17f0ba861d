#pragma once

#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_curve.h"

#include <cstddef>
#include <list>
#include <memory>

namespace Q7_NS {

class PWPolyLine_IF;

/// The contours of a path, in drawing order.
using PWContourList = std::list<PWContour_IFWrapper>;

/// The complete outline of a graphic: a list of contours with cached bounds and total length
/// (valid after `update`).
class PWPath_IF : public Persist_IF {
public:
    ~PWPath_IF() override = default;

    virtual std::unique_ptr<PWPath_IF> clone() const = 0;
    /// Appends a copy; updates the path only when asked.
    virtual void appendContour(const PWContour_IF& contour, bool update) = 0;
    /// Appends a new open contour holding a copy of the curve.
    virtual void appendContour(const PWCurve_IF& curve, bool update) = 0;
    virtual const PWContourList& contours() const = 0;
    virtual PWContourList& contours() = 0;
    virtual void update() = 0;
    virtual void closeAll() = 0;
    virtual void openAll() = 0;
    /// True for a path without contours.
    virtual bool allClosed() const = 0;
    virtual PWBounds bounds() const = 0;
    virtual bool isEmpty() const = 0;
    /// The total length is at least the tolerance.
    virtual bool hasLength() const = 0;
    /// The origin for a path without contours.
    virtual PWPosition startPosition() const = 0;
    /// The origin for a path without contours.
    virtual PWPosition endPosition() const = 0;
    virtual double length() const = 0;
    virtual PWLocation locationAtDistance(double distance) const = 0;
    virtual void clear() = 0;
    /// Appends the vertex groups of every contour, contour by contour.
    virtual void getControllers(std::list<PWVertexGroup>& groups) = 0;

protected:
    PWPath_IF() = default;
    PWPath_IF(const PWPath_IF&) = default;
    PWPath_IF& operator=(const PWPath_IF&) = default;
};

/// The path implementation; writes "Path".
class PWPathDef : public PWPath_IF {
public:
    PWPathDef() = default;
    /// One closed rectangle contour, updated.
    explicit PWPathDef(const PWBounds& bounds);
    /// One clone of the contour, updated.
    explicit PWPathDef(const PWContour_IF& contour);
    /// Every contour of the source cloned, then updated.
    explicit PWPathDef(const PWPath_IF& source);
    /// Contours cloned, caches copied.
    PWPathDef(const PWPathDef& other);
    PWPathDef& operator=(const PWPathDef& other) = default;
    PWPathDef(PWPathDef&& other) noexcept = default;
    PWPathDef& operator=(PWPathDef&& other) noexcept = default;
    ~PWPathDef() override = default;

    void persist(Archiver_IF& archiver) const override;
    std::unique_ptr<PWPath_IF> clone() const override;
    void appendContour(const PWContour_IF& contour, bool update) override;
    void appendContour(const PWCurve_IF& curve, bool update) override;
    const PWContourList& contours() const override { return m_contours; }
    PWContourList& contours() override { return m_contours; }
    void update() override;
    void closeAll() override;
    void openAll() override;
    bool allClosed() const override;
    PWBounds bounds() const override { return m_bounds; }
    bool isEmpty() const override { return m_contours.empty(); }
    bool hasLength() const override { return m_hasLength; }
    PWPosition startPosition() const override;
    PWPosition endPosition() const override;
    double length() const override { return m_length; }
    PWLocation locationAtDistance(double distance) const override;
    void clear() override { m_contours.clear(); }
    void getControllers(std::list<PWVertexGroup>& groups) override;

private:
    PWContourList m_contours;
    PWBounds m_bounds;
    double m_length = 0.0;
    bool m_hasLength = false;
};

/// Points of every curve of every contour, control points included.
std::size_t pathPointCount(const PWPath_IF& path);

/// Brings a path of more than maxPoints points within that many, keeping its course: each
/// contour becomes one poly-line through every k-th of its points that lie on it (a curve's
/// end points, every point of a line), k as small as the limit allows; a contour left with
/// too few points to draw (two when open, three when closed) is dropped, and so are the last
/// contours when there are too many for the limit even at two or three points each. False,
/// the path untouched, when it is within the limit. Updates the path it changes.
bool thinPath(PWPath_IF& path, std::size_t maxPoints);

class PWRegionDef;

/// A path used as an area: every contour closed as of the last `update`; hit-tested by the
/// even-odd rule. Not persisted. Read-only, so that a region may share its path.
class PWRegion_IF {
public:
    virtual ~PWRegion_IF() = default;

    /// A region of one's own, free to change: contours and caches copied.
    virtual std::unique_ptr<PWRegionDef> clone() const = 0;
    virtual const PWPath_IF& path() const = 0;
    virtual PWBounds bounds() const = 0;

protected:
    PWRegion_IF() = default;
    PWRegion_IF(const PWRegion_IF&) = default;
    PWRegion_IF& operator=(const PWRegion_IF&) = default;
};

/// The region implementation over an embedded path.
class PWRegionDef : public PWRegion_IF {
public:
    PWRegionDef() = default;
    /// Copies the path's contours; call `update` to close them.
    explicit PWRegionDef(const PWPath_IF& path) : m_path(path) {}
    /// Takes the path as it is, caches included; call `update` to close it.
    static PWRegionDef taking(PWPathDef path);

    std::unique_ptr<PWRegionDef> clone() const override;
    const PWPath_IF& path() const override { return m_path; }
    PWPath_IF& path() { return m_path; }
    /// Closes every contour, then updates the path.
    void update();
    PWBounds bounds() const override { return m_path.bounds(); }
    void clear() { m_path.clear(); }

private:
    friend class PWSharedRegion;

    PWPathDef m_path;
};

/// An outline that several holders read and none changes after it is built.
using PWSharedPath = std::shared_ptr<const PWPathDef>;

/// A region over a path shared with other holders (the stroke of the same outline, the other
/// pages of the same size): nothing changes it, so sharing cannot leak an edit.
class PWSharedRegion final : public PWRegion_IF {
public:
    /// An empty region.
    PWSharedRegion();
    /// Shares the outline when every contour is already closed; otherwise holds a closed
    /// copy, updated. A null outline gives an empty region.
    explicit PWSharedRegion(PWSharedPath outline);
    /// Copies the region's path, contours and caches.
    explicit PWSharedRegion(const PWRegionDef& region);

    std::unique_ptr<PWRegionDef> clone() const override;
    const PWPath_IF& path() const override { return *m_path; }
    PWBounds bounds() const override { return m_path->bounds(); }
    /// The path held, to share it further.
    const PWSharedPath& shared() const { return m_path; }

private:
    PWSharedPath m_path;
};

/// One closed rectangle path, updated, shared by every caller asking for the same bounds while
/// any of them still holds it: the pages of a book are mostly of one size.
PWSharedPath sharedRectanglePath(const PWBounds& bounds);

/// Even-odd test over all contours together, so holes need no special treatment.
bool isPositionInRegion(const PWRegion_IF& region, const PWPosition& position);
/// The same test on a path's contours, each taken as closed, without building a region.
bool isPositionInOutline(const PWPath_IF& path, const PWPosition& position);

/// Crossings of the horizontal ray from the position towards +x with the poly-line's edges;
/// a poly-line whose last point differs from its first is closed by one more edge.
size_t countRayCrossings(const PWPolyLine_IF& polyLine, const PWPosition& position);

/// Moves every control point by the offset, one vertex group at a time; caches stay stale.
void translateContour(const PWPosition& offset, PWContour_IF& contour);

/// Rotates every control point about the origin by the location's angle (skipped below the
/// tolerance), then translates it by the location's position; caches stay stale.
void transformContourByLocation(const PWLocation& location, PWContour_IF& contour);

} // namespace Q7_NS

/*
 * Keeps a list of contours as one outline, thins it to a point limit, wraps it as a closed area,
 * and hit-tests and moves it. A path's length and bounds are caches that update rebuilds from the
 * contours, so edits made without it leave them stale. Regions either own their path or share a
 * constant one, and clone turns a shared one into an editable copy. Hit tests count the edges a
 * horizontal ray crosses and take an odd total as inside. The table of rectangle paths is shared
 * by all callers and guarded by a mutex.
 */
#include "core_engine/geometry/q7_path.h"

#include "core_engine/geometry/q7_polyline.h"

#include "core_engine/foundation/q7_archiver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace Q7_NS {

namespace {

/// The points of a contour that lie on it, in order: every point of a poly-line or a line,
/// the end points of a curve. A curve's first point is its predecessor's last.
std::vector<PWPosition> pointsOnContour(const PWContour_IF& contour)
{
    std::vector<PWPosition> points;
    for (const PWCurve_IFWrapper& curve : contour.curves()) {
        const std::size_t count = curve.pointCount();
        // Skipping empty curves also keeps count - 1 below from wrapping round.
        if (count == 0)
            continue;
        // Only the first curve with points adds its starting point; later ones start at index 1,
        // so joins are not doubled. A four-point Bezier followed by a line gives three points: the
        // Bezier's two ends and the line's end.
        if (points.empty())
            points.push_back(curve.pointAt(0));
        if (curve.typeCode() == PWCurveType::Bezier) {
            points.push_back(curve.pointAt(count - 1));
            continue;
        }
        for (std::size_t i = 1; i < count; ++i)
            points.push_back(curve.pointAt(i));
    }
    return points;
}

/// How many points everyNth keeps of count.
std::size_t everyNthCount(std::size_t count, std::size_t stride)
{
    // Needs a count of at least 1, since count - 1 is unsigned. For 10 points and a stride of 4
    // this is 9 / 4 + 1 = 3, plus 1 for the remainder: indices 0, 4, 8 and 9. The result must
    // match the size everyNth returns, as the stride search relies on it.
    return (count - 1) / stride + 1 + ((count - 1) % stride != 0 ? 1 : 0);
}

/// Every stride-th point from the first, and the last.
std::vector<PWPosition> everyNth(const std::vector<PWPosition>& points, std::size_t stride)
{
    std::vector<PWPosition> kept;
    for (std::size_t i = 0; i < points.size(); i += stride)
        kept.push_back(points[i]);
    // When the stride lands exactly on the last point, the loop has already added it, so it must
    // not be added twice.
    if (!points.empty() && (points.size() - 1) % stride != 0)
        kept.push_back(points.back());
    return kept;
}

std::size_t fewestToDraw(const PWContour_IF& contour)
{
    return contour.isClosed() ? 3 : 2;
}

} // namespace

std::size_t pathPointCount(const PWPath_IF& path)
{
    // A point where two curves join counts twice, once for each curve, so this can exceed the
    // number of distinct points.
    std::size_t count = 0;
    for (const PWContour_IFWrapper& contour : path.contours())
        for (const PWCurve_IFWrapper& curve : contour.curves())
            count += curve.pointCount();
    return count;
}

bool thinPath(PWPath_IF& path, std::size_t maxPoints)
{
    const std::size_t total = pathPointCount(path);
    if (total <= maxPoints)
        return false;
    std::vector<std::vector<PWPosition>> onContours;
    std::size_t onTotal = 0;
    for (const PWContour_IFWrapper& contour : path.contours()) {
        onContours.push_back(pointsOnContour(contour));
        onTotal += onContours.back().size();
    }
    // Each contour keeps its last point besides every stride-th, so the smallest stride that
    // could do may keep a few too many: the smallest that does is searched for, up to the
    // longest contour's length.
    std::size_t stride = maxPoints == 0 ? onTotal + 1 : std::max<std::size_t>(1, (onTotal + maxPoints - 1) / maxPoints);
    // Counts what the rebuilding loop would keep at a given step, with contours too short to draw
    // counting as nothing. The point lists and the contours are walked in parallel, so both must
    // stay in the same order.
    const auto keptWith = [&](std::size_t step) {
        std::size_t kept = 0;
        auto contour = path.contours().begin();
        for (const std::vector<PWPosition>& points : onContours) {
            const std::size_t count = points.empty() ? 0 : everyNthCount(points.size(), step);
            kept += count >= fewestToDraw(*contour) ? count : 0;
            ++contour;
        }
        return kept;
    };
    std::size_t longest = 0;
    for (const std::vector<PWPosition>& points : onContours)
        longest = std::max(longest, points.size());
    // A stride as long as the longest contour leaves at most its two ends, so a larger one gains
    // nothing. The kept count never rises as the stride grows, which makes halving the range
    // valid. The upper end itself is not tested, so the result may still exceed the limit.
    std::size_t enough = std::max(stride, longest);
    while (stride < enough) {
        const std::size_t middle = stride + (enough - stride) / 2;
        if (keptWith(middle) > maxPoints)
            stride = middle + 1;
        else
            enough = middle;
    }
    // Past that, only leaving contours out helps: those beyond the limit go.
    std::size_t room = maxPoints;
    auto points = onContours.begin();
    // The point list advances in the loop header, which also runs after continue, while the
    // contour advances by erase or at the end of the body. This keeps the two in step when a
    // contour is dropped.
    for (auto contour = path.contours().begin(); contour != path.contours().end(); ++points) {
        const std::vector<PWPosition> kept = everyNth(*points, stride);
        // A contour too large for the remaining room goes, but a later, smaller one may still fit:
        // with room for 6 and sizes 4, 3 and 2, the first and third stay.
        if (kept.size() < fewestToDraw(*contour) || kept.size() > room) {
            contour = path.contours().erase(contour);
            continue;
        }
        room -= kept.size();
        PWPolyLineDef line;
        for (const PWPosition& point : kept)
            line.appendPoint(point);
        line.update();
        contour->clearCurves();
        contour->appendCurve(line, /*join=*/false);
        contour->update();
        ++contour;
    }
    path.update();
    return true;
}

PWPathDef::PWPathDef(const PWBounds& bounds)
{
    m_contours.emplace_back(std::make_unique<PWContourDef>(bounds));
    update();
}

PWPathDef::PWPathDef(const PWContour_IF& contour)
{
    m_contours.emplace_back(contour.clone());
    update();
}

PWPathDef::PWPathDef(const PWPath_IF& source)
    : m_contours(source.contours())
{
    // The source may be any path implementation, so its caches are not taken over but rebuilt from
    // the copied contours.
    update();
}

PWPathDef::PWPathDef(const PWPathDef& other)
    : PWPath_IF(other),
      m_contours(other.m_contours),
      m_bounds(other.m_bounds),
      m_length(other.m_length),
      m_hasLength(other.m_hasLength)
{
}

void PWPathDef::persist(Archiver_IF& archiver) const
{
    ArchiverElement element = archiver.beginElement("Path");
    for (const PWContour_IFWrapper& contour : m_contours)
        element.writeChild(contour);
}

std::unique_ptr<PWPath_IF> PWPathDef::clone() const
{
    return std::make_unique<PWPathDef>(*this);
}

void PWPathDef::appendContour(const PWContour_IF& contour, bool updateAfter)
{
    m_contours.emplace_back(contour.clone());
    // Without the update the new contour is missing from the cached length and bounds, so a caller
    // adding many can update once at the end.
    if (updateAfter)
        update();
}

void PWPathDef::appendContour(const PWCurve_IF& curve, bool updateAfter)
{
    auto contour = std::make_unique<PWContourDef>();
    contour->appendCurve(curve, /*join=*/false);
    m_contours.emplace_back(std::move(contour));
    if (updateAfter)
        update();
}

void PWPathDef::update()
{
    // Both totals are accumulated below and must start from nothing, or a second update would add
    // to the first. Each contour is updated before its length and bounds are read.
    m_length = 0.0;
    m_bounds = PWBounds();
    for (PWContour_IFWrapper& contour : m_contours) {
        contour.update();
        m_length += contour.length();
        m_bounds.unite(contour.bounds());
    }
    m_hasLength = std::fabs(m_length) >= kPWTolerance;
}

void PWPathDef::closeAll()
{
    // Only the contours are touched; the path's own length and bounds stay as they were until
    // update runs.
    for (PWContour_IFWrapper& contour : m_contours)
        contour.setClosed(true);
}

void PWPathDef::openAll()
{
    for (PWContour_IFWrapper& contour : m_contours)
        contour.setClosed(false);
}

bool PWPathDef::allClosed() const
{
    return std::all_of(m_contours.begin(), m_contours.end(),
                       [](const PWContour_IFWrapper& contour) { return contour.isClosed(); });
}

PWPosition PWPathDef::startPosition() const
{
    return m_contours.empty() ? PWPosition() : m_contours.front().startPosition();
}

PWPosition PWPathDef::endPosition() const
{
    return m_contours.empty() ? PWPosition() : m_contours.back().endPosition();
}

PWLocation PWPathDef::locationAtDistance(double distanceAlong) const
{
    if (m_contours.empty())
        return PWLocation();
    if (!m_hasLength)
        return PWLocation(startPosition(), PWOrientation(0.0));
    if (m_length <= distanceAlong)
        return m_contours.back().getPosTanNormal(distanceAlong);
    double before = 0.0;
    // Finds the contour that contains the distance and passes on the remainder. With lengths 10
    // and 5, a distance of 12 falls 2 into the second contour, while exactly 10 still belongs to
    // the end of the first.
    for (const PWContour_IFWrapper& contour : m_contours) {
        if (before + contour.length() >= distanceAlong)
            return contour.getPosTanNormal(distanceAlong - before);
        before += contour.length();
    }
    // Rounding left the sum a hair short of the cached total: the end of the last contour.
    return m_contours.back().getPosTanNormal(distanceAlong - (before - m_contours.back().length()));
}

void PWPathDef::getControllers(std::list<PWVertexGroup>& groups)
{
    for (PWContour_IFWrapper& contour : m_contours)
        contour.getControllers(groups);
}

PWRegionDef PWRegionDef::taking(PWPathDef path)
{
    PWRegionDef region;
    region.m_path = std::move(path);
    return region;
}

std::unique_ptr<PWRegionDef> PWRegionDef::clone() const
{
    return std::make_unique<PWRegionDef>(*this);
}

void PWRegionDef::update()
{
    // Closing comes first so that the update measures the contours in their closed state.
    m_path.closeAll();
    m_path.update();
}

PWSharedRegion::PWSharedRegion() : m_path(std::make_shared<const PWPathDef>()) {}

PWSharedRegion::PWSharedRegion(PWSharedPath outline)
{
    if (!outline) {
        m_path = std::make_shared<const PWPathDef>();
        return;
    }
    if (outline->allClosed()) {
        m_path = std::move(outline);
        return;
    }
    // The outline may have other holders and is constant, so the closing is done on a copy, which
    // is then moved into a shared path of its own.
    PWRegionDef closed(*outline);
    closed.update();
    m_path = std::make_shared<const PWPathDef>(std::move(closed.m_path));
}

// The path is copied as it stands, without closing, so its contours are closed only if the
// region's own were.
PWSharedRegion::PWSharedRegion(const PWRegionDef& region) : m_path(std::make_shared<const PWPathDef>(region.m_path)) {}

std::unique_ptr<PWRegionDef> PWSharedRegion::clone() const
{
    // The argument is passed by value, so the new region gets its own copy and edits to it cannot
    // reach the other holders.
    return std::make_unique<PWRegionDef>(PWRegionDef::taking(*m_path));
}

namespace {

/// The bounds bit for bit, so that a -0.0 edge never takes a 0.0 edge's path.
using RectangleKey = std::array<std::uint64_t, 8>;

RectangleKey rectangleKey(const PWBounds& bounds)
{
    // Comparing integers also gives the map a strict order for NaN values, which doubles would
    // not. Bounds that differ only in kind or validity get separate paths.
    return {static_cast<std::uint64_t>(bounds.valid),
            static_cast<std::uint64_t>(bounds.kind),
            std::bit_cast<std::uint64_t>(bounds.origin.x),
            std::bit_cast<std::uint64_t>(bounds.origin.y),
            std::bit_cast<std::uint64_t>(bounds.extents.width),
            std::bit_cast<std::uint64_t>(bounds.extents.height),
            std::bit_cast<std::uint64_t>(bounds.centre.x),
            std::bit_cast<std::uint64_t>(bounds.centre.y)};
}

} // namespace

PWSharedPath sharedRectanglePath(const PWBounds& bounds)
{
    static std::mutex guard;
    // Weak pointers let a path die with its last holder; the table alone does not keep it alive.
    static std::map<RectangleKey, std::weak_ptr<const PWPathDef>> paths;
    // Above this many entries the expired ones are swept on the next new rectangle, so the
    // table stays as small as the rectangles still held.
    static std::size_t sweepAbove = 64;
    const RectangleKey key = rectangleKey(bounds);
    // Held through both lookup and insertion, so two threads asking for the same new rectangle
    // cannot each build one.
    const std::lock_guard<std::mutex> lock(guard);
    if (auto found = paths.find(key); found != paths.end()) {
        // An expired entry yields null here and falls through, to be overwritten with the new path
        // below.
        if (PWSharedPath held = found->second.lock())
            return held;
    }
    auto path = std::make_shared<const PWPathDef>(bounds);
    if (paths.size() >= sweepAbove) {
        std::erase_if(paths, [](const auto& entry) { return entry.second.expired(); });
        // Doubling the surviving count spaces the sweeps out: 50 survivors put the next at 100
        // entries, and 10 leave it at 64.
        sweepAbove = std::max<std::size_t>(64, 2 * paths.size());
    }
    paths[key] = path;
    return path;
}

namespace {

bool rayCrossesEdge(const PWPosition& a, const PWPosition& b, const PWPosition& p);

/// The crossings of one contour's outline, walked in place: the hit test runs at every mouse
/// move, so it copies no shapes.
size_t contourRayCrossings(const PWContour_IFWrapper& contour, const PWPosition& position,
                           std::list<PWPosition>& points)
{
    // The caller reuses one list for all contours and appendPoints adds to it, so the previous
    // contour's points must go first.
    points.clear();
    contour.appendPoints(points);
    size_t crossings = 0;
    for (auto a = points.begin(); a != points.end(); ++a) {
        auto b = std::next(a);
        if (b == points.end()) {
            b = points.begin();
            // An explicitly closed outline has already counted its closing edge.
            if (*b == *a)
                break;
        }
        if (rayCrossesEdge(*a, *b, position))
            ++crossings;
    }
    return crossings;
}

} // namespace

bool isPositionInOutline(const PWPath_IF& path, const PWPosition& position)
{
    size_t crossings = 0;
    std::list<PWPosition> points;
    for (const PWContour_IFWrapper& contour : path.contours())
        crossings += contourRayCrossings(contour, position, points);
    // A position inside a hole crosses the outer contour once and the hole once; the total of 2 is
    // even, so it counts as outside.
    return crossings % 2 == 1;
}

bool isPositionInRegion(const PWRegion_IF& region, const PWPosition& position)
{
    return isPositionInOutline(region.path(), position);
}

namespace {

bool rayCrossesEdge(const PWPosition& a, const PWPosition& b, const PWPosition& p)
{
    // The range is open at the lower y and closed at the upper, so a ray through a shared vertex
    // is not counted twice: at y = 5, an edge from 0 to 5 counts and one from 5 to 10 does not.
    // Horizontal edges are ruled out, which also keeps the division below from dividing by zero.
    if (!(p.y > std::min(a.y, b.y) && p.y <= std::max(a.y, b.y) && p.x <= std::max(a.x, b.x) && a.y != b.y))
        return false;
    // Where the edge meets the ray's height: for (0,0) to (10,10) and the position (3,5) this is
    // 5, and 3 <= 5 is a crossing. A position at x = 7 passes the coarse test above but fails
    // here.
    const double x = (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
    return a.x == b.x || p.x <= x;
}

} // namespace

size_t countRayCrossings(const PWPolyLine_IF& polyLine, const PWPosition& position)
{
    size_t crossings = 0;
    std::unique_ptr<IterRO_IF<PWPosition>> a = polyLine.pointsRO();
    // The second iterator runs one point ahead of the first, so each pair forms an edge, and wraps
    // to the start for the closing edge. For an empty poly-line it is not advanced and the loop
    // ends at once with zero crossings.
    std::unique_ptr<IterRO_IF<PWPosition>> b = polyLine.pointsRO();
    a->first();
    b->first();
    if (!b->isAtEnd())
        b->next();
    for (; !a->isAtEnd(); a->next(), b->next()) {
        if (b->isAtEnd()) {
            b->first();
            // An explicitly closed outline has already counted its closing edge.
            if (b->current() == a->current())
                break;
        }
        if (rayCrossesEdge(a->current(), b->current(), position))
            ++crossings;
    }
    return crossings;
}

namespace {

template <typename Move>
void moveVertexGroups(PWContour_IF& contour, Move move)
{
    std::list<PWVertexGroup> groups;
    contour.getControllers(groups);
    for (const PWVertexGroup& group : groups) {
        // The new position is computed once from the group's first point and written to all of
        // them, so points that belong together stay exactly equal and are not moved twice. A group
        // must hold at least one point, as front is not checked.
        const PWPosition moved = move(*group.points.front());
        for (PWPosition* point : group.points)
            *point = moved;
    }
}

} // namespace

void translateContour(const PWPosition& offset, PWContour_IF& contour)
{
    moveVertexGroups(contour, [&offset](const PWPosition& p) { return p + offset; });
}

void transformContourByLocation(const PWLocation& location, PWContour_IF& contour)
{
    moveVertexGroups(contour, [&location](const PWPosition& p) { return location.apply(p); });
}

} // namespace Q7_NS

/*
 * Builds, edits and measures outlines made of a chain of owned curves, where a joint is stored
 * twice: as the end of one curve and the start of the next. Structural edits go through
 * `joinCurves`, which shifts later curves to keep the chain connected. Point edits go through the
 * vertex groups of `getControllers`, which gather the copies of a joint so they can move together.
 * Neither refreshes the cached bounds and length, so `update` has to follow before those or
 * distance queries are used. A closed contour whose ends do not coincide has an implied straight
 * closing side that is computed, not stored as a curve.
 */
#include "core_engine/geometry/q7_contour.h"

#include "core_engine/geometry/q7_polyline.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"

#include <cmath>
#include <iterator>

namespace Q7_NS {

namespace {

// Tests each component separately against the tolerance, not the vector's length.
bool isZeroVector(const PWPosition& v)
{
    return std::fabs(v.x) < kPWTolerance && std::fabs(v.y) < kPWTolerance;
}

// The addresses outlive the iterator, so this relies on `current()` referring to the curve's own
// storage.
std::vector<PWPosition*> mutablePoints(PWCurve_IF& curve)
{
    std::vector<PWPosition*> points;
    for (std::unique_ptr<IterRW_IF<PWPosition>> it = curve.pointsRW(); !it->isAtEnd(); it->next())
        points.push_back(&it->current());
    return points;
}

// Moves the points and nothing else; the curve's cached values wait for its next `update`.
void translateCurve(PWCurve_IF& curve, const PWPosition& offset)
{
    for (std::unique_ptr<IterRW_IF<PWPosition>> it = curve.pointsRW(); !it->isAtEnd(); it->next())
        it->current() += offset;
}

PWVertexGroup makeGroup(std::vector<PWPosition*> points, bool isVertex, bool hasBothNeighbours,
                        PWContour_IF* contour)
{
    PWVertexGroup group;
    group.points = std::move(points);
    group.isVertex = isVertex;
    group.hasBothNeighbours = hasBothNeighbours;
    group.contour = contour;
    return group;
}

} // namespace

PWContourDef::PWContourDef(const PWContour_IF& source)
    : m_isClosed(source.isClosed()),
      m_endPointsCoincident(source.endPointsCoincident()),
      m_isHole(source.isHole()),
      m_bounds(source.bounds()),
      m_length(source.length())
{
    // Cloning through the interface gives this contour its own curves, whatever implementation the
    // source has.
    for (const PWCurve_IFWrapper& curve : source.curves())
        m_curves.emplace_back(curve.clone());
}

PWContourDef::PWContourDef(const PWBounds& bounds)
    : m_isClosed(true)
{
    PWPolyLineDef corners;
    appendRectangleCorners(bounds, corners);
    corners.update();
    // No join is needed for the first curve. The poly-line leaves the fourth side open, and
    // `m_isClosed` makes `update` count it in the length.
    appendCurve(corners, /*join=*/false);
    update();
}

// The cast selects the constructor that takes the interface; without it this constructor would
// delegate to itself.
PWContourDef::PWContourDef(const PWContourDef& other)
    : PWContourDef(static_cast<const PWContour_IF&>(other))
{
}

PWContourDef& PWContourDef::operator=(const PWContourDef& other)
{
    if (this != &other) {
        // The clones are made before this contour changes, so an exception while cloning leaves it
        // as it was.
        PWContourDef copy(other);
        m_isClosed = copy.m_isClosed;
        m_endPointsCoincident = copy.m_endPointsCoincident;
        m_isHole = copy.m_isHole;
        m_curves = std::move(copy.m_curves);
        m_bounds = copy.m_bounds;
        m_length = copy.m_length;
    }
    return *this;
}

void PWContourDef::persist(Archiver_IF& archiver) const
{
    PlainAttributes attributes;
    // A flag is written just when it is set; a missing attribute therefore stands for false when
    // read into a new contour.
    if (m_isClosed)
        attributes.add("is_closed", "true");
    if (m_isHole)
        attributes.add("is_hole", "true");
    if (m_endPointsCoincident)
        attributes.add("end_points_coincident", "true");
    ArchiverElement element("Contour", attributes, archiver);
    for (const PWCurve_IFWrapper& curve : m_curves)
        element.writeChild(curve);
}

void PWContourDef::readAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        // For a known name, a value other than "true" clears the flag, while an absent attribute
        // leaves it alone. The members are set directly, so reading end_points_coincident moves no
        // point, unlike `setEndPointsCoincident`.
        const bool isTrue = attribute.second == "true";
        if (attribute.first == "is_closed")
            m_isClosed = isTrue;
        else if (attribute.first == "is_hole")
            m_isHole = isTrue;
        else if (attribute.first == "end_points_coincident")
            m_endPointsCoincident = isTrue;
    }
}

std::unique_ptr<PWContour_IF> PWContourDef::clone() const
{
    return std::make_unique<PWContourDef>(*this);
}

void PWContourDef::appendCurve(const PWCurve_IF& curve, bool join)
{
    m_curves.emplace_back(curve.clone());
    if (join)
        joinCurves(std::prev(m_curves.end()));
}

// Walks the list to find the position, so inserting and erasing take time linear in the number of
// curves.
PWCurveList::iterator PWContourDef::ownPosition(PWCurveList::iterator position)
{
    for (auto it = m_curves.begin(); it != m_curves.end(); ++it) {
        if (it == position)
            return it;
    }
    return m_curves.end();
}

PWCurveList::iterator PWContourDef::insertCurve(PWCurveList::iterator position, const PWCurve_IF& curve)
{
    // An unknown position comes back as the end, which turns the insertion into an append.
    PWCurveList::iterator inserted = m_curves.emplace(ownPosition(position), curve.clone());
    joinCurves(inserted);
    return inserted;
}

PWCurveList::iterator PWContourDef::eraseCurve(PWCurveList::iterator position)
{
    // Erasing the end, or a curve of another contour, would corrupt the list.
    if (ownPosition(position) == m_curves.end())
        return m_curves.end();
    PWCurveList::iterator following = m_curves.erase(position);
    // Closes the gap by moving the following curves onto the end of the one before the erased
    // curve. If the last curve was erased, `following` is the end and nothing moves.
    joinCurves(following);
    return following;
}

void PWContourDef::joinCurves(PWCurveList::iterator from)
{
    if (m_curves.size() < 2 || from == m_curves.end())
        return;
    // The first curve is the anchor and stays put. When `from` is the first, the walk therefore
    // starts with the second curve.
    PWCurveList::iterator previous = from == m_curves.begin() ? from : std::prev(from);
    for (PWCurveList::iterator it = std::next(previous); it != m_curves.end(); ++previous, ++it) {
        // A curve without points has no end to join to, so both pairs it belongs to are skipped
        // and the curve after it stays where it is.
        if (previous->pointCount() == 0 || it->pointCount() == 0)
            continue;
        // `previous` has already been moved, so a shift carries on down the chain. If it ends at
        // (5,5) and this curve starts at (2,1), all points of this curve move by (3,4).
        translateCurve(*it, previous->lastPoint() - it->firstPoint());
    }
}

// Walks the curves holding back each one's last point in `pending` until the next curve's first
// point can be grouped with it. With coincident ends and two cubics P0 to P3 and Q0 to Q3, the
// groups are {Q3,P0}, {P1}, {P2}, {P3,Q0}, {Q1}, {Q2}.
void PWContourDef::getControllers(std::list<PWVertexGroup>& groups)
{
    if (m_curves.empty())
        return;
    // Groups are collected locally so that the closing joint can go to the front of this contour's
    // groups without passing those already in the caller's list.
    std::list<PWVertexGroup> found;
    PWPosition* pending = nullptr;
    PWPosition* firstOfContour = nullptr;
    bool firstCurve = true;
    for (PWCurve_IFWrapper& curve : m_curves) {
        const std::vector<PWPosition*> points = mutablePoints(curve);
        if (points.empty()) {
            pending = nullptr;
            continue;
        }
        if (pending) {
            found.push_back(makeGroup({pending, points.front()}, /*isVertex=*/true, /*hasBothNeighbours=*/true, this));
        } else if (firstCurve) {
            firstOfContour = points.front();
            // With coincident ends the first point waits to join the closing group.
            if (!m_endPointsCoincident)
                found.push_back(makeGroup({points.front()}, /*isVertex=*/true, m_isClosed, this));
        } else {
            // Reached when the preceding curve left no end point to pair with, so this start
            // stands alone.
            found.push_back(makeGroup({points.front()}, /*isVertex=*/true, /*hasBothNeighbours=*/false, this));
        }
        firstCurve = false;
        const bool innerPointsAreVertices = curve.typeCode() != PWCurveType::Bezier;
        // First and last points are left out here; they belong to the joint or end groups.
        for (size_t i = 1; i + 1 < points.size(); ++i)
            found.push_back(makeGroup({points[i]}, innerPointsAreVertices, /*hasBothNeighbours=*/false, this));
        // A single point has already been used as the curve's start, so it is not held back as an
        // end too.
        pending = points.size() >= 2 ? points.back() : nullptr;
    }
    if (!pending) {
        q7Log("ERROR: getControllers(): illegal contour configuration, line %d", __LINE__);
        groups.splice(groups.end(), found);
        return;
    }
    if (m_endPointsCoincident && firstOfContour)
        found.push_front(makeGroup({pending, firstOfContour}, /*isVertex=*/true, /*hasBothNeighbours=*/true, this));
    else
        found.push_back(makeGroup({pending}, /*isVertex=*/true, m_isClosed, this));
    groups.splice(groups.end(), found);
}

// Curves are updated first because their lengths and bounds are read from their caches. The
// closing side adds its straight length: a poly-line (0,0), (4,0), (4,3) has length 7, and closing
// it adds 5 to make 12.
void PWContourDef::update()
{
    m_length = 0.0;
    for (PWCurve_IFWrapper& curve : m_curves) {
        curve.update();
        m_length += curve.length();
    }
    if (needsClosingSegment() && m_curves.back().pointCount() > 0)
        m_length += distance(startPosition(), m_curves.back().lastPoint());
    m_bounds = PWBounds();
    for (const PWCurve_IFWrapper& curve : m_curves)
        m_bounds.unite(curve.bounds());
}

void PWContourDef::setEndPointsCoincident(bool coincident)
{
    if (coincident == m_endPointsCoincident)
        return;
    // Setting the flag also removes the implied closing side, so the cached length is out of date
    // until `update`.
    m_endPointsCoincident = coincident;
    if (!coincident || m_curves.empty())
        return;
    if (m_curves.front().pointCount() == 0 || m_curves.back().pointCount() == 0)
        return;
    // Just the last point moves, so the last curve changes shape instead of being shifted as a
    // whole.
    m_curves.back().lastPoint() = m_curves.front().firstPoint();
}

PWPosition PWContourDef::startPosition() const
{
    if (m_curves.empty() || m_curves.front().pointCount() == 0)
        return PWPosition();
    return m_curves.front().firstPoint();
}

PWPosition PWContourDef::endPosition() const
{
    if (m_isClosed)
        return startPosition();
    if (m_curves.empty() || m_curves.back().pointCount() == 0)
        return PWPosition();
    return m_curves.back().lastPoint();
}

// Subtracts curve lengths until the distance falls within one. With lengths 10 and 5, distance 12
// becomes distance 2 on the second curve. Distance 10 exactly gives the end of the first curve,
// because the comparison includes equality. What lies beyond the curves falls on the closing side,
// if there is one.
PWLocation PWContourDef::getPosTanNormal(const double& distanceAlong) const
{
    if (m_curves.empty())
        return PWLocation();
    double before = 0.0;
    for (const PWCurve_IFWrapper& curve : m_curves) {
        if (before + curve.length() >= distanceAlong)
            return curve.locationAtDistance(distanceAlong - before);
        before += curve.length();
    }
    if (needsClosingSegment() && m_curves.back().pointCount() > 0)
        return closingSegmentLocation(distanceAlong, before);
    return m_curves.back().locationAtDistance(distanceAlong);
}

PWLocation PWContourDef::closingSegmentLocation(double distanceAlong, double curvesLength) const
{
    const PWCurve_IFWrapper& last = m_curves.back();
    const PWPosition lastPoint = last.lastPoint();
    PWPosition direction = startPosition() - lastPoint;
    // When the last point already lies on the start, the closing side has no direction of its own.
    // The last curve's final pair of points supplies it, and the x axis serves if that pair
    // coincides too.
    if (isZeroVector(direction)) {
        const size_t count = last.pointCount();
        direction = count >= 2 ? lastPoint - last.pointAt(count - 2) : PWPosition();
        if (isZeroVector(direction)) {
            q7Log("ERROR: Contour::getPosTanNormal(): 2nd level test failed: setting arbitrary tan, line %d",
                  __LINE__);
            direction = PWPosition(1.0, 0.0);
        }
    }
    direction.normalise();
    const PWOrientation orientation(std::atan2(direction.y, direction.x));
    // Distances at or past the full length stop at the start point, where the closing side ends.
    if (m_length <= distanceAlong)
        return PWLocation(startPosition(), orientation);
    // With 7 of curves ending at (4,3) and the start at (0,0), distance 9.5 goes 2.5 along
    // (-0.8,-0.6) and gives (2,1.5).
    return PWLocation(lastPoint + (distanceAlong - curvesLength) * direction, orientation);
}

// Shared walk of `appendPoints` and `appendFlattened`, which differ just in how a curve delivers
// its points. Curves A-B and B-C give A, B, C, and a closing side adds A again.
template <typename AppendCurve>
void PWContourDef::appendOutline(std::list<PWPosition>& points, AppendCurve appendCurvePoints) const
{
    for (auto it = m_curves.begin(); it != m_curves.end(); ++it) {
        // Comparing sizes protects points that were in the list before: a curve that adds nothing
        // must not cause a pop.
        const size_t sizeBefore = points.size();
        appendCurvePoints(*it, points);
        // The next curve starts with the same point as this one ends.
        if (std::next(it) != m_curves.end() && points.size() > sizeBefore)
            points.pop_back();
    }
    if (needsClosingSegment())
        points.push_back(startPosition());
}

void PWContourDef::appendPoints(std::list<PWPosition>& points) const
{
    appendOutline(points, [](const PWCurve_IF& curve, std::list<PWPosition>& out) { curve.appendPoints(out); });
}

void PWContourDef::appendFlattened(std::list<PWPosition>& points, int count) const
{
    // A negative count becomes 0 rather than wrapping to a huge unsigned number.
    const unsigned steps = count < 0 ? 0u : static_cast<unsigned>(count);
    appendOutline(points, [steps](const PWCurve_IF& curve, std::list<PWPosition>& out) {
        curve.appendFlattened(out, steps);
    });
}

// Copying is deep, and an empty wrapper copies to an empty one, whereas `clone` on an empty
// wrapper throws.
PWContour_IFWrapper::PWContour_IFWrapper(const PWContour_IFWrapper& other)
    : PWContour_IF(other), m_contour(other.m_contour ? other.m_contour->clone() : nullptr)
{
}

PWContour_IFWrapper& PWContour_IFWrapper::operator=(const PWContour_IFWrapper& other)
{
    if (this != &other)
        m_contour = other.m_contour ? other.m_contour->clone() : nullptr;
    return *this;
}

void PWContour_IFWrapper::persist(Archiver_IF& archiver) const
{
    held().persist(archiver);
}

std::unique_ptr<PWContour_IF> PWContour_IFWrapper::clone() const
{
    return held().clone();
}

// Returns a mutable contour from a const wrapper, which lets const and non-const forwarders share
// this one check.
PWContour_IF& PWContour_IFWrapper::held() const
{
    if (!m_contour)
        throw Q7ProgramError("PWContour_IFWrapper", "held()", "empty contour wrapper");
    return *m_contour;
}

void rotateContour(const PWOrientation& orientation, PWContour_IF& contour)
{
    const double angle = orientation.angle;
    if (std::fabs(angle) < kPWTolerance)
        return;
    std::list<PWVertexGroup> groups;
    contour.getControllers(groups);
    for (const PWVertexGroup& group : groups) {
        // Computed once, before the loop overwrites the front point. Writing the same result to
        // the whole group keeps a joint's copies exactly equal.
        const PWPosition rotated = group.points.front()->rotated(angle);
        for (PWPosition* point : group.points)
            *point = rotated;
    }
}

PWContourDef closedPolyLineContour(const std::vector<PWPosition>& points)
{
    PWPolyLineDef polyLine;
    for (const PWPosition& p : points)
        polyLine.appendPoint(p);
    polyLine.update();
    PWContourDef contour;
    contour.appendCurve(polyLine, /*join=*/false);
    // The flag must be set before `update`, which reads it to include the closing side in the
    // length.
    contour.setClosed(true);
    contour.update();
    return contour;
}

} // namespace Q7_NS

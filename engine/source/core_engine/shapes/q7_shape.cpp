/*
 * Implements an editable outline shape and a star that holds such an outline and passes its
 * geometry work on to it. Transformations move the outline's points in place and leave its caches
 * stale until update runs. The editing controls point into the outline's curves, so they are made
 * on demand and dropped when the outline is replaced. Loading runs in a fixed order: attributes,
 * then the path, then completeLoad, after which a star can take the finished outline over.
 */
#include "core_engine/shapes/q7_shape.h"

#include "core_engine/shapes/q7_contour_transform_p.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_number.h"
#include "core_engine/geometry/q7_polyline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <stdexcept>

namespace Q7_NS {

namespace {

/// The bounds' width / height, or 1 when either is too small to form a ratio.
double ratioOrOne(const PWPath_IF& path)
{
    try {
        return path.bounds().extents.aspectRatio();
    } catch (const Q7DomainError&) {
        // A flat outline such as a horizontal line must still be constructible and loadable, so
        // the exception ends here. lockAspect and an unconstrained getAspectRatio let it through
        // to their callers.
        return 1.0;
    }
}

} // namespace

void scaleContour(const std::pair<double, double>& factors, PWContour_IF& contour)
{
    // The factors multiply coordinates, so a contour away from the origin also moves: with factors
    // (2, 1) the point (3, 4) goes to (6, 4).
    shapes_detail::mapContourPoints(contour, [&factors](const PWPosition& p) {
        return PWPosition(p.x * factors.first, p.y * factors.second);
    });
}

// ---------------------------------------------------------------------------------------------
// GenericShape

GenericShape::GenericShape() = default;

GenericShape::GenericShape(const PWPathDef& path, bool constrained)
    : m_path(path), m_aspectFixed(constrained), m_aspectLocked(constrained)
{
    storeRatioOrOne();
    forgetControls();
}

GenericShape::GenericShape(const PWContour_IF& contour, bool constrained)
    : GenericShape(PWPathDef(contour), constrained)
{
}

// Converting to PWPathDef selects the first constructor; passing path on unchanged would make this
// one delegate to itself.
GenericShape::GenericShape(const PWPath_IF& path, bool constrained)
    : GenericShape(PWPathDef(path), constrained)
{
}

// The controls are left out of the copy because the other shape's controls point into its own
// curves.
GenericShape::GenericShape(const GenericShape& other)
    : PWShape_IF(other),
      m_path(other.m_path),
      m_savedPath(other.m_savedPath),
      m_hasSavedPath(other.m_hasSavedPath),
      // A lock is the user's choice as much as a fixed ratio is: a copy keeps both as they are.
      m_aspectFixed(other.m_aspectFixed),
      m_aspectLocked(other.m_aspectLocked)
{
    storeRatioOrOne();
    forgetControls();
}

void GenericShape::storeRatioOrOne()
{
    m_aspectRatio = ratioOrOne(m_path);
}

void GenericShape::persist(Archiver_IF& archiver) const
{
    PlainAttributes attributes;
    // Fixed is tested first because a fixed shape normally has the lock flag set as well. Reading
    // "fixed" sets both flags again, so the one word is enough.
    if (m_aspectFixed)
        attributes.add("aspect_ratio", "fixed");
    else if (m_aspectLocked)
        attributes.add("aspect_ratio", "locked");
    ArchiverElement element("GenericShape", attributes, archiver);
    element.writeChild(m_path);
}

void GenericShape::readAttributes(const AttributeList& attributes)
{
    // Cleared first, so that an element without the attribute reads as unconstrained, matching
    // what persist writes for such a shape.
    m_aspectFixed = false;
    m_aspectLocked = false;
    for (const Attribute& attribute : attributes) {
        if (attribute.first != "aspect_ratio")
            continue;
        m_aspectFixed = attribute.second == "fixed";
        m_aspectLocked = attribute.second == "fixed" || attribute.second == "locked";
    }
    storeRatioOrOne();
}

void GenericShape::completeLoad()
{
    // The caches come first, because the ratio is taken from the outline's bounds.
    m_path.update();
    // The ratio read at the start of the element saw an empty outline; a constrained shape
    // must hold the ratio of the outline it keeps.
    storeRatioOrOne();
    forgetControls();
}

std::unique_ptr<PWShape_IF> GenericShape::clone() const
{
    return std::make_unique<GenericShape>(*this);
}

void GenericShape::translate(const PWPosition& offset)
{
    for (PWContour_IFWrapper& contour : m_path.contours())
        translateContour(offset, contour);
}

void GenericShape::scaleContours(double x, double y)
{
    for (PWContour_IFWrapper& contour : m_path.contours())
        scaleContour({x, y}, contour);
}

void GenericShape::scale(const std::pair<double, double>& factors)
{
    // A constrained shape ignores the y factor: (2, 5) doubles both width and height.
    if (isConstrained()) {
        scaleByFactor(factors.first);
        return;
    }
    scaleContours(factors.first, factors.second);
}

// Bypasses scale, which would use the x factor alone on a constrained shape: a vertical flip, (1,
// -1), would then do nothing, and a horizontal one would negate both axes.
void GenericShape::flip(bool vertical)
{
    if (vertical)
        scaleContours(1.0, -1.0);
    else
        scaleContours(-1.0, 1.0);
}

void GenericShape::rotate(const double angle)
{
    const PWOrientation orientation(angle);
    for (PWContour_IFWrapper& contour : m_path.contours())
        rotateContour(orientation, contour);
}

void GenericShape::scaleByFactor(const double f)
{
    // A constrained outline keeps its proportions, whatever ratio it stored: multiplying y by
    // the stored ratio as well would stretch every shape whose ratio is not 1.
    scaleContours(f, isConstrained() ? f : 1.0);
}

void GenericShape::lockAspect()
{
    if (m_aspectFixed)
        return;
    m_aspectLocked = true;
    // If this throws for a flat outline, m_aspectRatio keeps its earlier value.
    m_aspectRatio = m_path.bounds().extents.aspectRatio();
}

void GenericShape::unlockAspect()
{
    if (!m_aspectFixed)
        m_aspectLocked = false;
}

double GenericShape::getAspectRatio() const
{
    // The stored ratio is returned without looking at the bounds, so a constrained shape answers
    // even when its outline is flat.
    if (isConstrained())
        return m_aspectRatio;
    return m_path.bounds().extents.aspectRatio();
}

PWVertexGroupControls& GenericShape::controls() const
{
    // A separate flag is needed because an outline may yield no controls; testing for an empty
    // list would rebuild them on each call.
    if (!m_controlsMade) {
        // The controls point into the outline's curves, which this shape owns: making them is
        // no change to the shape, whoever asks.
        buildVertexGroupControls(const_cast<GenericShape&>(*this));
        // Set only after the build succeeds, so a build that throws is tried again next time.
        // Until then the builder must not call controls() on this shape, or it would recurse.
        m_controlsMade = true;
    }
    return m_controls;
}

// Pointers obtained from getControl must not be used after this.
void GenericShape::forgetControls()
{
    m_controls.clear();
    m_controlsMade = false;
}

const PWVertexGroupControl_IF* GenericShape::getControl(std::size_t index) const
{
    PWVertexGroupControls& all = controls();
    if (index >= all.size())
        throw std::out_of_range("vector::_M_range_check");
    return &all[index];
}

PWVertexGroupControl_IF* GenericShape::getControl(std::size_t index)
{
    PWVertexGroupControls& all = controls();
    if (index >= all.size())
        throw std::out_of_range("vector::_M_range_check");
    return &all[index];
}

void GenericShape::saveGeometry()
{
    // There is one snapshot: saving again overwrites the earlier one.
    m_hasSavedPath = true;
    m_savedPath = m_path;
}

void GenericShape::restoreGeometry()
{
    if (!m_hasSavedPath)
        return;
    m_path = m_savedPath;
    // The old controls pointed into curves that the assignment has just replaced.
    forgetControls();
}

bool GenericShape::isStraightLine() const
{
    const PWVertexGroupControls& all = controls();
    if (all.size() != 2)
        return false;
    return all[0].groupCount() == 1 && all[1].groupCount() == 1;
}

double GenericShape::getLineAngle() const
{
    // Also guards the indexing below, since a straight line has exactly two controls.
    if (!isStraightLine())
        return 0.0;
    const PWVertexGroupControls& all = controls();
    const PWPosition p0 = *all[0].getPrimaryGroup().points.front();
    const PWPosition p1 = *all[1].getPrimaryGroup().points.front();
    // atan2 copes with vertical lines, where a plain quotient would divide by zero. From (0, 0) to
    // (1, 1) it gives about 0.785; swapping the ends turns the result by half a circle.
    return std::atan2(p1.y - p0.y, p1.x - p0.x);
}

void GenericShape::assignOutline(const PWPath_IF& path)
{
    if (&path == &m_path)
        return;
    // Dropped before the curves they point into are replaced. The aspect flags, stored ratio and
    // snapshot stay as they were.
    forgetControls();
    // A path definition hands over its caches as they are; any other path is copied and updated.
    const auto* def = dynamic_cast<const PWPathDef*>(&path);
    m_path = def != nullptr ? *def : PWPathDef(path);
}

// ---------------------------------------------------------------------------------------------
// StarShape

StarShape::StarShape() = default;

StarShape::StarShape(const double innerRadius, const double outerRadius, int points)
    : m_innerRad(innerRadius),
      m_outerRad(outerRadius),
      m_numPts(static_cast<uint32_t>(std::clamp<int64_t>(points, 0, kMaxPoints)))
{
    buildContour();
}

// Called by the constructor only; a star read from a document gets its outline through takeOutline
// instead.
void StarShape::buildContour()
{
    const unsigned n = m_numPts;
    PWPolyLineDef line;
    // Zero points skips the division by n and leaves a contour whose line has no points.
    if (n != 0) {
        const double step = -6.283185307179586 / n;
        const double half = step / 2.0;
        PWPosition outer(0.0, m_outerRad);
        // The inner vertices start half a step round, which puts each one midway in angle between
        // two outer ones. For n = 5 the step is about -1.257 and the half about -0.628 radians.
        PWPosition inner = shapes_detail::rotateAboutOrigin(PWPosition(0.0, m_innerRad), half);
        for (unsigned k = 0; k < n; ++k) {
            line.appendPoint(outer);
            line.appendPoint(inner);
            outer = shapes_detail::rotateAboutOrigin(outer, step);
            inner = shapes_detail::rotateAboutOrigin(inner, step);
        }
    }
    // Each level is updated before it goes into the next, line into contour into path, because
    // assignOutline takes over a path definition's caches as they are.
    line.update();
    PWContourDef contour;
    contour.appendCurve(line, /*join=*/false);
    contour.setClosed(true);
    contour.update();
    PWPathDef path(contour);
    path.update();
    m_starOutline.assignOutline(path);
}

void StarShape::persist(Archiver_IF& archiver) const
{
    ArchiverElement element = archiver.beginElement(
        "StarShape", {makeDoubleAttribute("inner_rad", m_innerRad), makeDoubleAttribute("outer_rad", m_outerRad),
                      makeIntAttribute("num_pts", m_numPts)});
    // Scaling or rotating a star changes this outline but not the stored radii, so the attributes
    // alone could not reproduce a transformed star.
    element.writeChild(m_starOutline);
}

namespace {

double readRadius(const std::string& name, const std::string& text)
{
    const double value = parseSingle(text);
    // NaN and infinity fail the first test and negative values the second; a radius of 0 is
    // accepted without a warning.
    if (std::isfinite(value) && value >= 0.0)
        return value;
    q7Log("StarShape::readAttributes() %s \"%s\" is not a usable radius, read as 0, line %d", name.c_str(),
          text.c_str(), __LINE__);
    return 0.0;
}

uint32_t readPointCount(const std::string& text)
{
    const int value = parseAtoi(text);
    // The sign is checked before the cast, so a negative value cannot pass as a large unsigned
    // one. For example 1500 is read as 1000 and -4 as 0.
    if (value >= 0 && static_cast<uint32_t>(value) <= StarShape::kMaxPoints)
        return static_cast<uint32_t>(value);
    const uint32_t clamped = value < 0 ? 0 : StarShape::kMaxPoints;
    q7Log("StarShape::readAttributes() num_pts \"%s\" is out of range, read as %u, line %d", text.c_str(), clamped,
          __LINE__);
    return clamped;
}

} // namespace

// An attribute that is absent leaves its member unchanged. The outline is not rebuilt from these
// values.
void StarShape::readAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.first == "inner_rad")
            m_innerRad = readRadius(attribute.first, attribute.second);
        else if (attribute.first == "outer_rad")
            m_outerRad = readRadius(attribute.first, attribute.second);
        else if (attribute.first == "num_pts")
            m_numPts = readPointCount(attribute.second);
    }
}

// Run completeLoad on the read shape first, since its caches are copied along with its contours.
void StarShape::takeOutline(const GenericShape& read)
{
    m_starOutline.assignOutline(read.getPath());
}

std::unique_ptr<PWShape_IF> StarShape::clone() const
{
    return std::make_unique<StarShape>(*this);
}

void StarShape::restoreGeometry()
{
    if (!m_starOutline.hasSavedGeometry())
        return;
    // Not the outline's own restore: that would rebuild controls, and a star has none.
    const PWPathDef saved = m_starOutline.getSavedPath();
    m_starOutline.assignOutline(saved);
}

} // namespace Q7_NS

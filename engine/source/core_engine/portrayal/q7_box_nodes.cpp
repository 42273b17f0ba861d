/*
 * Decorates a layout element with a box: one wrapper fills a rounded region behind the content,
 * the other strokes a rectangle over it. Each measures the wrapped element once, in its public
 * constructor, and keeps the resulting shape, so later changes to the content do not move the box.
 * Cloning copies that shape without measuring again. Drawing, culling and hit testing combine the
 * stored shape with calls to the wrapped element.
 */
#include "core_engine/portrayal/q7_box_nodes.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/render/q7_styled_view_if.h"
#include "core_engine/shapes/q7_shape_builders.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>

namespace Q7_NS {

namespace {

// Lets a wrapper that holds no element be cloned, giving a copy that holds none either.
std::unique_ptr<LE_IF> cloneOrNull(const LE_IF* node) { return node ? node->clone() : nullptr; }

std::string wrappedName(const LE_IF* node) { return node ? node->getDebugName() : std::string(); }

// Turns negative, infinite and NaN values into 0, so a bad margin or radius cannot spoil the
// geometry.
double nonNegative(double value) { return std::isfinite(value) && value > 0.0 ? value : 0.0; }

/// The wrapped node's bounds grown by the margin; bounds that are not valid stay as they are.
PWBounds measuredBox(const LE_IF& wrapped, const PWExtents& margin)
{
    PWBounds box = wrapped.getBounds();
    if (!box.valid)
        return box;
    const double mx = nonNegative(margin.width);
    const double my = nonNegative(margin.height);
    // The margin is added on both sides: an origin x of 5, a width of 10 and a margin of 2 give
    // origin 3 and width 14.
    box.origin -= PWPosition(mx, my);
    box.extents = PWExtents(box.extents.width + 2.0 * mx, box.extents.height + 2.0 * my);
    box.updateKind();
    return box;
}

// Builds the rounded contour by size alone, then moves it so that its centre meets the centre of
// the box. This way the result does not depend on where the builder places the contour.
PWRegionDef backgroundRegion(const PWBounds& box, const BoxCorners& corners, float radius)
{
    const double width = std::max(0.0, box.extents.width);
    const double height = std::max(0.0, box.extents.height);
    PWContourDef contour = buildRoundedRectangleContour(width, height, nonNegative(radius), corners.minXMinY,
                                                        corners.minXMaxY, corners.maxXMaxY, corners.maxXMinY);
    contour.update();
    const PWPosition centre = box.origin + PWPosition(0.5 * width, 0.5 * height);
    const PWBounds built = contour.bounds();
    const PWPosition builtCentre = built.origin + PWPosition(0.5 * built.extents.width, 0.5 * built.extents.height);
    // For a box at (3, 4) of 10 by 6 the target centre is (8, 7); a contour built around (0, 0) is
    // shifted by exactly that.
    translateContour(centre - builtCentre, contour);
    contour.update();
    PWPathDef path;
    path.appendContour(contour, /*update=*/true);
    PWRegionDef region(path);
    region.update();
    return region;
}

// Measures the distance to each segment between consecutive outline points; fewer than two points
// give false.
bool outlineWithin(const PWContourDef& box, const PWPosition& point, double limit)
{
    std::list<PWPosition> points;
    box.appendPoints(points);
    for (auto it = points.begin(); it != points.end() && std::next(it) != points.end(); ++it) {
        if (distanceToSegment(*it, *std::next(it), point) <= limit)
            return true;
    }
    return false;
}

} // namespace

// --- LEBackground

LEBackground::LEBackground(std::unique_ptr<LE_IF> wrapped, HandleType<FillRenderStyle> style,
                           const PWExtents& margin, const BoxCorners& corners, float radius)
    : LE_IFWrapper(std::move(wrapped)), m_style(style)
{
    if (!m_style)
        throw Q7ProgramError("LEBackground", "LEBackground()", "illegal state - no fill style");
    // Uses this->wrapped() because the parameter of the same name has already been moved from.
    m_region = backgroundRegion(measuredBox(this->wrapped(), margin), corners, radius);
}

// Used for cloning: takes the finished region as it is and, unlike the public constructor, does
// not need a wrapped element to measure.
LEBackground::LEBackground(Copy, std::unique_ptr<LE_IF> wrapped, const PWRegionDef& region,
                           HandleType<FillRenderStyle> style)
    : LE_IFWrapper(std::move(wrapped)), m_region(region), m_style(style)
{
}

std::unique_ptr<LE_IF> LEBackground::clone() const
{
    return std::unique_ptr<LE_IF>(new LEBackground(Copy{}, cloneOrNull(wrappedOrNull()), m_region, m_style));
}

std::string LEBackground::getDebugName() const { return "LEBackground[D: " + wrappedName(wrappedOrNull()) + "]"; }

void LEBackground::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                           bool cull)
{
    const PWLocation composed = composeLocation(parentLocation, getLocation());
    // An invisible box skips the wrapped element too, not just the fill.
    if (cull && !view.isVisible(m_region.bounds(), composed))
        return;
    view.setTransform(composed);
    // The fill is drawn first so that the content appears on top of it.
    view.portray(m_region, m_style, false);
    wrapped().portray(view, parentLocation, context, cull);
}

bool LEBackground::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                       bool suppressVisit)
{
    // A point beyond the widened box misses at once, without asking the wrapped element.
    if (!isPositionInBounds(widenedBounds(m_region.bounds(), tolerance), point))
        return false;
    const bool inBox = isPositionInRegion(m_region, point);
    // Asked even when the point is already in the box, so the visitor sees inner elements before
    // this one.
    const bool innerHit = wrapped().hit(view, point, tolerance, visitor, suppressVisit);
    if (!inBox && !innerHit)
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

PWPathDef LEBackground::getOutline() const { return PWPathDef(m_region.path()); }

// --- LEBoundingBox

LEBoundingBox::LEBoundingBox(std::unique_ptr<LE_IF> wrapped, HandleType<StrokeRenderStyle> style,
                             const PWExtents& margin)
    : LE_IFWrapper(std::move(wrapped)), m_style(style)
{
    if (!m_style)
        throw Q7ProgramError("LEBoundingBox", "LEBoundingBox()", "illegal state - no stroke style");
    m_box = PWContourDef(measuredBox(this->wrapped(), margin));
}

LEBoundingBox::LEBoundingBox(Copy, std::unique_ptr<LE_IF> wrapped, const PWContourDef& box,
                             HandleType<StrokeRenderStyle> style)
    : LE_IFWrapper(std::move(wrapped)), m_box(box), m_style(style)
{
}

std::unique_ptr<LE_IF> LEBoundingBox::clone() const
{
    return std::unique_ptr<LE_IF>(new LEBoundingBox(Copy{}, cloneOrNull(wrappedOrNull()), m_box, m_style));
}

std::string LEBoundingBox::getDebugName() const
{
    return "LEBoundingBox[D: " + wrappedName(wrappedOrNull()) + "]";
}

void LEBoundingBox::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                            bool cull)
{
    // Content comes first so that the stroke lies over it. Culling below therefore affects only
    // the outline, as the wrapped element decides for itself.
    wrapped().portray(view, parentLocation, context, cull);
    const PWLocation composed = composeLocation(parentLocation, getLocation());
    if (cull && !view.isVisible(getRenderBounds(view), composed))
        return;
    view.setTransform(composed);
    view.portray(static_cast<const PWContour_IF&>(m_box), m_style, 0);
}

// Needs no view, so it relies on the style alone, while getRenderBounds can account for the view's
// scale.
PWBounds LEBoundingBox::getStyledBounds() const
{
    return widenedBounds(m_box.bounds(), styledStrokeHalfExtent(*m_style));
}

PWBounds LEBoundingBox::getRenderBounds(PWView_IF& view) const
{
    // A hairline has no width of its own in the drawing, so half the view's inverse scale is used:
    // 0.2 gives 0.1.
    const double extent = m_style->strokeAttributes.hairline ? 0.5 * view.getInverseScale().x
                                                             : renderStrokeHalfExtent(*m_style, 0.0);
    return widenedBounds(m_box.bounds(), extent);
}

bool LEBoundingBox::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                        bool suppressVisit)
{
    if (!isPositionInBounds(widenedBounds(getRenderBounds(view), tolerance), point))
        return false;
    const StrokeAttributes& stroke = m_style->strokeAttributes;
    const double width = std::isfinite(stroke.width) && stroke.width > 0.0 ? stroke.width : 0.0;
    // The stroke reaches half its width to each side of the outline: width 3 and tolerance 1 give
    // a limit of 2.5.
    const double limit = stroke.hairline ? tolerance : tolerance + 0.5 * width;
    // Tested before the wrapped element is called, since that call receives tolerance by reference
    // and may change it.
    const bool onOutline = outlineWithin(m_box, point, limit);
    const bool innerHit = wrapped().hit(view, point, tolerance, visitor, suppressVisit);
    if (!onOutline && !innerHit)
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

} // namespace Q7_NS

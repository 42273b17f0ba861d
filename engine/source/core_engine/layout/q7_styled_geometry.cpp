/*
 * Measures how far strokes reach, tests points against outlines and builds the nodes that draw
 * guides. The stroke measures feed the bounds and hit tests of the geometry policies, which the
 * styled decorators call when drawing and picking. The policies' constructors reject null styles
 * and paths up front, because stroke bounds and path access dereference them unchecked.
 * makeGuideNode stacks the decorators around a leaf, with one path shared between them.
 */
#include "core_engine/layout/q7_styled_geometry.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_geometry_utilities.h"

#include <cmath>
#include <iterator>
#include <list>

namespace Q7_NS {

namespace {

// Half the mitre limit of 10 that every style built in the system uses.
constexpr double kMitreFactor = 5.0;
// Half the diagonal of a square as wide as the stroke: the far corner of a projecting cap lies
// that far from the line's end.
constexpr double kProjectingCapFactor = 0.70710675;
constexpr double kHalf = 0.5;

/// A width a file can make negative or non-finite reaches nowhere.
double usableWidth(double width) { return std::isfinite(width) && width > 0.0 ? width : 0.0; }

// A stroke of width 4 with tolerance 1 gives 3; a null pointer, a null handle or a hairline gives
// 1.
double strokeLimit(double tolerance, const HandleType<StrokeRenderStyle>* style)
{
    if (!style || !*style || (*style)->strokeAttributes.hairline)
        return tolerance;
    return kHalf * usableWidth((*style)->strokeAttributes.width) + tolerance;
}

bool polyLineWithin(const std::list<PWPosition>& points, const PWPosition& point, double limit)
{
    // A single point makes no pair for the loop below, so it is measured as a segment of zero
    // length.
    if (points.size() == 1)
        return distanceToSegment(points.front(), points.front(), point) <= limit;
    // An empty list ends the loop at once and counts as a miss.
    for (auto it = points.begin(); it != points.end() && std::next(it) != points.end(); ++it) {
        if (distanceToSegment(*it, *std::next(it), point) <= limit)
            return true;
    }
    return false;
}

} // namespace

// Width 2 gives 10 with mitre joins, otherwise about 1.41 with square caps and 1 with other caps.
// The join is tested first, so a mitred hairline gives 5.
double styledStrokeHalfExtent(const StrokeRenderStyle& style)
{
    const StrokeAttributes& stroke = style.strokeAttributes;
    const double width = stroke.hairline ? 1.0 : usableWidth(stroke.width);
    if (stroke.join == kMiterJoin)
        return kMitreFactor * width;
    return (stroke.cap == kSquareCap ? kProjectingCapFactor : kHalf) * width;
}

double renderStrokeHalfExtent(const StrokeRenderStyle& style, double deviceScale)
{
    const StrokeAttributes& stroke = style.strokeAttributes;
    // Returns before the join is looked at, so a mitred hairline reaches no further than any
    // other.
    if (stroke.hairline)
        return kHalf * deviceScale;
    const double width = usableWidth(stroke.width);
    return stroke.join == kMiterJoin ? width * kMitreFactor : width * kHalf;
}

PWBounds widenedBounds(const PWBounds& bounds, double extent)
{
    return layout_detail::widenBounds(bounds, extent);
}

// The tolerance is only read, although it is passed by reference. The first contour within the
// limit ends the search.
bool LEGeomHitTest(const PWPathDef& path, const PWPosition& point, double& tolerance,
                   const HandleType<StrokeRenderStyle>* style)
{
    const double limit = strokeLimit(tolerance, style);
    for (const auto& contour : path.contours()) {
        std::list<PWPosition> points;
        contour.appendPoints(points);
        if (polyLineWithin(points, point, limit))
            return true;
    }
    return false;
}

bool LEGeomHitTest(const PWLineSegDef& segment, const PWPosition& point, double& tolerance,
                   const HandleType<StrokeRenderStyle>* style)
{
    return distanceToSegment(segment.startPoint(), segment.endPoint(), point) <= strokeLimit(tolerance, style);
}

layout_detail::HeldGeometry<PWPathDef>::HeldGeometry(PWSharedPath path) : m_path(std::move(path))
{
    // Tests the member, since the parameter has already been moved from.
    if (!m_path)
        throw Q7ProgramError("HeldGeometry", "HeldGeometry()", "illegal state - no path");
}

template <class G>
LEGeomImpl<G>::LEGeomImpl(G geometry, HandleType<StrokeRenderStyle> style)
    : m_geometry(std::move(geometry)), m_style(style)
{
    if (!m_style)
        throw Q7ProgramError("LEGeomImpl", "LEGeomImpl()", "illegal state - no stroke style");
}

// These match the extern template declarations in the header. The constructor body has to stand
// above them to be instantiated here.
template class LEGeomImpl<PWPathDef>;
template class LEGeomImpl<PWLineSegDef>;

// Defined after the classes' instantiations and instantiated on its own: some compilers take the
// instantiation of the whole class for every member, constraint or not, and the line segment
// has no shared path to be made from.
template <class G>
LEGeomImpl<G>::LEGeomImpl(PWSharedPath path, HandleType<StrokeRenderStyle> style)
    requires std::is_same_v<G, PWPathDef>
    : m_geometry(std::move(path)), m_style(style)
{
    if (!m_style)
        throw Q7ProgramError("LEGeomImpl", "LEGeomImpl()", "illegal state - no stroke style");
}

// Other files see only the constructor's declaration, so without this line their calls would not
// link.
template LEGeomImpl<PWPathDef>::LEGeomImpl(PWSharedPath path, HandleType<StrokeRenderStyle> style);

// Delegates so that the null check stands in one place.
LERegionImpl::LERegionImpl(const PWRegionDef& region, HandleType<FillRenderStyle> style)
    : LERegionImpl(PWSharedRegion(region), std::move(style))
{
}

LERegionImpl::LERegionImpl(PWSharedRegion region, HandleType<FillRenderStyle> style)
    : m_region(std::move(region)), m_style(std::move(style))
{
    if (!m_style)
        throw Q7ProgramError("LERegionImpl", "LERegionImpl()", "illegal state - no fill style");
}

// A point just outside the edge misses, however large the tolerance.
bool LERegionImpl::hit(const PWPosition& point, double&) const { return isPositionInRegion(m_region, point); }

// Builds from the inside out: each decorator draws what it wraps first, so the stroke lands on top
// of the fill. Index 0 means no style and is never looked up in the pools.
std::unique_ptr<LE_IF> makeGuideNode(PWSharedPath path, uint32_t strokeIndex, uint32_t fillIndex)
{
    if (!path || path->isEmpty())
        return nullptr;
    RenderStylePools& pools = *RenderStylePools::instance();
    std::unique_ptr<LE_IF> node = std::make_unique<LELeafHost>();
    if (fillIndex != 0) {
        const HandleType<FillRenderStyle> fill(pools.fillIndex.getObject(fillIndex));
        // Copies the shared pointer, not the path, because the outline below still needs it.
        node = std::make_unique<LEStyledRegion>(std::move(node), LERegionImpl(PWSharedRegion(path), fill));
    }
    if (strokeIndex != 0) {
        // If the lookup throws, node still owns what was built and frees it.
        const HandleType<StrokeRenderStyle> stroke(pools.strokeIndex.getObject(strokeIndex));
        return std::make_unique<LEStrokedPath>(std::move(node), LEGeomImpl<PWPathDef>(std::move(path), stroke));
    }
    // A fill made above is still drawn; this layer adds picking along the outline, within the
    // tolerance.
    return std::make_unique<LEHiddenPath>(std::move(node), LEHiddenGeomImpl<PWPathDef>(std::move(path)));
}

std::unique_ptr<LE_IF> makeGuideNode(const PWPathDef& path, uint32_t strokeIndex, uint32_t fillIndex)
{
    // Tested before the copy, so an empty path costs no allocation.
    if (path.isEmpty())
        return nullptr;
    return makeGuideNode(std::make_shared<const PWPathDef>(path), strokeIndex, fillIndex);
}

} // namespace Q7_NS

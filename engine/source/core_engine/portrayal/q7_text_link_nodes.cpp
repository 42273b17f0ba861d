/*
 * Turns text hyperlinks into layout nodes that draw a highlight and emit link rectangles.
 * makeLinkNode passes runs along a baseline to PW_LE_CSLink, whose constructor builds the
 * PW_LE_CSLinkSegment children, each with a rectangle in its own frame and a styled region that
 * draws it. When link output is on, a segment maps its rectangle to the root of the tree, cuts the
 * outline into horizontal bands and hands them to portrayLinkRects under a transform that starts
 * from root coordinates. The URL alone decides whether the bands become internal or external
 * links.
 */
#include "core_engine/portrayal/q7_text_link_nodes.h"

#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/portrayal/q7_glyph_node_factory.h"

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/render/q7_styled_view_if.h"
#include "core_engine/text/q7_le_baseline_if.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <list>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

constexpr double kLinkBandHeight = 2.0;
constexpr double kRotationTolerance = 1e-6;
constexpr double kMergeTolerance = 1e-9;

PWPosition rotated(const PWPosition& p, double angle)
{
    if (std::fabs(angle) < kRotationTolerance)
        return p;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return PWPosition(c * p.x - s * p.y, s * p.x + c * p.y);
}

/// The closed rectangle of the bounds with every contour placed by the location.
PWPathDef placedRectangle(const PWBounds& bounds, const PWLocation& location)
{
    PWPathDef path(bounds);
    for (PWContour_IFWrapper& contour : path.contours())
        transformContourByLocation(location, *contour.get());
    path.update();
    return path;
}

} // namespace

std::optional<std::string> internalLinkDestination(const std::string& url)
{
    // Generic URL syntax: the scheme ends at the first ':', the fragment starts after the first '#'.
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return std::nullopt;
    // A '/', '?' or '#' before the colon means the URL has no scheme: in "a/b:c" the slash at 1
    // precedes the colon at 3.
    const std::size_t firstSlashOrHash = url.find_first_of("/?#");
    if (firstSlashOrHash != std::string::npos && firstSlashOrHash < colon)
        return std::nullopt;
    if (url.compare(0, colon, kInternalLinkScheme) != 0 || colon != std::string(kInternalLinkScheme).size())
        return std::nullopt;
    // A '#' before the colon was rejected above, so this one follows the scheme. A URL ending in
    // '#' yields an empty string, not nullopt, and still counts as internal.
    const std::size_t hash = url.find('#');
    if (hash == std::string::npos)
        return std::nullopt;
    return url.substr(hash + 1);
}

// Sweeps upwards through the path's bounds and gives each band at most one rectangle, from the
// leftmost to the rightmost point of the outline within it. Separate contours in one band are
// covered together with the gap between them.
std::vector<PWBounds> buildLinkOutlinePath(const PWPath_IF& path)
{
    std::vector<PWBounds> rectangles;
    std::vector<std::pair<PWPosition, PWPosition>> edges;
    for (const PWContour_IFWrapper& wrapper : path.contours()) {
        const PWContour_IF* contour = wrapper.get();
        if (!contour)
            continue;
        std::list<PWPosition> points;
        contour->appendFlattened(points, 16);
        if (points.empty())
            continue;
        // Repeats the first point so that the closing side becomes an edge too.
        if (contour->isClosed())
            points.push_back(points.front());
        for (auto a = points.begin(), b = std::next(a); b != points.end(); ++a, ++b)
            edges.emplace_back(*a, *b);
        if (points.size() == 1)
            edges.emplace_back(points.front(), points.front());
    }
    const PWBounds all = path.bounds();
    if (edges.empty() || !all.valid)
        return rectangles;
    const double top = all.origin.y + all.extents.height;
    // With an infinite start or top, adding the band height would never bring the loop below to
    // its end.
    if (!std::isfinite(all.origin.y) || !std::isfinite(top))
        return rectangles;
    // The second condition lets a path of zero height, where y0 equals top at once, run one pass
    // and yield a flat rectangle.
    for (double y0 = all.origin.y; y0 < top || rectangles.empty(); y0 += kLinkBandHeight) {
        const double y1 = std::min(y0 + kLinkBandHeight, top);
        double xMin = HUGE_VAL;
        double xMax = -HUGE_VAL;
        for (const auto& [p, q] : edges) {
            const double lo = std::max(std::min(p.y, q.y), y0);
            const double hi = std::min(std::max(p.y, q.y), y1);
            if (lo > hi)
                continue;
            for (const double y : {lo, hi}) {
                // Interpolates x at the clipped heights: an edge from (0, 0) to (10, 5) in the
                // band 2 to 4 gives x 4 and 8. A horizontal edge would divide by zero, so both its
                // end points are taken instead.
                const double x = p.y == q.y ? p.x : p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
                xMin = std::min({xMin, x, p.y == q.y ? q.x : x});
                xMax = std::max({xMax, x, p.y == q.y ? q.x : x});
            }
        }
        if (xMin <= xMax) {
            const PWBounds band(PWPosition(xMin, y0), PWPosition(xMax, y1));
            if (!rectangles.empty()) {
                PWBounds& last = rectangles.back();
                // Only bands that touch are merged, so pieces on either side of an empty band stay
                // apart. An upright rectangle 5 high gives bands 0 to 2, 2 to 4 and 4 to 5, which
                // end up as one rectangle.
                const bool adjacent = std::fabs(last.origin.y + last.extents.height - y0) < kMergeTolerance;
                if (adjacent && std::fabs(last.extents.width - band.extents.width) < kMergeTolerance &&
                    std::fabs(last.origin.x - band.origin.x) < kMergeTolerance) {
                    last = PWBounds(last.origin, PWPosition(xMax, y1));
                    if (y1 >= top)
                        break;
                    continue;
                }
            }
            rectangles.push_back(band);
        }
        if (y1 >= top)
            break;
    }
    return rectangles;
}

void portrayLinkRects(StyledView_IF& view, const std::string& url, const std::vector<PWBounds>& rectangles)
{
    const std::optional<std::string> destination = internalLinkDestination(url);
    for (const PWBounds& rectangle : rectangles) {
        if (destination)
            view.portrayInternalLinkSourceRect(*destination, rectangle);
        else
            view.portrayExternalLinkSourceRect(url, rectangle);
    }
}

// Composes `composed` with the inverse of `global`, so going from the node to the root and then
// through the result equals `composed` alone. Without rotation, composed (30, 40) and global (10,
// 20) give (20, 20), which takes the root point (10, 20) to (30, 40).
PWLocation linkTransferLocation(const PWLocation& composed, const PWLocation& global)
{
    const double composedAngle = composed.orientation.angle;
    const double globalAngle = global.orientation.angle;
    const PWPosition back = rotated(PWPosition(-global.position.x, -global.position.y), -globalAngle);
    const PWPosition offset = rotated(back, composedAngle);
    return PWLocation(PWPosition(composed.position.x + offset.x, composed.position.y + offset.y),
                      PWOrientation(composedAngle - globalAngle));
}

PWLocation globalLocationOf(const LE_IF& node)
{
    PWLocation location = node.getLocation();
    if (const LE_IF* parent = node.getParent())
        leLocationToGlobal(*parent, location);
    return location;
}

ColourVal defaultHyperlinkColour()
{
    return ColourManagerBody::instance().makeRGBColour(1.0, 129.0 / 255.0, 0.0);
}

PW_LE_CSLinkSegment::PW_LE_CSLinkSegment(std::string url, const PWBounds& bounds, HandleType<FillRenderStyle> style)
    : m_url(std::move(url)), m_bounds(bounds), m_style(style)
{
    PWRegionDef region{PWPathDef(bounds)};
    region.update();
    appendChild(std::make_unique<LEStyledRegion>(std::make_unique<LELeafHost>(), LERegionImpl(region, m_style)));
}

PW_LE_CSLinkSegment::PW_LE_CSLinkSegment(const PW_LE_CSLinkSegment& other)
    : LEHostImpl(other), m_url(other.m_url), m_bounds(other.m_bounds), m_style(other.m_style)
{
}

std::unique_ptr<LE_IF> PW_LE_CSLinkSegment::clone() const
{
    std::unique_ptr<PW_LE_CSLinkSegment> copy(new PW_LE_CSLinkSegment(*this));
    layout_detail::appendClonesOf(childList(), *copy);
    return copy;
}

void PW_LE_CSLinkSegment::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                                  bool cull)
{
    if (context.options & kShowHyperlinks)
        LEHostImpl::portray(view, parentLocation, context, cull);
    if (!context.linkOutput)
        return;
    // The bands are level in the root frame, so the rectangle is placed by the global location
    // first and the transform must then start from the root, not from the segment. Rotated text is
    // thus covered by strips that follow its slant.
    const PWLocation global = globalLocationOf(*this);
    const PWLocation composed = composeLocation(parentLocation, getLocation());
    view.setTransform(linkTransferLocation(composed, global));
    portrayLinkRects(view, m_url, buildLinkOutlinePath(placedRectangle(m_bounds, global)));
}

PW_LE_CSLink::PW_LE_CSLink(std::string url, std::vector<LinkRange> ranges, const LEBaseline_IF* baseline,
                           const ColourVal& colour, double alpha)
    : m_url(std::move(url)), m_ranges(std::move(ranges)), m_baseline(baseline), m_colour(colour), m_alpha(alpha)
{
    buildSegments();
}

PW_LE_CSLink::PW_LE_CSLink(const PW_LE_CSLink& other)
    : LEHostImpl(other),
      m_url(other.m_url),
      m_ranges(other.m_ranges),
      m_baseline(other.m_baseline),
      m_colour(other.m_colour),
      m_alpha(other.m_alpha)
{
}

// The copy shares the baseline pointer but does not run buildSegments; its segments come over as
// clones. The baseline is read only while segments are built, during construction.
std::unique_ptr<LE_IF> PW_LE_CSLink::clone() const
{
    std::unique_ptr<PW_LE_CSLink> copy(new PW_LE_CSLink(*this));
    layout_detail::appendClonesOf(childList(), *copy);
    return copy;
}

void PW_LE_CSLink::buildSegments()
{
    FillAttributes attributes;
    attributes.kind = kFlatFill;
    attributes.primaryAlpha = m_alpha;
    attributes.secondaryAlpha = 1.0;
    attributes.fillRule = 0;
    attributes.gradientAngle = 0.0;
    const ColourVal& black = ColourManagerBody::instance().getStockColour(1);
    const HandleType<FillRenderStyle> style =
        RenderStylePools::instance()->pooled(FillRenderStyle(attributes, m_colour, /*antialias=*/true, black, 0));
    // The link then has no segments, so nothing is highlighted or emitted.
    if (m_ranges.empty() || !m_baseline)
        return;
    // Text lies above the line (y up): the highlight spans from the descent below it to the
    // ascent above it.
    const double below = -m_baseline->descent();
    const double above = m_baseline->ascent();
    if (m_baseline->isStraight()) {
        const LinkRange& first = m_ranges.front();
        const LinkRange& last = m_ranges.back();
        // Relies on the runs being in order along the line, and covers the gaps between them. Runs
        // {10, 5} and {18, 4} give 18 + 4 - 10 = 12, so the segment sits at 10 and spans 0 to 12.
        const double width = last.start + last.length - first.start;
        auto segment =
            std::make_unique<PW_LE_CSLinkSegment>(m_url, PWBounds(PWPosition(0, below), PWPosition(width, above)), style);
        segment->setLocation(m_baseline->locationAt(first.start));
        appendChild(std::move(segment));
        return;
    }
    for (const LinkRange& range : m_ranges) {
        // The rectangle is centred on the run's middle, so its departure from the curve is shared
        // between both ends. The run {10, 6} spans -3 to 3, placed at 13.
        const double half = range.length * 0.5;
        auto segment =
            std::make_unique<PW_LE_CSLinkSegment>(m_url, PWBounds(PWPosition(-half, below), PWPosition(half, above)), style);
        segment->setLocation(m_baseline->locationAt(range.start + half));
        appendChild(std::move(segment));
    }
}

// The factory's link highlight is made here, beside the link nodes it is made of.
std::unique_ptr<LE_IF> PortrayalGlyphNodeFactory::makeLinkNode(const LinkRunsRequest& request)
{
    // Keeps the order of the runs, as buildSegments takes the first and last as the ends of a
    // straight link.
    std::vector<PW_LE_CSLink::LinkRange> ranges;
    ranges.reserve(request.runs.size());
    for (const auto& [start, length] : request.runs)
        ranges.push_back({start, length});
    return std::make_unique<PW_LE_CSLink>(request.url, std::move(ranges), request.baseline, defaultHyperlinkColour(),
                                          kDefaultHyperlinkAlpha);
}

} // namespace Q7_NS

#include "core_engine/geometry/q7_path_operations.h"

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path_operations_p.h"
#include "core_engine/geometry/q7_polyline.h"

#include "core_engine/foundation/q7_log.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <list>

namespace Q7_NS {

namespace {

/// Clipper rejects coordinates beyond hiRange; double(hiRange) rounds up to 2^62, so the
/// test is strict and a truncated value can never exceed the range.
bool fitsClipperRange(double scaled)
{
    return std::isfinite(scaled) && std::fabs(scaled) < static_cast<double>(ClipperLib::hiRange);
}

/// Clipper draws round joins with about pi * sqrt(delta / (2 * arc tolerance)) points per full
/// turn, so a damaged document's giant distance would take minutes and gigabytes (and from
/// about 1e12 mm on overflows Clipper's step count). No page needs an offset beyond ten metres.
constexpr double kMaxOffsetMm = 10000.0;

bool isUsableOffset(double delta)
{
    return std::fabs(delta) <= kMaxOffsetMm;
}

void clearOutput(PWPathDef& output)
{
    output.clear();
    output.update();
}

} // namespace

bool pathToPolygons(ClipperLib::Paths& polygons, const PWPath_IF& path, double scale)
{
    for (const PWContour_IFWrapper& contour : path.contours()) {
        std::list<PWPosition> points;
        contour.appendFlattened(points, kClipperFlatteningCount);
        ClipperLib::Path polygon;
        polygon.reserve(points.size());
        for (const PWPosition& p : points) {
            const double x = p.x * scale;
            const double y = p.y * scale;
            if (!fitsClipperRange(x) || !fitsClipperRange(y))
                return false;
            polygon.emplace_back(static_cast<ClipperLib::cInt>(x), static_cast<ClipperLib::cInt>(y));
        }
        polygons.push_back(std::move(polygon));
    }
    return true;
}

void polygonsToPath(PWPathDef& output, const ClipperLib::Paths& polygons, double scale)
{
    for (const ClipperLib::Path& polygon : polygons) {
        PWPolyLineDef outline;
        for (const ClipperLib::IntPoint& point : polygon)
            outline.appendPoint(PWPosition(static_cast<double>(point.X) / scale, static_cast<double>(point.Y) / scale));
        outline.update();
        PWContourDef contour;
        contour.appendCurve(outline, /*join=*/false);
        contour.update();
        output.appendContour(contour, /*update=*/false);
    }
    output.closeAll();
    output.update();
}

bool pathBoolean(PWPathDef& output, const PWPath_IF& subject, const PWPath_IF& clip,
                 ClipperLib::ClipType clipType, double scale)
{
    // Converting before clearing lets the output be one of the inputs.
    ClipperLib::Paths subjectPolygons;
    ClipperLib::Paths clipPolygons;
    const bool converted = pathToPolygons(subjectPolygons, subject, scale) && pathToPolygons(clipPolygons, clip, scale);
    clearOutput(output);
    if (!converted) {
        q7Log("pathBoolean() COORDINATE NOT FINITE OR OUTSIDE CLIPPER RANGE, line %d", __LINE__);
        return false;
    }
    ClipperLib::Paths solution;
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(subjectPolygons, ClipperLib::ptSubject, true);
        clipper.AddPaths(clipPolygons, ClipperLib::ptClip, true);
        if (!clipper.Execute(clipType, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) {
            q7Log("pathBoolean() CLIPPER EXECUTE FAILED, line %d", __LINE__);
            return false;
        }
    } catch (const std::exception& e) {
        q7Log("pathBoolean() CLIPPER EXCEPTION: %s, line %d", e.what(), __LINE__);
        return false;
    }
    polygonsToPath(output, solution, scale);
    return true;
}

bool offsetPath(PWPathDef& output, const PWPath_IF& source, double delta, double scale)
{
    ClipperLib::Paths polygons;
    const bool usable = isUsableOffset(delta);
    const bool converted = usable && pathToPolygons(polygons, source, scale);
    clearOutput(output);
    if (!usable) {
        q7Log("offsetPath() OFFSET DISTANCE NOT A NUMBER OR BEYOND TEN METRES, line %d", __LINE__);
        return false;
    }
    if (!converted) {
        q7Log("offsetPath() COORDINATE NOT FINITE OR OUTSIDE CLIPPER RANGE, line %d", __LINE__);
        return false;
    }
    ClipperLib::Paths solution;
    try {
        // Offsetting needs strictly simple polygons: overlaps resolve under even-odd first.
        ClipperLib::SimplifyPolygons(polygons, ClipperLib::pftEvenOdd);
        ClipperLib::ClipperOffset offset(/*miterLimit=*/2.0, /*arcTolerance=*/0.25);
        offset.AddPaths(polygons, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        offset.Execute(solution, delta * scale);
    } catch (const std::exception& e) {
        q7Log("offsetPath() CLIPPER EXCEPTION: %s, line %d", e.what(), __LINE__);
        return false;
    }
    polygonsToPath(output, solution, scale);
    return true;
}

bool pathDifference(PWPathDef& output, const PWPath_IF& subject, const PWPath_IF& clip)
{
    return pathBoolean(output, subject, clip, ClipperLib::ctDifference, kBooleanUnitsPerMm);
}

bool pathIntersection(PWPathDef& output, const PWPath_IF& subject, const PWPath_IF& clip)
{
    return pathBoolean(output, subject, clip, ClipperLib::ctIntersection, kBooleanUnitsPerMm);
}

BandIntersector::BandIntersector(const PWPath_IF& region)
{
    ClipperLib::Paths polygons;
    if (!pathToPolygons(polygons, region, kBooleanUnitsPerMm))
        return;
    for (const ClipperLib::Path& polygon : polygons) {
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const ClipperLib::IntPoint& p = polygon[i];
            const ClipperLib::IntPoint& q = polygon[(i + 1) % polygon.size()];
            m_edges.push_back(Edge{p.X, p.Y, q.X, q.Y});
        }
    }
    m_usable = true;
}

bool BandIntersector::intersect(const PWBounds& band, BandPieces& pieces) const
{
    if (!m_usable || !band.valid)
        return false;
    // The band's corners exactly as PWPathDef(band) has them and pathToPolygons converts them.
    const double corners[4] = {band.origin.x, band.origin.y, band.origin.x + band.extents.width,
                               band.origin.y + band.extents.height};
    ClipperLib::cInt scaled[4];
    for (int i = 0; i < 4; ++i) {
        const double value = corners[i] * kBooleanUnitsPerMm;
        if (!fitsClipperRange(value))
            return false;
        scaled[i] = static_cast<ClipperLib::cInt>(value);
    }
    const ClipperLib::cInt left = scaled[0];
    const ClipperLib::cInt bottom = scaled[1];
    const ClipperLib::cInt right = scaled[2];
    const ClipperLib::cInt top = scaled[3];
    // Pieces thinner than this are left to the boolean: the callers compare coordinates
    // with a tolerance, under which the order of nearly equal pieces would start to matter.
    constexpr ClipperLib::cInt kThinnest = 100;
    if (!(left < right && top - bottom >= kThinnest))
        return false;

    // Every edge that reaches into the open band must be vertical and cross it whole; then
    // inside the band the region is a row of vertical strips, bounded by those edges.
    auto& walls = m_walls;
    walls.clear();
    for (const Edge& edge : m_edges) {
        const ClipperLib::cInt low = std::min(edge.y0, edge.y1);
        const ClipperLib::cInt high = std::max(edge.y0, edge.y1);
        if (high <= bottom || low >= top)
            continue;
        if (edge.x0 != edge.x1 || low > bottom || high < top)
            return false;
        walls.push_back(edge.x0);
    }
    std::sort(walls.begin(), walls.end());

    auto& ranges = m_ranges;
    ranges.clear();
    // Even-odd: walls at the same x cancel in pairs; inside starts at an odd count.
    bool inside = false;
    ClipperLib::cInt start = 0;
    for (std::size_t i = 0; i < walls.size();) {
        std::size_t same = i;
        while (same < walls.size() && walls[same] == walls[i])
            ++same;
        if ((same - i) % 2 == 1) {
            if (!inside) {
                start = walls[i];
            } else {
                const ClipperLib::cInt from = std::max(start, left);
                const ClipperLib::cInt to = std::min(walls[i], right);
                if (from < to && to - from < kThinnest)
                    return false;
                if (from < to)
                    ranges.emplace_back(static_cast<double>(from) / kBooleanUnitsPerMm,
                                        static_cast<double>(to) / kBooleanUnitsPerMm);
            }
            inside = !inside;
        }
        i = same;
    }
    pieces.bottom = static_cast<double>(bottom) / kBooleanUnitsPerMm;
    pieces.top = static_cast<double>(top) / kBooleanUnitsPerMm;
    pieces.ranges.swap(ranges);
    return true;
}

bool offsetPathInward(PWPathDef& output, const PWPath_IF& source, double distance)
{
    return offsetPath(output, source, -distance, kOffsetUnitsPerMm);
}

bool offsetPathOutward(PWPathDef& output, const PWPath_IF& source, double distance)
{
    return offsetPath(output, source, distance, kOffsetUnitsPerMm);
}

} // namespace Q7_NS

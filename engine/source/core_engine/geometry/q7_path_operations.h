#pragma once

#include "core_engine/geometry/q7_path.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Q7_NS {

/// output = subject minus clip (even-odd fill). Returns false, with the output empty and the
/// failure logged, when a coordinate cannot be converted or Clipper fails.
bool pathDifference(PWPathDef& output, const PWPath_IF& subject, const PWPath_IF& clip);
/// output = subject intersected with clip; failures as for `pathDifference`.
bool pathIntersection(PWPathDef& output, const PWPath_IF& subject, const PWPath_IF& clip);
/// output = source shrunk by distance millimetres (round joins). Returns false, with the
/// output empty and the failure logged, when the offset cannot be made or the distance is
/// not a number or beyond 10,000 mm.
bool offsetPathInward(PWPathDef& output, const PWPath_IF& source, double distance);
/// output = source grown by distance millimetres (round joins); failures as above.
bool offsetPathOutward(PWPathDef& output, const PWPath_IF& source, double distance);

/// What the intersection of a rectangle with a region gives when it is a row of rectangles as
/// high as the first: their bottom and top and each one's left and right, in increasing x.
struct BandPieces {
    double bottom = 0.0;
    double top = 0.0;
    std::vector<std::pair<double, double>> ranges;
};

/// Intersects bands (axis-parallel rectangles) with one region (even-odd fill) without a
/// polygon boolean where the region's outline crosses the band only in vertical edges that
/// span its height, as a column's edges cross a line that no runaround touches. The numbers
/// are those pathIntersection would give, to the last bit.
class BandIntersector {
public:
    BandIntersector() = default;
    explicit BandIntersector(const PWPath_IF& region);

    /// The pieces of pathIntersection(PWPathDef(band), region); false, with `pieces`
    /// untouched, when the region's outline meets the band otherwise: then only the polygon
    /// boolean knows the answer.
    bool intersect(const PWBounds& band, BandPieces& pieces) const;

private:
    /// One edge of the region's outline in Clipper's integer units.
    struct Edge {
        int64_t x0, y0, x1, y1;
    };
    std::vector<Edge> m_edges;
    /// Room for the walls a band meets, kept from band to band.
    mutable std::vector<long long> m_walls;
    /// Room for the pieces of a band until it is known to be a row of rectangles; swapped
    /// with the caller's, so that neither is made again for every line.
    mutable std::vector<std::pair<double, double>> m_ranges;
    /// The region could be converted (finite coordinates in Clipper's range).
    bool m_usable = false;
};

} // namespace Q7_NS

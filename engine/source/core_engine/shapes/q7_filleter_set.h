#pragma once

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/shapes/q7_corner_settings.h"
#include "core_engine/shapes/q7_filleters.h"

#include <map>
#include <memory>
#include <vector>

namespace Q7_NS {

/// The working record of one source contour during one fillet application.
struct PWFilletContour {
    bool hasFilletableCorner = false;
    bool clockwise = false;
    PWContourDef contour;
    std::vector<PWFilletCorner> corners;
    std::vector<PWFilletSize> sizes;
    /// The corner's interior-angle range bit; 0 for corners that cannot be filleted.
    std::vector<unsigned> angleRanges;
    /// Joints of the working contour, kept also when none can be filleted so that every
    /// pass walks the same sequence of corner marks.
    size_t cornerCount = 0;

    PWFilletContour() = default;
    // The corners point at the contour: the record stays where it was made.
    PWFilletContour(const PWFilletContour&) = delete;
    PWFilletContour& operator=(const PWFilletContour&) = delete;
};

/// The eight corner filleters by corner type, and the chain that decorates the corners of a
/// whole path. One process-wide instance serves graphics, the shape tool and the corner
/// palette (`PWFilleterSet::instance`).
class PWFilleterSet {
public:
    PWFilleterSet();
    PWFilleterSet(const PWFilleterSet&) = delete;
    PWFilleterSet& operator=(const PWFilleterSet&) = delete;
    ~PWFilleterSet();

    /// The process-wide set, made on first use and destroyed at exit; asking for it after
    /// its destruction throws std::logic_error ("Dead Reference Detected").
    static PWFilleterSet& instance();

    /// The filleter of a corner type; the set's own radius filleter for an unknown type.
    const PWFilleter_IF& getFilleter(int type) const;
    bool canApply() const { return true; }

    /// Rebuilds output (its contours cleared first) as the source with the selected corners
    /// decorated, smoothing the corners that chamfers and notches create when asked. Returns
    /// false when no corner could be decorated; the caller then keeps the plain outline.
    bool applyFillets(const PWPath_IF& source, const PWContourFilletSpecification& settings,
                      PWPathDef& output) const;
    /// One pass of the chain. marks may be null; empty, it records which corners of the
    /// result a cut created; filled, it selects the corners to decorate instead of the
    /// angle ranges.
    bool applyToPath(const PWPath_IF& source, const PWContourFilletSpecification& settings,
                     PWPathDef& output, std::vector<bool>* marks) const;
    /// Fills the record for one contour; returns whether it has a filletable corner.
    bool analyseContour(const PWContour_IF& contour, const PWContourFilletSpecification& settings,
                        PWFilletContour& record) const;

private:
    std::map<int, std::unique_ptr<PWFilleter_IF>> m_filleters;
    PWRadiusFilleter m_fallback;
};

/// The interior-angle range bit of a corner of a contour travelled clockwise or not.
unsigned cornerAngleRange(const PWFilletCorner& corner, bool contourClockwise);

} // namespace Q7_NS

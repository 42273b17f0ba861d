/*
 * Keeps a fixed table of preset outlines and turns an identifier into a path. The table is made
 * once, on first use, and both the lookup and the outline building read that one copy. An entry
 * either carries a builder function or leaves it null and carries star parameters, from which a
 * temporary StarShape makes the outline on demand. Corner settings only travel with the entry:
 * building an outline here does not apply them, so presets 102 and 206 give the same plain square.
 */
#include "core_engine/shapes/q7_preset_shapes.h"

#include "core_engine/shapes/q7_polygon_builders.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/shapes/q7_shape_builders.h"

#include "core_engine/foundation/q7_exception.h"

#include <algorithm>
#include <string>

namespace Q7_NS {

namespace {

PWPathDef rectangle(double width, double height)
{
    return PWPathDef(PWBounds(width, height));
}

// Lets builders that return one contour fit the signature of PWPresetShape::build, which returns a
// path. Builders that already return a path, such as the cloud callout, are called without it.
PWPathDef single(const PWContourDef& contour)
{
    return PWPathDef(contour);
}

// The table's lambdas capture nothing, which is what lets them convert to this plain function
// pointer; a lambda with a capture would not compile here.
PWPresetShape outline(int id, const char* name, PWPathDef (*build)())
{
    PWPresetShape preset;
    preset.id = id;
    // Only the pointer is kept, so name must outlive the table; the string literals passed below
    // last for the whole program.
    preset.name = name;
    preset.build = build;
    return preset;
}

// Works on its own copy of the preset, so it can wrap a call to outline directly. The flag has to
// be set along with the settings: preset 206 passes a default specification, and only hasCorners
// tells it apart from a preset without corners.
PWPresetShape withCorners(PWPresetShape preset, const PWContourFilletSpecification& corners)
{
    preset.hasCorners = true;
    preset.corners = corners;
    return preset;
}

// Leaves build null on purpose, because buildPresetOutline takes a null builder as the sign to use
// the star parameters.
PWPresetShape star(int id, const char* name, unsigned points, double innerRadius)
{
    PWPresetShape preset;
    preset.id = id;
    preset.name = name;
    // With the outer radius fixed at 1.0, innerRadius is also the ratio of the two radii: the 5
    // point star has its inner vertices at 0.381966 of the outer distance.
    preset.star = PWStarParameters{points, innerRadius, 1.0};
    return preset;
}

// The size means nothing without its units: preset 207 gives 50.0 with PWCornerPercent, preset 601
// gives 20.0 with PWCornerExact. Change the two together.
PWContourFilletSpecification cornerSpecification(int type, int units, double size, bool matchSmallest,
                                                 unsigned angleRanges)
{
    return PWContourFilletSpecification(PWFilletSpecification(type, units, size, 0), matchSmallest, angleRanges);
}

// Keep the entries in ascending identifier order, which the header promises to callers, and keep
// the identifiers distinct: findPresetShape stops at the first match, so a second entry with the
// same number would never be found by it.
std::vector<PWPresetShape> makePresets()
{
    // "DODECAGON" has twelve sides, as its name says. Documents store a drawn shape's
    // outline, not its preset id, so no stored file depends on a preset's point count.
    return {
        outline(100, "ISOSCELES TRIANGLE", [] { return single(buildIsoscelesTriangleContour(2.0, 1.7320508075688767)); }),
        outline(101, "RIGHT-ANGLE TRIANGLE", [] { return single(buildRightAngleTriangleContour(1.0, 1.0)); }),
        outline(102, "RECTANGLE", [] { return rectangle(1.0, 1.0); }),
        outline(103, "RHOMBUS", [] { return single(buildRhombusContour(1.0, 1.0)); }),
        outline(104, "PARALLELOGRAM", [] { return single(buildParallelogramContour(1.0, 1.0)); }),
        outline(105, "TRAPEZOID", [] { return single(buildTrapezoidContour(1.0, 1.0)); }),
        outline(106, "PENTAGON", [] { return single(buildRegularPolygonContour(1.0, 5)); }),
        outline(107, "HEXAGON", [] { return single(buildRegularPolygonContour(1.0, 6)); }),
        outline(108, "HEPTAGON", [] { return single(buildRegularPolygonContour(1.0, 7)); }),
        outline(109, "OCTAGON", [] { return single(buildRegularPolygonContour(1.0, 8)); }),
        outline(110, "NONAGON", [] { return single(buildRegularPolygonContour(1.0, 9)); }),
        outline(111, "DODECAGON", [] { return single(buildRegularPolygonContour(1.0, 12)); }),
        outline(200, "ELLIPSE", [] { return single(buildEllipseContour(1.0, 400, PWPosition(0.0, 0.0))); }),
        outline(201, "ANNULAR ELLIPSE", [] { return buildAnnularEllipseContour(1.0); }),
        outline(202, "THREE QUARTER ELLIPSE", [] { return single(buildThreeQuarterEllipseContour(1.0)); }),
        outline(203, "HALF ELLIPSE", [] { return single(buildHalfEllipseContour(1.0)); }),
        outline(204, "QUARTER ELLIPSE", [] { return single(buildQuarterEllipseContour(1.0)); }),
        outline(205, "QUARTER ANNULAR ELLIPSE", [] { return single(buildQuarterAnnularEllipseContour(1.0)); }),
        withCorners(outline(206, "RECTANGLE WITH ROUNDED CORNERS", [] { return rectangle(1.0, 1.0); }),
                    PWContourFilletSpecification()),
        withCorners(outline(207, "RECTANGLE WITH ROUNDED ENDS", [] { return rectangle(2.0, 1.0); }),
                    cornerSpecification(PWCornerRadius, PWCornerPercent, 50.0, /*matchSmallest=*/false, PWAngleAll)),
        outline(208, "CRESCENT", [] { return single(buildCrescentContour()); }),
        outline(209, "TEARDROP", [] { return single(buildTeardropContour(1.0, 1.0)); }),
        outline(210, "EGG", [] { return single(buildEggContour()); }),
        outline(211, "HEART", [] { return single(buildHeartContour()); }),
        outline(300, "QUARTER ELLIPTICAL ARC", [] { return single(buildQuarterEllipticalArcContour()); }),
        outline(301, "HALF ELLIPTICAL ARC", [] { return single(buildHalfEllipticalArcContour()); }),
        outline(302, "SPIRAL", [] { return single(buildSpiralContour()); }),
        outline(303, "WAVY LINE (SINE)", [] { return single(buildWavyLineContour()); }),
        outline(400, "SINGLE STRAIGHT ARROW", [] { return single(buildSingleArrowContour()); }),
        outline(401, "2-WAY STRAIGHT ARROW", [] { return single(buildTwoWayArrowContour()); }),
        outline(402, "2-WAY 90° ARROW", [] { return single(buildTwoWayRightAngleArrowContour()); }),
        outline(403, "3-WAY 90° ARROW", [] { return single(buildThreeWayRightAngleArrowContour()); }),
        outline(404, "4-WAY 90° ARROW", [] { return single(buildFourWayRightAngleArrowContour()); }),
        outline(405, "ARROW WITH BARS", [] { return buildArrowWithBarsContour(); }),
        outline(406, "ARROW WITH CHEVRON", [] { return single(buildArrowWithChevronContour()); }),
        outline(407, "CURVED ARROW", [] { return single(buildCurvedArrowContour()); }),
        star(500, "3 POINT STAR", 3, 0.3),
        star(501, "4 POINT STAR", 4, 0.4),
        star(502, "5 POINT STAR", 5, 0.381966),
        star(503, "6 POINT STAR", 6, 0.5),
        star(504, "7 POINT STAR", 7, 0.6),
        star(505, "8 POINT STAR", 8, 0.6),
        star(506, "10 POINT STAR", 10, 0.6),
        star(507, "20 POINT STAR", 20, 0.6),
        outline(600, "RECTANGULAR CALLOUT", [] { return single(buildRectangularCalloutContour()); }),
        withCorners(outline(601, "ROUNDED RECTANGULAR CALLOUT", [] { return single(buildRectangularCalloutContour()); }),
                    cornerSpecification(PWCornerRadius, PWCornerExact, 20.0, /*matchSmallest=*/true, 10)),
        outline(602, "ELLIPTICAL CALLOUT", [] { return single(buildEllipticalCalloutContour()); }),
        outline(603, "CLOUD CALLOUT", [] { return buildCloudCalloutContour(); }),
        outline(701, "CROSS", [] { return single(buildCrossContour()); }),
        withCorners(outline(702, "ROUNDED CROSS", [] { return rectangle(1.0, 1.0); }),
                    cornerSpecification(PWCornerScoop, PWCornerPercent, 33.333333333333336, /*matchSmallest=*/false, PWAngleAll)),
        outline(703, "BLOCK 'N'", [] { return single(buildBlockNContour()); }),
        outline(704, "BLOCK RIGHT ANGLE", [] { return single(buildBlockRightAngleContour()); }),
        outline(706, "PAGE", [] { return single(buildPageContour()); }),
        outline(707, "RECTANGLE WITH HOLE", [] { return buildRectangleWithHoleContour(); }),
        outline(708, "SPLAT", [] { return single(buildSplatContour()); }),
        outline(709, "CLOUD", [] { return single(buildCloudContour()); }),
    };
}

} // namespace

const std::vector<PWPresetShape>& presetShapes()
{
    // The table is initialised on the first call, once even if several threads arrive together,
    // and is never changed afterwards. References to it and pointers into it therefore stay valid
    // until static objects are destroyed at exit.
    static const std::vector<PWPresetShape> presets = makePresets();
    return presets;
}

// The result points into the shared table, so callers must not delete it. Identifiers have gaps:
// 705 yields null, while 706 yields the page.
const PWPresetShape* findPresetShape(int id)
{
    const std::vector<PWPresetShape>& presets = presetShapes();
    const auto found = std::find_if(presets.begin(), presets.end(), [id](const PWPresetShape& p) { return p.id == id; });
    return found == presets.end() ? nullptr : &*found;
}

PWPathDef buildPresetOutline(int id)
{
    const PWPresetShape* preset = findPresetShape(id);
    if (preset == nullptr)
        throw Q7DomainError("PresetShapes", "buildPresetOutline", "no preset shape " + std::to_string(id));
    // A non-null builder wins; the star parameters are read only when there is none, since for
    // other presets they are still all zero.
    if (preset->build != nullptr)
        return preset->build();
    const PWStarParameters& star = preset->star;
    // getPath returns a reference into the temporary StarShape, which is copied into the return
    // value before the temporary goes away; returning a reference from this function would dangle.
    // Preset 502 gives 10 vertices, the first at (0, 1).
    return StarShape(star.innerRadius, star.outerRadius, static_cast<int>(star.points)).getPath();
}

} // namespace Q7_NS

/*
 * Checks the preset table from three sides: the outlines its builders give, the lookup by id, and
 * the star and corner parameters stored beside them. Outlines come from buildPresetOutline, are
 * measured for counts and bounds, and are held against the fixed rows of kGolden. Stars have no
 * builder, so their stored parameters are checked and a request for their outline must throw.
 * Corner treatment is separate data: buildPresetOutline gives the sharp outline, and PWFilleterSet
 * rounds it in a second step.
 */
#include "core_engine/shapes/q7_preset_shapes.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/shapes/q7_filleter_set.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <list>
#include <set>
#include <string>

namespace Q7_NS {
namespace {

/// What a preset's outline is made of and where it lies. Each row was checked by hand
/// against the builder's geometry: polygon bounds from the vertex angles, curved bounds from
/// the circles and control points (a Bezier flattened with 100 steps adds 99 outline points
/// after the first curve), so that a change to a table or a step count shows here.
struct GoldenOutline {
    int id;
    size_t contours;
    size_t curves;
    // Sum of pointCount over the curves: four for a Bezier, two for a line segment, one per vertex
    // for a poly-line. Preset 204 has a Bezier and a segment, so 4 + 2 = 6.
    size_t definingPoints;
    // Points after flattening. Neighbouring curves share their joint and a closed contour repeats
    // its start, so 102 has 5 for its 4 corners and 405 has 19 + 4 = 23 over four contours. Four
    // joined Beziers give 100 + 3 * 99 = 397.
    size_t outlinePoints;
    double x;
    double y;
    double width;
    double height;
};

// The rows hold outlines before fillets: 207 stands here with 4 corners, though it becomes eight
// curves once its corners are applied. Bounds are written to six decimals, an error of at most
// half of 1e-6, which the comparison tolerance of 1e-6 covers.
const GoldenOutline kGolden[] = {
    {100, 1, 1, 3, 4, 0.000000, 0.000000, 2.000000, 1.732051},
    {101, 1, 1, 3, 4, 0.000000, 0.000000, 1.000000, 1.000000},
    {102, 1, 1, 4, 5, 0.000000, 0.000000, 1.000000, 1.000000},
    {103, 1, 1, 4, 5, 0.000000, 0.000000, 1.000000, 1.000000},
    {104, 1, 1, 4, 5, 0.000000, 0.000000, 1.000000, 1.000000},
    {105, 1, 1, 4, 5, 0.000000, 0.000000, 1.000000, 1.000000},
    {106, 1, 1, 5, 6, -0.951057, -0.809017, 1.902113, 1.809017},
    {107, 1, 1, 6, 7, -1.000000, -0.866025, 2.000000, 1.732051},
    {108, 1, 1, 7, 8, -0.974928, -0.900969, 1.949856, 1.900969},
    {109, 1, 1, 8, 9, -0.923880, -0.923880, 1.847759, 1.847759},
    {110, 1, 1, 9, 10, -0.984808, -0.939693, 1.969616, 1.939693},
    {111, 1, 1, 12, 13, -0.965926, -0.965926, 1.931852, 1.931852},
    {200, 1, 4, 16, 397, -1.000000, -1.000000, 2.000000, 2.000000},
    {201, 2, 8, 32, 794, -1.000000, -1.000000, 2.000000, 2.000000},
    {202, 1, 4, 14, 300, -1.000000, -1.000000, 2.000000, 2.000000},
    {203, 1, 2, 8, 200, -1.000000, -1.000000, 1.000000, 2.000000},
    {204, 1, 2, 6, 102, -1.000000, 0.000000, 1.000000, 1.000000},
    {205, 1, 3, 10, 201, 0.000000, 0.000000, 1.000000, 1.000000},
    {206, 1, 1, 4, 5, 0.000000, 0.000000, 1.000000, 1.000000},
    {207, 1, 1, 4, 5, 0.000000, 0.000000, 2.000000, 1.000000},
    {208, 1, 3, 12, 298, -1.000000, -0.984808, 0.826352, 1.969616},
    {209, 1, 4, 16, 397, -0.500000, -0.500000, 1.000000, 1.328427},
    {210, 1, 4, 16, 397, -1.000000, -1.000000, 2.000000, 2.500000},
    {211, 1, 6, 24, 595, -4.000000, 0.000000, 8.000000, 8.000000},
    {300, 1, 1, 4, 100, 0.000000, 0.000000, 1.000000, 1.000000},
    {301, 1, 2, 8, 199, -1.000000, 0.000000, 2.000000, 1.000000},
    {302, 1, 12, 48, 1189, 96.921364, 175.500847, 75.602636, 68.866401},
    {303, 1, 4, 16, 397, 0.000000, -1.000000, 6.280000, 2.000000},
    {400, 1, 1, 7, 8, 0.000000, 0.000000, 6.000000, 4.000000},
    {401, 1, 1, 10, 11, 0.000000, 0.000000, 8.000000, 4.000000},
    {402, 1, 1, 12, 13, 0.000000, 0.000000, 7.000000, 7.000000},
    {403, 1, 1, 17, 18, 0.000000, -5.000000, 10.000000, 7.000000},
    {404, 1, 1, 24, 25, 0.000000, -5.000000, 10.000000, 10.000000},
    {405, 4, 4, 19, 23, 0.000000, -2.000000, 8.500000, 4.000000},
    {406, 1, 1, 8, 9, 0.000000, 0.000000, 6.000000, 4.000000},
    {407, 1, 5, 21, 402, -1.000000, 0.000000, 1.500000, 2.250000},
    {600, 1, 1, 7, 8, 0.000000, -5.000000, 12.000000, 13.000000},
    {601, 1, 1, 7, 8, 0.000000, -5.000000, 12.000000, 13.000000},
    {602, 1, 5, 18, 399, -1.571150, -3.064178, 9.571739, 11.064502},
    {603, 5, 25, 100, 1073, -19.960480, -45.982546, 29.920959, 48.232316},
    {701, 1, 1, 12, 13, 0.000000, 0.000000, 3.000000, 3.000000},
    {702, 1, 1, 4, 5, 0.000000, 0.000000, 1.000000, 1.000000},
    {703, 1, 1, 8, 9, 0.000000, 0.000000, 90.000000, 90.000000},
    {704, 1, 1, 6, 7, 0.000000, 0.000000, 60.000000, 90.000000},
    {706, 1, 2, 7, 103, 0.000000, -0.568196, 8.000000, 8.568196},
    {707, 2, 5, 20, 402, 0.000000, 0.000000, 100.000000, 100.000000},
    {708, 1, 1, 20, 21, 0.000000, -4.000000, 9.000000, 9.000000},
    {709, 1, 9, 36, 893, -18.960480, -26.375876, 28.920959, 28.625646},
};

TEST(PresetShapes, EveryOutlineMatchesItsGoldenRecord)
{
    size_t checked = 0;
    for (const GoldenOutline& golden : kGolden) {
        SCOPED_TRACE(golden.id);
        const PWPathDef path = buildPresetOutline(golden.id);
        // The three totals restart for each preset and run over its contours, so a preset of
        // several rings is compared as a whole: 201 gives 2 * 397 = 794 outline points.
        size_t curves = 0;
        size_t defining = 0;
        size_t outline = 0;
        for (const PWContour_IFWrapper& contour : path.contours()) {
            curves += contour.curves().size();
            for (const PWCurve_IFWrapper& curve : contour.curves())
                defining += curve.pointCount();
            outline += test::outlinePoints(contour).size();
        }
        EXPECT_EQ(path.contours().size(), golden.contours);
        EXPECT_EQ(curves, golden.curves);
        EXPECT_EQ(defining, golden.definingPoints);
        EXPECT_EQ(outline, golden.outlinePoints);
        EXPECT_NEAR(path.bounds().origin.x, golden.x, 1e-6);
        EXPECT_NEAR(path.bounds().origin.y, golden.y, 1e-6);
        EXPECT_NEAR(path.bounds().extents.width, golden.width, 1e-6);
        EXPECT_NEAR(path.bounds().extents.height, golden.height, 1e-6);
        ++checked;
    }
    // Every preset with a builder has a golden record.
    size_t withBuilder = 0;
    // A null builder adds 0, a present one 1: 56 presets less 8 stars leaves 48, the number of
    // rows. A preset added with a builder but without a row makes the two counts differ.
    for (const PWPresetShape& preset : presetShapes())
        withBuilder += preset.build != nullptr;
    EXPECT_EQ(checked, withBuilder);
}

TEST(PresetShapes, TableIsOrderedAndUnique)
{
    std::set<std::string> names;
    int previous = 0;
    for (const PWPresetShape& preset : presetShapes()) {
        SCOPED_TRACE(preset.id);
        // Strictly rising ids prove order and uniqueness at once, since a repeated id fails here.
        EXPECT_GT(preset.id, previous);
        previous = preset.id;
        EXPECT_GE(preset.id, 100);
        EXPECT_LE(preset.id, 709);
        // insert reports false in second when the name is already in the set, so a duplicate fails
        // at the later preset that carries it.
        EXPECT_TRUE(names.insert(preset.name).second);
        // Compares addresses, not contents: the lookup must return the table entry itself, which
        // also needs presetShapes() to give the same storage on repeated calls.
        EXPECT_EQ(findPresetShape(preset.id), &preset);
    }
    EXPECT_EQ(presetShapes().size(), 56u);
    EXPECT_STREQ(findPresetShape(402)->name, "2-WAY 90\u00b0 ARROW");
    EXPECT_STREQ(findPresetShape(703)->name, "BLOCK 'N'");
    // An id within the table's range but without an entry gives null rather than a neighbour.
    EXPECT_EQ(findPresetShape(700), nullptr);
}

TEST(PresetShapes, DodecagonIsNotADecagon)
{
    const PWPathDef dodecagon = buildPresetOutline(111);
    // Defining points leave out the closing repeat, so there are 12 here against 13 outline points
    // in the golden row.
    const std::vector<PWPosition> vertices = test::definingPoints(dodecagon.contours().front());
    ASSERT_EQ(vertices.size(), 12u);
    // The golden bounds fix just the extremes; the radius of each vertex shows that the rest of
    // the ring lies on the unit circle too.
    for (const PWPosition& v : vertices)
        EXPECT_NEAR(v.length(), 1.0, 1e-12);
}

TEST(PresetShapes, StarsCarryTheirParametersAndHaveNoBuilder)
{
    struct Star {
        int id;
        unsigned points;
        double inner;
    };
    const Star stars[] = {{500, 3, 0.3}, {501, 4, 0.4}, {502, 5, 0.381966}, {503, 6, 0.5},
                          {504, 7, 0.6}, {505, 8, 0.6}, {506, 10, 0.6},     {507, 20, 0.6}};
    for (const Star& s : stars) {
        SCOPED_TRACE(s.id);
        const PWPresetShape* preset = findPresetShape(s.id);
        // ASSERT ends the test on a missing entry, before the pointer is read below.
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(preset->build, nullptr);
        EXPECT_EQ(preset->star.points, s.points);
        EXPECT_EQ(preset->star.innerRadius, s.inner);
        EXPECT_EQ(preset->star.outerRadius, 1.0);
        EXPECT_EQ(std::string(preset->name), std::to_string(s.points) + " POINT STAR");
        // A star is a known id, yet it throws the same Q7DomainError as the unknown id 99 below,
        // so a caller that may hold a star has to look at build before asking for an outline.
        EXPECT_THROW(buildPresetOutline(s.id), Q7DomainError);
    }
    EXPECT_THROW(buildPresetOutline(99), Q7DomainError);
}

TEST(PresetShapes, OnlyTheRoundedPresetsDecorateTheirCorners)
{
    struct Decorated {
        int id;
        PWContourFilletSpecification corners;
    };
    // 206 carries a default specification, so hasCorners, not the content of corners, tells that a
    // preset takes part. The percentage of 702 is the double nearest to 100 / 3.
    const Decorated decorated[] = {
        {206, PWContourFilletSpecification()},
        {207, PWContourFilletSpecification(PWFilletSpecification(PWCornerRadius, PWCornerPercent, 50, 0), false, 63)},
        {601, PWContourFilletSpecification(PWFilletSpecification(PWCornerRadius, PWCornerExact, 20, 0), true, 10)},
        {702, PWContourFilletSpecification(PWFilletSpecification(PWCornerScoop, PWCornerPercent, 33.333333333333336, 0),
                                           false, 63)},
    };
    size_t withCorners = 0;
    for (const PWPresetShape& preset : presetShapes())
        withCorners += preset.hasCorners;
    // A total of four, with four distinct ids found flagged below, leaves no room for a further
    // preset with corners.
    EXPECT_EQ(withCorners, 4u);
    for (const Decorated& d : decorated) {
        SCOPED_TRACE(d.id);
        const PWPresetShape* preset = findPresetShape(d.id);
        ASSERT_NE(preset, nullptr);
        EXPECT_TRUE(preset->hasCorners);
        EXPECT_EQ(preset->corners, d.corners);
    }

    // Rounded ends: half of the shorter side rounds the short sides into half circles.
    const PWPresetShape* ends = findPresetShape(207);
    PWPathDef rounded;
    // The filleter writes its result to the last argument and reports success by its return value.
    // Its input is the plain 2 by 1 rectangle.
    ASSERT_TRUE(PWFilleterSet::instance().applyFillets(ends->build(), ends->corners, rounded));
    const PWContour_IF& outline = rounded.contours().front();
    // Four sides and four corners. The radius is 50 % of 1 = 0.5, so a short side keeps 1 - 2 *
    // 0.5 = 0 and a long one 2 - 2 * 0.5 = 1. Sides of zero length stay in the list, which is why
    // the two sides looked at below are curves 0 and 2.
    ASSERT_EQ(outline.curves().size(), 8u);
    EXPECT_NEAR(test::curveAt(outline, 0).length(), 0.0, 1e-6);
    EXPECT_NEAR(test::curveAt(outline, 2).length(), 1.0, 1e-6);
    EXPECT_NEAR(rounded.bounds().extents.width, 2.0, 1e-6);
}

} // namespace
} // namespace Q7_NS

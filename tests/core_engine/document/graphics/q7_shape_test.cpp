/*
 * Checks the shapes that own an outline: stars, generated from two radii and a number of tips, and
 * generic shapes, which take a given path and add aspect rules, controls and a snapshot. Small
 * helpers build paths and flatten outlines into point lists that the tests compare with worked
 * values. Where bounds are read after a scale, update() is called first. The persistence tests
 * write a shape, parse the text, read a shape from it and write that again, expecting the same
 * text.
 */
#include "core_engine/shapes/q7_shape.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/shapes/q7_preset_shapes.h"
#include "core_engine/shapes/q7_shape_builders.h"
#include "support/graphics_xml_reader.h"
#include "support/persisted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <stdexcept>
#include <vector>

namespace Q7_NS {
namespace {

using pw_test::parseXMLElement;
using pw_test::persisted;
using pw_test::readShapeXML;

// Flattens the path contour by contour and curve by curve, in drawing order. A closed contour gets
// no repeated first point, so a star with n tips yields 2n points. The curves fill a list, which
// is copied to a vector so that tests can index it.
std::vector<PWPosition> outlinePoints(const PWPath_IF& path)
{
    std::vector<PWPosition> points;
    for (const PWContour_IFWrapper& contour : path.contours())
        for (const PWCurve_IFWrapper& curve : contour.curves()) {
            std::list<PWPosition> curvePoints;
            curve.appendPoints(curvePoints);
            points.insert(points.end(), curvePoints.begin(), curvePoints.end());
        }
    return points;
}

void expectNear(const PWPosition& actual, const PWPosition& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << "expected (" << expected.x << ", " << expected.y << ")";
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << "expected (" << expected.x << ", " << expected.y << ")";
}

// All points go into one polyline. Closing only sets the contour's flag and adds no point. Each
// part is updated before it is put into the next: line, contour, path.
PWPathDef polyLinePath(std::initializer_list<PWPosition> points, bool closed)
{
    PWPolyLineDef line;
    for (const PWPosition& p : points)
        line.appendPoint(p);
    line.update();
    PWContourDef contour;
    contour.appendCurve(line, /*join=*/false);
    contour.setClosed(closed);
    contour.update();
    return PWPathDef(contour);
}

PWPathDef rectangle(double w, double h)
{
    return PWPathDef(PWBounds(w, h));
}

TEST(StarShape, FourPointsGiveEightAlternatingOutlinePoints)
{
    const StarShape star(5.0, 10.0, 4);
    // Inner points sit halfway between two tips: radius 5 at 45 degrees gives 5 * cos(45°), about
    // 3.54, for both coordinates. The list starts at the top tip and runs clockwise.
    const double a = 5.0 * std::cos(M_PI / 4.0);
    const std::vector<PWPosition> expected = {{0, 10}, {a, a},   {10, 0},  {a, -a},
                                              {0, -10}, {-a, -a}, {-10, 0}, {-a, a}};
    const std::vector<PWPosition> points = outlinePoints(star.getPath());
    // Has to stop the test on a mismatch, because the loop indexes both lists by the same i.
    ASSERT_EQ(points.size(), 8u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        expectNear(points[i], expected[i]);
    }
    ASSERT_EQ(star.getPath().contours().size(), 1u);
    EXPECT_TRUE(star.getPath().contours().front().isClosed());
    EXPECT_FALSE(star.hasEditablePath());
    EXPECT_EQ(star.getControlCount(), 0u);
    // A star has no controls and answers any such index with null, whereas a generic shape throws
    // for an index out of range.
    EXPECT_EQ(star.getControl(0), nullptr);
}

TEST(StarShape, ZeroPointsGiveAClosedEmptyOutlineAndHugeCountsAreBounded)
{
    const StarShape none(1.0, 2.0, 0);
    ASSERT_EQ(none.getPath().contours().size(), 1u);
    EXPECT_TRUE(none.getPath().contours().front().isClosed());
    EXPECT_TRUE(outlinePoints(none.getPath()).empty());

    const StarShape negative(1.0, 2.0, -1);
    // The count is unsigned, so -1 has to be caught before the conversion; otherwise it would wrap
    // to a huge number and end at the upper limit instead of 0.
    EXPECT_EQ(negative.pointCount(), 0u);
    const StarShape huge(1.0, 2.0, 50'000'000);
    EXPECT_EQ(huge.pointCount(), StarShape::kMaxPoints);
    // Two outline points for each tip, so the limit on tips also bounds the memory the outline
    // takes.
    EXPECT_EQ(outlinePoints(huge.getPath()).size(), 2u * StarShape::kMaxPoints);
}

TEST(StarShape, EveryStarPresetBuildsTheOutlineItsRowDescribes)
{
    struct Row {
        int id;
        unsigned points;
        double inner;
    };
    const Row rows[] = {{500, 3, 0.3}, {501, 4, 0.4}, {502, 5, 0.381966}, {503, 6, 0.5},
                        {504, 7, 0.6}, {505, 8, 0.6}, {506, 10, 0.6},     {507, 20, 0.6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const PWPathDef outline = buildPresetOutline(row.id);
        const std::vector<PWPosition> points = outlinePoints(outline);
        ASSERT_EQ(points.size(), 2u * row.points);
        // Negative, so the tips run clockwise from 90 degrees, and each inner point follows half a
        // step later. With 4 tips the step is -90 degrees: first tip at 90, first inner point at
        // 45. Preset stars have an outer radius of 1, so the inner value is a plain fraction of
        // it.
        const double step = -2.0 * M_PI / row.points;
        for (unsigned k = 0; k < row.points; ++k) {
            const double outerAngle = M_PI / 2.0 + k * step;
            const double innerAngle = outerAngle + step / 2.0;
            expectNear(points[2 * k], PWPosition(std::cos(outerAngle), std::sin(outerAngle)));
            expectNear(points[2 * k + 1], PWPosition(row.inner * std::cos(innerAngle), row.inner * std::sin(innerAngle)));
        }
        EXPECT_TRUE(outline.contours().front().isClosed());
    }
}

TEST(GenericShape, StoresTheRatioOfItsOutlineWhenConstrained)
{
    const GenericShape wide(rectangle(20, 10), /*constrained=*/true);
    EXPECT_TRUE(wide.isAspectFixed());
    EXPECT_TRUE(wide.isAspectLocked());
    EXPECT_DOUBLE_EQ(wide.getAspectRatio(), 2.0);

    // The outline is 10 by 0, so its ratio would be a division by zero; a constrained shape stores
    // 1 instead.
    const GenericShape flat(polyLinePath({{0, 0}, {10, 0}}, false), /*constrained=*/true);
    EXPECT_DOUBLE_EQ(flat.getAspectRatio(), 1.0);

    GenericShape free(polyLinePath({{0, 0}, {10, 0}}, false), /*constrained=*/false);
    // An unconstrained shape works out its ratio on request and has no stored value to fall back
    // on, so the flat outline makes it throw.
    EXPECT_THROW(free.getAspectRatio(), Q7DomainError);
    EXPECT_THROW(free.lockAspect(), Q7DomainError);
    // The exception does not undo the lock: whoever catches it holds a shape that is locked but
    // has no usable ratio.
    EXPECT_TRUE(free.isAspectLocked());
}

TEST(GenericShape, ConstrainedScalingKeepsProportionsWhateverTheStoredRatio)
{
    // The stored ratio (2) must not stretch y: a 20 x 10 outline scaled by 3 is 60 x 30.
    GenericShape locked(rectangle(20, 10), /*constrained=*/true);
    // Only the x factor counts for a constrained shape: the height becomes 10 * 3 = 30, and the 7
    // is ignored.
    locked.scale({3.0, 7.0});
    locked.update();
    EXPECT_DOUBLE_EQ(locked.getBounds().extents.width, 60.0);
    EXPECT_DOUBLE_EQ(locked.getBounds().extents.height, 30.0);

    GenericShape free(rectangle(20, 10), /*constrained=*/false);
    free.scale({3.0, 0.5});
    free.update();
    EXPECT_DOUBLE_EQ(free.getBounds().extents.width, 60.0);
    EXPECT_DOUBLE_EQ(free.getBounds().extents.height, 5.0);
    // On a free shape the single factor acts on the width alone: 60 becomes 30 and the height
    // stays 5.
    free.scaleByFactor(0.5);
    free.update();
    EXPECT_DOUBLE_EQ(free.getBounds().extents.width, 30.0);
    EXPECT_DOUBLE_EQ(free.getBounds().extents.height, 5.0);
}

TEST(GenericShape, FlipsMirrorAboutTheOrigin)
{
    GenericShape shape(polyLinePath({{3, 4}, {5, 6}}, false), false);
    // The steps build on one another: (3, 4) has x negated to (-3, 4), then y to (-3, -4), a
    // quarter turn maps (x, y) to (-y, x) and gives (4, -3), and the shift ends at (5, -2). Two
    // different non-zero coordinates make a swapped axis or sign show up.
    shape.flip(/*vertical=*/false);
    expectNear(outlinePoints(shape.getPath()).front(), PWPosition(-3, 4));
    shape.flip(/*vertical=*/true);
    expectNear(outlinePoints(shape.getPath()).front(), PWPosition(-3, -4));
    shape.rotate(M_PI / 2.0);
    expectNear(outlinePoints(shape.getPath()).front(), PWPosition(4, -3));
    shape.translate(PWPosition(1, 1));
    expectNear(outlinePoints(shape.getPath()).front(), PWPosition(5, -2));
}

TEST(GenericShape, UnlockingLeavesAFixedRatioLocked)
{
    GenericShape fixed(rectangle(20, 10), true);
    // A ratio fixed at construction is stronger than the lock, so unlocking has no effect on it.
    fixed.unlockAspect();
    EXPECT_TRUE(fixed.isAspectLocked());

    GenericShape free(rectangle(20, 10), false);
    // Locking takes the ratio from the current outline, 20 / 10 = 2, and leaves the shape
    // unlockable, since locked and fixed are separate states.
    free.lockAspect();
    EXPECT_TRUE(free.isAspectLocked());
    EXPECT_FALSE(free.isAspectFixed());
    EXPECT_DOUBLE_EQ(free.getAspectRatio(), 2.0);
    free.unlockAspect();
    EXPECT_FALSE(free.isAspectLocked());
}

TEST(GenericShape, AspectFlagsSurviveCopyingSavingAndReading)
{
    struct Case {
        const char* name;
        bool fixed;
        bool lock;
        const char* attribute;
    };
    const Case cases[] = {{"free", false, false, nullptr},
                          {"locked", false, true, "locked"},
                          {"fixed", true, true, "fixed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenericShape shape(rectangle(20, 10), c.fixed);
        if (c.lock)
            shape.lockAspect();

        const std::unique_ptr<PWShape_IF> copy = shape.clone();
        EXPECT_EQ(copy->isAspectFixed(), c.fixed);
        EXPECT_EQ(copy->isAspectLocked(), c.lock);

        const std::string xml = persisted(shape);
        const pw_test::XMLElement element = parseXMLElement(xml);
        // A free shape writes no aspect attribute at all, and the other two states share a single
        // one whose value tells them apart.
        EXPECT_EQ(element.attributes.size(), c.attribute ? 1u : 0u);
        if (c.attribute) {
            EXPECT_EQ(element.attributes.front().second, c.attribute);
        }

        const std::unique_ptr<PWShape_IF> read = readShapeXML(element);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->isAspectFixed(), c.fixed);
        EXPECT_EQ(read->isAspectLocked(), c.lock);
        EXPECT_EQ(persisted(*read), xml);
        if (c.lock) {
            EXPECT_DOUBLE_EQ(read->getAspectRatio(), 2.0);
        }
        // Reading has to leave the shape with controls for its outline, four for a rectangle, and
        // not just with the path.
        EXPECT_EQ(read->getControlCount(), 4u);
    }
}

TEST(GenericShape, SnapshotRestoresTheOutlineAndItsControls)
{
    GenericShape shape(rectangle(10, 10), false);
    shape.restoreGeometry();  // no snapshot: nothing happens
    EXPECT_DOUBLE_EQ(shape.getBounds().extents.width, 10.0);

    shape.saveGeometry();
    shape.scale({2.0, 1.0});
    shape.update();
    EXPECT_DOUBLE_EQ(shape.getBounds().extents.width, 20.0);
    shape.restoreGeometry();
    // Restoring does not use up the snapshot; it can be restored again until it is discarded.
    EXPECT_TRUE(shape.hasSavedGeometry());
    EXPECT_DOUBLE_EQ(shape.getBounds().extents.width, 10.0);

    // The rebuilt controls move the restored outline, not the one that was replaced.
    shape.getControl(1)->moveGroup(0, PWPosition(-5, 0));
    shape.update();
    // The restored left edge is at 0, so dragging it gives -5. A control still tied to the
    // replaced outline would leave the origin at 0.
    EXPECT_DOUBLE_EQ(shape.getBounds().origin.x, -5.0);
    shape.discardSavedGeometry();
    EXPECT_FALSE(shape.hasSavedGeometry());
}

TEST(GenericShape, ControlsOutsideTheRangeThrowOutOfRange)
{
    GenericShape shape(rectangle(10, 10), false);
    try {
        // The count itself is the first index past the end, so this catches a check that is off by
        // one.
        shape.getControl(shape.getControlCount());
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        // Compared in full, so the wording belongs to the expected behaviour: the right exception
        // type with another text fails.
        EXPECT_STREQ(e.what(), "vector::_M_range_check");
    }
}

TEST(GenericShape, StraightLinesAndTheirAngle)
{
    const GenericShape line(polyLinePath({{0, 0}, {10, 10}}, false), false);
    EXPECT_TRUE(line.isStraightLine());
    // Equal rises in x and y make 45 degrees. A shape that is no straight line answers 0, so
    // callers must ask isStraightLine() to tell it from a horizontal one.
    EXPECT_DOUBLE_EQ(line.getLineAngle(), M_PI / 4.0);

    const GenericShape bent(polyLinePath({{0, 0}, {10, 10}, {20, 0}}, false), false);
    EXPECT_FALSE(bent.isStraightLine());
    EXPECT_EQ(bent.getLineAngle(), 0.0);

    PWContourDef curve;
    // A single curve with two ends, so having just one segment is not enough to count as straight.
    curve.appendCurve(cubicBezier({0, 0}, {1, 2}, {3, 2}, {4, 0}), false);
    curve.update();
    EXPECT_FALSE(GenericShape(curve, false).isStraightLine());
}

TEST(StarShape, ReadsBackAndClampsWhatWouldExhaustMemory)
{
    const StarShape star(5.0, 10.0, 5);
    const std::string xml = persisted(star);
    const std::unique_ptr<PWShape_IF> read = readShapeXML(parseXMLElement(xml));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getClassName(), "StarShape");
    EXPECT_EQ(persisted(*read), xml);
    EXPECT_EQ(outlinePoints(read->getPath()).size(), 10u);

    ScopedLogCapture log;
    StarShape hostile;
    // NaN and a negative radius both become 0. The count exceeds a signed 32-bit integer and would
    // turn negative if narrowed, ending at 0; it has to be held at kMaxPoints instead.
    hostile.readAttributes({{"inner_rad", "nan"}, {"outer_rad", "-3"}, {"num_pts", "4000000000"}});
    EXPECT_EQ(hostile.innerRadius(), 0.0);
    EXPECT_EQ(hostile.outerRadius(), 0.0);
    EXPECT_EQ(hostile.pointCount(), StarShape::kMaxPoints);
    EXPECT_TRUE(log.contains("StarShape::readAttributes() num_pts"));
    EXPECT_TRUE(log.contains("StarShape::readAttributes() inner_rad"));
}

TEST(StarShape, TransformsActOnItsOutlineAndACopyKeepsIt)
{
    StarShape star(5.0, 10.0, 4);
    star.saveGeometry();
    star.scale({2.0, 2.0});
    star.update();
    EXPECT_DOUBLE_EQ(star.getBounds().extents.height, 40.0);
    const std::unique_ptr<PWShape_IF> copy = star.clone();
    // Built anew from its radii the star would be 20 high, so a height of 40 shows that the copy
    // takes over the scaled outline. The snapshot then brings the original back to 20.
    EXPECT_DOUBLE_EQ(copy->getBounds().extents.height, 40.0);
    star.restoreGeometry();
    EXPECT_DOUBLE_EQ(star.getBounds().extents.height, 20.0);
    EXPECT_EQ(star.getControlCount(), 0u);
}

} // namespace
} // namespace Q7_NS

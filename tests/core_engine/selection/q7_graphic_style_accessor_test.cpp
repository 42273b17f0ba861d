// Whether the selected graphics share a value, as the inspector palettes ask it.

#include "selection_fixture.h"

#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/selection/q7_graphic_style_accessor.h"
#include "core_engine/styles/q7_colour.h"
#include "support/fake_render_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

namespace GSA = GraphicStyleAccessor;

// Checks the GraphicStyleAccessor getters, which take a selection and an output, return whether
// the selected graphics agree and write the first one's value. allGetters puts the listed getters
// behind one signature, so that rules for the whole list, such as one graphic agreeing with
// itself, run in a loop. The square helper places and selects in one step, so the order of calls
// decides which graphic is first and gives the value. The other tests pin down how values are
// compared, with tolerances for positions, angles and colour components, and what graphics without
// images, groups and lines answer.
constexpr double kDegree = std::numbers::pi / 180.0;

/// Every getter of the family, called on one selection, by name.
struct Getter {
    const char* name;
    // Gives only the yes or no; the written value is thrown away, so a test that cares about it
    // calls the getter directly.
    std::function<bool(const SelectionManager_IF&)> call;
};

// T is deduced from the getter's second parameter, which lets getters of numbers, flags, enums and
// colours share one list.
template <class T>
Getter getter(const char* name, bool (*function)(const SelectionManager_IF&, T&))
{
    return {name, [function](const SelectionManager_IF& selection) {
                // The braces start numbers at zero and flags at false, so the getter is never
                // handed an uninitialised value.
                T value{};
                return function(selection, value);
            }};
}

// The names serve as keys as well as labels: the empty-selection test picks three getters out by
// name, and the length of the list sets how many log lines it expects. An entry added here joins
// both loops over the list.
std::vector<Getter> allGetters()
{
    return {getter("getIsRunaroundEnabled", &GSA::getIsRunaroundEnabled),
            getter("getRunaroundType", &GSA::getRunaroundType),
            getter("getRunaroundOutsetDistance", &GSA::getRunaroundOutsetDistance),
            getter("getHasImage", &GSA::getHasImage),
            getter("getImageType", &GSA::getImageType),
            getter("getImageDataWidth", &GSA::getImageDataWidth),
            getter("getImageDataHeight", &GSA::getImageDataHeight),
            getter("getImageSourceWidthDPI", &GSA::getImageSourceWidthDPI),
            getter("getImageSourceHeightDPI", &GSA::getImageSourceHeightDPI),
            getter("getImageUserWidthDPI", &GSA::getImageUserWidthDPI),
            getter("getXPosition", &GSA::getXPosition),
            getter("getYPosition", &GSA::getYPosition),
            getter("getWidth", &GSA::getWidth),
            getter("getHeight", &GSA::getHeight),
            getter("getAngle", &GSA::getAngle),
            getter("getImageXPosition", &GSA::getImageXPosition),
            getter("getImageYPosition", &GSA::getImageYPosition),
            getter("getImageScaledWidth", &GSA::getImageScaledWidth),
            getter("getImageScaledHeight", &GSA::getImageScaledHeight),
            getter("getImageAngle", &GSA::getImageAngle),
            getter("getImageWidthScaleFactor", &GSA::getImageWidthScaleFactor),
            getter("getImageHeightScaleFactor", &GSA::getImageHeightScaleFactor),
            getter("getHasFillets", &GSA::getHasFillets),
            getter("getFilletSize", &GSA::getFilletSize),
            getter("getFilletType", &GSA::getFilletType),
            getter("getSizeUnits", &GSA::getSizeUnits),
            getter("getSmoothing", &GSA::getSmoothing),
            getter("getMatchSmallest", &GSA::getMatchSmallest),
            getter("getFilletAngleRange", &GSA::getFilletAngleRange),
            getter("getHasStroke", &GSA::getHasStroke),
            getter("getStrokeType", &GSA::getStrokeType),
            getter("getJoinStyle", &GSA::getJoinStyle),
            getter("getStrokeWidth", &GSA::getStrokeWidth),
            getter("getStrokeColour", &GSA::getStrokeColour),
            getter("getStrokeAlpha", &GSA::getStrokeAlpha),
            getter("getFirstCombinedEndStyle", &GSA::getFirstCombinedEndStyle),
            getter("getLastCombinedEndStyle", &GSA::getLastCombinedEndStyle),
            getter("getHasFill", &GSA::getHasFill),
            getter("getFillType", &GSA::getFillType),
            getter("getFlatFillColour", &GSA::getFlatFillColour),
            getter("getFlatFillAlpha", &GSA::getFlatFillAlpha),
            getter("getPrimaryFillColour", &GSA::getPrimaryFillColour),
            getter("getPrimaryFillAlpha", &GSA::getPrimaryFillAlpha),
            getter("getSecondaryFillColour", &GSA::getSecondaryFillColour),
            getter("getSecondaryFillAlpha", &GSA::getSecondaryFillAlpha),
            getter("getGradType", &GSA::getGradType),
            getter("getGradAngle", &GSA::getGradAngle),
            getter("getImageFillAlpha", &GSA::getImageFillAlpha),
            getter("getImageFillType", &GSA::getImageFillType),
            getter("getImageAlignType", &GSA::getImageAlignType),
            getter("getImageHorizFlip", &GSA::getImageHorizFlip),
            getter("getImageVertFlip", &GSA::getImageVertFlip),
            getter("getImageScaleAspectLocked", &GSA::getImageScaleAspectLocked),
            getter("getHasShadow", &GSA::getHasShadow),
            getter("getShadowColour", &GSA::getShadowColour),
            getter("getShadowOffset", &GSA::getShadowOffset),
            getter("getShadowAngle", &GSA::getShadowAngle),
            getter("getShadowAlpha", &GSA::getShadowAlpha),
            getter("getShadowBlur", &GSA::getShadowBlur),
            getter("getOverallAlpha", &GSA::getOverallAlpha)};
}

class GraphicStyleAccessorTest : public SelectionGraphicsTest {
protected:
    /// A selected 10 mm square at (x, y) turned by the angle.
    DE_IF& square(double x, double y = 0.0, double angle = 0.0)
    {
        // The outline stays at the origin of the graphic's own coordinates; position and turn come
        // from the location alone.
        LE_IF* node = addRectangle(box(0, 0, 10, 10), PWLocation(PWPosition(x, y), PWOrientation(angle)));
        // Adds to what is selected, so repeated calls build the selection in call order.
        m_selection.addGraphic(node, false);
        // Refers to the element on the page, so a test can go on changing it after it was
        // selected.
        return *node->getDE();
    }
    static ColourVal rgb(double r, double g, double b) { return ColourManagerBody::instance().makeRGBColour(r, g, b); }
};

TEST_F(GraphicStyleAccessorTest, OneGraphicSharesEveryValueWithItself)
{
    // Position and turn are not zero, so a getter that merely wrote zero would fail the angle
    // check below.
    DE_IF& only = square(12.5, 7.0, 30 * kDegree);
    only.setStrokeWidth(1.25);
    for (const Getter& g : allGetters())
        EXPECT_TRUE(g.call(m_selection)) << g.name;
    double width = 0.0;
    EXPECT_TRUE(GSA::getStrokeWidth(m_selection, width));
    EXPECT_EQ(width, 1.25);
    double angle = 0.0;
    EXPECT_TRUE(GSA::getAngle(m_selection, angle));
    EXPECT_NEAR(angle, 30 * kDegree, 1e-12);
}

TEST_F(GraphicStyleAccessorTest, AnEmptySelectionAnswersMixedWithTheDefaultAndSizesAnswerZero)
{
    ScopedLogCapture log;
    for (const Getter& g : allGetters()) {
        const std::string name = g.name;
        // With nothing selected these three answer true, the others false.
        const bool geometry = name == "getWidth" || name == "getHeight" || name == "getAngle";
        EXPECT_EQ(g.call(m_selection), geometry) << name;
    }
    EXPECT_TRUE(log.contains("selMan.numSelectedGraphics() > 0"));
    // The three that answer true log nothing, and each of the rest logs one line for the failed
    // condition, hence the list's length less 3.
    EXPECT_EQ(log.lines().size(), allGetters().size() - 3);

    // Starts away from zero, so the 0.0 expected next must have been written by the getter; it is
    // written with either answer.
    double value = 5.0;
    EXPECT_TRUE(GSA::getWidth(m_selection, value));
    EXPECT_EQ(value, 0.0);
    value = 5.0;
    EXPECT_FALSE(GSA::getStrokeWidth(m_selection, value));
    EXPECT_EQ(value, 0.0);
    // Starts as red for the same reason: the getter has to replace it with a colour that holds
    // nothing.
    ColourVal colour = rgb(1, 0, 0);
    EXPECT_FALSE(GSA::getStrokeColour(m_selection, colour));
    EXPECT_EQ(colour.get(), nullptr);
}

TEST_F(GraphicStyleAccessorTest, ValuesCompareExactlyPositionsWithinAHundredthAnglesWithinATenthOfADegree)
{
    struct Case {
        const char* what;
        // Called once both squares are placed and selected; first was selected first, so the value
        // comes from it.
        std::function<void(DE_IF& first, DE_IF& second)> set;
        // A std::function because these lambdas capture the test to reach its selection, which a
        // plain function pointer could not.
        std::function<bool(double&)> get;
        bool shared;
        // What the getter must write even when the answer is mixed: the first square's value.
        double value;
    };
    // The starting point for nextafter, which gives the closest double above 1.0. That pair being
    // mixed shows that stroke widths get no tolerance at all.
    const double one = 1.0;
    const Case cases[] = {
        {"widths 1.0 and 1.5", [](DE_IF& a, DE_IF& b) { a.setStrokeWidth(1.0); b.setStrokeWidth(1.5); },
         [this](double& v) { return GSA::getStrokeWidth(m_selection, v); }, false, 1.0},
        {"widths one bit apart",
         [one](DE_IF& a, DE_IF& b) { a.setStrokeWidth(one); b.setStrokeWidth(std::nextafter(one, 2.0)); },
         [this](double& v) { return GSA::getStrokeWidth(m_selection, v); }, false, 1.0},
        {"x 10.0 and 10.01", [](DE_IF& a, DE_IF& b) { a.setLocation(PWLocation(PWPosition(10.0, 0), PWOrientation(0)));
                                                      // Still one position. In doubles 10.01 - 10.0 comes
                                                      // out just under 0.01, so this case does not settle
                                                      // what a difference of exactly 0.01 gives.
                                                      b.setLocation(PWLocation(PWPosition(10.01, 0), PWOrientation(0))); },
         [this](double& v) { return GSA::getXPosition(m_selection, v); }, true, 10.0},
        {"x 10.0 and 10.02", [](DE_IF& a, DE_IF& b) { a.setLocation(PWLocation(PWPosition(10.0, 0), PWOrientation(0)));
                                                      // Twice the tolerance, so the answer is mixed, and x
                                                      // is still reported as the first square's 10.0.
                                                      b.setLocation(PWLocation(PWPosition(10.02, 0), PWOrientation(0))); },
         [this](double& v) { return GSA::getXPosition(m_selection, v); }, false, 10.0},
        {"10 and 370 degrees", [](DE_IF& a, DE_IF& b) { a.setLocation(PWLocation(PWPosition(), PWOrientation(10 * kDegree)));
                                                        // A full turn more than 10 degrees is the same
                                                        // direction: angles are brought into one turn before
                                                        // they are compared.
                                                        b.setLocation(PWLocation(PWPosition(), PWOrientation(370 * kDegree))); },
         [this](double& v) { return GSA::getAngle(m_selection, v); }, true, 10 * kDegree},
        {"359.95 and 0.02 degrees",
         [](DE_IF& a, DE_IF& b) { a.setLocation(PWLocation(PWPosition(), PWOrientation(359.95 * kDegree)));
                                  // Only 0.07 degrees apart around the circle, yet mixed: the
                                  // reduced angles are compared as plain numbers, 359.93 apart,
                                  // with no wrap at zero.
                                  b.setLocation(PWLocation(PWPosition(), PWOrientation(0.02 * kDegree))); },
         [this](double& v) { return GSA::getAngle(m_selection, v); }, false, 359.95 * kDegree},
        {"-350 and 10.05 degrees",
         [](DE_IF& a, DE_IF& b) { a.setLocation(PWLocation(PWPosition(), PWOrientation(-350 * kDegree)));
                                  // -350 degrees is brought to 10, which lies 0.05 from 10.05 and
                                  // so within the tenth allowed. The value is written in its
                                  // reduced form, 10 and not -350.
                                  b.setLocation(PWLocation(PWPosition(), PWOrientation(10.05 * kDegree))); },
         [this](double& v) { return GSA::getAngle(m_selection, v); }, true, 10 * kDegree},
        {"scale factors that are not numbers",
         [](DE_IF& a, DE_IF& b) { a.setImageScaleFactors({std::nan(""), 1.0}); b.setImageScaleFactors({2.0, 1.0}); },
         [this](double& v) { return GSA::getImageWidthScaleFactor(m_selection, v); }, true, std::nan("")},
        {"opacities that are not numbers",
         [](DE_IF& a, DE_IF& b) { a.setOverallAlpha(std::nan("")); b.setOverallAlpha(std::nan("")); },
         [this](double& v) { return GSA::getOverallAlpha(m_selection, v); }, false, std::nan("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The squares of earlier cases stay on the page but leave the selection, so only the new
        // pair is compared.
        m_selection.clearGraphicSelection(false);
        DE_IF& first = square(0);
        DE_IF& second = square(50);
        c.set(first, second);
        // No case expects -1.0, so a matching value must have come from the getter.
        double value = -1.0;
        EXPECT_EQ(c.get(value), c.shared);
        // A NaN equals nothing, itself included, so it needs a check of its own. The two such
        // cases answer differently: the scale factors NaN and 2.0 count as shared, as when a
        // difference is tested against a tolerance, which a NaN never exceeds, while two NaN
        // opacities are mixed, as when they are tested for equality.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value));
        } else {
            EXPECT_NEAR(value, c.value, 1e-12);
        }
    }
}

TEST_F(GraphicStyleAccessorTest, EveryGraphicIsComparedWithTheFirstWhichGivesTheValue)
{
    const ColourVal red = rgb(1, 0, 0);
    square(0).setStrokeColour(red);
    // The odd colour sits between two reds, so comparing only the first and last graphic would
    // wrongly find them equal.
    square(20).setStrokeColour(rgb(0, 0, 1));
    square(40).setStrokeColour(red);
    ColourVal colour;
    EXPECT_FALSE(GSA::getStrokeColour(m_selection, colour));
    EXPECT_EQ(colour, red);

    // Index 1 is the blue square, the second one selected; the two reds remain.
    m_selection.removeGraphic(m_selection.selectedGraphics()[1], false);
    EXPECT_TRUE(GSA::getStrokeColour(m_selection, colour));
    EXPECT_EQ(colour, red);
    // Components within a millionth are one colour.
    square(60).setStrokeColour(rgb(1.0 - 1e-7, 0, 0));
    // The new square's red component is 1e-7 short of 1, a tenth of the difference allowed.
    EXPECT_TRUE(GSA::getStrokeColour(m_selection, colour));
}

TEST_F(GraphicStyleAccessorTest, AGraphicWithoutAnImageCountsAsHavingTheImageDefaults)
{
    // The square without an image answers with a default of 72 dpi, so a 72 dpi picture agrees
    // with it and a 150 dpi one does not.
    for (unsigned long dpi : {72ul, 150ul}) {
        SCOPED_TRACE(dpi);
        m_selection.clearGraphicSelection(false);
        LE_IF* picture = layer().appendGraphic(
            makeImageDE(std::make_unique<pw_test::FakeRenderImage>(100, 50, dpi), PWExtents(50, 50)));
        // Selected before the square, so the values written are the picture's even where the
        // answer is mixed.
        m_selection.addGraphic(picture, false);
        square(80);
        int64_t resolution = 0;
        EXPECT_EQ(GSA::getImageSourceWidthDPI(m_selection, resolution), dpi == 72);
        EXPECT_EQ(resolution, static_cast<int64_t>(dpi));
        int64_t pixels = 0;
        // The pixel width has a default too, but it is not the picture's 100, so this is mixed at
        // either resolution.
        EXPECT_FALSE(GSA::getImageDataWidth(m_selection, pixels));
        EXPECT_EQ(pixels, 100);
        bool hasImage = false;
        EXPECT_FALSE(GSA::getHasImage(m_selection, hasImage));
        EXPECT_TRUE(hasImage);
    }
}

TEST_F(GraphicStyleAccessorTest, AGroupAnswersWithItsFirstMemberAndItsOwnGeometry)
{
    const ColourVal red = rgb(1, 0, 0);
    auto group = std::make_unique<DEGrouper>();
    auto first = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 10, 10)), false));
    first->setStrokeColour(red);
    auto second = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 10, 10)), false));
    second->setStrokeColour(rgb(0, 0, 1));
    // Puts the second member at 30 to 40 beside the first at 0 to 10, which makes the group 40
    // wide.
    second->setLocation(PWLocation(PWPosition(30, 0), PWOrientation(0)));
    group->addMember(std::move(first));
    group->addMember(std::move(second));
    // Comes after both members are in, so that the bounds measured below span the two of them.
    group->updateGroup();
    m_selection.addGraphic(layer().appendGraphic(std::move(group)), false);
    // Agrees with the group's first member in stroke colour, although the second member is blue.
    // Its width of 10 against the group's 40 makes the width mixed.
    square(100).setStrokeColour(red);

    ColourVal colour;
    EXPECT_TRUE(GSA::getStrokeColour(m_selection, colour));
    EXPECT_EQ(colour, red);
    double width = 0.0;
    EXPECT_FALSE(GSA::getWidth(m_selection, width)) << "the group spans both members";
    EXPECT_NEAR(width, 40.0, 1e-9);
}

TEST_F(GraphicStyleAccessorTest, ALineMeasuresItsPlacedBoundsAndItsOwnDirection)
{
    // A diagonal from (0, 0) to (10, 10), so its bounds are 10 by 10 and its own direction is 45
    // degrees.
    PWPolyLineDef line;
    line.appendPoint(PWPosition(0, 0));
    line.appendPoint(PWPosition(10, 10));
    // The polyline is updated once its points are in and before the contour takes it; the contour
    // is treated the same way before the path is made.
    line.update();
    PWContourDef contour;
    contour.appendCurve(line, false);
    contour.update();
    auto element = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(contour), false));
    element->setLocation(PWLocation(PWPosition(5, 5), PWOrientation(90 * kDegree)));
    // The premise of the test: the angle expected below adds the line's own direction, which
    // applies to a graphic that counts as a straight line.
    ASSERT_TRUE(element->isStraightLine());
    m_selection.addGraphic(layer().appendGraphic(std::move(element)), false);

    double width = 0.0;
    double height = 0.0;
    double angle = 0.0;
    EXPECT_TRUE(GSA::getWidth(m_selection, width));
    EXPECT_TRUE(GSA::getHeight(m_selection, height));
    EXPECT_TRUE(GSA::getAngle(m_selection, angle));
    // Turned by 90 degrees the end point moves from (10, 10) to (-10, 10) around the start, so the
    // placed bounds are again 10 by 10.
    EXPECT_NEAR(width, 10.0, 1e-9);
    EXPECT_NEAR(height, 10.0, 1e-9);
    EXPECT_NEAR(angle, 135 * kDegree, 1e-9) << "the turn plus the line's own 45 degrees";

    // Turned by the full 135 degrees, where the line has 90 of turn and 45 of its own, and still
    // the two share an angle. The width agrees because the square is measured unturned, at 10; its
    // placed bounds would be about 14.1 wide.
    square(40, 0, 135 * kDegree);
    EXPECT_TRUE(GSA::getAngle(m_selection, angle));
    EXPECT_TRUE(GSA::getWidth(m_selection, width)) << "a square's unturned bounds";
}

} // namespace
} // namespace Q7_NS::test

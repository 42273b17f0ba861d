/*
 * Checks what a graphic style writes to XML, what it reads back, and how its setters and copies
 * behave. Most of the file tests go through roundTrip(): the style is written as text, parsed into
 * an element and rebuilt from it, then compared by value, by its text or by chosen settings.
 * Colours are made and written by the one shared ColourManagerBody, so expected and actual text
 * use the same colour form. The other tests work on styles in memory: end styles that share a cap,
 * image scale factors, damaged input, the bound outline and copies.
 */
#include "core_engine/document/q7_graphic_style.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "support/graphics_xml_reader.h"
#include "support/persisted.h"
#include "support/recording_archiver.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace Q7_NS {
namespace {

using pw_test::parseXMLElement;
using pw_test::persisted;
using pw_test::readGraphicStyleXML;

// The expected text is built by the colour manager itself, so a change in how colours are written
// does not break these tests. Each attribute is followed by a space, which the expected XML relies
// on just before its closing "/>".
std::string colourAttributes(const ColourVal& colour)
{
    AttributeList attributes;
    ColourManagerBody::instance().serialiseColour(colour, attributes);
    std::string text;
    for (const Attribute& attribute : attributes)
        text += attribute.first + "=\"" + attribute.second + "\" ";
    return text;
}

// The result is as exact as the text in between: numbers have six decimals and come back at single
// precision. A caller that compares exactly has to use values which survive that, or round the
// original first.
GraphicStyle roundTrip(const GraphicStyle& style)
{
    return readGraphicStyleXML(parseXMLElement(persisted(style)));
}

TEST(GraphicStyle, DefaultStyleWritesItsElementAndReadsBackEqual)
{
    const GraphicStyle style;
    const ColourManagerBody& colours = ColourManagerBody::instance();
    // The comparison is of the whole text, so the order of the attributes, the spaces and the line
    // ends count. With default settings the two gradient colours and the shadow colour are left
    // out, and the flat fill colour is the one fill colour written.
    const std::string expected =
        "<GraphicStyle stroke_type=\"solid\" stroke_cap=\"butt\" stroke_join=\"round\" stroke_first_end=\"none\" "
        "stroke_last_end=\"none\" stroke_width=\"0.352778\" stroke_alpha=\"1.000000\" fill_type=\"flat\" "
        "fill_alpha=\"1.000000\" image_fill_type=\"original_size\" image_align_type=\"centre\" "
        "image_alpha=\"1.000000\" has_shadow=\"false\" overall_alpha=\"1.000000\" has_corners=\"false\" >\n"
        "<StrokeColour " + colourAttributes(colours.getStockColour(1)) + "/>\n"
        "<FlatFillColour " + colourAttributes(colours.getStockColour(0)) + "/>\n"
        "</GraphicStyle>\n";
    EXPECT_EQ(persisted(style), expected);

    // Writing the read style again must give the same text: the rounding to single precision is
    // too small to show in six decimals, so repeated saving does not make values drift.
    const GraphicStyle read = roundTrip(style);
    EXPECT_EQ(persisted(read), expected);
    // Six decimals at single precision: the width comes back as the float nearest to 0.352778.
    EXPECT_EQ(read.getStrokeWidth(), static_cast<double>(0.352778f));
}

TEST(GraphicStyle, EveryValueSurvivesTheFile)
{
    GraphicStyle style;
    style.setStrokeType(3);
    style.setCapStyle(2);
    style.setJoinStyle(2);
    style.setFirstEndStyle(1);
    style.setLastEndStyle(2);
    style.setStrokeWidth(2.5);
    style.setStrokeAlpha(0.5);
    style.setStrokeColour(ColourManagerBody::instance().makeRGBColour(0.25, 0.5, 0.75));
    style.setFillType(1);
    style.setPrimaryFillAlpha(0.25);
    style.setSecondaryFillAlpha(0.75);
    style.setGradType(1);
    style.setGradAngle(1.5);
    style.setPrimaryFillColour(ColourManagerBody::instance().getStockColour(3));
    style.setSecondaryFillColour(ColourManagerBody::instance().getStockColour(4));
    style.setImageFillType(kImageTile);
    style.setImageAlignType(kAlignFit);
    style.setImageHorizFlip(true);
    style.setImageVertFlip(true);
    style.setImageFillAlpha(0.5);
    style.setImageLocation(PWLocation(PWPosition(1.5, -2.5), PWOrientation(0.5)));
    style.setImageScaleFactors({2.0, 0.5});
    style.setImageScaleAspectLocked(false);
    style.setHasShadow(true);
    style.setShadowAngle(1.0);
    style.setShadowBlur(5.0);
    style.setShadowOffset(2.0);
    style.setShadowAlpha(0.5);
    style.setShadowColour(ColourManagerBody::instance().getStockColour(2));
    style.setOverallAlpha(0.5);
    style.setHasFillets(true);
    style.setFilletSpecification(
        PWContourFilletSpecification(PWFilletSpecification(PWCornerNotch, PWCornerExact, 2.5, 40), true, 10));

    const GraphicStyle read = roundTrip(style);
    EXPECT_TRUE(read == style);
    // Comparing the text as well keeps the test from resting on operator== alone.
    EXPECT_EQ(persisted(read), persisted(style));
}

// A stroke that is off is written as "none" without its width or colour. The width of 5.0 set
// before is therefore lost, and the reader ends with the width of a new style.
TEST(GraphicStyle, SwitchedOffStrokeAndFill)
{
    GraphicStyle noStroke;
    noStroke.setHasStroke(false);
    noStroke.setStrokeWidth(5.0);
    const pw_test::XMLElement element = parseXMLElement(persisted(noStroke));
    EXPECT_EQ(*test::attributeValue(element.attributes, "stroke_type"), "none");
    EXPECT_FALSE(test::attributeValue(element.attributes, "stroke_width").has_value());
    EXPECT_FALSE(element.hasChild("StrokeColour"));
    const GraphicStyle read = readGraphicStyleXML(element);
    EXPECT_FALSE(read.getHasStroke());
    EXPECT_EQ(read.getStrokeWidth(), GraphicStyle().getStrokeWidth());

    // A fill type of "image" reads as no fill at all, since the fill switch covers flat and
    // gradient fills.
    GraphicStyle imageFill;
    imageFill.readAttributes({{"fill_type", "image"}});
    EXPECT_FALSE(imageFill.getHasFill());
}

// The attribute "none" cannot say which kind of fill was switched off. The gradient colours are
// still written, and their presence lets the reader restore fill type 1, so that switching the
// fill on again brings the gradient back.
TEST(GraphicStyle, GradientSwitchedOffComesBackAsAGradient)
{
    GraphicStyle style;
    style.setFillType(1);
    style.setGradType(1);
    style.setGradAngle(0.5);
    style.setHasFill(false);
    const pw_test::XMLElement element = parseXMLElement(persisted(style));
    EXPECT_EQ(*test::attributeValue(element.attributes, "fill_type"), "none");
    EXPECT_TRUE(element.hasChild("PrimaryFillColour"));
    EXPECT_TRUE(element.hasChild("SecondaryFillColour"));

    const GraphicStyle read = readGraphicStyleXML(element);
    EXPECT_FALSE(read.getHasFill());
    EXPECT_EQ(read.getFillType(), 1);
    EXPECT_EQ(read.getGradType(), 1);
    EXPECT_DOUBLE_EQ(read.getGradAngle(), 0.5);

    // A file that says no more than "none" still has the gradient colours.
    GraphicStyle bare;
    // Here neither the gradient type nor the angle is given: reading PrimaryFillColour after
    // "none" is enough to make the fill type 1.
    bare.readAttributes({{"fill_type", "none"}});
    bare.readColour("PrimaryFillColour", element.child("PrimaryFillColour").attributes, 0);
    EXPECT_EQ(bare.getFillType(), 1);

    // The counterpart: a plain flat fill that is off leaves no sign of a gradient, so the type
    // stays 0.
    GraphicStyle flatOff;
    flatOff.setHasFill(false);
    EXPECT_EQ(roundTrip(flatOff).getFillType(), 0);
}

// Settings of a feature that is off, or of the fill kind not in use, must still reach the file, or
// they would be gone when the user switches over. Each case changes a new style, and the settings
// before and after the round trip are compared as text.
TEST(GraphicStyle, SettingsMadeWhileTheirFeatureIsOffSurviveTheFile)
{
    ColourManagerBody& colours = ColourManagerBody::instance();
    const auto gradientSettings = [&](GraphicStyle& style) {
        style.setPrimaryFillColour(colours.makeRGBColour(0.1, 0.2, 0.3));
        style.setSecondaryFillAlpha(0.25);
        style.setGradType(1);
        style.setGradAngle(0.75);
    };
    struct Case {
        const char* name;
        std::function<void(GraphicStyle&)> change;
    };
    const Case cases[] = {
        {"gradient settings under a flat fill", gradientSettings},
        {"gradient settings under a flat fill that is off",
         [&](GraphicStyle& style) {
             // The hard case for the reader: gradient settings are present and the fill is off,
             // yet the fill type must come back as 0. The gradient settings must not be taken for
             // a gradient that was switched off.
             gradientSettings(style);
             style.setHasFill(false);
         }},
        {"flat settings under a gradient",
         [&](GraphicStyle& style) {
             style.setFillType(1);
             style.setFlatFillColour(colours.makeRGBColour(0.5, 0.6, 0.7));
             style.setFlatFillAlpha(0.5);
         }},
        {"flat settings under a gradient that is off",
         [&](GraphicStyle& style) {
             style.setFillType(1);
             style.setHasFill(false);
             style.setFlatFillAlpha(0.5);
         }},
        {"shadow settings while the shadow is off",
         [&](GraphicStyle& style) {
             style.setShadowColour(colours.makeRGBColour(0.9, 0.1, 0.1));
             style.setShadowAngle(1.25);
             style.setShadowBlur(7.0);
             style.setShadowOffset(-2.0);
             style.setShadowAlpha(0.5);
         }},
    };
    // What the fill and shadow settings read as, at the single precision of the file.
    const auto settings = [](const GraphicStyle& style) {
        // The fill switch, the fill type and the gradient type come first, so a style that keeps
        // its values but comes back as the wrong kind of fill also fails.
        std::string text = std::to_string(style.getHasFill()) + " " + std::to_string(style.getFillType()) + " " +
                           std::to_string(style.getGradType()) + " " + colourAttributes(style.getFlatFillColour()) +
                           colourAttributes(style.getPrimaryFillColour()) +
                           colourAttributes(style.getSecondaryFillColour()) + colourAttributes(style.getShadowColour());
        // The cast gives the original the same rounding that the read style has been through, so a
        // number that single precision cannot hold exactly still compares equal.
        for (double value : {style.getFlatFillAlpha(), style.getPrimaryFillAlpha(), style.getSecondaryFillAlpha(),
                             style.getGradAngle(), style.getShadowAngle(), style.getShadowBlur(),
                             style.getShadowOffset(), style.getShadowAlpha()})
            text += " " + std::to_string(static_cast<float>(value));
        return text + (style.getHasShadow() ? " shadow" : " no shadow");
    };
    for (const Case& c : cases) {
        GraphicStyle style;
        c.change(style);
        EXPECT_EQ(settings(roundTrip(style)), settings(style)) << c.name << "\n" << persisted(style);
    }
}

// A combined value folds an end style and the cap into one number. End style 2 reads as 4 whatever
// the cap, while an end without a style reads as the cap itself: with cap 1 and no last end style,
// the last end reads 1.
TEST(GraphicStyle, CombinedEndStylesShareOneCap)
{
    GraphicStyle style;
    style.setCapStyle(1);
    style.setFirstCombinedEndStyle(4);
    EXPECT_EQ(style.getFirstEndStyle(), 2);
    EXPECT_EQ(style.getCapStyle(), 1);
    EXPECT_EQ(style.getFirstCombinedEndStyle(), 4);
    EXPECT_EQ(style.getLastCombinedEndStyle(), 1);

    style.setLastCombinedEndStyle(3);
    EXPECT_EQ(style.getLastCombinedEndStyle(), 3);
    // A value of 2 names a cap, so it clears the first end style and sets the cap both ends share.
    // The last end has a style of its own and still reads 3.
    style.setFirstCombinedEndStyle(2);
    EXPECT_EQ(style.getFirstEndStyle(), 0);
    EXPECT_EQ(style.getCapStyle(), 2);
    EXPECT_EQ(style.getFirstCombinedEndStyle(), 2);
    EXPECT_EQ(style.getLastCombinedEndStyle(), 3);
}

// With the ratio locked, the floor of 0.01 holds for both factors and the ratio wins over the
// value asked for. From {2, 1}, a width of 0.015 would need a height of 0.0075; the height stops
// at 0.01 and the width becomes 0.02. Unlocked, just the factor being set is raised: a height of
// -5 gives {2, 0.01}.
TEST(GraphicStyle, ImageScaleFactorsKeepTheirFloorAndRatio)
{
    struct Case {
        const char* name;
        bool locked;
        std::pair<double, double> start;
        bool width;
        double value;
        std::pair<double, double> expected;
    };
    const Case cases[] = {
        {"locked width follows", true, {2, 1}, true, 4, {4, 2}},
        {"locked height held at the floor", true, {2, 1}, true, 0.015, {0.02, 0.01}},
        {"unlocked width floor", false, {1, 1}, true, 0, {0.01, 1}},
        {"locked height follows", true, {2, 1}, false, 3, {6, 3}},
        {"locked width held at the floor", true, {1, 2}, false, 0.015, {0.01, 0.02}},
        {"unlocked height", false, {2, 1}, false, -5, {2, 0.01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicStyle style;
        style.setImageScaleAspectLocked(c.locked);
        // The pair is set in one call, which fixes the ratio that the single setters below have to
        // keep.
        style.setImageScaleFactors(c.start);
        if (c.width)
            style.setImageWidthScaleFactor(c.value);
        else
            style.setImageHeightScaleFactor(c.value);
        EXPECT_NEAR(style.getImageScaleFactors().first, c.expected.first, 1e-12);
        EXPECT_NEAR(style.getImageScaleFactors().second, c.expected.second, 1e-12);
    }
}

// At original size and when tiled, the scale is natural while both factors are 1, and one factor
// of 1.5 ends that. With fit, the sizes of the shape and the image decide the scale, so even
// factors of 1 do not count.
TEST(GraphicStyle, NaturalScaleDependsOnTheFillType)
{
    GraphicStyle style;
    EXPECT_TRUE(style.isImageAtNaturalScale());
    style.setImageFillType(kImageTile);
    EXPECT_TRUE(style.isImageAtNaturalScale());
    style.setImageScaleFactors({1.0, 1.5});
    EXPECT_FALSE(style.isImageAtNaturalScale());
    style.setImageFillType(kImageFit);
    style.setImageScaleFactors({1.0, 1.0});
    EXPECT_FALSE(style.isImageAtNaturalScale());
}

// Differences this small count as none: the attributes are left out, and the reader's defaults
// give exactly 0 and 1 back.
TEST(GraphicStyle, TinyImageOffsetsAreNotWritten)
{
    GraphicStyle style;
    style.setImageLocation(PWLocation(PWPosition(5e-7, 0), PWOrientation(0)));
    style.setImageScaleFactors({1.0 + 1e-7, 1.0});
    const pw_test::XMLElement element = parseXMLElement(persisted(style));
    EXPECT_FALSE(test::attributeValue(element.attributes, "image_location_x").has_value());
    EXPECT_FALSE(test::attributeValue(element.attributes, "image_scale_factor_x").has_value());
    const GraphicStyle read = readGraphicStyleXML(element);
    EXPECT_EQ(read.getImageLocation().position.x, 0.0);
    EXPECT_EQ(read.getImageScaleFactors().first, 1.0);
}

// Finite values outside their range go to the nearest limit: a width of -2 becomes 0, an alpha of
// 7 becomes 1, a scale of 0 the minimum scale. Infinity and NaN have no nearest sensible limit and
// take a fixed value instead, such as 3 for the blur and 1 for the scale.
TEST(GraphicStyle, ValuesThatWouldBreakTheGraphicAreClampedWithAWarning)
{
    // The capture has to exist before the readers run, because the warnings are looked up
    // afterwards.
    ScopedLogCapture log;
    GraphicStyle style;
    style.readAttributes({{"stroke_width", "-2"},
                          {"shadow_blur", "inf"},
                          {"overall_alpha", "7"},
                          {"image_scale_factor_x", "0"},
                          {"image_scale_factor_y", "nan"},
                          {"image_location_x", "nan"}});
    EXPECT_EQ(style.getStrokeWidth(), 0.0);
    EXPECT_EQ(style.getShadowBlur(), 3.0);
    EXPECT_EQ(style.getOverallAlpha(), 1.0);
    EXPECT_EQ(style.getImageScaleFactors().first, GraphicStyle::kMinImageScaleFactor);
    EXPECT_EQ(style.getImageScaleFactors().second, 1.0);
    EXPECT_EQ(style.getImageLocation().position.x, 0.0);
    EXPECT_TRUE(log.contains("GraphicStyle::readAttributes() stroke_width"));
    EXPECT_TRUE(log.contains("GraphicStyle::readAttributes() shadow_blur"));

    // Corners come through a reader of their own with the same rule: the infinite size becomes 10,
    // the smoothing of -4 becomes 0.
    PWContourFilletSpecification corners;
    corners.corner.size = std::numeric_limits<double>::infinity();
    corners.corner.smoothing = -4;
    style.readCorners(corners);
    EXPECT_EQ(style.getFilletSize(), 10.0);
    EXPECT_EQ(style.getSmoothing(), 0);
    EXPECT_TRUE(log.contains("GraphicStyle::readCorners() size"));
}

// The image location counts from the outline's corner. That corner moves from (10, 10) to (12, 9),
// by (2, -1), so the location goes from (3, 4) to (1, 5) and the image stays at (13, 14) on the
// page.
TEST(GraphicStyle, TheImageKeepsItsPlaceWhenTheOutlineMoves)
{
    PWPathDef outline(PWBounds(PWPosition(10, 10), PWPosition(20, 20)));
    GraphicStyle style;
    style.setImageLocation(PWLocation(PWPosition(3, 4), PWOrientation(0)));
    style.setOutline(&outline);
    // The path is overwritten in place, so its address does not show the move. The style needs the
    // old corner from the first binding to work out the shift.
    outline = PWPathDef(PWBounds(PWPosition(12, 9), PWPosition(20, 20)));
    style.setOutline(&outline);
    style.refreshOutline();
    EXPECT_EQ(style.getImageLocation().position, PWPosition(1, 5));

    GraphicStyle unbound;
    EXPECT_THROW(unbound.refreshOutline(), Q7ProgramError);
}

TEST(GraphicStyle, CopiesKeepTheirColoursAndBinding)
{
    // The styles point to this path without owning it. It is declared before them so that it
    // outlives them.
    PWPathDef outline(PWBounds(10, 10));
    auto style = std::make_unique<GraphicStyle>();
    style->setOutline(&outline);
    style->setStrokeColour(ColourManagerBody::instance().getStockColour(5));
    GraphicStyle copy(*style);
    EXPECT_EQ(copy.outline(), &outline);
    EXPECT_TRUE(copy == *style);
    // The colours are shared, never changed in place: the original's new colour and its end
    // leave the copy's as it was.
    style->setStrokeColour(ColourManagerBody::instance().getStockColour(6));
    EXPECT_EQ(copy.getStrokeColour(), ColourManagerBody::instance().getStockColour(5));
    // Original and copy now hold the same colour when the original is destroyed, and the copy must
    // keep its hold on it.
    style->setStrokeColour(ColourManagerBody::instance().getStockColour(5));
    style.reset();
    EXPECT_EQ(copy.getStrokeColour(), ColourManagerBody::instance().getStockColour(5));
    style = std::make_unique<GraphicStyle>(copy);

    GraphicStyle assigned;
    assigned = *style;
    EXPECT_TRUE(assigned == *style);
    // Assigning a style to itself must not clear its values before they are copied.
    const GraphicStyle& self = assigned;
    assigned = self;
    EXPECT_TRUE(assigned == *style);
    // The argument is the colour about to be replaced, so the setter must not let go of the old
    // one before it has taken the new one.
    assigned.setStrokeColour(assigned.getStrokeColour());
    EXPECT_TRUE(assigned == *style);
}

} // namespace
} // namespace Q7_NS

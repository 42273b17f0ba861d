/*
 * Checks the default values of the corner settings, the markup they are written as and how they
 * are read back from attributes. A contour specification holds one corner specification and writes
 * it as a nested element. Reading goes the other way in two steps: restore() takes the attributes
 * of one element, and setCorner() then hands the finished corner to its contour. Several tests
 * call restore() on an object that already has values, because attributes that are absent or
 * unreadable must leave the fields alone.
 */
#include "core_engine/shapes/q7_corner_settings.h"

#include "support/persisted.h"

#include <gtest/gtest.h>

#include <string>

namespace Q7_NS {
namespace {

using test::persisted;

TEST(FilletSpecification, DefaultsAreTenPercentRadiusOnEveryCorner)
{
    const PWContourFilletSpecification defaults;
    EXPECT_EQ(defaults.corner.type, PWCornerRadius);
    EXPECT_EQ(defaults.corner.units, PWCornerPercent);
    EXPECT_EQ(defaults.corner.size, 10.0);
    EXPECT_EQ(defaults.corner.smoothing, 0);
    EXPECT_EQ(defaults.corner.scale, 100);
    EXPECT_FALSE(defaults.match_min_size);
    // 63 has the six lowest bits set.
    EXPECT_EQ(defaults.angle_ranges, 63u);
}

TEST(FilletSpecification, WritesTheContourElementAroundItsCorner)
{
    const PWContourFilletSpecification settings(PWFilletSpecification(PWCornerNotch, PWCornerExact, 2.5, 40),
                                                     true, 10);
    // The whole text is compared, so attribute order, spacing and line ends count. Sizes get six
    // decimals, and the corner's scale is not written.
    EXPECT_EQ(persisted(settings),
              "<ContourCornerSpecification match_min_size=\"true\" angle_ranges=\"10\" >\n"
              "<CornerSpecification type=\"notch\" units=\"exact\" size=\"2.500000\" smoothing=\"40\" />\n"
              "</ContourCornerSpecification>\n");
}

TEST(FilletSpecification, TypeWordsAndOutOfRangeTypes)
{
    // The position of a word is its type code, so the order here must match the codes 0 to 7.
    const char* const words[] = {"radius", "scoop", "chamfer", "notch", "twist", "ear", "knot", "swirl"};
    for (int type = 0; type < 8; ++type) {
        SCOPED_TRACE(type);
        PWFilletSpecification written(type, PWCornerPercent, 10, 0);
        EXPECT_NE(persisted(written).find(std::string("type=\"") + words[type] + "\""), std::string::npos);
        PWFilletSpecification read(PWCornerRadius, PWCornerPercent, 10, 0);
        read.restore({{"type", words[type]}});
        EXPECT_EQ(read.type, type);
    }
    // Codes beyond the tables still give a valid word: type 9 is written as the last one, and
    // units 7 as exact.
    EXPECT_NE(persisted(PWFilletSpecification(9, 0, 10, 0)).find("type=\"swirl\""), std::string::npos);
    EXPECT_NE(persisted(PWFilletSpecification(-1, 7, 10, 0)).find("units=\"exact\""), std::string::npos);
}

TEST(FilletSpecification, ReadingKeepsFieldsItCannotRead)
{
    PWFilletSpecification corner(PWCornerEar, PWCornerExact, 4, 5);
    // Unknown words and an unknown attribute change nothing, and size and smoothing, which are
    // absent, stay at 4 and 5.
    corner.restore({{"type", "spiral"}, {"units", "inches"}, {"colour", "red"}});
    EXPECT_EQ(corner, PWFilletSpecification(PWCornerEar, PWCornerExact, 4, 5));

    corner.restore({{"type", "chamfer"}, {"units", "percent"}, {"size", "12.3456789012"}, {"smoothing", "30"}});
    EXPECT_EQ(corner.type, PWCornerChamfer);
    EXPECT_EQ(corner.units, PWCornerPercent);
    // The size is read in single precision and then widened, so comparing with the plain double
    // 12.3456789012 would fail.
    EXPECT_EQ(corner.size, static_cast<double>(12.3456789012f));
    EXPECT_EQ(corner.smoothing, 30);
}

TEST(FilletSpecification, ContourReadingTakesOnlyTrueForMatching)
{
    PWContourFilletSpecification settings;
    settings.restore({{"match_min_size", "yes"}, {"angle_ranges", "5"}});
    EXPECT_FALSE(settings.match_min_size);
    EXPECT_EQ(settings.angle_ranges, 5u);
    settings.restore({{"match_min_size", "true"}});
    EXPECT_TRUE(settings.match_min_size);

    // The corner read inside the element is handed over when it closes.
    PWFilletSpecification inner;
    inner.restore({{"type", "knot"}, {"units", "exact"}, {"size", "3"}, {"smoothing", "0"}});
    settings.setCorner(inner);
    EXPECT_EQ(settings.corner, PWFilletSpecification(PWCornerKnot, PWCornerExact, 3, 0));
}

TEST(FilletSpecification, RoundTripsThroughItsAttributes)
{
    // 0.125 is a power of two, exact in single precision and in six decimals, so the sizes can be
    // compared for equality after the round trip.
    const PWFilletSpecification original(PWCornerSwirl, PWCornerExact, 0.125, 7);
    PWFilletSpecification read;
    read.restore({{"type", "swirl"}, {"units", "exact"}, {"size", "0.125000"}, {"smoothing", "7"}});
    EXPECT_EQ(read, original);
    EXPECT_NE(persisted(original).find("size=\"0.125000\" smoothing=\"7\""), std::string::npos);
}

} // namespace
} // namespace Q7_NS

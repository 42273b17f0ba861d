/*
 * Checks display bitmap sizes, PDF supersampling, image type names, dash patterns and the case of
 * no image factory. A picture's quality and width give an optional scale factor, and that factor
 * with the width and height gives the bitmap size, so the first tests feed one call into the next.
 */
#include "core_engine/render/q7_render_image_if.h"

#include "core_engine/render/q7_render_attributes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Q7_NS;

TEST(DisplayQuality, BitmapSizesOfA3000By2000Picture)
{
    struct Case {
        unsigned quality;
        unsigned long width, height;
    };
    const Case kCases[] = {{4, 400, 266}, {5, 1044, 696}, {6, 252, 168}, {8, 104, 69}, {9, 120, 80}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.quality);
        // The optional is empty for a quality without a display bitmap, so it is asserted before
        // it is dereferenced.
        const std::optional<float> factor = displayScaleFactor(c.quality, 3000);
        ASSERT_TRUE(factor);
        const BitmapSize size = displayBitmapSize(*factor, 3000, 2000);
        EXPECT_EQ(size.width, c.width);
        // Fractions are cut off, not rounded: for quality 4, 2000 x 400 / 3000 = 266.67 gives a
        // height of 266.
        EXPECT_EQ(size.height, c.height);
    }
}

TEST(DisplayQuality, SmallPicturesKeepTheirSizeAndOtherQualitiesHaveNoFactor)
{
    for (unsigned quality : {4u, 5u, 6u, 8u, 9u}) {
        SCOPED_TRACE(quality);
        EXPECT_TRUE(hasDisplayBitmap(quality));
        const BitmapSize size = displayBitmapSize(*displayScaleFactor(quality, 10), 10, 10);
        EXPECT_EQ(size.width, 10u);
        EXPECT_EQ(size.height, 10u);
    }
    for (unsigned quality : {0u, 3u, 7u, 10u}) {
        SCOPED_TRACE(quality);
        EXPECT_FALSE(displayScaleFactor(quality, 3000));
        EXPECT_FALSE(hasDisplayBitmap(quality));
    }
    // A very thin picture still gets a bitmap one pixel wide.
    const BitmapSize thin = displayBitmapSize(*displayScaleFactor(9, 100000), 100000, 3);
    // At a factor of 120 / 100000 the height of 3 comes to 0.0036, which would cut to 0 without a
    // lower limit of 1.
    EXPECT_EQ(thin.width, 120u);
    EXPECT_EQ(thin.height, 1u);
    EXPECT_EQ(pdfSupersampling(4), 4u);
    EXPECT_EQ(pdfSupersampling(5), 4u);
    // Quality 3 has no display bitmap, yet it still has a supersampling value.
    EXPECT_EQ(pdfSupersampling(3), 4u);
    EXPECT_EQ(pdfSupersampling(8), 1u);
}

TEST(ImageTypes, NamesOfTheTableAndUnknownOutsideIt)
{
    EXPECT_EQ(getImageTypeName(8), "PDF");
    EXPECT_EQ(getImageTypeName(11), "PSD");
    EXPECT_EQ(getImageTypeName(12), "TIFF");
    EXPECT_EQ(getImageTypeName(13), "Unknown");
    EXPECT_EQ(getImageTypeName(-1), "Unknown");
}

TEST(DashPattern, PatternsThatCannotDashDrawSolid)
{
    struct Case {
        const char* name;
        DashPattern dash;
        bool solid;
    };
    // Each entry is an on length, then an off length. A zero off length still counts as dashing,
    // while a zero on length in the first entry makes the line solid even when a usable entry
    // follows.
    const Case kCases[] = {
        {"no entries", {0.0, {}}, true},
        {"first on length zero", {0.0, {{0.0, 2.0}, {3.0, 1.0}}}, true},
        {"all zero", {0.0, {{0.0, 0.0}, {0.0, 0.0}}}, true},
        {"negative length", {0.0, {{2.0, -1.0}}}, true},
        {"NaN length", {0.0, {{2.0, std::nan("")}}}, true},
        {"infinite phase", {INFINITY, {{2.0, 1.0}}}, true},
        {"plain dashes", {0.5, {{2.0, 1.0}}}, false},
        {"dots (zero gap later)", {0.0, {{2.0, 0.0}}}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.dash.isSolid(), c.solid);
    }
    const DashPattern scaled = DashPattern{1.0, {{2.0, 3.0}}}.scaled(2.0);
    // The phase scales with the lengths, so the pattern starts at the same place relative to its
    // dashes.
    EXPECT_EQ(scaled.phase, 2.0);
    EXPECT_EQ(scaled.entries[0].on, 4.0);
    EXPECT_EQ(scaled.entries[0].off, 6.0);
}

TEST(RenderImageFactory, NoFactoryMakesNoImage)
{
    const RenderImageFactorySeam::Scoped none(nullptr);
    EXPECT_EQ(makeRenderImageForType("public.png"), nullptr);
}

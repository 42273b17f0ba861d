/*
 * Compares the glyphs a canvas draws with what they should look like, pixel by pixel. Both sides
 * are reduced to masks of the pixels above half coverage, stored row by row from the top, so that
 * one index means the same pixel in each. The first test sets the canvas's mask against one
 * FreeType renders on its own; the second measures how far the ink's top row lies from its bottom
 * row under four transform kinds.
 */
#include "integration/canvas/q7_cairo_canvas.h"

#include "integration/fonts/q7_platform_font.h"
#include "integration/q7_platform_handles.h"
#include "integration/render_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Q7_NS;
using namespace pw_test;

namespace {

constexpr int kSize = 200;
// Sizes and positions below are divided by this to become millimetres: 100 gives about 35.28 mm.
// Matching FreeType at 100 pixels per em needs a canvas that draws one point as one pixel.
constexpr double kPointsPerMm = 2.8346457481384277;

/// The pixels above half coverage, as a kSize x kSize mask.
std::vector<bool> canvasCoverage(ImageCanvas& image)
{
    std::vector<bool> mask(kSize * kSize);
    for (int row = 0; row < kSize; ++row)
        for (int column = 0; column < kSize; ++column)
            mask[row * kSize + column] = pixelAt(image.surface(), column, row).alpha > 127;
    return mask;
}

/// What FreeType renders of the glyph, unhinted, at `pixels` per em, its origin at the
/// device point (x, y) of a y-up kSize-high image.
std::vector<bool> freeTypeCoverage(const PlatformFont& font, Glyph glyph, double pixels, int x, int y)
{
    std::vector<bool> mask(kSize * kSize);
    const FontDescriptor& d = font.face().descriptor();
    FTFacePtr face = FreeTypeLibrary::instance().openFace(d.file.c_str(), d.index);
    EXPECT_TRUE(face);
    // The blank mask leaves the caller's count of covered pixels at 0, so its minimum fails as
    // well.
    if (!face)
        return mask;
    // The size is in 64ths of a point, and at 72 dots per inch a point is a pixel: 100 becomes
    // 6400. The zero height means the same as the width.
    FT_Set_Char_Size(face.get(), std::lround(pixels * 64), 0, 72, 72);
    EXPECT_EQ(FT_Load_Glyph(face.get(), glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned j = 0; j < bitmap.rows; ++j) {
        for (unsigned i = 0; i < bitmap.width; ++i) {
            const int column = x + slot->bitmap_left + int(i);
            // The bitmap's top is counted upwards from the baseline, while mask rows run down.
            // With y = 60 the baseline is at row 140, and a bitmap_top of 73 starts the glyph at
            // row 67.
            const int row = (kSize - y) - slot->bitmap_top + int(j);
            if (column >= 0 && row >= 0 && column < kSize && row < kSize)
                mask[row * kSize + column] = bitmap.buffer[j * bitmap.pitch + i] > 127;
        }
    }
    return mask;
}

double overlap(const std::vector<bool>& a, const std::vector<bool>& b, int& countB)
{
    int both = 0, either = 0;
    countB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
        countB += b[i];
    }
    // Shared pixels over pixels in either mask: 970 of 1000 gives 0.97. Two blank masks give 0, so
    // drawing nothing cannot pass as a match.
    return either == 0 ? 0.0 : double(both) / either;
}

} // namespace

TEST(CairoGlyphs, AGlyphCoversThePixelsFreeTypeSaysItCovers)
{
    const auto& font = static_cast<const PlatformFont&>(dejaVuSans());
    for (char16_t c : {u'g', u'A', u'&'}) {
        SCOPED_TRACE(static_cast<char>(c));
        ImageCanvas image(kSize, kSize);
        GlyphRenderAttributes text;
        text.size = PWExtents(100 / kPointsPerMm, 100 / kPointsPerMm);
        image.canvas().setFont(&font);
        image.canvas().setTextAttributes(text);
        image.canvas().setFillColour(rgb(0, 0, 0));
        const Glyph glyph = font.getGlyph(c);
        image.canvas().portray(glyph, PWLocation(PWPosition(50 / kPointsPerMm, 60 / kPointsPerMm), PWOrientation(0)));

        int covered = 0;
        const double iou = overlap(canvasCoverage(image), freeTypeCoverage(font, glyph, 100.0, 50, 60), covered);
        EXPECT_GT(covered, 500);
        EXPECT_GT(iou, 0.97);
    }
}

TEST(CairoGlyphs, MirrorAndSkewKindsKeepTheirVisibleSlant)
{
    const auto& font = static_cast<const PlatformFont&>(dejaVuSans());
    const Glyph glyph = font.getGlyph(u'L');
    auto draw = [&](int kind) {
        auto image = std::make_unique<ImageCanvas>(kSize, kSize);
        GlyphRenderAttributes text;
        text.size = PWExtents(100 / kPointsPerMm, 100 / kPointsPerMm);
        text.transformKind = kind;
        text.skewAngle = 0.4;
        image->canvas().setFont(&font);
        image->canvas().setTextAttributes(text);
        image->canvas().setFillColour(rgb(0, 0, 0));
        image->canvas().portray(glyph, PWLocation(PWPosition(60 / kPointsPerMm, 60 / kPointsPerMm), PWOrientation(0)));
        return canvasCoverage(*image);
    };
    // The leftmost covered column of the top and of the bottom rows of ink.
    auto slant = [](const std::vector<bool>& mask) {
        int top = -1, bottom = -1;
        for (int row = 0; row < kSize; ++row)
            for (int column = 0; column < kSize; ++column)
                if (mask[row * kSize + column]) {
                    if (top < 0)
                        top = row;
                    bottom = row;
                }
        auto centre = [&](int row) {
            int sum = 0, n = 0;
            for (int column = 0; column < kSize; ++column)
                if (mask[row * kSize + column]) {
                    sum += column;
                    ++n;
                }
            return n ? double(sum) / n : 0.0;
        };
        return centre(top) - centre(bottom); // > 0: the top leans right
    };
    const double plain = slant(draw(0));
    const double skewed = slant(draw(4));
    const double mirroredSkewed = slant(draw(5));
    EXPECT_GT(skewed, plain + 20);
    // Mirrored, the L's foot points the other way, but the stroke leans the same way.
    const double mirrored = slant(draw(1));
    // An L's top row is only its stem, while its bottom row includes the foot reaching right, so
    // the mean column at the top is the smaller one. Mirroring turns the sign round.
    EXPECT_LT(plain, 0);
    EXPECT_GT(mirrored, 0);
    // Measured against the mirrored L, not the plain one, so that the foot's share cancels and
    // only the skew counts.
    EXPECT_GT(mirroredSkewed, mirrored + 20);
}

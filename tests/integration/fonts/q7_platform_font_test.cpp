/*
 * Tests PlatformFont, the font the platform hands out, on the DejaVu faces: names, traits,
 * variants, metrics, glyph boxes and contours. Sizes go in as millimetres, one number for metrics
 * and a width and height for glyphs, and the expected values are the font's units divided by 2048
 * and multiplied by that size. A font also has a point size, twelve unless given, and its answers
 * scale by that size over twelve. One platform object, built on first use, serves the tests.
 */
#include "integration/fonts/q7_platform_font.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "integration/fonts/q7_fontconfig_font_platform.h"

#include <gtest/gtest.h>

using namespace Q7_NS;

namespace {

// An inch is 25.4 mm and 72 points, so 12 points are 4.2333 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;
// Sizes pass through the single-precision reciprocal of 12: relative error below 1e-7.
constexpr double kRelative = 1e-6;

FontconfigFontPlatform& platform()
{
    static FontconfigFontPlatform fonts;
    return fonts;
}

// Makes a new font on each call. createFont() answers null for a missing one, which is turned into
// an exception so that callers can dereference the result at once.
std::unique_ptr<Font_IF> dejaVu(const char* name)
{
    std::unique_ptr<Font_IF> font = platform().createFont(name);
    if (!font)
        throw std::runtime_error(std::string("fonts-dejavu-core lacks ") + name);
    return font;
}

// A value in font units of DejaVu (2048 per em) at a size in millimetres.
double mm(double units, double sizeMm)
{
    // 1901 units at 10 mm, for example, are 1901 / 2048 x 10 = 9.28 mm.
    return units / 2048.0 * sizeMm;
}

void expectClose(double actual, double expected)
{
    // The small constant keeps a non-zero tolerance when the expected value is 0.
    EXPECT_NEAR(actual, expected, std::abs(expected) * kRelative + 1e-12);
}

void expectPosition(const PWPosition& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-6) << "(" << p.x << ", " << p.y << ")";
    EXPECT_NEAR(p.y, y, 1e-6) << "(" << p.x << ", " << p.y << ")";
}

} // namespace

TEST(PlatformFont, NamesAndTraitsOfTheFace)
{
    struct Case {
        const char* name;
        const char* family;
        const char* display;
        bool bold, fixedPitch;
    };
    // DejaVu's OS/2 family class is 0 (no classification), so none counts as serif, not
    // even DejaVu Serif.
    const Case cases[] = {
        {"DejaVuSans", "DejaVu Sans", "DejaVu Sans", false, false},
        {"DejaVuSerif-Bold", "DejaVu Serif", "DejaVu Serif Bold", true, false},
        {"DejaVuSansMono", "DejaVu Sans Mono", "DejaVu Sans Mono", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Font_IF> font = dejaVu(c.name);
        EXPECT_EQ(font->getNames().fontName, c.name);
        EXPECT_EQ(font->getNames().familyName, c.family);
        EXPECT_EQ(font->getNames().displayName, c.display);
        EXPECT_EQ(font->isBold(), c.bold);
        EXPECT_FALSE(font->isItalic());
        EXPECT_EQ(font->isFixedPitch(), c.fixedPitch);
        EXPECT_FALSE(font->isSerif());
        EXPECT_NE(font->getPlatformFont(), nullptr);
        EXPECT_NE(dynamic_cast<const FontFace*>(font->getPlatformFont()), nullptr);
    }
    // Caught by hand because the class, method and further text of the exception are compared too,
    // which EXPECT_THROW does not do.
    try {
        dejaVu("DejaVuSans")->getWeight();
        FAIL() << "getWeight answered";
    } catch (const Q7NotImplementedError& e) {
        EXPECT_EQ(e.className(), "PlatformFont");
        EXPECT_EQ(e.methodName(), "getWeight()");
        EXPECT_EQ(e.furtherInfo(), "not implemented yet");
    }
}

// Over a catalogue of the core faces alone, so that the answers do not depend on which
// other DejaVu faces are installed: Sans and Serif have bold faces, Mono has only itself,
// and none has an italic.
TEST(PlatformFont, VariantNamesAreTheFontsOwnWhenTheFamilyLacksThem)
{
    std::vector<FontDescriptor> core;
    for (const char* name : {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSerif", "DejaVuSerif-Bold", "DejaVuSansMono"})
        core.push_back(*platform().catalogue().findByPostScriptName(name));
    // The last face in the list is DejaVuSansMono, so this is a second Mono descriptor with a
    // slant. It keeps Mono's file, which does no harm as just names and traits are asked of it.
    FontDescriptor oblique = core.back();
    oblique.postscriptName = "DejaVuSansMono-Oblique";
    oblique.slant = 110;
    core.push_back(oblique);
    const auto catalogue = std::make_shared<const FontCatalogue>(core);
    // Each call builds a font over the small catalogue, and variant names are looked up there
    // rather than among the installed fonts.
    auto fontOf = [&](const char* name) { return PlatformFont(catalogue, *catalogue->findByPostScriptName(name)); };

    const PlatformFont sans = fontOf("DejaVuSans");
    EXPECT_EQ(sans.getBoldVariantName(true), "DejaVuSans-Bold");
    EXPECT_EQ(sans.getBoldVariantName(false), "DejaVuSans");
    // Sans has no italic here, so the answer is its own name and not an empty one.
    EXPECT_EQ(sans.getItalicVariantName(true), "DejaVuSans");
    EXPECT_EQ(fontOf("DejaVuSerif-Bold").getBoldVariantName(false), "DejaVuSerif");
    EXPECT_EQ(fontOf("DejaVuSansMono").getBoldVariantName(true), "DejaVuSansMono");
    // An oblique face counts as the italic of its family.
    const PlatformFont mono = fontOf("DejaVuSansMono-Oblique");
    EXPECT_TRUE(mono.isItalic());
    EXPECT_EQ(mono.getItalicVariantName(false), "DejaVuSansMono");
    EXPECT_EQ(fontOf("DejaVuSansMono").getItalicVariantName(true), "DejaVuSansMono-Oblique");
}

// hhea ascent 1901, descent -483, lineGap 0; post underline thickness 90, position -40;
// "x" top 1120, "H" top 1493 (DejaVuSans.ttf, read with fontTools).
TEST(PlatformFont, MetricsAtTwelvePointsInMillimetresAreTheFontsTables)
{
    std::unique_ptr<Font_IF> font = dejaVu("DejaVuSans");
    const double size = 12 * kMmPerPoint;
    const FontMetrics m = font->getMetrics(size);
    expectClose(m.ascent, mm(1901, size));
    // The table's descender is -483, but FontMetrics gives the descent as a positive distance; the
    // underline position keeps its sign.
    expectClose(m.descent, mm(483, size));
    EXPECT_EQ(m.leading, 0.0);
    expectClose(m.xHeight, mm(1120, size));
    expectClose(m.capHeight, mm(1493, size));
    expectClose(m.underlineThickness, mm(90, size));
    expectClose(m.underlinePosition, mm(-40, size));
    expectClose(m.lineHeight, m.leading + m.ascent + m.descent);
    // The ascent of the 12-point font, 1901 / 2048 x 12 points, in millimetres.
    expectClose(m.ascent, 1901.0 / 2048.0 * 12.0 * kMmPerPoint);
}

TEST(PlatformFont, GlyphAnswersScaleWidthAndHeightSeparately)
{
    std::unique_ptr<Font_IF> font = dejaVu("DejaVuSans");
    const Glyph o = font->getGlyph(u'O');
    ASSERT_EQ(o, 50u);
    const PWExtents square(10, 10);
    // Twice the width and the same height: x values must double and y values stay as they are.
    const PWExtents wide(20, 10);

    // hmtx advance 1612; glyf box (115, -29) to (1497, 1520).
    const PWPosition advance = font->getAdvance(o, square);
    expectClose(advance.x, mm(1612, 10));
    EXPECT_EQ(advance.y, 0.0);
    expectClose(font->getAdvance(o, wide).x, 2 * advance.x);

    const PWBounds bounds = font->getGlyphBounds(o, square);
    EXPECT_TRUE(bounds.valid);
    EXPECT_EQ(bounds.kind, PWBounds::Area);
    expectClose(bounds.origin.x, mm(115, 10));
    expectClose(bounds.origin.y, mm(-29, 10));
    expectClose(bounds.extents.width, mm(1497 - 115, 10));
    expectClose(bounds.extents.height, mm(1520 + 29, 10));
    expectClose(bounds.centre.y, bounds.origin.y + bounds.extents.height / 2);
    const PWBounds stretched = font->getGlyphBounds(o, wide);
    expectClose(stretched.origin.x, 2 * bounds.origin.x);
    expectClose(stretched.extents.width, 2 * bounds.extents.width);
    expectClose(stretched.extents.height, bounds.extents.height);
    expectClose(stretched.centre.x, stretched.origin.x + stretched.extents.width / 2);

    const GlyphMetrics both = font->getGlyphMetrics(o, wide);
    EXPECT_EQ(both.advance, font->getAdvance(o, wide));
    EXPECT_EQ(both.bounds.origin, stretched.origin);
    EXPECT_EQ(font->getKerning(o, font->getGlyph(u'V'), square), PWPosition(0, 0));

    // A blank glyph has the empty rectangle at the origin: valid, a point.
    const PWBounds blank = font->getGlyphBounds(font->getGlyph(u' '), square);
    EXPECT_TRUE(blank.valid);
    EXPECT_EQ(blank.kind, PWBounds::Point);
    EXPECT_EQ(blank.origin, PWPosition(0, 0));
}

TEST(PlatformFont, GlyphLookupIsOneCodeUnitAndZeroWhenUnmapped)
{
    std::unique_ptr<Font_IF> font = dejaVu("DejaVuSans");
    EXPECT_EQ(font->getGlyph(u'x'), 91);
    EXPECT_EQ(font->getGlyph(u'\uE000'), 0);
    // Half a surrogate pair is no character.
    EXPECT_EQ(font->getGlyph(static_cast<char16_t>(0xD83D)), 0);
}

TEST(PlatformFont, GlyphContourAppendsClosedContoursAndScalesThoseAlreadyThere)
{
    std::unique_ptr<Font_IF> font = dejaVu("DejaVuSans");
    PWPathDef path;
    // A blank glyph has no contours, so the path stays empty.
    font->getGlyphContour(font->getGlyph(u' '), PWExtents(10, 10), path);
    EXPECT_TRUE(path.isEmpty());

    PWPolyLineDef line;
    line.appendPoint(PWPosition(1, 1));
    line.appendPoint(PWPosition(2, 2));
    path.appendContour(line, /*update=*/false);
    // 24 by 12 scales x by two and y by one.
    const PWExtents size(24, 12);
    // Existing contours are scaled by size / 12, here (2, 1): the line from (1, 1) to (2, 2)
    // becomes (2, 1) to (4, 2).
    font->getGlyphContour(font->getGlyph(u'O'), size, path);
    ASSERT_EQ(path.contours().size(), 3u);
    const PWContour_IF& before = path.contours().front();
    expectPosition(before.curves().front().firstPoint(), 2, 1);
    expectPosition(before.curves().front().lastPoint(), 4, 2);

    // The line is dropped after its own checks, so that the loop over closed contours and the
    // bounds see the glyph alone.
    path.contours().pop_front();
    for (const PWContour_IFWrapper& contour : path.contours()) {
        EXPECT_TRUE(contour.isClosed());
        EXPECT_EQ(contour.curves().back().lastPoint(), contour.curves().front().firstPoint());
    }
    // The contour list was changed directly, so the path is updated before its bounds are read.
    path.update();
    // The curves' flattening meets the glyph's extremes within a small fraction of the size.
    const PWBounds expected = font->getGlyphBounds(font->getGlyph(u'O'), size);
    const PWBounds actual = path.bounds();
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 0.05);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 0.05);
    // Twice the tolerance of the origin, since an error at either edge adds to the extent.
    EXPECT_NEAR(actual.extents.width, expected.extents.width, 0.1);
    EXPECT_NEAR(actual.extents.height, expected.extents.height, 0.1);
}

TEST(PlatformFont, AFontOfAnotherPointSizeScalesByThatSizeOverTwelve)
{
    const FontDescriptor* sans = platform().catalogue().findByPostScriptName("DejaVuSans");
    ASSERT_NE(sans, nullptr);
    std::shared_ptr<const FontCatalogue> catalogue = FontCatalogue::scanInstalled();
    PlatformFont twelve(catalogue, *sans);
    // The expected factor is 18 / 12 = 1.5. The glyph index found through the other font holds
    // here because both use the same face.
    PlatformFont eighteen(catalogue, *sans, 18);
    expectClose(eighteen.getMetrics(5).ascent, 1.5 * twelve.getMetrics(5).ascent);
    expectClose(eighteen.getAdvance(twelve.getGlyph(u'x'), PWExtents(5, 5)).x,
                1.5 * twelve.getAdvance(twelve.getGlyph(u'x'), PWExtents(5, 5)).x);
    // A size of zero is refused when the font is built, before it can serve as a scale.
    EXPECT_THROW(PlatformFont(catalogue, *sans, 0), Q7DomainError);
}

/*
 * Checks how a font with size, stretch, script and skew settings derives its metrics, is written
 * to an archive and read back, and compares with another. A test sets the plain fields and then
 * calls updateDerivedMetrics, which fills in the sizes, ascents and shift. Writing puts the
 * settings in attributes and the font's name in a child element, so reading takes two steps:
 * readAttributes, then setFontByName. Equality and order look at the settings and the font, not at
 * derived values.
 */
#include "core_engine/styles/q7_markup_font.h"

#include "core_engine/styles/q7_font_manager.h"
#include "support/fake_fonts.h"
#include "support/recording_archiver.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {
namespace {

class MarkupFontTest : public ::testing::Test {
protected:
    void SetUp() override { installStandardFonts(); }
    Font_IF* sans() { return FontManagerImpl::instance().getFontByName("FakeSans"); }
};

TEST_F(MarkupFontTest, ScriptsScaleAndShiftFromTheEffectiveAscent)
{
    struct Case {
        const char* name;
        int32_t script;
        double shift;   // x effective ascent
        double ascent;  // x effective ascent
        double descentAdd; // x effective ascent, added to the effective descent
    };
    const Case kCases[] = {
        {"none", MarkupFont::None, 0.0, 1.0, 0.0},
        {"subscript", MarkupFont::Subscript, -0.333, 1 - 0.333, 0.333},
        {"superscript", MarkupFont::Superscript, 0.666, 1 + 0.666, -0.666},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MarkupFont font(sans(), 10.0);
        font.sub_super_script = c.script;
        font.updateDerivedMetrics();
        // A script of size 10 shrinks to 5.8, and its ascent to 5.8 x 0.75 = 4.35. A subscript
        // then shifts by -0.333 x 4.35, about -1.449, and a superscript by 0.666 x 4.35, about
        // 2.897; the full ascent of 7.5 plays no part.
        const double scale = c.script == MarkupFont::None ? 1.0 : 0.58;
        EXPECT_DOUBLE_EQ(font.effectiveSize.width, 10.0 * scale);
        EXPECT_DOUBLE_EQ(font.effectiveSize.height, 10.0 * scale);
        const double a = FakeFont::kAscent * 10.0 * scale;
        const double d = FakeFont::kDescent * 10.0 * scale;
        EXPECT_DOUBLE_EQ(font.effectiveMetrics.ascent, a);
        EXPECT_DOUBLE_EQ(font.baselineShift, c.shift * a);
        EXPECT_DOUBLE_EQ(font.effectiveAscent, c.ascent * a);
        // A superscript's raise is taken off the descent, which stops at 0 when the raise is
        // larger; a subscript's drop is added.
        EXPECT_DOUBLE_EQ(font.effectiveDescent, std::max(0.0, d + c.descentAdd * a));
        EXPECT_DOUBLE_EQ(font.halfUnderlineThickness, 0.5 * 0.0625 * 10.0 * scale);
    }
}

TEST_F(MarkupFontTest, StretchAppliesToSizesMetricsAndGlyphs)
{
    MarkupFont font(sans(), 10.0);
    font.width_stretch = 2.0;
    font.height_stretch = 0.5;
    font.updateDerivedMetrics();
    // Size 10 stretches to 20 wide and 5 high. baseMetrics ignores the stretch, stretchedMetrics
    // follows the height (7.5 x 0.5 = 3.75), and the line height is 1.2 x 5 = 6.
    EXPECT_EQ(font.stretchedSize, PWExtents(20.0, 5.0));
    EXPECT_DOUBLE_EQ(font.baseMetrics.ascent, 7.5);
    EXPECT_DOUBLE_EQ(font.stretchedMetrics.ascent, 3.75);
    EXPECT_DOUBLE_EQ(font.getGlyphAdvance('A').x, 10.0);
    EXPECT_DOUBLE_EQ(font.getAutoLineHeight(), 6.0);
    EXPECT_EQ(font.getKerning('A', 'V').x, 0.0);
}

TEST_F(MarkupFontTest, PersistsAndReadsBack)
{
    MarkupFont font(sans(), 4.5);
    font.width_stretch = 1.25;
    font.sub_super_script = MarkupFont::Subscript;
    font.flip = true;
    font.skew = true;
    font.skew_angle = 0.25;
    RecordingArchiver archiver;
    font.persist(archiver);
    EXPECT_EQ(archiver.outline(), (std::vector<std::string>{"MarkupFont", "FontName", "/MarkupFont"}));
    EXPECT_EQ(archiver.textOf("FontName"), "FakeSans");
    const AttributeList& attributes = archiver.attributesOf("MarkupFont");
    EXPECT_EQ(attributes, (AttributeList{{"base_size", "4.500000"}, {"width_stretch", "1.250000"},
                                         {"height_stretch", "1.000000"}, {"sub_super_script", "sub_script"},
                                         {"flip", "true"}, {"mirror", "false"}, {"skew", "true"},
                                         {"skew_angle", "0.250000"}}));

    // The font starts as null because the attributes do not carry it; the name restores it. The
    // values 4.5, 1.25 and 0.25 survive six decimals and single precision unchanged, so plain
    // equality holds.
    MarkupFont read(nullptr, 1.0);
    read.readAttributes(attributes);
    read.setFontByName(archiver.textOf("FontName"));
    EXPECT_EQ(read, font);
}

TEST_F(MarkupFontTest, WithoutSkewNoAngleIsWrittenAndReadingKeepsZero)
{
    MarkupFont font(sans(), 4.0);
    font.skew_angle = 0.5; // kept in memory, but not written while skew is off
    RecordingArchiver archiver;
    font.persist(archiver);
    EXPECT_FALSE(attributeValue(archiver.attributesOf("MarkupFont"), "skew_angle"));
    MarkupFont read(sans(), 4.0);
    read.readAttributes(archiver.attributesOf("MarkupFont"));
    EXPECT_EQ(read.skew_angle, 0.0);
}

TEST_F(MarkupFontTest, ReadingUnknownWordsAndBadNumbers)
{
    MarkupFont font(sans(), 4.0);
    // Malformed input does not fail: an unknown script word becomes superscript, the flag text 1
    // reads as false, and a negative or infinite number becomes 0. Numbers pass through single
    // precision, so 0.1 comes back as a float widened to double.
    font.readAttributes({{"sub_super_script", "sideways"}, {"flip", "1"}, {"base_size", "-3"},
                         {"height_stretch", "inf"}, {"width_stretch", "0.1"}, {"unknown", "x"}});
    EXPECT_EQ(font.sub_super_script, MarkupFont::Superscript);
    EXPECT_FALSE(font.flip);
    EXPECT_EQ(font.base_size, 0.0); // never negative
    EXPECT_EQ(font.height_stretch, 0.0);
    EXPECT_EQ(font.width_stretch, double(0.1f));
}

TEST_F(MarkupFontTest, MissingFontKeepsItsNameForWritingBack)
{
    MarkupFont font(sans(), 4.0);
    font.setFontByName("Uninstalled-Regular");
    // The default font supplies the metrics while the requested name is kept, so writing the style
    // out does not lose it.
    EXPECT_EQ(font.font, FontManagerImpl::instance().getDefaultFont());
    EXPECT_TRUE(font.isSubstituted());
    font.updateDerivedMetrics();
    EXPECT_GT(font.baseMetrics.ascent, 0.0);

    RecordingArchiver archiver;
    font.persist(archiver);
    EXPECT_EQ(archiver.textOf("FontName"), "Uninstalled-Regular");

    // Styles that differ only in the missing font's name must not be pooled as one.
    MarkupFont other(sans(), 4.0);
    other.setFontByName("AlsoUninstalled");
    EXPECT_NE(font, other);
    EXPECT_TRUE(font < other || other < font);

    // Setting a font directly drops the remembered name.
    font.setFont(sans());
    EXPECT_FALSE(font.isSubstituted());
    EXPECT_EQ(font.getFontName(), "FakeSans");
}

TEST_F(MarkupFontTest, OrderIsLexicographicOverFontThenMarkup)
{
    MarkupFont a(sans(), 4.0);
    MarkupFont b = a;
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a < b);
    // Fields compare exactly, without tolerance, and the angle counts even while skew is off.
    b.skew_angle = 1e-12;
    EXPECT_NE(a, b);
    EXPECT_TRUE(a < b);
    b = a;
    b.baselineShift = 3.0; // derived: no part in equality
    EXPECT_EQ(a, b);
    MarkupFont serif(FontManagerImpl::instance().getFontByName("FakeSerif"), 1.0);
    EXPECT_NE(serif, a);
    EXPECT_NE(serif < a, a < serif);
}

} // namespace
} // namespace Q7_NS::test

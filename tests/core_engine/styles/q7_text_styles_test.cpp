/*
 * Checks the text styles built on the markup font: the item style with colour and shadow, the
 * paragraph layout attributes, and the paragraph style that joins the two and derives a line
 * height. The tests follow styles from their defaults through persist and back through
 * readAttributes and readColour. They also pin down the order of comparison, where the first
 * differing part decides. The layout's spacing defaults come from the installed user defaults, so
 * these must be installed before a layout is built.
 */
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_paragraph_layout_attributes.h"

#include "core_engine/styles/q7_font_manager.h"
#include "support/fake_fonts.h"
#include "support/recording_archiver.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {
namespace {

class TextStylesTest : public ::testing::Test {
protected:
    // Runs before each test, so the standard fonts are back in place after a test that installed
    // its own.
    void SetUp() override { installStandardFonts(); }
    Font_IF* sans() { return FontManagerImpl::instance().getFontByName("FakeSans"); }
    ColourManagerBody& colours() { return ColourManagerBody::instance(); }
};

TEST_F(TextStylesTest, ItemStyleDefaults)
{
    const CSItemStyle style(sans(), 5.0);
    EXPECT_EQ(style.colour, FontManagerImpl::instance().getDefaultTextColour());
    EXPECT_EQ(style.shadow_colour, colours().getStockColour(1));
    EXPECT_FALSE(style.has_shadow);
    EXPECT_DOUBLE_EQ(style.shadow_angle, 5.497787143782138);
    EXPECT_DOUBLE_EQ(style.shadow_offset, 1.0583333333333331);
    EXPECT_EQ(style.shadow_alpha, 0.5);
    EXPECT_EQ(style.overall_alpha, 1.0);
    // The constructor has already derived the metrics, without a call to updateDerivedMetrics.
    EXPECT_DOUBLE_EQ(style.font.baseMetrics.ascent, FakeFont::kAscent * 5.0);
}

TEST_F(TextStylesTest, ItemStyleWithoutShadowWritesNoShadowAttributesOrColour)
{
    CSItemStyle style(sans(), 5.0);
    style.tracking = 0.5;
    style.underline = true;
    RecordingArchiver archiver;
    style.persist(archiver);
    EXPECT_EQ(archiver.outline(), (std::vector<std::string>{"CSItemStyle", "MarkupFont", "FontName", "/MarkupFont",
                                                            "Colour", "/CSItemStyle"}));
    const AttributeList& attributes = archiver.attributesOf("CSItemStyle");
    // While the shadow is off, has_shadow is the one shadow attribute written, and the outline
    // above has no ShadowColour element.
    EXPECT_EQ(attributes, (AttributeList{{"has_shadow", "false"}, {"overall_alpha", "1.000000"}, {"outline", "false"},
                                         {"offset", "0.000000"}, {"angle", "0.000000"}, {"tracking", "0.500000"},
                                         {"underline", "true"}, {"strikethrough", "false"}}));

    CSItemStyle read(sans(), 5.0);
    read.shadow_colour = colours().getStockColour(21);
    read.readAttributes(attributes);
    EXPECT_EQ(read.tracking, 0.5);
    EXPECT_TRUE(read.underline);
}

TEST_F(TextStylesTest, ItemStyleWithShadowRoundTrips)
{
    CSItemStyle style(sans(), 5.0);
    style.has_shadow = true;
    style.shadow_blur = 2.5;
    // Values exact in six decimals and single precision, so the round trip is exact.
    style.shadow_angle = 0.75;
    style.shadow_offset = 1.5;
    style.shadow_colour = colours().getStockColour(23);
    style.colour = colours().makeRGBColour(0.25, 0.5, 0.75);
    style.strikethrough = true;
    style.outline = true;
    RecordingArchiver archiver;
    style.persist(archiver);
    ASSERT_TRUE(archiver.hasElement("ShadowColour"));

    CSItemStyle read(sans(), 5.0);
    read.readAttributes(archiver.attributesOf("CSItemStyle"));
    for (const char* name : {"Colour", "ShadowColour"}) {
        const AttributeList& colour = archiver.attributesOf(name);
        // Each colour is an element of its own, so readAttributes does not bring it back.
        // readColour picks its target by element name and takes the colour space as a number,
        // parsed here from the space attribute.
        read.readColour(name, colour, std::stoll(*attributeValue(colour, "space")));
    }
    // An element name that is neither of the two leaves the style unchanged.
    read.readColour("Other", archiver.attributesOf("Colour"), 1);
    EXPECT_EQ(read, style);
    EXPECT_FALSE(read < style);
    EXPECT_FALSE(style < read);
}

TEST_F(TextStylesTest, ItemStyleOrderDecidesByFontThenColourThenFields)
{
    const CSItemStyle base(sans(), 5.0);
    CSItemStyle larger = base;
    larger.font.base_size = 6.0;
    CSItemStyle red = base;
    red.colour = colours().getStockColour(21);
    red.tracking = -100; // the colour decides before tracking
    CSItemStyle tracked = base;
    tracked.tracking = 1e-12;
    EXPECT_TRUE(base < larger);
    EXPECT_FALSE(larger < base);
    EXPECT_TRUE(base < red);
    EXPECT_TRUE(base < tracked);
    EXPECT_NE(base, tracked);
}

TEST_F(TextStylesTest, LayoutAttributesDefaultsAndPersistedForm)
{
    FakeUserDefaults defaults;
    defaults.integers["DefaultLineSpacingMode"] = 0;
    defaults.doubles["DefaultLineSpacingValue"] = 120;
    // The layout's constructor reads these defaults: mode 0 gives Scaled, and the value 120 is
    // taken as it is.
    installFonts(standardFontTraits(), defaults);
    const ParagraphLayoutAttributes layout;
    EXPECT_EQ(layout.line_spacing_type, ParagraphLayoutAttributes::Scaled);
    EXPECT_EQ(layout.line_spacing, 120);
    EXPECT_DOUBLE_EQ(layout.tab_stop, 12.7);
    EXPECT_DOUBLE_EQ(layout.padding_before, 2.1166666666666663);

    RecordingArchiver archiver;
    layout.persist(archiver);
    // Lengths are written with six decimals, so 2.11666... becomes 2.116667, while the spacing is
    // a plain integer. top_of_container is written as 0, not as a word like hyphenate.
    EXPECT_EQ(archiver.attributesOf("ParagraphLayoutAttributes"),
              (AttributeList{{"justification_type", "left_ragged"}, {"hyphenate", "false"}, {"tab_stop", "12.700000"},
                             {"padding_before", "2.116667"}, {"padding_after", "0.000000"}, {"top_of_container", "0"},
                             {"line_spacing_type", "scaled"}, {"line_spacing", "120"}, {"first_indent", "0.000000"},
                             {"left_indent", "0.000000"}, {"right_indent", "0.000000"}}));
}

TEST_F(TextStylesTest, LayoutAttributesWordsAndOutOfRangeValues)
{
    struct Case { int32_t justification; int32_t spacingType; const char* justWord; const char* spacingWord; };
    // The writer does not reject values out of range but falls back to the last word, so 42 is
    // written like 6, and 7 like 2.
    const Case kCases[] = {
        {5, 1, "justify_last_right_ragged", "absolute"},
        {6, 2, "justify_last_centre_ragged", "auto"},
        {42, 7, "justify_last_centre_ragged", "auto"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.justWord);
        ParagraphLayoutAttributes layout;
        layout.justification_type = c.justification;
        layout.line_spacing_type = c.spacingType;
        RecordingArchiver archiver;
        layout.persist(archiver);
        const AttributeList& attributes = archiver.attributesOf("ParagraphLayoutAttributes");
        EXPECT_EQ(*attributeValue(attributes, "justification_type"), c.justWord);
        EXPECT_EQ(*attributeValue(attributes, "line_spacing_type"), c.spacingWord);
    }
}

TEST_F(TextStylesTest, LayoutAttributesReader)
{
    struct Case {
        const char* name;
        AttributeList attributes;
        int32_t justification;
        int32_t spacingType;
        int16_t spacing;
        bool top;
    };
    // Rows that leave out the spacing attributes expect type 2 (auto) and spacing 1, the defaults
    // of a fresh layout. Spacing is held in 16 bits: a plain conversion would turn 40000 into
    // -25536 and -99999 into 31073, so the reader stops at the nearer end of the range. Since
    // anything but 0 turns top_of_container on, the word false would do so too.
    const Case kCases[] = {
        {"words", {{"justification_type", "full_justify"}, {"line_spacing_type", "absolute"}, {"line_spacing", "140"}},
         3, 1, 140, false},
        {"unknown justification keeps the default, unknown spacing type is auto",
         {{"justification_type", "diagonal"}, {"line_spacing_type", "double"}}, 0, 2, 1, false},
        {"top of container is anything but 0", {{"top_of_container", "true"}}, 0, 2, 1, true},
        {"line spacing beyond 16 bits clamps instead of wrapping", {{"line_spacing", "40000"}}, 0, 2, 32767, false},
        {"large negative spacing clamps", {{"line_spacing", "-99999"}}, 0, 2, -32768, false},
        {"unparsable spacing reads as 0", {{"line_spacing", "lots"}}, 0, 2, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ParagraphLayoutAttributes layout;
        layout.readAttributes(c.attributes);
        EXPECT_EQ(layout.justification_type, c.justification);
        EXPECT_EQ(layout.line_spacing_type, c.spacingType);
        EXPECT_EQ(layout.line_spacing, c.spacing);
        EXPECT_EQ(layout.top_of_container, c.top);
    }
    ParagraphLayoutAttributes layout;
    // A nan length becomes 0, and 10.1 keeps single precision only, so the expected value is the
    // float widened to double.
    layout.readAttributes({{"tab_stop", "10.1"}, {"hyphenate", "true"}, {"left_indent", "nan"}});
    EXPECT_EQ(layout.tab_stop, double(10.1f));
    EXPECT_TRUE(layout.hyphenate);
    EXPECT_EQ(layout.left_indent, 0.0);
}

TEST_F(TextStylesTest, LineHeightForEachSpacingType)
{
    struct Case { const char* name; int32_t type; int16_t spacing; double lineHeight; };
    // At 5 mm the automatic height is 5 x 1.2 = 6. Scaled 120 takes 120 percent of that, 7.2;
    // absolute 140 is 14 points, about 4.94 mm; auto ignores the 999. Type 9 counts as absolute,
    // so 10 gives one point, about 0.353 mm. Scaled -50 would give -3 and is cut off at 0.
    const Case kCases[] = {
        {"scaled 120 of 5 mm", ParagraphLayoutAttributes::Scaled, 120, 120 * (5 * 1.2) * 0.01},
        {"absolute 140 tenths of a point", ParagraphLayoutAttributes::Absolute, 140, 140 * 0.1 * 0.35277777777777775},
        {"auto", ParagraphLayoutAttributes::Auto, 999, 6.0},
        {"unknown type is absolute", 9, 10, 10 * 0.1 * 0.35277777777777775},
        {"negative spacing gives no height", ParagraphLayoutAttributes::Scaled, -50, 0.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CSParaStyle style;
        style.itemStyle.font.base_size = 5.0;
        style.layout.line_spacing_type = c.type;
        style.layout.line_spacing = c.spacing;
        // base_size was set directly, without updateDerivedMetrics, yet height and gap are
        // expected to match 5 mm.
        style.updateLineHeight();
        EXPECT_DOUBLE_EQ(style.lineHeight, c.lineHeight);
        // The gap is what the line height leaves after ascent and descent; it is negative when the
        // height is smaller, as in the last row.
        EXPECT_DOUBLE_EQ(style.lineGap, c.lineHeight - FakeFont::kAscent * 5 - FakeFont::kDescent * 5);
    }
}

TEST_F(TextStylesTest, ParaStylePersistsItsChildrenInOrder)
{
    const CSParaStyle style;
    RecordingArchiver archiver;
    style.persist(archiver);
    EXPECT_EQ(archiver.outline(),
              (std::vector<std::string>{"CSParaStyle", "CSItemStyle", "MarkupFont", "FontName", "/MarkupFont", "Colour",
                                        "/CSItemStyle", "ParagraphLayoutAttributes", "/CSParaStyle"}));
    // Line height and gap are derived values, so neither is written.
    EXPECT_TRUE(archiver.attributesOf("CSParaStyle").empty());
}

TEST_F(TextStylesTest, ParaStyleOrderLetsLayoutDecideFirst)
{
    const CSParaStyle base;
    CSParaStyle hyphenated = base;
    hyphenated.layout.hyphenate = true;
    hyphenated.itemStyle.font.base_size = 1.0; // smaller font, but the layout decides
    CSParaStyle biggerFont = base;
    biggerFont.itemStyle.font.base_size = 100.0;
    CSParaStyle indented = base;
    indented.layout.right_indent = 1.0;
    indented.layout.top_of_container = true;
    // If the font decided first, its size of 1.0 would put hyphenated before base.
    EXPECT_TRUE(base < hyphenated);
    EXPECT_FALSE(hyphenated < base);
    // With equal layouts the comparison goes on to the item style.
    EXPECT_TRUE(base < biggerFont);
    EXPECT_TRUE(base < indented);
    CSParaStyle heightOnly = base;
    heightOnly.lineHeight = 99;
    // lineHeight takes no part in the order, so styles that differ only there are equivalent.
    EXPECT_FALSE(base < heightOnly);
    EXPECT_FALSE(heightOnly < base);
}

} // namespace
} // namespace Q7_NS::test

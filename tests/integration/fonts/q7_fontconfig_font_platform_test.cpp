/*
 * Checks how a FontconfigFontPlatform turns its catalogue into fonts: names are listed, a listed
 * name makes a font, and a fontconfig pattern picks the user's font and its point size. The
 * installed catalogue serves the ordinary cases, and hand-built ones serve the empty list and the
 * missing file. Fonts are made with their faces still closed, and a font that cannot be made comes
 * back as null rather than as an exception.
 */
#include "integration/fonts/q7_fontconfig_font_platform.h"

#include "integration/fonts/q7_platform_font.h"

#include <gtest/gtest.h>

using namespace Q7_NS;

TEST(FontconfigFontPlatform, MakesEveryListedFontWithoutOpeningAnyFile)
{
    FontconfigFontPlatform platform;
    const std::vector<PWFontNamePair> pairs = platform.availableFonts();
    ASSERT_EQ(pairs.size(), platform.catalogue().fonts().size());
    std::vector<std::unique_ptr<Font_IF>> fonts;
    for (const PWFontNamePair& pair : pairs) {
        std::unique_ptr<Font_IF> font = platform.createFont(pair.name);
        ASSERT_TRUE(font) << pair.name;
        EXPECT_EQ(font->getNames().fontName, pair.name);
        EXPECT_EQ(font->getNames().displayName, pair.displayName);
        // The answers are thrown away: the calls are here to show that traits and variant names do
        // not open the font file.
        font->isBold();
        font->getBoldVariantName(true);
        fonts.push_back(std::move(font));
    }
    // Checked after the loop, with the fonts still held, so making later fonts is covered as well.
    for (const std::unique_ptr<Font_IF>& font : fonts)
        EXPECT_FALSE(static_cast<const PlatformFont&>(*font).face().isOpen()) << font->getNames().fontName;
    EXPECT_EQ(platform.createFont("NoSuchFont-Regular"), nullptr);
}

TEST(FontconfigFontPlatform, UserAndFallbackFontsAreListedFonts)
{
    FontconfigFontPlatform platform;
    const std::string fallback = platform.fallbackFontName();
    EXPECT_NE(platform.catalogue().findByPostScriptName(fallback), nullptr) << fallback;

    UserFont user = platform.createUserFont();
    ASSERT_TRUE(user.font);
    EXPECT_EQ(user.pointSize, 12.0);

    FontconfigFontPlatform serif(FontCatalogue::scanInstalled(), "DejaVu Serif:size=9");
    UserFont small = serif.createUserFont();
    ASSERT_TRUE(small.font);
    EXPECT_EQ(small.font->getNames().fontName, "DejaVuSerif");
    EXPECT_EQ(small.pointSize, 9.0);
    std::unique_ptr<Font_IF> reference = serif.createFont("DejaVuSerif");
    // createFont() gives a 12-point font, so at the same requested size the 9-point one measures 9
    // / 12 = 0.75 of it.
    EXPECT_NEAR(small.font->getMetrics(5).ascent, 0.75 * reference->getMetrics(5).ascent, 1e-9);
}

TEST(FontconfigFontPlatform, AUserFontPatternWithoutAUsableSizeGivesTwelvePoints)
{
    // A negative size, zero, not-a-number and 1e400, which is beyond the range of a double.
    for (const char* pattern : {"DejaVu Serif:size=-1", "DejaVu Serif:size=0", "DejaVu Serif:size=nan",
                                "DejaVu Serif:size=1e400"}) {
        SCOPED_TRACE(pattern);
        FontconfigFontPlatform platform(FontCatalogue::scanInstalled(), pattern);
        UserFont user = platform.createUserFont();
        ASSERT_TRUE(user.font);
        EXPECT_EQ(user.pointSize, 12.0);
        EXPECT_EQ(static_cast<const PlatformFont&>(*user.font).pointSize(), 12.0);
    }
}

TEST(FontconfigFontPlatform, AnEmptyCatalogueGivesNoFontsAndNoUserFont)
{
    FontconfigFontPlatform platform(std::make_shared<const FontCatalogue>(std::vector<FontDescriptor>()), "");
    EXPECT_TRUE(platform.availableFonts().empty());
    EXPECT_EQ(platform.createFont("DejaVuSans"), nullptr);
    EXPECT_EQ(platform.createUserFont().font, nullptr);
}

TEST(FontconfigFontPlatform, AFontWhoseFileIsGoneIsNotMade)
{
    const std::shared_ptr<const FontCatalogue> installed = FontCatalogue::scanInstalled();
    FontDescriptor gone = *installed->findByPostScriptName("DejaVuSans");
    gone.postscriptName = "GoneSans";
    gone.file = "/nonexistent/GoneSans.ttf";
    FontconfigFontPlatform platform(std::make_shared<const FontCatalogue>(std::vector<FontDescriptor>{gone}), "");
    // The font is still listed, since the listing does not depend on the file being there;
    // createFont() is where its absence shows.
    ASSERT_EQ(platform.availableFonts().size(), 1u);
    EXPECT_EQ(platform.createFont("GoneSans"), nullptr);
}

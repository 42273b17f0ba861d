/*
 * Checks how FontManagerImpl loads the platform's fonts, chooses a default, reads the user's text
 * defaults and answers questions about sizes, variants and recent fonts. Installing a fake
 * platform runs the whole load at once, so log captures and user defaults have to be ready before
 * that call. The default font is sought in steps: the preferred name, the user font, the sans
 * serif match, the first loaded font, and last a metrics-only font, so there is one to use even
 * with nothing installed. The manager is a singleton, and the fixture puts the standard fonts back
 * after each test.
 */
#include "core_engine/styles/q7_font_manager.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/styles/q7_metrics_only_font.h"
#include "support/fake_colours.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Q7_NS::test {
namespace {

class FontManagerTest : public ::testing::Test {
protected:
    // Tests here install odd or empty font sets, and the manager outlives them. Tests that install
    // nothing themselves count on finding the standard fonts.
    void TearDown() override { installStandardFonts(); }
    FontManagerImpl& fonts() { return FontManagerImpl::instance(); }

    // With the display name left empty, the font answers to its plain name there too, as the
    // lookup of Alpha by display name shows.
    static FakeFontTraits entry(const std::string& name, const std::string& display = {})
    {
        FakeFontTraits s;
        s.name = name;
        s.displayName = display;
        return s;
    }
};

TEST_F(FontManagerTest, LoadsListedFontsSkippingHiddenFailingAndDuplicateOnes)
{
    // Seven names go in and three fonts come out. A leading dot hides a font whether it is in the
    // name or the display name, Broken fails to load without stopping the rest, and BetaAlias
    // yields a font that is already there.
    std::vector<FakeFontTraits> traitsList = {entry("Alpha"), entry(".Hidden"), entry("Shown", ".HiddenDisplay"),
                                       entry("Broken"), entry("Beta"), entry("BetaAlias"), entry("Gamma")};
    // These positions refer to the list above: 3 is Broken, 5 is BetaAlias and 6 is Gamma.
    // Inserting an entry shifts them.
    traitsList[3].fails = true;
    traitsList[5].loadsAs = "Beta"; // the system yields Beta again for this name
    traitsList[6].loadsAs = "GammaReal";
    ScopedLogCapture log;
    installFonts(traitsList, {}, "Alpha");

    std::vector<std::string> loaded;
    for (const auto& font : fonts().getFonts())
        loaded.push_back(font->getNames().fontName);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Alpha", "Beta", "GammaReal"}));
    EXPECT_TRUE(log.contains("FontManagerImpl::loadAll() Exception loading font: Broken"));
    EXPECT_TRUE(log.contains("FontManagerImpl: Tried to load a duplicate font, ignoring:  BetaAlias"));
    EXPECT_TRUE(log.contains("Name to load: Gamma\nName of loaded:GammaReal"));
    // Fonts are filed under the name they report once loaded, not the one asked for, so "Gamma"
    // finds nothing.
    EXPECT_EQ(fonts().getFontByName("GammaReal"), fonts().getFonts()[2].get());
    EXPECT_EQ(fonts().getFontByName("Gamma"), nullptr);
    EXPECT_EQ(fonts().getFontByDisplayName("Alpha"), fonts().getFonts()[0].get());
}

TEST_F(FontManagerTest, PreferredDefaultFontIsUsedWithoutAlerts)
{
    FakeUserDefaults defaults;
    defaults.strings["DefaultFontName"] = "FakeSerif";
    const InstalledFonts installed = installFonts(standardFontTraits(), defaults);
    EXPECT_EQ(fonts().getDefaultFont()->getNames().fontName, "FakeSerif");
    EXPECT_TRUE(installed.alerts->alerts.empty());
    // The chosen default is entered among the recent fonts during loading.
    EXPECT_EQ(fonts().getRecentFontNames(), (std::set<std::string>{"FakeSerif"}));
}

TEST_F(FontManagerTest, MissingPreferredFontFallsBackToTheUserFontWithOneAlert)
{
    FakeUserDefaults defaults;
    defaults.strings["DefaultFontName"] = "NotInstalled";
    // The third argument is the user font, tried once the preferred name has failed. One failed
    // step gives one alert.
    const InstalledFonts installed = installFonts(standardFontTraits(), defaults, "FakeSerif");
    EXPECT_EQ(fonts().getDefaultFont()->getNames().fontName, "FakeSerif");
    ASSERT_EQ(installed.alerts->alerts.size(), 1u);
    EXPECT_EQ(installed.alerts->alerts[0].title, "Unable To Load Default Font");
    EXPECT_NE(installed.alerts->alerts[0].message.find("NotInstalled"), std::string::npos);
    EXPECT_EQ(installed.alerts->alerts[0].button, "OK");
    EXPECT_EQ(fonts().getRecentFontNames(), (std::set<std::string>{"FakeSerif"}));
}

TEST_F(FontManagerTest, MissingUserFontFallsBackToTheSansSerifMatch)
{
    FakeUserDefaults defaults;
    defaults.strings["DefaultFontName"] = "NotInstalled";
    // Here the user font is missing as well, so the search goes on to the fourth argument. Two
    // failed steps give two alerts, in the order in which they failed.
    const InstalledFonts installed = installFonts(standardFontTraits(), defaults, "NoUserFont", "FakeSans-Bold");
    EXPECT_EQ(fonts().getDefaultFont()->getNames().fontName, "FakeSans-Bold");
    ASSERT_EQ(installed.alerts->alerts.size(), 2u);
    EXPECT_EQ(installed.alerts->alerts[1].title, "Unable To Load the Desktop's Default Font");
    EXPECT_NE(installed.alerts->alerts[1].message.find("FakeSans-Bold"), std::string::npos);
}

TEST_F(FontManagerTest, NoUsableFontStillGivesAValidDefaultFont)
{
    ScopedLogCapture log;
    // No font is listed, so neither fallback name can match. The result must still be non-null and
    // measure text, because callers use the default font without a check for null.
    installFonts({}, {}, "NoUserFont", "NoFallback");
    Font_IF* font = fonts().getDefaultFont();
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->getMetrics(10.0).lineHeight, 0.0);
    EXPECT_TRUE(log.contains("FontManagerImpl::loadAll() no usable font, using metrics-only font"));
}

TEST_F(FontManagerTest, FallbackNotLoadedTakesTheFirstLoadedFont)
{
    // Neither fallback name is among the loaded fonts, so the first loaded one is taken ahead of
    // the metrics-only font.
    installFonts({entry("Only")}, {}, "NoUserFont", "NoFallback");
    EXPECT_EQ(fonts().getDefaultFont()->getNames().fontName, "Only");
}

TEST_F(FontManagerTest, DefaultsComeFromTheUserDefaultsWithClampedValues)
{
    struct Case {
        const char* name;
        double size;
        double spacing;
        double expectedSize;
        int16_t expectedSpacing;
    };
    const double twelvePoints = 12 * kMillimetresPerPoint;
    // Spacing loses its fraction toward zero, so 14.9 gives 14 and -2.7 gives -2, and it is held
    // within 16 bits, so 70000 gives 32767. A size that is negative or not a number becomes 12
    // points, while a spacing that is not a number becomes 0.
    const Case kCases[] = {
        {"truncates toward zero", 14, 14.9, 14 * kMillimetresPerPoint, 14},
        {"negative spacing truncates toward zero", 12, -2.7, twelvePoints, -2},
        {"spacing beyond 16 bits clamps", 12, 70000, twelvePoints, 32767},
        {"negative size falls back to 12 points", -5, 1, twelvePoints, 1},
        {"not a number", std::nan(""), std::nan(""), twelvePoints, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeUserDefaults defaults;
        defaults.doubles["DefaultFontSize"] = c.size;
        defaults.doubles["DefaultLineSpacingValue"] = c.spacing;
        // Differs from the mode 2 used when nothing is set, so a value of 1 shows that the setting
        // was read.
        defaults.integers["DefaultLineSpacingMode"] = 1;
        installFonts(standardFontTraits(), defaults);
        EXPECT_DOUBLE_EQ(fonts().getDefaultFontSize(), c.expectedSize);
        EXPECT_EQ(fonts().getDefaultLineSpacingValue(), c.expectedSpacing);
        EXPECT_EQ(fonts().getDefaultLineSpacingMode(), 1);
    }
}

TEST_F(FontManagerTest, UnsetDefaultsUseTheRegisteredValues)
{
    const InstalledFonts installed = installFonts(standardFontTraits());
    // Sizes are set in points but returned in millimetres.
    EXPECT_DOUBLE_EQ(fonts().getDefaultFontSize(), 12 * kMillimetresPerPoint);
    EXPECT_EQ(fonts().getDefaultLineSpacingMode(), 2);
    EXPECT_EQ(fonts().getDefaultLineSpacingValue(), 1);
    EXPECT_EQ(fonts().getDefaultTextColour(), ColourManagerBody::instance().getStockColour(1));
    EXPECT_TRUE(installed.alerts->alerts.empty());
    EXPECT_EQ(installed.menus->fontMenuBuilds, 1);
    EXPECT_DOUBLE_EQ(fonts().getLabelFontSize(), 13 * kMillimetresPerPoint);
    ASSERT_NE(fonts().getInvisiblesFont(), nullptr);
    // The invisibles font is an object of its own, not the label font under a second name.
    EXPECT_NE(fonts().getInvisiblesFont(), fonts().getLabelFont());
}

TEST_F(FontManagerTest, DefaultTextColourComesFromThePlatformColour)
{
    FakeUserDefaults defaults;
    // Pure red in the calibrated RGB space, so it equals stock colour 21.
    defaults.textColour = std::make_shared<FakePlatformColour>(FakeColourManager::kGenericRGB,
                                                               kCalibratedRGBColourSpaceId, std::vector<double>{1, 0, 0});
    installFonts(standardFontTraits(), defaults);
    EXPECT_EQ(fonts().getDefaultTextColour(), ColourManagerBody::instance().getStockColour(21));
}

TEST_F(FontManagerTest, SizesStepThroughTheStandardSizes)
{
    struct Case { double points; uint32_t larger; uint32_t smaller; };
    // The size is first rounded to a whole number: 11.4 counts as 11 and steps to 12 or 10, 11.5
    // counts as 12 and steps to 13 or 11. Where no standard size lies beyond, the rounded size
    // itself comes back, as with 9000 upward or 2 downward. Negative sizes count as 0, and 1e30 is
    // held at the largest 32-bit value.
    const Case kCases[] = {
        {11.4, 12, 10}, {11.5, 13, 11}, {12, 13, 11}, {9000, 9000, 8192}, {8192, 8192, 4096},
        {2, 3, 2}, {3, 4, 3}, {-4, 3, 0}, {1e30, 4294967295u, 8192}, {-1e30, 3, 0},
    };
    EXPECT_EQ(fonts().getStandardSizes().size(), 48u);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(fonts().getNextLargerSize(c.points), c.larger);
        EXPECT_EQ(fonts().getNextSmallerSize(c.points), c.smaller);
    }
}

TEST_F(FontManagerTest, BoldAndItalicVariants)
{
    Font_IF* sans = fonts().getFontByName("FakeSans");
    Font_IF* serif = fonts().getFontByName("FakeSerif");
    // The calls below dereference both fonts, so a missing one must end the test here.
    ASSERT_TRUE(sans && serif);
    EXPECT_EQ(fonts().getBoldFont(*sans, true), fonts().getFontByName("FakeSans-Bold"));
    EXPECT_EQ(fonts().getItalicFont(*sans, true), fonts().getFontByName("FakeSans-Italic"));
    // Turning bold off leads from the variant back to the regular font.
    EXPECT_EQ(fonts().getBoldFont(*fonts().getFontByName("FakeSans-Bold"), false), sans);
    EXPECT_TRUE(fonts().canSetBold(*sans, true));
    EXPECT_FALSE(fonts().canSetBold(*serif, true));
    // Turning bold off is possible for a font that isn't bold, even though it has no bold variant.
    EXPECT_TRUE(fonts().canSetBold(*serif, false));
    EXPECT_FALSE(fonts().canSetItalic(*serif, true));
    EXPECT_EQ(fonts().getBoldFont(*serif, true), serif); // no variant: the font itself
}

TEST_F(FontManagerTest, RecentFontsRebuildTheMenuOnlyForNewNames)
{
    const InstalledFonts installed = installStandardFonts();
    // Installing already counts some builds, so the checks are relative to this number.
    const int builds = installed.menus->recentMenuBuilds;
    fonts().addRecentFont(fonts().getFontByName("FakeSans")); // already recent as the default
    EXPECT_EQ(installed.menus->recentMenuBuilds, builds);
    fonts().addRecentFont(fonts().getFontByName("FakeSerif"));
    EXPECT_EQ(installed.menus->recentMenuBuilds, builds + 1);
    fonts().addRecentFont(nullptr);
    // The null font and this list together add one build, although FakeSerif was recent already;
    // the set of names stays the same.
    fonts().addRecentFontNames({"FakeSerif"});
    EXPECT_EQ(installed.menus->recentMenuBuilds, builds + 2);
    EXPECT_EQ(fonts().getRecentFontNames(), (std::set<std::string>{"FakeSans", "FakeSerif"}));
}

TEST_F(FontManagerTest, SetDefaultFontIgnoresUnknownNames)
{
    Font_IF* before = fonts().getDefaultFont();
    // True comes back for an unknown name as well, so the default font itself has to be checked to
    // learn whether it changed.
    EXPECT_TRUE(fonts().setDefaultFont("NotInstalled"));
    EXPECT_EQ(fonts().getDefaultFont(), before);
    EXPECT_TRUE(fonts().setDefaultFont("FakeSerif"));
    EXPECT_EQ(fonts().getDefaultFont()->getNames().fontName, "FakeSerif");
}

TEST(MetricsOnlyFont, MeasuresWithoutOutlines)
{
    MetricsOnlyFont font;
    const FontMetrics m = font.getMetrics(10.0);
    // The line height is the sum of its three parts, so code may use either form.
    EXPECT_DOUBLE_EQ(m.lineHeight, m.leading + m.ascent + m.descent);
    EXPECT_GT(m.ascent, 0.0);
    EXPECT_GT(m.descent, 0.0);
    // The horizontal advance grows in proportion to the horizontal extent: 20 gives twice the
    // advance of 10 at the same height.
    EXPECT_DOUBLE_EQ(font.getAdvance(65, PWExtents(20, 10)).x, 2 * font.getAdvance(65, PWExtents(10, 10)).x);
    // There is no bold variant, so the font gives its own name.
    EXPECT_EQ(font.getBoldVariantName(true), font.getNames().fontName);
    EXPECT_THROW(font.getWeight(), Q7NotImplementedError);
}

} // namespace
} // namespace Q7_NS::test

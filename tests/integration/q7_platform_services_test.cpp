/*
 * Brings the engine up on its real platform services and checks what the seams, the font manager
 * and the colour registry hold afterwards. The font tests pass fake user defaults and alerts to
 * startPlatformEngine, then read the outcome from the font manager's shared instance. The colour
 * test instead writes colours out of the shared colour registry, empties it and reads them back.
 * Because this state outlives a single test, replacements go in through scoped seam objects, and
 * the test that empties the font list starts the engine again at its end.
 */
#include "integration/q7_platform_services.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_reflow_text_layout.h"
#include "core_engine/hyphenation/q7_hyphenation_resources.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "integration/canvas/q7_qt_screen_resolution.h"
#include "integration/colour/q7_platform_colour.h"
#include "integration/colour/q7_platform_colour_manager.h"
#include "integration/fonts/q7_fontconfig_font_platform.h"
#include "integration/fonts/q7_platform_font.h"
#include "integration/images/q7_pdf_image.h"
#include "integration/images/q7_raster_image.h"
#include "integration/q7_platform_handles.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace Q7_NS;

namespace {

using test::FakeAlerts;
using test::FakeUserDefaults;

// Does nothing and never reports itself running; the start-up test only counts how many of these
// its factory is asked for.
class NullTimer : public Timer_IF {
public:
    void start() override {}
    void stop() override {}
    void restart() override {}
    bool isRunning() const override { return false; }
    void fire() override {}
};

/// Starts the engine on the platform with the given defaults and alerts.
FontManagerImpl& startUp(std::shared_ptr<FakeUserDefaults> defaults, std::shared_ptr<FakeAlerts> alerts)
{
    // Either pointer may be null, as in the no-font test, which needs neither settings nor alerts.
    DesktopServices desktop;
    desktop.defaults = std::move(defaults);
    desktop.alerts = std::move(alerts);
    startPlatformEngine(desktop);
    return FontManagerImpl::instance();
}

} // namespace

TEST(PlatformServices, FontManagerSettlesThePreferredInstalledFont)
{
    auto defaults = std::make_shared<FakeUserDefaults>();
    defaults->strings["DefaultFontName"] = "DejaVuSerif-Bold";
    defaults->doubles["DefaultFontSize"] = 14;
    // Device RGB differs from the calibrated RGB of stock colour 1, so the checks on the colour
    // space below can tell this archived colour from the stock one.
    defaults->textColour = std::make_shared<PlatformColourValue>(
        PlatformColourValue::make(PlatformColourSpace::forId("NSDeviceRGBColorSpace"), {1, 0, 0}));
    auto alerts = std::make_shared<FakeAlerts>();
    FontManagerImpl& manager = startUp(defaults, alerts);

    // An alert would mean that the preferred font was not found, as the next test shows.
    EXPECT_TRUE(alerts->alerts.empty());
    // The expected count comes from a fresh scan, so the test holds whatever fonts the machine
    // has.
    EXPECT_EQ(manager.getFonts().size(), FontCatalogue::scanInstalled()->fonts().size());
    Font_IF* font = manager.getDefaultFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getNames().fontName, "DejaVuSerif-Bold");
    ASSERT_NE(dynamic_cast<PlatformFont*>(font), nullptr);
    EXPECT_GT(font->getMetrics(manager.getDefaultFontSize()).ascent, 0.0);
    // The setting is in points and the manager answers in millimetres: 14 points at 72 to the inch
    // are 14 * 25.4 / 72, about 4.939 mm.
    EXPECT_NEAR(manager.getDefaultFontSize(), 14 * 25.4 / 72, 1e-9);
    // Both sides are pointers, so taking bold off and looking up by name must lead to the same
    // font object, not merely to equal names.
    EXPECT_EQ(manager.getBoldFont(*font, false), manager.getFontByName("DejaVuSerif"));
    EXPECT_TRUE(manager.canSetBold(*font, false));
    ASSERT_NE(manager.getLabelFont(), nullptr);
    // No label size was set above; the expected 12 points come to about 4.233 mm.
    EXPECT_NEAR(manager.getLabelFontSize(), 12 * 25.4 / 72, 1e-9);

    // The archived text colour comes through the lcms2 colour manager.
    const ColourVal& colour = manager.getDefaultTextColour();
    ASSERT_NE(colour.get(), nullptr);
    EXPECT_EQ(colour.get()->getColourSpaceId(), "NSDeviceRGBColorSpace");
    EXPECT_EQ(colour.getComponent(0), 1.0);
    EXPECT_EQ(ColourManagerBody::instance().getStockColour(1).get()->getColourSpaceId(), "NSCalibratedRGBColorSpace");
}

TEST(PlatformServices, MissingPreferredFontFallsBackToTheDesktopsDefaultFont)
{
    auto defaults = std::make_shared<FakeUserDefaults>();
    defaults->strings["DefaultFontName"] = "NoSuchFont-Regular";
    auto alerts = std::make_shared<FakeAlerts>();
    FontManagerImpl& manager = startUp(defaults, alerts);

    // Fatal on failure, because the next line reads the first alert. Exactly one is expected, so
    // the fallback must not warn twice.
    ASSERT_EQ(alerts->alerts.size(), 1u);
    EXPECT_EQ(alerts->alerts[0].title, "Unable To Load Default Font");
    Font_IF* font = manager.getDefaultFont();
    ASSERT_NE(dynamic_cast<PlatformFont*>(font), nullptr);
    // A second platform object is asked for the desktop's font, so the expected name follows the
    // machine's settings instead of being fixed here.
    EXPECT_EQ(font->getNames().fontName, FontconfigFontPlatform().createUserFont().font->getNames().fontName);
    // The fallback also enters the recent fonts, under its own name and not the missing one.
    EXPECT_EQ(manager.getRecentFontNames().count(font->getNames().fontName), 1u);
}

TEST(PlatformServices, WithNoUsableFontTheDefaultIsStillAFontAndAWarningIsLogged)
{
    startUp(nullptr, nullptr);
    FontManagerPlatform none;
    // An empty catalogue leaves the platform no installed font to offer, whatever the machine has.
    none.fonts = std::make_shared<FontconfigFontPlatform>(
        std::make_shared<const FontCatalogue>(std::vector<FontDescriptor>()), "");
    {
        const FontPlatformSeam::Scoped noFonts(none);
        // Has to exist before init() runs, or the warning would be logged with nothing capturing
        // it.
        ScopedLogCapture log;
        // Start-up has already filled the manager from the installed fonts; running init() again
        // makes it work from the empty platform.
        FontManagerImpl::instance().init();
        Font_IF* font = FontManagerImpl::instance().getDefaultFont();
        ASSERT_NE(font, nullptr);
        EXPECT_GT(font->getMetrics(5).ascent, 0.0);
        EXPECT_TRUE(log.contains("no usable font"));
    }
    // Later tests get the installed fonts back.
    startPlatformEngine();
}

// What a document stores for a colour (its colour-space definition and attributes) reads
// back in a fresh registry to the same colour space and components.
TEST(PlatformServices, ColoursSurviveAWriteAndReadThroughTheRegistry)
{
    ColourManagerBody& body = ColourManagerBody::instance();
    // Starts from an empty registry, so spaces registered by earlier tests cannot affect the
    // indexes and definitions taken here.
    body.reset();

    cmsCIExyY white = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    // One curve serves all three channels, so it is freed once below, not three times. The profile
    // keeps its own copy, which is why it can be freed before the profile is saved.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    CmsProfilePtr profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(gamma);
    cmsUInt32Number size = 0;
    // With no buffer lcms2 only reports the size needed; the second call fills a buffer of that
    // size.
    cmsSaveProfileToMem(profile.get(), nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile.get(), bytes.data(), &size);
    const std::string wideName = body.platform().registerICCProfile(bytes.data(), bytes.size());

    struct Case {
        std::string name, id;
        std::vector<double> components;
    };
    // The cases cover one, three and four components, and both a registered ICC profile and spaces
    // chosen by id. The checks after the loop refer to entries 0 and 3 by position, so the order
    // matters.
    const Case cases[] = {
        {wideName, kCustomColourSpaceId, {0.25, 0.5, 0.75}},
        {"", "NSCalibratedRGBColorSpace", {0.1, 0.2, 0.3}},
        {"", "NSCalibratedWhiteColorSpace", {0.6}},
        {"", "NSDeviceCMYKColorSpace", {0.1, 0.2, 0.3, 0.4}},
        {"", "NSDeviceWhiteColorSpace", {0.7}},
    };
    // Everything the reading half may use, kept apart from the registry: the definition, the
    // profile bytes it points to and the colour's attributes. The space name is only for
    // comparison.
    struct Stored {
        ColourspaceDef definition;
        std::vector<uint8_t> profile;
        AttributeList attributes;
        std::string spaceName;
    };
    std::vector<Stored> stored;
    // The definitions point into the copies: no reallocation may move them.
    stored.reserve(std::size(cases));
    for (const Case& c : cases) {
        std::unique_ptr<Colour_IF> made = body.platform().createColourInSpace(c.name, c.id, c.components);
        ASSERT_TRUE(made) << c.id;
        // The name and the index are taken while made still owns the colour; the move into
        // ColourVal below leaves it null.
        const std::string spaceName = made->getColourSpaceName();
        const int64_t index = body.getColourspaceIndex(*made);
        ColourVal colour(std::move(made), index);
        Stored s{body.getColourspaceDef(index), {}, {}, spaceName};
        // The definition's bytes belong to the registry that goes away; the reader keeps its own.
        s.profile.assign(s.definition.profile, s.definition.profile + s.definition.profileSize);
        s.definition.setProfileData(s.profile.data(), s.profile.size());
        body.serialiseColour(colour, s.attributes);
        // Moving a vector hands over its buffer, so the pointer set by setProfileData stays good.
        // A copy would leave the definition pointing at the bytes of the local s.
        stored.push_back(std::move(s));
    }
    EXPECT_EQ(stored[0].definition.context, "osx");
    EXPECT_EQ(stored[0].definition.id, "NSCustomColorSpace");
    EXPECT_FALSE(stored[0].profile.empty());
    // Entry 3 is device CMYK, which is stored by id with no profile bytes.
    EXPECT_TRUE(stored[3].profile.empty());

    // Forgets every space registered while writing, so the second half has only the stored data to
    // go on.
    body.reset();
    ScopedLogCapture log;
    for (size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(cases[i].id);
        // The colour is read with the index this registry gives, which need not equal the one it
        // had when written.
        const int64_t index = body.registerColourspace(stored[i].definition);
        const ColourVal colour = body.deserialiseColour(stored[i].attributes, index);
        ASSERT_NE(colour.get(), nullptr);
        EXPECT_EQ(colour.get()->getColourSpaceId(), cases[i].id);
        EXPECT_EQ(colour.get()->getColourSpaceName(), stored[i].spaceName);
        // Fatal on failure, since the loop below reads as many components as the case has.
        ASSERT_EQ(colour.getComponentCount(), cases[i].components.size());
        for (size_t c = 0; c < cases[i].components.size(); ++c)
            EXPECT_NEAR(colour.getComponent(c), cases[i].components[c], 1e-6);
    }
    EXPECT_FALSE(log.contains("unusable colour profile"));
    EXPECT_FALSE(log.contains("PROBLEM LOADING"));
}

// The program's one start-up fills every platform seam, whatever was installed before it.
TEST(PlatformServices, StartUpInstallsThePlatformsServicesAndTheDesktopsTimers)
{
    // Emptying the seams first means the checks below can pass only through what
    // startPlatformEngine installs, not through something an earlier test left.
    const ColourPlatformSeam::Scoped noColours(nullptr);
    const FontPlatformSeam::Scoped noFonts({});
    const RenderImageFactorySeam::Scoped noImages(nullptr);
    const ScreenResolutionSeam::Scoped noScreen(nullptr);
    const PlatformTimerSeam::Scoped noTimers(nullptr);
    const HyphenationResourcesSeam::Scoped noHyphenation({});
    const TextLayoutSeam::Scoped noTextLayout(nullptr);

    int timersMade = 0;
    DesktopServices desktop;
    // The factory captures the local counter by reference, so it must not be called after this
    // test returns.
    desktop.timers = [&](TimerMode, Timer_IF*, double) -> std::unique_ptr<Timer_IF> {
        ++timersMade;
        return std::make_unique<NullTimer>();
    };
    startPlatformEngine(desktop);

    EXPECT_NE(dynamic_cast<PlatformColourManagerImpl*>(&ColourManagerBody::instance().platform()), nullptr);
    EXPECT_NE(dynamic_cast<FontconfigFontPlatform*>(FontPlatformSeam::installed().fonts.get()), nullptr);
    EXPECT_EQ(FontManagerImpl::instance().getFonts().size(), FontCatalogue::scanInstalled()->fonts().size());
    EXPECT_NE(dynamic_cast<PDFImage*>(makeRenderImageForType(kPDFTypeIdentifier).get()), nullptr);
    EXPECT_NE(dynamic_cast<RasterImage*>(makeRenderImageForType("public.png").get()), nullptr);
    EXPECT_NE(dynamic_cast<QtScreenResolutionService*>(ScreenResolutionSeam::installed().get()), nullptr);
    EXPECT_NE(createPlatformTimer(TimerMode::OneShot, nullptr, 1.0), nullptr);
    // A count of one shows that the call above reached the desktop's factory and that start-up
    // made no timer itself.
    EXPECT_EQ(timersMade, 1);
    // The engine's own seams come with it: flows are laid out after every edit.
    EXPECT_NE(dynamic_cast<ReflowTextLayout*>(textLayout()), nullptr);
    // The test program lives in the build tree, beside its generated hyphenation resources.
    const char* buildDir = std::getenv("PW_BUILD_DIR");
    // Fatal on failure, because a path cannot be built from a null pointer.
    ASSERT_NE(buildDir, nullptr);
    std::error_code error;
    // Compares the folders themselves, so different spellings of one path still match. With the
    // error argument a missing folder gives false instead of an exception.
    EXPECT_TRUE(std::filesystem::equivalent(HyphenationResourcesSeam::installed().folder,
                                            std::filesystem::path(buildDir) / "resources" / "hyphenation", error))
        << HyphenationResourcesSeam::installed().folder;
}

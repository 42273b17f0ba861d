#include "integration/q7_platform_services.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/q7_fontconfig_font_platform.h"
#include "integration/q7_platform_colour.h"
#include "integration/q7_platform_font.h"

#include <gtest/gtest.h>

#include <map>

using namespace Q7_NS;

namespace {

class Defaults : public UserDefaults_IF {
public:
    std::map<std::string, std::string> strings;
    std::map<std::string, double> doubles;
    std::shared_ptr<PlatformColourValue> textColour;

    std::optional<std::string> stringForKey(const std::string& key) const override
    {
        auto found = strings.find(key);
        return found == strings.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::optional<double> doubleForKey(const std::string& key) const override
    {
        auto found = doubles.find(key);
        return found == doubles.end() ? std::nullopt : std::optional<double>(found->second);
    }
    std::optional<long long> integerForKey(const std::string&) const override { return std::nullopt; }
    std::shared_ptr<const void> platformColourForKey(const std::string& key) const override
    {
        return key == "DefaultTextColour" ? textColour : nullptr;
    }
};

class Alerts : public AlertPresenter_IF {
public:
    std::vector<std::string> titles;
    void showAlert(const std::string& title, const std::string&, const std::string&) override
    {
        titles.push_back(title);
    }
};

/// Registers the platform with the given defaults and runs the font manager's start-up.
FontManagerImpl& startUp(std::shared_ptr<Defaults> defaults, std::shared_ptr<Alerts> alerts)
{
    DesktopServices desktop;
    desktop.defaults = std::move(defaults);
    desktop.alerts = std::move(alerts);
    registerPlatformServices(desktop);
    ColourManagerBody::instance().reset();
    FontManagerImpl& manager = FontManagerImpl::instance();
    manager.init();
    return manager;
}

} // namespace

TEST(PlatformServices, FontManagerSettlesThePreferredInstalledFont)
{
    auto defaults = std::make_shared<Defaults>();
    defaults->strings["DefaultFontName"] = "DejaVuSerif-Bold";
    defaults->doubles["DefaultFontSize"] = 14;
    defaults->textColour = std::make_shared<PlatformColourValue>(
        PlatformColourValue::make(PlatformColourSpace::forId("NSDeviceRGBColorSpace"), {1, 0, 0}));
    auto alerts = std::make_shared<Alerts>();
    FontManagerImpl& manager = startUp(defaults, alerts);

    EXPECT_TRUE(alerts->titles.empty());
    EXPECT_EQ(manager.getFonts().size(), FontCatalogue::scanInstalled()->fonts().size());
    Font_IF* font = manager.getDefaultFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getNames().fontName, "DejaVuSerif-Bold");
    ASSERT_NE(dynamic_cast<PlatformFont*>(font), nullptr);
    EXPECT_GT(font->getMetrics(manager.getDefaultFontSize()).ascent, 0.0);
    EXPECT_NEAR(manager.getDefaultFontSize(), 14 * 25.4 / 72, 1e-9);
    EXPECT_EQ(manager.getBoldFont(*font, false), manager.getFontByName("DejaVuSerif"));
    EXPECT_TRUE(manager.canSetItalic(*font, true));
    ASSERT_NE(manager.getLabelFont(), nullptr);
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
    auto defaults = std::make_shared<Defaults>();
    defaults->strings["DefaultFontName"] = "NoSuchFont-Regular";
    auto alerts = std::make_shared<Alerts>();
    FontManagerImpl& manager = startUp(defaults, alerts);

    ASSERT_EQ(alerts->titles.size(), 1u);
    EXPECT_EQ(alerts->titles[0], "Unable To Load Default Font");
    Font_IF* font = manager.getDefaultFont();
    ASSERT_NE(dynamic_cast<PlatformFont*>(font), nullptr);
    EXPECT_EQ(font->getNames().fontName, FontconfigFontPlatform().createUserFont().font->getNames().fontName);
    EXPECT_EQ(manager.getRecentFontNames().count(font->getNames().fontName), 1u);
}

TEST(PlatformServices, WithNoUsableFontTheDefaultIsStillAFontAndAWarningIsLogged)
{
    startUp(nullptr, nullptr);
    FontManagerPlatform none;
    none.fonts = std::make_shared<FontconfigFontPlatform>(
        std::make_shared<const FontCatalogue>(std::vector<FontDescriptor>()), "");
    FontManagerImpl::setPlatform(none);
    ScopedLogCapture log;
    FontManagerImpl::instance().init();
    Font_IF* font = FontManagerImpl::instance().getDefaultFont();
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->getMetrics(5).ascent, 0.0);
    EXPECT_TRUE(log.contains("no usable font"));
    // Later tests get the installed fonts back.
    registerPlatformServices();
    FontManagerImpl::instance().init();
}

#include "support/fake_fonts.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"

#include <stdexcept>
#include <utility>

namespace Q7_NS::test {

namespace {

constexpr FontProportions kFakeProportions{
    .leading = FakeFont::kLeading,
    .ascent = FakeFont::kAscent,
    .descent = FakeFont::kDescent,
    .xHeight = 0.5,
    .capHeight = 0.625,
    .underlineThickness = 0.0625,
    .underlinePosition = -0.125,
    .advance = FakeFont::kAdvance,
    .glyphBottom = -FakeFont::kDescent,
    .glyphTop = FakeFont::kAscent,
};

} // namespace

FakeFont::FakeFont(FakeFontSpec entry)
    : ProportionalFont(kFakeProportions), m_fontSpec(std::move(entry))
{
    m_names.fontName = m_fontSpec.loadsAs.empty() ? m_fontSpec.name : m_fontSpec.loadsAs;
    m_names.familyName = m_fontSpec.name;
    m_names.displayName = m_fontSpec.displayName.empty() ? m_fontSpec.name : m_fontSpec.displayName;
}

double FakeFont::getWeight() const
{
    throw Q7NotImplementedError("FakeFont", "getWeight()", "not implemented yet");
}

std::string FakeFont::getBoldVariantName(bool bold) const
{
    const std::string& variant = bold ? m_fontSpec.boldVariant : m_fontSpec.unboldVariant;
    return variant.empty() ? m_names.fontName : variant;
}

std::string FakeFont::getItalicVariantName(bool italic) const
{
    const std::string& variant = italic ? m_fontSpec.italicVariant : m_fontSpec.uprightVariant;
    return variant.empty() ? m_names.fontName : variant;
}

std::vector<PWFontNamePair> FakeFontPlatform::availableFonts()
{
    std::vector<PWFontNamePair> pairs;
    for (const FakeFontSpec& entry : fonts)
        pairs.push_back({entry.name, entry.displayName.empty() ? entry.name : entry.displayName});
    return pairs;
}

std::unique_ptr<Font_IF> FakeFontPlatform::createFont(const std::string& fontName)
{
    for (const FakeFontSpec& entry : fonts) {
        if (entry.name != fontName)
            continue;
        if (entry.fails)
            throw std::runtime_error("no such font");
        ++createdFonts;
        return std::make_unique<FakeFont>(entry);
    }
    return nullptr;
}

UserFont FakeFontPlatform::createUserFont()
{
    if (userFontName.empty())
        return {};
    FakeFontSpec entry;
    entry.name = userFontName;
    return {std::make_unique<FakeFont>(entry), userFontPoints};
}

std::optional<std::string> FakeUserDefaults::stringForKey(const std::string& key) const
{
    auto found = strings.find(key);
    return found == strings.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::optional<double> FakeUserDefaults::doubleForKey(const std::string& key) const
{
    auto found = doubles.find(key);
    return found == doubles.end() ? std::nullopt : std::optional<double>(found->second);
}

std::optional<long long> FakeUserDefaults::integerForKey(const std::string& key) const
{
    auto found = integers.find(key);
    return found == integers.end() ? std::nullopt : std::optional<long long>(found->second);
}

std::shared_ptr<const PlatformColourObject> FakeUserDefaults::platformColourForKey(const std::string& key) const
{
    return key == "DefaultTextColour" ? textColour : nullptr;
}

std::vector<FakeFontSpec> standardFontSpecs()
{
    std::vector<FakeFontSpec> specs(5);
    specs[0].name = "FakeSans";
    specs[0].displayName = "Fake Sans";
    specs[0].boldVariant = "FakeSans-Bold";
    specs[0].italicVariant = "FakeSans-Italic";
    specs[1].name = "FakeSans-Bold";
    specs[1].displayName = "Fake Sans Bold";
    specs[1].bold = true;
    specs[1].unboldVariant = "FakeSans";
    specs[1].italicVariant = "FakeSans-BoldItalic";
    specs[2].name = "FakeSans-Italic";
    specs[2].displayName = "Fake Sans Italic";
    specs[2].italic = true;
    specs[2].uprightVariant = "FakeSans";
    specs[2].boldVariant = "FakeSans-BoldItalic";
    specs[3].name = "FakeSans-BoldItalic";
    specs[3].displayName = "Fake Sans Bold Italic";
    specs[3].bold = true;
    specs[3].italic = true;
    specs[4].name = "FakeSerif";
    specs[4].displayName = "Fake Serif";
    return specs;
}

InstalledFonts makeFakeFonts(std::vector<FakeFontSpec> fonts, FakeUserDefaults defaults, std::string userFont,
                             std::string fallback)
{
    InstalledFonts made{std::make_shared<FakeFontPlatform>(), std::make_shared<FakeUserDefaults>(std::move(defaults)),
                        std::make_shared<FakeAlerts>(), std::make_shared<FakeMenus>()};
    made.fonts->fonts = std::move(fonts);
    made.fonts->userFontName = std::move(userFont);
    made.fonts->fallbackName = std::move(fallback);
    return made;
}

FontManagerPlatform fontPlatformOf(const InstalledFonts& fonts)
{
    return FontManagerPlatform{fonts.fonts, fonts.defaults, fonts.alerts, fonts.menus};
}

InstalledFonts installFonts(std::vector<FakeFontSpec> fonts, FakeUserDefaults defaults, std::string userFont,
                            std::string fallback)
{
    InstalledFonts installed = makeFakeFonts(std::move(fonts), std::move(defaults), std::move(userFont),
                                             std::move(fallback));
    FontPlatformSeam::install(fontPlatformOf(installed));
    FontManagerImpl::instance().init();
    ContentStyleManagerImpl::instance().reset();
    return installed;
}

InstalledFonts installStandardFonts()
{
    return installFonts(standardFontSpecs());
}

} // namespace Q7_NS::test

/*
 * Gives tests fonts, user defaults, alerts and menu builds that they fully control. A list of
 * FakeFontTraits is the source: FakeFontPlatform offers its entries by name and turns one into a
 * FakeFont on request. makeFakeFonts wraps the list and settings in shared fakes, and installFonts
 * registers them, initialises the font manager and resets the style manager. The InstalledFonts it
 * returns points at the same fakes, so a test can read their counters and records afterwards.
 */
#include "support/fake_fonts.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"

#include <stdexcept>
#include <utility>

namespace Q7_NS::test {

namespace {

// Sums of a few powers of two, so scaling by a whole size stays exact: at size 16 the ascent is
// 12, the descent 4 and the leading 2. The descent is a positive distance, hence the minus sign on
// glyphBottom.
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

FakeFont::FakeFont(FakeFontTraits entry)
    : ProportionalFont(kFakeProportions), m_fontTraits(std::move(entry))
{
    // Reads m_fontTraits, since entry has already been moved from. With name A and loadsAs B, the
    // font reports B as its fontName but keeps A as its family.
    m_names.fontName = m_fontTraits.loadsAs.empty() ? m_fontTraits.name : m_fontTraits.loadsAs;
    m_names.familyName = m_fontTraits.name;
    m_names.displayName = m_fontTraits.displayName.empty() ? m_fontTraits.name : m_fontTraits.displayName;
}

double FakeFont::getWeight() const
{
    throw Q7NotImplementedError("FakeFont", "getWeight()", "not implemented yet");
}

std::string FakeFont::getBoldVariantName(bool bold) const
{
    // The fallback is m_names.fontName, which is loadsAs when that is set. In the standard list
    // FakeSans-BoldItalic has no unboldVariant, so asking it for bold off returns
    // FakeSans-BoldItalic again.
    const std::string& variant = bold ? m_fontTraits.boldVariant : m_fontTraits.unboldVariant;
    return variant.empty() ? m_names.fontName : variant;
}

std::string FakeFont::getItalicVariantName(bool italic) const
{
    const std::string& variant = italic ? m_fontTraits.italicVariant : m_fontTraits.uprightVariant;
    return variant.empty() ? m_names.fontName : variant;
}

std::vector<PWFontNamePair> FakeFontPlatform::availableFonts()
{
    // Entries marked as failing are listed too, so a font can be on offer here and still throw in
    // createFont.
    std::vector<PWFontNamePair> pairs;
    for (const FakeFontTraits& entry : fonts)
        pairs.push_back({entry.name, entry.displayName.empty() ? entry.name : entry.displayName});
    return pairs;
}

// The first entry with the name wins. An unknown name gives null, whereas a known entry marked as
// failing throws before the counter moves.
std::unique_ptr<Font_IF> FakeFontPlatform::createFont(const std::string& fontName)
{
    for (const FakeFontTraits& entry : fonts) {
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
    // Built from the name alone, without consulting the fonts list: even when called FakeSans it
    // has no bold or italic variants, and createdFonts stays as it was.
    FakeFontTraits entry;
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

std::vector<FakeFontTraits> standardFontTraits()
{
    // The variant names must match the name of another entry exactly, because createFont finds
    // fonts by that string. FakeSerif sets none, so a request for its bold returns FakeSerif
    // itself.
    std::vector<FakeFontTraits> traitsList(5);
    traitsList[0].name = "FakeSans";
    traitsList[0].displayName = "Fake Sans";
    traitsList[0].boldVariant = "FakeSans-Bold";
    traitsList[0].italicVariant = "FakeSans-Italic";
    traitsList[1].name = "FakeSans-Bold";
    traitsList[1].displayName = "Fake Sans Bold";
    traitsList[1].bold = true;
    traitsList[1].unboldVariant = "FakeSans";
    traitsList[1].italicVariant = "FakeSans-BoldItalic";
    traitsList[2].name = "FakeSans-Italic";
    traitsList[2].displayName = "Fake Sans Italic";
    traitsList[2].italic = true;
    traitsList[2].uprightVariant = "FakeSans";
    traitsList[2].boldVariant = "FakeSans-BoldItalic";
    traitsList[3].name = "FakeSans-BoldItalic";
    traitsList[3].displayName = "Fake Sans Bold Italic";
    traitsList[3].bold = true;
    traitsList[3].italic = true;
    traitsList[4].name = "FakeSerif";
    traitsList[4].displayName = "Fake Serif";
    return traitsList;
}

InstalledFonts makeFakeFonts(std::vector<FakeFontTraits> fonts, FakeUserDefaults defaults, std::string userFont,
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

InstalledFonts installFonts(std::vector<FakeFontTraits> fonts, FakeUserDefaults defaults, std::string userFont,
                            std::string fallback)
{
    InstalledFonts installed = makeFakeFonts(std::move(fonts), std::move(defaults), std::move(userFont),
                                             std::move(fallback));
    // The order matters: the fakes must be in place before init runs, and the reset follows init
    // so that styles made afterwards do not keep fonts from the earlier setup.
    FontPlatformSeam::install(fontPlatformOf(installed));
    FontManagerImpl::instance().init();
    ContentStyleManagerImpl::instance().reset();
    return installed;
}

InstalledFonts installStandardFonts()
{
    return installFonts(standardFontTraits());
}

} // namespace Q7_NS::test

#pragma once

#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_platform_if.h"
#include "core_engine/styles/q7_proportional_font.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS::test {

/// One font of the fake platform.
struct FakeFontTraits {
    std::string name;
    std::string displayName;
    std::string boldVariant;   ///< empty: the font's own name
    std::string unboldVariant; ///< empty: the font's own name
    std::string italicVariant;
    std::string uprightVariant;
    bool bold = false;
    bool italic = false;
    std::string loadsAs;  ///< a different font name the platform yields for this name
    bool fails = false;   ///< the platform cannot make it
};

/// A font with exact, simple metrics: every metric is a fixed fraction of the size.
class FakeFont : public ProportionalFont {
public:
    // Fractions of the size, chosen to be exact in binary.
    static constexpr double kLeading = 0.125;
    static constexpr double kAscent = 0.75;
    static constexpr double kDescent = 0.25;
    static constexpr double kAdvance = 0.5;

    explicit FakeFont(FakeFontTraits entry);

    const FontNames& getNames() const override { return m_names; }
    double getWeight() const override;
    bool isBold() const override { return m_fontTraits.bold; }
    bool isItalic() const override { return m_fontTraits.italic; }
    bool isFixedPitch() const override { return false; }
    bool isSerif() const override { return false; }
    std::string getBoldVariantName(bool bold) const override;
    std::string getItalicVariantName(bool italic) const override;

private:
    FakeFontTraits m_fontTraits;
    FontNames m_names;
};

/// An installed-font list of fake fonts; counts the fonts it makes.
class FakeFontPlatform : public FontPlatform_IF {
public:
    std::vector<FakeFontTraits> fonts;
    std::string userFontName = "UserSans";
    double userFontPoints = 13.0;
    std::string fallbackName = "FallbackSans";
    int createdFonts = 0;

    std::vector<PWFontNamePair> availableFonts() override;
    std::unique_ptr<Font_IF> createFont(const std::string& fontName) override;
    UserFont createUserFont() override;
    std::string fallbackFontName() override { return fallbackName; }
};

/// User defaults held in maps; the text colour is any platform's colour object (a
/// FakePlatformColour for the fake colour manager).
class FakeUserDefaults : public UserDefaults_IF {
public:
    std::map<std::string, std::string> strings;
    std::map<std::string, double> doubles;
    std::map<std::string, long long> integers;
    std::shared_ptr<const PlatformColourObject> textColour;

    std::optional<std::string> stringForKey(const std::string& key) const override;
    std::optional<double> doubleForKey(const std::string& key) const override;
    std::optional<long long> integerForKey(const std::string& key) const override;
    /// The text colour for "DefaultTextColour", null for every other key.
    std::shared_ptr<const PlatformColourObject> platformColourForKey(const std::string& key) const override;
};

struct RecordedAlert {
    std::string title;
    std::string message;
    std::string button;
};

/// Records the alerts it is asked to show and returns at once.
class FakeAlerts : public AlertPresenter_IF {
public:
    std::vector<RecordedAlert> alerts;
    void showAlert(const std::string& title, const std::string& message, const std::string& button) override
    {
        alerts.push_back({title, message, button});
    }
};

/// Counts the menu builds it is asked for.
class FakeMenus : public FontMenuBuilder_IF {
public:
    int fontMenuBuilds = 0;
    int recentMenuBuilds = 0;
    void buildFontMenu(const FontManagerImpl&) override { ++fontMenuBuilds; }
    void buildRecentFontMenu(const FontManagerImpl&) override { ++recentMenuBuilds; }
};

/// The fakes registered with the font manager by installFonts.
struct InstalledFonts {
    std::shared_ptr<FakeFontPlatform> fonts;
    std::shared_ptr<FakeUserDefaults> defaults;
    std::shared_ptr<FakeAlerts> alerts;
    std::shared_ptr<FakeMenus> menus;
};

/// FakeSans (with -Bold, -Italic and -BoldItalic faces) and FakeSerif (regular only);
/// the user font and the fallback are FakeSans.
std::vector<FakeFontTraits> standardFontTraits();
/// Fakes of those fonts, the defaults and the user and fallback fonts, not yet installed.
InstalledFonts makeFakeFonts(std::vector<FakeFontTraits> fonts, FakeUserDefaults defaults = {},
                             std::string userFont = "FakeSans", std::string fallback = "FakeSans");
/// The font manager's platform made of the fakes.
FontManagerPlatform fontPlatformOf(const InstalledFonts& fonts);
/// Installs fakes, runs FontManagerImpl::init and resets the style pools, whose
/// defaults and pooled styles point at the fonts of the previous init.
InstalledFonts installFonts(std::vector<FakeFontTraits> fonts, FakeUserDefaults defaults = {},
                            std::string userFont = "FakeSans", std::string fallback = "FakeSans");
InstalledFonts installStandardFonts();

} // namespace Q7_NS::test

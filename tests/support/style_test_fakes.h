#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/styles/q7_colour_if.h"
#include "core_engine/styles/q7_colour_manager_impl_if.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_platform_if.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS::test {

/// What a fake "platform colour" object holds; fake colours point at their own copy.
struct FakePlatformColour {
    std::string spaceName;
    std::string spaceId;
    std::vector<double> components; // without alpha
};

/// A colour that is just its stored values.
class FakeColour : public Colour_IF {
public:
    explicit FakeColour(FakePlatformColour value) : m_value(std::move(value)) {}

    std::unique_ptr<Colour_IF> clone() const override { return std::make_unique<FakeColour>(m_value); }
    std::string getClassName() const override { return "FakeColour"; }
    std::string getColourSpaceName() const override { return m_value.spaceName; }
    std::string getColourSpaceId() const override { return m_value.spaceId; }
    double getComponent(size_t index) const override;
    double getComponentValue(size_t index) const override { return getComponent(index); }
    size_t getNumberOfColourComponents() const override { return m_value.components.size(); }
    const void* getPlatformColour() const override { return &m_value; }

private:
    FakePlatformColour m_value;
};

/// Colour spaces of the fake platform. A profile is the text "PROFILE:<name>:<components>";
/// other bytes are refused with an exception.
class FakeColourManager : public ColourManagerImpl_IF {
public:
    static constexpr const char* kGenericRGB = "Generic RGB";
    static constexpr const char* kGenericGrey = "Generic Gray";
    static constexpr const char* kDeviceRGB = "Device RGB";
    static constexpr const char* kDeviceGrey = "Device Gray";
    static constexpr const char* kDeviceCMYK = "Device CMYK";

    bool init() override;
    std::unique_ptr<Colour_IF> createColour(const void* platformColour) override;
    std::unique_ptr<Colour_IF> createColourUnregistered(const void* platformColour) override;
    std::unique_ptr<Colour_IF> createRGBColour(double red, double green, double blue) override;
    std::string registerICCProfile(const uint8_t* bytes, size_t count) override;
    std::string registerStandardColourSpace(const std::string& colourSpaceId) override;
    std::unique_ptr<Colour_IF> createColourInSpace(const std::string& displayName,
                                                   const std::string& colourSpaceId,
                                                   const std::vector<double>& components) override;
    std::string getPlatformName() const override { return kPlatformColourContext; }
    void getICCProfile(const std::string& displayName, const uint8_t*& bytes, size_t& count) const override;
    std::unique_ptr<Colour_IF> convertToCalibratedRGB(const Colour_IF& colour) override;

    /// Registers the fake as ColourManagerBody's platform and resets the body.
    static void install();

private:
    void registerSpace(const std::string& name, std::optional<std::string> profile);

    std::map<std::string, std::optional<std::string>> m_profiles; // name -> profile, or none
};

/// Test profile bytes for a colour space of that name and component count.
std::string fakeProfile(const std::string& name, int components);

/// A font with exact, simple metrics: every metric is a fixed fraction of the size.
struct FakeFontSpec {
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

class FakeFont : public Font_IF {
public:
    // Fractions of the size, chosen to be exact in binary.
    static constexpr double kLeading = 0.125;
    static constexpr double kAscent = 0.75;
    static constexpr double kDescent = 0.25;
    static constexpr double kAdvance = 0.5;

    explicit FakeFont(FakeFontSpec entry);

    const void* getPlatformFont() const override { return this; }
    const FontNames& getNames() const override { return m_names; }
    double getWeight() const override;
    bool isBold() const override { return m_spec.bold; }
    bool isItalic() const override { return m_spec.italic; }
    bool isFixedPitch() const override { return false; }
    bool isSerif() const override { return false; }
    std::string getBoldVariantName(bool bold) const override;
    std::string getItalicVariantName(bool italic) const override;
    FontMetrics getMetrics(const double& size) const override;
    uint16_t getGlyph(const char16_t& codeUnit) const override { return static_cast<uint16_t>(codeUnit); }
    PWPosition getAdvance(const Glyph& glyph, const PWExtents& size) const override;
    PWBounds getGlyphBounds(const Glyph& glyph, const PWExtents& size) const override;
    GlyphMetrics getGlyphMetrics(const Glyph& glyph, const PWExtents& size) const override;
    PWPosition getKerning(const Glyph&, const Glyph&, const PWExtents&) const override { return {0, 0}; }
    void getGlyphContour(const Glyph&, const PWExtents&, PWPathDef&) const override {}

private:
    FakeFontSpec m_spec;
    FontNames m_names;
};

/// An installed-font list of fake fonts.
class FakeFontPlatform : public FontPlatform_IF {
public:
    std::vector<FakeFontSpec> fonts;
    std::string userFontName = "UserSans";
    double userFontPoints = 13.0;
    std::string fallbackName = "FallbackSans";
    int createdFonts = 0;

    std::vector<PWFontNamePair> availableFonts() override;
    std::unique_ptr<Font_IF> createFont(const std::string& fontName) override;
    UserFont createUserFont() override;
    std::string fallbackFontName() override { return fallbackName; }
};

class FakeUserDefaults : public UserDefaults_IF {
public:
    std::map<std::string, std::string> strings;
    std::map<std::string, double> doubles;
    std::map<std::string, long long> integers;
    std::optional<FakePlatformColour> textColour;

    std::optional<std::string> stringForKey(const std::string& key) const override;
    std::optional<double> doubleForKey(const std::string& key) const override;
    std::optional<long long> integerForKey(const std::string& key) const override;
    std::shared_ptr<const void> platformColourForKey(const std::string& key) const override;
};

struct RecordedAlert {
    std::string title;
    std::string message;
    std::string button;
};

class FakeAlerts : public AlertPresenter_IF {
public:
    std::vector<RecordedAlert> alerts;
    void showAlert(const std::string& title, const std::string& message, const std::string& button) override
    {
        alerts.push_back({title, message, button});
    }
};

class FakeMenus : public FontMenuBuilder_IF {
public:
    int fontMenuBuilds = 0;
    int recentMenuBuilds = 0;
    void buildFontMenu(const FontManagerImpl&) override { ++fontMenuBuilds; }
    void buildRecentFontMenu(const FontManagerImpl&) override { ++recentMenuBuilds; }
};

/// One written element: its name, attributes and text (for text elements).
struct RecordedElement {
    std::string kind; ///< "open", "close", "empty" or "text"
    std::string name;
    AttributeList attributes;
    std::string text;
};

/// Records the elements that persist writes, so tests can read their attributes back.
class RecordingArchiver : public Archiver_IF {
public:
    std::vector<RecordedElement> elements;

    /// The attributes of the first opened or empty element of that name; fails the test if none.
    const AttributeList& attributesOf(const std::string& name) const;
    bool hasElement(const std::string& name) const;
    /// The text of the first text element of that name, or "" if none.
    std::string textOf(const std::string& name) const;

    void openElement(const std::string& name) override { elements.push_back({"open", name, {}, {}}); }
    void openElement(const std::string& name, const AttributeList& attributes) override
    {
        elements.push_back({"open", name, attributes, {}});
    }
    void emptyElement(const std::string& name, const AttributeList& attributes) override
    {
        elements.push_back({"empty", name, attributes, {}});
    }
    void closeElement(const std::string& name) override { elements.push_back({"close", name, {}, {}}); }
    void writeStyledText(ContentItemPosition, ContentItemPosition) override {}
    void writeStyledCharacters(ContentItemPosition, ContentItemPosition) override {}
    void writeCData(CodepointString::const_iterator, CodepointString::const_iterator) override {}
    void writeCodePoint(uint32_t) override {}
    void writeTextElement(const std::string& name, const std::string& text) override
    {
        elements.push_back({"text", name, {}, text});
    }
    void writeBytes(const uint8_t*, uint32_t) override {}
    void writeCData(const std::string&) override {}
    void writeElementWithText(const std::string& name, const AttributeList& attributes, const std::string& text) override
    {
        elements.push_back({"text", name, attributes, text});
    }
    /// The element names in writing order, with "/" before closing ones.
    std::vector<std::string> outline() const;
};

/// The value of an attribute, or nullopt.
std::optional<std::string> attributeValue(const AttributeList& attributes, const std::string& name);

/// The fakes registered with the font manager by installFonts.
struct InstalledFonts {
    std::shared_ptr<FakeFontPlatform> fonts;
    std::shared_ptr<FakeUserDefaults> defaults;
    std::shared_ptr<FakeAlerts> alerts;
    std::shared_ptr<FakeMenus> menus;
};

/// FakeSans (with -Bold, -Italic and -BoldItalic faces) and FakeSerif (regular only);
/// the user font and the fallback are FakeSans.
std::vector<FakeFontSpec> standardFontSpecs();
/// Registers the fakes, runs FontManagerImpl::init and resets the style pools, whose
/// defaults and pooled styles point at the fonts of the previous init.
InstalledFonts installFonts(std::vector<FakeFontSpec> fonts, FakeUserDefaults defaults = {},
                            std::string userFont = "FakeSans", std::string fallback = "FakeSans");
InstalledFonts installStandardFonts();

} // namespace Q7_NS::test

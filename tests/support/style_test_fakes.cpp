/*
 * Provides in-memory substitutes for colour spaces, fonts, user defaults and an archive, so style
 * code can be tested without a platform. Colour profiles are plain strings of the form
 * PROFILE:name:count, which the colour manager writes, parses and keeps by name. Fonts are built
 * from specs whose metrics are fixed multiples of the size. The install functions hook the fakes
 * into the shared managers and should run before the code under test uses those managers. The
 * archiver's queries search the recorded elements in order, so the first match wins.
 */
#include "support/style_test_fakes.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Q7_NS::test {

double FakeColour::getComponent(size_t index) const
{
    if (index < m_value.components.size())
        return m_value.components[index];
    // The index just past the colour components is alpha, and it is always opaque. For an RGB
    // value, 0 to 2 are the colour, 3 gives 1.0 and 4 throws.
    if (index == m_value.components.size())
        return 1.0; // alpha
    throw Q7RangeError("FakeColour", "getComponent()", "index out of range");
}

// Builds the text that parseProfile() reads back: "Foo" with 3 components becomes "PROFILE:Foo:3".
std::string fakeProfile(const std::string& name, int components)
{
    return "PROFILE:" + name + ":" + std::to_string(components);
}

namespace {

struct ParsedProfile {
    std::string name;
    int components;
};

// Returns no value when the prefix or the name is missing. A count that is not a number makes
// std::stoi throw instead.
std::optional<ParsedProfile> parseProfile(const std::string& text)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (text.rfind("PROFILE:", 0) != 0)
        return std::nullopt;
    // Taking the last colon lets the name itself contain colons. In "PROFILE:Foo:3" it is at index
    // 11, so the name is the 3 characters from index 8 and the count follows. Index 7 means there
    // is no second colon and index 8 means the name is empty; both are rejected.
    const size_t colon = text.rfind(':');
    if (colon <= 8)
        return std::nullopt;
    return ParsedProfile{text.substr(8, colon - 8), std::stoi(text.substr(colon + 1))};
}

struct StandardSpace {
    const char* id;
    const char* name;
    size_t components;
    bool hasProfile;
};

// The calibrated spaces carry a profile and the device spaces do not. The component count also
// decides how many values createColourInSpace() takes.
const StandardSpace kStandardSpaces[] = {
    {kCalibratedWhiteColourSpaceId, FakeColourManager::kGenericGrey, 1, true},
    {kCalibratedRGBColourSpaceId, FakeColourManager::kGenericRGB, 3, true},
    {kDeviceWhiteColourSpaceId, FakeColourManager::kDeviceGrey, 1, false},
    {kDeviceRGBColourSpaceId, FakeColourManager::kDeviceRGB, 3, false},
    {kDeviceCMYKColourSpaceId, FakeColourManager::kDeviceCMYK, 4, false},
};

// Returns null for an id outside the table, which callers use to tell custom spaces from standard
// ones. The pointer refers to static data and stays valid.
const StandardSpace* standardSpace(const std::string& id)
{
    for (const StandardSpace& space : kStandardSpaces) {
        if (id == space.id)
            return &space;
    }
    return nullptr;
}

} // namespace

bool FakeColourManager::init()
{
    // Forgets every registered space, which also ends the life of byte pointers handed out by
    // getICCProfile().
    m_profiles.clear();
    return true;
}

void FakeColourManager::registerSpace(const std::string& name, std::optional<std::string> profile)
{
    // emplace leaves an existing entry alone, so the first registration of a name wins. A space
    // first registered without a profile does not gain one from a later call.
    m_profiles.emplace(name, std::move(profile));
}

// Creates the colour and registers its space as well. A space outside the standard table is
// registered by name with no profile, so getICCProfile() finds nothing for it unless a profile was
// registered earlier.
std::unique_ptr<Colour_IF> FakeColourManager::createColour(const void* platformColour)
{
    std::unique_ptr<Colour_IF> colour = createColourUnregistered(platformColour);
    if (!colour)
        return nullptr;
    const StandardSpace* space = standardSpace(colour->getColourSpaceId());
    if (space)
        registerStandardColourSpace(space->id);
    else
        registerSpace(colour->getColourSpaceName(), std::nullopt);
    return colour;
}

std::unique_ptr<Colour_IF> FakeColourManager::createColourUnregistered(const void* platformColour)
{
    if (!platformColour)
        return nullptr;
    // The untyped pointer must refer to a FakePlatformColour. Its value is copied, so the caller's
    // object need not outlive the result.
    return std::make_unique<FakeColour>(*static_cast<const FakePlatformColour*>(platformColour));
}

std::unique_ptr<Colour_IF> FakeColourManager::createRGBColour(double red, double green, double blue)
{
    registerStandardColourSpace(kCalibratedRGBColourSpaceId);
    return std::make_unique<FakeColour>(
        FakePlatformColour{kGenericRGB, kCalibratedRGBColourSpaceId, {red, green, blue}});
}

std::string FakeColourManager::registerICCProfile(const uint8_t* bytes, size_t count)
{
    // The length is passed explicitly, so the bytes need no terminating zero.
    const std::string text(reinterpret_cast<const char*>(bytes), count);
    std::optional<ParsedProfile> parsed = parseProfile(text);
    if (!parsed)
        throw std::runtime_error("not a colour profile");
    // The whole text is stored, so getICCProfile() gives back the same bytes. If the name was
    // already registered, the earlier entry stays, but the name is still returned.
    registerSpace(parsed->name, text);
    return parsed->name;
}

std::string FakeColourManager::registerStandardColourSpace(const std::string& colourSpaceId)
{
    // An unknown id falls back to calibrated RGB, so the caller receives a usable space name
    // rather than an error.
    const StandardSpace* space = standardSpace(colourSpaceId);
    if (!space)
        space = standardSpace(kCalibratedRGBColourSpaceId);
    registerSpace(space->name, space->hasProfile ? std::optional<std::string>(fakeProfile(space->name, int(space->components)))
                                                 : std::nullopt);
    return space->name;
}

std::unique_ptr<Colour_IF> FakeColourManager::createColourInSpace(const std::string& displayName,
                                                                  const std::string& colourSpaceId,
                                                                  const std::vector<double>& components)
{
    FakePlatformColour value;
    // A standard id takes precedence and displayName is then ignored. The leading components are
    // copied and extra ones dropped: a grey space given {0.2, 0.9} keeps 0.2. The caller must
    // supply at least as many values as the space has.
    if (const StandardSpace* space = standardSpace(colourSpaceId)) {
        value = {space->name, space->id, {components.begin(), components.begin() + long(space->components)}};
        registerStandardColourSpace(space->id);
        return std::make_unique<FakeColour>(value);
    }
    auto found = m_profiles.find(displayName);
    std::optional<ParsedProfile> parsed;
    // A custom space needs a stored profile here, because the profile tells how many components to
    // take.
    if (found != m_profiles.end() && found->second)
        parsed = parseProfile(*found->second);
    // Without a profile the colour becomes generic grey with one component, though it still
    // carries the id that was asked for.
    if (!parsed)
        parsed = ParsedProfile{kGenericGrey, 1};
    value = {parsed->name, colourSpaceId, {components.begin(), components.begin() + parsed->components}};
    return std::make_unique<FakeColour>(value);
}

void FakeColourManager::getICCProfile(const std::string& displayName, const uint8_t*& bytes,
                                      size_t& count) const
{
    // Outputs are cleared first, so an unknown name or a space without a profile yields null and
    // zero.
    bytes = nullptr;
    count = 0;
    auto found = m_profiles.find(displayName);
    if (found == m_profiles.end() || !found->second)
        return;
    // The bytes belong to the stored string; the caller must not free them.
    bytes = reinterpret_cast<const uint8_t*>(found->second->data());
    count = found->second->size();
}

std::unique_ptr<Colour_IF> FakeColourManager::convertToCalibratedRGB(const Colour_IF& colour)
{
    const size_t n = colour.getNumberOfColourComponents();
    double rgb[3] = {0, 0, 0};
    // The component count alone picks the formula: one value is spread as grey, four are treated
    // as CMYK, and other counts copy up to three values and leave the rest 0.
    if (n == 1) {
        rgb[0] = rgb[1] = rgb[2] = colour.getComponent(0);
    } else if (n == 4) {
        // Black darkens each channel: cyan 0.5 with black 0.5 gives red (1 - 0.5) * (1 - 0.5) =
        // 0.25.
        const double k = colour.getComponent(3);
        for (int i = 0; i < 3; ++i)
            rgb[i] = (1 - colour.getComponent(size_t(i))) * (1 - k);
    } else {
        for (size_t i = 0; i < 3 && i < n; ++i)
            rgb[i] = colour.getComponent(i);
    }
    // Unlike createRGBColour(), this does not register the RGB space.
    return std::make_unique<FakeColour>(
        FakePlatformColour{kGenericRGB, kCalibratedRGBColourSpaceId, {rgb[0], rgb[1], rgb[2]}});
}

void FakeColourManager::install()
{
    // The factory is set before the reset, so it is already in place for whatever the reset
    // triggers. Each call of it makes a new manager with no registered spaces.
    ColourManagerBody::setPlatformFactory([] { return std::make_unique<FakeColourManager>(); });
    ColourManagerBody::instance().reset();
}

// ---------------------------------------------------------------------------------------------

FakeFont::FakeFont(FakeFontSpec entry)
    : m_spec(std::move(entry))
{
    // Reads from m_spec because entry has been moved from. A non-empty loadsAs makes the font
    // report a different name from the one requested, while the family keeps the requested name.
    m_names.fontName = m_spec.loadsAs.empty() ? m_spec.name : m_spec.loadsAs;
    m_names.familyName = m_spec.name;
    m_names.displayName = m_spec.displayName.empty() ? m_spec.name : m_spec.displayName;
}

double FakeFont::getWeight() const
{
    throw Q7NotImplementedError("FakeFont", "getWeight()", "not implemented yet");
}

std::string FakeFont::getBoldVariantName(bool bold) const
{
    // An empty variant means there is none, and the font then names itself. FakeSans gives
    // "FakeSans-Bold" for bold, while FakeSerif gives "FakeSerif" either way.
    const std::string& variant = bold ? m_spec.boldVariant : m_spec.unboldVariant;
    return variant.empty() ? m_names.fontName : variant;
}

std::string FakeFont::getItalicVariantName(bool italic) const
{
    const std::string& variant = italic ? m_spec.italicVariant : m_spec.uprightVariant;
    return variant.empty() ? m_names.fontName : variant;
}

// Scales linearly with size, using fractions that are exact in binary. At size 16 the x-height is
// 8, the cap height 10, the underline thickness 1 and its position -2.
FontMetrics FakeFont::getMetrics(const double& size) const
{
    FontMetrics m;
    m.leading = kLeading * size;
    m.ascent = kAscent * size;
    m.descent = kDescent * size;
    m.xHeight = 0.5 * size;
    m.capHeight = 0.625 * size;
    m.underlineThickness = 0.0625 * size;
    m.underlinePosition = -0.125 * size;
    // A sum of the three fields above, so it must come after them.
    m.lineHeight = m.leading + m.ascent + m.descent;
    return m;
}

PWPosition FakeFont::getAdvance(const Glyph&, const PWExtents& size) const
{
    // The glyph is ignored, so text width is simply the number of glyphs times kAdvance times the
    // width.
    return {kAdvance * size.width, 0.0};
}

PWBounds FakeFont::getGlyphBounds(const Glyph&, const PWExtents& size) const
{
    // The same box for every glyph: as wide as the advance, and reaching from the descent below
    // the baseline to the ascent above it.
    return PWBounds(PWPosition(0, -kDescent * size.height), PWPosition(kAdvance * size.width, kAscent * size.height));
}

GlyphMetrics FakeFont::getGlyphMetrics(const Glyph& glyph, const PWExtents& size) const
{
    return {getGlyphBounds(glyph, size), getAdvance(glyph, size)};
}

// ---------------------------------------------------------------------------------------------

std::vector<PWFontNamePair> FakeFontPlatform::availableFonts()
{
    std::vector<PWFontNamePair> pairs;
    for (const FakeFontSpec& entry : fonts)
        pairs.push_back({entry.name, entry.displayName.empty() ? entry.name : entry.displayName});
    return pairs;
}

// Matches on the spec's name, not on loadsAs. An unknown name returns null, whereas a spec marked
// as failing throws, so both ways of failing can be tested.
std::unique_ptr<Font_IF> FakeFontPlatform::createFont(const std::string& fontName)
{
    for (const FakeFontSpec& entry : fonts) {
        if (entry.name != fontName)
            continue;
        if (entry.fails)
            throw std::runtime_error("no such font");
        // Counts successful creations only, and leaves out fonts from createUserFont(), so a test
        // can see whether fonts are being reused.
        ++createdFonts;
        return std::make_unique<FakeFont>(entry);
    }
    return nullptr;
}

// With no name set, the result is empty. Otherwise the font is built from its name alone without
// searching the list, so it has no variants even if a listed spec of that name does.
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
    // Wrapping the value in an optional gives both branches a common type. A stored empty string
    // is still returned as a value, unlike a missing key.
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

std::shared_ptr<const void> FakeUserDefaults::platformColourForKey(const std::string& key) const
{
    if (key != "DefaultTextColour" || !textColour)
        return nullptr;
    // Hands out a copy, so later changes to textColour do not reach it. The shared pointer still
    // destroys it as the right type despite being returned as const void.
    return std::make_shared<FakePlatformColour>(*textColour);
}

const AttributeList& RecordingArchiver::attributesOf(const std::string& name) const
{
    for (const RecordedElement& element : elements) {
        // Skips close and text records, so the attributes come from the record that started the
        // element.
        if (element.name == name && (element.kind == "open" || element.kind == "empty"))
            return element.attributes;
    }
    // Marks the test as failed but does not stop it, so something must still be returned; the
    // static empty list gives the reference a lasting target.
    ADD_FAILURE() << "no element " << name;
    static const AttributeList kNone;
    return kNone;
}

bool RecordingArchiver::hasElement(const std::string& name) const
{
    for (const RecordedElement& element : elements) {
        if (element.name == name)
            return true;
    }
    return false;
}

// Returns the first text record for the name. An empty result can mean either no text record or a
// recorded empty text.
std::string RecordingArchiver::textOf(const std::string& name) const
{
    for (const RecordedElement& element : elements) {
        if (element.name == name && element.kind == "text")
            return element.text;
    }
    return {};
}

std::vector<std::string> RecordingArchiver::outline() const
{
    std::vector<std::string> names;
    // Close records get a leading slash, while other kinds give the bare name, so an element with
    // text appears as "a", "a", "/a".
    for (const RecordedElement& element : elements)
        names.push_back(element.kind == "close" ? "/" + element.name : element.name);
    return names;
}

// Returns the first match; no value means the attribute is absent, which differs from one present
// with an empty value.
std::optional<std::string> attributeValue(const AttributeList& attributes, const std::string& name)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.first == name)
            return attribute.second;
    }
    return std::nullopt;
}

std::vector<FakeFontSpec> standardFontSpecs()
{
    // The size must cover the highest index assigned below.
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
    // Names no variants, so asking this font for its upright or non-bold form gives back its own
    // name. FakeSerif behaves the same way.
    specs[3].name = "FakeSans-BoldItalic";
    specs[3].displayName = "Fake Sans Bold Italic";
    specs[3].bold = true;
    specs[3].italic = true;
    specs[4].name = "FakeSerif";
    specs[4].displayName = "Fake Serif";
    return specs;
}

InstalledFonts installFonts(std::vector<FakeFontSpec> fonts, FakeUserDefaults defaults, std::string userFont,
                            std::string fallback)
{
    InstalledFonts installed{std::make_shared<FakeFontPlatform>(), std::make_shared<FakeUserDefaults>(std::move(defaults)),
                             std::make_shared<FakeAlerts>(), std::make_shared<FakeMenus>()};
    // The fakes are filled before setPlatform() and init(), so the manager sees the complete font
    // list and user font from the start.
    installed.fonts->fonts = std::move(fonts);
    installed.fonts->userFontName = std::move(userFont);
    installed.fonts->fallbackName = std::move(fallback);
    FontManagerImpl::setPlatform({installed.fonts, installed.defaults, installed.alerts, installed.menus});
    FontManagerImpl::instance().init();
    ContentStyleManagerImpl::instance().reset();
    // The caller shares ownership of the fakes with the manager, so a test can inspect counters or
    // change defaults after installation.
    return installed;
}

InstalledFonts installStandardFonts()
{
    return installFonts(standardFontSpecs());
}

} // namespace Q7_NS::test

/*
 * Implements a colour platform whose colours are plain numbers and whose profiles are short texts.
 * Colours are built from stored values, and the creating calls that name a standard space or take
 * a platform colour also register the space by name, with a profile text where it has one. Later
 * lookups by display name read that register, both to return profile bytes and to learn how many
 * components a colour in a custom space has. Conversion to RGB uses simple arithmetic rather than
 * profiles.
 */
#include "support/fake_colours.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/styles/q7_colour.h"

#include <stdexcept>

namespace Q7_NS::test {

// Alpha sits just past the stored components: with three of them, indices 0 to 2 give stored
// values, 3 gives 1.0 and 4 throws.
double FakeColour::getComponent(size_t index) const
{
    if (index < m_value.components.size())
        return m_value.components[index];
    if (index == m_value.components.size())
        return 1.0; // alpha
    throw Q7RangeError("FakeColour", "getComponent()", "index out of range");
}

std::string fakeProfile(const std::string& name, int components)
{
    return "PROFILE:" + name + ":" + std::to_string(components);
}

namespace {

struct ParsedProfile {
    std::string name;
    int components;
};

// Splits at the last colon, so a name may contain colons itself. In "PROFILE:Test:3" that colon is
// at 12, the name is the 4 characters from 8, and the count is 3.
std::optional<ParsedProfile> parseProfile(const std::string& text)
{
    if (text.rfind("PROFILE:", 0) != 0)
        return std::nullopt;
    const size_t colon = text.rfind(':');
    // The prefix takes 8 characters and its own colon is at 7, so a last colon at 7 means there is
    // no count and one at 8 means an empty name.
    if (colon <= 8)
        return std::nullopt;
    return ParsedProfile{text.substr(8, colon - 8), std::stoi(text.substr(colon + 1))};
}

// One row of the table that ties a space's id to its display name, its component count without
// alpha, and whether registering it stores a profile.
struct StandardSpace {
    const char* id;
    const char* name;
    size_t components;
    bool hasProfile;
};

const StandardSpace kStandardSpaces[] = {
    {kCalibratedWhiteColourSpaceId, FakeColourManager::kGenericGrey, 1, true},
    {kCalibratedRGBColourSpaceId, FakeColourManager::kGenericRGB, 3, true},
    {kDeviceWhiteColourSpaceId, FakeColourManager::kDeviceGrey, 1, false},
    {kDeviceRGBColourSpaceId, FakeColourManager::kDeviceRGB, 3, false},
    {kDeviceCMYKColourSpaceId, FakeColourManager::kDeviceCMYK, 4, false},
};

// The result points into the static table, so callers may keep it; null means the id is not a
// standard one.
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
    m_profiles.clear();
    return true;
}

void FakeColourManager::registerSpace(const std::string& name, std::optional<std::string> profile)
{
    // emplace() leaves an existing entry alone, so registering a name again keeps its first
    // profile.
    m_profiles.emplace(name, std::move(profile));
}

std::unique_ptr<Colour_IF> FakeColourManager::createColour(const PlatformColourObject* platformColour)
{
    std::unique_ptr<Colour_IF> colour = createColourUnregistered(platformColour);
    if (!colour)
        return nullptr;
    // A standard space is registered through its table row, which supplies the profile; one that
    // is not in the table is registered by name without any.
    const StandardSpace* space = standardSpace(colour->getColourSpaceId());
    if (space)
        registerStandardColourSpace(space->id);
    else
        registerSpace(colour->getColourSpaceName(), std::nullopt);
    return colour;
}

std::unique_ptr<Colour_IF> FakeColourManager::createColourUnregistered(const PlatformColourObject* platformColour)
{
    // The cast gives null for a null pointer and for another platform's object, and both end in a
    // null colour.
    const auto* value = dynamic_cast<const FakePlatformColour*>(platformColour);
    if (!value)
        return nullptr;
    return std::make_unique<FakeColour>(*value);
}

std::unique_ptr<Colour_IF> FakeColourManager::createRGBColour(double red, double green, double blue)
{
    registerStandardColourSpace(kCalibratedRGBColourSpaceId);
    return std::make_unique<FakeColour>(
        FakePlatformColour{kGenericRGB, kCalibratedRGBColourSpaceId, {red, green, blue}});
}

std::string FakeColourManager::registerICCProfile(const uint8_t* bytes, size_t count)
{
    // The count bounds the text, so the bytes need no terminator.
    const std::string text(reinterpret_cast<const char*>(bytes), count);
    std::optional<ParsedProfile> parsed = parseProfile(text);
    if (!parsed)
        throw std::runtime_error("not a colour profile");
    // The full text is stored, not the parsed parts, so getICCProfile() can return it and
    // createColourInSpace() can parse it again.
    registerSpace(parsed->name, text);
    return parsed->name;
}

std::string FakeColourManager::registerStandardColourSpace(const std::string& colourSpaceId)
{
    const StandardSpace* space = standardSpace(colourSpaceId);
    // An unknown id falls back to calibrated RGB, so the returned name may belong to another space
    // than the one asked for.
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
    // For a standard id the display name is ignored. The caller must pass at least as many
    // components as the space has; extra ones, such as a trailing alpha, are dropped, so five
    // values for CMYK keep the first four.
    if (const StandardSpace* space = standardSpace(colourSpaceId)) {
        FakePlatformColour value{space->name, space->id,
                                 {components.begin(), components.begin() + long(space->components)}};
        registerStandardColourSpace(space->id);
        return std::make_unique<FakeColour>(value);
    }
    auto found = m_profiles.find(displayName);
    std::optional<ParsedProfile> parsed;
    if (found != m_profiles.end() && found->second)
        parsed = parseProfile(*found->second);
    // A name that is unregistered or has no profile is treated as one-component generic grey,
    // while the colour still keeps the caller's space id.
    if (!parsed)
        parsed = ParsedProfile{kGenericGrey, 1};
    FakePlatformColour value{parsed->name, colourSpaceId,
                             {components.begin(), components.begin() + parsed->components}};
    return std::make_unique<FakeColour>(value);
}

void FakeColourManager::getICCProfile(const std::string& displayName, const uint8_t*& bytes,
                                      size_t& count) const
{
    // Set first, so an unknown name or a space without a profile yields null and zero.
    bytes = nullptr;
    count = 0;
    auto found = m_profiles.find(displayName);
    if (found == m_profiles.end() || !found->second)
        return;
    // The pointer leads into the string held by the map, so it holds until init() clears the map
    // or the manager is destroyed.
    bytes = reinterpret_cast<const uint8_t*>(found->second->data());
    count = found->second->size();
}

std::unique_ptr<Colour_IF> FakeColourManager::convertToCalibratedRGB(const Colour_IF& colour)
{
    const size_t n = colour.getNumberOfColourComponents();
    double rgb[3] = {0, 0, 0};
    // A single component is a grey level and is copied to red, green and blue.
    if (n == 1) {
        rgb[0] = rgb[1] = rgb[2] = colour.getComponent(0);
    } else if (n == 4) {
        // Black darkens each ink's complement: cyan 0.2 with black 0.5 gives red 0.8 * 0.5 = 0.4.
        const double k = colour.getComponent(3);
        for (int i = 0; i < 3; ++i)
            rgb[i] = (1 - colour.getComponent(size_t(i))) * (1 - k);
    } else {
        // Other counts are copied in order, up to three; with two components blue stays 0.
        for (size_t i = 0; i < 3 && i < n; ++i)
            rgb[i] = colour.getComponent(i);
    }
    return std::make_unique<FakeColour>(
        FakePlatformColour{kGenericRGB, kCalibratedRGBColourSpaceId, {rgb[0], rgb[1], rgb[2]}});
}

std::unique_ptr<ColourManagerImpl_IF> FakeColourManager::create()
{
    return std::make_unique<FakeColourManager>();
}

void FakeColourManager::install()
{
    // The factory goes in before the reset, so the fake is already in place when the body is
    // reset.
    ColourPlatformSeam::install(&FakeColourManager::create);
    ColourManagerBody::instance().reset();
}

} // namespace Q7_NS::test

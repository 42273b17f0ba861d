/*
 * Implements colour values and the registry that gives each colour space a small run-time number.
 * A colour made by the platform manager is paired with the index of its space, found by display
 * name or newly assigned, and from then on values are compared and written by that index and their
 * components. Loading goes the other way: registerColourspace turns a stored definition into an
 * index, and deserialiseColour takes that index with the stored components. Colour-space
 * definitions point at profile bytes owned by the platform manager, so the tables and the manager
 * must be replaced together, as reset() does.
 */
#include "core_engine/styles/q7_colour.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_number.h"

#include <loki/Singleton.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace Q7_NS {

// ---------------------------------------------------------------------------------------------
// ColourVal

ColourVal::ColourVal(std::unique_ptr<Colour_IF> colour, int64_t colourspaceIndex)
    : colour(std::move(colour))
    , colourspaceIndex(colourspaceIndex)
{
}

// An empty value counts as having no components, so comparing or serialising one never reaches
// getComponent.
size_t ColourVal::getComponentCount() const
{
    return colour ? colour->getNumberOfColourComponents() : 0;
}

// Only the missing colour is checked here; the range of the index is left to the platform colour,
// which accepts the component count itself as the index of alpha.
double ColourVal::getComponent(size_t index) const
{
    if (!colour)
        throw Q7RangeError("ColourVal", "getComponent()", "no colour");
    return colour->getComponent(index);
}

namespace {

/// The components both colours have: the left operand's count, but never past the right's.
size_t comparableComponents(const ColourVal& a, const ColourVal& b)
{
    return std::min(a.getComponentCount(), b.getComponentCount());
}

} // namespace

bool operator==(const ColourVal& a, const ColourVal& b)
{
    if (a.colourspaceIndex != b.colourspaceIndex)
        return false;
    // Within one colour space the counts agree. Should they not, the pair is unequal either
    // way round, as operator< orders it by count: style pools would otherwise take two
    // different styles for one.
    if (a.getComponentCount() != b.getComponentCount())
        return false;
    for (size_t i = 0; i < comparableComponents(a, b); ++i) {
        if (std::fabs(a.getComponent(i) - b.getComponent(i)) >= kColourComponentTolerance)
            return false;
    }
    return true;
}

bool operator<(const ColourVal& a, const ColourVal& b)
{
    if (a.colourspaceIndex != b.colourspaceIndex)
        return a.colourspaceIndex < b.colourspaceIndex;
    // The first pair that differs by the tolerance or more decides: (0.2, 0.9, 0) sorts before
    // (0.3, 0.1, 0) whatever follows the first component.
    for (size_t i = 0; i < comparableComponents(a, b); ++i) {
        const double ca = a.getComponent(i);
        const double cb = b.getComponent(i);
        if (std::fabs(ca - cb) >= kColourComponentTolerance)
            return ca < cb;
    }
    // A colour with fewer components sorts first, so the order stays strict and weak.
    return a.getComponentCount() < b.getComponentCount();
}

// ---------------------------------------------------------------------------------------------
// ColourspaceDef

namespace {
// An array rather than a pointer, so that sizeof gives the text's length plus its terminator: 6 -
// 1 = 5 bytes. Its static storage also keeps the default profile pointer valid for the whole run.
const char kUnset[] = "unset";
}

ColourspaceDef::ColourspaceDef()
    : name(kUnset)
    , context(kUnset)
    , id(kUnset)
    , profile(reinterpret_cast<const uint8_t*>(kUnset))
    , profileSize(sizeof(kUnset) - 1)
{
}

// The profile bytes are not copied and must outlive this object. The name stays "unset" until the
// caller assigns it, which has to happen before findOrAddColourspace, since that looks up by name.
ColourspaceDef::ColourspaceDef(std::string context, std::string id, const uint8_t* profile,
                               size_t profileSize)
    : name(kUnset)
    , context(std::move(context))
    , id(std::move(id))
    , profile(profile)
    , profileSize(profileSize)
{
}

// The display name is not written; registerColourspace gets it again from the platform when the
// definition is registered.
void ColourspaceDef::persist(Archiver_IF& archiver) const
{
    archiver.openElement("Colourspace", {{"context", context}, {"id", id}});
    archiver.writeBytes(profile, static_cast<uint32_t>(profileSize));
    archiver.closeElement("Colourspace");
}

// Unknown attributes are ignored, and a missing one leaves its field as it was.
void ColourspaceDef::readAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.first == "context")
            context = attribute.second;
        else if (attribute.first == "id")
            id = attribute.second;
    }
}

// Keeps the pointer only, so the buffer must stay alive while the definition is used. Null bytes
// force the size to 0, which makes registerColourspace take the standard space of the id.
void ColourspaceDef::setProfileData(const uint8_t* bytes, size_t count)
{
    profile = bytes;
    profileSize = bytes ? count : 0;
}

// ---------------------------------------------------------------------------------------------
// ColourManagerBody

namespace {

// One row of the stock table. Ids 0 and 1 are white and black, and black is also the fallback for
// colours that cannot be used. Ids 2 to 20 are greys falling in steps of 0.05, so id n has the
// level 1 - 0.05 * (n - 1): id 11 gives 0.5.
struct StockColour {
    int32_t id;
    double red;
    double green;
    double blue;
};

// Registered in this order: white first, so calibrated RGB becomes colour space 1.
constexpr StockColour kStockColours[ColourManagerBody::kStockColourCount] = {
    {0, 1, 1, 1},          {1, 0, 0, 0},          {2, 0.95, 0.95, 0.95}, {3, 0.9, 0.9, 0.9},
    {4, 0.85, 0.85, 0.85}, {5, 0.8, 0.8, 0.8},    {6, 0.75, 0.75, 0.75}, {7, 0.7, 0.7, 0.7},
    {8, 0.65, 0.65, 0.65}, {9, 0.6, 0.6, 0.6},    {10, 0.55, 0.55, 0.55}, {11, 0.5, 0.5, 0.5},
    {12, 0.45, 0.45, 0.45}, {13, 0.4, 0.4, 0.4},  {14, 0.35, 0.35, 0.35}, {15, 0.3, 0.3, 0.3},
    {16, 0.25, 0.25, 0.25}, {17, 0.2, 0.2, 0.2},  {18, 0.15, 0.15, 0.15}, {19, 0.1, 0.1, 0.1},
    {20, 0.05, 0.05, 0.05}, {21, 1, 0, 0},        {22, 0, 1, 0},          {23, 0, 0, 1},
    {24, 0, 1, 1},          {25, 1, 0, 1},        {26, 1, 1, 0},          {27, 0.5, 0, 0.5},
    {28, 1, 0.5, 0},        {29, 0.5, 1, 0},
};

// Fixes the length of the component list handed to the platform and of the array in the
// loaded-colour key; the two must change together, which a static_assert in deserialiseColour
// enforces.
constexpr int kMaxStoredComponents = 8;

// Returns a manager only after init() has succeeded, as no other operation may be called before
// it. Each failure throws, so callers need no null check.
std::unique_ptr<ColourManagerImpl_IF> makePlatform()
{
    const ColourManagerImplFactory& factory = ColourPlatformSeam::installed();
    if (!factory)
        throw Q7ProgramError("ColourManagerBody", "ColourManagerBody()",
                             "no platform colour manager registered");
    std::unique_ptr<ColourManagerImpl_IF> platform = factory();
    if (!platform || !platform->init())
        throw Q7ProgramError("ColourManagerBody", "ColourManagerBody()",
                             "the platform colour manager could not be set up");
    return platform;
}

/// A stored component: single precision, clamped to [0, 1]; what is not a number reads as 0.
double storedComponent(const std::string& text)
{
    // The test for not-a-number has to come before the clamp, because std::clamp would pass such a
    // value through. Out-of-range text is limited: "1.7" becomes 1 and "-0.2" becomes 0.
    const double value = parseSingle(text);
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

/// The component number of "comp0" to "comp7", or -1 for any other attribute name.
int componentNumber(const std::string& name)
{
    // "comp3" gives 3. "space" also has five characters, so the prefix has to be compared as well
    // as the length.
    if (name.size() != 5 || name.compare(0, 4, "comp") != 0)
        return -1;
    const char digit = name[4];
    if (digit < '0' || digit >= '0' + kMaxStoredComponents)
        return -1;
    return digit - '0';
}

using ColourManagerHolder = Loki::SingletonHolder<ColourManagerBody>;

} // namespace

ColourManagerBody& ColourManagerBody::instance()
{
    // Loki builds the object on the first call and destroys it at program exit. The class
    // befriends CreateUsingNew because its constructor and destructor are private.
    return ColourManagerHolder::Instance();
}

// The first call of instance() therefore already needs an installed factory. A caller that then
// calls reset() on a new registry makes the platform manager a second time.
ColourManagerBody::ColourManagerBody()
{
    reset();
}

// The loaded colours are left to member destruction, which still frees them before the manager:
// m_platform is declared first and so is destroyed last.
ColourManagerBody::~ColourManagerBody()
{
    // The stock colours go before the platform manager that made them.
    m_stockColours.clear();
    m_colourspaces.clear();
}

// The new manager is made first, so a throwing factory leaves the present registry untouched. The
// tables are emptied before the old manager is replaced, as their definitions point into its
// profile bytes. The loaded colours must go too: they are keyed by indices, which start again from
// 1. The stock colours come last because they are made through the new manager.
void ColourManagerBody::reset()
{
    std::unique_ptr<ColourManagerImpl_IF> platform = makePlatform();
    m_stockColours.clear();
    m_colourspaces.clear();
    m_colourspaceIndexByName.clear();
    m_loadedColours.clear();
    m_nextColourspaceIndex = 1;
    m_platform = std::move(platform);
    registerStockColours();
}

// Each colour goes through makeRGBColour, so the first one adds the calibrated RGB space to the
// empty table and the others find it there by name.
void ColourManagerBody::registerStockColours()
{
    m_stockColours.clear();
    for (const StockColour& stock : kStockColours)
        m_stockColours.emplace(stock.id, makeRGBColour(stock.red, stock.green, stock.blue));
}

// Ids 0 to 29 exist. The reference points into the map, so it must not be kept across a reset().
const ColourVal& ColourManagerBody::getStockColour(int id) const
{
    auto found = m_stockColours.find(id);
    if (found == m_stockColours.end())
        throw std::out_of_range("ColourManagerBody::getStockColour(): Stock colour not found with requested ID");
    return found->second;
}

ColourVal ColourManagerBody::makeRGBColour(double red, double green, double blue)
{
    std::unique_ptr<Colour_IF> colour = m_platform->createRGBColour(red, green, blue);
    if (!colour)
        throw Q7ProgramError("ColourManagerBody", "makeRGBColour()", "the platform made no RGB colour");
    // Has to follow the creation, which registers the space with the platform; only then can its
    // profile be looked up by name.
    const int64_t index = getColourspaceIndex(*colour);
    return ColourVal(std::move(colour), index);
}

ColourVal ColourManagerBody::colourFromPlatformColour(const PlatformColourObject* platformColour)
{
    ColourVal result = getStockColour(1);
    if (!platformColour)
        return result;
    std::unique_ptr<Colour_IF> colour = m_platform->createColour(platformColour);
    if (!colour)
        return result;
    const int64_t index = getColourspaceIndex(*colour);
    return ColourVal(std::move(colour), index);
}

ColourVal ColourManagerBody::convertColour(const ColourVal& colour)
{
    if (!colour.get())
        return getStockColour(1);
    // The conversion does not register the resulting space. Its profile is found because the stock
    // colours have already registered calibrated RGB.
    std::unique_ptr<Colour_IF> converted = m_platform->convertToCalibratedRGB(*colour.get());
    if (!converted)
        throw Q7ProgramError("ColourManagerBody", "convertColour()", "the platform could not convert the colour");
    const int64_t index = getColourspaceIndex(*converted);
    return ColourVal(std::move(converted), index);
}

// The name leads to the profile, and both go into a definition that is looked up or added. A space
// without a profile is logged but still gets an index.
int64_t ColourManagerBody::getColourspaceIndex(const Colour_IF& colour)
{
    const std::string name = colour.getColourSpaceName();
    const uint8_t* profile = nullptr;
    size_t size = 0;
    m_platform->getICCProfile(name, profile, size);
    if (size == 0)
        q7Log("ColourManagerBody::getColourspaceIndex() zero sized colour profile, line %d", __LINE__);
    ColourspaceDef definition(m_platform->getPlatformName(), colour.getColourSpaceId(), profile, size);
    definition.name = name;
    return findOrAddColourspace(definition);
}

// Registers a stored definition with the platform and returns its run-time index. The caller's
// profile bytes are needed only during the call, because the definition kept here is built from
// the platform's own copy and carries this platform's context.
int64_t ColourManagerBody::registerColourspace(const ColourspaceDef& definition)
{
    std::string name;
    try {
        name = definition.profileSize != 0 && definition.profile
            ? m_platform->registerICCProfile(definition.profile, definition.profileSize)
            : m_platform->registerStandardColourSpace(definition.id);
    } catch (const std::exception& e) {
        // A damaged profile must not stop a document from opening: its colours are read
        // in the standard space of the stored id instead.
        q7Log("ColourManagerBody::registerColourspace() unusable colour profile for %s (%s), line %d",
              definition.id.c_str(), e.what(), __LINE__);
        name = m_platform->registerStandardColourSpace(definition.id);
    }
    const uint8_t* profile = nullptr;
    size_t size = 0;
    m_platform->getICCProfile(name, profile, size);
    ColourspaceDef stored(m_platform->getPlatformName(), definition.id, profile, size);
    stored.name = name;
    return findOrAddColourspace(stored);
}

int64_t ColourManagerBody::findOrAddColourspace(const ColourspaceDef& definition)
{
    // A colour space is known by its display name alone; the first definition stays.
    auto known = m_colourspaceIndexByName.find(definition.name);
    if (known != m_colourspaceIndexByName.end())
        return known->second;
    // Indices count up from 1: if two spaces are known, a third name gets 3, while a known name
    // gets its old index back and uses up no number.
    const int64_t index = m_nextColourspaceIndex++;
    m_colourspaces.emplace(index, definition);
    m_colourspaceIndexByName.emplace(definition.name, index);
    return index;
}

// The definition is returned as a copy, but its profile pointer still refers to the platform
// manager's bytes and is void after a reset().
ColourspaceDef ColourManagerBody::getColourspaceDef(int64_t index) const
{
    auto found = m_colourspaces.find(index);
    if (found == m_colourspaces.end())
        throw std::out_of_range("ObjectIndexer::getObject(): Object not found with requested index");
    return found->second;
}

// Writes the run-time index, which has a meaning only together with the definition
// getColourspaceDef gives for it. Stock white, for example, becomes space 1 with comp0 to comp2 at
// 1. Alpha is left out, as the count does not include it.
void ColourManagerBody::serialiseColour(const ColourVal& colour, AttributeList& attributes) const
{
    attributes.push_back(makeSignedAttribute("space", colour.colourspaceIndex));
    for (size_t i = 0; i < colour.getComponentCount(); ++i)
        attributes.push_back(makeDoubleAttribute("comp" + std::to_string(i), colour.getComponent(i)));
}

void ColourManagerBody::serialiseColour(const ColourVal& colour, PlainAttributes& attributes) const
{
    // ICC colour spaces have at most 15 components.
    static constexpr std::string_view kNames[] = {"comp0",  "comp1",  "comp2",  "comp3",  "comp4",  "comp5",
                                                  "comp6",  "comp7",  "comp8",  "comp9",  "comp10", "comp11",
                                                  "comp12", "comp13", "comp14", "comp15"};
    attributes.addSigned("space", colour.colourspaceIndex);
    const size_t count = colour.getComponentCount();
    // Guards the lookup in the sixteen fixed names below. The space has been added by then, so
    // after a throw the attributes are incomplete.
    if (count > std::size(kNames))
        throw Q7ProgramError("ColourManagerBody", "serialiseColour", "a colour of more components than any space has");
    for (size_t i = 0; i < count; ++i)
        attributes.addDouble(kNames[i], colour.getComponent(i));
}

// The space comes from the index argument, not from the attributes, of which only the component
// entries are read. Components that are absent stay 0.
ColourVal ColourManagerBody::deserialiseColour(const AttributeList& attributes, int64_t index)
{
    std::vector<double> components(kMaxStoredComponents, 0.0);
    for (const Attribute& attribute : attributes) {
        const int number = componentNumber(attribute.first);
        if (number >= 0)
            components[static_cast<size_t>(number)] = storedComponent(attribute.second);
    }

    // A document repeats a few colours over its many graphics: the same stored colour comes
    // back as the colour made for it the first time, shared.
    static_assert(std::tuple_size_v<decltype(LoadedColourKey::second)> == kMaxStoredComponents);
    // The key holds the index as passed in, so a colour loaded with -1 is cached under -1 although
    // it carries its real index. Matching is by exact bits without the comparison tolerance, so a
    // hit returns precisely the stored values.
    LoadedColourKey key{index, {}};
    for (std::size_t i = 0; i < components.size(); ++i)
        key.second[i] = std::bit_cast<std::uint64_t>(components[i]);
    if (const auto loaded = m_loadedColours.find(key); loaded != m_loadedColours.end())
        return loaded->second;

    std::unique_ptr<Colour_IF> colour;
    int64_t colourIndex = index;
    // Marks plain RGB, which names no table entry; the first three components are used and the
    // index is taken from the colour the platform makes.
    if (index == -1) {
        colour = m_platform->createRGBColour(components[0], components[1], components[2]);
        if (colour)
            colourIndex = getColourspaceIndex(*colour);
    } else if (auto found = m_colourspaces.find(index); found == m_colourspaces.end()) {
        q7Log("ColourManagerBody::deserialiseColour() INVALID COLOURSPACE INDEX: %ld, line %d",
              static_cast<long>(index), __LINE__);
    } else {
        // Both name and id are passed, since a standard id selects its space directly while any
        // other id needs the profile registered under the name.
        colour = m_platform->createColourInSpace(found->second.name, found->second.id, components);
    }

    if (colour) {
        // The cache entry and the returned value share one platform colour. Once 256 entries are
        // held, the next new colour empties the cache first; colours already handed out stay alive
        // through their own shared ownership.
        ColourVal made(std::move(colour), colourIndex);
        if (m_loadedColours.size() >= kMaxLoadedColours)
            m_loadedColours.clear();
        m_loadedColours.emplace(std::move(key), made);
        return made;
    }
    // Reached for an unknown index, 0 included, and when the platform makes no colour. The black
    // is not cached, so the same bad input is tried and logged again each time.
    q7Log("ColourManagerBody::deserialiseColour() PROBLEM LOADING: USING DEFAULT BLACK COLOUR, line %d", __LINE__);
    return makeRGBColour(0, 0, 0);
}

} // namespace Q7_NS

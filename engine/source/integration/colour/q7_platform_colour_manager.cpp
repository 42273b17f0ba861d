/*
 * Creates colours and keeps a table from the display names of colour spaces to their ICC bytes.
 * Platform objects, RGB numbers and stored components all end up as a PlatformColour, and most
 * creating calls also enter the colour's space in the table. A stored colour finds its space by id
 * first and by display name second, so a custom profile has to be registered before the colours
 * that use it are created.
 */
#include "integration/colour/q7_platform_colour_manager.h"

#include "core_engine/foundation/q7_log.h"

namespace Q7_NS {

using Kind = PlatformColourSpace::Kind;

std::unique_ptr<ColourManagerImpl_IF> PlatformColourManagerImpl::create()
{
    return std::make_unique<PlatformColourManagerImpl>();
}

PlatformColourManagerImpl::PlatformColourManagerImpl() = default;
PlatformColourManagerImpl::~PlatformColourManagerImpl() = default;

bool PlatformColourManagerImpl::init()
{
    // This frees the buffers that getICCProfile() points into; existing colours stay valid because
    // they share ownership of their spaces.
    m_profiles.clear();
    return true;
}

void PlatformColourManagerImpl::registerSpace(const PlatformColourSpace& space)
{
    // The first space seen under a name keeps the entry, so a later profile with the same
    // description does not change the stored bytes.
    if (m_profiles.count(space.name()) != 0)
        return;
    ProfileEntry& entry = m_profiles[space.name()];
    entry.bytes = space.profileData();
}

std::unique_ptr<PlatformColour> PlatformColourManagerImpl::wrap(const PlatformColourObject* platformColour)
{
    // The cast gives null both for a null argument and for an object of another type, so one test
    // covers both.
    const auto* value = dynamic_cast<const PlatformColourValue*>(platformColour);
    if (!value || !value->isUsable())
        return nullptr;
    return std::make_unique<PlatformColour>(*value);
}

std::unique_ptr<Colour_IF> PlatformColourManagerImpl::createColour(const PlatformColourObject* platformColour)
{
    try {
        // Wrapping comes first, so a rejected object adds no entry to the table.
        std::unique_ptr<PlatformColour> colour = wrap(platformColour);
        if (colour)
            registerSpace(*colour->value().space);
        return colour;
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<Colour_IF>
PlatformColourManagerImpl::createColourUnregistered(const PlatformColourObject* platformColour)
{
    try {
        return wrap(platformColour);
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<Colour_IF> PlatformColourManagerImpl::createRGBColour(double red, double green, double blue)
{
    std::shared_ptr<const PlatformColourSpace> space = PlatformColourSpace::standard(Kind::CalibratedRGB);
    registerSpace(*space);
    return std::make_unique<PlatformColour>(PlatformColourValue::make(space, {red, green, blue}));
}

std::string PlatformColourManagerImpl::registerICCProfile(const uint8_t* bytes, size_t count)
{
    std::shared_ptr<const PlatformColourSpace> space = PlatformColourSpace::fromICC(bytes, count);
    // Must be read before registerSpace(), which adds the name. If the name was already there, its
    // bytes came from an earlier space, so the new one is not attached to them.
    const bool isNew = m_profiles.count(space->name()) == 0;
    registerSpace(*space);
    if (isNew)
        m_profiles[space->name()].iccSpace = space;
    return space->name();
}

std::string PlatformColourManagerImpl::registerStandardColourSpace(const std::string& colourSpaceId)
{
    std::shared_ptr<const PlatformColourSpace> space = PlatformColourSpace::forId(colourSpaceId);
    if (!space)
        space = PlatformColourSpace::standard(Kind::CalibratedRGB);
    registerSpace(*space);
    return space->name();
}

std::shared_ptr<const PlatformColourSpace> PlatformColourManagerImpl::spaceForName(const std::string& displayName)
{
    auto found = m_profiles.find(displayName);
    // An unknown name and a device space, whose entry has no bytes, both fall back to calibrated
    // white.
    if (found == m_profiles.end() || found->second.bytes.empty())
        return PlatformColourSpace::standard(Kind::CalibratedWhite);
    ProfileEntry& entry = found->second;
    // The bytes are parsed once per entry, and later colours share the resulting space.
    if (!entry.iccSpace)
        entry.iccSpace = PlatformColourSpace::fromICC(entry.bytes.data(), entry.bytes.size());
    return entry.iccSpace;
}

std::unique_ptr<Colour_IF> PlatformColourManagerImpl::createColourInSpace(const std::string& displayName,
                                                                          const std::string& colourSpaceId,
                                                                          const std::vector<double>& components)
{
    try {
        std::shared_ptr<const PlatformColourSpace> space = PlatformColourSpace::forId(colourSpaceId);
        if (!space)
            space = spaceForName(displayName);
        PlatformColourValue value = PlatformColourValue::make(space, components);
        // Testing here returns null for a non-finite component before the space is registered or
        // the constructor can throw.
        if (!value.isUsable())
            return nullptr;
        registerSpace(*space);
        return std::make_unique<PlatformColour>(std::move(value));
    } catch (const std::exception& e) {
        q7Log("PlatformColourManagerImpl::createColourInSpace() NO COLOUR IN SPACE %s: %s, line %d",
              displayName.c_str(), e.what(), __LINE__);
        return nullptr;
    }
}

std::string PlatformColourManagerImpl::getPlatformName() const
{
    return kPlatformColourContext;
}

void PlatformColourManagerImpl::getICCProfile(const std::string& displayName, const uint8_t*& bytes,
                                              size_t& count) const
{
    bytes = nullptr;
    count = 0;
    auto found = m_profiles.find(displayName);
    if (found == m_profiles.end() || found->second.bytes.empty())
        return;
    // The table still owns these bytes; the caller must not free them or use them after init() or
    // the manager's destruction.
    bytes = found->second.bytes.data();
    count = found->second.bytes.size();
}

std::unique_ptr<Colour_IF> PlatformColourManagerImpl::convertToCalibratedRGB(const Colour_IF& colour)
{
    std::shared_ptr<const PlatformColourSpace> target = PlatformColourSpace::standard(Kind::CalibratedRGB);
    double rgb[3] = {0, 0, 0};
    std::vector<double> components(colour.getNumberOfColourComponents());
    for (size_t i = 0; i < components.size(); ++i)
        components[i] = colour.getComponent(i);
    // A PlatformColour converts through the space it holds, which also covers custom ICC spaces,
    // whose id forId() does not resolve.
    if (const auto* own = dynamic_cast<const PlatformColour*>(&colour)) {
        own->value().space->toCalibratedRGB(components.data(), rgb);
    } else if (std::shared_ptr<const PlatformColourSpace> space = PlatformColourSpace::forId(colour.getColourSpaceId());
               space && space->componentCount() == components.size()) {
        space->toCalibratedRGB(components.data(), rgb);
    } else {
        // Here rgb keeps its zeros, so the result is black with the source's alpha.
        q7Log("PlatformColourManagerImpl::convertToCalibratedRGB() UNKNOWN COLOUR SPACE %s, line %d",
              colour.getColourSpaceId().c_str(), __LINE__);
    }
    PlatformColourValue converted = PlatformColourValue::make(target, {rgb[0], rgb[1], rgb[2]});
    // Replaces the alpha of 1 set by make() with the source's, found just past its colour
    // components. Device CMYK {0, 0.5, 1, 0.2} with alpha 0.5 gives {0.8, 0.4, 0, 0.5}.
    converted.components[3] = colour.getComponent(components.size());
    return std::make_unique<PlatformColour>(std::move(converted));
}

} // namespace Q7_NS

#pragma once

#include "core_engine/styles/q7_colour_manager_impl_if.h"
#include "integration/colour/q7_platform_colour.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// The colour factory and colour-space profile table on lcms2. The table maps a colour
/// space's display name to its ICC bytes (or to none, for device spaces); an entry is made
/// the first time a name is seen and never replaced, so the bytes it hands out stay put.
class PlatformColourManagerImpl : public ColourManagerImpl_IF {
public:
    /// The factory registered with ColourManagerBody; the caller owns the result.
    static std::unique_ptr<ColourManagerImpl_IF> create();

    PlatformColourManagerImpl();
    ~PlatformColourManagerImpl() override;

    bool init() override;
    /// Wraps a PlatformColourValue; null for null, for another platform's object or for a
    /// value that is not usable.
    std::unique_ptr<Colour_IF> createColour(const PlatformColourObject* platformColour) override;
    std::unique_ptr<Colour_IF> createColourUnregistered(const PlatformColourObject* platformColour) override;
    std::unique_ptr<Colour_IF> createRGBColour(double red, double green, double blue) override;
    std::string registerICCProfile(const uint8_t* bytes, size_t count) override;
    std::string registerStandardColourSpace(const std::string& colourSpaceId) override;
    std::unique_ptr<Colour_IF> createColourInSpace(const std::string& displayName,
                                                   const std::string& colourSpaceId,
                                                   const std::vector<double>& components) override;
    std::string getPlatformName() const override;
    void getICCProfile(const std::string& displayName, const uint8_t*& bytes, size_t& count) const override;
    std::unique_ptr<Colour_IF> convertToCalibratedRGB(const Colour_IF& colour) override;

private:
    struct ProfileEntry {
        std::vector<uint8_t> bytes;   ///< empty: the space has no profile
        /// The space made from the bytes, on first need.
        std::shared_ptr<const PlatformColourSpace> iccSpace;
    };

    void registerSpace(const PlatformColourSpace& space);
    /// The space a stored colour of a non-standard id lives in.
    std::shared_ptr<const PlatformColourSpace> spaceForName(const std::string& displayName);
    static std::unique_ptr<PlatformColour> wrap(const PlatformColourObject* platformColour);

    std::map<std::string, ProfileEntry> m_profiles;
};

} // namespace Q7_NS

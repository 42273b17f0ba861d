#pragma once

#include "core_engine/foundation/q7_seam.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class Colour_IF;
class PlatformColourObject;

/// The stored colour-space ids and the platform context under which colour spaces are recorded.
inline constexpr const char* kCalibratedWhiteColourSpaceId = "NSCalibratedWhiteColorSpace";
inline constexpr const char* kCalibratedRGBColourSpaceId = "NSCalibratedRGBColorSpace";
inline constexpr const char* kDeviceWhiteColourSpaceId = "NSDeviceWhiteColorSpace";
inline constexpr const char* kDeviceRGBColourSpaceId = "NSDeviceRGBColorSpace";
inline constexpr const char* kDeviceCMYKColourSpaceId = "NSDeviceCMYKColorSpace";
inline constexpr const char* kPlatformColourContext = "osx";

/// The platform's colour factory and colour-space profile table behind ColourManagerBody.
/// "Registering" a colour space records its ICC profile (or no profile) under its display
/// name the first time that name is seen; entries are never replaced.
class ColourManagerImpl_IF {
public:
    virtual ~ColourManagerImpl_IF() = default;

    /// Called once, before any other operation; false when the manager cannot work.
    virtual bool init() = 0;
    /// `platformColour` is a colour object of this platform; registers its colour space.
    /// Null when it cannot be wrapped, null or another platform's object (never throws).
    virtual std::unique_ptr<Colour_IF> createColour(const PlatformColourObject* platformColour) = 0;
    /// As createColour without registering anything.
    virtual std::unique_ptr<Colour_IF> createColourUnregistered(const PlatformColourObject* platformColour) = 0;
    /// Calibrated (generic) RGB with alpha 1; registers its colour space.
    virtual std::unique_ptr<Colour_IF> createRGBColour(double red, double green, double blue) = 0;
    /// Makes a colour space from ICC bytes (not taken over: the caller keeps them), registers
    /// it and returns its display name. Throws when the bytes are not a usable profile.
    virtual std::string registerICCProfile(const uint8_t* bytes, size_t count) = 0;
    /// The colour space of a stored id (generic RGB for an unknown id), registered; its name.
    virtual std::string registerStandardColourSpace(const std::string& colourSpaceId) = 0;
    /// A colour from stored values: the five standard ids select their space; any other id
    /// uses the profile registered under `displayName` (generic grey when none) with as many
    /// components as that space has. Null when no colour can be made.
    virtual std::unique_ptr<Colour_IF> createColourInSpace(const std::string& displayName,
                                                           const std::string& colourSpaceId,
                                                           const std::vector<double>& components) = 0;
    /// The context recorded with colour spaces: "osx".
    virtual std::string getPlatformName() const = 0;
    /// Profile bytes registered under `displayName`, owned by this manager and valid while it
    /// lives; (null, 0) when nothing or no profile is registered under the name.
    virtual void getICCProfile(const std::string& displayName, const uint8_t*& bytes,
                               size_t& count) const = 0;
    /// The colour in calibrated RGB (its colour space is not registered).
    virtual std::unique_ptr<Colour_IF> convertToCalibratedRGB(const Colour_IF& colour) = 0;

protected:
    ColourManagerImpl_IF() = default;
    ColourManagerImpl_IF(const ColourManagerImpl_IF&) = default;
    ColourManagerImpl_IF& operator=(const ColourManagerImpl_IF&) = default;
};

/// Makes the platform colour manager (the integration layer supplies
/// PlatformColourManagerImpl::create to the engine's start-up). ColourManagerBody uses the
/// installed one when it is made and at every reset.
using ColourManagerImplFactory = std::function<std::unique_ptr<ColourManagerImpl_IF>()>;
using ColourPlatformSeam = Seam<ColourManagerImplFactory>;

} // namespace Q7_NS

#pragma once

#include "core_engine/styles/q7_colour_manager_impl_if.h"
#include "integration/q7_platform_handles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// The id stored for a colour in a space made from an ICC profile.
inline constexpr const char* kCustomColourSpaceId = "NSCustomColorSpace";

/// A colour space: the calibrated ones are ICC profiles built here (sRGB, and grey with
/// gamma 2.2 on the D50 white), the device ones hold plain numbers and no profile, and
/// the custom ones come from ICC bytes and are named by the profile's description.
/// Immutable once made and shared by the colours in it, so colours outlive their manager.
class PlatformColourSpace {
public:
    enum class Kind { CalibratedWhite, CalibratedRGB, DeviceWhite, DeviceRGB, DeviceCMYK, ICC };

    /// The process-wide space of a standard kind (not ICC).
    static std::shared_ptr<const PlatformColourSpace> standard(Kind kind);
    /// The space of a stored id; null for an id outside the five standard ones.
    static std::shared_ptr<const PlatformColourSpace> forId(const std::string& id);
    /// A space from ICC profile bytes, which are copied. Throws Q7DomainError when lcms2
    /// cannot read them or the profile cannot turn colours into RGB.
    static std::shared_ptr<const PlatformColourSpace> fromICC(const uint8_t* bytes, size_t count);

    PlatformColourSpace(const PlatformColourSpace&) = delete;
    PlatformColourSpace& operator=(const PlatformColourSpace&) = delete;
    ~PlatformColourSpace();

    Kind kind() const { return m_kind; }
    /// The display name, the key of the manager's profile table.
    const std::string& name() const { return m_name; }
    /// The stored id ("NSCalibratedRGBColorSpace", ..., "NSCustomColorSpace").
    const std::string& id() const { return m_id; }
    /// Colour components without alpha.
    size_t componentCount() const { return m_components; }
    /// The ICC profile bytes; empty for a device space.
    const std::vector<uint8_t>& profileData() const { return m_profileData; }

    /// The colour (componentCount() values, nominally 0 to 1) in calibrated RGB, clamped to
    /// 0 to 1. Safe to call from several threads.
    void toCalibratedRGB(const double* components, double rgb[3]) const;

private:
    PlatformColourSpace(Kind kind, std::string id, std::string name, size_t components);
    static std::shared_ptr<PlatformColourSpace> calibrated(Kind kind);
    /// Reads the profile's colour model and makes the transform to sRGB; false when lcms2
    /// cannot.
    bool prepareTransform();

    Kind m_kind;
    std::string m_id;
    std::string m_name;
    size_t m_components;
    std::vector<uint8_t> m_profileData;
    CmsProfilePtr m_profile;
    uint32_t m_inputFormat = 0;
    double m_inputScale = 1.0;   // lcms2 takes inks in percent
    CmsTransformPtr m_toRGB;
};

/// The display names of the standard spaces.
inline constexpr const char* kCalibratedRGBName = "sRGB IEC61966-2.1";
inline constexpr const char* kCalibratedWhiteName = "Generic Gray Gamma 2.2 Profile";
inline constexpr const char* kDeviceRGBName = "Device RGB";
inline constexpr const char* kDeviceWhiteName = "Device Gray";
inline constexpr const char* kDeviceCMYKName = "Device CMYK";

} // namespace Q7_NS

#include "integration/colour/q7_platform_colour_space.h"

#include "core_engine/foundation/q7_exception.h"

#include <lcms2_plugin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace Q7_NS {

namespace {

// Perceptual is lcms2's (and transicc's) default; matrix-shaper profiles treat every
// intent alike, and lcms2 falls back to a supported intent for table-based ones.
constexpr cmsUInt32Number kIntent = INTENT_PERCEPTUAL;

const char* standardName(PlatformColourSpace::Kind kind)
{
    switch (kind) {
    case PlatformColourSpace::Kind::CalibratedWhite: return kCalibratedWhiteName;
    case PlatformColourSpace::Kind::CalibratedRGB: return kCalibratedRGBName;
    case PlatformColourSpace::Kind::DeviceWhite: return kDeviceWhiteName;
    case PlatformColourSpace::Kind::DeviceRGB: return kDeviceRGBName;
    case PlatformColourSpace::Kind::DeviceCMYK: return kDeviceCMYKName;
    case PlatformColourSpace::Kind::ICC: break;
    }
    throw Q7ProgramError("PlatformColourSpace", "standardName()", "an ICC space has no standard name");
}

// lcms2 sizes some tables by counts read from the profile before checking them against the
// tag that holds them, so a damaged profile of a few hundred bytes can claim hundreds of
// megabytes. Profiles from documents are read in a context whose allocations stop well
// above what any real profile or transform needs.
constexpr cmsUInt32Number kMaxLcmsAllocation = 64u << 20;

void* boundedMalloc(cmsContext, cmsUInt32Number size)
{
    return size > kMaxLcmsAllocation ? nullptr : std::malloc(size);
}

void* boundedRealloc(cmsContext, void* block, cmsUInt32Number size)
{
    return size > kMaxLcmsAllocation ? nullptr : std::realloc(block, size);
}

void boundedFree(cmsContext, void* block)
{
    std::free(block);
}

cmsContext documentProfileContext()
{
    static cmsPluginMemHandler handler = {
        {cmsPluginMagicNumber, LCMS_VERSION, cmsPluginMemHandlerSig, nullptr},
        boundedMalloc, boundedFree, boundedRealloc, nullptr, nullptr, nullptr};
    static const cmsContext context = cmsCreateContext(&handler, nullptr);
    return context;
}

CmsProfilePtr& srgbProfile()
{
    static CmsProfilePtr profile(cmsCreate_sRGBProfile());
    return profile;
}

// The same grey as transicc's built-in "*Gray22".
CmsProfilePtr makeGrey22Profile()
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    CmsProfilePtr profile(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
    cmsFreeToneCurve(gamma);
    return profile;
}

void setDescription(cmsHPROFILE profile, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", text);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
}

std::vector<uint8_t> saveProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return {};
    std::vector<uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    bytes.resize(size);
    return bytes;
}

// A built-in profile carries this creation date, not the time it was made: lcms2 stamps a
// new profile with the clock, and a document saved in two runs must hold the same bytes.
constexpr uint16_t kBuiltInProfileDate[6] = {2000, 1, 1, 0, 0, 0};
constexpr std::size_t kHeaderDateOffset = 24;
constexpr std::size_t kHeaderIdOffset = 84;
constexpr std::size_t kHeaderIdSize = 16;

// The profile as saved, with the fixed creation date, read back so that every later save
// (and the MD5 profile identifier, when lcms2 writes one) agrees with the stored bytes.
CmsProfilePtr withFixedCreationDate(CmsProfilePtr profile, std::vector<uint8_t>& bytes)
{
    bytes = saveProfile(profile.get());
    if (bytes.size() < kHeaderIdOffset + kHeaderIdSize)
        return nullptr;
    for (std::size_t i = 0; i < 6; ++i) {
        bytes[kHeaderDateOffset + 2 * i] = static_cast<uint8_t>(kBuiltInProfileDate[i] >> 8);
        bytes[kHeaderDateOffset + 2 * i + 1] = static_cast<uint8_t>(kBuiltInProfileDate[i] & 0xff);
    }
    const bool hasId = std::any_of(bytes.begin() + kHeaderIdOffset, bytes.begin() + kHeaderIdOffset + kHeaderIdSize,
                                   [](uint8_t byte) { return byte != 0; });
    CmsProfilePtr stamped(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
    if (!stamped)
        return nullptr;
    if (hasId)
        cmsMD5computeID(stamped.get());
    bytes = saveProfile(stamped.get());
    return stamped;
}

std::string descriptionOf(cmsHPROFILE profile)
{
    const cmsUInt32Number size = cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", nullptr, 0);
    std::string text;
    if (size > 0) {
        text.resize(size);
        cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text.data(), size);
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    }
    if (!text.empty())
        return text;
    // A profile without a description still needs a name of its own: its MD5 digest.
    cmsUInt8Number digest[16] = {};
    cmsMD5computeID(profile);
    cmsGetHeaderProfileID(profile, digest);
    std::string name = "ICC profile ";
    char hex[3];
    for (cmsUInt8Number byte : digest) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        name += hex;
    }
    return name;
}

// lcms2 takes floating-point inks (CMY, CMYK and the spaces of five and more colourants)
// in percent, every other model on 0 to 1.
bool isInkSpace(cmsUInt32Number format)
{
    switch (T_COLORSPACE(format)) {
    case PT_CMY: case PT_CMYK:
    case PT_MCH5: case PT_MCH6: case PT_MCH7: case PT_MCH8: case PT_MCH9: case PT_MCH10:
    case PT_MCH11: case PT_MCH12: case PT_MCH13: case PT_MCH14: case PT_MCH15:
        return true;
    default:
        return false;
    }
}

// The colour-space field of an ICC header (bytes 16 to 19, big-endian), as a plain number:
// a damaged profile may hold a value that is none of lcms2's signatures, and such a value
// must never be held in lcms2's enum type.
std::optional<cmsUInt32Number> colourSpaceField(const uint8_t* profile, size_t count)
{
    constexpr size_t kField = 16;
    if (profile == nullptr || count < kField + 4)
        return std::nullopt;
    const uint8_t* field = profile + kField;
    return static_cast<cmsUInt32Number>(field[0]) << 24 | static_cast<cmsUInt32Number>(field[1]) << 16 |
           static_cast<cmsUInt32Number>(field[2]) << 8 | field[3];
}

// lcms2's signature for a raw colour-space field, only when the field names one of them.
std::optional<cmsColorSpaceSignature> knownColourSpace(std::optional<cmsUInt32Number> field)
{
    static constexpr cmsColorSpaceSignature kKnown[] = {
        cmsSigXYZData, cmsSigLabData, cmsSigLuvData, cmsSigYCbCrData, cmsSigYxyData, cmsSigRgbData,
        cmsSigGrayData, cmsSigHsvData, cmsSigHlsData, cmsSigCmykData, cmsSigCmyData,
        cmsSigMCH1Data, cmsSigMCH2Data, cmsSigMCH3Data, cmsSigMCH4Data, cmsSigMCH5Data,
        cmsSigMCH6Data, cmsSigMCH7Data, cmsSigMCH8Data, cmsSigMCH9Data, cmsSigMCHAData,
        cmsSigMCHBData, cmsSigMCHCData, cmsSigMCHDData, cmsSigMCHEData, cmsSigMCHFData,
        cmsSigNamedData, cmsSig1colorData, cmsSig2colorData, cmsSig3colorData, cmsSig4colorData,
        cmsSig5colorData, cmsSig6colorData, cmsSig7colorData, cmsSig8colorData, cmsSig9colorData,
        cmsSig10colorData, cmsSig11colorData, cmsSig12colorData, cmsSig13colorData,
        cmsSig14colorData, cmsSig15colorData, cmsSigLuvKData,
    };
    if (!field)
        return std::nullopt;
    for (cmsColorSpaceSignature known : kKnown) {
        if (static_cast<cmsUInt32Number>(known) == *field)
            return known;
    }
    return std::nullopt;
}

double clampUnit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

PlatformColourSpace::PlatformColourSpace(Kind kind, std::string id, std::string name, size_t components)
    : m_kind(kind), m_id(std::move(id)), m_name(std::move(name)), m_components(components)
{
}

PlatformColourSpace::~PlatformColourSpace() = default;

std::shared_ptr<PlatformColourSpace> PlatformColourSpace::calibrated(Kind kind)
{
    const bool rgb = kind == Kind::CalibratedRGB;
    std::shared_ptr<PlatformColourSpace> space(new PlatformColourSpace(kind,
        rgb ? kCalibratedRGBColourSpaceId : kCalibratedWhiteColourSpaceId, standardName(kind), rgb ? 3 : 1));
    space->m_profile = rgb ? CmsProfilePtr(cmsCreate_sRGBProfile()) : makeGrey22Profile();
    if (!space->m_profile)
        throw Q7ProgramError("PlatformColourSpace", "calibrated()", "lcms2 made no profile");
    // The profile names itself as the space does, so that reading its bytes back from a
    // document gives the same name.
    setDescription(space->m_profile.get(), space->m_name.c_str());
    space->m_profile = withFixedCreationDate(std::move(space->m_profile), space->m_profileData);
    if (!space->m_profile)
        throw Q7ProgramError("PlatformColourSpace", "calibrated()", "lcms2 could not save the profile");
    if (!space->prepareTransform())
        throw Q7ProgramError("PlatformColourSpace", "calibrated()", "lcms2 made no transform");
    return space;
}

std::shared_ptr<const PlatformColourSpace> PlatformColourSpace::standard(Kind kind)
{
    static const std::shared_ptr<const PlatformColourSpace> calibratedWhite = calibrated(Kind::CalibratedWhite);
    static const std::shared_ptr<const PlatformColourSpace> calibratedRGB = calibrated(Kind::CalibratedRGB);
    static const std::shared_ptr<const PlatformColourSpace> deviceWhite(
        new PlatformColourSpace(Kind::DeviceWhite, kDeviceWhiteColourSpaceId, kDeviceWhiteName, 1));
    static const std::shared_ptr<const PlatformColourSpace> deviceRGB(
        new PlatformColourSpace(Kind::DeviceRGB, kDeviceRGBColourSpaceId, kDeviceRGBName, 3));
    static const std::shared_ptr<const PlatformColourSpace> deviceCMYK(
        new PlatformColourSpace(Kind::DeviceCMYK, kDeviceCMYKColourSpaceId, kDeviceCMYKName, 4));
    switch (kind) {
    case Kind::CalibratedWhite: return calibratedWhite;
    case Kind::CalibratedRGB: return calibratedRGB;
    case Kind::DeviceWhite: return deviceWhite;
    case Kind::DeviceRGB: return deviceRGB;
    case Kind::DeviceCMYK: return deviceCMYK;
    case Kind::ICC: break;
    }
    throw Q7ProgramError("PlatformColourSpace", "standard()", "an ICC space is not standard");
}

std::shared_ptr<const PlatformColourSpace> PlatformColourSpace::forId(const std::string& id)
{
    if (id == kCalibratedWhiteColourSpaceId) return standard(Kind::CalibratedWhite);
    if (id == kCalibratedRGBColourSpaceId) return standard(Kind::CalibratedRGB);
    if (id == kDeviceWhiteColourSpaceId) return standard(Kind::DeviceWhite);
    if (id == kDeviceRGBColourSpaceId) return standard(Kind::DeviceRGB);
    if (id == kDeviceCMYKColourSpaceId) return standard(Kind::DeviceCMYK);
    return nullptr;
}

std::shared_ptr<const PlatformColourSpace> PlatformColourSpace::fromICC(const uint8_t* bytes, size_t count)
{
    if (!bytes || count == 0 || count > UINT32_MAX)
        throw Q7DomainError("PlatformColourSpace", "fromICC()", "no profile bytes");
    // lcms2 copies the bytes, so the caller keeps its own.
    CmsProfilePtr profile(
        cmsOpenProfileFromMemTHR(documentProfileContext(), bytes, static_cast<cmsUInt32Number>(count)));
    if (!profile)
        throw Q7DomainError("PlatformColourSpace", "fromICC()", "not an ICC profile");
    const std::optional<cmsColorSpaceSignature> model =
        knownColourSpace(colourSpaceField(bytes, count));
    if (!model)
        throw Q7DomainError("PlatformColourSpace", "fromICC()", "the profile cannot convert colours to RGB");
    const cmsUInt32Number channels = cmsChannelsOf(*model);
    if (channels < 1 || channels > 9)
        throw Q7DomainError("PlatformColourSpace", "fromICC()", "unsupported number of colour components");
    std::shared_ptr<PlatformColourSpace> space(
        new PlatformColourSpace(Kind::ICC, kCustomColourSpaceId, descriptionOf(profile.get()), channels));
    space->m_profile = std::move(profile);
    space->m_profileData.assign(bytes, bytes + count);
    if (!space->prepareTransform())
        throw Q7DomainError("PlatformColourSpace", "fromICC()", "the profile cannot convert colours to RGB");
    return space;
}

bool PlatformColourSpace::prepareTransform()
{
    const std::optional<cmsColorSpaceSignature> model = knownColourSpace(colourSpaceField(m_profileData.data(), m_profileData.size()));
    if (!model)
        return false;
    const cmsColorSpaceSignature signature = *model;
    switch (signature) {
    case cmsSigGrayData: m_inputFormat = TYPE_GRAY_DBL; break;
    case cmsSigRgbData: m_inputFormat = TYPE_RGB_DBL; break;
    case cmsSigCmykData: m_inputFormat = TYPE_CMYK_DBL; break;
    default: {
        const int model = _cmsLCMScolorSpace(signature);
        if (model < 0)
            return false;
        m_inputFormat = COLORSPACE_SH(model) | CHANNELS_SH(m_components) | BYTES_SH(0) | FLOAT_SH(1);
        break;
    }
    }
    m_inputScale = isInkSpace(m_inputFormat) ? 100.0 : 1.0;
    // No cache: a cached transform may not be shared between threads.
    m_toRGB.reset(cmsCreateTransform(m_profile.get(), m_inputFormat, srgbProfile().get(), TYPE_RGB_DBL,
                                     kIntent, cmsFLAGS_NOCACHE));
    return m_toRGB != nullptr;
}

void PlatformColourSpace::toCalibratedRGB(const double* components, double rgb[3]) const
{
    // Device spaces are plain numbers: they map onto calibrated RGB unchanged, grey as three
    // equal values and CMYK by the naive complement.
    switch (m_kind) {
    case Kind::CalibratedRGB:
    case Kind::DeviceRGB:
        for (int i = 0; i < 3; ++i)
            rgb[i] = clampUnit(components[i]);
        return;
    case Kind::DeviceWhite:
        rgb[0] = rgb[1] = rgb[2] = clampUnit(components[0]);
        return;
    case Kind::DeviceCMYK: {
        const double black = clampUnit(components[3]);
        for (int i = 0; i < 3; ++i)
            rgb[i] = (1.0 - clampUnit(components[i])) * (1.0 - black);
        return;
    }
    case Kind::CalibratedWhite:
    case Kind::ICC:
        break;
    }
    double input[9] = {};
    for (size_t i = 0; i < m_components; ++i)
        input[i] = components[i] * m_inputScale;
    cmsDoTransform(m_toRGB.get(), input, rgb, 1);
    for (int i = 0; i < 3; ++i)
        rgb[i] = clampUnit(rgb[i]);
}

} // namespace Q7_NS

/*
 * Exercises the colour manager with ICC profiles that the helpers build in memory through lcms2.
 * Each test initialises a manager before using it; registering a profile or creating a colour can
 * add a named entry to its table, which getICCProfile and createColourInSpace then look up.
 * Conversions to calibrated RGB are checked against the transicc tool, against plain arithmetic
 * for device spaces, and against a direct lcms2 transform for ink profiles. Other tests feed in
 * damaged profiles, unusable platform objects and colours that live longer than their manager.
 */
#include "integration/colour/q7_platform_colour_manager.h"

#include "core_engine/foundation/q7_exception.h"
#include "integration/q7_platform_handles.h"
#include "support/fake_colours.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace Q7_NS;

namespace {

// Serialises a profile after giving it the description under which the manager will register it.
// The handle stays with the caller, who must still close it.
std::vector<uint8_t> profileBytes(cmsHPROFILE profile, const char* description)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    // cmsWriteTag stores its own copy of the text, so the original is released here.
    cmsMLUfree(mlu);
    cmsUInt32Number size = 0;
    // With a null buffer lcms2 only reports the size needed; the second call fills a buffer of
    // exactly that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

// An RGB space unlike sRGB: wide primaries and gamma 1.8.
std::vector<uint8_t> wideRGBProfile(const char* description = "Test Wide RGB 1.8", double gammaValue = 1.8)
{
    cmsCIExyY white = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, gammaValue);
    // One curve serves all three channels. Profile creation copies it, so it is freed once, and
    // not once per array element.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    CmsProfilePtr profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(gamma);
    return profileBytes(profile.get(), description);
}

// Gamma 1.0 makes the values proportional to light, so a conversion that ignored the profile would
// show clearly: 0.3 here is about 0.58 in sRGB.
std::vector<uint8_t> linearGreyProfile()
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.0);
    CmsProfilePtr profile(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
    cmsFreeToneCurve(gamma);
    return profileBytes(profile.get(), "Test Linear Grey");
}

// An output profile of inks (CMY, CMYK) whose every ink darkens a neutral grey, as a
// table of Lab values at the corners.
std::vector<uint8_t> inkProfile(cmsColorSpaceSignature space, cmsUInt32Number inks, const char* description)
{
    CmsProfilePtr profile(cmsCreateProfilePlaceholder(nullptr));
    // The version settles how Lab is coded in 16 bits: in version 2 profiles 0xFF00 is lightness
    // 100 and 0x8000 is zero for a and b, which the table below relies on.
    cmsSetProfileVersion(profile.get(), 2.1);
    cmsSetDeviceClass(profile.get(), cmsSigOutputClass);
    cmsSetColorSpace(profile.get(), space);
    cmsSetPCS(profile.get(), cmsSigLabData);
    std::vector<cmsUInt16Number> table;
    // Each bit of corner is one ink, absent or full, so the loop visits every combination. Which
    // bit belongs to which ink does not matter, since only their number sets the lightness: two
    // inks give 100 - 40 = 60, stored as 39168.
    for (cmsUInt32Number corner = 0; corner < (1u << inks); ++corner) {
        const double lightness = 100.0 - 20.0 * std::popcount(corner);
        table.push_back(static_cast<cmsUInt16Number>(0xFF00 * lightness / 100.0));
        table.push_back(0x8000);
        table.push_back(0x8000);
    }
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, inks, 3);
    // Two grid points per ink and three outputs need 2^inks * 3 values, 48 for CMYK, which is just
    // what the loop has filled in. Colours between the corners are interpolated.
    cmsPipelineInsertStage(lut, cmsAT_BEGIN, cmsStageAllocCLut16bit(nullptr, 2, inks, 3, table.data()));
    cmsWriteTag(profile.get(), cmsSigAToB0Tag, lut);
    // The pipeline owns the stage inserted into it and the tag holds a copy, so this one call
    // releases both.
    cmsPipelineFree(lut);
    cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());
    return profileBytes(profile.get(), description);
}

/// A profile written to a temporary file for transicc, removed again at the end.
class ProfileFile {
public:
    explicit ProfileFile(const std::vector<uint8_t>& bytes)
    {
        // mkstemp writes the unique name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/q7_profile_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("cannot write a temporary profile");
        close(fd);
        m_path = name;
    }
    ~ProfileFile() { std::remove(m_path.c_str()); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

/// lcms2's own calculator: converts values given on its 0 to 255 scale into sRGB, clipped
/// to the sRGB range as our conversion is.
std::vector<double> transicc(const std::string& input, const std::vector<double>& values)
{
    std::ostringstream command;
    // The numbers travel through a shell pipe as text, scaled from fractions to the 0 to 255
    // range; the answer comes back on that same scale.
    command << "printf '";
    for (double v : values)
        command << v * 255.0 << ' ';
    // A profile name that begins with an asterisk is one of transicc's built-in profiles; any
    // other is taken as a file path, which is why ProfileFile exists.
    command << "\\n' | transicc -n -i" << input << " -o*sRGB -s 2>/dev/null";
    FILE* pipe = popen(command.str().c_str(), "r");
    if (!pipe)
        throw std::runtime_error("transicc did not run");
    std::vector<double> rgb(3, -1.0);
    const int read = std::fscanf(pipe, "%lf %lf %lf", &rgb[0], &rgb[1], &rgb[2]);
    pclose(pipe);
    // popen succeeds as soon as the shell starts, even when transicc is not installed, so a
    // missing tool is noticed only here, by the lack of three numbers.
    if (read != 3)
        throw std::runtime_error("transicc gave no answer for " + input);
    return rgb;
}

// Reads the three channels of an RGB colour and leaves out the component that follows them.
std::vector<double> rgbOf(const Colour_IF& colour)
{
    return {colour.getComponent(0), colour.getComponent(1), colour.getComponent(2)};
}

} // namespace

TEST(PlatformColourManagerImpl, StoredIdsSelectTheirSpaceAndComponentCount)
{
    PlatformColourManagerImpl manager;
    ASSERT_TRUE(manager.init());
    EXPECT_EQ(manager.getPlatformName(), "osx");
    struct Case {
        const char* id;
        size_t count;
    };
    // The count is what each id must yield, whatever number of values the caller passes.
    const Case cases[] = {
        {"NSCalibratedWhiteColorSpace", 1},
        {"NSCalibratedRGBColorSpace", 3},
        {"NSDeviceWhiteColorSpace", 1},
        {"NSDeviceRGBColorSpace", 3},
        {"NSDeviceCMYKColorSpace", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The display name is ignored for a standard id.
        std::unique_ptr<Colour_IF> colour =
            manager.createColourInSpace("Test Wide RGB 1.8", c.id, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8});
        ASSERT_TRUE(colour);
        EXPECT_EQ(colour->getColourSpaceId(), c.id);
        EXPECT_EQ(colour->getColourSpaceName(), manager.registerStandardColourSpace(c.id));
        EXPECT_EQ(colour->getClassName(), "PlatformColour");
        ASSERT_EQ(colour->getNumberOfColourComponents(), c.count);
        // Eight values are offered and each space keeps the leading ones it needs, so the last
        // kept is 0.1 times the count, 0.4 for CMYK. The index just past them is still valid and
        // reads 1.0, not the next value offered; one further throws.
        EXPECT_DOUBLE_EQ(colour->getComponent(c.count - 1), 0.1 * static_cast<double>(c.count));
        EXPECT_EQ(colour->getComponent(c.count), 1.0);
        EXPECT_THROW(colour->getComponent(c.count + 1), Q7RangeError);
    }
    // An id outside the five above gives the calibrated RGB space instead of an error.
    EXPECT_EQ(manager.registerStandardColourSpace("NSPatternColorSpace"), kCalibratedRGBName);
}

TEST(PlatformColourManagerImpl, ProfilesAreRegisteredOnceAndDeviceSpacesHaveNone)
{
    PlatformColourManagerImpl manager;
    manager.init();
    std::unique_ptr<Colour_IF> red = manager.createRGBColour(1, 0, 0);
    const uint8_t* first = nullptr;
    size_t firstCount = 0;
    manager.getICCProfile(red->getColourSpaceName(), first, firstCount);
    ASSERT_NE(first, nullptr);
    manager.createRGBColour(0, 1, 0);
    manager.registerStandardColourSpace("NSCalibratedRGBColorSpace");
    const uint8_t* again = nullptr;
    size_t againCount = 0;
    manager.getICCProfile(red->getColourSpaceName(), again, againCount);
    // Comparing addresses and not contents shows that later use of the space did not rebuild the
    // entry, so a pointer obtained earlier still refers to it.
    EXPECT_EQ(again, first);
    EXPECT_EQ(againCount, firstCount);
    // The bytes name the space as the space names itself, so a document's copy reads back
    // to the same table entry.
    EXPECT_EQ(manager.registerICCProfile(first, firstCount), kCalibratedRGBName);

    const std::string device = manager.registerStandardColourSpace("NSDeviceRGBColorSpace");
    // Both outputs start with values that no lookup would produce, so the checks prove that null
    // and 0 were written and not merely left in place.
    const uint8_t* none = reinterpret_cast<const uint8_t*>(1);
    size_t noneCount = 7;
    manager.getICCProfile(device, none, noneCount);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(noneCount, 0u);
    // An unknown name is answered just like a space without a profile; it does not throw.
    manager.getICCProfile("never registered", none, noneCount);
    EXPECT_EQ(none, nullptr);
}

TEST(PlatformColourManagerImpl, ICCProfileBytesAreCopiedAndNamedByTheirDescription)
{
    PlatformColourManagerImpl manager;
    manager.init();
    std::vector<uint8_t> bytes = wideRGBProfile();
    const std::vector<uint8_t> original = bytes;
    EXPECT_EQ(manager.registerICCProfile(bytes.data(), bytes.size()), "Test Wide RGB 1.8");
    // Wiping the caller's buffer would show through in the lookup below if the manager had kept a
    // pointer to it.
    std::fill(bytes.begin(), bytes.end(), 0);

    const uint8_t* kept = nullptr;
    size_t count = 0;
    manager.getICCProfile("Test Wide RGB 1.8", kept, count);
    ASSERT_EQ(count, original.size());
    EXPECT_TRUE(std::equal(original.begin(), original.end(), kept));

    // A second profile of the same name leaves the first in place.
    const std::vector<uint8_t> renamed = wideRGBProfile("Test Wide RGB 1.8", 2.4);
    // The two profiles share a name but differ in gamma. Were their bytes equal, the comparison
    // below could not tell which one was kept.
    ASSERT_NE(renamed, original);
    manager.registerICCProfile(renamed.data(), renamed.size());
    manager.getICCProfile("Test Wide RGB 1.8", kept, count);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), kept));

    std::unique_ptr<Colour_IF> colour = manager.createColourInSpace("Test Wide RGB 1.8", kCustomColourSpaceId, {0.2, 0.4, 0.6});
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->getColourSpaceId(), "NSCustomColorSpace");
    EXPECT_EQ(colour->getColourSpaceName(), "Test Wide RGB 1.8");
    EXPECT_EQ(colour->getNumberOfColourComponents(), 3u);

    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Bytes that are no profile and an empty buffer with a null pointer end in the same error
    // type.
    EXPECT_THROW(manager.registerICCProfile(junk, sizeof junk), Q7DomainError);
    EXPECT_THROW(manager.registerICCProfile(nullptr, 0), Q7DomainError);
}

TEST(PlatformColourManagerImpl, DamagedColourSpaceFieldIsRefusedAsUnconvertible)
{
    // Header bytes 16 to 19 name the profile's colour space; lcms2 opens the profile whatever
    // they hold. Values beyond every lcms2 signature (the top bit set) must never reach its
    // enum type.
    const uint32_t fields[] = {0xFFFFFFFFu, 0x80000000u, 0x41424344u /* 'ABCD' */};
    for (uint32_t field : fields) {
        SCOPED_TRACE(field);
        std::vector<uint8_t> bytes = wideRGBProfile("Test Damaged Space");
        // ICC numbers are big-endian. For 0x41424344 the shifts 24, 16, 8 and 0 put 0x41 in byte
        // 16 and 0x44 in byte 19.
        for (int i = 0; i < 4; ++i)
            bytes[16 + i] = static_cast<uint8_t>(field >> (24 - 8 * i));
        // A new manager per value keeps a profile that was wrongly accepted in one round from
        // affecting the lookup in the next.
        PlatformColourManagerImpl manager;
        manager.init();
        // Caught by hand because the message matters as well: a domain error raised for another
        // reason must not pass.
        try {
            manager.registerICCProfile(bytes.data(), bytes.size());
            ADD_FAILURE() << "a profile of an unknown colour space was accepted";
        } catch (const Q7DomainError& e) {
            EXPECT_NE(std::string(e.what()).find("the profile cannot convert colours to RGB"), std::string::npos)
                << e.what();
        }
        const uint8_t* kept = nullptr;
        size_t count = 0;
        // A refused profile must leave no entry under its name, or later colours would be created
        // in a space that cannot be converted.
        manager.getICCProfile("Test Damaged Space", kept, count);
        EXPECT_EQ(count, 0u);
    }
}

namespace {

uint32_t bigEndian32(const std::vector<uint8_t>& bytes, size_t at)
{
    // The bytes are widened before shifting, as a top byte of 0x80 or more shifted by 24 would not
    // fit a signed int. Reading through at() makes an offset past the end throw.
    return uint32_t(bytes.at(at)) << 24 | uint32_t(bytes.at(at + 1)) << 16 | uint32_t(bytes.at(at + 2)) << 8 |
           bytes.at(at + 3);
}

/// The highest resident memory of this process since the last reset, in kB.
long peakResidentKB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The label is six characters long; stol then skips the blanks before the number and stops
        // at the unit behind it.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

} // namespace

TEST(PlatformColourManagerImpl, DamagedRecordCountDoesNotClaimHugeMemory)
{
    // The description of a few hundred bytes claims 33 million records; lcms2 allocates and
    // clears a record table of that size before comparing it with the tag (found by fuzzing:
    // 400 MB and seconds for one 348-byte profile).
    std::vector<uint8_t> bytes = linearGreyProfile();
    // After the 128-byte header come the tag count and, from byte 132, entries of 12 bytes holding
    // signature, offset and size. Entry 2 therefore starts at 156 and its offset is read at 160.
    const uint32_t tags = bigEndian32(bytes, 128);
    size_t description = 0;
    for (uint32_t i = 0; i < tags; ++i) {
        if (bigEndian32(bytes, 132 + 12 * i) == cmsSigProfileDescriptionTag)
            description = bigEndian32(bytes, 132 + 12 * i + 4);
    }
    // Offset 0 lies in the header and can belong to no tag, so it serves as the mark for not
    // found.
    ASSERT_NE(description, 0u);
    ASSERT_EQ(bigEndian32(bytes, description), uint32_t(cmsSigMultiLocalizedUnicodeType));
    // The count follows the type signature and four reserved bytes, so this is its highest byte.
    // The single record written by profileBytes turns into 33,554,433.
    bytes[description + 8] = 0x02; // record count 0x02000001

    PlatformColourManagerImpl manager;
    manager.init();
    // The temporary stream is closed at the end of the statement, so the reset has taken effect
    // before the next line reads the peak. Building the profile and starting the manager come
    // earlier to stay out of the measurement.
    std::ofstream("/proc/self/clear_refs") << "5"; // restart the peak from here
    const long before = peakResidentKB();
    ASSERT_GT(before, 0);
    std::string name;
    EXPECT_NO_THROW(name = manager.registerICCProfile(bytes.data(), bytes.size()));
    // The limit is 64 MB expressed in kB: room for ordinary allocations, yet far below what the
    // claimed record table would take.
    EXPECT_LT(peakResidentKB() - before, 64 * 1024) << "kB more at the peak";
    // The unreadable description leaves the name to the profile's digest; the space still works.
    EXPECT_EQ(name.rfind("ICC profile ", 0), 0u) << name;
    EXPECT_TRUE(manager.createColourInSpace(name, kCustomColourSpaceId, {0.5}));
}

TEST(PlatformColourManagerImpl, UnknownSpaceNameFallsBackToGenericGreyFromComponentZero)
{
    PlatformColourManagerImpl manager;
    manager.init();
    std::unique_ptr<Colour_IF> colour = manager.createColourInSpace("Nobody's Profile", kCustomColourSpaceId, {0.25, 0.5, 0.75});
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->getColourSpaceId(), "NSCalibratedWhiteColorSpace");
    ASSERT_EQ(colour->getNumberOfColourComponents(), 1u);
    // Only the first value is used. The 0.5 behind it must not slip into the trailing component,
    // which keeps its default of 1.0.
    EXPECT_EQ(colour->getComponent(0), 0.25);
    EXPECT_EQ(colour->getComponent(1), 1.0);
}

TEST(PlatformColourManagerImpl, PlatformObjectsWrapOnlyWhenUsable)
{
    PlatformColourManagerImpl manager;
    manager.init();
    // Unusable input is reported by a null result and not by an exception, here for a null pointer
    // and below for a component that is not a number.
    EXPECT_EQ(manager.createColour(nullptr), nullptr);
    PlatformColourValue bad = PlatformColourValue::make(PlatformColourSpace::forId("NSDeviceRGBColorSpace"), {0.5, std::nan(""), 0});
    EXPECT_EQ(manager.createColour(&bad), nullptr);
    // Another platform's colour object is refused, never misread as this platform's.
    const test::FakePlatformColour foreign("Device RGB", "NSDeviceRGBColorSpace", {1, 0, 0});
    EXPECT_EQ(manager.createColour(&foreign), nullptr);

    PlatformColourValue half = PlatformColourValue::make(PlatformColourSpace::forId("NSDeviceCMYKColorSpace"), {0, 0, 0, 0.5});
    // Index 4 is the place after the four inks; the value comes back as getComponent(4) further
    // down.
    half.components[4] = 0.5;
    std::unique_ptr<Colour_IF> unregistered = manager.createColourUnregistered(&half);
    ASSERT_TRUE(unregistered);
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    // Registering records the name; an unregistered colour leaves the table alone, which
    // shows in createColourInSpace's fallback for the name.
    std::unique_ptr<Colour_IF> byName = manager.createColourInSpace(kDeviceCMYKName, kCustomColourSpaceId, {0.3});
    EXPECT_EQ(byName->getColourSpaceId(), "NSCalibratedWhiteColorSpace");
    // This has to come after the lookup by name. Registered earlier, the name would be known and
    // the grey fallback would not appear.
    std::unique_ptr<Colour_IF> registered = manager.createColour(&half);
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->getComponent(4), 0.5);
    // A device space has no profile even once it is registered, so this lookup cannot reveal
    // registration; that is why the check above uses the fallback.
    manager.getICCProfile(kDeviceCMYKName, bytes, count);
    EXPECT_EQ(bytes, nullptr);

    // The platform object of a colour is accepted back.
    std::unique_ptr<Colour_IF> copy = manager.createColour(registered->getPlatformColour());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getColourSpaceId(), "NSDeviceCMYKColorSpace");
}

TEST(PlatformColourManagerImpl, ColoursOutliveTheirManager)
{
    // Declared outside the block so that it is still alive once the manager is gone.
    std::unique_ptr<Colour_IF> colour;
    {
        std::unique_ptr<ColourManagerImpl_IF> manager = PlatformColourManagerImpl::create();
        manager->init();
        const std::vector<uint8_t> bytes = wideRGBProfile();
        const std::string name = manager->registerICCProfile(bytes.data(), bytes.size());
        colour = manager->createColourInSpace(name, kCustomColourSpaceId, {0.1, 0.2, 0.3});
    }
    std::unique_ptr<Colour_IF> copy = colour->clone();
    EXPECT_EQ(copy->getColourSpaceName(), "Test Wide RGB 1.8");
    EXPECT_EQ(copy->getComponent(2), 0.3);
    // This manager has never been given the wide profile, so the conversion has to work from what
    // the colour itself carries.
    PlatformColourManagerImpl other;
    other.init();
    std::unique_ptr<Colour_IF> rgb = other.convertToCalibratedRGB(*copy);
    EXPECT_EQ(rgb->getColourSpaceId(), "NSCalibratedRGBColorSpace");
}

TEST(PlatformColourManagerImpl, ConversionsToCalibratedRGBAgreeWithTransicc)
{
    PlatformColourManagerImpl manager;
    manager.init();
    const std::vector<uint8_t> wide = wideRGBProfile();
    const std::vector<uint8_t> grey = linearGreyProfile();
    // These objects must stay alive until the loop is done, because their destructors delete the
    // files that transicc reads.
    const ProfileFile wideFile(wide);
    const ProfileFile greyFile(grey);
    const std::string wideName = manager.registerICCProfile(wide.data(), wide.size());
    const std::string greyName = manager.registerICCProfile(grey.data(), grey.size());

    struct Case {
        std::string name, id, transiccProfile;
        std::vector<double> components;
    };
    // Standard ids need no name. Calibrated white is compared with transicc's built-in grey of
    // gamma 2.2, and the custom spaces with the very bytes that were registered.
    const Case cases[] = {
        {"", "NSCalibratedWhiteColorSpace", "*Gray22", {0.0}},
        {"", "NSCalibratedWhiteColorSpace", "*Gray22", {0.25}},
        {"", "NSCalibratedWhiteColorSpace", "*Gray22", {0.5}},
        {"", "NSCalibratedWhiteColorSpace", "*Gray22", {1.0}},
        {"", "NSCalibratedRGBColorSpace", "*sRGB", {0.2, 0.5, 0.7}},
        {wideName, kCustomColourSpaceId, wideFile.path(), {0.2, 0.5, 0.7}},
        {wideName, kCustomColourSpaceId, wideFile.path(), {0.9, 0.1, 0.3}},
        {wideName, kCustomColourSpaceId, wideFile.path(), {0.5, 0.5, 0.5}},
        {greyName, kCustomColourSpaceId, greyFile.path(), {0.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transiccProfile + " " + std::to_string(c.components[0]));
        std::unique_ptr<Colour_IF> colour = manager.createColourInSpace(c.name, c.id, c.components);
        ASSERT_TRUE(colour);
        std::unique_ptr<Colour_IF> rgb = manager.convertToCalibratedRGB(*colour);
        ASSERT_EQ(rgb->getColourSpaceId(), "NSCalibratedRGBColorSpace");
        const std::vector<double> ours = rgbOf(*rgb);
        const std::vector<double> theirs = transicc(c.transiccProfile, c.components);
        // The tolerance is one step on the 0 to 255 scale, so our fractions are scaled up before
        // comparing.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(ours[i] * 255.0, theirs[i], 1.0) << "channel " << i;
    }
}

TEST(PlatformColourManagerImpl, DeviceSpacesConvertAsPlainNumbers)
{
    PlatformColourManagerImpl manager;
    manager.init();
    struct Case {
        const char* id;
        std::vector<double> components;
        double r, g, b;
    };
    // Each ink lowers its own channel and black scales all three: (1 - ink) * (1 - black). The
    // last case gives 0.5 * 0.8 = 0.4, 0.75 * 0.8 = 0.6 and 1 * 0.8 = 0.8; subtracting the sum of
    // ink and black would give 0.3 for the first.
    const Case cases[] = {
        {"NSDeviceRGBColorSpace", {0.2, 0.5, 0.7}, 0.2, 0.5, 0.7},
        {"NSDeviceWhiteColorSpace", {0.4}, 0.4, 0.4, 0.4},
        {"NSDeviceCMYKColorSpace", {0, 0, 0, 1}, 0, 0, 0},
        {"NSDeviceCMYKColorSpace", {1, 0, 0, 0}, 0, 1, 1},
        {"NSDeviceCMYKColorSpace", {0.5, 0.25, 0, 0.2}, 0.4, 0.6, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<Colour_IF> rgb = manager.convertToCalibratedRGB(*manager.createColourInSpace("", c.id, c.components));
        // No profile takes part, so the results may differ from the arithmetic only by
        // floating-point rounding.
        EXPECT_NEAR(rgb->getComponent(0), c.r, 1e-12);
        EXPECT_NEAR(rgb->getComponent(1), c.g, 1e-12);
        EXPECT_NEAR(rgb->getComponent(2), c.b, 1e-12);
        EXPECT_EQ(rgb->getComponent(3), 1.0);
    }
}

// lcms2 itself, in 16 bits where no scale is in doubt, is the reference.
TEST(PlatformColourManagerImpl, InkProfilesConvertInksGivenAsFractions)
{
    PlatformColourManagerImpl manager;
    manager.init();
    struct Case {
        cmsColorSpaceSignature space;
        cmsUInt32Number inks, format;
    };
    const Case cases[] = {
        {cmsSigCmyData, 3, TYPE_CMY_16},
        {cmsSigCmykData, 4, TYPE_CMYK_16},
    };
    // Both profiles are offered four values; the CMY one has to take the first three and leave the
    // 0.3.
    const std::vector<double> components = {0.5, 0.2, 0.1, 0.3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inks);
        const std::vector<uint8_t> bytes = inkProfile(c.space, c.inks, c.inks == 3 ? "Test CMY" : "Test CMYK");
        const std::string name = manager.registerICCProfile(bytes.data(), bytes.size());
        std::unique_ptr<Colour_IF> colour = manager.createColourInSpace(name, kCustomColourSpaceId, components);
        ASSERT_TRUE(colour);
        ASSERT_EQ(colour->getNumberOfColourComponents(), c.inks);
        const std::vector<double> ours = rgbOf(*manager.convertToCalibratedRGB(*colour));

        CmsProfilePtr input(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
        CmsProfilePtr srgb(cmsCreate_sRGBProfile());
        // The perceptual intent reads the AToB0 table, the one that inkProfile writes. The source
        // format must match the number of inks, as lcms2 takes the channel count from it.
        CmsTransformPtr transform(cmsCreateTransform(input.get(), c.format, srgb.get(), TYPE_RGB_16, INTENT_PERCEPTUAL, 0));
        ASSERT_TRUE(transform);
        cmsUInt16Number in[4], out[3];
        // Full ink is 65535 in these formats, so 0.5 becomes 32768 after rounding. All four slots
        // are filled in both cases, but the CMY format reads only three.
        for (size_t i = 0; i < 4; ++i)
            in[i] = static_cast<cmsUInt16Number>(std::lround(components[i] * 65535));
        cmsDoTransform(transform.get(), in, out, 1);
        // Both sides are fractions here, so the allowance of 1/255 is one step of an 8-bit
        // channel.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(ours[i], out[i] / 65535.0, 1.0 / 255) << "channel " << i;
    }
}

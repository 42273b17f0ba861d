#include "integration/colour/q7_platform_colour_space.h"

#include "integration/q7_platform_handles.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <memory>

using namespace Q7_NS;

namespace {

// The built-in profiles are written into every document; their bytes must not depend on when
// the program ran, and must still be a profile that reads back as the same space.
TEST(PlatformColourSpace, BuiltInProfilesAreTheSameInEveryRun)
{
    for (PlatformColourSpace::Kind kind :
         {PlatformColourSpace::Kind::CalibratedRGB, PlatformColourSpace::Kind::CalibratedWhite}) {
        const std::shared_ptr<const PlatformColourSpace> space = PlatformColourSpace::standard(kind);
        const std::vector<uint8_t>& bytes = space->profileData();
        ASSERT_GT(bytes.size(), 128u);
        CmsProfilePtr profile(
            cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
        ASSERT_TRUE(profile);

        std::tm created{};
        ASSERT_TRUE(cmsGetHeaderCreationDateTime(profile.get(), &created));
        EXPECT_EQ(created.tm_year + 1900, 2000) << space->name();
        EXPECT_EQ(created.tm_mon, 0);
        EXPECT_EQ(created.tm_mday, 1);
        EXPECT_EQ(created.tm_hour * 3600 + created.tm_min * 60 + created.tm_sec, 0);

        // A profile identifier, when there is one, is the digest of these very bytes.
        cmsUInt8Number stored[16];
        cmsGetHeaderProfileID(profile.get(), stored);
        if (std::any_of(std::begin(stored), std::end(stored), [](cmsUInt8Number b) { return b != 0; })) {
            ASSERT_TRUE(cmsMD5computeID(profile.get()));
            cmsUInt8Number computed[16];
            cmsGetHeaderProfileID(profile.get(), computed);
            EXPECT_TRUE(std::equal(std::begin(stored), std::end(stored), std::begin(computed))) << space->name();
        }

        // Read back from a document, the bytes make a space of the same name and colours.
        const std::shared_ptr<const PlatformColourSpace> read = PlatformColourSpace::fromICC(bytes.data(), bytes.size());
        EXPECT_EQ(read->name(), space->name());
        const double components[3] = {0.25, 0.5, 0.75};
        double expected[3];
        double actual[3];
        space->toCalibratedRGB(components, expected);
        read->toCalibratedRGB(components, actual);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-4) << space->name() << " " << i;
    }
}

} // namespace

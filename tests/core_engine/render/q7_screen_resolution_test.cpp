/*
 * Checks the ratio between screen pixels and millimetres, when it is measured again, and what it
 * falls back to when the screen reports no usable size. A fake service supplies the measurements,
 * counts the calls and sends change notices by hand. The ratio is kept between calls, so changing
 * the fake's screen has no effect until a notice or a new installation.
 */
#include "core_engine/render/q7_screen_resolution.h"

#include "core_engine/render/q7_render_context.h"
#include "support/fake_screen_resolution.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>

using namespace Q7_NS;
using pw_test::FakeScreenResolutionService;

namespace {

class ScreenResolution : public ::testing::Test {
protected:
    // The service is shared with the seam, so the test can go on changing the screen and reading
    // the counters after installing it.
    std::shared_ptr<FakeScreenResolutionService> install(ScreenMeasurement screen)
    {
        auto service = std::make_shared<FakeScreenResolutionService>(screen);
        ScreenResolutionSeam::install(service);
        return service;
    }
    // Whatever a test installs goes when it ends.
    ScreenResolutionSeam::Scoped m_screen{nullptr};
};

} // namespace

TEST_F(ScreenResolution, RatioOfPointWidthToPhysicalWidthInSinglePrecision)
{
    install({1440, 286, 96});
    // The quotient is formed in double and then narrowed, giving about 5.035. The inverse below is
    // a float division of that narrowed value, so both can be compared exactly.
    const float expected = static_cast<float>(1440.0 / 286.0);
    EXPECT_EQ(getScreenPixelsPerMillimetre(), expected);
    EXPECT_EQ(getScreenMillimetresPerPixel(), 1.0f / expected);
    EXPECT_EQ(mmToScreenMapper::unitsPerMillimetre(), static_cast<double>(expected));
}

TEST_F(ScreenResolution, MeasuresOnceAndAgainOnlyAfterAModeChange)
{
    auto service = install({1440, 286, 96});
    getScreenPixelsPerMillimetre();
    getScreenMillimetresPerPixel();
    // The second getter uses the ratio the first one measured, so two calls make one measurement.
    EXPECT_EQ(service->measurements, 1);
    EXPECT_EQ(service->registrations, 1);

    service->screen = {2880, 286, 96};
    service->notify(4); // not a mode change
    EXPECT_EQ(getScreenPixelsPerMillimetre(), static_cast<float>(1440.0 / 286.0));
    // The mode change is recognised by its bit, 8, even with another bit set beside it. The notice
    // only makes the kept ratio stale; the following getter shows the new value.
    service->notify(8 | 1);
    EXPECT_EQ(getScreenPixelsPerMillimetre(), static_cast<float>(2880.0 / 286.0));
    EXPECT_EQ(service->measurements, 2);
    EXPECT_EQ(service->registrations, 1);
}

TEST_F(ScreenResolution, ScreenWithoutPhysicalSizeFallsBackToPositiveFiniteRatios)
{
    struct Case {
        const char* name;
        ScreenMeasurement screen;
        double dotsPerInch;
    };
    // The fields are the width in points, the physical width in millimetres and the logical dots
    // per inch. The last case is finite as a double, but would overflow to infinity when narrowed
    // to float.
    const Case kCases[] = {
        {"no physical width: logical resolution", {1920, 0, 120}, 120},
        {"NaN physical width: logical resolution", {1920, std::nan(""), 120}, 120},
        {"nothing reported: 96 per inch", {0, 0, 0}, 96},
        {"absurd logical resolution: 96 per inch", {1920, 0, 1e300}, 96},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each installation must drop the ratio kept from the service before it; otherwise the
        // third case would still see 120 dots per inch.
        install(c.screen);
        EXPECT_EQ(getScreenPixelsPerMillimetre(), static_cast<float>(c.dotsPerInch / 25.4));
    }
    // With no service at all the result is the same 96 per inch, about 3.78 pixels per millimetre.
    ScreenResolutionSeam::install(nullptr);
    EXPECT_EQ(getScreenPixelsPerMillimetre(), static_cast<float>(96 / 25.4));
}

TEST(Mappers, PointsAreSeventyTwoPerInchInSinglePrecision)
{
    // These literals are the float values widened to double. The double quotient 72 / 25.4 is
    // 2.8346456693, which already differs in the eighth digit.
    EXPECT_EQ(mmToPointMapper::unitsPerMillimetre(), 2.8346457481384277);
    EXPECT_EQ(mmToPointMapper::millimetresPerUnit(), 0.35277777910232544);
}

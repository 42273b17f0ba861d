/*
 * Returns a preset screen measurement, counts calls, and keeps the last registered callback, which
 * notify calls directly with the given flags.
 */
#include "support/fake_screen_resolution.h"

namespace pw_test {

Q7_NS::ScreenMeasurement FakeScreenResolutionService::measureMainScreen()
{
    ++measurements;
    return screen;
}

void FakeScreenResolutionService::registerReconfigurationCallback(Q7_NS::DisplayReconfigurationCallback cb)
{
    ++registrations;
    callback = cb;
}

void FakeScreenResolutionService::notify(unsigned flags) const
{
    if (callback)
        callback(flags);
}

} // namespace pw_test

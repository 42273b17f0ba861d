#include "core_engine/render/q7_screen_resolution.h"

#include <cmath>

namespace Q7_NS {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// The resolution most Linux desktops assume when a screen reports nothing at all.
constexpr double kFallbackDotsPerInch = 96.0;

// Main thread only, as every caller draws or lays out on it; the callback only sets the flag.
struct ScreenResolutionState {
    // The service the values came from; held, so that no later service can reuse its address.
    std::shared_ptr<ScreenResolutionService_IF> measuredWith;
    bool stale = true;
    float pixelsPerMillimetre = 0.0f;
    float millimetresPerPixel = 0.0f;
};

ScreenResolutionState& state()
{
    static ScreenResolutionState s;
    return s;
}

bool isPositiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

double pixelsPerMillimetreOf(const ScreenMeasurement& screen)
{
    if (isPositiveFinite(screen.widthInPoints) && isPositiveFinite(screen.physicalWidthMillimetres)) {
        double ratio = screen.widthInPoints / screen.physicalWidthMillimetres;
        if (isPositiveFinite(ratio) && isPositiveFinite(static_cast<float>(ratio)))
            return ratio;
    }
    if (isPositiveFinite(screen.logicalDotsPerInch) && screen.logicalDotsPerInch < 1e5)
        return screen.logicalDotsPerInch / kMillimetresPerInch;
    return kFallbackDotsPerInch / kMillimetresPerInch;
}

void measure()
{
    ScreenResolutionState& s = state();
    const std::shared_ptr<ScreenResolutionService_IF>& service = ScreenResolutionSeam::installed();
    const bool newService = service != s.measuredWith;
    if (!s.stale && !newService)
        return;
    if (newService) {
        s.measuredWith = service;
        if (service)
            service->registerReconfigurationCallback(&screenReconfigurationCallback);
    }
    ScreenMeasurement screen;
    if (service)
        screen = service->measureMainScreen();
    s.pixelsPerMillimetre = static_cast<float>(pixelsPerMillimetreOf(screen));
    s.millimetresPerPixel = 1.0f / s.pixelsPerMillimetre;
    s.stale = false;
}

} // namespace

float getScreenPixelsPerMillimetre()
{
    measure();
    return state().pixelsPerMillimetre;
}

float getScreenMillimetresPerPixel()
{
    measure();
    return state().millimetresPerPixel;
}

void screenReconfigurationCallback(unsigned flags)
{
    if ((flags & kDisplaySetModeFlag) != 0)
        state().stale = true;
}

} // namespace Q7_NS

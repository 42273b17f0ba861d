#pragma once

#include "core_engine/foundation/q7_seam.h"

#include <memory>

namespace Q7_NS {

/// What the window system reports of the main screen. A value of 0 means "not reported".
struct ScreenMeasurement {
    double widthInPoints = 0.0;            ///< logical (device-independent) pixels
    double physicalWidthMillimetres = 0.0;
    double logicalDotsPerInch = 0.0;
};

/// The display reconfiguration notice flag that makes the screen be measured again.
inline constexpr unsigned kDisplaySetModeFlag = 8;

/// The callback the window system calls on every display reconfiguration notice.
using DisplayReconfigurationCallback = void (*)(unsigned flags);

/// The platform's view of the main screen, supplied by the platform layer at start-up (and by
/// tests).
class ScreenResolutionService_IF {
public:
    virtual ~ScreenResolutionService_IF() = default;

    virtual ScreenMeasurement measureMainScreen() = 0;
    /// Arranges for the callback to receive every later reconfiguration notice; called once.
    virtual void registerReconfigurationCallback(DisplayReconfigurationCallback callback) = 0;
};

/// The installed service (null: none). Installing another makes the next call measure through
/// it and register the callback with it.
using ScreenResolutionSeam = Seam<std::shared_ptr<ScreenResolutionService_IF>>;

/// Pixels per millimetre of the main screen, measured once and cached until a display mode
/// change. From the physical width when the screen reports one; otherwise from its logical
/// resolution; otherwise 96 per inch. Always positive and finite.
float getScreenPixelsPerMillimetre();
/// 1 / getScreenPixelsPerMillimetre() in single precision.
float getScreenMillimetresPerPixel();

/// The display reconfiguration callback: flags containing kDisplaySetModeFlag make the next
/// call measure again; any other notice is ignored.
void screenReconfigurationCallback(unsigned flags);

} // namespace Q7_NS

// ICC profile bytes as documents carry them, through the lcms2 colour adapter: registered,
// then a colour made in the space and converted to calibrated RGB.
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "integration/colour/q7_platform_colour_manager.h"
#include "integration/colour/q7_platform_colour_space.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Q7_NS;

// Registers the input as an ICC profile with a fresh manager, reads the kept bytes back by name,
// and builds a space from them to learn how many components a colour needs. Colours are then made
// under that name and converted to calibrated RGB. A profile that the manager refuses with an
// exception ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    PlatformColourManagerImpl manager;
    manager.init();
    std::string name;
    try {
        name = manager.registerICCProfile(data, size);
    } catch (const Q7Exception&) {
        return 0;
    }
    const uint8_t* kept = nullptr;
    size_t count = 0;
    manager.getICCProfile(name, kept, count);
    const std::shared_ptr<const PlatformColourSpace> space = PlatformColourSpace::fromICC(kept, count);
    // Values below 0 and above 1 go in too, beyond the usual range of a component.
    for (double value : {0.0, 0.5, 1.0, -3.0, 7.0}) {
        std::vector<double> components(space->componentCount(), value);
        std::unique_ptr<Colour_IF> colour = manager.createColourInSpace(name, kCustomColourSpaceId, components);
        if (colour)
            manager.convertToCalibratedRGB(*colour);
    }
    return 0;
}

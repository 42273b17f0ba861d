#include "core_engine/commands/q7_presentation_command_registry.h"

namespace Q7_NS {

PresentationCommandRegistry& presentationCommandPrototypes()
{
    // Made on first use, so that registrations in other files' static objects find it whatever
    // the order in which those files start.
    static PresentationCommandRegistry registry;
    return registry;
}

} // namespace Q7_NS

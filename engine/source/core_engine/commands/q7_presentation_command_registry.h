#pragma once

#include "core_engine/commands/q7_command_envelopes.h"
#include "core_engine/foundation/q7_registry.h"

namespace Q7_NS {

/// The presentation-command prototypes by identifier (zoom 4001, select tool 4080, ...). Each
/// presentation command adds its own prototypes from its file; the application manager clones
/// a prototype for every use and never runs the prototype itself.
using PresentationCommandRegistry = Registry<long, PresCMD>;
using PresentationCommandRegistration = Registration<PresentationCommandRegistry>;

/// The process's registry, made on first use.
PresentationCommandRegistry& presentationCommandPrototypes();

} // namespace Q7_NS

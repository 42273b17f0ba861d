#pragma once

#include "core_engine/foundation/q7_process_owner.h"
#include "core_engine/presentation/q7_copy_manager.h"

namespace Q7_NS {

/// Owns the process's copy manager, the pasteboard setUpCopyManager gives it and what its
/// clipboard holds, so that they go when the program's end destroys this, before main returns.
/// Made before the engine starts (by the program's ProcessManagers); one at a time.
using ProcessCopyManager = ProcessOwner<CopyManagerBase>;

} // namespace Q7_NS

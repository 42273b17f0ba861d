#pragma once

#include "application/q7_drag_manager.h"
#include "core_engine/presentation/q7_process_copy_manager.h"

namespace Q7_NS {

/// The owners of a process's copy and drag managers, made by the program's run (the desktop
/// program, the driver, a test or benchmark program) before the engine starts, and ended before
/// main returns: the drag manager first (it was made last), then the copy manager, each with the
/// pictures its clipboard holds, while the libraries those pictures use are whole. One at a time.
class ProcessManagers {
public:
    ProcessManagers();
    ~ProcessManagers();
    ProcessManagers(const ProcessManagers&) = delete;
    ProcessManagers& operator=(const ProcessManagers&) = delete;

private:
    // In this order: members go in the reverse one.
    ProcessCopyManager m_copies;
    ProcessDragManager m_drags;
};

} // namespace Q7_NS

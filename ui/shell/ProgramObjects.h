#pragma once

#include "application/q7_process_managers.h"

#include <memory>

namespace Q7_NS {

/// What the program holds for all its windows besides their documents: the copy manager with
/// the desktop's clipboard and the drag manager with the last drag, owned by the program's run
/// rather than by statics. Made before the engine starts; its end, before main returns, goes in
/// order: every picture conversion is cancelled and its thread joined, then the drag manager
/// and the copy manager go with the pictures their clipboards hold, while the libraries those
/// pictures use (poppler's, Qt's clipboard) are still whole.
class ProgramObjects {
public:
    ProgramObjects();
    ~ProgramObjects();
    ProgramObjects(const ProgramObjects&) = delete;
    ProgramObjects& operator=(const ProgramObjects&) = delete;

private:
    std::unique_ptr<ProcessManagers> m_managers;
};

} // namespace Q7_NS

#pragma once

#include "core_engine/presentation/q7_copy_manager.h"

#include <memory>

namespace Q7_NS {

/// Owns the process's copy manager, the pasteboard setUpCopyManager gives it and what its
/// clipboard holds (pictures whose libraries have statics of their own), so that they go when
/// the program's end destroys this, before main returns, rather than in exit()'s handlers
/// after those libraries' statics. Made before the engine starts; while it lives
/// CopyManagerBase::instance() is its manager, made when first asked for as before. One at a
/// time.
class ProcessCopyManager {
public:
    ProcessCopyManager();
    ~ProcessCopyManager();
    ProcessCopyManager(const ProcessCopyManager&) = delete;
    ProcessCopyManager& operator=(const ProcessCopyManager&) = delete;

private:
    friend class CopyManagerBase;
    friend void setUpCopyManager();

    /// Declared first, so that it goes after the manager whose clipboard points into it.
    std::unique_ptr<PlatformCopyManager_IF> m_Platform;
    std::unique_ptr<CopyManagerBase> m_Manager;
};

} // namespace Q7_NS

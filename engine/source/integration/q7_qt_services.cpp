#include "integration/q7_qt_services.h"

#include "core_engine/foundation/q7_exception.h"
#include "integration/q7_platform_library.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

// Defined by the services themselves: in the program when it links them, else only in the
// module. Weak here, so a program without them links, and learns so from a null address.
extern "C" const Q7_NS::QtServices* pw_qt_services_table() __attribute__((weak));

namespace Q7_NS {

namespace {

constexpr const char* kModuleName = "pw_qt_services.so";

std::atomic<const QtServices*> gOpened{nullptr};

/// The module beside the program (where the build puts it, and where it is installed), else
/// where this build tree made it (tests run programs from other folders of the tree).
std::vector<std::string> moduleCandidates()
{
    namespace fs = std::filesystem;
    std::vector<std::string> candidates;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error)
        candidates.push_back((executable.parent_path() / kModuleName).string());
#ifdef PW_QT_SERVICES_BUILD_PATH
    candidates.emplace_back(PW_QT_SERVICES_BUILD_PATH);
#endif
    return candidates;
}

const QtServices& openModule()
{
    static std::mutex guard;
    const std::lock_guard lock(guard);
    if (const QtServices* opened = gOpened.load())
        return *opened;
    std::string reasons;
    for (const std::string& candidate : moduleCandidates()) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate, error))
            continue;
        // Kept for the process: what it made may live anywhere until the end.
        static std::vector<std::unique_ptr<PlatformLibrary>> kept;
        auto library = std::make_unique<PlatformLibrary>(candidate);
        using Table = const QtServices* (*)();
        const auto table = library->function<Table>("pw_qt_services_table");
        if (table != nullptr && table() != nullptr) {
            gOpened.store(table());
            kept.push_back(std::move(library));
            return *gOpened.load();
        }
        reasons += (reasons.empty() ? "" : "; ") + library->error();
    }
    throw Q7ProgramError("QtServices", "qtServices()",
                         "the image, text-file and clipboard services cannot be opened: " +
                             (reasons.empty() ? std::string(kModuleName) + " is not installed beside the program" : reasons));
}

} // namespace

const QtServices& qtServices()
{
    if (pw_qt_services_table != nullptr)
        return *pw_qt_services_table();
    if (const QtServices* opened = gOpened.load())
        return *opened;
    return openModule();
}

bool qtServicesAtHand() { return pw_qt_services_table != nullptr || gOpened.load() != nullptr; }

} // namespace Q7_NS

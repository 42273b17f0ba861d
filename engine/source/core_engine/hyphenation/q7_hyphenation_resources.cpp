/*
 * Locates the folder of hyphenation patterns from the path of a program, trying the installed
 * layout before the build tree's and accepting a folder only if it holds the pattern file.
 */
#include "core_engine/hyphenation/q7_hyphenation_resources.h"

#include <system_error>

namespace Q7_NS {

std::filesystem::path findHyphenationResources(const std::filesystem::path& executable)
{
    const std::filesystem::path programFolder = executable.parent_path();
    const std::filesystem::path candidates[] = {
        programFolder.parent_path() / kInstalledHyphenationFolder,
        programFolder.parent_path() / "resources" / "hyphenation",
    };
    for (const std::filesystem::path& folder : candidates) {
        // The error-code overload makes a path that cannot be examined count as not found instead
        // of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / "en", error))
            return folder;
    }
    return {};
}

std::filesystem::path programHyphenationResources()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return findHyphenationResources(executable);
}

} // namespace Q7_NS

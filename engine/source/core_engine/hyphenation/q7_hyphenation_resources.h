#pragma once

#include <filesystem>

namespace Q7_NS {

/// Where an installed program keeps its hyphenation resources, relative to its install prefix.
inline constexpr const char* kInstalledHyphenationFolder = "share/pagewick/hyphenation";

/// The folder of hyphenation resources for a program at `executable`: the installed folder
/// beside the program's prefix (prefix/bin/program, prefix/share/pagewick/hyphenation), else
/// the generated folder of a build tree (build/resources/hyphenation beside build/tools or
/// build/bench). Empty when neither holds the "en" resource.
std::filesystem::path findHyphenationResources(const std::filesystem::path& executable);

/// Points the hyphenator at the resources of the running program (found from
/// /proc/self/exe); leaves the setting alone when none are found. Call at start-up, before
/// the first paragraph is hyphenated. Returns the folder set, or an empty path.
std::filesystem::path useProgramHyphenationResources();

} // namespace Q7_NS

#pragma once

#include "core_engine/foundation/q7_seam.h"

#include <filesystem>

namespace Q7_NS {

/// Where an installed program keeps its hyphenation resources, relative to its install prefix.
inline constexpr const char* kInstalledHyphenationFolder = "share/pagewick/hyphenation";

/// The folder that holds the hyphenation resources (the pattern resource "en"); empty: none.
struct HyphenationResources {
    std::filesystem::path folder;
};

/// Installed by the engine's start-up (tests install their own) before the first paragraph is
/// hyphenated: the hyphenator reads the folder when it is made.
using HyphenationResourcesSeam = Seam<HyphenationResources>;

/// The folder of hyphenation resources for a program at `executable`: the installed folder
/// beside the program's prefix (prefix/bin/program, prefix/share/pagewick/hyphenation), else
/// the generated folder of a build tree (build/resources/hyphenation beside build/tools or
/// build/bench). Empty when neither holds the "en" resource.
std::filesystem::path findHyphenationResources(const std::filesystem::path& executable);

/// The same for the running program (found from /proc/self/exe).
std::filesystem::path programHyphenationResources();

} // namespace Q7_NS

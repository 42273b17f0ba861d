/*
 * Checks that the hyphenation folder is found from the path of the program, in an installed layout
 * and in a build tree, using a temporary directory tree.
 */
#include "core_engine/hyphenation/q7_hyphenation_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Q7_NS::test {
namespace {

TEST(HyphenationResources, FoundBesideAnInstalledProgramOrInABuildTree)
{
    // The process id keeps test processes running at the same time out of each other's folders.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("pw_hyphenation_resources_" + std::to_string(getpid()));
    const std::filesystem::path installed = root / "prefix" / kInstalledHyphenationFolder;
    const std::filesystem::path built = root / "build" / "resources" / "hyphenation";
    std::filesystem::create_directories(installed);
    std::filesystem::create_directories(built);
    std::filesystem::create_directories(root / "empty" / "resources" / "hyphenation");
    std::ofstream(installed / "en") << "1 1\n";
    std::ofstream(built / "en") << "1 1\n";

    // The program files are never created, so the search has to work from their paths alone.
    EXPECT_EQ(findHyphenationResources(root / "prefix" / "bin" / "program"), installed);
    EXPECT_EQ(findHyphenationResources(root / "build" / "tools" / "pw_driver"), built);
    // A folder without the resource is not taken.
    EXPECT_EQ(findHyphenationResources(root / "empty" / "bin" / "program"), std::filesystem::path());
    // The EXPECT checks above do not return early, so the tree is removed even after one fails.
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace Q7_NS::test

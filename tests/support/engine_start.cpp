/*
 * Starts the engine for tests with fake colours, fake fonts and the hyphenation files of the build
 * tree.
 */
#include "support/engine_start.h"

#include "support/fake_colours.h"

#include <cstdlib>

namespace pw_test {

using namespace Q7_NS;

std::filesystem::path buildHyphenationFolder()
{
    const char* buildDir = std::getenv("PW_BUILD_DIR");
    return buildDir ? std::filesystem::path(buildDir) / "resources" / "hyphenation" : std::filesystem::path();
}

EngineOptions testEngineOptions(const test::InstalledFonts& fonts)
{
    EngineOptions options;
    // Only the factory is handed over here; no colour manager is made yet.
    options.colourPlatform = &test::FakeColourManager::create;
    options.fontPlatform = test::fontPlatformOf(fonts);
    options.hyphenationFolder = buildHyphenationFolder();
    return options;
}

test::InstalledFonts startTestEngine()
{
    // Kept in a local so that the caller gets the same fonts the options were built from.
    test::InstalledFonts fonts = test::makeFakeFonts(test::standardFontTraits());
    startEngine(testEngineOptions(fonts));
    return fonts;
}

} // namespace pw_test

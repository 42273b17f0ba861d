#pragma once

#include "core_engine/startup/q7_engine_startup.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pw_test {

/// The build tree's hyphenation resources (PW_BUILD_DIR/resources/hyphenation); empty when
/// CTest has not said where the build is.
std::filesystem::path buildHyphenationFolder();

/// The options the engine's own suites start it with: the fake colour manager, the standard
/// fake fonts (`fonts`) and the build tree's hyphenation resources.
Q7_NS::EngineOptions testEngineOptions(const Q7_NS::test::InstalledFonts& fonts);

/// Starts the engine with testEngineOptions; the font fakes are handed back for inspection.
Q7_NS::test::InstalledFonts startTestEngine();

/// Starts the engine once for a whole suite, before its first test.
class EngineTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override { startTestEngine(); }
};

} // namespace pw_test

#include "integration/q7_platform_services.h"

#include <gtest/gtest.h>

namespace {

/// The platform layer's suites start the engine as the program does, before their first test.
class PlatformTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Q7_NS::startPlatformEngine(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PlatformTestEnvironment);

} // namespace

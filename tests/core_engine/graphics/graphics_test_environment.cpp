#include "support/fake_colours.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {
namespace {

/// Styles hold stock colours, which need the colour registry.
class GraphicsTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override { FakeColourManager::install(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GraphicsTestEnvironment);

} // namespace
} // namespace Q7_NS::test

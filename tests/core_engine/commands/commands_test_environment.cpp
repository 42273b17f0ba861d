#include "support/fake_colours.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {
namespace {

/// Documents and their paragraph marks need the colour and font registries.
class CommandsTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        FakeColourManager::install();
        installStandardFonts();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CommandsTestEnvironment);

} // namespace
} // namespace Q7_NS::test

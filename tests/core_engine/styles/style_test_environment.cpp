#include "support/fake_colours.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {
namespace {

/// Registers the fake colour and font platforms before any test touches the registries.
class StyleTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        FakeColourManager::install();
        installStandardFonts();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new StyleTestEnvironment);

} // namespace
} // namespace Q7_NS::test

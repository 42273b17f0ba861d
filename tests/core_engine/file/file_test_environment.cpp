#include "support/fake_colours.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {
namespace {

/// Styles and graphics read from files need the colour and font registries.
class FileTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        FakeColourManager::install();
        installStandardFonts();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new FileTestEnvironment);

} // namespace
} // namespace Q7_NS::test

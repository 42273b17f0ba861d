#include "support/fake_colours.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {
namespace {

/// Exported styles are read from the style pools, which need the colour and font registries.
class ExportTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        FakeColourManager::install();
        installStandardFonts();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ExportTestEnvironment);

} // namespace
} // namespace Q7_NS::test

#include "support/fake_colours.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {
namespace {

/// Paragraph marks name pooled styles, which need the colour and font registries.
class DocumentTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        FakeColourManager::install();
        installStandardFonts();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

} // namespace
} // namespace Q7_NS::test

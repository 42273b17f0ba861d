#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/portrayal/q7_glyph_node_factory.h"
#include "core_engine/text/q7_reflow_text_layout.h"
#include "support/fake_colours.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {
namespace {

/// Documents and their paragraph marks need the colour and font registries; graphic commands
/// need the drawing nodes (the runaround bookkeeping reads them), glyph nodes and text layout.
class CommandsTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        FakeColourManager::install();
        installStandardFonts();
        installPortrayalElementLayoutFactory();
        registerPortrayalGlyphNodes();
        registerReflowTextLayout();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CommandsTestEnvironment);

} // namespace
} // namespace Q7_NS::test

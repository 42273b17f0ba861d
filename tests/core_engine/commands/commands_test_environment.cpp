#include "support/engine_start.h"

#include <gtest/gtest.h>

namespace {

// Documents and their paragraph marks need the colour and font registries; graphic commands
// need the drawing nodes (the runaround bookkeeping reads them), glyph nodes and text layout:
// the whole engine.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new pw_test::EngineTestEnvironment);

} // namespace

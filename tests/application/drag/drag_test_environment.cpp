#include "support/engine_start.h"

#include <gtest/gtest.h>

namespace {

// Drops land in laid-out text: the whole engine, text layout included.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new pw_test::EngineTestEnvironment);

} // namespace

#include "support/engine_start.h"

#include <gtest/gtest.h>

namespace {

// Copies read what laid-out frames show: the whole engine, text layout included.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new pw_test::EngineTestEnvironment);

} // namespace

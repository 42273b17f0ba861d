#include "support/engine_start.h"

namespace {

// The engine starts as a program starts it, on the fake colour and font platforms.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new pw_test::EngineTestEnvironment);

} // namespace

#include "support/engine_start.h"

namespace {

// The engine starts as a program starts it, which installs the tools' controller factory.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new pw_test::EngineTestEnvironment);

} // namespace

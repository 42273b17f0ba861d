/*
 * Registers the engine's test environment with GoogleTest during static initialisation.
 */
#include "support/engine_start.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new pw_test::EngineTestEnvironment);

} // namespace

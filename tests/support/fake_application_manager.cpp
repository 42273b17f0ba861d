#include "support/fake_application_manager.h"

namespace pw_test {

FakeApplicationManager::FakeApplicationManager(int workingUnits) : workingUnits(workingUnits) {}

FakeApplicationManager::~FakeApplicationManager() = default;

} // namespace pw_test

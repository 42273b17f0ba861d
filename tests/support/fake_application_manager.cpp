#include "support/fake_application_manager.h"

namespace pw_test {

FakeApplicationManager::FakeApplicationManager(int workingUnits)
    : workingUnits(workingUnits), m_previous(Q7_NS::setApplicationManager(this))
{
}

FakeApplicationManager::~FakeApplicationManager()
{
    Q7_NS::setApplicationManager(m_previous);
}

} // namespace pw_test

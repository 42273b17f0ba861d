#pragma once

#include "core_engine/document/q7_application_manager_if.h"

namespace pw_test {

/// Application settings with working units a test chooses; registers itself while it lives.
class FakeApplicationManager : public Q7_NS::ApplicationManager_IF {
public:
    explicit FakeApplicationManager(int workingUnits = Q7_NS::kUnitsMillimetres);
    ~FakeApplicationManager() override;
    FakeApplicationManager(const FakeApplicationManager&) = delete;
    FakeApplicationManager& operator=(const FakeApplicationManager&) = delete;

    int getWorkingUnits() const override { return workingUnits; }

    int workingUnits;

private:
    Q7_NS::ApplicationManager_IF* m_previous;
};

} // namespace pw_test

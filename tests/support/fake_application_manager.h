#pragma once

#include "core_engine/document/q7_application_manager_if.h"

#include <map>

namespace pw_test {

/// Application settings with working units and image resources a test chooses; installed
/// while it lives.
class FakeApplicationManager : public Q7_NS::ApplicationManager_IF {
public:
    explicit FakeApplicationManager(int workingUnits = Q7_NS::kUnitsMillimetres);
    ~FakeApplicationManager() override;
    FakeApplicationManager(const FakeApplicationManager&) = delete;
    FakeApplicationManager& operator=(const FakeApplicationManager&) = delete;

    int getWorkingUnits() const override { return workingUnits; }
    const Q7_NS::RenderImage_IF* getImage(int id) const override
    {
        const auto found = images.find(id);
        return found != images.end() ? found->second : nullptr;
    }

    int workingUnits;
    /// The image resources by id, not owned.
    std::map<int, const Q7_NS::RenderImage_IF*> images;

private:
    Q7_NS::ApplicationManagerSeam::Scoped m_installation{Q7_NS::unowned<Q7_NS::ApplicationManager_IF>(*this)};
};

} // namespace pw_test

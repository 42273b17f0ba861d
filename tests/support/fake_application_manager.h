#pragma once

#include "core_engine/document/q7_application_manager_if.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pw_test {

/// An application manager whose settings, images, tools and current context a test chooses,
/// and which records every command handed to it. Document commands go to the current context's
/// document as the real manager sends them; without a context they are recorded and dropped.
/// Installed while it lives.
class FakeApplicationManager
    : public Q7_NS::SubjectBaseImpl<Q7_NS::ApplicationManager_IF, Q7_NS::ApplicationManagerObserver_IF> {
public:
    explicit FakeApplicationManager(int workingUnits = Q7_NS::kUnitsMillimetres);
    ~FakeApplicationManager() override;
    FakeApplicationManager(const FakeApplicationManager&) = delete;
    FakeApplicationManager& operator=(const FakeApplicationManager&) = delete;

    Q7_NS::AppRuntimeConfig& getAppRuntimeConfig() override { return config; }
    const Q7_NS::EngineDefaults& getEngineDefaults() const override { return defaults; }
    const Q7_NS::RenderImage_IF* getImage(int id) const override;
    Q7_NS::DocPresentationContext_IF* getCurrentPC() override { return currentPC; }
    void activatePC(Q7_NS::DocPresentationContext_IF& context) override;
    void deactivatePC() override;
    Q7_NS::Tool_IF& getTool(long toolId) override;
    Q7_NS::DocCMD_IF* sendPCDocCommand(std::unique_ptr<Q7_NS::DocCMD_IF> command) override;
    Q7_NS::DocCMD_IF* addDocCommand(std::unique_ptr<Q7_NS::DocCMDStream_IF> stream) override;
    void sendPresentationCommand(long commandId) override;
    void executePresentationCommand(std::unique_ptr<Q7_NS::PresCMD_IF> command) override;

    Q7_NS::AppRuntimeConfig config;
    Q7_NS::EngineDefaults defaults;
    /// The image resources by id, not owned.
    std::map<int, const Q7_NS::RenderImage_IF*> images;
    /// The tools by identifier, not owned.
    std::map<long, Q7_NS::Tool_IF*> tools;
    Q7_NS::DocPresentationContext_IF* currentPC = nullptr;
    /// One line per call: "sendPCDocCommand NAME", "sendPresentationCommand 4001", ...
    std::vector<std::string> calls;

private:
    Q7_NS::ApplicationManagerSeam::Scoped m_installation{Q7_NS::unowned<Q7_NS::ApplicationManager_IF>(*this)};
};

/// Records the application manager's notifications by name, in order.
class RecordingApplicationManagerObserver : public Q7_NS::ObserverBaseImpl<Q7_NS::ApplicationManagerObserver_IF> {
public:
    void receivePCChanged(Q7_NS::ApplicationManagerSubject_IF&) override { log.push_back("PCChanged"); }
    void receivePCCurrentPageChange(Q7_NS::ApplicationManagerSubject_IF&) override
    {
        log.push_back("PCCurrentPageChange");
    }
    void receivePCSelectionChanged(Q7_NS::ApplicationManagerSubject_IF&) override
    {
        log.push_back("PCSelectionChanged");
    }

    std::vector<std::string> log;
};

} // namespace pw_test

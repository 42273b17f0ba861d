#pragma once

#include "core_engine/document/q7_app_runtime_config.h"

#include <functional>

namespace Q7_NS {

/// Hands a change of the working units on to a window or palette of the desktop layer.
class QtAppRuntimeConfigObserver final : public ObserverBaseImpl<AppRuntimeConfigObserver_IF> {
public:
    explicit QtAppRuntimeConfigObserver(std::function<void()> onUnitChange) : m_onUnitChange(std::move(onUnitChange)) {}
    ~QtAppRuntimeConfigObserver() override { unsubscribeAll(); }
    QtAppRuntimeConfigObserver(const QtAppRuntimeConfigObserver&) = delete;
    QtAppRuntimeConfigObserver& operator=(const QtAppRuntimeConfigObserver&) = delete;

    void receiveUnitChange(AppRuntimeConfigSubject_IF&) override
    {
        if (m_onUnitChange)
            m_onUnitChange();
    }

private:
    std::function<void()> m_onUnitChange;
};

} // namespace Q7_NS

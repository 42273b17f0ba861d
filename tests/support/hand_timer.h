#pragma once

#include "core_engine/foundation/q7_timer_if.h"

namespace pw_test {

/// A platform timer the test fires by hand; it knows whether it runs.
class HandTimer : public Q7_NS::Timer_IF {
public:
    explicit HandTimer(Q7_NS::Timer_IF* owner) : m_owner(owner) {}
    void start() override { running = true; }
    void stop() override { running = false; }
    void restart() override { running = true; }
    bool isRunning() const override { return running; }
    void fire() override
    {
        if (m_owner)
            m_owner->fire();
    }
    bool running = false;

private:
    Q7_NS::Timer_IF* m_owner;
};

} // namespace pw_test

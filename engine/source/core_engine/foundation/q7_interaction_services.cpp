/*
 * Holds one process-wide pointer per desktop service and answers the engine's questions through
 * it, or with a fallback while it is null. Each setter swaps the pointer and returns the old one,
 * which lets a caller put it back later. Nothing is deleted here, so a service must stay alive
 * until it has been replaced and calls into it have ended.
 */
#include "core_engine/foundation/q7_interaction_services.h"

#include "core_engine/foundation/q7_log.h"

#include <atomic>
#include <chrono>
#include <utility>

namespace Q7_NS {

namespace {

// These three are plain pointers, so setting one must not overlap its use on another thread.
MouseButtonState_IF* g_mouseButtons = nullptr;
Clock_IF* g_clock = nullptr;
ModalAlert_IF* g_modalAlert = nullptr;
std::atomic<WorkInterruption_IF*> g_workInterruption{nullptr};

} // namespace

MouseButtonState_IF* setMouseButtonState(MouseButtonState_IF* state)
{
    return std::exchange(g_mouseButtons, state);
}

unsigned pressedMouseButtons()
{
    return g_mouseButtons != nullptr ? g_mouseButtons->pressedMouseButtons() : 0u;
}

Clock_IF* setClock(Clock_IF* clock)
{
    return std::exchange(g_clock, clock);
}

double currentTime()
{
    if (g_clock != nullptr)
        return g_clock->now();
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count();
}

ModalAlert_IF* setModalAlert(ModalAlert_IF* alert)
{
    return std::exchange(g_modalAlert, alert);
}

int runModalAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons)
{
    if (g_modalAlert == nullptr || buttons.empty()) {
        q7Log("runModalAlert() NO ONE TO ASK: %s: %s: TAKING THE DEFAULT, line %d", title.c_str(), message.c_str(),
              __LINE__);
        return 0;
    }
    const int chosen = g_modalAlert->runModalAlert(title, message, buttons);
    // With two buttons, an answer of -1 or 2 becomes 0, so callers can index their buttons with
    // the result.
    return chosen >= 0 && chosen < static_cast<int>(buttons.size()) ? chosen : 0;
}

void tellUser(const std::string& title, const std::string& message)
{
    if (g_modalAlert == nullptr) {
        q7Log("tellUser() NO ONE TO TELL: %s: %s, line %d", title.c_str(), message.c_str(), __LINE__);
        return;
    }
    g_modalAlert->tellUser(title, message);
}

WorkInterruption_IF* setWorkInterruption(WorkInterruption_IF* interruption)
{
    return g_workInterruption.exchange(interruption);
}

bool workStopAsked()
{
    // Loaded once, so the null test and the call see the same pointer even if another thread swaps
    // it in between.
    const WorkInterruption_IF* interruption = g_workInterruption.load();
    return interruption != nullptr && interruption->stopAsked();
}

} // namespace Q7_NS
